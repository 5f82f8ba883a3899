// The SQLite store: cached prepared statements, one transaction (or savepoint) per change.
#include "memory/SqliteMemoryStore.h"

#include "document/Error.h"
#include "document/Normalization.h"
#include "document/UserFolders.h"
#include "memory/CandidatePlan.h"
#include "memory/ExactText.h"
#include "memory/MemoryBusy.h"
#include "memory/MemoryTokens.h"
#include "memory/PrivateMemoryFile.h"
#include "memory/SearchFold.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace verbalis
{

namespace
{

constexpr int SchemaVersion = 4;
constexpr int BusyTimeoutMs = 5000;
// A posting is read from a page already at hand; a candidate is a lookup of its row and a score
// (bench_memory).
constexpr std::int64_t PostingsPerCandidate = 50;
// Candidates are read this many rows to a statement.
constexpr int FetchBatch = 64;

// A unit's row holds its small columns first, so that reading its pair, dates and token count
// does not reach the pages of long texts. The unique and key indexes hold 64-bit hashes of the
// texts (unitHash, keyHash) instead of the texts themselves; what a hash finds is compared with
// the texts. The concordance's index is contentless and keeps no positions: it gives the units
// that hold every trigram of the folded text searched for, and the store checks each against
// its texts folded.
constexpr const char *Schema = R"sql(
CREATE TABLE IF NOT EXISTS language_pairs(
    id INTEGER PRIMARY KEY,
    source TEXT NOT NULL,
    target TEXT NOT NULL,
    UNIQUE(source, target));
CREATE TABLE units(
    id INTEGER PRIMARY KEY,
    pair INTEGER NOT NULL,
    added INTEGER NOT NULL,
    used INTEGER NOT NULL,
    tokens INTEGER NOT NULL,
    entry INTEGER NOT NULL,
    text_hash INTEGER NOT NULL,
    key_hash INTEGER NOT NULL,
    source TEXT NOT NULL,
    translation TEXT NOT NULL,
    file TEXT NOT NULL);
CREATE INDEX units_by_text ON units(text_hash);
CREATE INDEX units_by_key ON units(key_hash);
CREATE INDEX units_by_file ON units(pair, file);
CREATE INDEX units_by_date ON units(pair, added);
CREATE TABLE postings(
    pair INTEGER NOT NULL,
    token INTEGER NOT NULL,
    first INTEGER NOT NULL,
    units BLOB NOT NULL,
    PRIMARY KEY(pair, token, first)) WITHOUT ROWID;
CREATE TABLE token_units(
    pair INTEGER NOT NULL,
    token INTEGER NOT NULL,
    units INTEGER NOT NULL,
    PRIMARY KEY(pair, token)) WITHOUT ROWID;
CREATE TABLE text_grams(
    pair INTEGER NOT NULL,
    gram INTEGER NOT NULL,
    first INTEGER NOT NULL,
    units BLOB NOT NULL,
    PRIMARY KEY(pair, gram, first)) WITHOUT ROWID;
CREATE TABLE recent_grams(
    unit INTEGER PRIMARY KEY,
    pair INTEGER NOT NULL,
    grams BLOB NOT NULL);
)sql";

// Versions 1 to 3 kept the texts whole in their unique and key indexes and a trigram index with
// positions (version 1 and 2 over the texts as they are). Their units are copied into the new
// table, ids and all; the postings and the text index are made again from the texts.
constexpr const char *UpgradeFromOld = R"sql(
DROP TRIGGER IF EXISTS units_text_insert;
DROP TRIGGER IF EXISTS units_text_delete;
DROP TABLE IF EXISTS units_text;
DROP TABLE IF EXISTS postings;
DROP TABLE IF EXISTS token_units;
DROP TABLE IF EXISTS text_grams;
DROP TABLE IF EXISTS recent_grams;
DROP INDEX IF EXISTS units_by_key;
DROP INDEX IF EXISTS units_by_file;
DROP INDEX IF EXISTS units_dates;
ALTER TABLE units RENAME TO units_old;
)sql";

constexpr const char *CopyOldUnits = R"sql(
INSERT INTO units(id, pair, added, used, tokens, entry, text_hash, key_hash, source, translation,
                  file)
    SELECT id, pair, added, used, token_count(source), entry, unit_hash(pair, source, translation),
           key_hash(pair, source), source, translation, file
    FROM units_old ORDER BY id;
DROP TABLE units_old;
)sql";

// One unit's token, as the postings hold it.
struct Posting {
    std::int64_t pair, token, unit;

    auto operator<=>(const Posting &) const = default;
};

// A trigram's posting, smaller: an import holds millions of them.
struct GramPosting {
    std::int64_t token; // the trigram
    std::uint32_t pair, unit;

    auto operator<=>(const GramPosting &) const = default;
};

// A unit's texts for the text index.
struct GramUnit {
    std::uint32_t pair, unit;
    std::u16string source, translation;
};

// A unit's id as a trigram's posting holds it; the file's ids come one after the other from 1.
std::uint32_t gramUnit(std::int64_t id)
{
    if (id <= 0 || id > std::int64_t(UINT32_MAX))
        throw Error("The translation memory holds more units than it can index.");
    return static_cast<std::uint32_t>(id);
}

// Postings held back inside an open transaction before they are written, sorted, at once:
// about 24 MB of tokens'; for the trigrams, the texts of about a million characters (their
// trigrams then sorted beside the units added after them: about 16 MB).
constexpr std::size_t PendingPostingsLimit = std::size_t(1) << 20;
constexpr std::size_t PendingGramsLimit = std::size_t(1) << 20; // characters of texts

// The columns every unit query selects, in this order.
#define UNIT_COLUMNS "u.id, u.source, u.translation, u.file, u.entry, u.added, u.used"

// 64-bit FNV-1a over the code units, each text ended by a value no code unit has, and mixed at
// the end (the finaliser of splitmix64) so that every bit of the key depends on every unit.
class TextHasher
{
public:
    explicit TextHasher(std::int64_t pair) { add(static_cast<std::uint64_t>(pair)); }
    TextHasher &text(std::u16string_view text)
    {
        for (char16_t c : text)
            add(c);
        add(0x10000);
        return *this;
    }
    std::int64_t value() const
    {
        std::uint64_t h = m_hash;
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
        return static_cast<std::int64_t>(h ^ (h >> 31));
    }

private:
    void add(std::uint64_t value)
    {
        m_hash ^= value;
        m_hash *= 0x100000001b3ULL;
    }

    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

// The unique index's key: the pair, the source text and the translation.
std::int64_t unitHash(std::int64_t pair, std::u16string_view source,
                      std::u16string_view translation)
{
    return TextHasher(pair).text(source).text(translation).value();
}

// The key index's: the pair and the source text's folded key (foldedKey, MemoryTokens.h).
std::int64_t keyHash(std::int64_t pair, std::u16string_view key)
{
    return TextHasher(pair).text(key).value();
}

} // namespace

