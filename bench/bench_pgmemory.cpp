// The team memory on PostgreSQL against the SQLite file, on the corpus of bench_memory
// (tools/memory_corpus.py, VERBALIS_BENCH_LINES units, 1,000,000 by default): the top five
// suggestions per kind of query on each store, whether the two stores give the same ones, and
// kvl memory copy of the SQLite file into the server against PostgreSQL's own COPY of the same
// rows into the same tables.
//
// It needs a server: run it as tests/pg/with-postgres.sh build/bench/bench_pgmemory, which
// names one in VERBALIS_TEST_PG_URL (a throwaway cluster on a Unix socket, without fsync).
// The corpus and the SQLite file are kept in /tmp/verbalis-bench-pgmemory/ while the corpus's
// fingerprint stays the same; the server's databases are made afresh each run.
#include "document/Utf8.h"
#include "exchange/Tmx.h"
#include "memory/MemorySuggestions.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/SqliteMemoryStore.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>
#include <pqxx/pqxx>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace verbalis;

namespace
{

const std::string Folder = "/tmp/verbalis-bench-pgmemory";
const LanguagePair Languages{"en", "de"};
constexpr std::size_t ImportBatch = 1000;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t unitCount()
{
    return bench::benchLineCount();
}

std::string readLine(const std::string &path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0) {
        std::cerr << "bench_pgmemory: " << command << " failed\n";
        std::abort();
    }
}

const std::string &serverUrl()
{
    static const std::string url = [] {
        const char *given = std::getenv("VERBALIS_TEST_PG_URL");
        if (!given || !*given) {
            std::cerr << "bench_pgmemory: no server; run it through tests/pg/with-postgres.sh\n";
            std::exit(1);
        }
        return std::string(given);
    }();
    return url;
}

// The server's URL with another database, made afresh.
std::string freshDatabase(const std::string &name)
{
    pqxx::connection admin(serverUrl());
    pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + admin.quote_name(name));
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + admin.quote_name(name));
    const std::string &server = serverUrl();
    const std::size_t path = server.find('/', server.find("://") + 3);
    const std::size_t query = server.find('?', path);
    return server.substr(0, path + 1) + name +
           (query == server.npos ? std::string() : server.substr(query));
}

// The corpus and the SQLite file imported from it, made again when the corpus changes.
const std::string &sqlitePath()
{
    static const std::string path = [] {
        run("python3 '" VERBALIS_MEMORY_CORPUS "' --out '" + Folder + "' --sizes " +
            std::to_string(std::max<std::size_t>(1, unitCount() / 10)) + "," +
            std::to_string(unitCount()));
        const std::string database = Folder + "/memory-" + std::to_string(unitCount()) + ".sqlite";
        const std::string stamp = readLine(Folder + "/corpus.fingerprint");
        if (readLine(database + ".fingerprint") != stamp || access(database.c_str(), F_OK) != 0) {
            for (const char *suffix : {"", "-wal", "-shm"})
                std::remove((database + suffix).c_str());
            std::cerr << "bench_pgmemory: importing the corpus into " << database << "\n";
            SqliteMemoryStore store(database);
            MemoryTransaction transaction(store);
            std::vector<MemoryUnit> batch;
            readTmxFile(Folder + "/corpus-" + std::to_string(unitCount()) + ".tmx",
                        [&](const MemoryUnit &unit) {
                            batch.push_back(unit);
                            if (batch.size() == ImportBatch) {
                                store.add(batch);
                                batch.clear();
                            }
                        });
            store.add(batch);
            transaction.commit();
            std::ofstream(database + ".fingerprint") << stamp << "\n";
        }
        return database;
    }();
    return path;
}

struct CopyTimes {
    double kvlCopy = 0;      // kvl memory copy of the SQLite file into an empty team memory
    double postgresCopy = 0; // COPY of the same units' and postings' rows into empty tables
};

// The team memory of the corpus, filled by kvl memory copy; the first call measures that and
// the COPY of the rows it made.
const std::string &postgresUrl(CopyTimes *times = nullptr)
{
    static CopyTimes measured;
    static const std::string url = [] {
        const std::string memory = sqlitePath();
        const std::string target = freshDatabase("bench_pgmemory");
        auto start = Clock::now();
        run("'" VERBALIS_KVL "' memory copy --from '" + memory + "' --to '" + target +
            "' 2>/dev/null >/dev/null");
        measured.kvlCopy = secondsSince(start);
        // As autovacuum leaves a server that has had the time: index-only scans need the
        // visibility map.
        run("psql -X -q '" + target + "' -c 'VACUUM ANALYZE verbalis.units, verbalis.postings'");

        // The same rows out as COPY's text, then into the tables of another memory, with the
        // same indexes, as psql's \copy sends them from the client.
        const std::string units = Folder + "/units.copy", postings = Folder + "/postings.copy";
        const std::string unitColumns = "pair, source, translation, file, entry, added, used, "
                                        "tokens, source_key, source_folded, translation_folded";
        run("psql -X -q '" + target + "' -c \"\\copy (SELECT " + unitColumns +
            " FROM verbalis.units ORDER BY id) TO '" + units +
            "'\" -c \"\\copy verbalis.postings TO '" + postings + "'\"");
        const std::string again = freshDatabase("bench_pgmemory_copy");
        PostgresMemoryStore(again).add({{"en", "de", u"x", u"y", "", -1, 0, 0}});
        run("psql -X -q '" + again + "' -c 'TRUNCATE verbalis.units, verbalis.postings'");
        start = Clock::now();
        run("psql -X -q '" + again + "' -c \"\\copy verbalis.units(" + unitColumns + ") FROM '" +
            units + "'\" -c \"\\copy verbalis.postings FROM '" + postings + "'\"");
        measured.postgresCopy = secondsSince(start);
        std::remove(units.c_str());
        std::remove(postings.c_str());
        return target;
    }();
    if (times)
        *times = measured;
    return url;
}

