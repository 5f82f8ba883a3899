// The SQLite memory's file across versions, and what a transaction holds back until it is read
// or committed.
#include "TestFiles.h"

#include "document/Error.h"
#include "document/Utf8.h"
#include "memory/CandidatePlan.h"
#include "memory/ExactText.h"
#include "memory/MemorySuggestions.h"
#include "memory/MemoryTokens.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace verbalis;
using verbalis::test::TempDir;

namespace
{

const LanguagePair EnDe{"en", "de"};

// The permission bits of a file; -1 when it is not there.
int modeOf(const std::string &path)
{
    struct stat found;
    return ::stat(path.c_str(), &found) == 0 ? int(found.st_mode & 07777) : -1;
}

MemoryUnit unit(std::u16string source, std::u16string translation, std::int64_t time,
                std::string file = "de.kvl")
{
    return {"en", "de", std::move(source), std::move(translation), std::move(file), 10, time, time};
}

std::vector<std::string> sources(const std::vector<MemoryUnit> &units)
{
    std::vector<std::string> texts;
    for (const MemoryUnit &u : units)
        texts.push_back(utf8Of(u.source));
    return texts;
}

void execute(const std::string &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

int pragmaValue(const std::string &path, const char *pragma)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
    const int version =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
}

int userVersion(const std::string &path)
{
    return pragmaValue(path, "PRAGMA user_version");
}

// The ids of the units the file holds.
std::set<std::int64_t> storedUnits(const std::string &path)
{
    std::set<std::int64_t> ids;
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM units", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        ids.insert(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ids;
}

// The ids of the units the text index names: each block's first and the differences after it,
// seven bits a byte, and the units of lately whose trigrams are not in blocks yet.
std::set<std::int64_t> indexedUnits(const std::string &path)
{
    std::set<std::int64_t> ids;
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT first, units FROM text_grams", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::int64_t id = sqlite3_column_int64(statement, 0);
        ids.insert(id);
        const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(statement, 1));
        std::uint64_t delta = 0;
        int shift = 0;
        for (int i = 0; i < sqlite3_column_bytes(statement, 1); ++i) {
            delta |= std::uint64_t(bytes[i] & 0x7F) << shift;
            shift += 7;
            if (bytes[i] & 0x80)
                continue;
            id += std::int64_t(delta);
            ids.insert(id);
            delta = 0;
            shift = 0;
        }
    }
    sqlite3_finalize(statement);
    // Units added a few at a time keep their trigrams in a row of their own.
    sqlite3_prepare_v2(db, "SELECT unit FROM recent_grams", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        ids.insert(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ids;
}

// A memory as the first version wrote it: its concordance index filled by a trigger, one unit
// with its postings.
constexpr const char *FirstVersion = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE language_pairs(id INTEGER PRIMARY KEY, source TEXT NOT NULL, target TEXT NOT NULL,
    UNIQUE(source, target));
CREATE TABLE units(id INTEGER PRIMARY KEY, pair INTEGER NOT NULL, source TEXT NOT NULL,
    translation TEXT NOT NULL, file TEXT NOT NULL, entry INTEGER NOT NULL,
    added INTEGER NOT NULL, used INTEGER NOT NULL, tokens INTEGER NOT NULL,
    source_key TEXT NOT NULL, UNIQUE(pair, source, translation));
CREATE INDEX units_by_key ON units(pair, source_key);
CREATE INDEX units_by_file ON units(pair, file);
CREATE TABLE postings(pair INTEGER NOT NULL, token INTEGER NOT NULL, unit INTEGER NOT NULL,
    PRIMARY KEY(pair, token, unit)) WITHOUT ROWID;
CREATE TABLE token_units(pair INTEGER NOT NULL, token INTEGER NOT NULL, units INTEGER NOT NULL,
    PRIMARY KEY(pair, token)) WITHOUT ROWID;
CREATE VIRTUAL TABLE units_text USING fts5(
    source, translation, content='units', content_rowid='id', tokenize='trigram');
CREATE TRIGGER units_text_insert AFTER INSERT ON units BEGIN
    INSERT INTO units_text(rowid, source, translation)
        VALUES (new.id, new.source, new.translation);
END;
CREATE TRIGGER units_text_delete AFTER DELETE ON units BEGIN
    INSERT INTO units_text(units_text, rowid, source, translation)
        VALUES ('delete', old.id, old.source, old.translation);
END;
PRAGMA user_version = 1;
INSERT INTO language_pairs VALUES (1, 'en', 'de');
INSERT INTO units VALUES (1, 1, 'Open file', 'Datei öffnen', 'old.kvl', 12, 100, 100, 2,
    'openfile');
)sql";

} // namespace

