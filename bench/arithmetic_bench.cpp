// Cost of arithmetic on what is typed and of the other forms of an answer:
// a line read and answered (alone, and with its report), each operation on
// fractions small and large, and each view, the slowest inputs included.
#include <benchmark/benchmark.h>

#include <gmpxx.h>

#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "answer.hpp"
#include "expansions.hpp"
#include "rational.hpp"
#include "reader.hpp"
#include "views.hpp"

namespace {

// Output that goes nowhere, at no cost.
class Discard : public std::streambuf {
protected:
    // Runs for single characters, as no put area is set. Returning eof would count as a failed
    // write and set badbit, after which the stream drops later output and the timing shrinks.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize n) override { return n; }
};

// A line read and answered, alone or with its report (the working written).
void answerLine(benchmark::State& state, const std::string& line, kelmora::Output output) {
    // Static, so that storage grown in one call is still there in the next: the library may call
    // this function several times to settle on an iteration count.
    static kelmora::Typed t;
    static kelmora::Expression e;
    static kelmora::Working w;
    static kelmora::LineScan s;
    Discard nowhere;
    std::ostream out(&nowhere);
    kelmora::Run how;
    how.output = output;
    for (auto _ : state) {
        // The working is gathered for a report alone; the null pointer keeps its cost out of the
        // line/answers timings.
        kelmora::startLine(s, t, e, output == kelmora::Output::report ? &w : nullptr);
        kelmora::scanLine(line.data(), line.data() + line.size(), s);
        // A refused line would put the cost of a refusal under the name of an answer, so the run
        // is marked as an error.
        if (kelmora::endLine(s).kind != kelmora::LineRead::Kind::fraction) state.SkipWithError("refused");
        benchmark::DoNotOptimize(kelmora::answer(out, t, how));
    }
}

kelmora::Rational fraction(const mpz_class& n, const mpz_class& d) {
    kelmora::Rational r;
    kelmora::setExact(r, {n, d, false});
    return r;
}

// A number of `count` digits, drawn at random (as typed numbers are, their
// continued fractions long, as a random fraction's).
mpz_class digits(std::size_t count, unsigned seed) {
    // The standard fixes this engine's output for a seed, and a plain remainder avoids the library
    // distributions, whose results may differ, so a count and a seed give the same number
    // everywhere.
    std::mt19937 rng(seed);
    std::string text(count, '0');
    for (char& c : text)
        c = static_cast<char>('0' + rng() % 10);
    // A leading 1 keeps the number at exactly `count` digits and above zero, fit for a
    // denominator: three digits give 100 to 199. The count must be at least 1.
    text[0] = '1';
    return mpz_class(text, 10);
}

mpz_class power(unsigned long base, unsigned long k) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), base, k);
    return p;
}

kelmora::ExactReduced reduced(const mpz_class& n, const mpz_class& d) {
    return kelmora::exactReduced(fraction(n, d));
}

