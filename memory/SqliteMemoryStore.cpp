// The SQLite store: cached prepared statements, one transaction (or savepoint) per change.
#include "memory/SqliteMemoryStore.h"

#include "document/Error.h"
#include "document/Normalization.h"
#include "document/UserFolders.h"
#include "memory/CandidatePlan.h"
#include "memory/ExactText.h"
#include "memory/MemoryBusy.h"
#include "memory/MemoryTokens.h"
#include "memory/SearchFold.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace verbalis
{

namespace
{

constexpr int SchemaVersion = 3;
constexpr int BusyTimeoutMs = 5000;
// A posting is read from a page already at hand; a candidate is a lookup of its row and a score
// (bench_memory).
constexpr std::int64_t PostingsPerCandidate = 50;

// The concordance's index over the folded texts, which it keeps itself: a unit's row stays as
// small as before, so that a lookup reading many candidates reads no more pages (a row holding
// its folded texts too made the variations' lookups 15% slower at 1,000,000 units). The texts
// are folded already, so the trigram tokenizer leaves their case alone.
#define FOLDED_TEXT_INDEX                                                                          \
    "CREATE VIRTUAL TABLE units_text USING fts5(source_folded, translation_folded, "               \
    "tokenize='trigram case_sensitive 1');"                                                        \
    "CREATE TRIGGER units_text_delete AFTER DELETE ON units BEGIN "                                \
    "DELETE FROM units_text WHERE rowid = old.id; END;"

constexpr const char *Schema = R"sql(
CREATE TABLE language_pairs(
    id INTEGER PRIMARY KEY,
    source TEXT NOT NULL,
    target TEXT NOT NULL,
    UNIQUE(source, target));
CREATE TABLE units(
    id INTEGER PRIMARY KEY,
    pair INTEGER NOT NULL,
    source TEXT NOT NULL,
    translation TEXT NOT NULL,
    file TEXT NOT NULL,
    entry INTEGER NOT NULL,
    added INTEGER NOT NULL,
    used INTEGER NOT NULL,
    tokens INTEGER NOT NULL,
    source_key TEXT NOT NULL,
    UNIQUE(pair, source, translation));
CREATE INDEX units_by_key ON units(pair, source_key);
CREATE INDEX units_by_file ON units(pair, file);
CREATE TABLE postings(
    pair INTEGER NOT NULL,
    token INTEGER NOT NULL,
    unit INTEGER NOT NULL,
    PRIMARY KEY(pair, token, unit)) WITHOUT ROWID;
CREATE TABLE token_units(
    pair INTEGER NOT NULL,
    token INTEGER NOT NULL,
    units INTEGER NOT NULL,
    PRIMARY KEY(pair, token)) WITHOUT ROWID;
CREATE INDEX units_dates ON units(id, pair, added);
)sql" FOLDED_TEXT_INDEX "PRAGMA user_version = 3;";

// Version 1 filled the concordance's index by a trigger, a unit at a time, and had no index
// that tells a unit's date without reading the unit.
constexpr const char *UpgradeFrom1 = R"sql(
DROP TRIGGER units_text_insert;
CREATE INDEX units_dates ON units(id, pair, added);
PRAGMA user_version = 2;
)sql";

// Version 2 indexed the texts themselves, with SQLite's own case folding (ASCII only for
// searches of one or two characters). The folded texts are made by search_fold, which the
// store defines on its connection.
constexpr const char *UpgradeFrom2 = R"sql(
DROP TRIGGER units_text_delete;
DROP TABLE units_text;
)sql" FOLDED_TEXT_INDEX "INSERT INTO units_text(rowid, source_folded, translation_folded) "
                                     "SELECT id, search_fold(source), search_fold(translation) "
                                     "FROM units;"
                                     "PRAGMA user_version = 3;";

// One unit's token, as the postings hold it.
struct Posting {
    std::int64_t pair, token, unit;

    auto operator<=>(const Posting &) const = default;
};

