// The memory a user names: a team memory on a server by its URL, else a SQLite file by its path.
#pragma once

#include "memory/MemoryStore.h"

#include <memory>
#include <string>

namespace verbalis
{

// A postgresql:// or postgres:// URL opens PostgresMemoryStore; anything else is the path of a
// SQLite file, made when missing (not its folder). Throws what the store throws.
std::unique_ptr<MemoryStore> openMemory(const std::string &urlOrPath);

// The memory configured names (as openMemory takes it), or the user's own memory when it is
// empty (openUserMemory).
std::unique_ptr<MemoryStore> openConfiguredMemory(const std::string &configured);

// True when urlOrPath names a team memory on a server.
bool isTeamMemory(const std::string &urlOrPath);

} // namespace verbalis
