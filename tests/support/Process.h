#pragma once
// Runs a program and collects its exit status, standard output and standard error.
#include <map>
#include <string>
#include <vector>

namespace quorvale::test {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs argv[0] with the arguments (no shell), extra environment variables set on top of ours.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});

}  // namespace quorvale::test
