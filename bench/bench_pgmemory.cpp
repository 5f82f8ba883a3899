// The team memory on PostgreSQL against the SQLite file, on the corpus of bench_memory
// (tools/memory_corpus.py, VERBALIS_BENCH_LINES units, 1,000,000 by default): the top five
// suggestions per kind of query on each store, whether the two stores give the same ones, and
// kvl memory copy of the SQLite file into the server against PostgreSQL's own COPY of the same
// rows into the same tables; and 20 clients adding and looking up at once (ManyClients).
//
// It needs a server: run it as tests/pg/with-postgres.sh build/bench/bench_pgmemory, which
// names one in VERBALIS_TEST_PG_URL (a throwaway cluster on a Unix socket, without fsync).
// The corpus and the SQLite file are kept in $XDG_CACHE_HOME/verbalis-bench/pgmemory/ (~/.cache
// without it) while the corpus's fingerprint stays the same; the server's databases are made
// afresh each run, and the rows copied out go to a folder of its own under $TMPDIR.
#include "document/Utf8.h"
#include "exchange/Tmx.h"
#include "memory/MemorySuggestions.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/SqliteMemoryStore.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"
#include "support/MemoryQueries.h"

#include <benchmark/benchmark.h>
#include <pqxx/pqxx>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace verbalis;

