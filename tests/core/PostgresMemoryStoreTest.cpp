// The team memory's own cases: programs adding the same units at once, tables of a newer version,
// a server that is away or lost, and addresses it refuses.
#include "PostgresTestDatabase.h"
#include "TestFiles.h"

#include "document/Utf8.h"
#include "memory/CandidatePlan.h"
#include "memory/MemorySuggestions.h"
#include "memory/MemoryUnreachable.h"
#include "memory/OpenMemory.h"
#include "memory/PostgresConnection.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/PostgresSchema.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <map>
#include <thread>

using namespace verbalis;
using verbalis::test::PostgresTestDatabase;
using verbalis::test::TempDir;

namespace
{

const LanguagePair EnDe{"en", "de"};

MemoryUnit unit(std::u16string source, std::u16string translation, std::int64_t added = 1000,
                std::int64_t used = 1000)
{
    return {"en", "de", std::move(source), std::move(translation), "de.kvl", 10, added, used};
}

std::u16string number(int n)
{
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

std::vector<MemoryUnit> allUnits(MemoryStore &store)
{
    std::vector<MemoryUnit> found;
    store.forEachUnit(std::nullopt, std::nullopt,
                      [&found](const MemoryUnit &u) { found.push_back(u); });
    return found;
}

// Waits until a statement of the database waits for a lock: the other program's insert has met
// the uncommitted unit. Fails after 30 s.
void waitForALockWait(const PostgresTestDatabase &database)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (database
               .exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                     "AND datname = current_database()")[0][0]
               .as<int>() == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "no statement waits for a lock";
        std::this_thread::yield();
    }
}

// The error's text, or "" when body throws none of this type.
template <class E, class Body> std::string errorOf(Body &&body)
{
    try {
        body();
    } catch (const E &error) {
        return error.text();
    }
    return "";
}

} // namespace

TEST(PostgresMemoryStore, TwoProgramsAddingTheSameUnitAtOnceLeaveOne)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    PostgresMemoryStore first(database.url()), second(database.url());

    // The second insert meets the first's uncommitted unit, waits for it and merges the dates.
    first.begin();
    EXPECT_EQ(first.add({unit(u"Open file", u"Datei öffnen", 2000, 2000)}), (AddCounts{1, 0}));
    AddCounts secondCounts;
    std::thread adding([&] {
        secondCounts = second.add({unit(u"Open file", u"Datei öffnen", 1500, 3000),
                                   unit(u"Close file", u"Datei schließen")});
    });
    waitForALockWait(database);
    first.commit();
    adding.join();
    EXPECT_EQ(secondCounts, (AddCounts{1, 1}));
    EXPECT_EQ(allUnits(first),
              (std::vector<MemoryUnit>{unit(u"Open file", u"Datei öffnen", 1500, 3000),
                                       unit(u"Close file", u"Datei schließen")}));
    EXPECT_EQ(candidates(first, EnDe, u"Open file", 100).size(), 1u); // one set of postings

    // Many overlapping batches from two programs at once: each unit once.
    std::vector<MemoryUnit> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(unit(u"Text " + std::u16string(1, char16_t(u'A' + i % 26)) + u" " +
                                std::u16string(1, char16_t(0x4E00 + i)),
                            u"Übersetzung"));
    const auto addInBatches = [&many](MemoryStore &store) {
        for (std::size_t at = 0; at < many.size(); at += 250)
            store.add({many.begin() + at, many.begin() + at + 250});
    };
    std::thread other([&] { addInBatches(second); });
    addInBatches(first);
    other.join();
    EXPECT_EQ(first.stats(), (std::vector<PairCount>{{EnDe, 2002}}));
}