TEST(SqliteMemoryFile, AFileOfTheFirstVersionIsUpgradedAndKeepsItsUnits)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    execute(path, FirstVersion);
    std::string postings;
    for (const Token &token : memoryTokens(u"Open file")) {
        const std::string hash = std::to_string(static_cast<std::int64_t>(tokenHash(token.text)));
        postings += "INSERT INTO postings VALUES (1, " + hash + ", 1);" +
                    "INSERT INTO token_units VALUES (1, " + hash + ", 1);";
    }
    execute(path, postings.c_str());

    SqliteMemoryStore store(path);
    EXPECT_EQ(userVersion(path), 4);
    store.add({unit(u"Save file", u"Datei speichern", 200)});
    EXPECT_EQ(sources(store.concordance(EnDe, u"DATEI", 50)),
              (std::vector<std::string>{"Save file", "Open file"}));
    EXPECT_EQ(sources(candidates(store, EnDe, u"Open file now", 60)),
              (std::vector<std::string>{"Open file"}));
    EXPECT_EQ(store.remove(EnDe, std::string("old.kvl")), 1u);
    EXPECT_EQ(sources(store.concordance(EnDe, u"file", 50)),
              (std::vector<std::string>{"Save file"}));
}

// The second version indexed the texts as they are, folding only ASCII for short searches: its
// texts are folded for the search when it is opened, and its units stay whole.
TEST(SqliteMemoryFile, AFileOfTheSecondVersionHasItsTextsFoldedForTheSearch)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    execute(path, FirstVersion);
    execute(path, R"sql(
INSERT INTO units VALUES (2, 1, 'Oil', 'Öl', 'old.kvl', 13, 150, 150, 1, 'oil');
INSERT INTO units VALUES (3, 1, 'Road', 'ΟΔΟΣ', 'new.kvl', 14, 300, 300, 1, 'road');
DROP TRIGGER units_text_insert;
CREATE INDEX units_dates ON units(id, pair, added);
PRAGMA user_version = 2;
)sql");

    {
        SqliteMemoryStore store(path);
        EXPECT_EQ(userVersion(path), 4);
        const struct {
            const char16_t *text;
            std::vector<std::string> sources;
        } cases[] = {
            {u"öl", {"Oil"}},         {u"ÖL", {"Oil"}},      {u"οδός", {}},
            {u"οδος", {"Road"}},      {u"ς", {"Road"}},      {u"DATEI", {"Open file"}},
            {u"file", {"Open file"}}, {u"e", {"Open file"}},
        };
        for (const auto &c : cases)
            EXPECT_EQ(sources(store.concordance(EnDe, c.text, 50)), c.sources) << utf8Of(c.text);
        EXPECT_EQ(store.remove(EnDe, std::string("old.kvl")), 2u);
        EXPECT_TRUE(store.concordance(EnDe, u"öl", 50).empty());
        EXPECT_TRUE(store.concordance(EnDe, u"file", 50).empty());
        EXPECT_EQ(sources(store.concordance(EnDe, u"ΟΔΟΣ", 50)),
                  (std::vector<std::string>{"Road"}));
    }
    // What the upgrade indexed and what the removal took out agree with the units.
    EXPECT_EQ(indexedUnits(path), storedUnits(path));
}

// A memory as the third version wrote it: the texts whole in the unique and key indexes, the
// concordance's trigram index with positions over the folded texts. Its postings are left out
// here: the upgrade makes them again from the texts with the tokens of today.
constexpr const char *ThirdVersion = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE language_pairs(id INTEGER PRIMARY KEY, source TEXT NOT NULL, target TEXT NOT NULL,
    UNIQUE(source, target));
CREATE TABLE units(id INTEGER PRIMARY KEY, pair INTEGER NOT NULL, source TEXT NOT NULL,
    translation TEXT NOT NULL, file TEXT NOT NULL, entry INTEGER NOT NULL,
    added INTEGER NOT NULL, used INTEGER NOT NULL, tokens INTEGER NOT NULL,
    source_key TEXT NOT NULL, UNIQUE(pair, source, translation));
CREATE INDEX units_by_key ON units(pair, source_key);
CREATE INDEX units_by_file ON units(pair, file);
CREATE TABLE postings(pair INTEGER NOT NULL, token INTEGER NOT NULL, unit INTEGER NOT NULL,
    PRIMARY KEY(pair, token, unit)) WITHOUT ROWID;
