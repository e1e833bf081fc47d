#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#ifndef KELMORA_BINARY
#error "KELMORA_BINARY must name the program under test"
#endif

namespace {

// Guards the test run against a program that hangs; no expectation of speed.
constexpr auto hangGuard = std::chrono::seconds(20);

}  // namespace

Transcript runProgram(const std::string& input, bool merged) {
    int in[2];
    int out[2];
    int err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();

    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(merged ? out[1] : err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execl(KELMORA_BINARY, KELMORA_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    Transcript t;
    std::size_t written = 0;
    int stdinFd = in[1];
    if (input.empty()) {
        close(stdinFd);
        stdinFd = -1;
    }
    int readers[2] = {out[0], err[0]};
    std::string* sinks[2] = {&t.out, &t.err};
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;

    while (readers[0] >= 0 || readers[1] >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            t.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{readers[0], POLLIN, 0}, {readers[1], POLLIN, 0}, {stdinFd, POLLOUT, 0}};
        if (poll(fds, 3, 100) < 0 && errno != EINTR) std::abort();
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = read(readers[i], buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(readers[i]);
                readers[i] = -1;
            }
        }
        if (stdinFd >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(stdinFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();  // reader gone
            if (written == input.size()) {
                close(stdinFd);
                stdinFd = -1;
            }
        }
    }
    if (stdinFd >= 0) close(stdinFd);
    for (int fd : readers) {
        if (fd >= 0) close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) t.exitStatus = WEXITSTATUS(status);
    return t;
}
