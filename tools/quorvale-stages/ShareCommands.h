#pragma once
// The share-code and daily-stage subcommands of quorvale-stages: encode FILE, decode CODE and
// generate --daily YYYY-MM-DD.
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace quorvale::stages {

struct ShareCommands {
    CLI::App* encode = nullptr;
    CLI::App* decode = nullptr;
    std::string file;
    std::string code;
    std::string daily;
};

// Adds encode and decode to the tool, and --daily to its generate subcommand.
void AddShareCommands(CLI::App& app, CLI::App& generate, ShareCommands& commands);

// Runs whichever of them was asked for; nothing when none was.
std::optional<int> RunShareCommands(const ShareCommands& commands);

}  // namespace quorvale::stages
