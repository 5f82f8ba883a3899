// The translation memory in one SQLite database file, in WAL mode so that several editors and
// kvl can use it at once (a writer waits up to five seconds for another's transaction).
//
// The schema (PRAGMA user_version 4; a file of version 1 to 3 is upgraded when opened, in one
// transaction):
//   language_pairs(id, source, target)      one row per pair of language tags, unique
//   units(id, pair, added, used, tokens,    one row per pair, source text and translation;
//         entry, text_hash, key_hash,       times in seconds since the epoch; token count
//         source, translation, file)        (MemoryTokens.h); the small columns first
//     index units_by_text(text_hash)        a hash of the pair and both texts: the unit's
//                                           identity, checked against the texts
//     index units_by_key(key_hash)          a hash of the pair and the folded key: the exact and
//                                           case-only matches, checked against the key
//     index units_by_file(pair, file)       kvl memory delete --file
//     index units_by_date(pair, added)      the concordance's units, the newest first
//   postings(pair, token, first, units)     the units holding each distinct token hash of their
//                                           source text, in blocks of ascending ids (the first,
//                                           then the differences as variable-length integers)
//   token_units(pair, token, units)         how many units of the pair hold the token
//   text_grams(pair, gram, first, units)    the concordance's index: the units whose texts,
//                                           folded for the search (SearchFold.h), hold each
//                                           trigram (three characters in one integer), in
//                                           blocks as the postings'; the concordance checks the
//                                           units holding every trigram of the text against
//                                           their folded texts
//   recent_grams(unit, pair, grams)         the trigrams of units added a few at a time, a row
//                                           each, until there are enough to join the blocks
//
// An import's postings and trigrams are held back and written sorted, a block a key, the
// trigrams made and sorted on another thread beside the next units' adds. Searches of one or
// two characters fold the pair's units themselves, the newest first.
//
// A lookup reads the postings its plan names (CandidatePlan.h): those of the first tokens give
// the ids; the other tokens' postings rule out the ids that cannot share enough, and only the
// units left are read, many to a statement.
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
    std::vector<std::string> files(const LanguagePair &languages) override;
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
    // How much an open transaction's adds hold back before writing it sorted: postings, and
    // characters of texts for the trigrams (each 2^20 unless set). Less takes less memory and
    // makes a long add somewhat slower.
    void setHeldBack(std::size_t postings, std::size_t characters);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The version of the memory file this build makes and reads (its PRAGMA user_version).
int memoryFileVersion();

// $XDG_DATA_HOME/Verbalis/memory.sqlite, else ~/.local/share/Verbalis/memory.sqlite.
std::string userMemoryPath();

// The user's memory, its folder created (0700) when missing; the folder and the file are
// checked first (checkPrivateMemoryFile).
std::unique_ptr<MemoryStore> openUserMemory();

} // namespace verbalis
