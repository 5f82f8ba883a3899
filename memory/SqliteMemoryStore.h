// The translation memory in one SQLite database file, in WAL mode so that several editors and
// kvl can use it at once (a writer waits up to five seconds for another's transaction).
//
// The schema (PRAGMA user_version 3; a file of version 1 or 2 is upgraded when opened):
//   language_pairs(id, source, target)      one row per pair of language tags, unique
//   units(id, pair, source, translation,    one row per pair, source text and translation
//         file, entry, added, used,         (unique); times in seconds since the epoch
//         tokens, source_key)               token count and folded key (MemoryTokens.h)
//     index units_by_key(pair, source_key)  the exact and case-only matches
//     index units_by_file(pair, file)       kvl memory delete --file
//     index units_dates(id, pair, added)    a unit's pair and date without reading the unit
//   postings(pair, token, unit)             each distinct token hash of a unit's source text
//   token_units(pair, token, units)         how many units of the pair hold the token
//   units_text(source_folded,               FTS5 with the trigram tokenizer, case sensitive,
//              translation_folded)          over each unit's texts folded for the search
//                                           (SearchFold.h), kept in its own table so that units'
//                                           rows stay small; add fills it, a trigger empties it;
//                                           for the concordance, whose searches of one or two
//                                           characters read the folded texts themselves
//
// A lookup reads the postings its plan names (CandidatePlan.h): those of the first tokens give
// the ids; the other tokens' postings rule out the ids that cannot share enough, and only the
// units left are read.
#pragma once

#include "memory/MemoryStore.h"

#include <cstddef>
#include <memory>
#include <string>

namespace verbalis
{

class SqliteMemoryStore : public MemoryStore
{
public:
    // Opens the database at path, creating it (not its folder) when it is missing. Throws Error
    // when it cannot be opened, is damaged, locked for too long, or made by a newer version.
    explicit SqliteMemoryStore(const std::string &path);
    ~SqliteMemoryStore() override;

    AddCounts add(const std::vector<MemoryUnit> &units,
                  ExistingUnits existing = ExistingUnits::MergeDates) override;
    void markUsed(const MemoryUnit &unit, std::int64_t when) override;
    std::vector<std::int64_t> tokenCounts(const LanguagePair &languages,
                                          const std::vector<std::int64_t> &hashes) override;
    std::vector<MemoryUnit> candidateUnits(const LanguagePair &languages,
                                           const CandidateQuery &query) override;
    std::int64_t postingsPerCandidate() const override;
    std::vector<MemoryUnit> concordance(const LanguagePair &languages, std::u16string_view text,
                                        std::size_t limit) override;
    std::size_t remove(const LanguagePair &languages,
                       const std::optional<std::string> &file) override;
    std::vector<PairCount> stats() override;
    void forEachUnit(const std::optional<std::string> &sourceLanguage,
                     const std::optional<std::string> &targetLanguage,
                     const std::function<void(const MemoryUnit &)> &visit) override;
    void begin() override;
    void commit() override;
    void rollback() override;

    const std::string &path() const;
    // The most this connection keeps of the file's pages in memory (64 MiB unless set): a
    // connection that mostly writes in bulk needs less than one that looks up.
    void setCacheSize(std::size_t kibibytes);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// $XDG_DATA_HOME/Verbalis/memory.sqlite, else ~/.local/share/Verbalis/memory.sqlite.
std::string userMemoryPath();

// The user's memory, its folder created (0700) when missing.
std::unique_ptr<MemoryStore> openUserMemory();

} // namespace verbalis