// Eight importers of overlapping units at once, each in one transaction of two batches: importer
// i adds group i, waits for the others to have added theirs, then adds group i + 1, which the
// next one holds uncommitted. They wait for each other in a ring, the server breaks the deadlock,
// and the importer that lost it runs its transaction again. None fails, and every unit is there
// once with the earliest added and the latest used of the two that brought it.
TEST(PostgresMemoryStore, ConcurrentImportersOfOverlappingUnitsNeverFail)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    constexpr int Importers = 8, GroupSize = 300;
    const auto group = [](int g, int importer) {
        std::vector<MemoryUnit> units;
        for (int k = 0; k < GroupSize; ++k)
            units.push_back(unit(u"Text " + number(g) + u" " + number(k),
                                 u"Übersetzung " + number(k), 2000 + importer, 3000 + importer));
        // Each importer sends its units in an order of its own.
        if (importer % 2)
            std::reverse(units.begin(), units.end());
        else
            std::rotate(units.begin(), units.begin() + importer * 30, units.end());
        return units;
    };
    std::vector<std::unique_ptr<PostgresMemoryStore>> stores;
    for (int i = 0; i < Importers; ++i)
        stores.push_back(std::make_unique<PostgresMemoryStore>(database.url()));
    stores[0]->add({unit(u"Seed", u"Saat")}); // the language pair, made before they start

    std::barrier firstBatchesAdded(Importers);
    std::atomic<int> transactions{0};
    std::vector<std::string> errors(Importers);
    std::vector<std::thread> importers;
    for (int i = 0; i < Importers; ++i)
        importers.emplace_back([&, i] {
            MemoryStore &store = *stores[i];
            bool waited = false;
            try {
                inTransaction(store, [&] {
                    ++transactions;
                    store.add(group(i, i), ExistingUnits::MergeDates);
                    if (!waited) {
                        waited = true;
                        firstBatchesAdded.arrive_and_wait();
                    }
                    return store.add(group((i + 1) % Importers, i));
                });
            } catch (...) {
                errors[i] = exceptionText(std::current_exception());
                if (!waited)
                    firstBatchesAdded.arrive_and_drop();
            }
        });
    for (std::thread &thread : importers)
        thread.join();

    EXPECT_EQ(errors, std::vector<std::string>(Importers));
    EXPECT_GT(transactions.load(), Importers); // the ring was a deadlock, and was run again
    std::map<std::u16string, MemoryUnit> expected;
    for (int i = 0; i < Importers; ++i)
        for (int g : {i, (i + 1) % Importers})
            for (MemoryUnit u : group(g, i)) {
                const auto [at, isNew] = expected.emplace(u.source, u);
                at->second.added = std::min(at->second.added, u.added);
                at->second.lastUsed = std::max(at->second.lastUsed, u.lastUsed);
            }
    expected.emplace(u"Seed", unit(u"Seed", u"Saat"));
    std::map<std::u16string, MemoryUnit> stored;
    for (const MemoryUnit &u : allUnits(*stores[0]))
        EXPECT_TRUE(stored.emplace(u.source, u).second) << utf8Of(u.source) << " twice";
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stores[0]->stats(),
              (std::vector<PairCount>{{EnDe, std::size_t(Importers * GroupSize + 1)}}));
    // Each unit has one set of postings, those of the transaction that committed it.
    EXPECT_EQ(database
                  .exec("SELECT count(DISTINCT unit) = count(*) FROM verbalis.postings "
                        "WHERE token = (SELECT token FROM verbalis.postings LIMIT 1)")[0][0]
                  .as<bool>(),
              true);
    EXPECT_EQ(database
                  .exec("SELECT count(*) FROM verbalis.postings p WHERE NOT EXISTS "
                        "(SELECT 1 FROM verbalis.units u WHERE u.id = p.unit)")[0][0]
                  .as<int>(),
              0);
}

// Units added in one statement each, in orders of their own, by eight programs at once.
TEST(PostgresMemoryStore, ConcurrentAddsInOrdersOfTheirOwnNeverFail)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    constexpr int Adders = 8;
    std::vector<MemoryUnit> units;
    for (int k = 0; k < 2000; ++k)
        units.push_back(unit(u"Line " + number(k), u"Zeile"));
    std::vector<std::unique_ptr<PostgresMemoryStore>> stores;
    for (int i = 0; i < Adders; ++i)
        stores.push_back(std::make_unique<PostgresMemoryStore>(database.url()));
    std::barrier start(Adders);
    std::vector<std::string> errors(Adders);
    std::vector<std::thread> adders;
    for (int i = 0; i < Adders; ++i)
        adders.emplace_back([&, i] {
            std::vector<MemoryUnit> mine = units;
            std::rotate(mine.begin(), mine.begin() + i * 250, mine.end());
            if (i % 2)
                std::reverse(mine.begin(), mine.end());
            start.arrive_and_wait();
            try {
                addCommitted(*stores[i], mine,
                             i % 3 ? ExistingUnits::Keep : ExistingUnits::MergeDates);
            } catch (...) {
                errors[i] = exceptionText(std::current_exception());
            }
        });
    for (std::thread &thread : adders)
        thread.join();
    EXPECT_EQ(errors, std::vector<std::string>(Adders));
    EXPECT_EQ(stores[0]->stats(), (std::vector<PairCount>{{EnDe, units.size()}}));
}

