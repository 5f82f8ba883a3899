// The document's own entries as suggestions (DocumentMemory) on a 1,000,000-entry document of real
// texts, the memory benchmarks' corpus (tools/memory_corpus.py): the index's build, in the slices
// the window makes it in, with its memory; one finished edit followed by the lookup that must
// suggest it; and the lookups of the memory benchmarks' sample texts. VERBALIS_BENCH_LINES sets
// the number of entries.
//
// The corpus is read from $XDG_CACHE_HOME/verbalis-bench/memory/ (made there by the script when
// missing); the document's files are written to a folder of its own under $TMPDIR.
#include "document/Document.h"
#include "document/Utf8.h"
#include "exchange/Tmx.h"
#include "memory/DocumentMemory.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"
#include "support/MemoryQueries.h"
#include "support/NoPrompts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace verbalis;
using verbalis::bench::NoPrompts;

namespace
{

const LanguagePair Languages{"en", "de"};
// As the window makes the index: this many entries between its events.
constexpr std::size_t Slice = 4096;
// Every tenth entry is left untranslated, as in the editor's save benchmark.
constexpr int UntranslatedEvery = 10;
constexpr int HeaderLines = 10;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::string &corpusFolder()
{
    static const std::string folder = bench::cacheFolder("memory");
    return folder;
}

std::size_t entryCount()
{
    return bench::benchLineCount();
}

// The corpus's large TMX file, made by the script only when it is not there yet.
std::string corpusTmx()
{
    const std::size_t large = entryCount();
    const std::string tmx = corpusFolder() + "/corpus-" + std::to_string(large) + ".tmx";
    if (!std::filesystem::exists(tmx) ||
        !std::filesystem::exists(corpusFolder() + "/queries.tsv")) {
        bench::runCommand("python3 '" VERBALIS_MEMORY_CORPUS "' --out '" + corpusFolder() +
                          "' --sizes " + std::to_string(std::max<std::size_t>(1, large / 10)) +
                          "," + std::to_string(large));
    }
    return tmx;
}

// A line's text on one line of a language file.
std::u16string oneLine(std::u16string text)
{
    for (char16_t &c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029' || c == u'\u0085')
            c = u' ';
    }
    return text;
}

// The document: the corpus's sources after ten header lines, nine in ten translated.
struct CorpusDocument {
    NoPrompts prompts;
    Document document{prompts, 1252};
    std::vector<int> untranslated; // entries left empty