MemoryStore &sqliteStore()
{
    static SqliteMemoryStore store(sqlitePath());
    return store;
}

MemoryStore &postgresStore()
{
    static PostgresMemoryStore store(postgresUrl());
    return store;
}

struct Query {
    std::string kind; // exact, real, variation or none
    std::u16string text;
};

const std::vector<Query> &queries()
{
    static const std::vector<Query> read = [] {
        sqlitePath();
        std::vector<Query> list;
        std::ifstream in(Folder + "/queries.tsv");
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t tab = line.find('\t');
            Query query{line.substr(0, tab), {}};
            if (tab == std::string::npos || !appendUtf16(query.text, line.substr(tab + 1)))
                continue;
            list.push_back(std::move(query));
        }
        return list;
    }();
    return read;
}

// kvl memory copy against PostgreSQL's COPY of the rows it wrote.
void CopyAgainstPostgresCopy(benchmark::State &state)
{
    CopyTimes times;
    for (auto _ : state)
        postgresUrl(&times);
    state.counters["units"] = double(unitCount());
    state.counters["kvl_copy_s"] = times.kvlCopy;
    state.counters["postgres_copy_s"] = times.postgresCopy;
    state.counters["ratio"] = times.kvlCopy / times.postgresCopy;
}
BENCHMARK(CopyAgainstPostgresCopy)->Unit(benchmark::kSecond)->Iterations(1);

// The top five suggestions of each kind of query, on either store.
void BM_Suggestions(benchmark::State &state, bool postgres, const std::string &kind)
{
    std::vector<std::u16string> texts;
    for (const Query &query : queries())
        if (query.kind == kind)
            texts.push_back(query.text);
    MemoryStore &memory = postgres ? postgresStore() : sqliteStore();
    std::size_t found = 0;
    for (auto _ : state)
        for (const std::u16string &text : texts)
            found += suggestions(memory, Languages, text).size();
    state.counters["us_per_query"] = benchmark::Counter(
        double(texts.size()) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["suggestions_per_query"] =
        double(found) / double(texts.size() * state.iterations());
}
BENCHMARK_CAPTURE(BM_Suggestions, sqlite_exact, false, std::string("exact"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, postgres_exact, true, std::string("exact"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, sqlite_real, false, std::string("real"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, postgres_real, true, std::string("real"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, sqlite_variation, false, std::string("variation"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, postgres_variation, true, std::string("variation"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, sqlite_none, false, std::string("none"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Suggestions, postgres_none, true, std::string("none"))
    ->Unit(benchmark::kMillisecond);

// The two stores' top five for every query: how many differ (0 is right).
void SameSuggestions(benchmark::State &state)
{
    std::size_t differ = 0;
    for (auto _ : state)
        for (const Query &query : queries()) {
            const auto fromSqlite = suggestions(sqliteStore(), Languages, query.text);
            const auto fromPostgres = suggestions(postgresStore(), Languages, query.text);
            bool same = fromSqlite.size() == fromPostgres.size();
            for (std::size_t k = 0; same && k < fromSqlite.size(); ++k)
                same = fromSqlite[k].score == fromPostgres[k].score &&
                       fromSqlite[k].text == fromPostgres[k].text &&
                       fromSqlite[k].unit.source == fromPostgres[k].unit.source;
            differ += !same;
        }
    state.counters["queries"] = double(queries().size());
    state.counters["top5_differs"] = double(differ);
}
BENCHMARK(SameSuggestions)->Unit(benchmark::kMillisecond)->Iterations(1);

// The concordance, the 50 newest units holding the text, on either store.
void BM_Concordance(benchmark::State &state, bool postgres, const std::u16string &text)
{
    MemoryStore &memory = postgres ? postgresStore() : sqliteStore();
    std::size_t found = 0;
    for (auto _ : state)
        found = memory.concordance(Languages, text, 50).size();
    state.counters["found"] = double(found);
}
BENCHMARK_CAPTURE(BM_Concordance, sqlite_file, false, std::u16string(u"file"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Concordance, postgres_file, true, std::u16string(u"file"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Concordance, sqlite_xqzvw, false, std::u16string(u"xqzvw"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Concordance, postgres_xqzvw, true, std::u16string(u"xqzvw"))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
