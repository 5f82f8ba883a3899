// The road of many units into a store, as an import takes it: handed to add a batch at a time
// inside the caller's transaction, so that what is held stays the same however many units
// there are, and the store writes each batch's postings sorted, many units at once.
#pragma once

#include "memory/MemoryStore.h"

#include <cstddef>
#include <vector>

namespace verbalis
{

class UnitBatches
{
public:
    static constexpr std::size_t Size = 10000;

    explicit UnitBatches(MemoryStore &store, ExistingUnits existing = ExistingUnits::MergeDates)
        : m_store(store), m_existing(existing)
    {
        m_units.reserve(Size);
    }

    void add(MemoryUnit unit)
    {
        m_units.push_back(std::move(unit));
        if (m_units.size() == Size)
            flush();
    }
    // Adds what is left; the counts of every batch.
    AddCounts finish()
    {
        flush();
        return m_counts;
    }

private:
    void flush()
    {
        if (m_units.empty())
            return;
        m_counts += m_store.add(m_units, m_existing);
        m_units.clear();
    }

    MemoryStore &m_store;
    const ExistingUnits m_existing;
    std::vector<MemoryUnit> m_units;
    AddCounts m_counts;
};

} // namespace verbalis
