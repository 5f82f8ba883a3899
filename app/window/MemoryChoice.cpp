// The window's one memory, and whether it is away.
#include "app/window/MemoryChoice.h"

#include "app/settings/MemorySettings.h"
#include "memory/AnyRegionMemory.h"
#include "memory/OpenMemory.h"
#include "memory/SqliteMemoryStore.h"

namespace verbalis
{

// The initialisers run in the order the header declares the members: m_location reads
// m_configured, and m_team reads m_location, so that order must stay.
MemoryChoice::MemoryChoice(std::string configured, Clock clock, std::chrono::milliseconds timeLimit)
    : m_configured(std::move(configured)),
      m_location(m_configured.empty() ? userMemoryPath() : m_configured),
      m_team(verbalis::isTeamMemory(m_location)),
      m_clock(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }),
      m_held(std::make_shared<HeldPairs>()), m_timeLimit(timeLimit)
{
}

std::shared_ptr<MemoryChoice> MemoryChoice::fromSettings(const IniFile &settings, Clock clock,
                                                         std::chrono::milliseconds timeLimit)
{
    return std::make_shared<MemoryChoice>(configuredMemory(settings), std::move(clock), timeLimit);
}

std::unique_ptr<MemoryStore> MemoryChoice::open() const
{
    // Gets the configured text, not m_location, so an empty setting is passed on as empty.
    return std::make_unique<AnyRegionMemory>(openConfiguredMemory(m_configured, m_timeLimit),
                                             m_held);
}

std::string MemoryChoice::leftAlone() const
{
    std::lock_guard lock(m_mutex);
    // Found away at 100 s, the message is returned at 129 s but no longer at 130 s. The clock runs
    // under the lock, so it must not call back into this object.
    if (m_awaySince && m_clock() - *m_awaySince < RetryAfter)
        return m_awayMessage;
    return {};
}

void MemoryChoice::wentAway(const std::string &why)
{
    std::lock_guard lock(m_mutex);
    // Another failure restarts the full wait.
    m_awaySince = m_clock();
    m_awayMessage = why;
}

void MemoryChoice::back()
{
    std::lock_guard lock(m_mutex);
    // The old message may stay, since leftAlone reads it only while m_awaySince is set.
    m_awaySince.reset();
}

} // namespace verbalis
