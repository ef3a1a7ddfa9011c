// The command-line tool in-process: tests call runCli with string streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rutmire::cli {

// Exit codes: 0 done, 1 failed or refused, 2 usage error.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// `args` excludes the program name.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace rutmire::cli