TEST(PostgresMemoryStore, ProgramsOpeningANewMemoryAtOnceMakeItsTablesOnce)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    std::vector<std::thread> opening;
    std::vector<std::string> errors(4);
    for (std::string &error : errors)
        opening.emplace_back([&error, &database] {
            error = errorOf<Error>(
                [&] { PostgresMemoryStore(database.url()).add({unit(u"A", u"B")}); });
        });
    for (std::thread &thread : opening)
        thread.join();
    EXPECT_EQ(errors, std::vector<std::string>(4));
    EXPECT_EQ(PostgresMemoryStore(database.url()).stats(), (std::vector<PairCount>{{EnDe, 1}}));
}

TEST(PostgresMemoryStore, TablesOfANewerVersionAreRefused)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    PostgresMemoryStore(database.url()).add({unit(u"Open", u"Öffnen")});
    database.exec("UPDATE verbalis.schema_version SET version = version + 1");
    EXPECT_EQ(errorOf<Error>([&] { PostgresMemoryStore store(database.url()); }),
              "The team memory \"" + database.url() +
                  "\" was made by a newer version of Verbalis and cannot be used.");
}

// The first version folded the texts for the search by a fold of its own, which left Armenian
// and the final sigma as they were: the first program of this version to open the memory folds
// them again.
TEST(PostgresMemoryStore, TablesOfTheFirstVersionHaveTheirTextsFoldedAgain)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    PostgresMemoryStore(database.url())
        .add({unit(u"Virus", u"Ιός", 100), unit(u"Add", u"Ավելացնել", 200),
              unit(u"Oil", u"Öl", 300)});
    database.exec("UPDATE verbalis.units SET source_folded = source, translation_folded = "
                  "translation");
    database.exec("UPDATE verbalis.schema_version SET version = 1");

    PostgresMemoryStore store(database.url());
    EXPECT_EQ(database.exec("SELECT version FROM verbalis.schema_version")[0][0].as<int>(),
              PostgresSchemaVersion);
    const std::pair<const char16_t *, const char *> cases[] = {
        {u"ΙΌΣ", "Virus"}, {u"ավել", "Add"}, {u"ö", "Oil"}, {u"OIL", "Oil"}};
    for (const auto &[text, source] : cases) {
        const std::vector<MemoryUnit> found = store.concordance(EnDe, text, 50);
        ASSERT_EQ(found.size(), 1u) << utf8Of(text);
        EXPECT_EQ(utf8Of(found[0].source), source);
    }
    EXPECT_EQ(database
                  .exec("SELECT count(*) FROM pg_indexes WHERE schemaname = 'verbalis' AND "
                        "indexname IN ('units_source_text', 'units_translation_text')")[0][0]
                  .as<int>(),
              2);
}

// The second version found the tokens by an older rule ("..." three marks, "%1x" one
// placeholder): the first program of this version to open the memory makes every unit's token
// count, postings and token counts anew, as an add of this version writes them.
TEST(PostgresMemoryStore, TablesOfTheSecondVersionHaveTheirPostingsMadeAgain)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    PostgresMemoryStore(database.url())
        .add({unit(u"Open file...", u"Datei öffnen ..."), unit(u"Huge (%1x%2)", u"Riesig (%1×%2)"),
              unit(u"--- separator ---", u"--- Trenner ---"), unit(u"A\xD800 b", u"c")});
    const auto snapshot = [&] {
        std::vector<std::string> rows;
        for (const char *query :
             {"SELECT u.source, p.token, p.tokens FROM verbalis.postings p JOIN verbalis.units u "
              "ON u.id = p.unit ORDER BY 1, 2",
              "SELECT token, units FROM verbalis.token_units ORDER BY 1",
              "SELECT source, tokens FROM verbalis.units ORDER BY 1"})
            for (const pqxx::row &row : database.exec(query)) {
                std::string line;
                for (const pqxx::field &field : row)
                    line += std::string(field.c_str()) + "|";
                rows.push_back(line);
            }
        return rows;
    };
    const std::vector<std::string> fresh = snapshot();
    // What the older rule left: other counts and postings.
    database.exec("DELETE FROM verbalis.postings WHERE token % 2 = 0");
    database.exec("INSERT INTO verbalis.postings SELECT 46, pair, 9, id FROM verbalis.units");
    database.exec("UPDATE verbalis.token_units SET units = units + 3");
    database.exec("UPDATE verbalis.units SET tokens = 9");
    database.exec("UPDATE verbalis.schema_version SET version = 2");

    PostgresMemoryStore store(database.url());
    EXPECT_EQ(database.exec("SELECT version FROM verbalis.schema_version")[0][0].as<int>(),
              PostgresSchemaVersion);
    EXPECT_EQ(snapshot(), fresh);
    const std::vector<Suggestion> found = suggestions(store, EnDe, u"Open file…");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(utf8Of(found[0].unit.source), "Open file...");
}

