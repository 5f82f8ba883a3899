// The units kept for a team memory that is away, one queue file per memory.
#include "memory/TeamMemoryQueue.h"

#include "document/Error.h"
#include "document/UserFolders.h"
#include "memory/PrivateMemoryFile.h"

#include <sqlite3.h>

#include <filesystem>

namespace verbalis
{

namespace
{

// Units sent to the team memory in one transaction there.
constexpr std::size_t SendChunk = 10000;

// The nth queue file's path: firstPath itself, then NAME-2.sqlite, NAME-3.sqlite ...
std::string numberedPath(const std::string &firstPath, int n)
{
    if (n == 1)
        return firstPath;
    const std::filesystem::path first(firstPath);
    return (first.parent_path() /
            (first.stem().string() + "-" + std::to_string(n) + first.extension().string()))
        .string();
}

// A connection of its own to the queue file at path, beside the memory store's.
class QueueDatabase
{
public:
    explicit QueueDatabase(const std::string &path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK)
            fail(path);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~QueueDatabase() { sqlite3_close(m_db); }
    QueueDatabase(const QueueDatabase &) = delete;
    QueueDatabase &operator=(const QueueDatabase &) = delete;

    // The URL the file records, none when it has no table of it.
    std::optional<std::string> url(const std::string &path)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT url FROM team_memory", -1, &statement, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(statement);
            if (std::string(sqlite3_errmsg(m_db)).find("no such table") != std::string::npos)
                return std::nullopt;
            fail(path);
        }
        std::optional<std::string> found;
        if (sqlite3_step(statement) == SQLITE_ROW)
            found = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return found;
    }

    // Records url as the file's memory, unless it records one already.
    void record(const std::string &path, const std::string &url)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_exec(m_db, "CREATE TABLE IF NOT EXISTS team_memory(url TEXT NOT NULL)", nullptr,
                         nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db,
                               "INSERT INTO team_memory(url) SELECT ?1 "
                               "WHERE NOT EXISTS (SELECT 1 FROM team_memory)",
                               -1, &statement, nullptr) != SQLITE_OK ||
            sqlite3_bind_text(statement, 1, url.c_str(), int(url.size()), SQLITE_TRANSIENT) !=
                SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_DONE) {
            sqlite3_finalize(statement);
            fail(path);
        }
        sqlite3_finalize(statement);
    }

private:
    [[noreturn]] void fail(const std::string &path)
    {
        throw Error("The queue of the team memory \"" + path +
                    "\" cannot be used: " + (m_db ? sqlite3_errmsg(m_db) : "out of memory") + ".");
    }

    sqlite3 *m_db = nullptr;
};

std::optional<std::string> recordedUrl(const std::string &path)
{
    QueueDatabase database(path);
    return database.url(path);
}

} // namespace

TeamMemoryQueue::TeamMemoryQueue(std::string firstPath, std::string url)
    : m_firstPath(std::move(firstPath)), m_url(std::move(url))
{
}

std::string TeamMemoryQueue::path()
{
    if (m_store)
        return m_path;
    for (const QueueFile &file : teamQueueFiles(m_firstPath))
        if (file.url == m_url)
            return file.path;
    for (int n = 1;; ++n) {
        const std::string candidate = numberedPath(m_firstPath, n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate)))
            return candidate;
    }
}

MemoryStore &TeamMemoryQueue::store()
{
    if (!m_store) {
        const std::string found = path();
        checkPrivateMemoryFile(found, true);
        auto store = std::make_unique<SqliteMemoryStore>(found);
        QueueDatabase database(found);
        database.record(found, m_url);
        if (database.url(found) != m_url)
            throw Error("The queue of the team memory \"" + found +
                        "\" was taken by another memory meanwhile; try again.");
        m_path = found;
        m_store = std::move(store);
    }
    return *m_store;
}

bool TeamMemoryQueue::hasUnits()
{
    return (m_store || std::filesystem::exists(path())) && holdsUnits(store());
}

std::size_t TeamMemoryQueue::sendTo(MemoryStore &team)
{
    MemoryStore &queue = store();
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
    if (!chunk.empty())
        send();
    for (const PairCount &pair : queue.stats())
        queue.remove(pair.languages, std::nullopt);
    held.commit();
    return sent;
}

std::vector<QueueFile> teamQueueFiles(const std::string &firstPath)
{
    std::vector<QueueFile> files;
    // Only a folder of the user's own is looked into: a queue file someone else could have
    // written is never read, let alone sent.
    const std::string folder = std::filesystem::path(firstPath).parent_path().string();
    if (openExistingPrivateFolder(folder.empty() ? "." : folder).get() < 0)
        return files;
    // The numbers run on past a gap left by a file removed by hand.
    int missing = 0;
    for (int n = 1; missing < 10; ++n) {
        const std::string candidate = numberedPath(firstPath, n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate))) {
            ++missing;
            continue;
        }
        missing = 0;
        checkPrivateMemoryFile(candidate, false);
        files.push_back({candidate, recordedUrl(candidate)});
    }
    return files;
}

std::string userTeamQueuePath()
{
    return userDataFolder() + "/Verbalis/team-queue.sqlite";
}

} // namespace verbalis
