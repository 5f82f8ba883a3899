// A store that answers a document's lookups from every pair of the memory that serves it
// (ServingPairs.h): the suggestions, the candidates and the concordance of an "en-US"/"de-DE"
// document come from its own units and from those written "en"/"de" or "en-GB"/"de-AT" alike.
// Everything else (adds, removal, the units' own languages) goes to the store as it is.
#pragma once

#include "memory/MemoryStore.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace verbalis
{

// The pairs a memory holds and their counts, counted once and shared by the stores one program
// opens on that memory (one a thread). Counted again after one of them added or removed units,
// and after MaxAge, so that another program's new pair is seen as well.
class HeldPairs
{
public:
    static constexpr std::chrono::seconds MaxAge{60};

    // The counts, from store when they are not known or too old. Throws what store throws.
    std::vector<PairCount> of(MemoryStore &store);
    // The counts are to be made again at the next call of of.
    void changed();

private:
    std::mutex m_mutex;
    std::uint64_t m_generation = 0; // bumped by changed
    bool m_known = false;
    std::chrono::steady_clock::time_point m_counted;
    std::vector<PairCount> m_pairs;
};

class AnyRegionMemory final : public MemoryStore
{
public:
    explicit AnyRegionMemory(std::unique_ptr<MemoryStore> store,
                             std::shared_ptr<HeldPairs> held = std::make_shared<HeldPairs>());

    AddCounts add(const std::vector<MemoryUnit> &units,
                  ExistingUnits existing = ExistingUnits::MergeDates) override;
    void markUsed(const MemoryUnit &unit, std::int64_t when) override;
    // Summed over the pairs that serve languages.
    std::vector<std::int64_t> tokenCounts(const LanguagePair &languages,
                                          const std::vector<std::int64_t> &hashes) override;
    // The query put to each pair that serves languages; units with the same texts once, from
    // the pair nearest to languages.
    std::vector<MemoryUnit> candidateUnits(const LanguagePair &languages,
                                           const CandidateQuery &query) override;
    std::int64_t postingsPerCandidate() const override;
    // The newest of the serving pairs' units, the document's own pair first among equal dates.
    std::vector<MemoryUnit> concordance(const LanguagePair &languages, std::u16string_view text,
                                        std::size_t limit) override;
    // Only the pair as written.
    std::size_t remove(const LanguagePair &languages,
                       const std::optional<std::string> &file) override;
    // As HeldPairs last counted them.
    std::vector<PairCount> stats() override;
    void forEachUnit(const std::optional<std::string> &sourceLanguage,
                     const std::optional<std::string> &targetLanguage,
                     const std::function<void(const MemoryUnit &)> &visit) override;
    void begin() override;
    void commit() override;
    void rollback() override;

    // The store it asks (for what only that kind of store offers, such as its cache's size).
    MemoryStore &wrapped() { return *m_store; }

private:
    std::vector<LanguagePair> serving(const LanguagePair &languages);

    std::unique_ptr<MemoryStore> m_store;
    std::shared_ptr<HeldPairs> m_held;
    bool m_wrote = false; // units added or removed in the open transaction
};

} // namespace verbalis
