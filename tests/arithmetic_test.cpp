// Arithmetic on what is typed, and the other forms of an answer, through the
// built program: an expression as a line of --answers and as a word of the
// command line, its report with the working, a ratio, and the views
// (--decimal, --continued, --within) with the report and alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

// One fraction: as a line and as a word (with more options, if any), its
// answer alone and its report.
struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string text;
    std::string answer;
    std::string report;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Arithmetic : public testing::TestWithParam<Case> {};

TEST_P(Arithmetic, AnswersTheSameAsALineAndAsAWord) {
    const Case& c = GetParam();
    const Transcript line = run(with(c.options, {"--answers"}), c.text + "\n");
    EXPECT_EQ(line.out, c.answer + "\n");
    EXPECT_EQ(line.err, "");
    EXPECT_EQ(line.exitStatus, 0);

    const Transcript word = run(with(c.options, {"--answers", "--", c.text}));
    EXPECT_EQ(word.out, c.answer + "\n");
    EXPECT_EQ(word.exitStatus, 0);

    const Transcript report = run(with(c.options, {"--", c.text}));
    EXPECT_EQ(report.out, c.report);
    EXPECT_EQ(report.err, "");
    EXPECT_EQ(report.exitStatus, 0);
}

const std::string none = "  No reduction possible\n";
std::string factor(const std::string& f) { return "  The Greatest Common Factor: " + f + "\n"; }
std::string answer(const std::string& a) { return "  answer: " + a + "\n"; }

