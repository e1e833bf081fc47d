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

struct Child {
    pid_t pid = -1;
    int in = -1;   // writes the program's standard input
    int out = -1;  // reads its standard output (and standard error, merged)
    int err = -1;  // reads its standard error, unless merged
};

Child spawn(bool merged) {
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
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        execl(KELMORA_BINARY, KELMORA_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    return {pid, in[1], out[0], err[0]};
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Appends what can be read from fd to sink; closes fd at its end.
void drain(int& fd, std::string& sink) {
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        sink.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        closeFd(fd);
    }
}

// Writes what the pipe takes of the rest of input; closes fd when all is
// written or the program has stopped reading.
void feed(int& fd, const std::string& input, std::size_t& written) {
    const ssize_t n = write(fd, input.data() + written, input.size() - written);
    if (n > 0) written += static_cast<std::size_t>(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
    if (written == input.size()) closeFd(fd);
}

}  // namespace

Transcript runProgram(const std::string& input, bool merged) {
    signal(SIGPIPE, SIG_IGN);
    Child c = spawn(merged);
    if (input.empty()) closeFd(c.in);

    Transcript t;
    std::size_t written = 0;
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    while (c.out >= 0 || c.err >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            t.timedOut = true;
            kill(c.pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}, {c.in, POLLOUT, 0}};
        if (poll(fds, 3, 100) < 0 && errno != EINTR) std::abort();
        if (fds[0].revents != 0) drain(c.out, t.out);
        if (fds[1].revents != 0) drain(c.err, t.err);
        if (fds[2].revents != 0 && c.in >= 0) feed(c.in, input, written);
    }
    closeFd(c.in);
    closeFd(c.out);
    closeFd(c.err);
    int status = 0;
    waitpid(c.pid, &status, 0);
    if (WIFEXITED(status)) t.exitStatus = WEXITSTATUS(status);
    return t;
}
