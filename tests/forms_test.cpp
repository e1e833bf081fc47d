// Fractions as people write them, through the built program: every form as a
// line of --answers and as words on the command line, what each means, every
// refusal from every source with its message and status, and the lines of
// --answers one for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banner.hpp"
#include "run_program.hpp"

namespace {

#if KELMORA_WINDOWS_PROGRAM
constexpr bool windowsProgram = true;
#else
constexpr bool windowsProgram = false;
#endif

// Whether the word is UTF-8 throughout.
bool utf8(const std::string& word) {
    for (std::size_t i = 0; i < word.size();) {
        const auto byte = static_cast<unsigned char>(word[i]);
        const std::size_t length = byte < 0x80                   ? 1
                                   : byte >= 0xC2 && byte < 0xE0 ? 2
                                   : byte >= 0xE0 && byte < 0xF0 ? 3
                                   : byte >= 0xF0 && byte < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || i + length > word.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(word[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Whether the words can be given to the program. A Windows program gets its
// command line in UTF-16, of at most 32,767 characters: bytes that are no
// UTF-8, or a longer line, cannot reach it.
bool givable(const std::vector<std::string>& words) {
    std::size_t size = 0;
    bool allUtf8 = true;
    for (const std::string& w : words) {
        size += w.size() + 1;
        allUtf8 = allUtf8 && utf8(w);
    }
    return !windowsProgram || (allUtf8 && size < 32'000);
}

// One form: the same fraction typed as a line and given as words, its answer,
// and the report the words get.
struct FormCase {
    const char* name;
    std::string line;
    std::vector<std::string> words;
    std::string answer;
    std::string report;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class Form : public testing::TestWithParam<FormCase> {};

TEST_P(Form, MeansTheSameAsALineAndAsWords) {
    const FormCase& c = GetParam();
    const Transcript line = run({"--answers"}, c.line + "\n");
    ASSERT_FALSE(line.timedOut);
    EXPECT_EQ(line.out, c.answer + "\n");
    EXPECT_EQ(line.err, "");
    EXPECT_EQ(line.exitStatus, 0);

    if (!givable(c.words)) return;
    const Transcript words = run(with({"--answers", "--"}, c.words));
    EXPECT_EQ(words.out, c.answer + "\n");
    EXPECT_EQ(words.err, "");
    EXPECT_EQ(words.exitStatus, 0);

    const Transcript report = run(with({"--"}, c.words));
    EXPECT_EQ(report.out, c.report);
    EXPECT_EQ(report.err, "");
    EXPECT_EQ(report.exitStatus, 0);
}

std::string lines(const std::string& working, const std::string& answer) {
    return working + "  answer: " + answer + "\n\n";
}
const std::string none = "  No reduction possible\n";
std::string factor(const std::string& f) { return "  The Greatest Common Factor: " + f + "\n"; }
std::string scaled(const std::string& f) { return "  New Fractional: " + f + "\n"; }

const FormCase formCases[] = {
    // Numbers as the dialogue reads them, two to a fraction.
    {"TwoNumbers", "12 18", {"12", "18"}, "2/3", lines(factor("6"), "2/3")},
    {"TabBetween", "1.5\t2.25", {"1.5", "2.25"}, "2/3", lines(scaled("150/225") + factor("75"), "2/3")},
    {"UnicodeMinus", "\u22120.5 1", {"\u22120.5", "1"}, "-1/2", lines(scaled("-5/10") + factor("5"), "-1/2")},
    {"UnicodeMinusInTheExponent",
     "1e\u22123 1",
     {"1e\u22123", "1"},
     "1/1000",
     lines(scaled("1/1000") + none, "1/1000")},
    // One number alone is over 1, scaled as a pair is.
    {"OneNumber", "12.5", {"12.5", "1"}, "25/2", lines(scaled("125/10") + factor("5"), "25/2")},
    // P/Q is the pair (P, Q): the report the two numbers typed apart get.
    {"Fraction", "6/8", {"6/8"}, "3/4", lines(factor("2"), "3/4")},
    {"NegativeFraction", "-3/4", {"-3/4"}, "-3/4", lines(none, "-3/4")},
    {"DecimalFraction", "1.5/2.25", {"1.5/2.25"}, "2/3", lines(scaled("150/225") + factor("75"), "2/3")},
    {"ExponentFraction", "1e3/7", {"1e3/7"}, "1000/7", lines(none, "1000/7")},
    {"FractionSlash", "3\u20444", {"3\u20444"}, "3/4", lines(none, "3/4")},
    {"SignedDenominator", "3/-6", {"3/-6"}, "-1/2", lines(factor("3"), "-1/2")},
    // Percentages, repeating decimals, vulgar fractions and mixed numbers are
    // built as a textbook builds them, and the working line shows it.
    {"Percentage", "37.5%", {"37.5%", "1"}, "3/8", lines(scaled("375/1000") + factor("125"), "3/8")},
    {"PercentageOverANumber", "50% 2", {"50%", "2"}, "1/4", lines(scaled("50/200") + factor("50"), "1/4")},
    {"Repeating", "0.(3)", {"0.(3)", "1"}, "1/3", lines(scaled("3/9") + factor("3"), "1/3")},
    {"RepeatingAfterDigits", "0.1(6)", {"0.1(6)", "1"}, "1/6", lines(scaled("15/90") + factor("15"), "1/6")},
    {"RepeatingNegative",
     "-2.(142857)",
     {"-2.(142857)", "1"},
     "-15/7",
     lines(scaled("-2142855/999999") + factor("142857"), "-15/7")},
    {"RepeatingNines", "0.(9)", {"0.(9)", "1"}, "1", lines(scaled("9/9") + factor("9"), "1")},
    {"RepeatingPercentage",
     "33.(3)%",
     {"33.(3)%", "1"},
     "1/3",
     lines(scaled("300/900") + factor("300"), "1/3")},
    {"RepeatingOverDecimal",
     "0.(3) 0.5",
     {"0.(3)", "0.5"},
     "2/3",
     lines(scaled("30/45") + factor("15"), "2/3")},
    {"RepeatingFraction", "0.(3)/2", {"0.(3)/2"}, "1/6", lines(scaled("3/18") + factor("3"), "1/6")},
    {"Vulgar", "\u00BD", {"\u00BD"}, "1/2", lines(scaled("1/2") + none, "1/2")},
    {"VulgarNegative", "-\u00BE", {"-\u00BE"}, "-3/4", lines(scaled("-3/4") + none, "-3/4")},
    {"VulgarSeventh", "\u2150", {"\u2150"}, "1/7", lines(scaled("1/7") + none, "1/7")},
    {"MixedVulgar", "1\u00BD", {"1\u00BD"}, "3/2", lines(scaled("3/2") + none, "3/2")},
    {"MixedVulgarSpaced", "2 \u215D", {"2 \u215D"}, "21/8", lines(scaled("21/8") + none, "21/8")},
    {"Mixed", "1 3/4", {"1 3/4"}, "7/4", lines(scaled("7/4") + none, "7/4")},
    {"MixedNegative", "-1 3/4", {"-1 3/4"}, "-7/4", lines(scaled("-7/4") + none, "-7/4")},
    {"MixedReduces", "2 6/8", {"2 6/8"}, "11/4", lines(scaled("22/8") + factor("2"), "11/4")},
    // A repeating decimal is kept as a plain one is: a repetition of 0s is
    // nothing, however long; a first digit far below 1, within the powers of
    // ten kept.
    {"RepeatingZerosBeyondTheDigitsKept",
     "0.(" + std::string(12001, '0') + ")",
     {"0.(" + std::string(12001, '0') + ")"},
     "0",
     lines(scaled("0/" + std::string(12001, '9')) + factor(std::string(12001, '9')), "0")},
    {"RepeatingFarBelowOne",
     "0." + std::string(100000, '0') + "(3)",
     {"0." + std::string(100000, '0') + "(3)"},
     "1/3" + std::string(100000, '0'),
     lines(scaled("3/9" + std::string(100000, '0')) + factor("3"), "1/3" + std::string(100000, '0'))},
    // White space around a word is no part of it, on either side.
    {"SpaceAround", "  3   4  ", {" 3", "4 "}, "3/4", lines(none, "3/4")},
};

INSTANTIATE_TEST_SUITE_P(Forms, Form, testing::ValuesIn(formCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Several fractions on one command line, numbers paired and fractions alone.
TEST(Forms, WordsMixNumbersAndFractions) {
    const Transcript t = run({"--answers", "6/8", "1 3/4", "12", "18", "\u00BD", "0.(3)", "1"});
    EXPECT_EQ(t.out, "3/4\n7/4\n2/3\n1/2\n1/3\n");
    EXPECT_EQ(t.err, "");
    EXPECT_EQ(t.exitStatus, 0);
}

// A form with no 80-bit reading is answered exactly, in either mode: a number
// beyond the format's range beside it too.
TEST(Forms, TextbookFormsAreExactInEitherMode) {
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--exact"}}) {
        const Transcript t = run(with(mode, {"--answers"}), "1e5000 0.(3)\n1 3/4\n");
        EXPECT_EQ(t.out, "3" + std::string(5000, '0') + "\n7/4\n");
        EXPECT_EQ(t.exitStatus, 0);
    }
}

// One refusal: what the dialogue, a line of --answers and the command line
// each say of the same input.
struct RefusalCase {
    const char* name;
    std::vector<std::string> options;
    std::string line;  // typed at the prompts, or a line of --answers
    std::vector<std::string> words;
    std::string complaint;  // the dialogue's, on standard error
    std::string message;    // after "kelmora: line 1: " or "kelmora: "
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, SaysTheSameReasonFromEverySource) {
    const RefusalCase& c = GetParam();
    if (!c.complaint.empty()) {
        const Transcript d = run(c.options, c.line + "\n");
        EXPECT_EQ(d.err, c.complaint);
        EXPECT_EQ(d.exitStatus, 0);
    }
    const Transcript line = run(with(c.options, {"--answers"}), c.line + "\n");
    EXPECT_EQ(line.out, "\n");
    EXPECT_EQ(line.err, "kelmora: line 1: " + c.message + "\n");
    EXPECT_EQ(line.exitStatus, 1);

    if (!givable(c.words)) return;
    const Transcript words = run(with(with(c.options, {"--"}), c.words));
    EXPECT_EQ(words.out, "");
    EXPECT_EQ(words.err, "kelmora: " + c.message + "\n");
    EXPECT_EQ(words.exitStatus, 1);
}

const std::string tooManyDigits =
    "0." + std::string(12001, '1') + "e30";  // beyond 2^63, digits beyond those kept

const RefusalCase refusalCases[] = {
    {"NotANumber", {}, "abc 1", {"abc", "1"}, "don't be stupid ...\n\n", "'abc' is not a number"},
    {"ExponentWithoutDigits", {}, "1e 1", {"1e", "1"}, "don't be stupid ...\n\n", "'1e' is not a number"},
    {"TooLarge",
     {},
     "1e5000 1",
     {"1e5000", "1"},
     "don't be stupid ...\n\n",
     "'1e5000' is too large for the 80-bit format (try --exact)"},
    // The hint to try --exact only where --exact answers.
    {"TooLargeEvenAsTyped",
     {},
     "1e100000 1",
     {"1e100000", "1"},
     "don't be stupid ...\n\n",
     "'1e100000' is too large for the 80-bit format"},
    {"ZeroInTheFormat",
     {},
     "1 1e-5000",
     {"1", "1e-5000"},
     "the denominator can't be zero ...\n\n",
     "'1e-5000' is 0 in the 80-bit format (try --exact)"},
    {"ZeroInTheFormatAndBeyondTheReader",
     {},
     "1 1e-200000",
     {"1", "1e-200000"},
     "the denominator can't be zero ...\n\n",
     "'1e-200000' is a zero denominator"},
    {"TooManyDigits",
     {},
     tooManyDigits + " 3",
     {tooManyDigits, "3"},
     "too many digits ...\n\n",
     "'" + tooManyDigits.substr(0, 60) + "...' has too many digits"},
    {"ExponentBeyondTheReader",
     {"--exact"},
     "1e-200000 1",
     {"1e-200000", "1"},
     "too many digits ...\n\n",
     "'1e-200000' needs a power of ten beyond those kept (10^-100001 to 10^99999)"},
    {"LargeBeyondTheReader",
     {"--exact"},
     "12e99999 1",
     {"12e99999", "1"},
     "too many digits ...\n\n",
     "'12e99999' needs a power of ten beyond those kept (10^-100001 to 10^99999)"},
    {"ZeroDenominator",
     {},
     "3 -0",
     {"3", "-0"},
     "the denominator can't be zero ...\n\n",
     "'-0' is a zero denominator"},
    {"ZeroDenominatorOfAFraction", {}, "3/0.0", {"3/0.0"}, "", "'0.0' is a zero denominator"},
    {"ZeroRepeatingDenominator", {}, "1/0.(0)", {"1/0.(0)"}, "", "'0.(0)' is a zero denominator"},
    {"BadDenominatorOfAFraction", {}, "3/x", {"3/x"}, "", "'3/x' is not a number"},
    {"PercentInAFraction", {}, "1/2%", {"1/2%"}, "", "'1/2%' is not a number"},
    {"ExponentOnRepeating", {}, "0.(3)e2", {"0.(3)e2", "1"}, "", "'0.(3)e2' is not a number"},
    {"EmptyRepeat", {}, "0.()", {"0.()", "1"}, "", "'0.()' is not a number"},
    {"UnclosedRepeat", {}, "0.(3", {"0.(3", "1"}, "", "'0.(3' is not a number"},
    {"RepeatWithoutPoint", {}, "1(3)", {"1(3)"}, "", "'(' has no operator before it"},
    {"NotAVulgarFraction", {}, "\u2189", {"\u2189", "1"}, "", "'\u2189' is not a number"},
    {"VulgarAfterAPoint", {}, "1.5\u00BD", {"1.5\u00BD"}, "", "'1.5\u00BD' is not a number"},
    {"ThreeNumbers", {}, "1 2 3", {"1 2 3"}, "", "'1 2 3' is not one fraction"},
    {"NumberAndFraction", {}, "1.5 3/4", {"1.5 3/4"}, "", "'1.5 3/4' is not one fraction"},
    {"MixedWithSignedFraction", {}, "1 -3/4", {"1 -3/4"}, "", "'1 -3/4' is not one fraction"},
    {"MixedWithSignedDenominator", {}, "1 2/-3", {"1 2/-3"}, "", "'1 2/-3' is not one fraction"},
    {"MixedOfAWhole", {}, "1 3/3", {"1 3/3"}, "", "'3/3' is not a proper fraction"},
    {"MixedNotProperWithTheFractionSlash",
     {},
     "1 5\u20444",
     {"1 5\u20444"},
     "",
     "'5\u20444' is not a proper fraction"},
    {"MixedNotProper", {}, "1 5/4", {"1 5/4"}, "", "'5/4' is not a proper fraction"},
    {"MixedOverZero", {}, "1 3/0", {"1 3/0"}, "", "'0' is a zero denominator"},
    {"RepeatingBeyondTheExponents",
     {},
     "0." + std::string(100001, '0') + "(3)",
     {"0." + std::string(100001, '0') + "(3)", "1"},
     "",
     "'0." + std::string(58, '0') + "...' needs a power of ten beyond those kept (10^-100001 to 10^99999)"},
    {"RepeatingTooLong",
     {},
     "0.(" + std::string(12001, '3') + ")",
     {"0.(" + std::string(12001, '3') + ")", "1"},
     "",
     "'0.(" + std::string(57, '3') + "...' has too many digits"},
    // A word is shown as it may safely be on a terminal.
    {"ControlCharacters",
     {},
     "\x1b[31m 1",
     {"\x1b[31m", "1"},
     "don't be stupid ...\n\n",
     "'\\x1B[31m' is not a number"},
    // (Not FF FE, which at the start of the input begins UTF-16.)
    {"NotUtf8",
     {},
     "\xff\xfd 1",
     {"\xff\xfd", "1"},
     "don't be stupid ...\n\n",
     "'\\xFF\\xFD' is not a number"},
    // Characters that show as a blank or as nothing: a Braille blank, a tag
    // character, a zero-width space.
    {"InvisibleCharacters",
     {},
     "1\u2800\U000E0020\u200B 1",
     {"1\u2800\U000E0020\u200B", "1"},
     "",
     "'1\\xE2\\xA0\\x80\\xF3\\xA0\\x80\\xA0\\xE2\\x80\\x8B' is not a number"},
};

INSTANTIATE_TEST_SUITE_P(Forms, Refusal, testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number with no number after it is a wrong command line, unless it is the
// only word: nothing answered.
TEST(Forms, NumberWithoutDenominatorOnTheCommandLine) {
    struct Case {
        std::vector<std::string> words;
        std::string unpaired;
    };
    for (const Case& c : {Case{{"3/4", "3"}, "3"}, Case{{"1", "2", "3/4", "5", "3/4"}, "5"}}) {
        const Transcript t = run(with({"--"}, c.words));
        EXPECT_EQ(t.out, "");
        EXPECT_EQ(t.err, "kelmora: '" + c.unpaired +
                             "' has no denominator\nTry 'kelmora --help' for more information.\n");
        EXPECT_EQ(t.exitStatus, 2);
    }
}

// A word beginning with "-" and a digit, a point or a character beyond ASCII
// is an operand; with a letter, an option.
TEST(Forms, NegativeOperandsAreNeverOptions) {
    const Transcript t = run({"--answers", "-3/4", "-.5", "1", "-\u00BD", "-1 3/4"});
    EXPECT_EQ(t.out, "-3/4\n-1/2\n-1/2\n-7/4\n");
    EXPECT_EQ(t.exitStatus, 0);
    const Transcript option = run({"-x/4"});
    EXPECT_EQ(option.err,
              "kelmora: unrecognized option '-x/4'\nTry 'kelmora --help' for more information.\n");
    EXPECT_EQ(option.exitStatus, 2);
}

// With --answers, a refused pair of words leaves an empty line too. A word
// that is no number pairs with a number after it, and is otherwise alone:
// either way it is refused, and the others are answered.
TEST(Forms, RefusedWordsLeaveAnEmptyAnswer) {
    struct Case {
        std::vector<std::string> words;
        std::string out;
        std::string err;
    };
    for (const Case& c : {
             Case{{"1", "2", "abc", "3", "3", "4"}, "1/2\n\n3/4\n", "kelmora: 'abc' is not a number\n"},
             Case{{"3/4", "abc", "5/6"}, "3/4\n\n5/6\n", "kelmora: 'abc' is not a number\n"},
             Case{{"abc"}, "\n", "kelmora: 'abc' is not a number\n"},
             Case{{"", "6/8"}, "\n3/4\n", "kelmora: '' is not a number\n"},
             Case{{"x", "y"}, "\n", "kelmora: 'x' is not a number\n"},
         }) {
        const Transcript t = run(with({"--answers", "--"}, c.words));
        EXPECT_EQ(t.out, c.out);
        EXPECT_EQ(t.err, c.err);
        EXPECT_EQ(t.exitStatus, 1);
    }
}

// White space around a word, line ends too, is no part of it, on either side.
TEST(Forms, WhiteSpaceAroundWordsOnBothSides) {
    const Transcript t = run({"--answers", "\n3/4", "3/4\n", "\n3", "4\n", " 3\t4 ", "3\n4"});
    EXPECT_EQ(t.out, "3/4\n3/4\n3/4\n3/4\n3/4\n");
    EXPECT_EQ(t.exitStatus, 0);
}

// --answers: one line in, one line out, whatever the lines hold.
struct LinesCase {
    const char* name;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class Lines : public testing::TestWithParam<LinesCase> {};

TEST_P(Lines, OneLineOutForEachLineIn) {
    const LinesCase& c = GetParam();
    const Transcript t = run({"--answers"}, c.input);
    ASSERT_FALSE(t.timedOut);
    EXPECT_EQ(t.out, c.out);
    EXPECT_EQ(t.err, c.err);
    EXPECT_EQ(t.exitStatus, c.status);
}

const LinesCase linesCases[] = {
    {"Empty", "", "", "", 0},
    {"BlankLines", "\n  \n3 4\n\t\n", "\n\n3/4\n\n", "", 0},
    {"LastLineWithoutLineEnd", "3 4\n5", "3/4\n5\n", "", 0},
    {"CrLf", "3 4\r\n\r\n5 10\r\n7\r\n", "3/4\n\n1/2\n7\n", "", 0},
    // A byte-order mark, as some editors and spreadsheets begin a file with.
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "0.5\r\n0.25\r\n",
     "1/2\n1/4\n", "", 0},
    {"ByteOrderMarkAlone", "\xEF\xBB\xBF", "", "", 0},
    {"ByteOrderMarkOnlyAtTheStart",
     "3 4\n\xEF\xBB\xBF"
     "1\n",
     "3/4\n\n", "kelmora: line 2: '\\xEF\\xBB\\xBF1' is not a number\n", 1},
    // What shows as a blank is named by its bytes: it separates no words.
    {"NoBreakSpaceNamed",
     "1\xC2\xA0"
     "3/4\n",
     "\n", "kelmora: line 1: '1\\xC2\\xA03/4' is not a number\n", 1},
    {"AColumnOfDecimals", "0.5\n0.25\n-1.75\n", "1/2\n1/4\n-7/4\n", "", 0},
    // A long bad line is one refusal, and the next line is read whole.
    {"LongBadLineThenZeroDenominator", std::string(300, 'x') + "\n3 0\n1 2\n", "\n\n1/2\n",
     "kelmora: line 1: '" + std::string(60, 'x') +
         "...' is not a number\nkelmora: line 2: '0' is a zero denominator\n",
     1},
    // A pair no longer spans two lines: each number is a fraction of its own.
    {"NoPairAcrossLines", "3\n4\n", "3\n4\n", "", 0},
    {"ManyWords", "1 2 3 4 5 6 7 8", "\n", "kelmora: line 1: '1 2 3...' is not one fraction\n", 1},
    {"BadWordAfterGoodOnes", "1 2 abc\n", "\n", "kelmora: line 1: 'abc' is not a number\n", 1},
};

INSTANTIATE_TEST_SUITE_P(Forms, Lines, testing::ValuesIn(linesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dialogue is not changed by the forms: a slash at the prompt stops the
// number before it, as ever.
TEST(Forms, TheDialogueReadsOnlyNumbers) {
    const Transcript t = run({}, "3/4\n\u00BD\n");
    EXPECT_EQ(t.out, banner + "Enter numerator: Enter denominator: Enter numerator: Enter numerator: \n");
    EXPECT_EQ(t.err, "don't be stupid ...\n\ndon't be stupid ...\n\n");
}

}  // namespace
