// Choosing the store by what names it.
#include "memory/OpenMemory.h"

#include "memory/PostgresConnection.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/SqliteMemoryStore.h"

namespace verbalis
{

// Only the prefix is tested, so openMemory takes a misspelt scheme as a file path.
bool isTeamMemory(const std::string &urlOrPath)
{
    return isPostgresUrl(urlOrPath);
}

std::unique_ptr<MemoryStore> openMemory(const std::string &urlOrPath,
                                        std::optional<std::chrono::milliseconds> teamTimeLimit)
{
    if (isTeamMemory(urlOrPath))
        return std::make_unique<PostgresMemoryStore>(urlOrPath, teamTimeLimit);
    // The time limit is dropped here: it applies to a team memory alone.
    return std::make_unique<SqliteMemoryStore>(urlOrPath);
}

std::unique_ptr<MemoryStore>
openConfiguredMemory(const std::string &configured,
                     std::optional<std::chrono::milliseconds> teamTimeLimit)
{
    // The empty name is handled first, since openMemory would take it for a SQLite path.
    return configured.empty() ? openUserMemory() : openMemory(configured, teamTimeLimit);
}

} // namespace verbalis
