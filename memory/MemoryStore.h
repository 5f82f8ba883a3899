// The translation memory as the editor and kvl use it: one small interface, so that another
// store (a shared server) can stand behind it as well as the SQLite file.
#pragma once

#include "memory/MemoryConflict.h"
#include "memory/MemoryUnit.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace verbalis
{

// The most units a search of the memory (its concordance) shows, in the window and in kvl.
constexpr std::size_t ConcordanceLimit = 50;

struct LanguagePair {
    std::string source, target;

    bool operator==(const LanguagePair &) const = default;
};

struct PairCount {
    LanguagePair languages;
    std::size_t units = 0;

    bool operator==(const PairCount &) const = default;
};

struct AddCounts {
    std::size_t added = 0;   // new units
    std::size_t updated = 0; // units already there (their dates merged, or left as they were)

    AddCounts &operator+=(const AddCounts &more)
    {
        added += more.added;
        updated += more.updated;
        return *this;
    }
    bool operator==(const AddCounts &) const = default;
};

// What an add does with a unit the store holds already.
enum class ExistingUnits {
    MergeDates, // it keeps the earlier added and the later last used of the two
    Keep,       // it stays as it is (a copy between memories skips it)
};

// A token of a lookup's text: the hash its postings are kept under, how often the text holds it,
// how many units hold it (tokenCounts), and whether it is one of the first tokens, one of which
// every candidate holds.
struct QueryToken {
    std::int64_t hash;
    std::size_t repeats;
    std::int64_t units;
    bool first;

    bool operator==(const QueryToken &) const = default;
};

// What a lookup asks of a store (CandidatePlan.h plans it): the units whose folded key is key,
// and the units that hold at least one of the first tokens (the rarest), have leastTokens to
// mostTokens tokens, and hold needed of the tokens counted with their repeats. The other
// tokens come the rarest first; a store may stop reading their postings once they are not
// worth reading for the candidates left (worthReading in CandidatePlan.h), and takes those it
// does not read as held, as it does the assumed repeats.
struct CandidateQuery {
    std::u16string key;
    std::vector<QueryToken> tokens;
    std::size_t assumed = 0;
    std::size_t needed = 0;
    std::size_t leastTokens = 0, mostTokens = 0;
};

// Every method throws Error with a message for the user when the store fails; a failed call
// changes nothing. A store is used from one thread at a time.
class MemoryStore
{
public:
    virtual ~MemoryStore() = default;

    // Adds the units, their texts in Normalization Form C. There is one unit per languages,
    // source text and translation: adding one that is there already only merges its dates (the
    // earlier added, the later last used), or with ExistingUnits::Keep leaves it as it is, and
    // keeps its file and index.
    virtual AddCounts add(const std::vector<MemoryUnit> &units,
                          ExistingUnits existing = ExistingUnits::MergeDates) = 0;

    // Sets the last-used time of the unit with these languages and texts, if there is one.
    virtual void markUsed(const MemoryUnit &unit, std::int64_t when) = 0;

    // How many units of the pair hold each of the token hashes (MemoryTokens.h), in their order:
    // what orders a lookup's tokens, the rarest first. A store may count a little low.
    virtual std::vector<std::int64_t> tokenCounts(const LanguagePair &languages,
                                                  const std::vector<std::int64_t> &hashes) = 0;

    // The units of the pair the query asks for, each once (see CandidateQuery).
    virtual std::vector<MemoryUnit> candidateUnits(const LanguagePair &languages,
                                                   const CandidateQuery &query) = 0;

    // How many postings this store reads in the time it takes to fetch and score one candidate
    // (measured by bench_memory and bench_pgmemory): a lookup reads a token's postings only while
    // they cost less than the candidates they may rule out (worthReading, CandidatePlan.h).
    virtual std::int64_t postingsPerCandidate() const = 0;

    // The units of the pair whose source text or translation holds text, ignoring case (both
    // folded by searchFolded, SearchFold.h); the newest first, at most limit.
    virtual std::vector<MemoryUnit> concordance(const LanguagePair &languages,
                                                std::u16string_view text, std::size_t limit) = 0;

    // Removes the units of the pair, only those that came from file when one is given. Returns
    // how many were removed.
    virtual std::size_t remove(const LanguagePair &languages,
                               const std::optional<std::string> &file) = 0;

    // The files the pair's units came from (MemoryUnit::file), each once, in no set order. This
    // reads every unit of the pair; a store with an index of the files answers from that.
    virtual std::vector<std::string> files(const LanguagePair &languages);

    // The units per language pair, ordered by the languages.
    virtual std::vector<PairCount> stats() = 0;

    // Hands every unit to visit, only those of the given source and target language when one is
    // given, in the order they were added; one at a time, so that a memory of any size can be
    // read through. The unit is only valid during the call, and visit must not use the store.
    virtual void forEachUnit(const std::optional<std::string> &sourceLanguage,
                             const std::optional<std::string> &targetLanguage,
                             const std::function<void(const MemoryUnit &)> &visit) = 0;

    // A transaction: what is done between begin and commit is kept whole or not at all. They do
    // not nest; the methods above run inside an open one or make their own.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// A transaction that is rolled back unless committed.
class MemoryTransaction
{
public:
    explicit MemoryTransaction(MemoryStore &store) : m_store(store) { m_store.begin(); }
    ~MemoryTransaction()
    {
        if (!m_done) {
            try {
                m_store.rollback();
            } catch (...) {
                // nothing more can be undone
            }
        }
    }
    MemoryTransaction(const MemoryTransaction &) = delete;
    MemoryTransaction &operator=(const MemoryTransaction &) = delete;

    void commit()
    {
        m_store.commit();
        m_done = true;
    }

private:
    MemoryStore &m_store;
    bool m_done = false;
};

// Whether the store holds any unit at all.
inline bool holdsUnits(MemoryStore &store)
{
    for (const PairCount &pair : store.stats()) {
        if (pair.units > 0)
            return true;
    }
    return false;
}

// How often inTransaction runs a transaction that lost a conflict with another program's.
constexpr int ConflictAttempts = 5;

// Runs body() in a transaction, committed when it returns. One that lost a conflict with another
// program's (MemoryConflict) was rolled back whole and is run again from the start, a few times
// at most: body must do the same each time, keeping nothing of an attempt that threw.
template <class Body> auto inTransaction(MemoryStore &store, Body &&body)
{
    for (int attempt = 1;; ++attempt) {
        try {
            MemoryTransaction transaction(store);
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                transaction.commit();
                return;
            } else {
                auto result = body();
                transaction.commit();
                return result;
            }
        } catch (const MemoryConflict &) {
            if (attempt == ConflictAttempts)
                throw;
        }
    }
}

// Adds the units in a transaction of their own: all of them or, when it throws, none.
inline AddCounts addCommitted(MemoryStore &store, const std::vector<MemoryUnit> &units,
                              ExistingUnits existing = ExistingUnits::MergeDates)
{
    return inTransaction(store, [&] { return store.add(units, existing); });
}

} // namespace verbalis
