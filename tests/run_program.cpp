#include "run_program.hpp"

#include <spawn.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifndef KELMORA_BINARY
#error "KELMORA_BINARY must name the program under test"
#endif
#ifndef KELMORA_EMULATOR
#define KELMORA_EMULATOR ""
#endif

namespace {

// Guards the test run against a program that hangs: one that has for this
// long neither read nor written a byte, nor used the processor, is stopped. A
// correct run, however slow (a busy machine, an emulator, wine), keeps doing
// one or the other: no expectation of speed.
constexpr auto hangGuard = std::chrono::seconds(120);

// A program started from this process (by posix_spawn, which shares its
// memory until the exec) counts this process's peak resident memory in its
// own. The memory this process has freed is given back, and its peak set back
// to what it holds now (Linux: 5 in clear_refs), so that what an earlier
// run's output took counts no more.
void forgetPeak() {
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The processor time the process has used so far, in clock ticks, or -1
// (once it has exited and been waited for).
long long cpuTicks(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return -1;
    char line[1024];
    const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    // After the name in parentheses: the state, and ten fields before the
    // user and system times.
    const char* at = std::strrchr(line, ')');
    if (at == nullptr) return -1;
    long long user = 0;
    long long system = 0;
    if (std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &user, &system) != 2)
        return -1;
    return user + system;
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Appends what can be read from fd to sink; closes fd at its end.
void drain(int& fd, std::string& sink) {
    // Room for any one write of the program, which a socket of packets
    // delivers in one read, cutting off what does not fit: a block of 64 KiB,
    // from the Windows program up to twice that with its carriage returns.
    static char buf[1 << 18];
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

// The Windows program ends every line it writes with CR LF, the platform's
// text line end: that is read back as "\n", so that every expected byte holds
// for it as it stands. A line end written otherwise shows as "<bare LF>", and
// a carriage return of its own stays as it is: either fails the comparison.
std::string asRead(const std::string& written) {
#if KELMORA_WINDOWS_PROGRAM
    std::string text;
    text.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (written[i] == '\n') {
            text += "<bare LF>";
        } else {
            text += written[i];
        }
    }
    return text;
#else
    return written;
#endif
}

}  // namespace

Stillness::Stillness(pid_t p) : pid(p), ticks(cpuTicks(p)), since(std::chrono::steady_clock::now()) {}

bool Stillness::stillFor(std::chrono::steady_clock::duration span) {
    const long long now = cpuTicks(pid);
    if (now != ticks) {
        ticks = now;
        since = std::chrono::steady_clock::now();
        return false;
    }
    return std::chrono::steady_clock::now() - since > span;
}

std::string asWritten(const std::string& text) {
#if KELMORA_WINDOWS_PROGRAM
    std::string written;
    for (const char c : text) {
        if (c == '\n') written += '\r';
        written += c;
    }
    return written;
#else
    return text;
#endif
}

pid_t startProgram(const posix_spawn_file_actions_t& actions, const Launch& launch) {
    std::vector<std::string> words;
    const std::string emulator = KELMORA_EMULATOR;
    for (std::size_t start = 0; start < emulator.size();) {
        std::size_t end = emulator.find('|', start);
        if (end == std::string::npos) end = emulator.size();
        if (end > start) words.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    words.emplace_back(KELMORA_BINARY);
    words.insert(words.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables = launch.environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view variable(*e);
        const std::string_view name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& v : launch.environment)
            replaced = replaced || v.starts_with(name);
        if (!replaced) variables.emplace_back(variable);
    }
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGDEF |
                                                             (launch.newSession ? POSIX_SPAWN_SETSID : 0)));
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

Child spawnProgram(const Wiring& wiring) {
    int in[2];
    int out[2];
    int err[2];
    // A socket of packets delivers each write of the program as one read.
    const bool errMade = wiring.errorWrites ? socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, err) == 0
                                            : pipe2(err, O_CLOEXEC) == 0;
    const bool outMade = wiring.errorWrites && wiring.merged
                             ? socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out) == 0
                             : pipe2(out, O_CLOEXEC) == 0;
    if (pipe2(in, O_CLOEXEC) != 0 || !outMade || !errMade) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, wiring.merged ? out[1] : err[1], 2);
    if (wiring.inputFile != nullptr)
        posix_spawn_file_actions_addopen(&actions, 0, wiring.inputFile, O_RDONLY, 0);
    if (wiring.outputFile != nullptr) {
        posix_spawn_file_actions_addopen(&actions, 1, wiring.outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (wiring.inputClosed) posix_spawn_file_actions_addclose(&actions, 0);
    if (wiring.outputClosed) posix_spawn_file_actions_addclose(&actions, 1);

    // A file size limit is inherited from this process, lowered for the
    // moment of the start; past it a write fails with EFBIG instead of
    // raising a signal, which is ignored here and so in the program too.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (wiring.fileSizeLimit >= 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(wiring.fileSizeLimit), saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    Launch launch;
    launch.args = wiring.args;
    forgetPeak();
    const pid_t pid = startProgram(actions, launch);
    if (wiring.fileSizeLimit >= 0) setrlimit(RLIMIT_FSIZE, &saved);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) std::abort();

    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    return {pid, in[1], out[0], err[0]};
}

Transcript runProgram(const Input& input, const Wiring& wiring) {
    signal(SIGPIPE, SIG_IGN);
    Child c = spawnProgram(wiring);
    if (input.size() == 0) closeFd(c.in);
    if (wiring.readerGoesAway) closeFd(c.out);

    Transcript t;
    std::size_t written = 0;
    Stillness stillness(c.pid);
    while (c.out >= 0 || c.err >= 0) {
        const std::size_t moved = written + t.out.size() + t.err.size();
        pollfd fds[3] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}, {c.in, POLLOUT, 0}};
        if (poll(fds, 3, 100) < 0 && errno != EINTR) std::abort();
        if (fds[0].revents != 0) {
            const std::size_t before = t.out.size();
            drain(c.out, t.out);
            if (wiring.errorWrites && wiring.merged && t.out.size() > before)
                t.errWrites.push_back(t.out.substr(before));
        }
        if (fds[1].revents != 0) {
            const std::size_t before = t.err.size();
            drain(c.err, t.err);
            if (wiring.errorWrites && t.err.size() > before) t.errWrites.push_back(t.err.substr(before));
        }
        if (fds[2].revents != 0 && c.in >= 0) feed(c.in, input, written);
        if (written + t.out.size() + t.err.size() != moved) {
            stillness = Stillness(c.pid);
        } else if (stillness.stillFor(hangGuard)) {
            t.timedOut = true;
            kill(c.pid, SIGKILL);
            break;
        }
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
    t.out = asRead(t.out);
    t.err = asRead(t.err);
    return t;
}
