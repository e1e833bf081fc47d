#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#ifndef KELMORA_BINARY
#error "KELMORA_BINARY must name the program under test"
#endif
#ifndef KELMORA_EMULATOR
#define KELMORA_EMULATOR ""
#endif

namespace {

// Guards the test run against a program that hangs; no expectation of speed.
constexpr auto hangGuard = std::chrono::seconds(120);

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Appends what can be read from fd to sink; closes fd at its end.
void drain(int& fd, std::string& sink) {
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        sink.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        closeFd(fd);
    }
}

// Writes what the pipe takes of the rest of the input; closes fd when all is
// written or the program has stopped reading.
void feed(int& fd, const Input& input, std::size_t& written) {
    char chunk[65536];
    std::size_t n = 0;
    for (std::size_t at = written; n < sizeof chunk && at < input.size(); ++at, ++n) {
        if (at < input.head.size()) {
            chunk[n] = input.head[at];
        } else if (at < input.head.size() + input.fillCount) {
            chunk[n] = input.fill;
        } else {
            chunk[n] = input.tail[at - input.head.size() - input.fillCount];
        }
    }
    const ssize_t sent = n == 0 ? 0 : write(fd, chunk, n);
    if (sent > 0) written += static_cast<std::size_t>(sent);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
    if (written == input.size()) closeFd(fd);
}

// Puts path (or nothing) on the descriptor `target` of this process.
void place(const char* path, int flags, int target) {
    const int fd = open(path, flags, 0644);
    if (fd < 0) _exit(126);
    dup2(fd, target);
    close(fd);
}

}  // namespace

void execProgram() {
    // The program keeps the default action of a broken pipe, as a shell gives it.
    signal(SIGPIPE, SIG_DFL);
    std::vector<std::string> words;
    const std::string emulator = KELMORA_EMULATOR;
    for (std::size_t start = 0; start < emulator.size();) {
        std::size_t end = emulator.find(';', start);
        if (end == std::string::npos) end = emulator.size();
        if (end > start) words.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    words.emplace_back(KELMORA_BINARY);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
}

Child spawnProgram(const Wiring& setup) {
    int in[2];
    int out[2];
    int err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(setup.merged ? out[1] : err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        if (setup.inputFile != nullptr) place(setup.inputFile, O_RDONLY, 0);
        if (setup.outputFile != nullptr) place(setup.outputFile, O_WRONLY | O_CREAT | O_TRUNC, 1);
        if (setup.fileSizeLimit >= 0) {
            // Past the limit a write fails with EFBIG instead of raising a signal.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit),
                               static_cast<rlim_t>(setup.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setup.inputClosed) close(0);
        if (setup.outputClosed) close(1);
        execProgram();
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    return {pid, in[1], out[0], err[0]};
}

Transcript runProgram(const Input& input, const Wiring& setup) {
    signal(SIGPIPE, SIG_IGN);
    Child c = spawnProgram(setup);
    if (input.size() == 0) closeFd(c.in);
    if (setup.readerGoesAway) closeFd(c.out);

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
    rusage usage{};
    wait4(c.pid, &status, 0, &usage);
    if (WIFEXITED(status)) t.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) t.signal = WTERMSIG(status);
    t.peakKb = usage.ru_maxrss;
    return t;
}