struct SqliteMemoryStore::Impl {
    std::string path;
    sqlite3 *db = nullptr;
    std::unordered_map<const char *, sqlite3_stmt *> statements; // by the SQL text's address
    bool inTransaction = false;
    // The postings of units added in the open transaction and not yet written: a token's page
    // is then visited once for many units instead of once a unit.
    std::vector<Posting> pendingPostings;
    // The texts whose trigrams are to be indexed, by pair and unit, and their length.
    std::vector<GramUnit> pendingGrams;
    std::size_t pendingGramChars = 0;
    std::size_t postingsLimit = PendingPostingsLimit; // setHeldBack
    std::size_t gramsLimit = PendingGramsLimit;
    // The trigrams' postings of an import's batch before, sorted on another thread while the
    // units after them are added.
    std::future<std::vector<GramPosting>> sortedGrams;
    // Tokens' postings read lately, by pair and token, while the file is as it was when they
    // were read: a lookup asks again at lower scores, and the texts of a pre-translation share
    // many tokens. Emptied by every change, this program's (a write) or another's (the file's
    // data_version), and when it holds too many.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::int64_t>> postingsCache;
    std::size_t cachedPostings = 0;
    std::int64_t cacheVersion = -1;

    void forgetPostings()
    {
        postingsCache.clear();
        cachedPostings = 0;
        cacheVersion = -1;
    }

    // Statements are finalized before the connection closes. This also runs when the constructor
    // fails, and closing a null connection does nothing.
    ~Impl()
    {
        for (auto &[sql, statement] : statements)
            sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }

    [[noreturn]] void fail(const std::string &doing, int code)
    {
        std::string why;
        switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw MemoryBusy("The translation memory \"" + path + "\" cannot be " + doing +
                             ": it is " + MemoryBusy::Reason + ".");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            why = "the file is damaged";
            break;
        default:
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        }
        throw Error("The translation memory \"" + path + "\" cannot be " + doing + ": " + why +
                    ".");
    }

    // Runs several statements in one string, as the schema needs, and doesn't cache them.
    void exec(const char *sql, const char *doing)
    {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(doing, rc);
    }

    // For undoing after a failure: the first error is the one reported.
    void execQuietly(const char *sql) noexcept { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Compiles a text on first use and returns the same statement afterwards. Two Query objects
    // alive at once with the same SQL would therefore share one statement and disturb each other's
    // rows and bindings.
    sqlite3_stmt *prepare(const char *sql)
    {
        const auto found = statements.find(sql);
        if (found != statements.end())
            return found->second;
        sqlite3_stmt *statement = nullptr;
        const int rc =
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK)
            fail("read", rc);
        statements.emplace(sql, statement);
        return statement;
    }
};