void registerAll() {
    for (const auto& [name, line] : std::vector<std::pair<std::string, std::string>>{
             {"a/b + c/d, six digits", "123456/654321 + 234567/765432"},
             {"mixed numbers", "1 3/4 + 2 5/8"},
             {"decimals and percentages", "0.125 * 37.5% - 1/3"},
             {"power", "(2/3)^10"},
             {"nested", "((1/2 + 1/3) * (1/4 - 1/5)) / (1/6 + 1/7)"},
         }) {
        benchmark::RegisterBenchmark(("line/answers/" + name).c_str(), answerLine, line,
                                     kelmora::Output::answers);
        benchmark::RegisterBenchmark(("line/report/" + name).c_str(), answerLine, line,
                                     kelmora::Output::report);
    }

    struct Pair {
        std::string name;
        kelmora::Rational a;
        kelmora::Rational b;
    };
    // Different seeds keep the four numbers of a pair unrelated. The largest sizes are chosen
    // unequal: before reduction a product's numerator has up to 100,000 + 99,000 = 199,000 digits,
    // and the sum's cross products up to 190,000 and 198,000, so results stay below 200,000
    // digits.
    const std::vector<Pair> pairs = {
        {"64-bit", fraction(123456, 654321), fraction(234567, 765432)},
        {"100 digits", fraction(digits(100, 1), digits(100, 2)), fraction(digits(100, 3), digits(100, 4))},
        {"100,000 digits", fraction(digits(100000, 1), digits(99000, 2)),
         fraction(digits(99000, 3), digits(90000, 4))},
    };
    for (const Pair& p : pairs) {
        // Captures the pair by value, because the vector is local to this function and is gone
        // when the benchmarks run.
        benchmark::RegisterBenchmark(("operation/add/" + p.name).c_str(), [p](benchmark::State& state) {
            kelmora::Rational out;
            kelmora::Rational left;
            kelmora::Rational right;
            for (auto _ : state)
                benchmark::DoNotOptimize(kelmora::add(p.a, p.b, false, out, &left, &right));
        });
        benchmark::RegisterBenchmark(("operation/multiply/" + p.name).c_str(), [p](benchmark::State& state) {
            kelmora::Rational out;
            for (auto _ : state)
                benchmark::DoNotOptimize(kelmora::multiply(p.a, p.b, out));
        });
        benchmark::RegisterBenchmark(("operation/divide/" + p.name).c_str(), [p](benchmark::State& state) {
            kelmora::Rational out;
            for (auto _ : state)
                benchmark::DoNotOptimize(kelmora::divide(p.a, p.b, out));
        });
        benchmark::RegisterBenchmark(("operation/reduce/" + p.name).c_str(), [p](benchmark::State& state) {
            for (auto _ : state) {
                // reduce works in place, so each pass needs a fresh copy; otherwise later passes
                // would time a fraction already reduced. The copy is part of the time.
                kelmora::Rational r = p.a;
                kelmora::reduce(r);
                benchmark::DoNotOptimize(r);
            }
        });
    }
    // From one machine word to the largest: 3^419180 has 419180 * log10(3) = 199,999.7, so 200,000
    // digits. The last would have about 30 million digits, and what is timed there is the refusal.
    for (const auto& [name, base, k] : std::vector<std::tuple<std::string, unsigned long, unsigned long>>{
             {"2^10", 2, 10},
             {"2^1000", 2, 1000},
             {"3^419180 (664,385 bits, 200,000 digits)", 3, 419180},
             {"2^100000000 (refused)", 2, 100000000}}) {
        // Structured bindings cannot be captured by name before C++20, so the init-captures copy
        // them.
        benchmark::RegisterBenchmark(("operation/power/" + name).c_str(),
                                     [base = base, k = k](benchmark::State& state) {
                                         const kelmora::Rational b = fraction(base, 1);
                                         kelmora::Rational e;
                                         kelmora::setWhole(e, false, k);
                                         kelmora::Rational out;
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(kelmora::power(b, e, out));
                                     });
    }

    // Twenty-three ones, or (10^23 - 1) / 9. Its reciprocal is 9 / (10^23 - 1), which repeats 22
    // zeros and a 9.
    const mpz_class r23("11111111111111111111111");
    for (const auto& [name, x] : std::vector<std::pair<std::string, kelmora::ExactReduced>>{
             {"1/7", reduced(1, 7)},
             {"1/99991 (a period of 49,995)", reduced(1, 99991)},
             {"1/100019 (a period past the bound, cut)", reduced(1, 100019)},
             {"1/R23 (beyond 64 bits, a period of 23)", reduced(1, r23)},
             {"1/(2^61 + 5) (beyond 64 bits, cut)", reduced(1, (mpz_class(1) << 61) + 5)},
             {"1/2^664384 (664,384 digits, no period)", reduced(1, power(2, 664384))},
             {"a 100,000-digit fraction", reduced(digits(100000, 5), digits(100000, 6) + 1)},
         }) {
        benchmark::RegisterBenchmark(("view/decimal/" + name).c_str(), [x = x](benchmark::State& state) {
            for (auto _ : state) {
                // A new string each pass, since appendDecimal adds to what is there; its
                // allocation is timed too.
                std::string out;
                kelmora::appendDecimal(out, x);
                benchmark::DoNotOptimize(out);
            }
        });
    }
    for (const auto& [name, x] : std::vector<std::pair<std::string, kelmora::ExactReduced>>{
             {"415/93", reduced(415, 93)},
             {"100 digits", reduced(digits(100, 5), digits(100, 6) + 1)},
             {"10,000 digits", reduced(digits(10000, 5), digits(10000, 6) + 1)},
             {"200,000 digits (the largest)", reduced(digits(200000, 5), digits(200000, 6) + 1)},
         }) {
        benchmark::RegisterBenchmark(("view/continued/" + name).c_str(), [x = x](benchmark::State& state) {
            for (auto _ : state) {
                std::string out;
                kelmora::appendContinued(out, x);
                benchmark::DoNotOptimize(out);
            }
        });
        // A tolerance leaves room for a simpler fraction than x: 58/13 differs from 415/93 by
        // 1/1209, which is within 1/1000.
        benchmark::RegisterBenchmark(("view/within 1/1000/" + name).c_str(),
                                     [x = x](benchmark::State& state) {
                                         const kelmora::ExactReduced eps = reduced(1, 1000);
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(kelmora::simplest(x, eps));
                                     });
        benchmark::RegisterBenchmark(("view/within 0/" + name).c_str(), [x = x](benchmark::State& state) {
            // With a tolerance of zero nothing but x itself lies within it, so no shorter fraction
            // can end the search early.
            const kelmora::ExactReduced eps = reduced(0, 1);
            for (auto _ : state)
                benchmark::DoNotOptimize(kelmora::simplest(x, eps));
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede the run, which knows just what is registered by then. The large inputs are
    // built here, outside the timings.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