TEST(PostgresMemoryStore, AServerThatIsAwayIsUnreachableNotBroken)
{
    TempDir dir; // a socket folder without a server
    const std::string url = "postgresql:///memory?host=" + dir.path();
    const std::string error = errorOf<MemoryUnreachable>([&] { PostgresMemoryStore store(url); });
    EXPECT_EQ(error.rfind("Team memory not reachable: \"" + url + "\": ", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), error.npos) << error;
}

TEST(PostgresMemoryStore, ALostConnectionIsMadeAgainUnlessATransactionWasOpen)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    PostgresMemoryStore store(database.url());
    store.add({unit(u"Open", u"Öffnen")});
    const auto dropConnections = [&database] {
        database.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                      "WHERE application_name = 'Verbalis' AND datname = current_database()");
    };

    // Closed by the server between two calls: the next one connects again.
    dropConnections();
    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{EnDe, 1}}));
    dropConnections();
    EXPECT_EQ(store.add({unit(u"Close", u"Schließen")}), (AddCounts{1, 0}));

    // Lost inside a transaction: what it added is gone, and so is the transaction; everything
    // until the commit says so, and the call after it connects again.
    store.begin();
    store.add({unit(u"Quit", u"Beenden")});
    dropConnections();
    const std::string lost =
        errorOf<MemoryUnreachable>([&] { store.add({unit(u"Help", u"Hilfe")}); });
    EXPECT_EQ(lost.rfind("Team memory not reachable: \"" + database.url() +
                             "\": the connection to the server was lost",
                         0),
              0u)
        << lost;
    EXPECT_NE(errorOf<MemoryUnreachable>([&] { candidates(store, EnDe, u"Open", 50); }), "");
    EXPECT_NE(errorOf<MemoryUnreachable>([&] { store.commit(); }), "");
    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{EnDe, 2}}));
}

TEST(PostgresMemoryStore, AddressesThatCannotBeUsedAreRefusedWithAMessage)
{
    const std::optional<std::string> server = verbalis::test::postgresTestUrl();
    std::string missingDatabase;
    if (server) {
        const std::size_t path = server->find('/', server->find("://") + 3);
        missingDatabase =
            server->substr(0, path + 1) + "missing" + server->substr(server->find('?', path));
    }
    const struct {
        std::string url;
        std::string shown;   // as the message names it; empty: as it is
        std::string message; // after "The team memory \"URL\" "
    } cases[] = {
        {"postgresql://translator:secret@localhost/memory",
         "postgresql://translator:***@localhost/memory",
         "holds a password. Leave it out of the address and keep it in ~/.pgpass (or "
         "PGPASSWORD, or a service file) instead."},
        {"postgresql:///memory?host=/tmp&password=secret&sslmode=disable",
         "postgresql:///memory?host=/tmp&password=***&sslmode=disable",
         "holds a password. Leave it out of the address and keep it in ~/.pgpass (or "
         "PGPASSWORD, or a service file) instead."},
        {"postgres://me:s%40cret@[::1]:5432/memory?password=two&password=",
         "postgres://me:***@[::1]:5432/memory?password=***&password=***", "holds a password."},
        {"postgresql://me:secret@/memory?sslmode", "postgresql://me:***@/memory?sslmode",
         "is not a valid address: "},
        {"postgresql:///memory?sslmode", "", "is not a valid address: "},
        {missingDatabase, "", "cannot be opened: "},
    };
    for (const auto &c : cases) {
        if (c.url.empty())
            continue; // needs the server
        const std::string error = errorOf<Error>([&] { PostgresMemoryStore store(c.url); });
        const std::string shown = c.shown.empty() ? c.url : c.shown;
        EXPECT_EQ(error.rfind("The team memory \"" + shown + "\" " + c.message, 0), 0u) << error;
        EXPECT_EQ(error.find("secret"), error.npos) << error;
        EXPECT_EQ(shownUrl(c.url), shown);
    }
    // Names of users, hosts and folders stay as they are.
    for (const char *url : {"postgresql://tm.example.org/team?sslmode=verify-full",
                            "postgresql://user@host:5432/db", "postgresql:///team?host=/run/a:b"})
        EXPECT_EQ(shownUrl(url), url);
}

TEST(PostgresMemoryStore, OpenMemoryTakesAUrlOrAPath)
{
    TempDir dir;
    EXPECT_NE(dynamic_cast<SqliteMemoryStore *>(openMemory(dir.file("memory.sqlite")).get()),
              nullptr);
    for (const char *scheme : {"postgresql://", "postgres://"})
        EXPECT_NE(errorOf<MemoryUnreachable>(
                      [&] { openMemory(std::string(scheme) + "/memory?host=" + dir.path()); }),
                  "")
            << scheme;
}
