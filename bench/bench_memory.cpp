// The translation memory on 1,000,000 units made from the message catalogues installed on this
// machine and variations of them (tools/memory_corpus.py): suggestions against a linear scan
// computing the same score, their recall, the concordance against SQLite's own FTS5 query, and
// TMX import against xmllint's streaming parse, with the import's peak memory.
//
// The corpus and the database imported from it are kept in $XDG_CACHE_HOME/verbalis-bench/memory/
// (~/.cache without it) and made again when the script's fingerprint of the catalogues changes;
// what a run writes besides goes to a folder of its own under $TMPDIR. VERBALIS_BENCH_LINES sets
// the number of units (1,000,000); the import is also measured at a tenth of it.
#include "document/Error.h"
#include "document/Utf8.h"
#include "exchange/Tmx.h"
#include "memory/AnyRegionMemory.h"
#include "memory/MemorySuggestions.h"
#include "memory/Pretranslation.h"
#include "memory/SearchFold.h"
#include "memory/SqliteMemoryStore.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"
#include "support/MemoryQueries.h"
#include "support/ResidentMemory.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace verbalis;

namespace
{

const LanguagePair Languages{"en", "de"};
// As kvl memory import adds them: one transaction, this many units to a call.
constexpr std::size_t ImportBatch = 10000;

using Clock = std::chrono::steady_clock;

// Where the corpus and the database made from it are kept between runs.
const std::string &corpusFolder()
{
    static const std::string folder = bench::cacheFolder("memory");
    return folder;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t largeCount()
{
    return bench::benchLineCount();
}

std::size_t smallCount()
{
    return std::max<std::size_t>(1, largeCount() / 10);
}

std::string tmxPath(std::size_t units)
{
    return corpusFolder() + "/corpus-" + std::to_string(units) + ".tmx";
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// The corpus files, made by the script unless its fingerprint says they are up to date.
void prepareCorpus()
{
    static const bool done = [] {
        bench::runCommand("python3 '" VERBALIS_MEMORY_CORPUS "' --out '" + corpusFolder() +
                          "' --sizes " + std::to_string(smallCount()) + "," +
                          std::to_string(largeCount()));
        return true;
    }();
    (void)done;
}

void removeDatabase(const std::string &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

// Reads the TMX file into a fresh store at database in one transaction, as kvl memory import
// does. Returns the units read.
long importTmx(const std::string &tmx, const std::string &database)
{
    removeDatabase(database);
    SqliteMemoryStore store(database);
    MemoryTransaction transaction(store);
    std::vector<MemoryUnit> batch;
    batch.reserve(ImportBatch);
    const TmxCounts counts = readTmxFile(tmx, [&](const MemoryUnit &unit) {
        batch.push_back(unit);
        if (batch.size() == ImportBatch) {
            store.add(batch);
            batch.clear();
        }
    });
    store.add(batch);
    transaction.commit();
    return counts.units;
}

// The database of the corpus of count units, imported once for every fingerprint of the corpus
// and version of the file, so that builds of different versions never open each other's (a
// file of version 3 keeps the name it always had).
std::string databasePath(std::size_t count)
{
    prepareCorpus();
    const int version = memoryFileVersion();
    const std::string database = corpusFolder() + "/memory-" + std::to_string(count) +
                                 (version == 3 ? "" : "-v" + std::to_string(version)) + ".sqlite";
    const std::string stampPath = database + ".fingerprint";
    const std::string stamp = readFile(corpusFolder() + "/corpus.fingerprint");
    if (readFile(stampPath) != stamp || access(database.c_str(), F_OK) != 0) {
        std::cerr << "bench_memory: importing " << tmxPath(count) << "\n";
        importTmx(tmxPath(count), database);
        std::ofstream(stampPath) << stamp << "\n";
    }
    return database;
}

const std::string &databasePath()
{
    static const std::string path = databasePath(largeCount());
    return path;
}

SqliteMemoryStore &store()
{
    static SqliteMemoryStore opened(databasePath());
    return opened;
}

// The memory of the small corpus (a tenth), for what grows with the memory.
SqliteMemoryStore &smallStore()
{
    static SqliteMemoryStore opened(databasePath(smallCount()));
    return opened;
}

using Query = bench::MemoryQuery;

const std::vector<Query> &queries()
{
    static const std::vector<Query> read = [] {
        prepareCorpus();
        return bench::readMemoryQueries(corpusFolder() + "/queries.tsv");
    }();
    return read;
}

// Every unit of the large corpus held in memory, for the scan.
const std::vector<MemoryUnit> &allUnits()
{
    static const std::vector<MemoryUnit> units = [] {
        prepareCorpus();
        std::vector<MemoryUnit> read;
        read.reserve(largeCount());
        readTmxFile(tmxPath(largeCount()), [&](const MemoryUnit &unit) { read.push_back(unit); });
        return read;
    }();
    return units;
}

// What the linear scan finds for one query (every unit scoring 60 or more, best first) and
// the time it took.
struct Scanned {
    std::vector<Suggestion> found;
    double seconds = 0;
};

const std::vector<Scanned> &scans()
{
    static const std::vector<Scanned> results = [] {
        const std::vector<MemoryUnit> &units = allUnits();
        std::vector<Scanned> list;
        for (const Query &query : queries()) {
            const auto start = Clock::now();
            Scanned scanned{rankSuggestions(units, query.text, DefaultMinScore,
                                            std::numeric_limits<std::size_t>::max()),
                            0};
            scanned.seconds = secondsSince(start);
            list.push_back(std::move(scanned));
        }
        return list;
    }();
    return results;
}

std::u16string utf16Number(int number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

using UnitKey = std::pair<std::u16string, std::u16string>;

UnitKey keyOf(const MemoryUnit &unit)
{
    return {unit.source, unit.translation};
}

// The top five suggestions of memory for a document of the languages, for each query of the
// kind, timed together.
void lookUpQueries(benchmark::State &state, MemoryStore &memory, const LanguagePair &languages,
                   const std::string &kind)
{
    std::vector<std::u16string> texts;
    for (const Query &query : queries())
        if (query.kind == kind)
            texts.push_back(query.text);
    std::size_t found = 0;
    for (auto _ : state)
        for (const std::u16string &text : texts)
            found += suggestions(memory, languages, text).size();
    state.counters["queries"] = double(texts.size());
    state.counters["us_per_query"] = benchmark::Counter(
        double(texts.size()) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["suggestions_per_query"] =
        double(found) / double(texts.size() * state.iterations());
}

// The top five suggestions through the index, per kind of query.
void BM_Suggestions(benchmark::State &state, const std::string &kind)
{
    lookUpQueries(state, store(), Languages, kind);
}
BENCHMARK_CAPTURE(BM_Suggestions, exact, std::string("exact"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, real, std::string("real"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, variation, std::string("variation"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, none, std::string("none"))->Unit(benchmark::kMillisecond);

// The same lookups as the window and kvl make them (AnyRegionMemory) for a document whose
// languages carry regions ("en-US"/"de-DE") over the memory's "en"/"de" units: the pairs that
// serve the document are counted once, so that a lookup costs what it does on the pair itself.
void BM_SuggestionsAnyRegion(benchmark::State &state, const std::string &kind)
{
    AnyRegionMemory memory(std::make_unique<SqliteMemoryStore>(databasePath()));
    // The pairs are counted at the first lookup of a session, and after an add.
    const auto start = Clock::now();
    memory.stats();
    state.counters["count_pairs_ms"] = 1e3 * secondsSince(start);
    lookUpQueries(state, memory, {"en-US", "de-DE"}, kind);
}
BENCHMARK_CAPTURE(BM_SuggestionsAnyRegion, exact, std::string("exact"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestionsAnyRegion, real, std::string("real"))
    ->Unit(benchmark::kMillisecond);

// The index against the linear scan over every unit held in memory (rankSuggestions, which
// prepares and scores each unit's source text): the time of a fuzzy query (real texts,
// variations and texts with no match) and of an exact one, each the scan's time over the
// index's; the recall of the matches scoring 75 or more; how many queries' top five differ.
void SuggestionsAgainstScan(benchmark::State &state)
{
    const std::vector<Scanned> &scanned = scans();
    SqliteMemoryStore &memory = store();
    constexpr int Rounds = 5;
    double indexFuzzy = 0, indexExact = 0, scanFuzzy = 0, scanExact = 0;
    std::size_t fuzzyCount = 0, exactCount = 0, wanted = 0, recalled = 0, topDiffers = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < queries().size(); ++i) {
            const Query &query = queries()[i];
            const bool exact = query.kind == "exact";
            std::vector<Suggestion> top;
            const auto start = Clock::now();
            for (int round = 0; round < Rounds; ++round)
                top = suggestions(memory, Languages, query.text);
            const double seconds = secondsSince(start) / Rounds;
            (exact ? indexExact : indexFuzzy) += seconds;
            (exact ? scanExact : scanFuzzy) += scanned[i].seconds;
            ++(exact ? exactCount : fuzzyCount);

            const std::vector<Suggestion> &all = scanned[i].found;
            bool same = top.size() == std::min(all.size(), DefaultSuggestionCount);
            for (std::size_t k = 0; same && k < top.size(); ++k)
                same = top[k].score == all[k].score && keyOf(top[k].unit) == keyOf(all[k].unit);
            topDiffers += !same;

            std::set<UnitKey> found;
            for (const Suggestion &suggestion : suggestions(
                     memory, Languages, query.text, 75, std::numeric_limits<std::size_t>::max()))
                found.insert(keyOf(suggestion.unit));
            for (const Suggestion &suggestion : all) {
                if (suggestion.score < 75)
                    continue;
                ++wanted;
                recalled += found.count(keyOf(suggestion.unit));
            }
        }
    }
    state.counters["units"] = double(allUnits().size());
    state.counters["fuzzy_queries"] = double(fuzzyCount) / double(state.iterations());
    state.counters["index_fuzzy_ms"] = 1e3 * indexFuzzy / double(fuzzyCount);
    state.counters["scan_fuzzy_ms"] = 1e3 * scanFuzzy / double(fuzzyCount);
    state.counters["ratio_fuzzy"] = scanFuzzy / indexFuzzy;
    state.counters["index_exact_ms"] = exactCount ? 1e3 * indexExact / double(exactCount) : 0;
    state.counters["scan_exact_ms"] = exactCount ? 1e3 * scanExact / double(exactCount) : 0;
    state.counters["ratio_exact"] = indexExact > 0 ? scanExact / indexExact : 0;
    state.counters["matches75"] = double(wanted) / double(state.iterations());
    state.counters["recall75_pct"] = wanted ? 100.0 * double(recalled) / double(wanted) : 100;
    state.counters["top5_differs"] = double(topDiffers) / double(state.iterations());
}
BENCHMARK(SuggestionsAgainstScan)->Unit(benchmark::kMillisecond)->Iterations(1);

// Substrings for the concordance: common and rare, in the source or the translation, none.
const std::vector<std::u16string> &concordanceTexts()
{
    static const std::vector<std::u16string> texts{u"file",     u"Datei",        u"connection",
                                                   u"Passwort", u"the selected", u"xqzvw"};
    return texts;
}

// MemoryStore::concordance, the 50 newest units holding the text.
void BM_Concordance(benchmark::State &state)
{
    const std::u16string &text = concordanceTexts()[std::size_t(state.range(0))];
    SqliteMemoryStore &memory = store();
    std::size_t found = 0;
    for (auto _ : state)
        found = memory.concordance(Languages, text, 50).size();
    state.counters["found"] = double(found);
    state.SetLabel(utf8Of(text));
}

// A connection of its own to the same database, for SQLite's own queries.
class RawDatabase
{
public:
    RawDatabase()
    {
        if (sqlite3_open_v2(databasePath().c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            bench::fail("cannot open " + databasePath() + ": " + sqlite3_errmsg(m_db));
    }
    ~RawDatabase()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            bench::fail(std::string("cannot prepare ") + sql + ": " + sqlite3_errmsg(m_db));
        return m_statement;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// SQLite's FTS5 trigram query for the same text, folded, on the same table, run by hand: every
// unit holding it (what the store's query must look through to find the newest), and, as
// "limit50", the 50 with the highest row ids, which FTS5 can stop after.
void BM_Fts5Query(benchmark::State &state, bool limited)
{
    const std::u16string &text = concordanceTexts()[std::size_t(state.range(0))];
    const std::string phrase = "\"" + utf8Of(searchFolded(text)) + "\"";
    RawDatabase raw;
    if (sqlite3_step(raw.prepare("SELECT 1 FROM sqlite_schema WHERE name = 'units_text'")) !=
        SQLITE_ROW) {
        state.SkipWithError("the memory file of this format has no FTS5 index");
        for (auto _ : state) {
        }
        return;
    }
    sqlite3_stmt *statement =
        raw.prepare(limited ? "SELECT rowid, source_folded, translation_folded FROM units_text "
                              "WHERE units_text MATCH ? ORDER BY rowid DESC LIMIT 50"
                            : "SELECT rowid, source_folded, translation_folded FROM units_text "
                              "WHERE units_text MATCH ?");
    std::size_t found = 0;
    for (auto _ : state) {
        sqlite3_bind_text(statement, 1, phrase.c_str(), int(phrase.size()), SQLITE_STATIC);
        found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 2));
            ++found;
        }
        sqlite3_reset(statement);
    }
    state.counters["found"] = double(found);
    state.SetLabel(utf8Of(text));
}

void ConcordanceTexts(benchmark::internal::Benchmark *benchmark)
{
    for (std::size_t i = 0; i < concordanceTexts().size(); ++i)
        benchmark->Arg(int(i));
    benchmark->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Concordance)->Apply(ConcordanceTexts);
BENCHMARK_CAPTURE(BM_Fts5Query, all, false)->Apply(ConcordanceTexts);
BENCHMARK_CAPTURE(BM_Fts5Query, limit50, true)->Apply(ConcordanceTexts);

// Pre-translation of 10,000 entries against 10,000 single lookups of the best suggestion at the
// same minimum score, made one by one: every hundredth unit's source as it is, and as many with
// a word added.
void PretranslationAgainstLookups(benchmark::State &state)
{
    const int minScore = int(state.range(0));
    std::vector<std::u16string> texts;
    const std::vector<MemoryUnit> &units = allUnits();
    const std::size_t step = std::max<std::size_t>(1, units.size() / 5000);
    for (std::size_t i = 0; i < units.size() && texts.size() < 10000; i += step) {
        texts.push_back(units[i].source);
        texts.push_back(units[i].source + u" now");
    }
    std::vector<PretranslationEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.push_back({int(i) + 10, u"A" + texts[i]});
    SqliteMemoryStore &memory = store();
    // Once untimed, so that neither side reads the pages from disk for the other.
    pretranslate(entries, nullptr, memory, Languages, minScore);
    std::size_t filled = 0, pretranslated = 0;
    double lookups = 0, pretranslation = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        filled = 0;
        for (const std::u16string &text : texts)
            filled += !suggestions(memory, Languages, text, minScore, 1).empty();
        lookups += secondsSince(start);
        start = Clock::now();
        const PretranslationResult result =
            pretranslate(entries, nullptr, memory, Languages, minScore);
        pretranslation += secondsSince(start);
        pretranslated = result.lines.size();
    }
    state.counters["entries"] = double(texts.size());
    state.counters["filled_by_lookups"] = double(filled);
    state.counters["filled_by_pretranslation"] = double(pretranslated);
    state.counters["lookups_s"] = lookups / double(state.iterations());
    state.counters["pretranslation_s"] = pretranslation / double(state.iterations());
    state.counters["ratio"] = pretranslation / lookups;
}
BENCHMARK(PretranslationAgainstLookups)->Arg(100)->Arg(75)->Unit(benchmark::kSecond)->Iterations(1);

// The texts of real entries for the benchmarks of lookups in bulk: the sources of units spread
// over the corpus's real texts (those it begins with), every other one with a word added, so
// that half are exact matches and half fuzzy ones in a memory of any size.
std::vector<std::u16string> realEntryTexts(std::size_t count)
{
    const std::vector<MemoryUnit> &units = allUnits();
    const std::size_t real = std::min(units.size(), smallCount() / 2);
    const std::size_t step = std::max<std::size_t>(1, real / count);
    std::vector<std::u16string> texts;
    for (std::size_t i = 0; i < real && texts.size() < count; i += step)
        texts.push_back(texts.size() % 2 ? units[i].source + u" now" : units[i].source);
    return texts;
}

// The tail of the top-5 lookup at 1,000,000 units: each of 2,000 real entries and the sample's
// queries looked up once, timed one by one; the 50th, 90th and 99th percentile and the slowest.
void LookupTail(benchmark::State &state)
{
    std::vector<std::u16string> texts = realEntryTexts(2000);
    for (const Query &query : queries())
        texts.push_back(query.text);
    SqliteMemoryStore &memory = store();
    for (const std::u16string &text : texts) // once untimed, for the pages
        benchmark::DoNotOptimize(suggestions(memory, Languages, text));
    std::vector<double> times;
    std::size_t slowest = 0;
    for (auto _ : state) {
        times.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(suggestions(memory, Languages, texts[i]));
            times.push_back(secondsSince(start));
            if (times.back() >= times[slowest])
                slowest = i;
        }
    }
    const std::string slowText = utf8Of(texts[slowest]);
    std::sort(times.begin(), times.end());
    const auto percentile = [&](double p) {
        return 1e3 * times[std::min(times.size() - 1, std::size_t(p * double(times.size())))];
    };
    state.counters["lookups"] = double(times.size());
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p90_ms"] = percentile(0.90);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = 1e3 * times.back();
    state.SetLabel("slowest: " + slowText.substr(0, 40));
}
BENCHMARK(LookupTail)->Unit(benchmark::kSecond)->Iterations(1);

// Pre-translation of the same 10,000 real entries against the memory of 1,000,000 units and
// against that of 100,000 (its first tenth), at the minimum score: the cost that grows with the
// memory, as the ratio of the two.
void PretranslationGrowth(benchmark::State &state)
{
    const int minScore = int(state.range(0));
    const std::vector<std::u16string> texts = realEntryTexts(10000);
    std::vector<PretranslationEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.push_back({int(i) + 10, u"A" + texts[i]});
    SqliteMemoryStore &large = store();
    SqliteMemoryStore &small = smallStore();
    pretranslate(entries, nullptr, large, Languages, minScore);
    pretranslate(entries, nullptr, small, Languages, minScore);
    double largeSeconds = 0, smallSeconds = 0;
    std::size_t largeFilled = 0, smallFilled = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        smallFilled = pretranslate(entries, nullptr, small, Languages, minScore).lines.size();
        smallSeconds += secondsSince(start);
        start = Clock::now();
        largeFilled = pretranslate(entries, nullptr, large, Languages, minScore).lines.size();
        largeSeconds += secondsSince(start);
    }
    const double iterations = double(state.iterations());
    state.counters["entries"] = double(entries.size());
    state.counters["small_units"] = double(smallCount());
    state.counters["small_s"] = smallSeconds / iterations;
    state.counters["small_filled"] = double(smallFilled);
    state.counters["large_units"] = double(largeCount());
    state.counters["large_s"] = largeSeconds / iterations;
    state.counters["large_filled"] = double(largeFilled);
    state.counters["large_ms_per_entry"] = 1e3 * largeSeconds / iterations / double(entries.size());
    state.counters["ratio"] = largeSeconds / smallSeconds;
}
BENCHMARK(PretranslationGrowth)->Arg(100)->Arg(75)->Unit(benchmark::kSecond)->Iterations(1);

// One new unit added to the 1,000,000 in a transaction of its own, as a save adds the entry
// that changed; the units are taken out again at the end.
void AddOneUnit(benchmark::State &state)
{
    SqliteMemoryStore &memory = store();
    const std::string file = "bench-add-one.kvl";
    int number = 0;
    for (auto _ : state) {
        MemoryUnit unit{
            Languages.source, Languages.target, u"Save the changed entry", {}, file, number,
            1767225600,       1767225600};
        unit.translation = u"Den geänderten Eintrag speichern " + utf16Number(++number);
        MemoryTransaction transaction(memory);
        memory.add({unit});
        transaction.commit();
    }
    memory.remove(Languages, file);
}
BENCHMARK(AddOneUnit)->Unit(benchmark::kMicrosecond);

// The import in a child process of its own (this program again, see main), so that its peak
// resident memory is the import's alone: seconds, resident memory before the import and its
// peak, in bytes.
struct ChildImport {
    double seconds = 0, residentBefore = 0, peak = 0;
    long units = 0;
};

ChildImport importInChild(const std::string &tmx, const std::string &database)
{
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --import-child '" +
                                tmx + "' '" + database + "'";
    ChildImport result;
    FILE *child = popen(command.c_str(), "r");
    if (!child ||
        std::fscanf(child, "%lf %lf %lf %ld", &result.seconds, &result.residentBefore, &result.peak,
                    &result.units) != 4 ||
        pclose(child) != 0) {
        bench::fail(command + " failed");
    }
    return result;
}

int runImportChild(const std::string &tmx, const std::string &database)
{
    const double before = bench::residentBytes();
    const auto start = Clock::now();
    long units = 0;
    try {
        units = importTmx(tmx, database);
    } catch (...) {
        std::cerr << exceptionText(std::current_exception()) << "\n";
        return 1;
    }
    std::printf("%.6f %.0f %.0f %ld\n", secondsSince(start), before, bench::peakResidentBytes(),
                units);
    return 0;
}

// TMX import into a fresh store in one transaction, against `xmllint --stream --noout` of the
// same file; the import's peak resident memory above what the process held before it.
void TmxImport(benchmark::State &state)
{
    prepareCorpus();
    const std::size_t count = state.range(0) ? largeCount() : smallCount();
    const std::string tmx = tmxPath(count);
    const std::string database = bench::runPath("import-test.sqlite");
    const std::string xmllint = "xmllint --stream --noout '" + tmx + "'";
    double ours = 0, baseline = 0, peak = 0, before = 0;
    long units = 0;
    for (auto _ : state) {
        const ChildImport child = importInChild(tmx, database);
        ours += child.seconds;
        peak = std::max(peak, child.peak);
        before = child.residentBefore;
        units = child.units;
        const auto start = Clock::now();
        bench::runCommand(xmllint);
        baseline += secondsSince(start);
    }
    struct stat tmxFile {
    };
    struct stat databaseFile {
    };
    ::stat(tmx.c_str(), &tmxFile);
    ::stat(database.c_str(), &databaseFile);
    removeDatabase(database);
    const double iterations = double(state.iterations());
    state.counters["units"] = double(units);
    state.counters["tmx_MB"] = double(tmxFile.st_size) / 1e6;
    state.counters["file_MB"] = double(databaseFile.st_size) / 1e6;
    state.counters["file_ratio"] = double(databaseFile.st_size) / double(tmxFile.st_size);
    state.counters["import_s"] = ours / iterations;
    state.counters["xmllint_s"] = baseline / iterations;
    state.counters["ratio"] = ours / baseline;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["growth_MB"] = (peak - before) / 1e6;
}
BENCHMARK(TmxImport)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--import-child")
        return runImportChild(argv[2], argv[3]);
    return bench::runBenchmarks(argc, argv);
}