const Case cases[] = {
    // Sums and differences over the least common denominator.
    {"Sum", {}, "1/3 + 1/6", "1/2", "  1/3 + 1/6 = 2/6 + 1/6 = 3/6\n" + factor("3") + answer("1/2") + "\n"},
    {"SumWithoutSpaces",
     {},
     "1/3+1/6",
     "1/2",
     "  1/3 + 1/6 = 2/6 + 1/6 = 3/6\n" + factor("3") + answer("1/2") + "\n"},
    {"SameDenominators", {}, "1/6 + 1/6", "1/3", "  1/6 + 1/6 = 2/6\n" + factor("2") + answer("1/3") + "\n"},
    {"Wholes", {}, "2 + 3", "5", "  2 + 3 = 5\n" + none + answer("5") + "\n"},
    {"DifferenceBelowZero",
     {},
     "1/3 - 1/2",
     "-1/6",
     "  1/3 - 1/2 = 2/6 - 3/6 = -1/6\n" + none + answer("-1/6") + "\n"},
    {"UnicodeMinus",
     {},
     "1 \u2212 1/4",
     "3/4",
     "  1 - 1/4 = 4/4 - 1/4 = 3/4\n" + none + answer("3/4") + "\n"},
    {"MixedNumbers",
     {"--mixed"},
     "1 3/4 + 2 5/8",
     "4 3/8",
     "  7/4 + 21/8 = 14/8 + 21/8 = 35/8\n" + none + answer("4 3/8") + "\n"},
    {"DecimalsAndPercentages",
     {},
     "0.5 + 25%",
     "3/4",
     "  5/10 + 25/100 = 50/100 + 25/100 = 75/100\n" + factor("25") + answer("3/4") + "\n"},
    // Products, quotients, powers.
    {"Product",
     {},
     "2/3 * 3/4",
     "1/2",
     "  2/3 * 3/4 = (2*3)/(3*4) = 6/12\n" + factor("6") + answer("1/2") + "\n"},
    {"ProductSigns",
     {},
     "2/3 \u00D7 -3/4",
     "-1/2",
     "  2/3 * (-3/4) = (2*(-3))/(3*4) = -6/12\n" + factor("6") + answer("-1/2") + "\n"},
    {"ProductWithAWhole",
     {},
     "2 \u00B7 3/4",
     "3/2",
     "  2 * 3/4 = (2*3)/4 = 6/4\n" + factor("2") + answer("3/2") + "\n"},
    {"Quotient",
     {},
     "2/3 / 3/4",
     "8/9",
     "  2/3 / 3/4 = 2/3 * 4/3 = (2*4)/(3*3) = 8/9\n" + none + answer("8/9") + "\n"},
    {"QuotientOfWholes", {}, "6 \u00F7 4", "3/2", "  6 / 4 = 6/4\n" + factor("2") + answer("3/2") + "\n"},
    {"SpacedSlashDivides", {}, "3 / 4", "3/4", "  3 / 4 = 3/4\n" + none + answer("3/4") + "\n"},
    {"Power", {}, "(2/3)^3", "8/27", "  (2/3)^3 = 2^3/3^3 = 8/27\n" + none + answer("8/27") + "\n"},
    {"NegativePower",
     {},
     "(2/3)^-2",
     "9/4",
     "  (2/3)^-2 = (3/2)^2 = 3^2/2^2 = 9/4\n" + none + answer("9/4") + "\n"},
    {"SignBelowPower", {}, "-2^2", "-4", "  2^2 = 4\n  -(4) = -4\n" + none + answer("-4") + "\n"},
    {"PowerFromTheRight", {}, "2^3^2", "512", "  3^2 = 9\n  2^9 = 512\n" + none + answer("512") + "\n"},
    {"LargePower",
     {},
     "2 ^ 100",
     "1267650600228229401496703205376",
     "  2^100 = 1267650600228229401496703205376\n" + none + answer("1267650600228229401496703205376") + "\n"},
    // Each fraction made is reduced before the next operation takes it.
    {"Chain",
     {},
     "1/3 + 1/6 + 1/4",
     "3/4",
     "  1/3 + 1/6 = 2/6 + 1/6 = 3/6 = 1/2\n  1/2 + 1/4 = 2/4 + 1/4 = 3/4\n" + none + answer("3/4") + "\n"},
    {"Groups",
     {},
     "(1/3 + 1/6) * (1/4 + 1/4)",
     "1/4",
     "  1/3 + 1/6 = 2/6 + 1/6 = 3/6\n  1/4 + 1/4 = 2/4 = 1/2\n  3/6 = 1/2\n"
     "  1/2 * 1/2 = (1*1)/(2*2) = 1/4\n" +
         none + answer("1/4") + "\n"},
    {"Precedence", {}, "1 + 2 * 3", "7", "  2 * 3 = 6\n  1 + 6 = 7\n" + none + answer("7") + "\n"},
    {"SignBeforeAGroup",
     {},
     "-(1/3 + 1/6)",
     "-1/2",
     "  1/3 + 1/6 = 2/6 + 1/6 = 3/6\n  -(3/6) = -3/6\n" + factor("3") + answer("-1/2") + "\n"},
    // A term alone in parentheses is reported as the term is.
    {"TermInParentheses",
     {},
     "(0.5)",
     "1/2",
     "  New Fractional: 5/10\n" + factor("5") + answer("1/2") + "\n"},
    // A ratio stays a ratio.
    {"Ratio", {}, "1920:1080", "16:9", factor("120") + answer("16:9") + "\n"},
    {"RatioOfDecimals", {}, "1.5:2", "3:4", "  New Fractional: 15:20\n" + factor("5") + answer("3:4") + "\n"},
    {"RatioToOne", {"--mixed"}, "6:3", "2:1", factor("3") + answer("2:1") + "\n"},
    {"RatioNearest",
     {"--max-denominator", "10"},
     "1366:768",
     "16:9",
     factor("2") + answer("683:384") + "  nearest with denominator up to 10: 16:9 (1/1152 below)\n\n"},
    // The views.
    {"Decimal", {"--decimal"}, "1/7", "0.(142857)", none + answer("1/7") + "  decimal: 0.(142857)\n\n"},
    {"DecimalAfterDigits", {"--decimal"}, "1/6", "0.1(6)", none + answer("1/6") + "  decimal: 0.1(6)\n\n"},
    {"DecimalEnds", {"--decimal"}, "-3/8", "-0.375", none + answer("-3/8") + "  decimal: -0.375\n\n"},
    {"DecimalWhole", {"--decimal"}, "6/3", "2", factor("3") + answer("2") + "  decimal: 2\n\n"},
    {"DecimalAboveOne",
     {"--decimal"},
     "22/7",
     "3.(142857)",
     none + answer("22/7") + "  decimal: 3.(142857)\n\n"},
    {"Continued",
     {"--continued"},
     "-7/4",
     "[-2; 4]",
     none + answer("-7/4") + "  continued fraction: [-2; 4]\n\n"},
    {"ContinuedWhole", {"--continued"}, "3", "[3]", none + answer("3") + "  continued fraction: [3]\n\n"},
    {"ContinuedBelowOne",
     {"--continued"},
     "415/93",
     "[4; 2, 6, 7]",
     none + answer("415/93") + "  continued fraction: [4; 2, 6, 7]\n\n"},
    {"Within",
     {"--within", "0.001"},
     "0.333",
     "1/3",
     "  New Fractional: 333/1000\n" + none + answer("333/1000") +
         "  simplest within 1/1000: 1/3 (1/3000 above)\n\n"},
    {"WithinPi",
     {"--within", "1/100"},
     "3.14159",
     "22/7",
     "  New Fractional: 314159/100000\n" + none + answer("314159/100000") +
         "  simplest within 1/100: 22/7 (887/700000 above)\n\n"},
    {"WithinPercent",
     {"--within=0.5%"},
     "-0.333",
     "-1/3",
     "  New Fractional: -333/1000\n" + none + answer("-333/1000") +
         "  simplest within 1/200: -1/3 (1/3000 below)\n\n"},
    {"WithinZero",
     {"--within", "0"},
     "2/4",
     "1/2",
     factor("2") + answer("1/2") + "  simplest within 0: 1/2 (exact)\n\n"},
    {"WithinTieOfWholes",
     {"--within", "1"},
     "5/2",
     "2",
     none + answer("5/2") + "  simplest within 1: 2 (1/2 below)\n\n"},
    // Several views: in the report a line each, alone a field each, in order.
    {"EveryView",
     {"--continued", "--decimal", "--within", "0.01", "--round", "4", "--max-denominator", "10"},
     "0.3333",
     "1/3\t1/4\t1/3\t0.3333\t[0; 3, 3333]",
     "  New Fractional: 3333/10000\n" + none + answer("3333/10000") +
         "  nearest with denominator up to 10: 1/3 (1/30000 above)\n"
         "  rounded to 1/4: 1/4 (833/10000 below)\n"
         "  simplest within 1/100: 1/3 (1/30000 above)\n"
         "  decimal: 0.3333\n"
         "  continued fraction: [0; 3, 3333]\n\n"},
};

