// The program on a pseudo-terminal, typed at as a person would: each line is
// typed only once its prompt shows, and the screen (the program's output of
// both streams and the terminal's echo of what was typed) must match exactly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

// A terminal shows a line end as carriage return and line feed.
std::string onScreen(const std::string& text) {
    std::string s;
    for (char c : text) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

struct Step {
    std::string typed;   // what is typed, once the screen shows all before it
    std::string screen;  // what the screen shows next: the echo, then the program's answer
};

class Console : public testing::Test {
protected:
    // The program in a session of its own, with a new terminal as its
    // controlling terminal and all three standard streams, and TERM=dumb.
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        const std::string terminal = ptsname(master_);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
        // The terminal's own line discipline, byte for byte: no line editor.
        Launch launch;
        launch.environment = {"TERM=dumb"};
        launch.newSession = true;
        pid_ = startProgram(actions, launch);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_GT(pid_, 0);
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    // Reads until the screen holds at least `size` bytes, the program closes
    // the terminal, or it has sat still, using no processor time, for 20 s
    // (waiting for input that will not come: no limit of time).
    void readUntil(std::size_t size) {
        Stillness stillness(pid_);
        while (screen_.size() < size && !stillness.stillFor(std::chrono::seconds(20))) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) continue;
            char buf[1024];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return;  // the program has exited and closed the terminal
            screen_.append(buf, static_cast<std::size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
};

TEST_F(Console, ShowsTheDialogueInTheOrderWritten) {
    const std::string eof(1, '\x04');  // the terminal's end-of-input key, Ctrl-D
    const Step steps[] = {
        {"", banner + "Enter numerator: "},
        {"12\n", "12\nEnter denominator: "},
        {"18\n", "18\n  The Greatest Common Factor: 6\n  answer: 2/3\n\nEnter numerator: "},
        {"abc\n", "abc\ndon't be stupid ...\n\nEnter numerator: "},
        {"3/4\n", "3/4\nEnter denominator: don't be stupid ...\n\nEnter numerator: "},
        {"12 18\n",
         "12 18\nEnter denominator:   The Greatest Common Factor: 6\n  answer: 2/3\n\n"
         "Enter numerator: "},
        {eof, "\n"},
    };

    std::string expected;
    for (const Step& step : steps) {
        if (!step.typed.empty()) {
            ASSERT_EQ(write(master_, step.typed.data(), step.typed.size()),
                      static_cast<ssize_t>(step.typed.size()));
        }
        expected += onScreen(step.screen);
        readUntil(expected.size());
        ASSERT_EQ(screen_, expected) << "after typing \"" << step.typed << "\"";
    }

    readUntil(expected.size() + 1);  // anything more would be a fault
    EXPECT_EQ(screen_, expected);
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