// Postings held back inside an open transaction before they are written, sorted, at once:
// about 24 MB.
constexpr std::size_t PendingPostingsLimit = std::size_t(1) << 20;

// A unit inserted, or one there already with its dates merged or left as they are.
#define INSERT_UNIT                                                                                \
    "INSERT INTO units(pair, source, translation, file, entry, added, used, tokens, source_key) "  \
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "                                                 \
    "ON CONFLICT(pair, source, translation) "
constexpr const char *AddUnitMerging =
    INSERT_UNIT "DO UPDATE SET "
                "added = CASE WHEN ?6 > 0 AND (added = 0 OR ?6 < added) THEN ?6 ELSE added END, "
                "used = max(used, ?7)";
constexpr const char *AddUnitKeeping = INSERT_UNIT "DO NOTHING";

// The columns every unit query selects, in this order.
#define UNIT_COLUMNS "u.id, u.source, u.translation, u.file, u.entry, u.added, u.used"

} // namespace

struct SqliteMemoryStore::Impl {
    std::string path;
    sqlite3 *db = nullptr;
    std::unordered_map<const char *, sqlite3_stmt *> statements; // by the SQL text's address
    bool inTransaction = false;
    // The postings of units added in the open transaction and not yet written: a token's page
    // is then visited once for many units instead of once a unit.
    std::vector<Posting> pendingPostings;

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

    void exec(const char *sql, const char *doing)
    {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(doing, rc);
    }

    // For undoing after a failure: the first error is the one reported.
    void execQuietly(const char *sql) noexcept { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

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
    ~Query()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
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

    // True for a row, false at the end.
    bool step()
    {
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
    std::u16string text16(int column) const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return data ? exactUtf16(std::string_view(data, sqlite3_column_bytes(m_statement, column)))
                    : std::u16string();
    }

    // A unit from the columns UNIT_COLUMNS, in the given languages.
    MemoryUnit unit(const LanguagePair &languages) const
    {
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
    explicit ReadScope(Impl &impl) : m_impl(impl), m_own(sqlite3_get_autocommit(impl.db) != 0)
    {
        if (m_own)
            m_impl.exec("BEGIN", "read");
    }
    ~ReadScope()
    {
        if (m_own)
            m_impl.execQuietly("COMMIT");
    }
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    Impl &m_impl;
    bool m_own;
};

std::optional<std::int64_t> findPair(Impl &impl, const LanguagePair &languages)
{
    Query query(impl, "SELECT id FROM language_pairs WHERE source = ? AND target = ?");
    query.text(1, languages.source).text(2, languages.target);
    if (!query.step())
        return std::nullopt;
    return query.integer(0);
}

std::int64_t makePair(Impl &impl, const LanguagePair &languages)
{
    if (const std::optional<std::int64_t> id = findPair(impl, languages))
        return *id;
    Query query(impl, "INSERT INTO language_pairs(source, target) VALUES (?, ?)");
    query.text(1, languages.source).text(2, languages.target).step();
    return sqlite3_last_insert_rowid(impl.db);
}

// Writes the postings, sorting them first, and adds them to the counts of units per token.
void writePostings(Impl &impl, std::vector<Posting> &postings)
{
    std::sort(postings.begin(), postings.end());
    std::vector<Posting> tokenCounts; // the units holding each token, in the unit field
    for (const Posting &posting : postings) {
        Query(impl, "INSERT INTO postings(pair, token, unit) VALUES (?, ?, ?)")
            .integer(1, posting.pair)
            .integer(2, posting.token)
            .integer(3, posting.unit)
            .step();
        if (!tokenCounts.empty() && tokenCounts.back().pair == posting.pair &&
            tokenCounts.back().token == posting.token)
            ++tokenCounts.back().unit;
        else
            tokenCounts.push_back({posting.pair, posting.token, 1});
    }
    for (const Posting &count : tokenCounts)
        Query(impl, "INSERT INTO token_units(pair, token, units) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(pair, token) DO UPDATE SET units = units + ?3")
            .integer(1, count.pair)
            .integer(2, count.token)
            .integer(3, count.unit)
            .step();
}

// Writes what the open transaction holds back, before anything reads the postings.
void writePendingPostings(Impl &impl)
{
    if (impl.pendingPostings.empty())
        return;
    WriteScope write(impl);
    writePostings(impl, impl.pendingPostings);
    write.done();
    impl.pendingPostings.clear();
}

void removePostings(Impl &impl, std::int64_t pair, std::int64_t unit,
                    const std::vector<std::int64_t> &hashes)
{
    for (std::int64_t hash : hashes) {
        Query(impl, "DELETE FROM postings WHERE pair = ? AND token = ? AND unit = ?")
            .integer(1, pair)
            .integer(2, hash)
            .integer(3, unit)
            .step();
        Query(impl, "UPDATE token_units SET units = units - 1 WHERE pair = ? AND token = ?")
            .integer(1, pair)
            .integer(2, hash)
            .step();
    }
}

// search_fold(text): the search's fold of text, for the upgrade that adds the folded texts.
void searchFoldFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const std::size_t length = static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]));
    try {
        const std::string folded = exactUtf8(
            searchFolded(exactUtf16(std::string_view(text ? text : "", text ? length : 0))));
        sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()),
                            SQLITE_TRANSIENT);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception &error) {
        sqlite3_result_error(context, error.what(), -1);
    }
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