INSTANTIATE_TEST_SUITE_P(Expressions, Arithmetic, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What cannot be worked out is refused, naming the line and the text at fault
// as typed; the lines after it are still answered.
TEST(Arithmetic, RefusesWithTheLineAndTheText) {
    const Transcript t =
        run({"--answers"}, "1 / (1 - 1)\n2 ^ 100000000\n(1 + 2\n1 + * 2\n2/3^2\n1 5\u20444 + 1\n1 + 1\n");
    EXPECT_EQ(t.out, "\n\n\n\n\n\n2\n");
    EXPECT_EQ(t.err,
              "kelmora: line 1: '(1 - 1)' is zero: division by zero\n"
              "kelmora: line 2: '2 ^ 100000000' would have more than 200,000 digits\n"
              "kelmora: line 3: '(' is not closed\n"
              "kelmora: line 4: '*' has no number before it\n"
              "kelmora: line 5: '2/3' is unclear beside '^': put it in parentheses\n"
              "kelmora: line 6: '5\u20444' is not a proper fraction\n");
    EXPECT_EQ(t.exitStatus, 1);
}

// A lone number given is over 1; an operator given as a word of its own means
// the expression was split by the shell: nothing is answered.
TEST(Arithmetic, OperandsAloneAndSplit) {
    const Transcript pi = run({"--answers", "--max-denominator", "100", "3.14159265358979"});
    EXPECT_EQ(pi.out, "311/99\n");
    EXPECT_EQ(pi.exitStatus, 0);
    const Transcript split = run({"1/3", "+", "1/6"});
    EXPECT_EQ(split.out, "");
    EXPECT_EQ(split.err,
              "kelmora: '+' is an operator by itself: give the whole expression as one word, in quotes\n"
              "Try 'kelmora --help' for more information.\n");
    EXPECT_EQ(split.exitStatus, 2);
}

// A tolerance that is not a number from 0 up is a wrong command line.
TEST(Arithmetic, ToleranceMustBeANumberFromZero) {
    for (const std::string& bad : {"-0.1", "x", "1:2", ""}) {
        const Transcript t = run({"--within", bad, "1/3"});
        EXPECT_EQ(t.out, "") << bad;
        EXPECT_EQ(t.err, "kelmora: invalid argument '" + bad +
                             "' for '--within': a number, 0 or more (0.001, 1/64, 0.5%)\n"
                             "Try 'kelmora --help' for more information.\n")
            << bad;
        EXPECT_EQ(t.exitStatus, 2) << bad;
    }
}

// The dialogue reads numbers only: an expression at its prompt is refused as
// it always was.
TEST(Arithmetic, NotAtThePrompts) {
    const Transcript t = run({}, "1/3 + 1/6\n");
    EXPECT_EQ(t.err, "don't be stupid ...\n\n");
}

}  // namespace