namespace
{

using Impl = SqliteMemoryStore::Impl;

// One use of a cached statement: bound, stepped, and reset when it ends.
class Query
{
public:
    Query(Impl &impl, const char *sql) : m_impl(impl), m_statement(impl.prepare(sql)) {}
    // The reset ends the statement's hold on the database, so that it doesn't keep a read open
    // between uses. Clearing the bindings puts parameters back to NULL, which forEachUnit relies
    // on for a filter that isn't given.
    ~Query()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    // A copy would reset the shared statement while the other object still used it.
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Query &integer(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }
    Query &text(int index, std::string_view value)
    {
        check(sqlite3_bind_text(m_statement, index, value.data() ? value.data() : "",
                                static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // SQLite's own conversion of UTF-16 joins a lone high surrogate with the unit after it and
    // reads U+FFFE and U+FFFF back as U+FFFD: the texts are converted here, exactly.
    Query &text(int index, std::u16string_view value)
    {
        const std::string bytes = exactUtf8(value);
        check(sqlite3_bind_text(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }

    Query &blob(int index, std::string_view bytes)
    {
        check(sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }

    // True for a row, false at the end.
    bool step()
    {
        // A statement that returns no rows, such as an INSERT, does its whole work in this one
        // call and gives false.
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_impl.fail(sqlite3_stmt_readonly(m_statement) ? "read" : "changed", rc);
        return false;
    }

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return data ? std::string(data, sqlite3_column_bytes(m_statement, column)) : std::string();
    }
    std::string_view blob(int column) const
    {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return data ? std::string_view(data, sqlite3_column_bytes(m_statement, column))
                    : std::string_view();
    }
    std::u16string text16(int column) const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return data ? exactUtf16(std::string_view(data, sqlite3_column_bytes(m_statement, column)))
                    : std::u16string();
    }

    // A unit from the columns UNIT_COLUMNS, in the given languages.
    MemoryUnit unit(const LanguagePair &languages) const
    {
        // The numbers follow the order of UNIT_COLUMNS, where 0 is the id; a change there must be
        // made here and in forEachUnit.
        return MemoryUnit{languages.source, languages.target, text16(1),
                          text16(2),        text(3),          static_cast<int>(integer(4)),
                          integer(5),       integer(6)};
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            m_impl.fail("read", rc);
    }

    Impl &m_impl;
    // Borrowed from the cache, which finalizes it.
    sqlite3_stmt *m_statement;
};

// A change made whole or not at all: its own transaction, or a savepoint inside the caller's.
// A transaction of its own takes the write lock at once, so that two writers wait for each
// other instead of failing.
class WriteScope
{
public:
    explicit WriteScope(Impl &impl) : m_impl(impl), m_nested(impl.inTransaction)
    {
        m_impl.forgetPostings();
        m_impl.exec(m_nested ? "SAVEPOINT memory_write" : "BEGIN IMMEDIATE", "changed");
    }
    ~WriteScope()
    {
        if (m_done)
            return;
        if (m_nested)
            m_impl.execQuietly("ROLLBACK TO memory_write; RELEASE memory_write");
        else
            m_impl.execQuietly("ROLLBACK");
    }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    void done()
    {
        // m_done is set only after this succeeds, so a failed COMMIT still ends in the
        // destructor's rollback.
        m_impl.exec(m_nested ? "RELEASE memory_write" : "COMMIT", "changed");
        m_done = true;
    }

private:
    Impl &m_impl;
    bool m_nested;
    bool m_done = false;
};

// A lookup's queries read one snapshot, in one read transaction unless the caller's is open:
// a statement outside one takes and releases the file's locks each time.
class ReadScope
{
public:
    // Autocommit is off while a transaction is open on the connection, whoever began it, so this
    // sees more than inTransaction would.
    explicit ReadScope(Impl &impl) : m_impl(impl), m_own(sqlite3_get_autocommit(impl.db) != 0)
    {
        if (m_own)
            m_impl.exec("BEGIN", "read");
    }
    ~ReadScope()
    {
        // Nothing was written, so the COMMIT only ends the snapshot.
        if (m_own)
            m_impl.execQuietly("COMMIT");
    }
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    Impl &m_impl;
    bool m_own;
};

// Gives no value for a pair not stored yet. Tags are compared exactly, so "en" and "en-US" are two
// pairs.
std::optional<std::int64_t> findPair(Impl &impl, const LanguagePair &languages)
{
    Query query(impl, "SELECT id FROM language_pairs WHERE source = ? AND target = ?");
    query.text(1, languages.source).text(2, languages.target);
    if (!query.step())
        return std::nullopt;
    return query.integer(0);
}

// Called inside a WriteScope, so no other writer can add the same pair between the search and the
// INSERT.
std::int64_t makePair(Impl &impl, const LanguagePair &languages)
{
    if (const std::optional<std::int64_t> id = findPair(impl, languages))
        return *id;
    Query query(impl, "INSERT INTO language_pairs(source, target) VALUES (?, ?)");
    query.text(1, languages.source).text(2, languages.target).step();
    return sqlite3_last_insert_rowid(impl.db);
}

// The id of the unit of the pair with these texts, found through its hash.
std::optional<std::int64_t> findUnit(Impl &impl, std::int64_t hash, std::int64_t pair,
                                     std::u16string_view source, std::u16string_view translation)
{
    Query query(impl, "SELECT id, pair, source, translation FROM units WHERE text_hash = ?");
    query.integer(1, hash);
    while (query.step())
        if (query.integer(1) == pair && query.text16(2) == source && query.text16(3) == translation)
            return query.integer(0);
    return std::nullopt;
}

// A statement reading the units of up to FetchBatch ids (?1 to ?FetchBatch) whose token count
// lies between ?FetchBatch+1 and ?FetchBatch+2.
const char *fetchUnitsSql()
{
    static const std::string sql = [] {
        std::string text = "SELECT " UNIT_COLUMNS " FROM units u WHERE u.id IN (";
        for (int i = 1; i <= FetchBatch; ++i)
            text += (i > 1 ? ", ?" : "?") + std::to_string(i);
        text += ") AND u.tokens BETWEEN ?" + std::to_string(FetchBatch + 1) + " AND ?" +
                std::to_string(FetchBatch + 2);
        return text;
    }();
    return sql.c_str();
}

// The dates of up to FetchBatch ids (?1 to ?FetchBatch).
const char *datesSql()
{
    static const std::string sql = [] {
        std::string text = "SELECT id, added FROM units WHERE id IN (";
        for (int i = 1; i <= FetchBatch; ++i)
            text += (i > 1 ? ", ?" : "?") + std::to_string(i);
        return text + ")";
    }();
    return sql.c_str();
}

// Reads the units of the ids (FetchBatch to a statement, never one a unit) within the token
// counts, handing each to take, with its id, in the order of ids, while take returns true.
template <class Take>
void fetchUnits(Impl &impl, const LanguagePair &languages, const std::vector<std::int64_t> &ids,
                std::int64_t leastTokens, std::int64_t mostTokens, Take &&take)
{
    std::vector<std::pair<std::int64_t, MemoryUnit>> batch;
    for (std::size_t from = 0; from < ids.size(); from += FetchBatch) {
        const std::size_t to = std::min(ids.size(), from + FetchBatch);
        Query query(impl, fetchUnitsSql());
        for (int i = 0; i < FetchBatch; ++i)
            query.integer(i + 1, ids[std::min(from + std::size_t(i), to - 1)]);
        query.integer(FetchBatch + 1, leastTokens).integer(FetchBatch + 2, mostTokens);
        batch.clear();
        while (query.step())
            batch.emplace_back(query.integer(0), query.unit(languages));
        for (std::size_t i = from; i < to; ++i) {
            const auto row = std::find_if(batch.begin(), batch.end(),
                                          [&](const auto &read) { return read.first == ids[i]; });
            if (row != batch.end() && !take(row->first, std::move(row->second)))
                return;
        }
    }
}

// A token's postings are kept in blocks: a row holds the first unit's id and the ids after it,
// ascending, as the differences between them in variable-length integers (seven bits a byte),
// at most BlockBytes of them so that a row stays on its page. An import writes a block for each
// token of a batch at once; a few units added join the token's last block.
constexpr std::size_t BlockBytes = 900;

void appendVarint(std::string &bytes, std::uint64_t value)
{
    while (value >= 0x80) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes += static_cast<char>(value);
}

// The ids of a block, appended to ids.
void decodeBlock(std::int64_t first, std::string_view bytes, std::vector<std::int64_t> &ids)
{
    ids.push_back(first);
    std::uint64_t value = 0;
    int shift = 0;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte & 0x80) {
            shift += 7;
            continue;
        }
        ids.push_back(ids.back() + static_cast<std::int64_t>(value));
        value = 0;
        shift = 0;
    }
}

std::string encodeBlock(const std::int64_t *ids, std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 1; i < count; ++i)
        appendVarint(bytes, static_cast<std::uint64_t>(ids[i] - ids[i - 1]));
    return bytes;
}

// The statements of a table of blocks: the token postings, or the text index's trigrams.
struct BlockTable {
    const char *insert, *last, *update, *read, *find, *remove;
};

#define BLOCK_TABLE(table, key)                                                                    \
    BlockTable                                                                                     \
    {                                                                                              \
        "INSERT INTO " table "(pair, " key ", first, units) VALUES (?, ?, ?, ?)",                  \
            "SELECT first, units FROM " table " WHERE pair = ? AND " key " = ? "                   \
            "ORDER BY first DESC LIMIT 1",                                                         \
            "UPDATE " table " SET units = ? WHERE pair = ? AND " key " = ? AND first = ?",         \
            "SELECT first, units FROM " table " WHERE pair = ? AND " key " = ?",                   \
            "SELECT first, units FROM " table " WHERE pair = ? AND " key " = ? AND first <= ? "    \
            "ORDER BY first DESC LIMIT 1",                                                         \
            "DELETE FROM " table " WHERE pair = ? AND " key " = ? AND first = ?"                   \
    }
const BlockTable PostingBlocks = BLOCK_TABLE("postings", "token");
const BlockTable GramBlocks = BLOCK_TABLE("text_grams", "gram");

void insertBlock(Impl &impl, const BlockTable &table, std::int64_t pair, std::int64_t token,
                 const std::int64_t *ids, std::size_t count)
{
    Query(impl, table.insert)
        .integer(1, pair)
        .integer(2, token)
        .integer(3, ids[0])
        .blob(4, encodeBlock(ids, count))
        .step();
}

// Writes the ids (ascending) of a token as blocks; with join, the first of them go into the
// token's last block when they come after it and it has room.
void writeBlocks(Impl &impl, const BlockTable &table, std::int64_t pair, std::int64_t token,
                 std::vector<std::int64_t> &ids, bool join)
{
    std::size_t from = 0;
    if (join) {
        Query last(impl, table.last);
        last.integer(1, pair).integer(2, token);
        if (last.step() && last.blob(1).size() < BlockBytes) {
            std::vector<std::int64_t> held;
            decodeBlock(last.integer(0), last.blob(1), held);
            if (held.back() < ids.front()) {
                held.insert(held.end(), ids.begin(), ids.end());
                std::string bytes = encodeBlock(held.data(), held.size());
                if (bytes.size() <= BlockBytes) {
                    Query(impl, table.update)
                        .blob(1, bytes)
                        .integer(2, pair)
                        .integer(3, token)
                        .integer(4, held.front())
                        .step();
                    return;
                }
            }
        }
    }
    // Blocks of as many ids as fit.
    while (from < ids.size()) {
        std::size_t to = from + 1, bytes = 0;
        while (to < ids.size()) {
            std::uint64_t delta = static_cast<std::uint64_t>(ids[to] - ids[to - 1]);
            std::size_t length = 1;
            while (delta >= 0x80) {
                delta >>= 7;
                ++length;
            }
            if (bytes + length > BlockBytes)
                break;
            bytes += length;
            ++to;
        }
        insertBlock(impl, table, pair, token, ids.data() + from, to - from);
        from = to;
    }
}

// The ids of the units of the pair holding the token, ascending.
std::vector<std::int64_t> readBlocks(Impl &impl, const BlockTable &table, std::int64_t pair,
                                     std::int64_t token)
{
    std::vector<std::int64_t> ids;
    Query query(impl, table.read);
    query.integer(1, pair).integer(2, token);
    while (query.step())
        decodeBlock(query.integer(0), query.blob(1), ids);
    if (!std::is_sorted(ids.begin(), ids.end())) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    return ids;
}

// The most postings kept read (8 bytes each).
constexpr std::size_t CachedPostingsLimit = std::size_t(4) << 20;

// The postings of the token, read again only when the file has changed since (inside a read
// transaction, which keeps the data_version it began with).
const std::vector<std::int64_t> &tokenPostings(Impl &impl, std::int64_t pair, std::int64_t token)
{
    Query version(impl, "PRAGMA data_version");
    const std::int64_t current = version.step() ? version.integer(0) : -1;
    if (current != impl.cacheVersion) {
        impl.forgetPostings();
        impl.cacheVersion = current;
    }
    const auto found = impl.postingsCache.find({pair, token});
    if (found != impl.postingsCache.end())
        return found->second;
    std::vector<std::int64_t> ids = readBlocks(impl, PostingBlocks, pair, token);
    if (impl.cachedPostings + ids.size() > CachedPostingsLimit) {
        impl.postingsCache.clear();
        impl.cachedPostings = 0;
    }
    impl.cachedPostings += ids.size();
    return impl.postingsCache.emplace(std::pair(pair, token), std::move(ids)).first->second;
}

// The trigrams of a folded text, each its three characters (code points, a lone surrogate as
// its unit) in one integer of 21 bits a character, distinct and sorted.
std::vector<std::int64_t> textGrams(std::u16string_view folded)
{
    std::vector<std::int64_t> characters;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        std::int64_t c = folded[i];
        if ((c & 0xFC00) == 0xD800 && i + 1 < folded.size() && (folded[i + 1] & 0xFC00) == 0xDC00)
            c = 0x10000 + ((c - 0xD800) << 10) + (folded[++i] - 0xDC00);
        characters.push_back(c);
    }
    std::vector<std::int64_t> grams;
    for (std::size_t i = 0; i + 2 < characters.size(); ++i)
        grams.push_back(characters[i] << 42 | characters[i + 1] << 21 | characters[i + 2]);
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

// The trigrams of a unit's texts, folded, for the text index.
std::vector<std::int64_t> unitGrams(std::u16string_view source, std::u16string_view translation)
{
    std::vector<std::int64_t> grams = textGrams(searchFolded(source));
    const std::vector<std::int64_t> more = textGrams(searchFolded(translation));
    grams.insert(grams.end(), more.begin(), more.end());
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

template <class P> void sortPostings(std::vector<P> &postings)
{
    std::sort(postings.begin(), postings.end(), [](const P &a, const P &b) {
        if (a.pair != b.pair)
            return a.pair < b.pair;
        return a.token != b.token ? a.token < b.token : a.unit < b.unit;
    });
}

// Writes the postings of a table of blocks, sorting them first; for the token postings, adds
// them to the counts of units per token.
template <class P>
void writePostings(Impl &impl, const BlockTable &table, std::vector<P> &postings,
                   bool sorted = false)
{
    if (!sorted)
        sortPostings(postings);
    postings.erase(std::unique(postings.begin(), postings.end()), postings.end());
    // A few postings (a save's units) join their keys' last blocks; a batch of an import makes
    // blocks of its own.
    const bool join = postings.size() < 4096;
    std::vector<std::int64_t> ids;
    for (std::size_t from = 0; from < postings.size();) {
        const P &head = postings[from];
        ids.clear();
        std::size_t to = from;
        for (; to < postings.size() && postings[to].pair == head.pair &&
               postings[to].token == head.token;
             ++to)
            ids.push_back(postings[to].unit);
        writeBlocks(impl, table, head.pair, head.token, ids, join);
        if (&table == &PostingBlocks)
            Query(impl, "INSERT INTO token_units(pair, token, units) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT(pair, token) DO UPDATE SET units = units + ?3")
                .integer(1, head.pair)
                .integer(2, head.token)
                .integer(3, static_cast<std::int64_t>(ids.size()))
                .step();
        from = to;
    }
}

// The trigrams' postings of the units' texts, sorted.
std::vector<GramPosting> gramPostings(const std::vector<GramUnit> &units)
{
    std::vector<GramPosting> grams;
    std::size_t most = 0; // a text of n characters has at most n - 2 trigrams
    for (const GramUnit &unit : units)
        most += unit.source.size() + unit.translation.size();
    grams.reserve(most);
    for (const GramUnit &unit : units)
        for (std::int64_t gram : unitGrams(unit.source, unit.translation))
            grams.push_back({gram, unit.pair, unit.unit});
    sortPostings(grams);
    return grams;
}

// Units added a few at a time (a save's) keep their trigrams in a row of their own, a page
// written instead of one for each trigram's block; once there are RecentGramsLimit of them,
// they go into the blocks together.
constexpr std::size_t FewGramUnits = 256;
constexpr std::int64_t RecentGramsLimit = 1024;

// A sorted list of trigrams as variable-length differences, the first from zero.
std::string encodeGrams(const std::vector<std::int64_t> &grams)
{
    std::string bytes;
    std::int64_t before = 0;
    for (std::int64_t gram : grams) {
        appendVarint(bytes, static_cast<std::uint64_t>(gram - before));
        before = gram;
    }
    return bytes;
}

std::vector<std::int64_t> decodeGrams(std::string_view bytes)
{
    std::vector<std::int64_t> grams;
    decodeBlock(0, bytes, grams);
    grams.erase(grams.begin()); // the zero it began from
    return grams;
}

// Moves the recent units' trigrams into the blocks.
void foldRecentGrams(Impl &impl)
{
    std::vector<GramPosting> grams;
    {
        Query query(impl, "SELECT unit, pair, grams FROM recent_grams");
        while (query.step())
            for (std::int64_t gram : decodeGrams(query.blob(2)))
                grams.push_back({gram, static_cast<std::uint32_t>(query.integer(1)),
                                 gramUnit(query.integer(0))});
    }
    writePostings(impl, GramBlocks, grams);
    Query(impl, "DELETE FROM recent_grams").step();
}

void writeGrams(Impl &impl, const std::vector<GramUnit> &units)
{
    if (units.size() >= FewGramUnits) {
        std::vector<GramPosting> grams = gramPostings(units);
        writePostings(impl, GramBlocks, grams, true);
        return;
    }
    if (units.empty())
        return;
    for (const GramUnit &unit : units)
        Query(impl, "INSERT INTO recent_grams(unit, pair, grams) VALUES (?, ?, ?)")
            .integer(1, unit.unit)
            .integer(2, unit.pair)
            .blob(3, encodeGrams(unitGrams(unit.source, unit.translation)))
            .step();
    Query count(impl, "SELECT count(*) FROM recent_grams");
    if (count.step() && count.integer(0) >= RecentGramsLimit)
        foldRecentGrams(impl);
}

// Writes the trigrams' postings sorted on the side, if there are any.
void writeSortedGrams(Impl &impl)
{
    if (!impl.sortedGrams.valid())
        return;
    std::vector<GramPosting> grams = impl.sortedGrams.get();
    writePostings(impl, GramBlocks, grams, true);
}

// Writes what the open transaction holds back, before anything reads the postings.
void writePendingPostings(Impl &impl)
{
    if (impl.pendingPostings.empty() && impl.pendingGrams.empty() && !impl.sortedGrams.valid())
        return;
    WriteScope write(impl);
    writeSortedGrams(impl);
    writePostings(impl, PostingBlocks, impl.pendingPostings);
    writeGrams(impl, impl.pendingGrams);
    write.done();
    impl.pendingPostings.clear();
    impl.pendingGrams.clear();
    impl.pendingGramChars = 0;
}

// Takes the unit out of the blocks of the keys.
void removeFromBlocks(Impl &impl, const BlockTable &table, std::int64_t pair, std::int64_t unit,
                      const std::vector<std::int64_t> &keys)
{
    for (std::int64_t key : keys) {
        std::int64_t first = 0;
        std::vector<std::int64_t> ids;
        {
            Query block(impl, table.find);
            block.integer(1, pair).integer(2, key).integer(3, unit);
            if (!block.step())
                continue;
            first = block.integer(0);
            decodeBlock(first, block.blob(1), ids);
        }
        const auto found = std::find(ids.begin(), ids.end(), unit);
        if (found == ids.end())
            continue;
        ids.erase(found);
        Query(impl, table.remove).integer(1, pair).integer(2, key).integer(3, first).step();
        if (!ids.empty())
            insertBlock(impl, table, pair, key, ids.data(), ids.size());
        if (&table == &PostingBlocks)
            Query(impl, "UPDATE token_units SET units = units - 1 WHERE pair = ? AND token = ?")
                .integer(1, pair)
                .integer(2, key)
                .step();
    }
}

// A text argument of a function the store defines, as the units the store wrote.
std::u16string argumentText(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const std::size_t length = static_cast<std::size_t>(sqlite3_value_bytes(value));
    return exactUtf16(std::string_view(text ? text : "", text ? length : 0));
}

// Runs body, turning what it throws into the function's error.
template <class Body> void functionResult(sqlite3_context *context, Body &&body)
{
    try {
        body();
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception &error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// The functions the upgrade computes the new columns with, the texts taken as they are stored
// (in Normalization Form C).
// unit_hash(pair, source, translation)
void unitHashFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    functionResult(context, [&] {
        sqlite3_result_int64(context,
                             unitHash(sqlite3_value_int64(arguments[0]), argumentText(arguments[1]),
                                      argumentText(arguments[2])));
    });
}

// key_hash(pair, source)
void keyHashFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    functionResult(context, [&] {
        sqlite3_result_int64(context, keyHash(sqlite3_value_int64(arguments[0]),
                                              foldedKey(argumentText(arguments[1]))));
    });
}

// token_count(source)
void tokenCountFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    functionResult(context, [&] {
        sqlite3_result_int64(
            context, static_cast<std::int64_t>(memoryTokens(argumentText(arguments[0])).size()));
    });
}

// SQLite makes the -wal and -shm files with the memory file's permissions, but finds older
// ones as they are: a -shm left read-only while the file was would refuse every write once it
// is writable again, and one left readable by others would stay so. Those of the user's own
// are given the file's permissions before SQLite opens them.
void matchCompanionModes(const std::string &path)
{
    struct stat file;
    if (::stat(path.c_str(), &file) != 0)
        return;
    const mode_t mode = file.st_mode & 07777;
    for (const char *suffix : {"-wal", "-shm"}) {
        const std::string companion = path + suffix;
        struct stat found;
        if (::lstat(companion.c_str(), &found) == 0 && S_ISREG(found.st_mode) &&
            found.st_uid == ::geteuid() && (found.st_mode & 07777) != mode)
            ::fchmodat(AT_FDCWD, companion.c_str(), mode, AT_SYMLINK_NOFOLLOW);
    }
}

// SQLite gives 0 for a new file, which the constructor takes as "no tables yet".
int schemaVersion(Impl &impl)
{
    Query query(impl, "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

// Fills the postings and the text index of a file's units again, from their texts: what the
// upgrade does once the units are copied.
void indexEveryUnit(Impl &impl)
{
    std::vector<Posting> postings;
    std::vector<GramUnit> texts;
    std::size_t characters = 0;
    Query query(impl, "SELECT id, pair, source, translation FROM units ORDER BY id");
    while (query.step()) {
        const std::int64_t id = query.integer(0);
        const std::int64_t pair = query.integer(1);
        const std::u16string source = query.text16(2);
        for (std::int64_t hash : distinctTokenHashes(memoryTokens(source)))
            postings.push_back({pair, hash, id});
        texts.push_back({static_cast<std::uint32_t>(pair), gramUnit(id), source, query.text16(3)});
        characters += texts.back().source.size() + texts.back().translation.size();
        if (postings.size() >= PendingPostingsLimit) {
            writePostings(impl, PostingBlocks, postings);
            postings.clear();
        }
        if (characters >= PendingGramsLimit) {
            writeGrams(impl, texts);
            texts.clear();
            characters = 0;
        }
    }
    writePostings(impl, PostingBlocks, postings);
    writeGrams(impl, texts);
}

void defineFunctions(sqlite3 *db)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    sqlite3_create_function_v2(db, "unit_hash", 3, flags, nullptr, unitHashFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "key_hash", 2, flags, nullptr, keyHashFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "token_count", 1, flags, nullptr, tokenCountFunction, nullptr,
                               nullptr, nullptr);
}

} // namespace

SqliteMemoryStore::SqliteMemoryStore(const std::string &path) : m_impl(std::make_unique<Impl>())
{
    Impl &impl = *m_impl;
    impl.path = path;
    const int rc = sqlite3_open_v2(path.c_str(), &impl.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        impl.fail("opened", rc);
    matchCompanionModes(path);
    sqlite3_extended_result_codes(impl.db, 1);
    sqlite3_busy_timeout(impl.db, BusyTimeoutMs);
    // Pages of 8 KiB for a new file (an existing one keeps its own): an import of a million
    // units writes fewer of them, about a tenth faster than with 4 KiB, while a lookup or a
    // save's add reads and writes little more (16 KiB made them markedly slower).
    impl.exec("PRAGMA page_size = 8192", "opened");
    impl.exec("PRAGMA journal_mode = WAL", "opened");
    impl.exec("PRAGMA synchronous = NORMAL", "opened");
    impl.exec("PRAGMA cache_size = -65536", "opened");
    defineFunctions(impl.db);
    const int version = schemaVersion(impl);
    if (version > SchemaVersion)
        throw Error("The translation memory \"" + path +
                    "\" was made by a newer version of Verbalis and cannot be used.");
    if (version < SchemaVersion) {
        // One transaction: an upgrade that fails leaves the file as it was.
        WriteScope write(impl);
        // Read again inside the write lock: another program may have done it meanwhile.
        const int current = schemaVersion(impl);
        if (current > 0 && current < SchemaVersion)
            impl.exec(UpgradeFromOld, "upgraded");
        if (current < SchemaVersion) {
            impl.exec(Schema, current == 0 ? "created" : "upgraded");
            if (current > 0) {
                impl.exec(CopyOldUnits, "upgraded");
                indexEveryUnit(impl);
            }
            impl.exec("PRAGMA user_version = 4", current == 0 ? "created" : "upgraded");
        }
        write.done();
        // The old tables' pages are given back (a few seconds at a million units); when another
        // program holds the file, they stay free inside it, which is only space.
        if (current > 0 && current < SchemaVersion)
            impl.execQuietly("VACUUM");
    }
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
SqliteMemoryStore::~SqliteMemoryStore() = default;

const std::string &SqliteMemoryStore::path() const
{
    return m_impl->path;
}

void SqliteMemoryStore::setCacheSize(std::size_t kibibytes)
{
    const std::string pragma = "PRAGMA cache_size = -" + std::to_string(kibibytes);
    m_impl->exec(pragma.c_str(), "opened");
}

void SqliteMemoryStore::setHeldBack(std::size_t postings, std::size_t characters)
{
    m_impl->postingsLimit = std::max<std::size_t>(postings, 1);
    m_impl->gramsLimit = std::max<std::size_t>(characters, 1);
}

AddCounts SqliteMemoryStore::add(const std::vector<MemoryUnit> &units, ExistingUnits existing)
{
    Impl &impl = *m_impl;
    AddCounts counts;
    WriteScope write(impl);
    std::map<std::pair<std::string, std::string>, std::int64_t> pairs;
    std::vector<Posting> postings; // the new units'
    std::vector<GramUnit> texts;
    for (const MemoryUnit &unit : units) {
        auto [found, isNew] = pairs.emplace(std::pair(unit.sourceLanguage, unit.targetLanguage), 0);
        if (isNew)
            found->second = makePair(impl, {unit.sourceLanguage, unit.targetLanguage});
        const std::int64_t pair = found->second;
        std::u16string source = normalized(unit.source);
        std::u16string translation = normalized(unit.translation);
        const std::int64_t hash = unitHash(pair, source, translation);
        if (const std::optional<std::int64_t> id =
                findUnit(impl, hash, pair, source, translation)) {
            if (existing == ExistingUnits::MergeDates)
                Query(impl, "UPDATE units SET "
                            "added = CASE WHEN ?2 > 0 AND (added = 0 OR ?2 < added) "
                            "THEN ?2 ELSE added END, "
                            "used = max(used, ?3) WHERE id = ?1")
                    .integer(1, *id)
                    .integer(2, unit.added)
                    .integer(3, unit.lastUsed)
                    .step();
            ++counts.updated;
            continue;
        }
        const std::vector<Token> tokens = memoryTokens(source);
        Query(impl, "INSERT INTO units(pair, added, used, tokens, entry, text_hash, key_hash, "
                    "source, translation, file) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .integer(1, pair)
            .integer(2, unit.added)
            .integer(3, unit.lastUsed)
            .integer(4, static_cast<std::int64_t>(tokens.size()))
            .integer(5, unit.index)
            .integer(6, hash)
            .integer(7, keyHash(pair, foldedKey(source)))
            .text(8, source)
            .text(9, translation)
            .text(10, unit.file)
            .step();
        const std::int64_t id = sqlite3_last_insert_rowid(impl.db);
        texts.push_back({static_cast<std::uint32_t>(pair), gramUnit(id), std::move(source),
                         std::move(translation)});
        for (std::int64_t token : distinctTokenHashes(tokens))
            postings.push_back({pair, token, id});
        ++counts.added;
    }
    if (impl.inTransaction) {
        write.done();
        if (impl.pendingPostings.capacity() < impl.postingsLimit)
            impl.pendingPostings.reserve(impl.postingsLimit + (impl.postingsLimit >> 2));
        impl.pendingPostings.insert(impl.pendingPostings.end(), postings.begin(), postings.end());
        for (GramUnit &text : texts) {
            impl.pendingGramChars += text.source.size() + text.translation.size();
            impl.pendingGrams.push_back(std::move(text));
        }
        if (impl.pendingPostings.size() >= impl.postingsLimit) {
            WriteScope flush(impl);
            writePostings(impl, PostingBlocks, impl.pendingPostings);
            flush.done();
            impl.pendingPostings.clear();
        }
        if (impl.pendingGramChars >= impl.gramsLimit) {
            // The trigrams of the texts before are written, and those of these made and sorted
            // on another thread beside the next units' adds.
            WriteScope flush(impl);
            writeSortedGrams(impl);
            flush.done();
            impl.sortedGrams =
                std::async(std::launch::async,
                           [texts = std::move(impl.pendingGrams)] { return gramPostings(texts); });
            impl.pendingGrams = {};
            impl.pendingGramChars = 0;
        }
        return counts;
    }
    // Held back postings stay held until they are written for good: the savepoint may yet
    // take the rows back.
    writeSortedGrams(impl);
    writePostings(impl, PostingBlocks, impl.pendingPostings);
    writePostings(impl, PostingBlocks, postings);
    writeGrams(impl, impl.pendingGrams);
    writeGrams(impl, texts);
    write.done();
    impl.pendingPostings.clear();
    impl.pendingGrams.clear();
    impl.pendingGramChars = 0;
    return counts;
}

void SqliteMemoryStore::markUsed(const MemoryUnit &unit, std::int64_t when)
{
    Impl &impl = *m_impl;
    WriteScope write(impl);
    if (const std::optional<std::int64_t> pair =
            findPair(impl, {unit.sourceLanguage, unit.targetLanguage})) {
        const std::u16string source = normalized(unit.source);
        const std::u16string translation = normalized(unit.translation);
        if (const std::optional<std::int64_t> id =
                findUnit(impl, unitHash(*pair, source, translation), *pair, source, translation))
            Query(impl, "UPDATE units SET used = max(used, ?) WHERE id = ?")
                .integer(1, when)
                .integer(2, *id)
                .step();
    }
    write.done();
}

std::vector<std::int64_t> SqliteMemoryStore::tokenCounts(const LanguagePair &languages,
                                                         const std::vector<std::int64_t> &hashes)
{
    Impl &impl = *m_impl;
    std::vector<std::int64_t> counts(hashes.size(), 0);
    if (hashes.empty())
        return counts;
    writePendingPostings(impl);
    const ReadScope read(impl);
    const std::optional<std::int64_t> pair = findPair(impl, languages);
    if (!pair)
        return counts;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        Query query(impl, "SELECT units FROM token_units WHERE pair = ? AND token = ?");
        query.integer(1, *pair).integer(2, hashes[i]);
        if (query.step())
            counts[i] = query.integer(0);
    }
    return counts;
}

std::int64_t SqliteMemoryStore::postingsPerCandidate() const
{
    return PostingsPerCandidate;
}

std::vector<MemoryUnit> SqliteMemoryStore::candidateUnits(const LanguagePair &languages,
                                                          const CandidateQuery &asked)
{
    Impl &impl = *m_impl;
    std::vector<MemoryUnit> found;
    writePendingPostings(impl);
    const ReadScope read(impl);
    const std::optional<std::int64_t> pair = findPair(impl, languages);
    if (!pair)
        return found;
    std::unordered_set<std::int64_t> seen;
    {
        Query query(impl, "SELECT " UNIT_COLUMNS ", u.pair FROM units u WHERE u.key_hash = ?");
        query.integer(1, keyHash(*pair, asked.key));
        while (query.step()) {
            if (query.integer(7) != *pair || seen.count(query.integer(0)))
                continue;
            MemoryUnit unit = query.unit(languages);
            if (foldedKey(unit.source) != asked.key)
                continue;
            seen.insert(query.integer(0));
            found.push_back(std::move(unit));
        }
    }

    // The ids of the units holding a first token come from the postings alone (each token's in
    // the order of the ids), each with the most tokens it may share: those it holds of the
    // first, and every other until their postings say it does not.
    struct Bound {
        std::int64_t unit;
        std::size_t shared;
    };
    std::vector<Bound> bounds;
    std::size_t others = asked.assumed;
    for (const QueryToken &token : asked.tokens) {
        if (!token.first) {
            others += token.repeats;
            continue;
        }
        // Each token's postings are in the order of the ids: merged with those before.
        const std::size_t before = bounds.size();
        for (std::int64_t unit : tokenPostings(impl, *pair, token.hash))
            bounds.push_back({unit, token.repeats});
        std::inplace_merge(bounds.begin(), bounds.begin() + std::ptrdiff_t(before), bounds.end(),
                           [](const Bound &a, const Bound &b) { return a.unit < b.unit; });
    }
    std::size_t kept = 0;
    for (const Bound &bound : bounds) {
        if (kept > 0 && bounds[kept - 1].unit == bound.unit)
            bounds[kept - 1].shared += bound.shared;
        else
            bounds[kept++] = {bound.unit, bound.shared + others};
    }
    bounds.resize(kept);
    const auto tooFew = [&](const Bound &bound) { return bound.shared < asked.needed; };
    bounds.erase(std::remove_if(bounds.begin(), bounds.end(), tooFew), bounds.end());
    // The others are read while the candidates left are worth ruling out; those past it are
    // taken as held, as the postings not read.
    for (const QueryToken &token : asked.tokens) {
        if (token.first)
            continue;
        if (!worthReading(token.units, static_cast<std::int64_t>(bounds.size()),
                          PostingsPerCandidate))
            break;
        const std::vector<std::int64_t> &held = tokenPostings(impl, *pair, token.hash);
        auto unit = held.begin();
        for (Bound &bound : bounds) {
            unit = std::lower_bound(unit, held.end(), bound.unit);
            if (unit == held.end() || *unit != bound.unit)
                bound.shared -= token.repeats;
        }
        bounds.erase(std::remove_if(bounds.begin(), bounds.end(), tooFew), bounds.end());
    }

    // The units that may share enough, in the order they were stored, within the window.
    std::vector<std::int64_t> ids;
    ids.reserve(bounds.size());
    for (const Bound &bound : bounds)
        if (!seen.count(bound.unit))
            ids.push_back(bound.unit);
    fetchUnits(impl, languages, ids, static_cast<std::int64_t>(asked.leastTokens),
               static_cast<std::int64_t>(asked.mostTokens), [&](std::int64_t, MemoryUnit unit) {
                   found.push_back(std::move(unit));
                   return true;
               });
    return found;
}

// Hands each unit of the ids to take with its date, FetchBatch to a statement.
template <class Take> void readDates(Impl &impl, const std::vector<std::int64_t> &ids, Take &&take)
{
    for (std::size_t from = 0; from < ids.size(); from += FetchBatch) {
        const std::size_t to = std::min(ids.size(), from + FetchBatch);
        Query query(impl, datesSql());
        for (int i = 0; i < FetchBatch; ++i)
            query.integer(i + 1, ids[std::min(from + std::size_t(i), to - 1)]);
        while (query.step())
            take(query.integer(0), query.integer(1));
    }
}

// From this many units holding every trigram on, the concordance goes through the pair's units
// the newest first and takes those among them, instead of sorting them all by date.
constexpr std::size_t DateWalkFrom = 4096;

std::vector<MemoryUnit> SqliteMemoryStore::concordance(const LanguagePair &languages,
                                                       std::u16string_view text, std::size_t limit)
{
    Impl &impl = *m_impl;
    std::vector<MemoryUnit> found;
    const std::optional<std::int64_t> pair = findPair(impl, languages);
    const std::u16string wanted = searchFolded(normalized(text));
    if (!pair || wanted.empty() || limit == 0)
        return found;
    writePendingPostings(impl);
    const ReadScope read(impl);
    // The units that may hold the text: those holding each of its trigrams, or for one or two
    // characters, too short for the index, every unit of the pair. They are read the newest
    // first, FetchBatch at a time, until enough hold the text.
    const auto holds = [&](std::int64_t, MemoryUnit unit) {
        if (searchFolded(unit.source).find(wanted) != std::u16string::npos ||
            searchFolded(unit.translation).find(wanted) != std::u16string::npos)
            found.push_back(std::move(unit));
        return found.size() < limit;
    };
    const std::vector<std::int64_t> grams = textGrams(wanted);
    std::vector<std::int64_t> ids;
    if (!grams.empty()) {
        // The shortest list first, cut down by the others.
        std::vector<std::vector<std::int64_t>> lists;
        for (std::int64_t gram : grams)
            lists.push_back(readBlocks(impl, GramBlocks, *pair, gram));
        std::sort(lists.begin(), lists.end(),
                  [](const auto &a, const auto &b) { return a.size() < b.size(); });
        ids = std::move(lists.front());
        for (std::size_t i = 1; i < lists.size() && !ids.empty(); ++i) {
            std::vector<std::int64_t> both;
            std::set_intersection(ids.begin(), ids.end(), lists[i].begin(), lists[i].end(),
                                  std::back_inserter(both));
            ids = std::move(both);
        }
        // And the units added lately that hold them all.
        Query recent(impl, "SELECT unit, grams FROM recent_grams WHERE pair = ? ORDER BY unit");
        recent.integer(1, *pair);
        std::vector<std::int64_t> more;
        while (recent.step()) {
            const std::vector<std::int64_t> held = decodeGrams(recent.blob(1));
            if (std::includes(held.begin(), held.end(), grams.begin(), grams.end()))
                more.push_back(recent.integer(0));
        }
        if (!more.empty()) {
            std::vector<std::int64_t> all;
            std::set_union(ids.begin(), ids.end(), more.begin(), more.end(),
                           std::back_inserter(all));
            ids = std::move(all);
        }
        if (ids.size() < DateWalkFrom) {
            // Few: their dates, and the units in the order of them.
            struct Dated {
                std::int64_t added, id;
            };
            std::vector<Dated> hits;
            readDates(impl, ids, [&](std::int64_t id, std::int64_t added) {
                hits.push_back({added, id});
            });
            std::sort(hits.begin(), hits.end(), [](const Dated &a, const Dated &b) {
                return a.added != b.added ? a.added > b.added : a.id > b.id;
            });
            std::vector<std::int64_t> newest;
            for (const Dated &hit : hits)
                newest.push_back(hit.id);
            fetchUnits(impl, languages, newest, 0, std::numeric_limits<std::int64_t>::max(), holds);
            return found;
        }
    }
    // Many, or every unit: the pair's units the newest first, those among them read.
    Query walk(impl, "SELECT id FROM units INDEXED BY units_by_date WHERE pair = ? "
                     "ORDER BY added DESC, id DESC");
    walk.integer(1, *pair);
    std::vector<std::int64_t> batch;
    bool more = true;
    while (more && found.size() < limit) {
        batch.clear();
        while (batch.size() < FetchBatch && (more = walk.step())) {
            const std::int64_t id = walk.integer(0);
            if (grams.empty() || std::binary_search(ids.begin(), ids.end(), id))
                batch.push_back(id);
        }
        fetchUnits(impl, languages, batch, 0, std::numeric_limits<std::int64_t>::max(), holds);
    }
    return found;
}

std::size_t SqliteMemoryStore::remove(const LanguagePair &languages,
                                      const std::optional<std::string> &file)
{
    Impl &impl = *m_impl;
    writePendingPostings(impl);
    WriteScope write(impl);
    const std::optional<std::int64_t> pair = findPair(impl, languages);
    std::size_t removed = 0;
    if (pair && !file) {
        Query(impl, "DELETE FROM text_grams WHERE pair = ?").integer(1, *pair).step();
        Query(impl, "DELETE FROM recent_grams WHERE pair = ?").integer(1, *pair).step();
        Query(impl, "DELETE FROM postings WHERE pair = ?").integer(1, *pair).step();
        Query(impl, "DELETE FROM token_units WHERE pair = ?").integer(1, *pair).step();
        Query(impl, "DELETE FROM units WHERE pair = ?").integer(1, *pair).step();
        removed = static_cast<std::size_t>(sqlite3_changes(impl.db));
    } else if (pair) {
        struct Removed {
            std::int64_t id;
            std::u16string source, translation;
        };
        std::vector<Removed> units;
        {
            Query query(impl,
                        "SELECT id, source, translation FROM units WHERE pair = ? AND file = ?");
            query.integer(1, *pair).text(2, *file);
            while (query.step())
                units.push_back({query.integer(0), query.text16(1), query.text16(2)});
        }
        for (const Removed &unit : units) {
            removeFromBlocks(impl, PostingBlocks, *pair, unit.id,
                             distinctTokenHashes(memoryTokens(unit.source)));
            Query(impl, "DELETE FROM recent_grams WHERE unit = ?").integer(1, unit.id).step();
            removeFromBlocks(impl, GramBlocks, *pair, unit.id,
                             unitGrams(unit.source, unit.translation));
            Query(impl, "DELETE FROM units WHERE id = ?").integer(1, unit.id).step();
        }
        Query(impl, "DELETE FROM token_units WHERE pair = ? AND units <= 0")
            .integer(1, *pair)
            .step();
        removed = units.size();
    }
    if (pair)
        Query(impl, "DELETE FROM language_pairs WHERE id = ?1 AND "
                    "NOT EXISTS (SELECT 1 FROM units WHERE pair = ?1)")
            .integer(1, *pair)
            .step();
    write.done();
    return removed;
}

std::vector<std::string> SqliteMemoryStore::files(const LanguagePair &languages)
{
    Impl &impl = *m_impl;
    std::vector<std::string> found;
    const std::optional<std::int64_t> pair = findPair(impl, languages);
    if (!pair)
        return found;
    Query query(impl, "SELECT DISTINCT file FROM units WHERE pair = ?");
    query.integer(1, *pair);
    while (query.step())
        found.push_back(query.text(0));
    return found;
}

std::vector<PairCount> SqliteMemoryStore::stats()
{
    std::vector<PairCount> counts;
    // The join leaves out a pair that has no units.
    Query query(*m_impl, "SELECT p.source, p.target, count(*) FROM language_pairs p "
                         "JOIN units u ON u.pair = p.id GROUP BY p.id ORDER BY p.source, p.target");
    while (query.step())
        counts.push_back(
            {{query.text(0), query.text(1)}, static_cast<std::size_t>(query.integer(2))});
    return counts;
}

void SqliteMemoryStore::forEachUnit(const std::optional<std::string> &sourceLanguage,
                                    const std::optional<std::string> &targetLanguage,
                                    const std::function<void(const MemoryUnit &)> &visit)
{
    // The units table leads (CROSS JOIN), so that they come in the order of their ids without
    // a sort of the whole table.
    Query query(*m_impl, "SELECT " UNIT_COLUMNS ", p.source, p.target "
                         "FROM units u CROSS JOIN language_pairs p ON p.id = u.pair "
                         "WHERE (?1 IS NULL OR p.source = ?1) AND (?2 IS NULL OR p.target = ?2) "
                         "ORDER BY u.id");
    // A language not given stays NULL, and its condition is then true for each row.
    if (sourceLanguage)
        query.text(1, *sourceLanguage);
    if (targetLanguage)
        query.text(2, *targetLanguage);
    // One object is filled again for each row, so a visitor must copy what it wants to keep.
    MemoryUnit unit;
    while (query.step()) {
        // The two language columns follow the seven of UNIT_COLUMNS, hence 7 and 8.
        unit.sourceLanguage = query.text(7);
        unit.targetLanguage = query.text(8);
        unit.source = query.text16(1);
        unit.translation = query.text16(2);
        unit.file = query.text(3);
        unit.index = static_cast<int>(query.integer(4));
        unit.added = query.integer(5);
        unit.lastUsed = query.integer(6);
        // The statement is still open during the call, so a visitor must not start another
        // forEachUnit on this store.
        visit(unit);
    }
}

// The flag follows a successful BEGIN, and from then on the store's own changes use savepoints
// inside this transaction.
void SqliteMemoryStore::begin()
{
    m_impl->exec("BEGIN IMMEDIATE", "changed");
    m_impl->inTransaction = true;
}

void SqliteMemoryStore::commit()
{
    writePendingPostings(*m_impl);
    m_impl->exec("COMMIT", "changed");
    m_impl->inTransaction = false;
}

void SqliteMemoryStore::rollback()
{
    if (m_impl->sortedGrams.valid()) {
        try {
            m_impl->sortedGrams.get();
        } catch (...) {
            // what was sorted is dropped with the transaction
        }
    }
    m_impl->forgetPostings();
    m_impl->inTransaction = false;
    m_impl->pendingPostings.clear();
    m_impl->pendingGrams.clear();
    m_impl->pendingGramChars = 0;
    m_impl->exec("ROLLBACK", "changed");
}

int memoryFileVersion()
{
    return SchemaVersion;
}

std::string userMemoryPath()
{
    return userDataFolder() + "/Verbalis/memory.sqlite";
}

std::unique_ptr<MemoryStore> openUserMemory()
{
    const std::string path = userMemoryPath();
    checkPrivateMemoryFile(path, true);
    return std::make_unique<SqliteMemoryStore>(path);
}

} // namespace verbalis