int schemaVersion(Impl &impl)
{
    Query query(impl, "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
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
    impl.exec("PRAGMA journal_mode = WAL", "opened");
    impl.exec("PRAGMA synchronous = NORMAL", "opened");
    impl.exec("PRAGMA cache_size = -65536", "opened");
    sqlite3_create_function_v2(impl.db, "search_fold", 1,
                               SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               searchFoldFunction, nullptr, nullptr, nullptr);
    const int version = schemaVersion(impl);
    if (version > SchemaVersion)
        throw Error("The translation memory \"" + path +
                    "\" was made by a newer version of Verbalis and cannot be used.");
    if (version < SchemaVersion) {
        WriteScope write(impl);
        // Read again inside the write lock: another program may have done it meanwhile.
        const int current = schemaVersion(impl);
        if (current == 0)
            impl.exec(Schema, "created");
        if (current == 1)
            impl.exec(UpgradeFrom1, "upgraded");
        if (current == 1 || current == 2)
            impl.exec(UpgradeFrom2, "upgraded");
        write.done();
    }
}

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

AddCounts SqliteMemoryStore::add(const std::vector<MemoryUnit> &units, ExistingUnits existing)
{
    Impl &impl = *m_impl;
    AddCounts counts;
    WriteScope write(impl);
    std::map<std::pair<std::string, std::string>, std::int64_t> pairs;
    std::vector<Posting> postings; // the new units'
    for (const MemoryUnit &unit : units) {
        auto [found, isNew] = pairs.emplace(std::pair(unit.sourceLanguage, unit.targetLanguage), 0);
        if (isNew)
            found->second = makePair(impl, {unit.sourceLanguage, unit.targetLanguage});
        const std::int64_t pair = found->second;
        const std::u16string source = normalized(unit.source);
        const std::u16string translation = normalized(unit.translation);
        const std::vector<Token> tokens = memoryTokens(source);
        const std::u16string sourceFolded = searchFolded(source);
        const std::u16string translationFolded = searchFolded(translation);
        // One statement finds the unit through the unique index and either inserts it or
        // merges its dates (or leaves it); only an insert sets the last rowid (ids are
        // positive).
        sqlite3_set_last_insert_rowid(impl.db, 0);
        Query(impl, existing == ExistingUnits::Keep ? AddUnitKeeping : AddUnitMerging)
            .integer(1, pair)
            .text(2, source)
            .text(3, translation)
            .text(4, unit.file)
            .integer(5, unit.index)
            .integer(6, unit.added)
            .integer(7, unit.lastUsed)
            .integer(8, static_cast<std::int64_t>(tokens.size()))
            .text(9, foldedKey(source))
            .step();
        const std::int64_t id = sqlite3_last_insert_rowid(impl.db);
        if (id == 0) {
            ++counts.updated;
            continue;
        }
        Query(impl, "INSERT INTO units_text(rowid, source_folded, translation_folded) "
                    "VALUES (?, ?, ?)")
            .integer(1, id)
            .text(2, sourceFolded)
            .text(3, translationFolded)
            .step();
        for (std::int64_t hash : distinctTokenHashes(tokens))
            postings.push_back({pair, hash, id});
        ++counts.added;
    }
    if (impl.inTransaction &&
        impl.pendingPostings.size() + postings.size() < PendingPostingsLimit) {
        write.done();
        impl.pendingPostings.insert(impl.pendingPostings.end(), postings.begin(), postings.end());
        return counts;
    }
    // Held back postings stay held until they are written for good: the savepoint may yet
    // take the rows back.
    writePostings(impl, impl.pendingPostings);
    writePostings(impl, postings);
    write.done();
    impl.pendingPostings.clear();
    return counts;
}

void SqliteMemoryStore::markUsed(const MemoryUnit &unit, std::int64_t when)
{
    Impl &impl = *m_impl;
    WriteScope write(impl);
    if (const std::optional<std::int64_t> pair =
            findPair(impl, {unit.sourceLanguage, unit.targetLanguage})) {
        Query(impl, "UPDATE units SET used = max(used, ?) "
                    "WHERE pair = ? AND source = ? AND translation = ?")
            .integer(1, when)
            .integer(2, *pair)
            .text(3, normalized(unit.source))
            .text(4, normalized(unit.translation))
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
        Query query(impl,
                    "SELECT " UNIT_COLUMNS " FROM units u WHERE u.pair = ? AND u.source_key = ?");
        query.integer(1, *pair).text(2, asked.key);
        while (query.step())
            if (seen.insert(query.integer(0)).second)
                found.push_back(query.unit(languages));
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
        Query query(impl, "SELECT unit FROM postings WHERE pair = ? AND token = ?");
        query.integer(1, *pair).integer(2, token.hash);
        while (query.step())
            bounds.push_back({query.integer(0), token.repeats});
    }
    std::sort(bounds.begin(), bounds.end(),
              [](const Bound &a, const Bound &b) { return a.unit < b.unit; });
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
        Query query(impl, "SELECT unit FROM postings WHERE pair = ? AND token = ? ORDER BY unit");
        query.integer(1, *pair).integer(2, token.hash);
        auto next = bounds.begin();
        bool more = query.step();
        for (; next != bounds.end(); ++next) {
            while (more && query.integer(0) < next->unit)
                more = query.step();
            if (!more || query.integer(0) != next->unit)
                next->shared -= token.repeats;
        }
        bounds.erase(std::remove_if(bounds.begin(), bounds.end(), tooFew), bounds.end());
    }

    // The units that may share enough, in the order they were stored, within the window.
    for (const Bound &bound : bounds) {
        if (seen.count(bound.unit))
            continue;
        Query query(impl, "SELECT " UNIT_COLUMNS " FROM units u "
                          "WHERE u.id = ? AND u.tokens BETWEEN ? AND ?");
        query.integer(1, bound.unit)
            .integer(2, static_cast<std::int64_t>(asked.leastTokens))
            .integer(3, static_cast<std::int64_t>(asked.mostTokens));
        if (query.step())
            found.push_back(query.unit(languages));
    }
    return found;
}

