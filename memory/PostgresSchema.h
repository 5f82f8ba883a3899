// The team memory's tables on the server, in a schema "verbalis" of their own. The program
// makes them, and brings them up to its version, when it opens the memory:
//
//   verbalis.schema_version(version)          one row, the version of the tables
//   verbalis.language_pairs(id, source,       one row per pair of language tags, unique
//                           target)
//   verbalis.units(id, pair, source,          one row per pair and texts: unique on (pair,
//       translation, file, entry, added,      texts), texts the MD5 of the source's length,
//       used, tokens, source_key,             the source and the translation; times in seconds
//       source_folded, translation_folded,    since the epoch; source_key the MD5 of the folded
//       texts)                                key (MemoryTokens.h); the texts folded for the
//                                             search (SearchFold.h; version 1 folded them
//                                             otherwise, and its texts are folded again)
//     units_by_key(pair, source_key)          the exact and case-only matches
//     units_by_file(pair, md5(file))          kvl memory delete --file
//     units_by_age(pair, added, id)           the newest first
//     units_source_text, units_translation_   pg_trgm GIN over the folded texts, for the
//       text                                  concordance's LIKE
//   verbalis.postings(token, pair, tokens,    each distinct token hash of a unit's source text,
//                     unit)                   with the unit's token count, so that a lookup
//                                             reads only the postings inside its token window
//                                             (version 2 found the tokens by an older rule:
//                                             its postings and counts are made anew)
//   verbalis.token_units(pair, token, units)  about how many units of the pair hold the token:
//                                             counted after each add commits, in a short
//                                             transaction of its own, so that adds never wait
//                                             on a shared count; a lookup reads the rarest
//                                             tokens' postings first
#pragma once

#include <string>

namespace pqxx
{
class connection_base;
}

namespace verbalis
{

// The version this program makes and uses.
constexpr int PostgresSchemaVersion = 3;

// Makes the tables when the database has none, or brings older ones up to this version, in one
// transaction that other programs opening the same memory wait for. Throws Error when the
// tables are of a newer version, or the database is not in UTF-8; lets libpqxx's failures
// through.
void preparePostgresSchema(pqxx::connection_base &connection, const std::string &url);

} // namespace verbalis
