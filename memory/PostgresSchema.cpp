// Making and upgrading the team memory's tables.
#include "memory/PostgresSchema.h"

#include "document/Error.h"

#include <pqxx/pqxx>

namespace verbalis
{

namespace
{

// The lock that programs opening the memory at once take in turn while they make its tables.
constexpr long long SchemaLock = 0x5665726261'6C6973; // "Verbalis"

// The tables of version 1; @TRGM@ is the schema pg_trgm's operator classes are in.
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
CREATE INDEX units_source_text ON verbalis.units USING gin (source_folded @TRGM@.gin_trgm_ops);
CREATE INDEX units_translation_text
    ON verbalis.units USING gin (translation_folded @TRGM@.gin_trgm_ops);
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
INSERT INTO verbalis.schema_version(version) VALUES (1);
)sql";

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
        throw Error("The team memory \"" + url +
                    "\" was made by a newer version of Verbalis and cannot be used.");
}

void makeTables(pqxx::transaction_base &transaction)
{
    transaction.exec("CREATE SCHEMA IF NOT EXISTS verbalis");
    transaction.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA verbalis");
    const std::string trgm = transaction.quote_name(
        transaction
            .exec("SELECT n.nspname FROM pg_extension e "
                  "JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'")[0][0]
            .as<std::string>());
    std::string schema = Schema;
    for (std::size_t at; (at = schema.find("@TRGM@")) != schema.npos;)
        schema.replace(at, 6, trgm);
    transaction.exec(schema);
}

} // namespace

void preparePostgresSchema(pqxx::connection_base &connection, const std::string &url)
{
    {
        pqxx::nontransaction look(connection);
        const std::string encoding =
            look.exec("SELECT current_setting('server_encoding')")[0][0].as<std::string>();
        if (encoding != "UTF8")
            throw Error("The team memory \"" + url + "\" cannot be used: its database is in " +
                        encoding + ", not UTF8.");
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
        if (version == 0)
            makeTables(change);
        // Upgrades from one version to the next go here, each ending with the new version's row.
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
