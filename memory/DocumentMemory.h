// The document's own translated entries as a memory: what the translator typed a moment ago, and
// what the file held when it was opened, suggested at once, before any save puts it into a store.
//
// The index holds only the source texts' token postings, made once after New or Open (the source
// lines never change in between). Whether an entry counts as a unit, and its translation, are read
// from the document when a lookup asks, so a finished edit, Replace, Undo or Redo is found by the
// next lookup without any work on the index. The postings are made a slice at a time (buildSome),
// so that a large document opens as fast as without them; until they are complete, the entries
// changed since New or Open are looked through one by one (unless they are very many, as after a
// Replace of every line: they then wait for the index).
//
// A lookup plans its candidates as a store's does (CandidatePlan.h) and ranks them with
// rankSuggestions, so a text scores the same here as in the store. Only an entry that shares a
// word with the text (or its folded key) is a candidate: one that matches on marks, numbers and
// placeholders alone is never suggested (maySuggest), and many entries may match so.
#pragma once

#include "document/Document.h"
#include "memory/DocumentUnits.h"
#include "memory/MatchScore.h"
#include "memory/MemorySuggestions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace verbalis
{

class DocumentMemory : public DocumentListener
{
public:
    // Listens to document from here until it goes; the first build starts over its lines now.
    explicit DocumentMemory(Document &document);
    ~DocumentMemory() override;
    DocumentMemory(const DocumentMemory &) = delete;
    DocumentMemory &operator=(const DocumentMemory &) = delete;

    // Indexes up to entries more entries of the build under way; true once the index is complete
    // (and at once when it already was).
    bool buildSome(std::size_t entries);
    bool built() const { return m_built; }

    // The document's translated entries (as DocumentUnits.h counts them) scoring minScore or more
    // against text, at most limit, ranked as rankSuggestions ranks; entry except is left out (the
    // entry being looked up for), and an entry whose texts another holds already. Each unit has
    // the languages given, the destination's path (unitFilePath) and its entry index; lastUsed is
    // now for an entry changed since New or Open and a second before for one the file held, so that
    // among equal scores what was just typed comes first, then what the file held, then (as a rule)
    // a store's. They are ranked for the languages and the document's project (projectFolderOf
    // its destination), as a store's lookup ranks them. Every suggestion is fromThisFile.
    std::vector<Suggestion> suggestions(const LanguagePair &languages, const MatchText &text,
                                        int except, std::int64_t now,
                                        int minScore = DefaultMinScore,
                                        std::size_t limit = DefaultSuggestionCount) const;

    // Bytes held by the index, for the benchmarks.
    std::size_t memoryUsage() const;

    // DocumentListener: New and Open start the build over.
    void linesReplaced() override;
    void linesChanged(const std::vector<int> &entries, LineChangeCause cause) override;

private:
    // The translated entries among candidates (entry indexes), as units of origin (lastUsed
    // a second before origin.when for an entry not changed since New or Open), each pair of
    // texts once.
    std::vector<MemoryUnit> unitsOf(const std::vector<int> &candidates, int except,
                                    const UnitOrigin &origin) const;
    // The entries of the index that the query asks for (CandidateQuery's rules) and that hold
    // one of words (the text's distinct words, their units the postings' lengths), or the key.
    std::vector<int> candidateEntries(const CandidateQuery &query,
                                      const std::vector<QueryToken> &words) const;
    // How many entries' sources hold the hash; their postings, in entry order.
    std::int64_t postingCount(std::int64_t hash) const;
    std::pair<const std::int32_t *, const std::int32_t *> postings(std::int64_t hash) const;
    // Starts writing the postings, once every entry is indexed.
    void startFilling();
    // Writes the postings of up to entries entries; true when all are written.
    bool fillSome(std::size_t entries);

    Document &m_document; // not owned

    // Dense numbers for the 64-bit hashes: an open-addressing table of numbers (at most three
    // slots in four used), the hashes by number.
    class HashNumbers
    {
    public:
        static constexpr std::uint32_t None = 0xFFFFFFFF;
        // The number of hash, and whether it is new (it then gets the next number).
        std::pair<std::uint32_t, bool> insert(std::int64_t hash);
        std::uint32_t find(std::int64_t hash) const;
        // Room for count numbers without growing.
        void reserve(std::size_t count);
        std::size_t size() const { return m_hashes.size(); }
        std::size_t bytes() const
        {
            return m_slots.capacity() * sizeof(std::uint32_t) +
                   m_hashes.capacity() * sizeof(std::int64_t);
        }

    private:
        std::size_t slotOf(std::int64_t hash) const;
        // Places every number in a table of slots slots, a power of two.
        void rehash(std::size_t slots);
        std::vector<std::uint32_t> m_slots;
        std::vector<std::int64_t> m_hashes;
    };

    // Per entry: how many tokens its source has (what a candidate's token window is held to).
    std::vector<std::uint32_t> m_tokens;
    // Each distinct hash of the sources' tokens and folded keys has a number; the entries whose
    // source holds number i are m_postings[m_offsets[i] .. m_offsets[i + 1]], ascending.
    HashNumbers m_numbers;
    std::vector<std::uint64_t> m_offsets;
    std::unique_ptr<std::int32_t[]> m_postings;
    std::size_t m_postingCount = 0;
    bool m_built = false;

    // While building: the next entry to index, each entry's numbers, where each entry's run of
    // them starts, and how many entries hold each number; then the next entry whose postings
    // are written, and where each number's next posting goes.
    int m_next = 0;
    std::vector<std::uint32_t> m_entryNumbers;
    std::vector<std::uint64_t> m_entryStart;
    std::vector<std::uint32_t> m_numberCounts;
    bool m_filling = false;
    std::size_t m_fillNext = 0;
    std::vector<std::uint64_t> m_cursor;
    // Entries changed since New or Open: looked through while the index is not complete, and
    // what was just typed among equal scores.
    std::vector<bool> m_changed;
    std::vector<int> m_changedList; // in the order changed, one more than looked through at most
    bool changed(int entry) const;
};

// The store's suggestions and this file's for current, ranked together as rankSuggestions ranks
// them for a document of the languages in projectFolder (ProjectUnits.h), at most limit; a unit
// both hold (the same source and translation) is shown once, as this file's.
std::vector<Suggestion> mergeSuggestions(const std::vector<Suggestion> &store,
                                         const std::vector<Suggestion> &own,
                                         const MatchText &current, const LanguagePair &languages,
                                         int minScore = DefaultMinScore,
                                         std::size_t limit = DefaultSuggestionCount,
                                         const std::string &projectFolder = {});

} // namespace verbalis
