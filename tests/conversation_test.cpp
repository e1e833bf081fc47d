// The program driven through pipes as another program would drive it: one
// line is written, and the next only once the program's answer (up to its next
// prompt) has arrived. Its output is buffered in blocks when it is not on a
// terminal, so this shows that it still flushes before every wait: a flush
// missing there leaves the answer unseen while the program sits waiting, and
// the test fails once it has used no processor time for 10 s, instead of
// hanging. (A slow run is never still that long: no limit of time.)
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

constexpr auto stillLongest = std::chrono::seconds(10);

struct Exchange {
    std::string write;   // written to standard input, once all before it has arrived
    std::string answer;  // what standard output and standard error show next, in order
};

class Conversation : public testing::Test {
protected:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        Wiring merged;
        merged.merged = true;
        child_ = spawnProgram(merged);
        close(child_.err);
    }

    void TearDown() override {
        if (child_.pid > 0) {
            kill(child_.pid, SIGKILL);
            waitpid(child_.pid, nullptr, 0);
        }
        if (child_.in >= 0) close(child_.in);
        close(child_.out);
    }

    // Waits until the output holds `size` bytes, or the program has sat still
    // waiting for too long.
    void awaitOutput(std::size_t size) {
        Stillness stillness(child_.pid);
        while (seen_.size() < size && !stillness.stillFor(stillLongest)) {
            pollfd fd{child_.out, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(child_.out, buf, sizeof buf);
            if (n <= 0) return;
            seen_.append(buf, static_cast<std::size_t>(n));
        }
    }

    Child child_;
    std::string seen_;
};

TEST_F(Conversation, EveryAnswerArrivesBeforeTheProgramWaits) {
    const std::string stupid = "don't be stupid ...\n\n";
    const Exchange exchanges[] = {
        {"", banner + "Enter numerator: "},
        {"12\n", "Enter denominator: "},
        {"18\n", "  The Greatest Common Factor: 6\n  answer: 2/3\n\nEnter numerator: "},
        {"abc\n", stupid + "Enter numerator: "},
        {"3/4\n", "Enter denominator: " + stupid + "Enter numerator: "},
        {"12 18\n", "Enter denominator:   The Greatest Common Factor: 6\n  answer: 2/3\n\nEnter numerator: "},
        {"0.5\n", "Enter denominator: "},
        {"1\n",
         "  New Fractional: 5/10\n  The Greatest Common Factor: 5\n  answer: 1/2\n\nEnter numerator: "},
        {"5\n", "Enter denominator: "},
        {"0\n", "the denominator can't be zero ...\n\nEnter numerator: "},
        {"1e19 1\n",
         "Enter denominator:   No reduction possible\n  answer: 10000000000000000000\n\nEnter numerator: "},
        {"0." + std::string(12000, '3') + "1 1\n",
         "Enter denominator: too many digits ...\n\nEnter numerator: "},
    };
    std::string expected;
    for (const Exchange& e : exchanges) {
        if (!e.write.empty()) {
            ASSERT_EQ(write(child_.in, e.write.data(), e.write.size()), static_cast<ssize_t>(e.write.size()));
        }
        expected += asWritten(e.answer);
        awaitOutput(expected.size());
        ASSERT_EQ(seen_, expected) << "after writing \"" << e.write
                                   << "\" (waited until the program sat still for 10 s)";
    }

    // The end of input: a line end closes the last prompt, and the status is 0.
    close(child_.in);
    child_.in = -1;
    expected += asWritten("\n");
    awaitOutput(expected.size() + 1);
    EXPECT_EQ(seen_, expected);
    int status = 0;
    ASSERT_EQ(waitpid(child_.pid, &status, 0), child_.pid);
    child_.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
