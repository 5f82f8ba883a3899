// The memory a user names: a team memory on a server by its URL, else a SQLite file by its path.
#pragma once

#include "memory/MemoryStore.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace verbalis
{

// A postgresql:// or postgres:// URL opens PostgresMemoryStore; anything else is the path of a
// SQLite file, made when missing (not its folder). Throws what the store throws. teamTimeLimit:
// how long a team memory's statement may take, a lock wait included (PostgresMemoryStore);
// none when not given.
std::unique_ptr<MemoryStore>
openMemory(const std::string &urlOrPath,
           std::optional<std::chrono::milliseconds> teamTimeLimit = std::nullopt);

// The memory configured names (as openMemory takes it), or the user's own memory when it is
// empty (openUserMemory).
std::unique_ptr<MemoryStore>
openConfiguredMemory(const std::string &configured,
                     std::optional<std::chrono::milliseconds> teamTimeLimit = std::nullopt);

// True when urlOrPath names a team memory on a server.
bool isTeamMemory(const std::string &urlOrPath);

} // namespace verbalis
