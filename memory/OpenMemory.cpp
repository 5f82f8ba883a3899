// Choosing the store by what names it.
#include "memory/OpenMemory.h"

#include "memory/PostgresConnection.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/SqliteMemoryStore.h"

namespace verbalis
{

bool isTeamMemory(const std::string &urlOrPath)
{
    return isPostgresUrl(urlOrPath);
}

std::unique_ptr<MemoryStore> openMemory(const std::string &urlOrPath)
{
    if (isTeamMemory(urlOrPath))
        return std::make_unique<PostgresMemoryStore>(urlOrPath);
    return std::make_unique<SqliteMemoryStore>(urlOrPath);
}

std::unique_ptr<MemoryStore> openConfiguredMemory(const std::string &configured)
{
    return configured.empty() ? openUserMemory() : openMemory(configured);
}

} // namespace verbalis
