// The units a save would have added to a team memory while its server was away, kept in a
// memory file of their own until they are sent. Standard C++: used on the memory's add worker.
#pragma once

#include "memory/SqliteMemoryStore.h"

#include <memory>
#include <string>
#include <vector>

namespace verbalis
{

class TeamMemoryQueue
{
public:
    // The queue in the memory file at path, made (with its folder) when units are first kept.
    explicit TeamMemoryQueue(std::string path);

    const std::string &path() const { return m_path; }

    // The store that keeps the units: what is added to it is sent later. Throws Error.
    MemoryStore &store();
    // Whether units wait to be sent; false, without making it, when there is no file.
    bool hasUnits();
    // Sends every unit kept to team, 10,000 a transaction there, and empties the queue once all
    // are in; returns how many were sent. The queue's file stays locked meanwhile, so that units
    // another editor keeps wait for the end instead of being taken out unsent. Throws what team
    // throws; the units then stay kept, and those that had gone in are merged there again at the
    // next send (the same texts are one unit, their dates merged), never doubled.
    std::size_t sendTo(MemoryStore &team);

private:
    std::string m_path;
    std::unique_ptr<SqliteMemoryStore> m_store;
};

// $XDG_DATA_HOME/Verbalis/team-queue.sqlite, beside the user's own memory.
std::string userTeamQueuePath();

} // namespace verbalis
