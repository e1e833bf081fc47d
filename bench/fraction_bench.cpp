// Cost of one call of the arithmetic, per kind of input, the worst included,
// and of reading one number, beside the standard extraction of a long double.
// Built once for each implementation of the extended format.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <istream>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "exact.hpp"
#include "fraction.hpp"
#include "input.hpp"
#include "reader.hpp"
#include "report.hpp"
#include "views.hpp"

namespace {

#if KELMORA_SOFT_EXTENDED
const std::string implementation = "mpfr/";
#else
// Also chosen when the macro is not defined, as #if takes an unknown name for 0. The prefix starts
// each benchmark's name, so results of the two builds can be set side by side.
const std::string implementation = "native/";
#endif

kelmora::Extended read(const char* text) {
    std::istringstream in(text);
    // A new stream takes the global locale, which may use another decimal point; the classic one
    // reads "1.5" the same everywhere.
    in.imbue(std::locale::classic());
    kelmora::Extended v;
    kelmora::readValue(in, v);
    return v;
}

// A stream over a text that is read again and again without copying it.
class TextBuf : public std::streambuf {
public:
    // Sets no get area, so rewind must be called before the first read; until then the stream
    // finds nothing to read.
    explicit TextBuf(std::string text) : text_(std::move(text)) {}
    // Points the get area at the start of the stored text again. As underflow is not overridden,
    // reading past the last character gives eof.
    void rewind() { setg(text_.data(), text_.data(), text_.data() + text_.size()); }

private:
    std::string text_;
};

struct ReadText {
    const char* name;
    std::string text;
};

// Each text ends in a space, so a reader stops at a character after the number and not at the end
// of the input.
const ReadText readTexts[] = {
    {"integer 12", "12 "},
    {"two places 0.24", "0.24 "},
    {"six places 123.456789", "123.456789 "},
    {"exponent 1e-30", "1e-30 "},
    {"19 digits 656.237780006843149", "656.237780006843149 "},
    {"subnormal 4e-4951", "4e-4951 "},
    {"1000 digits", std::string(1000, '7') + " "},
};

// The reader is a template parameter, so its call can be inlined and adds no indirection to the
// short times measured. Buffer and stream are built once, before timing starts; a pass then costs
// a rewind, a clear and the read.
template <typename Read>
void readBenchmark(benchmark::State& state, const std::string& text, Read read) {
    TextBuf buf(text);
    std::istream in(&buf);
    in.imbue(std::locale::classic());
    for (auto _ : state) {
        buf.rewind();
        // A failbit or eofbit left by one pass would make the next extraction return without
        // reading.
        in.clear();
        read(in);
    }
}

struct GcfPair {
    const char* name;
    std::int64_t first;
    std::int64_t second;
};

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// The pairs cover distinct costs. The Fibonacci pair is two neighbours of the sequence, where
// Euclid's division gives a quotient of 1 nearly every step and so takes the most steps for its
// size. For -2^63 with itself the factor is 2^63, one more than int64Max, so it needs an unsigned
// result.
const GcfPair gcfPairs[] = {
    {"small 12,18", 12, 18},
    {"small 7,13", 7, 13},
    {"1e12 coprime", 999999999989, 1000000000000},
    {"1e12 common factor", 123456789012, 987654321012},
    {"1e18 coprime", 999999999999999989, 1000000000000000000},
    {"fibonacci 7540113804746346429,4660046610375530309", 7540113804746346429, 4660046610375530309},
    {"2^63 corner -2^63,-2^63", int64Min, int64Min},
    {"2^63 corner -2^63,2^63-1", int64Min, int64Max},
    {"negative -4,-6", -4, -6},
};

struct ScalePair {
    const char* name;
    const char* num;
    const char* den;
};

// More decimal places need a larger power of ten: 1.0625 over 3.5 takes 10^4 and becomes 10625
// over 35000. 1e19 is whole already but above 2^63 - 1, about 9.2e18, so no 64-bit signed number
// holds it.
const ScalePair scalePairs[] = {
    {"integers 12 over 18", "12", "18"},
    {"integers 1e18 over 7", "1e18", "7"},
    {"1 place 1.5 over 2.5", "1.5", "2.5"},
    {"2 places 3.14 over 1", "3.14", "1"},
    {"3 places 0.125 over 1", "0.125", "1"},
    {"4 places 1.0625 over 3.5", "1.0625", "3.5"},
    {"6 places 123.456789 over 1", "123.456789", "1"},
    {"exponent 1.5e-3 over 2e2", "1.5e-3", "2e2"},
    {"limit 0.24 over 1", "0.24", "1"},
    {"limit 5 over 0.01", "5", "0.01"},
    {"limit 1e19 over 1", "1e19", "1"},
    {"limit 0.333333333333333333333 over 1", "0.333333333333333333333", "1"},
    {"zero denominator 1 over 0", "1", "0"},
    {"worst 1e-30 over 1e-30", "1e-30", "1e-30"},
    {"worst 0 over 1e-4000", "0", "1e-4000"},
    {"worst 4e-4951 over 1", "4e-4951", "1"},
};

// Pairs answered from their typed decimals: the whole answer, from the two
// texts as read to the report's text, in 64-bit whole numbers where the
// scaled pair fits them and in big integers where it does not.
struct ExactPair {
    // The texts are strings here, not pointers to literals as in ScalePair, because the long ones
    // are put together at start-up.
    const char* name;
    std::string num;
    std::string den;
};

// The size of the work follows from the exponents. In the pair at 4e-4951 the denominator has
// 11,999 places, so it becomes whole at 10^(4951 + 11999) = 10^16950; the numerator, near 10^4932,
// then grows to 4932 + 16950 + 1 = 21,883 digits.
const ExactPair exactPairs[] = {
    {"64-bit 0.24 over 1", "0.24", "1"},
    {"64-bit 5 over 0.01", "5", "0.01"},
    {"typical 1e-20 over 3", "1e-20", "3"},
    {"typical 1e19 over 1", "1e19", "1"},
    {"21 places 0.333333333333333333333 over 1", "0.333333333333333333333", "1"},
    {"subnormal 4e-4951 over 1", "4e-4951", "1"},
    {"slowest: 12,000 digits at 1e4932 over 12,000 digits at 4e-4951",
     "1.1" + std::string(11998, '7') + "e4932", "4." + std::string(11999, '1') + "e-4951"},
    // Only --exact keeps a number below the format's range as typed, down to
    // the reader's exponent limit: a numerator of about 116,900 digits.
    {"with --exact: 12,000 digits at 1e4932 over 12,000 digits at 4e-99999",
     "1.1" + std::string(11998, '7') + "e4932", "4." + std::string(11999, '1') + "e-99999"},
    // And --exact reads no number as an 80-bit value, so one far beyond the
    // format's range is taken as typed too, up to that limit: a numerator of
    // about 212,000 digits.
    {"slowest with --exact: 12,000 digits at 1e99999 over 12,000 digits at 4e-99999",
     "1.1" + std::string(11998, '7') + "e99999", "4." + std::string(11999, '1') + "e-99999"},
};

// The views of the answer (mixed form, nearest with a denominator up to
// 2^63 - 1, rounded to 1/(2^63 - 1), as one report writes them) on the
// answers of exact pairs: the largest bound on the largest numbers.
const ExactPair viewPairs[] = {
    {"1/3", "1", "3"},
    {"0.33 over 1", "0.33", "1"},
    {"12,000 digits at 1e4932 over 12,000 digits at 4e-4951", "1.1" + std::string(11998, '7') + "e4932",
     "4." + std::string(11999, '1') + "e-4951"},
    {"slowest with --exact: 12,000 digits at 1e99999 over 12,000 digits at 4e-99999",
     "1.1" + std::string(11998, '7') + "e99999", "4." + std::string(11999, '1') + "e-99999"},
};

// Lines as --answers reads them, each read whole by the line reader.
const ReadText lineTexts[] = {
    {"two integers 123456789012 345678901234", "123456789012 345678901234\n"},
    {"two decimals 1.5 2.25", "1.5 2.25\n"},
    {"fraction 3/4", "3/4\n"},
    {"mixed number 1 3/4", "1 3/4\n"},
    {"repeating 0.1(6)", "0.1(6)\n"},
    {"percentage 37.5%", "37.5%\n"},
    {"vulgar 1½", "1½\n"},
    {"1000 digits", std::string(1000, '7') + "\n"},
};

// The pair's two numbers as typed.
void readPair(const ExactPair& p, kelmora::DecimalText& num, kelmora::DecimalText& den) {
    // One stream holds both texts with a space between, so the reads must keep this order: the
    // second goes on where the first stopped.
    std::istringstream in(p.num + " " + p.den);
    in.imbue(std::locale::classic());
    kelmora::readDecimal(in, num);
    kelmora::readDecimal(in, den);
}

// Discards what is written to it.
class NullBuf : public std::streambuf {
protected:
    // Reports the whole run as written; a smaller count would look like a failed write to the
    // stream.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

void registerAll() {
    for (const ReadText& t : readTexts) {
        // The joined name is a temporary, which is enough because the library keeps its own copy.
        // The lambda likewise holds a copy of the table's entry.
        benchmark::RegisterBenchmark((implementation + "read/ours/" + t.name).c_str(),
                                     [t](benchmark::State& state) {
                                         // As the dialogue reads it: the stream in pieces.
                                         readBenchmark(state, t.text, [](std::istream& in) {
                                             static kelmora::Input input;
                                             static kelmora::DecimalText text;
                                             // Set again each pass: the input is static, while the
                                             // buffer belongs to one call of readBenchmark, so a
                                             // pointer kept from an earlier call would dangle.
                                             input.source = in.rdbuf();
                                             // Forgets the characters and the end of input left
                                             // from the pass before, so that reading starts from
                                             // the rewound stream and not from what was already
                                             // taken out of it.
                                             input.at = input.end = 0;
                                             input.ended = false;
                                             kelmora::Extended v;
                                             // Reading takes two steps, the digits into a text and
                                             // the text into a value. Both are timed, since the
                                             // standard extraction it is compared with does both
                                             // at once.
                                             benchmark::DoNotOptimize(kelmora::readNumber(input, text));
                                             benchmark::DoNotOptimize(kelmora::fromText(text, v));
                                             benchmark::DoNotOptimize(v);
                                         });
                                     });
        benchmark::RegisterBenchmark((implementation + "read/standard/" + t.name).c_str(),
                                     [t](benchmark::State& state) {
                                         readBenchmark(state, t.text, [](std::istream& in) {
                                             // This is the platform's own long double in either
                                             // build, and on some platforms it is narrower than
                                             // the extended format.
                                             long double v = 0;
                                             benchmark::DoNotOptimize(in >> v);
                                             benchmark::DoNotOptimize(v);
                                         });
                                     });
    }
    for (const ReadText& t : lineTexts) {
        benchmark::RegisterBenchmark((implementation + "read/line/" + t.name).c_str(),
                                     [t](benchmark::State& state) {
                                         static kelmora::Typed typed;
                                         static kelmora::Expression e;
                                         kelmora::LineScan s;
                                         const char* begin = t.text.data();
                                         const char* end = begin + t.text.size();
                                         for (auto _ : state) {
                                             kelmora::startLine(s, typed, e);
                                             // The text includes its line end, so the scan meets
                                             // it here, and endLine then gives the result. The
                                             // pointers stay valid because they point into the
                                             // lambda's own copy of the text.
                                             benchmark::DoNotOptimize(kelmora::scanLine(begin, end, s));
                                             benchmark::DoNotOptimize(kelmora::endLine(s));
                                         }
                                     });
    }
    for (const GcfPair& p : gcfPairs) {
        benchmark::RegisterBenchmark((implementation + "gcf/" + p.name).c_str(),
                                     [p](benchmark::State& state) {
                                         std::int64_t a = p.first;
                                         std::int64_t b = p.second;
                                         for (auto _ : state) {
                                             // Makes the compiler assume that the operands may
                                             // have changed; otherwise it could work out gcf once
                                             // and move it out of the loop.
                                             benchmark::DoNotOptimize(a);
                                             benchmark::DoNotOptimize(b);
                                             benchmark::DoNotOptimize(kelmora::gcf(a, b));
                                         }
                                     });
    }
    // The same pair again and again lets the processor learn every branch; a
    // different pair each call, as in bulk input, does not.
    benchmark::RegisterBenchmark((implementation + "gcf/a different pair of 12 digits each call").c_str(),
                                 [](benchmark::State& state) {
                                     std::mt19937_64 rng(12);
                                     // 4096 numbers make 2048 pairs, in 32 KiB. The fixed seed
                                     // gives the same pairs each run, and the + 1 below keeps the
                                     // values from 1 to 10^12, so no zero shortens a call.
                                     std::vector<std::int64_t> values(4096);
                                     for (std::int64_t& v : values)
                                         v = static_cast<std::int64_t>(rng() % 1'000'000'000'000 + 1);
                                     std::size_t i = 0;
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(kelmora::gcf(values[i], values[i + 1]));
                                         // Steps by a pair and wraps: after 4094 comes 4096 % 4096
                                         // = 0. The index stays even, so i + 1 is in range as long
                                         // as the number of values is even.
                                         i = (i + 2) % values.size();
                                     }
                                 });
    for (const ScalePair& p : scalePairs) {
        // Parsed once at registration, so the timings hold the scaling alone.
        const kelmora::Extended num = read(p.num);
        const kelmora::Extended den = read(p.den);
        benchmark::RegisterBenchmark((implementation + "scaleToWhole/" + p.name).c_str(),
                                     [num, den](benchmark::State& state) {
                                         // Captures are const in a lambda that is not mutable, so
                                         // the loop works on copies that the compiler must treat
                                         // as changeable.
                                         kelmora::Extended n = num;
                                         kelmora::Extended d = den;
                                         for (auto _ : state) {
                                             benchmark::DoNotOptimize(n);
                                             benchmark::DoNotOptimize(d);
                                             benchmark::DoNotOptimize(kelmora::scaleToWhole(n, d));
                                         }
                                     });
    }
    for (const ExactPair& p : viewPairs) {
        benchmark::RegisterBenchmark(
            (implementation + "views/" + p.name).c_str(), [p](benchmark::State& state) {
                static kelmora::DecimalText num;
                static kelmora::DecimalText den;
                readPair(p, num, den);
                kelmora::Exact e;
                kelmora::scaleTyped(num, den, e);
                // The scaling, the factor and the reduction are finished before the loop, so what
                // is timed is the writing of the answer and its views.
                const kelmora::ExactReduced answer = kelmora::reduce(e, kelmora::gcf(e.num, e.den));
                kelmora::Views views;
                views.mixed = true;
                views.maxDenominator = 9223372036854775807U;
                views.roundTo = 9223372036854775807U;
                std::string text;
                for (auto _ : state) {
                    // Needed because appendAnswer adds to the text, which would otherwise grow
                    // with each pass. Clearing normally keeps the capacity, so later passes need
                    // not allocate again.
                    text.clear();
                    kelmora::appendAnswer(text, answer, views, false);
                    benchmark::DoNotOptimize(text.data());
                }
            });
    }
    for (const ExactPair& p : exactPairs) {
        benchmark::RegisterBenchmark((implementation + "exact/" + p.name).c_str(),
                                     [p](benchmark::State& state) {
                                         static kelmora::DecimalText num;
                                         static kelmora::DecimalText den;
                                         readPair(p, num, den);
                                         NullBuf null;
                                         std::ostream out(&null);
                                         for (auto _ : state) {
                                             // Tries 64-bit whole numbers first and turns to big
                                             // integers when the result is not whole. 0.24 over 1
                                             // fits as 24 over 100; 1e-20 over 3 would need 3 *
                                             // 10^20 as its denominator, so its time includes this
                                             // failed attempt as well.
                                             const kelmora::Scaled s = kelmora::scaleTypedToWhole(num, den);
                                             if (s.status == kelmora::Scale::whole) {
                                                 kelmora::writeReport(out, s);
                                                 continue;
                                             }
                                             // Built anew each pass, so the memory for its big
                                             // integers is counted, as it would be for a single
                                             // answer.
                                             kelmora::Exact e;
                                             kelmora::scaleTyped(num, den, e);
                                             kelmora::writeReport(out, e);
                                             benchmark::DoNotOptimize(e);
                                         }
                                     });
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; anything left, such as a misspelt flag, ends the
    // program with 1 before a long run starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
