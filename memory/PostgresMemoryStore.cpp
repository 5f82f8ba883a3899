// The PostgreSQL store: prepared statements on one connection, arrays of units as parameters,
// one transaction (or savepoint) per change.
#include "memory/PostgresMemoryStore.h"

#include "document/Error.h"
#include "document/Normalization.h"
#include "document/Utf8.h"
#include "memory/ExactText.h"
#include "memory/MemoryConflict.h"
#include "memory/MemoryTokens.h"
#include "memory/PostgresConnection.h"
#include "memory/PostgresSchema.h"
#include "memory/SearchFold.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace verbalis
{

namespace
{

// Units read by one query of forEachUnit.
constexpr std::size_t PageSize = 1000;
// The server reads and sums every posting the candidates statement names: each costs about as
// much as a candidate handed over and scored here (bench_pgmemory).
constexpr std::int64_t PostingsPerCandidate = 1;
// How often a change of its own is tried when it loses a conflict with another program's.
constexpr int OwnChangeAttempts = 5;

// The columns every unit query selects, in this order.
#define UNIT_COLUMNS "u.id, u.source, u.translation, u.file, u.entry, u.added, u.used"
// The unique key of a unit's texts, as the units table computes it.
#define TEXTS_KEY(source, translation)                                                             \
    "md5(length(" source ")::text || ':' || " source " || " translation ")::uuid"

struct Statement {
    const char *name, *sql;
};

// The units new to the memory, with their postings; the statement answers their places in the
// input. Their ids are drawn in the order given, so that the memory lists them in that order, and
// they are inserted in the order of their unique key, so that adds of two programs lock the units
// they share in one order and never wait for each other in turn; the postings are of units new
// to this add, which no other program's add touches.
#define ADD_UNITS(ON_CONFLICT)                                                                     \
    "WITH input AS ("                                                                              \
    "  SELECT i.*, " TEXTS_KEY(                                                                    \
        "i.source",                                                                                \
        "i.translation") " AS texts FROM unnest("                                                  \
                         "    $1::integer[], $2::text[], $3::text[], $4::text[], $5::integer[], "  \
                         "$6::bigint[],"                                                           \
                         "    $7::bigint[], $8::integer[], $9::text[], $10::text[], $11::text[]) " \
                         "WITH ORDINALITY"                                                         \
                         "    AS i(pair, source, translation, file, entry, added, used, tokens, "  \
                         "source_key,"                                                             \
                         "         source_folded, translation_folded, ord)),"                      \
                         " numbered AS (SELECT input.*, "                                          \
                         "nextval(pg_get_serial_sequence('verbalis.units', 'id')) AS id "          \
                         "  FROM input ORDER BY ord),"                                             \
                         " stored AS ("                                                            \
                         "  INSERT INTO verbalis.units AS u(id, pair, source, translation, file, " \
                         "entry, added, used,"                                                     \
                         "      tokens, source_key, source_folded, translation_folded)"            \
                         "  OVERRIDING SYSTEM VALUE"                                               \
                         "  SELECT id, pair, source, translation, file, entry, added, used, "      \
                         "tokens, md5(source_key)::uuid, source_folded, translation_folded FROM "  \
                         "numbered ORDER BY pair, texts" ON_CONFLICT                               \
                         "  RETURNING u.id, u.pair, u.texts, u.tokens, u.xmax = 0 AS inserted),"   \
                         " posted AS ("                                                            \
                         "  INSERT INTO verbalis.postings(token, pair, tokens, unit)"              \
                         "  SELECT p.token, s.pair, s.tokens, s.id FROM stored s"                  \
                         "  JOIN input i ON i.pair = s.pair AND i.texts = s.texts"                 \
                         "  JOIN unnest($12::integer[], $13::bigint[]) AS p(ord, token) ON p.ord " \
                         "= i.ord"                                                                 \
                         "  WHERE s.inserted)"                                                     \
                         " SELECT i.ord FROM stored s"                                             \
                         " JOIN input i ON i.pair = s.pair AND i.texts = s.texts WHERE "           \
                         "s.inserted"

const Statement Statements[] = {
    {"find_pair", "SELECT id FROM verbalis.language_pairs WHERE source = $1 AND target = $2"},
    {"make_pair", "INSERT INTO verbalis.language_pairs(source, target) VALUES ($1, $2) "
                  "ON CONFLICT (source, target) DO NOTHING RETURNING id"},
    // Those there already get the earlier added and the later last used.
    {"add_units", ADD_UNITS("  ON CONFLICT (pair, texts) DO UPDATE SET"
                            "    added = CASE WHEN excluded.added > 0 AND (u.added = 0 OR "
                            "excluded.added < u.added)"
                            "            THEN excluded.added ELSE u.added END,"
                            "    used = greatest(u.used, excluded.used)"
                            "  WHERE (excluded.added > 0 AND (u.added = 0 OR excluded.added < "
                            "u.added))"
                            "     OR excluded.used > u.used")},
    // Those there already are left as they are.
    {"add_missing_units", ADD_UNITS("  ON CONFLICT (pair, texts) DO NOTHING")},
    // The token counts, each statement in a transaction of its own and in the order of the
    // tokens, so that adds of two programs never wait long, nor for each other in turn.
    {"count_tokens", "INSERT INTO verbalis.token_units AS t(pair, token, units) "
                     "SELECT $1, x.token, x.units FROM unnest($2::bigint[], $3::integer[]) "
                     "AS x(token, units) ORDER BY x.token "
                     "ON CONFLICT (pair, token) DO UPDATE SET units = t.units + excluded.units"},
    {"mark_used",
     "UPDATE verbalis.units u SET used = $5 FROM verbalis.language_pairs p "
     "WHERE p.source = $1 AND p.target = $2 AND u.pair = p.id AND u.texts = " TEXTS_KEY(
         "$3::text", "$4::text") " AND u.source = $3 AND u.translation = $4 "
                                 "AND u.used < $5"},
    {"key_matches", "SELECT " UNIT_COLUMNS " FROM verbalis.units u "
                    "WHERE u.pair = $1 AND u.source_key = md5($2::text)::uuid ORDER BY u.id"},
    {"token_counts", "SELECT token, units FROM verbalis.token_units "
                     "WHERE pair = $1 AND token = ANY($2::bigint[])"},
    // The units holding one of the first tokens ($4 true), within the window, that may share
    // $6 tokens: the repeats of the query's tokens they hold, first or other, and those of the
    // other tokens whose postings are not read ($5).
    {"candidates", "SELECT " UNIT_COLUMNS " FROM verbalis.units u WHERE u.id IN ("
                   "  SELECT p.unit FROM unnest($2::bigint[], $3::integer[], $4::boolean[])"
                   "    AS q(token, repeats, first)"
                   "  JOIN verbalis.postings p ON p.token = q.token AND p.pair = $1"
                   "    AND p.tokens BETWEEN $7 AND $8"
                   "  GROUP BY p.unit HAVING bool_or(q.first) AND sum(q.repeats) + $5 >= $6) "
                   "ORDER BY u.id"},
    {"concordance", "SELECT " UNIT_COLUMNS " FROM verbalis.units u WHERE u.pair = $1 AND "
                    "(u.source_folded LIKE $2 OR u.translation_folded LIKE $2) "
                    "ORDER BY u.added DESC, u.id DESC LIMIT $3"},
    {"remove_pair", "WITH gone AS (DELETE FROM verbalis.units WHERE pair = $1 RETURNING id), "
                    "posted AS (DELETE FROM verbalis.postings WHERE pair = $1), "
                    "counted AS (DELETE FROM verbalis.token_units WHERE pair = $1) "
                    "SELECT count(*) FROM gone"},
    {"remove_file", "WITH gone AS (DELETE FROM verbalis.units "
                    "  WHERE pair = $1 AND md5(file) = md5($2::text) AND file = $2 RETURNING id), "
                    "posted AS (DELETE FROM verbalis.postings "
                    "  WHERE pair = $1 AND unit IN (SELECT id FROM gone)) "
                    "SELECT count(*) FROM gone"},
    {"files", "SELECT DISTINCT file FROM verbalis.units WHERE pair = $1"},
    {"stats", "SELECT p.source, p.target, count(*) FROM verbalis.language_pairs p "
              "JOIN verbalis.units u ON u.pair = p.id GROUP BY p.id "
              "ORDER BY p.source COLLATE \"C\", p.target COLLATE \"C\""},
    {"pairs_of", "SELECT id, source, target FROM verbalis.language_pairs "
                 "WHERE ($1::text IS NULL OR source = $1) AND ($2::text IS NULL OR target = $2)"},
    {"units_after", "SELECT " UNIT_COLUMNS ", u.pair FROM verbalis.units u "
                    "WHERE u.id > $1 ORDER BY u.id LIMIT $2"},
    {"units_of_pairs_after", "SELECT " UNIT_COLUMNS ", u.pair FROM verbalis.units u "
                             "WHERE u.id > $1 AND u.pair = ANY($3::integer[]) "
                             "ORDER BY u.id LIMIT $2"},
};

// A text as the server holds it: its type takes only valid UTF-8, so a lone surrogate is
// written escaped (ExactText.h) and every text of valid Unicode as it is.
std::string serverText(std::u16string_view text)
{
    return utf8Of(loneSurrogatesEscaped(text));
}

// Array parameters, written as PostgreSQL's array literals.
class ArrayText
{
public:
    ArrayText() : m_text("{") {}

    void add(long long value)
    {
        separate();
        m_text += std::to_string(value);
    }
    void add(std::string_view value)
    {
        separate();
        m_text += '"';
        for (char c : value) {
            if (c == '"' || c == '\\')
                m_text += '\\';
            m_text += c;
        }
        m_text += '"';
    }
    void add(std::u16string_view value) { add(std::string_view(serverText(value))); }

    std::string text() const { return m_text + "}"; }

private:
    void separate()
    {
        if (m_text.size() > 1)
            m_text += ',';
    }

    std::string m_text;
};

std::u16string utf16Of(const pqxx::field &field)
{
    std::u16string text;
    appendUtf16(text, std::string_view(field.c_str(), field.size()));
    return loneSurrogatesRestored(text);
}

MemoryUnit unitOf(const pqxx::row &row, const LanguagePair &languages)
{
    return MemoryUnit{languages.source,          languages.target,         utf16Of(row[1]),
                      utf16Of(row[2]),           row[3].as<std::string>(), row[4].as<int>(),
                      row[5].as<std::int64_t>(), row[6].as<std::int64_t>()};
}

// The pattern of LIKE for a text anywhere, its own % _ and \ taken literally.
std::string likeAnywhere(std::u16string_view text)
{
    std::string pattern = "%";
    for (char c : serverText(text)) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

} // namespace

struct PostgresMemoryStore::Impl {
    std::string url; // as given: it holds no password
    std::string connectionString;
    std::optional<std::chrono::milliseconds> timeLimit;
    bool limited = false; // the time limit applies from the connection made once the tables are
    std::unique_ptr<PostgresConnection> connection;
    std::unique_ptr<pqxx::work> open; // the caller's transaction, from begin to commit
    bool lost = false;                // the connection broke while the caller's one was open
    bool conflicted = false;          // the caller's one lost a conflict and was rolled back
    // How many more units of a pair hold a token, from adds in the caller's open transaction:
    // counted once it commits.
    std::map<std::pair<int, std::int64_t>, long long> uncountedTokens;
    // Pairs are never removed, so the ids of those seen committed stay right.
    std::map<std::pair<std::string, std::string>, int> committedPairs;

    pqxx::connection &connect()
    {
        if (!connection || !connection->connection.is_open()) {
            connection.reset();
            connection = connectPostgres(url, connectionString);
            for (const Statement &statement : Statements)
                connection->connection.prepare(statement.name, statement.sql);
            if (limited)
                limitTime();
        }
        return connection->connection;
    }

    // Every statement of the connection from now on, and its wait for a lock, ends after the
    // time limit, if there is one.
    void limitTime()
    {
        limited = true;
        if (!timeLimit || !connection)
            return;
        const std::string ms = std::to_string(timeLimit->count());
        pqxx::nontransaction(connection->connection)
            .exec("SET statement_timeout = " + ms + "; SET lock_timeout = " + ms);
    }

    [[noreturn]] void fail(const char *doing, const std::exception &error)
    {
        if (isConnectionLost(error)) {
            lost = open != nullptr;
            uncountedTokens.clear();
            open.reset();
            connection.reset();
        }
        throwPostgresFailure(url, doing, error);
    }

    // Adds the new units' tokens to the counts. The counts only order a lookup's tokens, the
    // rarest first: one that fails leaves them a little low, and the answers the same.
    void countTokens(const std::map<std::pair<int, std::int64_t>, long long> &added) noexcept
    {
        try {
            for (auto at = added.begin(); at != added.end();) {
                const int pair = at->first.first;
                ArrayText tokens, units;
                for (; at != added.end() && at->first.first == pair; ++at) {
                    tokens.add(static_cast<long long>(at->first.second));
                    units.add(at->second);
                }
                pqxx::nontransaction transaction(connect());
                transaction.exec_prepared("count_tokens", pair, tokens.text(), units.text());
            }
        } catch (const std::exception &error) {
            if (isConnectionLost(error))
                connection.reset();
        }
    }

    // The caller's transaction lost a deadlock or a serialization failure: it is rolled back
    // at once, so that the other program's goes on, and the caller may run it again.
    [[noreturn]] void conflict(const std::exception &error)
    {
        uncountedTokens.clear();
        if (std::unique_ptr<pqxx::work> transaction = std::move(open)) {
            try {
                transaction->abort();
            } catch (const std::exception &) {
                connection.reset();
            }
        }
        conflicted = true;
        throwConflict(error);
    }

    [[noreturn]] void throwConflict(const std::exception &error)
    {
        const std::string why = error.what();
        throw MemoryConflict("The team memory \"" + url +
                             "\" cannot be changed: another program changed the same units at "
                             "the same time (" +
                             why.substr(0, why.find('\n')) +
                             "), and nothing of this change was kept.");
    }

    void refuseLost()
    {
        if (conflicted)
            throw MemoryConflict("The team memory \"" + url +
                                 "\" cannot be changed: the transaction lost a conflict with "
                                 "another program's and was rolled back.");
        if (lost)
            throwUnreachable(url, "the connection to the server was lost during a transaction, "
                                  "and what it changed was not kept");
    }

    // Runs body on a transaction: a savepoint in the caller's, else one of its own for a change
    // (committed when body returns) or none for a read. A failure leaves nothing changed.
    template <class Body> auto run(const char *doing, bool change, Body &&body)
    {
        refuseLost();
        try {
            if (open) {
                try {
                    pqxx::subtransaction savepoint(*open, "memory");
                    auto result = body(static_cast<pqxx::transaction_base &>(savepoint));
                    savepoint.commit();
                    return result;
                } catch (const pqxx::deadlock_detected &error) {
                    conflict(error);
                } catch (const pqxx::serialization_failure &error) {
                    conflict(error);
                }
            }
            // A connection the server closed since the last call (a restart, an idle connection
            // dropped on the way) is made again once; a change of its own that lost a deadlock
            // or a serialization failure with another program's is tried again. Neither had
            // committed anything.
            for (int attempt = 1;; ++attempt) {
                try {
                    if (!change) {
                        pqxx::nontransaction transaction(connect());
                        return body(static_cast<pqxx::transaction_base &>(transaction));
                    }
                    pqxx::work transaction(connect());
                    auto result = body(static_cast<pqxx::transaction_base &>(transaction));
                    transaction.commit();
                    return result;
                } catch (const pqxx::in_doubt_error &) {
                    throw;
                } catch (const pqxx::broken_connection &) {
                    if (attempt > 1)
                        throw;
                    connection.reset();
                } catch (const pqxx::deadlock_detected &error) {
                    if (attempt == OwnChangeAttempts)
                        throwConflict(error);
                } catch (const pqxx::serialization_failure &error) {
                    if (attempt == OwnChangeAttempts)
                        throwConflict(error);
                }
            }
        } catch (const Error &) {
            throw;
        } catch (const std::exception &error) {
            fail(doing, error);
        }
    }
    template <class Body> auto read(Body &&body) { return run("read", false, body); }
    template <class Body> auto change(Body &&body) { return run("changed", true, body); }

    std::optional<int> findPair(pqxx::transaction_base &transaction, const LanguagePair &languages)
    {
        const auto key = std::pair(languages.source, languages.target);
        if (const auto found = committedPairs.find(key); found != committedPairs.end())
            return found->second;
        const pqxx::result rows =
            transaction.exec_prepared("find_pair", languages.source, languages.target);
        if (rows.empty())
            return std::nullopt;
        const int id = rows[0][0].as<int>();
        if (!open)
            committedPairs.emplace(key, id);
        return id;
    }

    int makePair(pqxx::transaction_base &transaction, const LanguagePair &languages)
    {
        if (const std::optional<int> id = findPair(transaction, languages))
            return *id;
        const pqxx::result made =
            transaction.exec_prepared("make_pair", languages.source, languages.target);
        if (!made.empty())
            return made[0][0].as<int>();
        // Made by another program meanwhile (the insert waited for it to commit).
        return *findPair(transaction, languages);
    }
};

PostgresMemoryStore::PostgresMemoryStore(const std::string &url,
                                         std::optional<std::chrono::milliseconds> timeLimit)
    : m_impl(std::make_unique<Impl>())
{
    Impl &impl = *m_impl;
    impl.url = url;
    impl.connectionString = postgresConnectionString(url);
    impl.timeLimit = timeLimit;
    pqxx::connection &connection = impl.connect();
    try {
        // Making or upgrading the tables may take longer than any statement after it, once.
        preparePostgresSchema(connection, url);
        impl.limitTime();
    } catch (const Error &) {
        throw;
    } catch (const std::exception &error) {
        impl.fail("opened", error);
    }
}

PostgresMemoryStore::~PostgresMemoryStore() = default;

const std::string &PostgresMemoryStore::url() const
{
    return m_impl->url;
}

AddCounts PostgresMemoryStore::add(const std::vector<MemoryUnit> &units, ExistingUnits existing)
{
    Impl &impl = *m_impl;
    if (units.empty())
        return {};
    struct Added {
        AddCounts counts;
        std::map<std::pair<int, std::int64_t>, long long> tokens; // the new units' tokens
    };
    const Added added = impl.change([&](pqxx::transaction_base &transaction) {
        // One row per unit: the same unit twice in units is one insert whose dates are merged
        // here, as a second add would merge them.
        struct Row {
            int pair;
            std::u16string source, translation;
            const MemoryUnit *unit;
            std::int64_t added, used;
        };
        std::vector<Row> rows;
        rows.reserve(units.size());
        // The pairs are made in the order of their names, so that two adds making the same
        // ones wait for each other in one order.
        std::map<std::pair<std::string, std::string>, int> pairs;
        for (const MemoryUnit &unit : units)
            pairs.emplace(std::pair(unit.sourceLanguage, unit.targetLanguage), 0);
        for (auto &[languages, id] : pairs)
            id = impl.makePair(transaction, {languages.first, languages.second});
        std::map<std::tuple<int, std::u16string, std::u16string>, std::size_t> seen;
        for (const MemoryUnit &unit : units) {
            const int pairId = pairs.at(std::pair(unit.sourceLanguage, unit.targetLanguage));
            Row row{pairId,
                    normalized(unit.source),
                    normalized(unit.translation),
                    &unit,
                    unit.added,
                    unit.lastUsed};
            const auto [at, first] =
                seen.emplace(std::tuple(row.pair, row.source, row.translation), rows.size());
            if (first) {
                rows.push_back(std::move(row));
                continue;
            }
            Row &kept = rows[at->second];
            if (row.added > 0 && (kept.added == 0 || row.added < kept.added))
                kept.added = row.added;
            kept.used = std::max(kept.used, row.used);
        }

        ArrayText pair, source, translation, file, entry, added, used, tokens, sourceKey,
            sourceFolded, translationFolded, postingUnit, postingToken;
        std::vector<std::vector<std::int64_t>> rowTokens(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row &row = rows[i];
            const std::vector<Token> sourceTokens = memoryTokens(row.source);
            rowTokens[i] = distinctTokenHashes(sourceTokens);
            pair.add(row.pair);
            source.add(row.source);
            translation.add(row.translation);
            file.add(std::string_view(row.unit->file));
            entry.add(row.unit->index);
            added.add(row.added);
            used.add(row.used);
            tokens.add(static_cast<long long>(sourceTokens.size()));
            sourceKey.add(foldedKey(row.source));
            sourceFolded.add(searchFolded(row.source));
            translationFolded.add(searchFolded(row.translation));
            for (std::int64_t hash : rowTokens[i]) {
                postingUnit.add(static_cast<long long>(i + 1));
                postingToken.add(static_cast<long long>(hash));
            }
        }
        const pqxx::result inserted = transaction.exec_prepared(
            existing == ExistingUnits::Keep ? "add_missing_units" : "add_units", pair.text(),
            source.text(), translation.text(), file.text(), entry.text(), added.text(), used.text(),
            tokens.text(), sourceKey.text(), sourceFolded.text(), translationFolded.text(),
            postingUnit.text(), postingToken.text());
        Added result;
        for (const pqxx::row &row : inserted) {
            const std::size_t i = row[0].as<std::size_t>() - 1;
            for (std::int64_t hash : rowTokens[i])
                ++result.tokens[{rows[i].pair, hash}];
        }
        result.counts.added = inserted.size();
        result.counts.updated = units.size() - inserted.size();
        return result;
    });
    if (impl.open) {
        for (const auto &[token, count] : added.tokens)
            impl.uncountedTokens[token] += count;
    } else {
        impl.countTokens(added.tokens);
    }
    return added.counts;
}

void PostgresMemoryStore::markUsed(const MemoryUnit &unit, std::int64_t when)
{
    m_impl->change([&](pqxx::transaction_base &transaction) {
        transaction.exec_prepared("mark_used", unit.sourceLanguage, unit.targetLanguage,
                                  serverText(normalized(unit.source)),
                                  serverText(normalized(unit.translation)), when);
        return 0;
    });
}

std::vector<std::int64_t> PostgresMemoryStore::tokenCounts(const LanguagePair &languages,
                                                           const std::vector<std::int64_t> &hashes)
{
    Impl &impl = *m_impl;
    if (hashes.empty())
        return {};
    return impl.read([&](pqxx::transaction_base &transaction) {
        std::vector<std::int64_t> counts(hashes.size(), 0);
        const std::optional<int> pair = impl.findPair(transaction, languages);
        if (!pair)
            return counts;
        ArrayText asked;
        for (std::int64_t hash : hashes)
            asked.add(static_cast<long long>(hash));
        std::unordered_map<std::int64_t, std::int64_t> counted;
        for (const pqxx::row &row : transaction.exec_prepared("token_counts", *pair, asked.text()))
            counted[row[0].as<std::int64_t>()] = row[1].as<std::int64_t>();
        for (std::size_t i = 0; i < hashes.size(); ++i)
            if (const auto found = counted.find(hashes[i]); found != counted.end())
                counts[i] = found->second;
        return counts;
    });
}

std::int64_t PostgresMemoryStore::postingsPerCandidate() const
{
    return PostingsPerCandidate;
}

std::vector<MemoryUnit> PostgresMemoryStore::candidateUnits(const LanguagePair &languages,
                                                            const CandidateQuery &asked)
{
    Impl &impl = *m_impl;
    return impl.read([&](pqxx::transaction_base &transaction) {
        std::vector<MemoryUnit> found;
        const std::optional<int> pair = impl.findPair(transaction, languages);
        if (!pair)
            return found;
        std::unordered_set<std::int64_t> seen;
        for (const pqxx::row &row :
             transaction.exec_prepared("key_matches", *pair, serverText(asked.key))) {
            seen.insert(row[0].as<std::int64_t>());
            found.push_back(unitOf(row, languages));
        }
        if (asked.tokens.empty())
            return found;
        // The server counts what each unit holds of the tokens and hands over only the units
        // that may share enough.
        ArrayText tokens, repeats, first;
        for (const QueryToken &token : asked.tokens) {
            tokens.add(static_cast<long long>(token.hash));
            repeats.add(static_cast<long long>(token.repeats));
            first.add(std::string_view(token.first ? "true" : "false"));
        }
        for (const pqxx::row &row : transaction.exec_prepared(
                 "candidates", *pair, tokens.text(), repeats.text(), first.text(),
                 static_cast<long long>(asked.assumed), static_cast<long long>(asked.needed),
                 static_cast<long long>(asked.leastTokens),
                 static_cast<long long>(asked.mostTokens)))
            if (!seen.count(row[0].as<std::int64_t>()))
                found.push_back(unitOf(row, languages));
        return found;
    });
}

std::vector<MemoryUnit> PostgresMemoryStore::concordance(const LanguagePair &languages,
                                                         std::u16string_view text,
                                                         std::size_t limit)
{
    Impl &impl = *m_impl;
    const std::u16string wanted = normalized(text);
    if (wanted.empty() || limit == 0)
        return {};
    return impl.read([&](pqxx::transaction_base &transaction) {
        std::vector<MemoryUnit> found;
        const std::optional<int> pair = impl.findPair(transaction, languages);
        if (!pair)
            return found;
        for (const pqxx::row &row :
             transaction.exec_prepared("concordance", *pair, likeAnywhere(searchFolded(wanted)),
                                       static_cast<long long>(limit)))
            found.push_back(unitOf(row, languages));
        return found;
    });
}

std::size_t PostgresMemoryStore::remove(const LanguagePair &languages,
                                        const std::optional<std::string> &file)
{
    Impl &impl = *m_impl;
    return impl.change([&](pqxx::transaction_base &transaction) -> std::size_t {
        const std::optional<int> pair = impl.findPair(transaction, languages);
        if (!pair)
            return 0;
        const pqxx::result removed = file ? transaction.exec_prepared("remove_file", *pair, *file)
                                          : transaction.exec_prepared("remove_pair", *pair);
        return removed[0][0].as<std::size_t>();
    });
}

std::vector<std::string> PostgresMemoryStore::files(const LanguagePair &languages)
{
    Impl &impl = *m_impl;
    return impl.read([&](pqxx::transaction_base &transaction) {
        std::vector<std::string> found;
        if (const std::optional<int> pair = impl.findPair(transaction, languages))
            for (const pqxx::row &row : transaction.exec_prepared("files", *pair))
                found.push_back(row[0].as<std::string>());
        return found;
    });
}

std::vector<PairCount> PostgresMemoryStore::stats()
{
    return m_impl->read([&](pqxx::transaction_base &transaction) {
        std::vector<PairCount> counts;
        for (const pqxx::row &row : transaction.exec_prepared("stats"))
            counts.push_back(
                {{row[0].as<std::string>(), row[1].as<std::string>()}, row[2].as<std::size_t>()});
        return counts;
    });
}

void PostgresMemoryStore::forEachUnit(const std::optional<std::string> &sourceLanguage,
                                      const std::optional<std::string> &targetLanguage,
                                      const std::function<void(const MemoryUnit &)> &visit)
{
    Impl &impl = *m_impl;
    const auto optional = [](const std::optional<std::string> &value) {
        return value ? value->c_str() : nullptr;
    };
    std::unordered_map<int, LanguagePair> pairs;
    ArrayText pairIds;
    impl.read([&](pqxx::transaction_base &transaction) {
        for (const pqxx::row &row : transaction.exec_prepared("pairs_of", optional(sourceLanguage),
                                                              optional(targetLanguage))) {
            pairs.emplace(row[0].as<int>(),
                          LanguagePair{row[1].as<std::string>(), row[2].as<std::string>()});
            pairIds.add(row[0].as<long long>());
        }
        return 0;
    });
    if (pairs.empty())
        return;
    const bool every = !sourceLanguage && !targetLanguage;
    // A page at a time, each after the last id of the one before; the units are handed over
    // outside the queries, so that visit's failures are its own.
    std::vector<std::pair<int, MemoryUnit>> page;
    long long after = 0;
    do {
        page.clear();
        impl.read([&](pqxx::transaction_base &transaction) {
            const pqxx::result rows =
                every ? transaction.exec_prepared("units_after", after,
                                                  static_cast<long long>(PageSize))
                      : transaction.exec_prepared("units_of_pairs_after", after,
                                                  static_cast<long long>(PageSize), pairIds.text());
            for (const pqxx::row &row : rows) {
                after = row[0].as<long long>();
                page.emplace_back(row[7].as<int>(), unitOf(row, {}));
            }
            return 0;
        });
        for (auto &[pair, unit] : page) {
            const auto languages = pairs.find(pair);
            if (languages == pairs.end())
                continue; // a pair made since the pairs were read
            unit.sourceLanguage = languages->second.source;
            unit.targetLanguage = languages->second.target;
            visit(unit);
        }
    } while (page.size() == PageSize);
}

void PostgresMemoryStore::begin()
{
    Impl &impl = *m_impl;
    impl.refuseLost();
    if (impl.open)
        throw Error("The team memory \"" + shownUrl(impl.url) +
                    "\" cannot be changed: a transaction is "
                    "open already.");
    try {
        impl.open = std::make_unique<pqxx::work>(impl.connect());
    } catch (const Error &) {
        throw;
    } catch (const std::exception &error) {
        impl.fail("changed", error);
    }
}

void PostgresMemoryStore::commit()
{
    Impl &impl = *m_impl;
    if (impl.lost) {
        impl.lost = false;
        throwUnreachable(impl.url, "the connection to the server was lost during a transaction, "
                                   "and what it changed was not kept");
    }
    if (!impl.open)
        throw Error("The team memory \"" + shownUrl(impl.url) +
                    "\" cannot be changed: no transaction is "
                    "open.");
    std::unique_ptr<pqxx::work> transaction = std::move(impl.open);
    const auto uncounted = std::move(impl.uncountedTokens);
    impl.uncountedTokens.clear();
    try {
        transaction->commit();
    } catch (const pqxx::serialization_failure &error) {
        transaction.reset();
        impl.throwConflict(error);
    } catch (const pqxx::deadlock_detected &error) {
        transaction.reset();
        impl.throwConflict(error);
    } catch (const std::exception &error) {
        transaction.reset();
        impl.fail("changed", error);
    }
    impl.countTokens(uncounted);
}

void PostgresMemoryStore::rollback()
{
    Impl &impl = *m_impl;
    impl.lost = false;
    impl.conflicted = false;
    impl.uncountedTokens.clear();
    std::unique_ptr<pqxx::work> transaction = std::move(impl.open);
    if (transaction) {
        try {
            transaction->abort();
        } catch (const std::exception &) {
            // a lost connection has rolled it back already
        }
    }
}

} // namespace verbalis
