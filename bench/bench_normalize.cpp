// Speed of the line normaliser on composed and decomposed multilingual texts, beside ICU's.
#include "document/Normalization.h"
#include "document/generated/NormalizationData.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"
#include "tests/core/ReferenceDecomposition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#ifdef VERBALIS_HAVE_ICU
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#endif

namespace
{

struct Corpus {
    std::vector<std::u16string> composed;
    std::vector<std::u16string> decomposed;
    std::size_t composedUnits = 0;
    std::size_t decomposedUnits = 0;
};

std::size_t lineCount()
{
    const char *value = std::getenv("VERBALIS_BENCH_LINES");
    return value ? std::strtoul(value, nullptr, 10) : 1000000;
}

// Lines of one to three phrases of one language, as a language file holds them, after a marker.
const Corpus &corpus()
{
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 random(1234);
        const auto &languages = verbalis::bench::uiPhrases();
        const std::size_t count = lineCount();
        c.composed.reserve(count);
        c.decomposed.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto &language = languages[random() % languages.size()];
            std::u16string line = u"#";
            for (unsigned n = 1 + random() % 3; n > 0; --n) {
                if (line.size() > 1)
                    line += u' ';
                line += language[random() % language.size()];
            }
            c.decomposed.push_back(verbalis::test::referenceDecomposition(line));
            c.composedUnits += line.size();
            c.decomposedUnits += c.decomposed.back().size();
            c.composed.push_back(std::move(line));
        }
        return c;
    }();
    return corpus;
}

const std::vector<std::u16string> &linesOf(bool decomposed)
{
    return decomposed ? corpus().decomposed : corpus().composed;
}

void count(benchmark::State &state, bool decomposed)
{
    const Corpus &c = corpus();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(c.composed.size()));
    const std::size_t units = decomposed ? c.decomposedUnits : c.composedUnits;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * units));
}

// What the loader does: copy the line into its own string and normalise that in place.
void verbalisNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            std::u16string copy(line);
            verbalis::normalize(copy);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    count(state, decomposed);
}

// The copy alone, to show how much of each figure is the copy.
void copyOnly(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            std::u16string copy(line);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    count(state, decomposed);
}

// What the loader does now that lines stay in the file's buffer: check the text where it lies and
// build a normalised copy only for a line that needs one. No copy for normal text.
void verbalisCheckThenNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            if (!verbalis::isNormalized(line)) {
                std::u16string normal = verbalis::normalized(line);
                benchmark::DoNotOptimize(normal.data());
            }
        }
    }
    count(state, decomposed);
}

BENCHMARK_CAPTURE(verbalisCheckThenNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(verbalisCheckThenNormalize, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyOnly, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(verbalisNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyOnly, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(verbalisNormalize, decomposed, true)->Unit(benchmark::kMillisecond);

// A hostile line: a letter and then 1 MB of UTF-16 combining marks. Alternating between two
// classes, every mark has to move in canonical ordering; one repeated mark is in order already.
std::u16string lineOfMarks(bool alternating)
{
    constexpr std::size_t units = (1u << 20) / 2;
    std::u16string line(1, u'a');
    line.reserve(units + 1);
    for (std::size_t i = 0; i < units; ++i)
        line += alternating && i % 2 ? u'\u0323' : u'\u0301';
    return line;
}

void normalizeLineOfMarks(benchmark::State &state, bool alternating)
{
    const std::u16string line = lineOfMarks(alternating);
    for (auto _ : state) {
        std::u16string copy(line);
        verbalis::normalize(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * line.size()));
}

// Both in each iteration, so that the ratio (alternating / repeated) comes from one run.
void lineOfMarksRatio(benchmark::State &state)
{
    const std::u16string alternating = lineOfMarks(true);
    const std::u16string repeated = lineOfMarks(false);
    double alternatingSeconds = 0, repeatedSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            std::u16string copy(alternating);
            verbalis::normalize(copy);
            benchmark::DoNotOptimize(copy.data());
        }
        const auto t1 = std::chrono::steady_clock::now();
        {
            std::u16string copy(repeated);
            verbalis::normalize(copy);
            benchmark::DoNotOptimize(copy.data());
        }
        const auto t2 = std::chrono::steady_clock::now();
        alternatingSeconds += std::chrono::duration<double>(t1 - t0).count();
        repeatedSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = alternatingSeconds / repeatedSeconds;
}

BENCHMARK_CAPTURE(normalizeLineOfMarks, alternating, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(normalizeLineOfMarks, repeated, false)->Unit(benchmark::kMillisecond);
BENCHMARK(lineOfMarksRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

#ifdef VERBALIS_HAVE_ICU

const icu::Normalizer2 &icuNfc()
{
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(error);
    if (U_FAILURE(error) || !nfc)
        verbalis::bench::fail(std::string("ICU has no NFC normaliser: ") + u_errorName(error));
    return *nfc;
}

void icuCopyOnly(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            icu::UnicodeString copy(line.data(), std::int32_t(line.size()));
            benchmark::DoNotOptimize(copy.getBuffer());
        }
    }
    count(state, decomposed);
}

// How a caller uses ICU for mostly normal text: a quick check, and normalise only when needed.
void icuQuickCheckThenNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    const icu::Normalizer2 &nfc = icuNfc();
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            icu::UnicodeString copy(line.data(), std::int32_t(line.size()));
            UErrorCode error = U_ZERO_ERROR;
            if (nfc.quickCheck(copy, error) != UNORM_YES)
                copy = nfc.normalize(copy, error);
            benchmark::DoNotOptimize(copy.getBuffer());
        }
    }
    count(state, decomposed);
}

void icuNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    const icu::Normalizer2 &nfc = icuNfc();
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            icu::UnicodeString copy(line.data(), std::int32_t(line.size()));
            UErrorCode error = U_ZERO_ERROR;
            copy = nfc.normalize(copy, error);
            benchmark::DoNotOptimize(copy.getBuffer());
        }
    }
    count(state, decomposed);
}

// The same without copies on ICU's side: a read-only alias of each line, checked, and normalised
// into a new string only when needed.
void icuAliasCheckThenNormalize(benchmark::State &state, bool decomposed)
{
    const auto &lines = linesOf(decomposed);
    const icu::Normalizer2 &nfc = icuNfc();
    for (auto _ : state) {
        for (const std::u16string &line : lines) {
            const icu::UnicodeString alias(false, line.data(), std::int32_t(line.size()));
            UErrorCode error = U_ZERO_ERROR;
            if (nfc.quickCheck(alias, error) != UNORM_YES) {
                icu::UnicodeString normal = nfc.normalize(alias, error);
                benchmark::DoNotOptimize(normal.getBuffer());
            }
        }
    }
    count(state, decomposed);
}

BENCHMARK_CAPTURE(icuAliasCheckThenNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuAliasCheckThenNormalize, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuCopyOnly, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuQuickCheckThenNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuNormalize, composed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuCopyOnly, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuQuickCheckThenNormalize, decomposed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(icuNormalize, decomposed, true)->Unit(benchmark::kMillisecond);

#endif

// Both inputs must be what they claim to be, and both normalisers must agree on them (none of
// these texts touches what changed after Unicode 3.0).
void checkCorpus(benchmark::State &state)
{
    const Corpus &c = corpus();
    std::size_t notComposed = 0;
    std::size_t disagreeing = 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < c.composed.size(); ++i) {
        changed += c.composed[i] != c.decomposed[i];
        notComposed += !verbalis::isNormalized(c.composed[i]);
        disagreeing += verbalis::normalized(c.decomposed[i]) != c.composed[i];
    }
#ifdef VERBALIS_HAVE_ICU
    const icu::Normalizer2 &nfc = icuNfc();
    for (std::size_t i = 0; i < c.composed.size(); ++i) {
        UErrorCode error = U_ZERO_ERROR;
        const icu::UnicodeString decomposed(c.decomposed[i].data(),
                                            std::int32_t(c.decomposed[i].size()));
        const icu::UnicodeString composed(c.composed[i].data(), std::int32_t(c.composed[i].size()));
        disagreeing += nfc.normalize(decomposed, error) != composed;
    }
#endif
    for (auto _ : state)
        benchmark::DoNotOptimize(notComposed);
    state.counters["lines"] = double(c.composed.size());
    state.counters["changedDecomposed"] = double(changed);
    state.counters["notComposed"] = double(notComposed);
    state.counters["disagreeing"] = double(disagreeing);
}

BENCHMARK(checkCorpus)->Iterations(1);

} // namespace

VERBALIS_BENCHMARK_MAIN()
