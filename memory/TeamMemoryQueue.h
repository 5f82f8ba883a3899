// The units a save would have added to a team memory while its server was away, kept in a
// memory file of their own until they are sent. Standard C++: used on the window's add worker
// and by kvl memory queue.
//
// Each team memory has a queue file of its own, which records the memory's URL (in its table
// team_memory): team-queue.sqlite for the first, team-queue-2.sqlite, team-queue-3.sqlite ... for
// others, beside it. Units kept for one memory are only ever sent to that one; those of a memory
// no longer configured stay where they are. A queue file of an earlier version records no URL,
// and is left alone. Queue files are only read in a folder of the user's own that no one else
// may write into, and only when they are the user's own regular files (PrivateMemoryFile.h);
// anything else is refused with an Error.
#pragma once

#include "memory/SqliteMemoryStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace verbalis
{

class TeamMemoryQueue
{
public:
    // The queue of the team memory at url among the queue files beginning with firstPath (the
    // first of them), made (with its folder) when units are first kept.
    TeamMemoryQueue(std::string firstPath, std::string url);

    const std::string &url() const { return m_url; }
    const std::string &firstPath() const { return m_firstPath; }
    // The queue's file: the one that records url, else the first free name.
    std::string path();

    // The store that keeps the units: what is added to it is sent later. Throws Error.
    MemoryStore &store();
    // Whether units wait to be sent; false, without making it, when there is no file.
    bool hasUnits();
    // Sends every unit kept to team, 10,000 a transaction there, and empties the queue once all
    // are in; returns how many were sent. The queue's file stays locked meanwhile, so that units
    // another editor keeps wait for the end instead of being taken out unsent. Throws what team
    // throws; the units then stay kept, and those that had gone in are merged there again at the
    // next send (the same texts are one unit, their dates merged), never doubled. team must be
    // the memory at url.
    std::size_t sendTo(MemoryStore &team);

private:
    std::string m_firstPath, m_url;
    std::string m_path; // once the store is open
    std::unique_ptr<SqliteMemoryStore> m_store;
};

// A queue file beside firstPath and the URL it records (none for a file of an earlier version).
struct QueueFile {
    std::string path;
    std::optional<std::string> url;
};
// Every queue file beginning with firstPath, in the order of their names' numbers; none when
// their folder is not there.
std::vector<QueueFile> teamQueueFiles(const std::string &firstPath);

// $XDG_DATA_HOME/Verbalis/team-queue.sqlite, beside the user's own memory.
std::string userTeamQueuePath();

} // namespace verbalis