std::vector<MemoryUnit> SqliteMemoryStore::concordance(const LanguagePair &languages,
                                                       std::u16string_view text, std::size_t limit)
{
    Impl &impl = *m_impl;
    std::vector<MemoryUnit> found;
    const std::optional<std::int64_t> pair = findPair(impl, languages);
    const std::u16string wanted = searchFolded(normalized(text));
    if (!pair || wanted.empty() || limit == 0)
        return found;
    if (characterCount(wanted) >= 3) {
        // The trigram index finds any substring of three characters or more of the folded texts.
        std::u16string phrase = u"\"";
        for (char16_t c : wanted)
            phrase += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
        phrase += u'"';
        // Every match's id and date come from the index and the small dates index; only the
        // newest are read whole.
        struct Dated {
            std::int64_t added, id;
        };
        std::vector<Dated> hits;
        {
            Query query(impl, "SELECT u.id, u.added FROM units_text "
                              "JOIN units u INDEXED BY units_dates ON u.id = units_text.rowid "
                              "WHERE units_text MATCH ? AND u.pair = ?");
            query.text(1, phrase).integer(2, *pair);
            while (query.step())
                hits.push_back({query.integer(1), query.integer(0)});
        }
        const std::size_t kept = std::min(limit, hits.size());
        std::partial_sort(hits.begin(), hits.begin() + kept, hits.end(),
                          [](const Dated &a, const Dated &b) {
                              return a.added != b.added ? a.added > b.added : a.id > b.id;
                          });
        for (std::size_t i = 0; i < kept; ++i) {
            Query query(impl, "SELECT " UNIT_COLUMNS " FROM units u WHERE u.id = ?");
            query.integer(1, hits[i].id);
            if (query.step())
                found.push_back(query.unit(languages));
        }
        return found;
    }
    // One or two characters are too short for the trigram index: the pair's folded texts are
    // searched one by one.
    Query query(impl, "SELECT " UNIT_COLUMNS " FROM units u JOIN units_text t ON t.rowid = u.id "
                      "WHERE u.pair = ?1 AND "
                      "(instr(t.source_folded, ?2) > 0 OR instr(t.translation_folded, ?2) > 0) "
                      "ORDER BY u.added DESC, u.id DESC LIMIT ?3");
    query.integer(1, *pair).text(2, wanted).integer(3, static_cast<std::int64_t>(limit));
    while (query.step())
        found.push_back(query.unit(languages));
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
        Query(impl, "DELETE FROM postings WHERE pair = ?").integer(1, *pair).step();
        Query(impl, "DELETE FROM token_units WHERE pair = ?").integer(1, *pair).step();
        Query(impl, "DELETE FROM units WHERE pair = ?").integer(1, *pair).step();
        removed = static_cast<std::size_t>(sqlite3_changes(impl.db));
    } else if (pair) {
        std::vector<std::pair<std::int64_t, std::u16string>> units;
        {
            Query query(impl, "SELECT id, source FROM units WHERE pair = ? AND file = ?");
            query.integer(1, *pair).text(2, *file);
            while (query.step())
                units.emplace_back(query.integer(0), query.text16(1));
        }
        for (const auto &[id, source] : units) {
            removePostings(impl, *pair, id, distinctTokenHashes(memoryTokens(source)));
            Query(impl, "DELETE FROM units WHERE id = ?").integer(1, id).step();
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

std::vector<PairCount> SqliteMemoryStore::stats()
{
    std::vector<PairCount> counts;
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
    if (sourceLanguage)
        query.text(1, *sourceLanguage);
    if (targetLanguage)
        query.text(2, *targetLanguage);
    MemoryUnit unit;
    while (query.step()) {
        unit.sourceLanguage = query.text(7);
        unit.targetLanguage = query.text(8);
        unit.source = query.text16(1);
        unit.translation = query.text16(2);
        unit.file = query.text(3);
        unit.index = static_cast<int>(query.integer(4));
        unit.added = query.integer(5);
        unit.lastUsed = query.integer(6);
        visit(unit);
    }
}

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
    m_impl->inTransaction = false;
    m_impl->pendingPostings.clear();
    m_impl->exec("ROLLBACK", "changed");
}

std::string userMemoryPath()
{
    return userDataFolder() + "/Verbalis/memory.sqlite";
}

std::unique_ptr<MemoryStore> openUserMemory()
{
    const std::string path = userMemoryPath();
    createFolders(path.substr(0, path.rfind('/')), 0700);
    return std::make_unique<SqliteMemoryStore>(path);
}

} // namespace verbalis