CREATE TABLE token_units(pair INTEGER NOT NULL, token INTEGER NOT NULL, units INTEGER NOT NULL,
    PRIMARY KEY(pair, token)) WITHOUT ROWID;
CREATE INDEX units_dates ON units(id, pair, added);
CREATE VIRTUAL TABLE units_text USING fts5(source_folded, translation_folded,
    tokenize='trigram case_sensitive 1');
CREATE TRIGGER units_text_delete AFTER DELETE ON units BEGIN
    DELETE FROM units_text WHERE rowid = old.id; END;
PRAGMA user_version = 3;
INSERT INTO language_pairs VALUES (1, 'en', 'de'), (2, 'en', 'fr');
INSERT INTO units VALUES (4, 1, 'Open the file', 'Datei öffnen', '/home/a/de.kvl', 12, 100, 150,
    3, 'openthefile');
INSERT INTO units VALUES (9, 1, 'Open the File', 'Die Datei öffnen', '/home/b/de.kvl', 3, 300, 300,
    3, 'openthefile');
INSERT INTO units VALUES (11, 2, 'Open the file', 'Ouvrir le fichier', 'fr.kvl', 7, 200, 200, 3,
    'openthefile');
INSERT INTO units_text(rowid, source_folded, translation_folded) VALUES
    (4, 'open the file', 'datei öffnen'), (9, 'open the file', 'die datei öffnen'),
    (11, 'open the file', 'ouvrir le fichier');
)sql";

// Every unit of the third version comes through the upgrade as it was, its id, file and dates
// kept; the postings, the key and the text index work on it as on a unit added today, and the
// upgrade is one transaction that another program sees whole.
TEST(SqliteMemoryFile, AFileOfTheThirdVersionIsUpgradedWithNothingLost)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    execute(path, ThirdVersion);
    // Texts that SQLite's own conversions would change, stored as the third version wrote them.
    const std::u16string odd = u"Odd \xd800 text \xffff";
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "INSERT INTO units VALUES (12, 1, ?1, ?1, 'odd.kvl', 1, 50, "
                                     "50, 3, 'oddtext')",
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        const std::string bytes = exactUtf8(odd);
        sqlite3_bind_text(statement, 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    std::vector<MemoryUnit> before;
    SqliteMemoryStore store(path);
    EXPECT_EQ(userVersion(path), 4);
    EXPECT_EQ(pragmaValue(path, "PRAGMA freelist_count"), 0) << "the old tables' pages are left";
    store.forEachUnit(std::nullopt, std::nullopt,
                      [&](const MemoryUnit &unit) { before.push_back(unit); });
    const std::vector<MemoryUnit> expected{
        {"en", "de", u"Open the file", u"Datei öffnen", "/home/a/de.kvl", 12, 100, 150},
        {"en", "de", u"Open the File", u"Die Datei öffnen", "/home/b/de.kvl", 3, 300, 300},
        {"en", "fr", u"Open the file", u"Ouvrir le fichier", "fr.kvl", 7, 200, 200},
        {"en", "de", odd, odd, "odd.kvl", 1, 50, 50},
    };
    EXPECT_EQ(before, expected);

    EXPECT_EQ(sources(candidates(store, EnDe, u"Open the file now", 60)),
              (std::vector<std::string>{"Open the file", "Open the File"}));
    EXPECT_EQ(sources(candidates(store, EnDe, u"OPEN THE FILE", 100)),
              (std::vector<std::string>{"Open the file", "Open the File"}));
    EXPECT_EQ(sources(store.concordance(EnDe, u"DATEI ÖFF", 50)),
              (std::vector<std::string>{"Open the File", "Open the file"}));
    EXPECT_EQ(sources(store.concordance({"en", "fr"}, u"fichier", 50)),
              (std::vector<std::string>{"Open the file"}));
    EXPECT_EQ(store.concordance(EnDe, u"\xd800 text", 50).size(), 1u);
    // The units' identity holds: adding one there already merges its dates.
    EXPECT_EQ(store.add({unit(u"Open the file", u"Datei öffnen", 80),
                         {"en", "de", odd, odd, "x", 1, 60, 60}}),
              (AddCounts{0, 2}));
    EXPECT_EQ(store.remove(EnDe, std::string("/home/a/de.kvl")), 1u);
    EXPECT_EQ(sources(store.concordance(EnDe, u"datei", 50)),
              (std::vector<std::string>{"Open the File"}));
    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{EnDe, 2}, {{"en", "fr"}, 1}}));
    EXPECT_EQ(indexedUnits(path), storedUnits(path));
}