    CorpusDocument()
    {
        std::vector<std::u16string> source, dest;
        for (int i = 0; i < HeaderLines; ++i) {
            source.push_back(u"Aheader");
            dest.push_back(u"Aheader");
        }
        readTmxFile(corpusTmx(), [&](const MemoryUnit &unit) {
            if (source.size() >= entryCount() + HeaderLines)
                return;
            const int entry = int(source.size());
            source.push_back(u"A" + oneLine(unit.source));
            if (entry % UntranslatedEvery == 0) {
                dest.push_back(u"");
                untranslated.push_back(entry);
            } else {
                dest.push_back(u"A" + oneLine(unit.translation));
            }
        });
        bench::writeLanguageFile(source, bench::runPath("English.kvl"));
        bench::writeLanguageFile(dest, bench::runPath("German.kvl"));
        document.setSourcePath(bench::runPath("English.kvl"));
        document.newDocument();
        document.openFile(bench::runPath("German.kvl"));
    }
};

CorpusDocument &corpusDocument()
{
    static CorpusDocument &document = []() -> CorpusDocument & {
        static CorpusDocument made;
        // The millions of texts read from the TMX are freed by now: the first large allocation
        // after that costs the allocator some 40 ms of tidying, made here rather than in the
        // first thing measured.
        std::vector<std::uint32_t> tidy;
        tidy.reserve(entryCount());
        return made;
    }();
    return document;
}

// The index over the corpus document, built once for the lookups.
DocumentMemory &builtIndex()
{
    static DocumentMemory *index = [] {
        auto *made = new DocumentMemory(corpusDocument().document);
        made->buildSome(SIZE_MAX);
        return made;
    }();
    return *index;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// The whole build, a slice at a time: its time, its longest slice (what the window waits
// between two events) and the index's bytes.
void BuildIndex(benchmark::State &state)
{
    Document &document = corpusDocument().document;
    for (auto _ : state) {
        const auto start = Clock::now();
        DocumentMemory index(document);
        double longest = 0;
        std::size_t slices = 0;
        for (bool done = false; !done; ++slices) {
            const auto slice = Clock::now();
            done = index.buildSome(Slice);
            longest = std::max(longest, millisecondsSince(slice));
        }
        const double total = millisecondsSince(start);
        state.counters["entries"] = double(document.sourceLines().count() - HeaderLines);
        state.counters["build_s"] = total / 1000;
        state.counters["slices"] = double(slices);
        state.counters["longest_slice_ms"] = longest;
        state.counters["index_MB"] = double(index.memoryUsage()) / 1e6;
    }
}
BENCHMARK(BuildIndex)->Unit(benchmark::kSecond)->Iterations(1);

// A finished edit of an untranslated entry, then the lookup of its source text from another row:
// the edit's translation must be among the suggestions.
void EditThenSuggest(benchmark::State &state)
{
    CorpusDocument &corpus = corpusDocument();
    Document &document = corpus.document;
    DocumentMemory &index = builtIndex();
    std::vector<double> edits, lookups, both;
    std::size_t next = 0;
    for (auto _ : state) {
        const int entry = corpus.untranslated[next++ % corpus.untranslated.size()];
        const std::string number = std::to_string(next);
        const std::u16string typed =
            u"\u00dcbersetzt " + std::u16string(number.begin(), number.end());
        const MatchText text = matchText(document.sourceLines().line(entry).substr(1));
        const auto start = Clock::now();
        document.setDestinationText(entry, typed);
        const double edit = millisecondsSince(start);
        const auto lookup = Clock::now();
        const std::vector<Suggestion> found = index.suggestions(Languages, text, -1, 0);
        const double looked = millisecondsSince(lookup);
        const bool suggested = std::any_of(found.begin(), found.end(), [&](const Suggestion &s) {
            return s.unit.index == entry && s.unit.translation == typed;
        });
        if (!suggested) {
            state.SkipWithError("the edit was not suggested");
            break;
        }
        edits.push_back(edit);
        lookups.push_back(looked);
        both.push_back(edit + looked);
        state.PauseTiming();
        document.undo();
        state.ResumeTiming();
    }
    state.counters["edit_p50_ms"] = percentile(edits, 0.5);
    state.counters["lookup_p50_ms"] = percentile(lookups, 0.5);
    state.counters["edit+lookup_p99_ms"] = percentile(both, 0.99);
    state.counters["edit+lookup_max_ms"] = percentile(both, 1.0);
}
BENCHMARK(EditThenSuggest)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The lookups of the memory benchmarks' sample (each a row the translator moves to), per kind.
void OwnSuggestions(benchmark::State &state, const std::string &kind)
{
    DocumentMemory &index = builtIndex();
    std::vector<MatchText> texts;
    for (const bench::MemoryQuery &query :
         bench::readMemoryQueries(corpusFolder() + "/queries.tsv"))
        if (query.kind == kind)
            texts.push_back(matchText(query.text));
    if (texts.empty()) {
        state.SkipWithError("no queries of this kind");
        return;
    }
    std::vector<double> times;
    std::size_t next = 0, found = 0;
    for (auto _ : state) {
        const MatchText &text = texts[next++ % texts.size()];
        const auto start = Clock::now();
        found += index.suggestions(Languages, text, -1, 0).size();
        times.push_back(millisecondsSince(start));
    }
    state.counters["p50_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["suggestions"] =
        benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(OwnSuggestions, exact, std::string("exact"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OwnSuggestions, real, std::string("real"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OwnSuggestions, variation, std::string("variation"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OwnSuggestions, none, std::string("none"))->Unit(benchmark::kMicrosecond);

} // namespace

VERBALIS_BENCHMARK_MAIN();
