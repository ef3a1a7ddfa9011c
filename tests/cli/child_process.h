// The built rutmire-cli run as its own process, for what only a real process
// shows: its peak memory, what it does when its standard output cannot be
// written, and where it finds its picture module. POSIX only (posix_spawn,
// wait4).
#pragma once

#if !defined(_WIN32)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace rutmire::cli::testing {

// The rutmire-cli built beside the tests.
inline const std::string CliBinary = RUTMIRE_CLI_BINARY;

struct ChildRun {
    int exitCode = -1; // -1 when the process did not exit by itself
    long peakResidentKiB = 0;
};

// Runs rutmire-cli with `args`, its standard output going to `stdoutFile`
// and its standard error to `stderrFile`, and waits for it; `program` is the
// executable to start, a copy of the tool elsewhere.
inline ChildRun runCliProcess(const std::vector<std::string>& args, const std::string& stdoutFile,
                              const std::string& stderrFile, const std::string& program = CliBinary)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));

    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            throw std::runtime_error(std::string("cannot wait for rutmire-cli: ") + std::strerror(errno));
    ChildRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakResidentKiB = usage.ru_maxrss; // KiB on Linux
    return run;
}

} // namespace rutmire::cli::testing

#endif