TEST(SqliteMemoryFile, AFileOfANewerVersionIsRefused)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    {
        SqliteMemoryStore store(path);
    }
    execute(path, "PRAGMA user_version = 5");
    try {
        SqliteMemoryStore store(path);
        ADD_FAILURE() << "opened";
    } catch (const Error &error) {
        EXPECT_EQ(error.text(), "The translation memory \"" + path +
                                    "\" was made by a newer version of Verbalis and cannot be "
                                    "used.");
    }
}

// Inside a transaction the postings of added units are written when something reads them or
// at the commit, and are gone with a rollback.
TEST(SqliteMemoryFile, ATransactionsUnitsAreFoundBeforeTheCommitAndGoneAfterARollback)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    SqliteMemoryStore store(path);
    {
        MemoryTransaction transaction(store);
        store.add({unit(u"Open the file", u"Datei öffnen", 100, "a.kvl")});
        store.add({unit(u"Open the file now", u"Datei jetzt öffnen", 200, "b.kvl")});
        EXPECT_EQ(sources(candidates(store, EnDe, u"Open the file", 60)),
                  (std::vector<std::string>{"Open the file", "Open the file now"}));
        store.add({unit(u"Open the folder", u"Ordner öffnen", 300, "a.kvl")});
        EXPECT_EQ(store.remove(EnDe, std::string("a.kvl")), 2u);
        store.add({unit(u"Open the window", u"Fenster öffnen", 400)});
    } // rolled back
    EXPECT_TRUE(store.stats().empty());
    {
        MemoryTransaction transaction(store);
        store.add({unit(u"Open the file", u"Datei öffnen", 100)});
        store.add({unit(u"Open the file now", u"Datei jetzt öffnen", 300)});
        transaction.commit();
    }
    SqliteMemoryStore other(path);
    EXPECT_EQ(sources(candidates(other, EnDe, u"Open the file", 60)),
              (std::vector<std::string>{"Open the file", "Open the file now"}));
}

// A token held by thousands of units keeps its postings in several blocks: units taken out of
// the middle of them, and units added one at a time after an import, are found as they should,
// by a lookup and by the concordance (which takes so many the newest first from the dates).
TEST(SqliteMemoryFile, ATokensPostingsStayRightThroughRemovalsAndSingleAdds)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    SqliteMemoryStore store(path);
    std::vector<MemoryUnit> units;
    for (int i = 0; i < 7000; ++i) {
        const std::string number = std::to_string(i);
        units.push_back(unit(u"Common word " + std::u16string(number.begin(), number.end()),
                             u"Wort", 100, i % 3 == 0 ? "odd.kvl" : "kept.kvl"));
    }
    {
        MemoryTransaction transaction(store);
        store.add(units);
        transaction.commit();
    }
    EXPECT_EQ(store.remove(EnDe, std::string("odd.kvl")), 2334u);
    store.add({unit(u"Common word again", u"Wort", 200)});
    store.add({unit(u"Common word once more", u"Wort", 300)});
    EXPECT_EQ(indexedUnits(path), storedUnits(path));

    std::set<std::string> expected;
    for (int i = 0; i < 7000; ++i)
        if (i % 3 != 0)
            expected.insert("Common word " + std::to_string(i));
    expected.insert("Common word again");
    expected.insert("Common word once more");
    const std::vector<std::string> found = sources(candidates(store, EnDe, u"Common word 7", 60));
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
    EXPECT_EQ(found.size(), expected.size());
    // The counts the plan orders the tokens by.
    const std::vector<std::int64_t> counts =
        store.tokenCounts(EnDe, {static_cast<std::int64_t>(tokenHash(u"common")),
                                 static_cast<std::int64_t>(tokenHash(u"0"))});
    EXPECT_EQ(counts, (std::vector<std::int64_t>{4668, 0}));
    EXPECT_EQ(
        sources(store.concordance(EnDe, u"COMMON WORD", 5)),
        (std::vector<std::string>{"Common word once more", "Common word again", "Common word 6998",
                                  "Common word 6997", "Common word 6995"}));
    EXPECT_EQ(
        sources(store.concordance(EnDe, u"word 699", 3)),
        (std::vector<std::string>{"Common word 6998", "Common word 6997", "Common word 6995"}));
}

