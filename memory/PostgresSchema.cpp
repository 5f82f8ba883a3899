// Making and upgrading the team memory's tables.
#include "memory/PostgresSchema.h"

#include "document/Error.h"
#include "document/Utf8.h"
#include "memory/ExactText.h"
#include "memory/MemoryTokens.h"
#include "memory/PostgresConnection.h"
#include "memory/SearchFold.h"

#include <pqxx/pqxx>

#include <string_view>
#include <vector>

namespace verbalis
{

namespace
{

// The lock that programs opening the memory at once take in turn while they make its tables.
constexpr long long SchemaLock = 0x5665726261'6C6973; // "Verbalis"

// The tables; @TRGM@ is the schema pg_trgm's operator classes are in.
constexpr const char *Schema = R"sql(
CREATE TABLE verbalis.schema_version(version integer NOT NULL);
CREATE TABLE verbalis.language_pairs(
    id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    source text NOT NULL,
    target text NOT NULL,
    UNIQUE(source, target));
CREATE TABLE verbalis.units(
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    pair integer NOT NULL,
    source text NOT NULL,
    translation text NOT NULL,
    file text NOT NULL,
    entry integer NOT NULL,
    added bigint NOT NULL,
    used bigint NOT NULL,
    tokens integer NOT NULL,
    source_key uuid NOT NULL,
    source_folded text NOT NULL,
    translation_folded text NOT NULL,
    texts uuid NOT NULL GENERATED ALWAYS AS
        (md5(length(source)::text || ':' || source || translation)::uuid) STORED,
    UNIQUE(pair, texts));
CREATE INDEX units_by_key ON verbalis.units(pair, source_key);
CREATE INDEX units_by_file ON verbalis.units(pair, md5(file));
CREATE INDEX units_by_age ON verbalis.units(pair, added, id);
@TEXT_INDEXES@
CREATE TABLE verbalis.postings(
    token bigint NOT NULL,
    pair integer NOT NULL,
    tokens integer NOT NULL,
    unit bigint NOT NULL,
    PRIMARY KEY(token, pair, tokens, unit));
CREATE TABLE verbalis.token_units(
    pair integer NOT NULL,
    token bigint NOT NULL,
    units integer NOT NULL,
    PRIMARY KEY(pair, token));
INSERT INTO verbalis.schema_version(version) VALUES (3);
)sql";

// The trigram indexes of the folded texts, for the concordance's LIKE.
constexpr const char *TextIndexes = R"sql(
CREATE INDEX units_source_text ON verbalis.units USING gin (source_folded @TRGM@.gin_trgm_ops);
CREATE INDEX units_translation_text
    ON verbalis.units USING gin (translation_folded @TRGM@.gin_trgm_ops);
)sql";

// Units whose texts are folded again, or whose tokens are found again, by one statement of an
// upgrade.
constexpr long long RefoldBatch = 10000;

// The version of the tables there, 0 when there are none.
int schemaVersion(pqxx::transaction_base &transaction)
{
    if (transaction.exec("SELECT to_regclass('verbalis.schema_version') IS NULL")[0][0].as<bool>())
        return 0;
    const pqxx::result version =
        transaction.exec("SELECT coalesce(max(version), 0) FROM verbalis.schema_version");
    return version[0][0].as<int>();
}

void refuseNewer(int version, const std::string &url)
{
    if (version > PostgresSchemaVersion)
        throw Error("The team memory \"" + shownUrl(url) +
                    "\" was made by a newer version of Verbalis and cannot be used.");
}

// text with each @NAME@ replaced by its value.
std::string filledIn(std::string text, std::string_view name, std::string_view value)
{
    for (std::size_t at; (at = text.find(name)) != text.npos;)
        text.replace(at, name.size(), value);
    return text;
}

// The SQL of the trigram indexes, with the schema of pg_trgm's operator classes.
std::string textIndexes(pqxx::transaction_base &transaction)
{
    const std::string trgm = transaction.quote_name(
        transaction
            .exec("SELECT n.nspname FROM pg_extension e "
                  "JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'")[0][0]
            .as<std::string>());
    return filledIn(TextIndexes, "@TRGM@", trgm);
}

void makeTables(pqxx::transaction_base &transaction)
{
    transaction.exec("CREATE SCHEMA IF NOT EXISTS verbalis");
    transaction.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA verbalis");
    transaction.exec(filledIn(Schema, "@TEXT_INDEXES@", textIndexes(transaction)));
}

std::string arrayOf(const std::vector<std::string> &texts)
{
    std::string array = "{";
    for (const std::string &text : texts) {
        if (array.size() > 1)
            array += ',';
        array += '"';
        for (char c : text) {
            if (c == '"' || c == '\\')
                array += '\\';
            array += c;
        }
        array += '"';
    }
    return array + "}";
}

