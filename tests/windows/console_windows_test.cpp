// The Windows program's own reading and writing (console_windows.cpp), on
// pipes made here and put in place of the standard handles: every line end
// written as CR LF, bytes read as they come, the system's errors said as on
// Linux; and the text of a console, which wine gives no program whose
// streams are pipes, from the UTF-16 a console delivers.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console.hpp"
#include "console_windows.hpp"

namespace {

// A pipe in place of a standard handle for the length of a test.
class StandardPipe : public testing::Test {
protected:
    void put(DWORD which) {
        which_ = which;
        saved_ = GetStdHandle(which);
        ASSERT_NE(CreatePipe(&read_, &write_, nullptr, 1 << 16), 0);
        SetStdHandle(which, which == STD_INPUT_HANDLE ? read_ : write_);
    }

    void TearDown() override {
        SetStdHandle(which_, saved_);
        closeRead();
        closeWrite();
    }

    void closeRead() {
        if (read_ != nullptr) CloseHandle(read_);
        read_ = nullptr;
    }
    void closeWrite() {
        if (write_ != nullptr) CloseHandle(write_);
        write_ = nullptr;
    }

    std::string drain() {
        closeWrite();
        std::string got;
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(read_, buf, sizeof buf, &n, nullptr) != 0 && n > 0)
            got.append(buf, n);
        return got;
    }

