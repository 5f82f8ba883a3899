// The translation memory as the editor and kvl use it: one small interface, so that another
// store (a shared server) can stand behind it as well as the SQLite file.
#pragma once

#include "memory/MemoryUnit.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

    // The units of the pair whose source text may score minScore or more against text (see
    // MatchScore.h), found through an index: every unit that does score so much is among them,
    // and few that do not.
    virtual std::vector<MemoryUnit> candidates(const LanguagePair &languages,
                                               std::u16string_view text, int minScore) = 0;

    // The units of the pair whose source text or translation holds text, ignoring case; the
    // newest first, at most limit.
    virtual std::vector<MemoryUnit> concordance(const LanguagePair &languages,
                                                std::u16string_view text, std::size_t limit) = 0;

    // Removes the units of the pair, only those that came from file when one is given. Returns
    // how many were removed.
    virtual std::size_t remove(const LanguagePair &languages,
                               const std::optional<std::string> &file) = 0;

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

// Adds the units in a transaction of their own: all of them or, when it throws, none.
inline AddCounts addCommitted(MemoryStore &store, const std::vector<MemoryUnit> &units,
                              ExistingUnits existing = ExistingUnits::MergeDates)
{
    MemoryTransaction transaction(store);
    const AddCounts counts = store.add(units, existing);
    transaction.commit();
    return counts;
}

} // namespace verbalis