// Units added one at a time, as saves add them, are searched at once, and their trigrams go into
// the blocks together once there are many, where they are searched the same.
TEST(SqliteMemoryFile, UnitsAddedOneAtATimeAreSearchedBeforeAndAfterTheyJoinTheIndex)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    SqliteMemoryStore store(path);
    for (int i = 0; i < 1100; ++i) {
        const std::string number = std::to_string(i);
        store.add({unit(u"Saved entry " + std::u16string(number.begin(), number.end()), u"Eintrag",
                        100 + i, i % 2 ? "b.kvl" : "a.kvl")});
        if (i == 10) {
            EXPECT_EQ(sources(store.concordance(EnDe, u"entry 1", 50)),
                      (std::vector<std::string>{"Saved entry 10", "Saved entry 1"}));
        }
    }
    EXPECT_EQ(
        sources(store.concordance(EnDe, u"entry 109", 3)),
        (std::vector<std::string>{"Saved entry 1099", "Saved entry 1098", "Saved entry 1097"}));
    EXPECT_EQ(sources(store.concordance(EnDe, u"entry 10", 2)),
              (std::vector<std::string>{"Saved entry 1099", "Saved entry 1098"}));
    EXPECT_EQ(store.remove(EnDe, std::string("b.kvl")), 550u);
    EXPECT_EQ(
        sources(store.concordance(EnDe, u"entry 109", 3)),
        (std::vector<std::string>{"Saved entry 1098", "Saved entry 1096", "Saved entry 1094"}));
    EXPECT_EQ(indexedUnits(path), storedUnits(path));
}

// An import long enough to have its trigrams made beside it on another thread: what it added is
// searched inside its transaction, gone after a rollback and kept by a commit.
TEST(SqliteMemoryFile, ALongImportsTextsAreSearchedInsideItAndGoneWithARollback)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    SqliteMemoryStore store(path);
    const std::u16string padding(120, u'x');
    std::vector<MemoryUnit> batch;
    const auto import = [&] {
        for (int i = 0; i < 12000; ++i) {
            const std::string number = std::to_string(i);
            batch.push_back(
                unit(u"Line " + std::u16string(number.begin(), number.end()) + u" " + padding,
                     u"Zeile", 100 + i));
            if (batch.size() == 1000) {
                store.add(batch);
                batch.clear();
            }
        }
    };
    {
        MemoryTransaction transaction(store);
        import();
        EXPECT_EQ(sources(store.concordance(EnDe, u"line 11999 ", 5)),
                  (std::vector<std::string>{utf8Of(u"Line 11999 " + padding)}));
        EXPECT_EQ(store.concordance(EnDe, u"line 1", 50).size(), 50u);
    } // rolled back
    {
        MemoryTransaction transaction(store);
        import();
    } // rolled back while its trigrams are still being made
    EXPECT_TRUE(store.concordance(EnDe, u"line", 5).empty());
    EXPECT_TRUE(indexedUnits(path).empty());
    {
        MemoryTransaction transaction(store);
        import();
        transaction.commit();
    }
    EXPECT_EQ(sources(store.concordance(EnDe, u"LINE 5 ", 5)),
              (std::vector<std::string>{utf8Of(u"Line 5 " + padding)}));
    EXPECT_EQ(indexedUnits(path), storedUnits(path));
    EXPECT_EQ(storedUnits(path).size(), 12000u);
}

// A store that has looked a text up sees the units another program added since.
TEST(SqliteMemoryFile, ALookupSeesWhatAnotherProgramAddedSinceTheLast)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    SqliteMemoryStore reader(path);
    SqliteMemoryStore writer(path);
    writer.add({unit(u"Open the file", u"Datei öffnen", 100)});
    EXPECT_EQ(sources(candidates(reader, EnDe, u"Open the file now", 60)),
              (std::vector<std::string>{"Open the file"}));
    writer.add({unit(u"Open the file later", u"Datei später öffnen", 200)});
    EXPECT_EQ(sources(candidates(reader, EnDe, u"Open the file now", 60)),
              (std::vector<std::string>{"Open the file", "Open the file later"}));
    EXPECT_EQ(writer.remove(EnDe, std::string("de.kvl")), 2u);
    EXPECT_TRUE(candidates(reader, EnDe, u"Open the file now", 60).empty());
}