    DWORD which_ = STD_OUTPUT_HANDLE;
    HANDLE saved_ = nullptr;
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

TEST_F(StandardPipe, WritesEveryLineEndAsCarriageReturnLineFeed) {
    put(STD_OUTPUT_HANDLE);
    const std::string text = "a\nb\n\nc";
    EXPECT_EQ(kelmora::systemWrite(1, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Longer than the translation's own buffer, all line ends.
    const std::string ends(10000, '\n');
    EXPECT_EQ(kelmora::systemWrite(1, ends.data(), ends.size()), static_cast<ssize_t>(ends.size()));
    std::string want = "a\r\nb\r\n\r\nc";
    for (std::size_t i = 0; i < ends.size(); ++i)
        want += "\r\n";
    EXPECT_EQ(drain(), want);
}

// Into a pipe each block the output buffer writes (64 KiB) goes out in one
// write, as on Linux, its line ends made CR LF: a pipe of messages keeps each
// write apart, and a thread reads them as they come.
TEST(Blocks, GoOutInOneWriteEach) {
    const char* name = R"(\\.\pipe\kelmora-blocks)";
    const HANDLE server = CreateNamedPipeA(
        name, PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 0, 1 << 18, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const HANDLE client = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    std::vector<std::size_t> writes;
    std::thread reader([&] {
        std::vector<char> message(1 << 18);
        DWORD n = 0;
        while (ReadFile(server, message.data(), static_cast<DWORD>(message.size()), &n, nullptr) != 0)
            writes.push_back(n);
    });
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, client);
    std::string block;
    while (block.size() < (1 << 16))
        block += block.size() % 7 == 0 ? "12345678901/1000000000000\n" : "2/3\n";
    block.resize(1 << 16);
    const auto lineEnds = static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kelmora::systemWrite(1, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    EXPECT_EQ(kelmora::systemWrite(1, "3/4\n", 4), 4);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(client);
    reader.join();
    CloseHandle(server);
    const std::size_t written = block.size() + lineEnds;
    EXPECT_EQ(writes, (std::vector<std::size_t>{written, written, written, 5}));
}

TEST_F(StandardPipe, WritesOtherBytesAsTheyAre) {
    put(STD_ERROR_HANDLE);
    const std::string text =
        "\xE2\x88\x92"
        "0.5\r\xFF";  // a Unicode minus, a lone CR, a byte that is no UTF-8
    EXPECT_EQ(kelmora::systemWrite(2, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(drain(), text);
}

TEST_F(StandardPipe, ReaderGoneIsABrokenPipe) {
    put(STD_OUTPUT_HANDLE);
    closeRead();
    errno = 0;
    EXPECT_EQ(kelmora::systemWrite(1, "12\n", 3), -1);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_STREQ(std::strerror(errno), "Broken pipe");
}

TEST_F(StandardPipe, NoHandleIsABadDescriptor) {
    put(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    errno = 0;
    EXPECT_EQ(kelmora::systemWrite(1, "12\n", 3), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_STREQ(std::strerror(errno), "Bad file descriptor");
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    char buf[16];
    EXPECT_EQ(kelmora::systemRead(0, buf, sizeof buf), -1);
    EXPECT_EQ(errno, EBADF);
    SetStdHandle(STD_INPUT_HANDLE, saved_);
}

TEST_F(StandardPipe, ReadsBytesAsTheyComeAndEndsWhenTheWriterIsDone) {
    put(STD_INPUT_HANDLE);
    const std::string text =
        "12\r\n18\n\x1A"
        "3\n";  // CR LF or LF; Ctrl-Z is a byte like any other here
    DWORD n = 0;
    ASSERT_NE(WriteFile(write_, text.data(), static_cast<DWORD>(text.size()), &n, nullptr), 0);
    closeWrite();
    std::string got;
    char buf[64];
    for (ssize_t r; (r = kelmora::systemRead(0, buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(r));
    EXPECT_EQ(got, text);
    EXPECT_EQ(kelmora::systemRead(0, buf, sizeof buf), 0);
}

// A pipe, a file and NUL are no console (the C library's _isatty says NUL is).
TEST_F(StandardPipe, NeitherAPipeNorNulIsAConsole) {
    put(STD_OUTPUT_HANDLE);
    EXPECT_FALSE(kelmora::isConsole(1));
    const HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, nul);
    EXPECT_FALSE(kelmora::isConsole(1));
    SetStdHandle(STD_OUTPUT_HANDLE, write_);
    CloseHandle(nul);
}

// What a console delivers, line by line, as the reader gets it.
struct ConsoleCase {
    const char* name;
    std::vector<std::wstring> reads;  // what each ReadConsoleW call delivers
    std::string bytes;                // the bytes delivered before the end, if any
    bool ends;                        // whether a read ends the input
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class Console : public testing::TestWithParam<ConsoleCase> {};

TEST_P(Console, DeliversUtf8AndEndsAtCtrlZ) {
    const ConsoleCase& c = GetParam();
    kelmora::ConsoleText text;
    std::string got;
    bool ended = false;
    for (const std::wstring& units : c.reads) {
        char out[3 * (kelmora::ConsoleText::maxUnits + 1)];
        const long n = text.toUtf8(units.data(), units.size(), out);
        if (n < 0) {
            ended = true;
            break;
        }
        got.append(out, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, c.bytes);
    EXPECT_EQ(ended, c.ends);
}

const ConsoleCase consoleCases[] = {
    {"Plain", {L"12 18\r\n"}, "12 18\r\n", false},
    // A pasted Unicode minus reaches the reader as UTF-8, as through a pipe.
    {"UnicodeMinus",
     {L"\u22120.5 1\r\n"},
     "\xE2\x88\x92"
     "0.5 1\r\n",
     false},
    {"FractionCharacter", {L"1\u00BD\r\n"}, "1\xC2\xBD\r\n", false},
    // A character beyond 16 bits, its two halves in two reads.
    {"SurrogatePairSplit", {L"1\xD83D", L"\xDE00\r\n"}, "1\xF0\x9F\x98\x80\r\n", false},
    {"CtrlZAtTheStart", {L"\x1A\r\n"}, "", true},
    {"CtrlZAfterALine", {L"12\r\n", L"\x1A\r\n"}, "12\r\n", true},
    // Within a line it is a character like any other (the reader refuses it).
    {"CtrlZWithinALine", {L"12\x1A\r\n", L"3\r\n"}, "12\x1A\r\n3\r\n", false},
    // A long line comes in parts: a part that does not begin a line does not end the input.
    {"CtrlZAfterAPartOfALine", {L"12", L"\x1A\r\n"}, "12\x1A\r\n", false},
};
INSTANTIATE_TEST_SUITE_P(Reads, Console, testing::ValuesIn(consoleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Arguments, AreUtf8) {
    EXPECT_EQ(kelmora::utf8Of(L"\u22120.5"),
              "\xE2\x88\x92"
              "0.5");
    EXPECT_EQ(kelmora::utf8Of(L"--round=16"), "--round=16");
    EXPECT_EQ(kelmora::utf8Of(L""), "");
}

}  // namespace
