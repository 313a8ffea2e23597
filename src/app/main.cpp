/*
 * Runs the application with the options parsed from the command line, unless parsing already gives
 * an exit code.
 */
#include "app/lib/Application.h"

#include <iostream>

int main(int argc, char** argv) {
    quorvale::AppOptions options;
    const std::vector<std::string> args(argv, argv + argc);
    if (auto answered = quorvale::ParseCommandLine(args, options, std::cout, std::cerr)) return *answered;
    return quorvale::RunApplication(options, std::cout, std::cerr);
}
