// Lookups over every pair that serves the document, the held pairs counted once.
#include "memory/AnyRegionMemory.h"

#include "memory/ServingPairs.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

namespace verbalis
{

// Returns the cached counts while they are known and younger than MaxAge; otherwise it asks the
// store and caches the result only if no changed() came in between. Two threads that both find the
// cache stale may both count.
std::vector<PairCount> HeldPairs::of(MemoryStore &store)
{
    std::uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        if (m_known && std::chrono::steady_clock::now() - m_counted < MaxAge)
            return m_pairs;
        // Read under the same lock as the cache check, so a later changed() shows as a different
        // number. If 4 is read here and changed() makes it 5 during the count, the result goes to
        // this caller but is not cached.
        generation = m_generation;
    }
    // Counted without the lock, so that an add on another thread never waits for it.
    std::vector<PairCount> pairs = store.stats();
    std::lock_guard lock(m_mutex);
    if (generation == m_generation) {
        m_pairs = pairs;
        m_known = true;
        // The age runs from the end of the count, so a slow count does not use up part of its own
        // MaxAge.
        m_counted = std::chrono::steady_clock::now();
    }
    return pairs;
}

void HeldPairs::changed()
{
    std::lock_guard lock(m_mutex);
    // Clearing m_known alone would not be enough: a count already running would set it again with
    // old numbers.
    ++m_generation;
    m_known = false;
}

AnyRegionMemory::AnyRegionMemory(std::unique_ptr<MemoryStore> store,
                                 std::shared_ptr<HeldPairs> held)
    : m_store(std::move(store)), m_held(std::move(held))
{
}

std::vector<LanguagePair> AnyRegionMemory::serving(const LanguagePair &languages)
{
    return servingPairs(m_held->of(*m_store), languages);
}

AddCounts AnyRegionMemory::add(const std::vector<MemoryUnit> &units, ExistingUnits existing)
{
    // Called on both sides of the write: this call still drops the counts if add throws, and the
    // one after it discards counts another thread took while the add was running.
    m_held->changed();
    const AddCounts counts = m_store->add(units, existing);
    m_held->changed();
    m_wrote = true;
    return counts;
}

void AnyRegionMemory::markUsed(const MemoryUnit &unit, std::int64_t when)
{
    m_store->markUsed(unit, when);
}

std::vector<std::int64_t> AnyRegionMemory::tokenCounts(const LanguagePair &languages,
                                                       const std::vector<std::int64_t> &hashes)
{
    const std::vector<LanguagePair> pairs = serving(languages);
    if (pairs.size() == 1)
        return m_store->tokenCounts(pairs.front(), hashes);
    // One sum per hash, in the order of hashes: {3, 0} from one pair and {1, 2} from the next give
    // {4, 2}. With no serving pair the sums stay 0.
    std::vector<std::int64_t> counts(hashes.size(), 0);
    for (const LanguagePair &pair : pairs) {
        const std::vector<std::int64_t> more = m_store->tokenCounts(pair, hashes);
        for (std::size_t i = 0; i < counts.size() && i < more.size(); ++i)
            counts[i] += more[i];
    }
    return counts;
}

std::vector<MemoryUnit> AnyRegionMemory::candidateUnits(const LanguagePair &languages,
                                                        const CandidateQuery &query)
{
    const std::vector<LanguagePair> pairs = serving(languages);
    if (pairs.size() == 1)
        return m_store->candidateUnits(pairs.front(), query);
    // The same texts held in two regions are one suggestion, of the nearer pair (the pairs come
    // the nearest first).
    std::vector<MemoryUnit> units;
    std::unordered_set<std::u16string> texts;
    for (const LanguagePair &pair : pairs) {
        for (MemoryUnit &unit : m_store->candidateUnits(pair, query)) {
            std::u16string key = unit.source;
            // The separator keeps the boundary between the texts: without it "ab" + "c" and "a" +
            // "bc" would give the same key.
            key += u'\0';
            key += unit.translation;
            if (texts.insert(std::move(key)).second)
                units.push_back(std::move(unit));
        }
    }
    return units;
}

std::int64_t AnyRegionMemory::postingsPerCandidate() const
{
    return m_store->postingsPerCandidate();
}

std::vector<MemoryUnit> AnyRegionMemory::concordance(const LanguagePair &languages,
                                                     std::u16string_view text, std::size_t limit)
{
    const std::vector<LanguagePair> pairs = serving(languages);
    if (pairs.size() == 1)
        return m_store->concordance(pairs.front(), text, limit);
    std::vector<MemoryUnit> units;
    for (const LanguagePair &pair : pairs) {
        // Each pair is asked for the full limit, since the newest units may all belong to one
        // pair. With a limit of 10, two pairs give up to 20 units, which are sorted and cut to 10.
        std::vector<MemoryUnit> more = m_store->concordance(pair, text, limit);
        units.insert(units.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    // Each pair's come newest first, and the pairs the document's own first.
    std::stable_sort(units.begin(), units.end(),
                     [](const MemoryUnit &a, const MemoryUnit &b) { return a.added > b.added; });
    // Without this check resize would pad a shorter result with empty units.
    if (units.size() > limit)
        units.resize(limit);
    return units;
}

std::size_t AnyRegionMemory::remove(const LanguagePair &languages,
                                    const std::optional<std::string> &file)
{
    m_held->changed();
    const std::size_t removed = m_store->remove(languages, file);
    m_held->changed();
    m_wrote = true;
    return removed;
}

std::vector<PairCount> AnyRegionMemory::stats()
{
    return m_held->of(*m_store);
}

void AnyRegionMemory::forEachUnit(const std::optional<std::string> &sourceLanguage,
                                  const std::optional<std::string> &targetLanguage,
                                  const std::function<void(const MemoryUnit &)> &visit)
{
    m_store->forEachUnit(sourceLanguage, targetLanguage, visit);
}

void AnyRegionMemory::begin()
{
    m_store->begin();
    m_wrote = false;
}

// Another thread may have counted the pairs while the transaction's units were not yet to be
// seen; marking units used leaves the counts as they are.
void AnyRegionMemory::commit()
{
    // The store commits first: counts dropped before that could be made again, and cached, without
    // the new units. If commit throws, m_wrote stays set for a following rollback.
    m_store->commit();
    if (std::exchange(m_wrote, false))
        m_held->changed();
}

void AnyRegionMemory::rollback()
{
    m_store->rollback();
    // Counts taken during the transaction may include units that are now undone, so they are
    // dropped here too.
    if (std::exchange(m_wrote, false))
        m_held->changed();
}

} // namespace verbalis