// The -wal and -shm files have the memory file's permissions, also when they were left behind
// with others.
TEST(SqliteMemoryFile, TheWalAndShmFilesHaveTheFilesPermissions)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    SqliteMemoryStore(path).add({unit(u"Open", u"\u00d6ffnen", 1000)});
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    SqliteMemoryStore before(path);
    before.add({unit(u"Close", u"Schlie\u00dfen", 1000)});
    EXPECT_EQ(modeOf(path + "-shm"), 0644);
    // Made private while another store holds the -wal and -shm open: the next store to open
    // the file makes them private too.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    SqliteMemoryStore after(path);
    after.add({unit(u"Quit", u"Beenden", 1000)});
    EXPECT_EQ(modeOf(path + "-wal"), 0600);
    EXPECT_EQ(modeOf(path + "-shm"), 0600);
    EXPECT_EQ(after.stats(), (std::vector<PairCount>{{EnDe, 3}}));
}

// A memory file made read-only leaves a read-only -shm behind; once the file is writable again,
// so is the memory. Root may write to any file, so the test runs as another user then.
TEST(SqliteMemoryFile, AFileMadeReadOnlyAndWritableAgainCanBeWritten)
{
    TempDir dir;
    const std::string folder = dir.file("own");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/memory.sqlite";
    const uid_t nobody = 65534;
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(10);
        try {
            SqliteMemoryStore(path).add({unit(u"Open", u"\u00d6ffnen", 1000)});
            ::chmod(path.c_str(), 0444);
            {
                SqliteMemoryStore readOnly(path);
                if (readOnly.stats() != std::vector<PairCount>{{EnDe, 1}})
                    ::_exit(11);
                if (modeOf(path + "-shm") != 0444)
                    ::_exit(12); // the -shm this test is about was not left
                ::chmod(path.c_str(), 0644);
            }
            SqliteMemoryStore writable(path);
            writable.add({unit(u"Close", u"Schlie\u00dfen", 1000)});
            ::_exit(writable.stats() == std::vector<PairCount>{{EnDe, 2}} ? 0 : 13);
        } catch (...) {
            ::_exit(14);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An add that holds back little before writing (the editor's) writes its postings and trigrams
// in many small pieces: a memory made so answers as one made with the default.
TEST(SqliteMemoryFile, WhatAnAddHoldsBackChangesNothingItAnswers)
{
    TempDir dir;
    const std::vector<std::u16string> words = {u"Open", u"the", u"file",    u"Close", u"window",
                                               u"Save", u"all", u"changes", u"Print", u"page"};
    std::vector<MemoryUnit> units;
    for (int i = 0; i < 3000; ++i) {
        std::u16string source, translation;
        for (int w = 0; w < 2 + i % 4; ++w)
            source += (w ? u" " : u"") + words[(i * 7 + w * 3) % words.size()];
        const std::string number = std::to_string(i % 400);
        source += u" " + std::u16string(number.begin(), number.end());
        translation = u"Übersetzung " + std::u16string(number.begin(), number.end());
        units.push_back(unit(source, translation, 100 + i));
    }
    const auto made = [&](const std::string &name, bool little) {
        const std::string path = dir.file(name);
        auto store = std::make_unique<SqliteMemoryStore>(path);
        if (little)
            store->setHeldBack(5, 40);
        MemoryTransaction transaction(*store);
        for (std::size_t from = 0; from < units.size(); from += 250)
            store->add({units.begin() + from, units.begin() + std::min(from + 250, units.size())});
        transaction.commit();
        EXPECT_EQ(indexedUnits(path), storedUnits(path));
        EXPECT_EQ(storedUnits(path).size(), 400u); // the distinct texts
        return store;
    };
    const auto plain = made("plain.sqlite", false);
    const auto little = made("little.sqlite", true);
    int answered = 0; // texts that have suggestions at all
    for (const std::u16string &text :
         {units[5].source, units[123].source + u" now", units[77].source.substr(0, 10),
          std::u16string(u"Close window 7"), std::u16string(u"the")}) {
        SCOPED_TRACE(utf8Of(text));
        const auto listed = [&](SqliteMemoryStore &store) {
            std::vector<std::string> list;
            for (const Suggestion &s : suggestions(store, EnDe, text, 60, 10))
                list.push_back(std::to_string(s.score) + " " + utf8Of(s.unit.source));
            return list;
        };
        EXPECT_EQ(listed(*little), listed(*plain));
        answered += listed(*plain).empty() ? 0 : 1;
        EXPECT_EQ(sources(little->concordance(EnDe, text, 50)),
                  sources(plain->concordance(EnDe, text, 50)));
    }
    EXPECT_GE(answered, 2);
}