// Version 1 folded the texts for the search by a fold of its own (Latin, Greek and Cyrillic
// letters, one for one): they are folded again, a batch of units at a time in the order of
// their ids, with the trigram indexes made anew once all are done.
void upgradeFrom1(pqxx::transaction_base &transaction)
{
    transaction.exec("DROP INDEX verbalis.units_source_text, verbalis.units_translation_text");
    long long after = 0;
    for (;;) {
        const pqxx::result rows = transaction.exec_params(
            "SELECT id, source, translation FROM verbalis.units WHERE id > $1 ORDER BY id LIMIT $2",
            after, RefoldBatch);
        if (rows.empty())
            break;
        std::vector<std::string> ids, sources, translations;
        for (const pqxx::row &row : rows) {
            after = row[0].as<long long>();
            ids.push_back(row[0].as<std::string>());
            for (auto [column, folded] : {std::pair(1, &sources), std::pair(2, &translations)}) {
                std::u16string text;
                appendUtf16(text, std::string_view(row[column].c_str(), row[column].size()));
                folded->push_back(utf8Of(searchFolded(text)));
            }
        }
        transaction.exec_params(
            "UPDATE verbalis.units u SET source_folded = f.source, translation_folded = "
            "f.translation FROM unnest($1::bigint[], $2::text[], $3::text[]) AS f(id, source, "
            "translation) WHERE u.id = f.id",
            arrayOf(ids), arrayOf(sources), arrayOf(translations));
    }
    transaction.exec(textIndexes(transaction));
    transaction.exec("UPDATE verbalis.schema_version SET version = 2");
}

// Version 2 split its source texts into tokens by an older rule (each mark of "..." a token,
// "%1x" one placeholder): every unit's token count and postings are made anew, a batch of units
// at a time in the order of their ids, and the tokens' unit counts from the postings at the end.
void upgradeFrom2(pqxx::transaction_base &transaction)
{
    transaction.exec("TRUNCATE verbalis.postings, verbalis.token_units");
    transaction.exec("ALTER TABLE verbalis.postings DROP CONSTRAINT postings_pkey");
    long long after = 0;
    for (;;) {
        const pqxx::result rows = transaction.exec_params(
            "SELECT id, pair, source FROM verbalis.units WHERE id > $1 ORDER BY id LIMIT $2", after,
            RefoldBatch);
        if (rows.empty())
            break;
        std::string ids = "{", counts = "{", postingToken = "{", postingPair = "{",
                    postingTokens = "{", postingUnit = "{";
        const auto append = [](std::string &array, const std::string &value) {
            if (array.size() > 1)
                array += ',';
            array += value;
        };
        for (const pqxx::row &row : rows) {
            after = row[0].as<long long>();
            const std::string id = row[0].as<std::string>(), pair = row[1].as<std::string>();
            std::u16string source;
            appendUtf16(source, std::string_view(row[2].c_str(), row[2].size()));
            const std::vector<Token> tokens = memoryTokens(loneSurrogatesRestored(source));
            const std::string count = std::to_string(tokens.size());
            append(ids, id);
            append(counts, count);
            for (const std::int64_t hash : distinctTokenHashes(tokens)) {
                append(postingToken, std::to_string(hash));
                append(postingPair, pair);
                append(postingTokens, count);
                append(postingUnit, id);
            }
        }
        transaction.exec_params("UPDATE verbalis.units u SET tokens = f.tokens FROM "
                                "unnest($1::bigint[], $2::integer[]) AS f(id, tokens) "
                                "WHERE u.id = f.id",
                                ids + "}", counts + "}");
        transaction.exec_params(
            "INSERT INTO verbalis.postings(token, pair, tokens, unit) "
            "SELECT * FROM unnest($1::bigint[], $2::integer[], $3::integer[], $4::bigint[])",
            postingToken + "}", postingPair + "}", postingTokens + "}", postingUnit + "}");
    }
    transaction.exec("ALTER TABLE verbalis.postings ADD PRIMARY KEY(token, pair, tokens, unit)");
    transaction.exec("INSERT INTO verbalis.token_units(pair, token, units) "
                     "SELECT pair, token, count(*) FROM verbalis.postings GROUP BY pair, token");
    transaction.exec("UPDATE verbalis.schema_version SET version = 3");
}

} // namespace

void preparePostgresSchema(pqxx::connection_base &connection, const std::string &url)
{
    {
        pqxx::nontransaction look(connection);
        const std::string encoding =
            look.exec("SELECT current_setting('server_encoding')")[0][0].as<std::string>();
        if (encoding != "UTF8")
            throw Error("The team memory \"" + shownUrl(url) +
                        "\" cannot be used: its database is in " + encoding + ", not UTF8.");
        const int version = schemaVersion(look);
        refuseNewer(version, url);
        if (version == PostgresSchemaVersion)
            return;
    }
    // The lock is the session's, taken before the transaction begins, so that the transaction
    // sees the tables another program made while this one waited.
    pqxx::nontransaction(connection).exec_params("SELECT pg_advisory_lock($1)", SchemaLock);
    try {
        pqxx::work change(connection);
        const int version = schemaVersion(change);
        refuseNewer(version, url);
        // An upgrade reads and writes every unit: however long that takes on a large memory,
        // it is not cut short as a statement that waits too long would be (and then begun again
        // by every program that opens the memory).
        if (version != 0 && version < PostgresSchemaVersion)
            change.exec("SET LOCAL statement_timeout = 0");
        if (version == 0)
            makeTables(change);
        // Upgrades from one version to the next, each ending with the new version.
        if (version == 1)
            upgradeFrom1(change);
        if (version == 1 || version == 2)
            upgradeFrom2(change);
        change.commit();
    } catch (...) {
        try {
            pqxx::nontransaction(connection)
                .exec_params("SELECT pg_advisory_unlock($1)", SchemaLock);
        } catch (const std::exception &) {
            // a lost connection has let it go
        }
        throw;
    }
    pqxx::nontransaction(connection).exec_params("SELECT pg_advisory_unlock($1)", SchemaLock);
}

} // namespace verbalis
