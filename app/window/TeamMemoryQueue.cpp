// The units kept for a team memory that is away.
#include "app/window/TeamMemoryQueue.h"

#include "document/UserFolders.h"

#include <filesystem>

namespace verbalis
{

namespace
{

// Units sent to the team memory in one transaction there.
constexpr std::size_t SendChunk = 10000;

} // namespace

TeamMemoryQueue::TeamMemoryQueue(std::string path) : m_path(std::move(path))
{
}

MemoryStore &TeamMemoryQueue::store()
{
    // Opened on first use, so constructing the queue touches no disk; later calls return the same
    // store.
    if (!m_store) {
        createFolders(std::filesystem::path(m_path).parent_path().string(), 0700);
        m_store = std::make_unique<SqliteMemoryStore>(m_path);
    }
    return *m_store;
}

bool TeamMemoryQueue::hasUnits()
{
    // The file check must come before store(), which creates the folder and opens the file.
    return (m_store || std::filesystem::exists(m_path)) && holdsUnits(store());
}

std::size_t TeamMemoryQueue::sendTo(MemoryStore &team)
{
    MemoryStore &queue = store();
    // Begun before the first read, so that the removal below takes out only units the loop has
    // sent.
    MemoryTransaction held(queue);
    std::size_t sent = 0;
    std::vector<MemoryUnit> chunk;
    const auto send = [&] {
        addCommitted(team, chunk);
        sent += chunk.size();
        chunk.clear();
    };
    queue.forEachUnit(std::nullopt, std::nullopt, [&](const MemoryUnit &unit) {
        chunk.push_back(unit);
        if (chunk.size() == SendChunk)
            send();
    });
    // The remainder: 25,000 units go as two full chunks from the loop and 5,000 here.
    if (!chunk.empty())
        send();
    // Reached only when no send has thrown; the queue is emptied one language pair at a time.
    for (const PairCount &pair : queue.stats())
        queue.remove(pair.languages, std::nullopt);
    held.commit();
    return sent;
}

std::string userTeamQueuePath()
{
    return userDataFolder() + "/Verbalis/team-queue.sqlite";
}

} // namespace verbalis
