// An X server of the test's own: Xvfb started on a display number it picks
// itself (-displayfd), so that tests never take a display another program
// on the machine uses, and stopped when the object goes. POSIX only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace rutmire::window::testing {

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { stop(); }

    // Starts the server and waits (up to `waitMs`) until it names its
    // display. False, with why(), when it cannot run.
    bool start(int waitMs = 10000)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return fail(std::string("no pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> words{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            m_pid = -1;
            return fail(std::string("Xvfb cannot be started: ") + std::strerror(spawned));
        }
        // The server writes its display number and a newline once it listens.
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos) {
            if (poll(&waiting, 1, waitMs) <= 0)
                break;
            char buffer[16];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            stop();
            return fail("Xvfb did not name a display");
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    const std::string& display() const { return m_display; }
    const std::string& why() const { return m_why; }

private:
    bool fail(std::string why)
    {
        m_why = std::move(why);
        return false;
    }

    pid_t m_pid = -1;
    std::string m_display;
    std::string m_why;
};

} // namespace rutmire::window::testing
