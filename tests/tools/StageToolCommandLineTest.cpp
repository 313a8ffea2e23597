// quorvale-stages as a command: usage errors exit 2 with a message naming what is wrong, stage
// numbers are checked against the set, and the defaults find the stages beside the program.
#include "core/Stage.h"
#include "support/Process.h"
#include "support/TestName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale {
namespace {

struct ToolCase {
    std::vector<std::string> args;
    int status;
    std::string says;  // a fragment of what it printed
};

class StageToolCommandLine : public ::testing::TestWithParam<ToolCase> {};

TEST_P(StageToolCommandLine, AnswersWithItsStatus) {
    const ToolCase& c = GetParam();
    std::vector<std::string> argv{QUORVALE_STAGE_TOOL};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = test::RunProcess(argv);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
}

const std::string kRange = "stages are numbered 1 to " + std::to_string(STAGE_COUNT);
const std::string kPastTheEnd = std::to_string(STAGE_COUNT + 1);

INSTANTIATE_TEST_SUITE_P(
    Args, StageToolCommandLine,
    ::testing::Values(ToolCase{{"--version"}, 0, "quorvale-stages 0."}, ToolCase{{"--help"}, 0, "generate-all"},
                      ToolCase{{}, 2, "A subcommand is required"}, ToolCase{{"bogus"}, 2, "unknown command 'bogus'"},
                      ToolCase{{"--bogus"}, 2, "unknown option '--bogus'"},
                      ToolCase{{"solve", "--depth", "3"}, 2, "--depth"},
                      ToolCase{{"solve", "0"}, 2, kRange}, ToolCase{{"solve", kPastTheEnd}, 2, kRange},
                      ToolCase{{"draw", "99999"}, 2, kRange}, ToolCase{{"solve"}, 2, "stage is required"},
                      ToolCase{{"verify", "--random", "-5"}, 2, "-5 is negative"},
                      ToolCase{{"generate", "--coins", "-1"}, 2, "-1 is negative"},
                      ToolCase{{"bench", "--runs", "0"}, 2, "not a whole number above 0"},
                      ToolCase{{"solve", "1"}, 0, "solution: "},
                      ToolCase{{"draw", std::to_string(STAGE_COUNT)}, 0, "S"},
                      ToolCase{{"solve", "/nonexistent/stage.json"}, 1, "/nonexistent/stage.json"}),
    [](const ::testing::TestParamInfo<ToolCase>& param) {
        std::string args;
        // Options are marked, so that "--bogus" and "bogus" are told apart.
        for (const std::string& a : param.param.args) args += (a.rfind("--", 0) == 0 ? "option_" + a.substr(2) : a) + " ";
        return test::TestName(args.empty() ? "no_arguments" : args);
    });

}  // namespace
}  // namespace quorvale