namespace
{

const LanguagePair Languages{"en", "de"};
constexpr std::size_t ImportBatch = 1000;

using Clock = std::chrono::steady_clock;

// Where the corpus and the SQLite file made from it are kept between runs.
const std::string &corpusFolder()
{
    static const std::string folder = bench::cacheFolder("pgmemory");
    return folder;
}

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
    bench::runCommand(command);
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
        run("python3 '" VERBALIS_MEMORY_CORPUS "' --out '" + corpusFolder() + "' --sizes " +
            std::to_string(std::max<std::size_t>(1, unitCount() / 10)) + "," +
            std::to_string(unitCount()));
        // Named after the file's version, so that builds of different versions never open
        // each other's (version 3 keeps the name it always had).
        const int version = memoryFileVersion();
        const std::string database = corpusFolder() + "/memory-" + std::to_string(unitCount()) +
                                     (version == 3 ? "" : "-v" + std::to_string(version)) +
                                     ".sqlite";
        const std::string stamp = readLine(corpusFolder() + "/corpus.fingerprint");
        if (readLine(database + ".fingerprint") != stamp || access(database.c_str(), F_OK) != 0) {
            for (const char *suffix : {"", "-wal", "-shm"})
                std::remove((database + suffix).c_str());
            std::cerr << "bench_pgmemory: importing the corpus into " << database << "\n";
            SqliteMemoryStore store(database);
            MemoryTransaction transaction(store);
            std::vector<MemoryUnit> batch;
            readTmxFile(corpusFolder() + "/corpus-" + std::to_string(unitCount()) + ".tmx",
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
        const std::string units = bench::runPath("units.copy");
        const std::string postings = bench::runPath("postings.copy");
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

using Query = bench::MemoryQuery;

const std::vector<Query> &queries()
{
    static const std::vector<Query> read = [] {
        sqlitePath();
        return bench::readMemoryQueries(corpusFolder() + "/queries.tsv");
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

// Editors adding and looking up at once on the team memory of the corpus, each client on a
// connection of its own: a lookup of one of the sample's texts, then every second time an add
// of two units in a transaction (one of the client's own, one that every client adds as well),
// with a pause of VERBALIS_BENCH_PAUSE_MS (20) between operations, as an editor's lookups follow
// the translator's moves. Afterwards every unit added must be there exactly once.
struct ClientsRun {
    std::vector<double> lookups; // seconds
    std::size_t errors = 0, adds = 0;
};

int environmentNumber(const char *name, int fallback)
{
    const char *given = std::getenv(name);
    return given && *given ? std::atoi(given) : fallback;
}

std::u16string utf16(const std::string &text)
{
    std::u16string converted;
    appendUtf16(converted, text);
    return converted;
}

ClientsRun runClients(int clients, double seconds, const std::string &tag)
{
    const auto pause = std::chrono::milliseconds(environmentNumber("VERBALIS_BENCH_PAUSE_MS", 20));
    std::vector<ClientsRun> runs(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            ClientsRun &run = runs[static_cast<std::size_t>(client)];
            std::unique_ptr<PostgresMemoryStore> store;
            try {
                store = std::make_unique<PostgresMemoryStore>(postgresUrl());
            } catch (const std::exception &error) {
                std::cerr << "bench_pgmemory: " << error.what() << "\n";
                ++run.errors;
                return;
            }
            std::mt19937 random(static_cast<unsigned>(client));
            for (std::size_t n = 0; Clock::now() < end; ++n) {
                try {
                    const Query &query = queries()[random() % queries().size()];
                    const auto start = Clock::now();
                    benchmark::DoNotOptimize(suggestions(*store, Languages, query.text));
                    run.lookups.push_back(secondsSince(start));
                    std::this_thread::sleep_for(pause);
                    if (n % 2 == 1) {
                        const std::string own = "Bench client " + tag + " " +
                                                std::to_string(client) + " unit " +
                                                std::to_string(n);
                        const std::string shared =
                            "Bench shared " + tag + " unit " + std::to_string(n / 2 % 100);
                        addCommitted(*store, {{"en", "de", utf16(own), u"Eigene Einheit", "bench",
                                               client, 1, 1},
                                              {"en", "de", utf16(shared), u"Geteilte Einheit",
                                               "bench", client, 1, 1}});
                        ++run.adds;
                        std::this_thread::sleep_for(pause);
                    }
                } catch (const std::exception &error) {
                    std::cerr << "bench_pgmemory: " << error.what() << "\n";
                    ++run.errors;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    ClientsRun all;
    for (const ClientsRun &run : runs) {
        all.lookups.insert(all.lookups.end(), run.lookups.begin(), run.lookups.end());
        all.errors += run.errors;
        all.adds += run.adds;
    }
    return all;
}

double percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(0.95 * double(values.size() - 1))];
}

// How many rows hold the units whose source begins with prefix, and how many distinct texts.
std::pair<long, long> unitRows(const std::string &prefix)
{
    pqxx::connection connection(postgresUrl());
    pqxx::nontransaction work(connection);
    const pqxx::row row =
        work.exec_params1("SELECT count(*), count(DISTINCT (source, translation)) "
                          "FROM verbalis.units WHERE starts_with(source, $1)",
                          prefix);
    return {row[0].as<long>(), row[1].as<long>()};
}

void ManyClients(benchmark::State &state)
{
    const int clients = static_cast<int>(state.range(0));
    const double seconds = environmentNumber("VERBALIS_BENCH_CLIENT_SECONDS", 60);
    postgresStore();
    for (auto _ : state) {
        const ClientsRun alone = runClients(1, std::max(10.0, seconds / 4), "alone");
        const ClientsRun many = runClients(clients, seconds, "many");
        const auto [ownRows, ownDistinct] = unitRows("Bench client many ");
        const auto [sharedRows, sharedDistinct] = unitRows("Bench shared many ");
        state.counters["clients"] = clients;
        state.counters["seconds"] = seconds;
        state.counters["lookups"] = double(many.lookups.size());
        state.counters["adds"] = double(many.adds);
        state.counters["errors"] = double(many.errors + alone.errors);
        state.counters["own_units_missing"] = double(long(many.adds) - ownRows);
        state.counters["units_doubled"] =
            double(ownRows - ownDistinct + sharedRows - sharedDistinct);
        state.counters["shared_units"] = double(sharedRows);
        state.counters["p95_alone_ms"] = 1e3 * percentile95(alone.lookups);
        state.counters["p95_many_ms"] = 1e3 * percentile95(many.lookups);
        state.counters["ratio_p95"] = percentile95(many.lookups) / percentile95(alone.lookups);
    }
}
BENCHMARK(ManyClients)->Arg(20)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

VERBALIS_BENCHMARK_MAIN()
