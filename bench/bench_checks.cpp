// Checking every translation of a 1,000,000-entry document beside loading its two files, and
// the cost of re-checking one entry after an edit at 1,000 and 1,000,000 entries.
#include "document/LineList.h"
#include "document/TranslationProgress.h"
#include "document/TranslationRules.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

using namespace verbalis;

namespace
{

// A source in English and a translation of it: each destination line takes the same phrases in
// another language (the lists run in parallel closely enough for the checks to find what real
// files have), every tenth entry left untranslated.
struct Pair {
    LineList source{1252};
    LineList dest{1252};
};

void makePair(std::size_t count, Pair &pair)
{
    std::mt19937 random(1234);
    const auto &languages = bench::uiPhrases();
    for (std::size_t i = 0; i < count; ++i) {
        const auto &language = languages[1 + random() % (languages.size() - 1)];
        std::u16string source(1, u'A'), dest(1, u'A');
        for (unsigned n = 1 + random() % 3; n > 0; --n) {
            const std::size_t phrase = random() % languages[0].size();
            if (source.size() > 1) {
                source += u' ';
                dest += u' ';
            }
            source += languages[0][phrase];
            dest += language[phrase];
        }
        pair.source.append(source);
        pair.dest.append(i % 10 == 7 ? std::u16string() : dest);
    }
}

struct Files {
    std::string source = bench::runPath("checks-source.kvl");
    std::string dest = bench::runPath("checks-dest.kvl");
};

const Files &files()
{
    static const Files files = [] {
        Files f;
        Pair pair;
        makePair(bench::benchLineCount(), pair);
        pair.source.saveToFile(f.source);
        pair.dest.saveToFile(f.dest);
        return f;
    }();
    return files;
}

Pair loadPair()
{
    Pair pair;
    pair.source.loadFromFile(files().source);
    pair.dest.loadFromFile(files().dest);
    pair.dest.padTo(pair.source.count());
    return pair;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// What New and Open add: judging and checking every entry.
void ChecksAfterLoad(benchmark::State &state)
{
    const Pair pair = loadPair();
    TranslationProgress progress;
    for (auto _ : state) {
        progress.rebuild(pair.source, pair.dest);
        benchmark::DoNotOptimize(progress.problemCount());
    }
    state.counters["problems"] = progress.problemCount();
    state.counters["untranslated"] = progress.untranslatedCount();
}

// The baseline: loading the two files.
void BaselineLoadBoth(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPair().source.count());
}

// Both in each iteration, so that the ratio comes from one run under the same conditions.
void ChecksRatio(benchmark::State &state)
{
    double ours = 0, baseline = 0;
    TranslationProgress progress;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const Pair pair = loadPair();
        auto t1 = std::chrono::steady_clock::now();
        progress.rebuild(pair.source, pair.dest);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(progress.problemCount());
        baseline += seconds(t1 - t0);
        ours += seconds(t2 - t1);
    }
    state.counters["ratio"] = ours / baseline;
}

// One edit: the entry is judged and checked again and the counts follow, alternating between
// a translation with problems and one without. The translator edits where the grid is, so the
// entries are a few neighbours in the middle of the list: what is measured is the work of one
// entry, not how far away in memory the last one lay.
void EditRecheck(benchmark::State &state)
{
    Pair pair;
    makePair(std::size_t(state.range(0)), pair);
    TranslationProgress progress;
    progress.rebuild(pair.source, pair.dest);
    const std::u16string withProblems = u"ADatei „%1“ nicht gespeichert";
    const std::u16string without = u"ADie Datei „%1“ konnte nicht gespeichert werden.";
    int round = 0;
    for (auto _ : state) {
        const int index = pair.source.count() / 2 + round % 8;
        progress.update(index, pair.source.line(index), ++round % 2 ? withProblems : without);
        benchmark::DoNotOptimize(progress.problemCount());
    }
}

// The same edits at 1,000 and at 1,000,000 entries in turns of 100,000, so that both sizes see
// the same load on the machine.
void EditRecheckSideBySide(benchmark::State &state)
{
    struct Side {
        Pair pair;
        TranslationProgress progress;
        double seconds = 0;
    };
    Side small, large;
    makePair(1000, small.pair);
    makePair(1000000, large.pair);
    small.progress.rebuild(small.pair.source, small.pair.dest);
    large.progress.rebuild(large.pair.source, large.pair.dest);
    const std::u16string withProblems = u"ADatei „%1“ nicht gespeichert";
    const std::u16string without = u"ADie Datei „%1“ konnte nicht gespeichert werden.";
    constexpr int Edits = 100000;
    auto run = [&](Side &side) {
        const int middle = side.pair.source.count() / 2;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < Edits; ++round) {
            const int index = middle + round % 8;
            side.progress.update(index, side.pair.source.line(index),
                                 round % 2 ? withProblems : without);
        }
        benchmark::DoNotOptimize(side.progress.problemCount());
        side.seconds += seconds(std::chrono::steady_clock::now() - start);
    };
    for (auto _ : state) {
        run(small);
        run(large);
    }
    const double edits = double(Edits) * double(state.iterations());
    state.counters["ns_1000"] = 1e9 * small.seconds / edits;
    state.counters["ns_1000000"] = 1e9 * large.seconds / edits;
    state.counters["ratio"] = large.seconds / small.seconds;
}

// The baseline of a search for untranslated entries: the translation rules over every line.
void BaselineRulesScan(benchmark::State &state)
{
    const Pair pair = loadPair();
    for (auto _ : state) {
        int untranslated = 0;
        for (int i = 0; i < pair.source.count(); ++i)
            untranslated += isUntranslated(i, pair.source.line(i), pair.dest.line(i));
        benchmark::DoNotOptimize(untranslated);
    }
}

} // namespace

BENCHMARK(ChecksAfterLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineLoadBoth)->Unit(benchmark::kMillisecond);
BENCHMARK(ChecksRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EditRecheck)->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(EditRecheckSideBySide)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BaselineRulesScan)->Unit(benchmark::kMillisecond);
VERBALIS_BENCHMARK_MAIN()
