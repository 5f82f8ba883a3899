// The user's own memory file and the team memory's queue files are only opened in a folder of
// the user's own that no one else may write into, as regular files of the user's own and never
// through a symbolic link: someone else's queue file must never have its units sent.
#include "TestFiles.h"

#include "document/Error.h"
#include "memory/SqliteMemoryStore.h"
#include "memory/TeamMemoryQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace verbalis;
using verbalis::test::readFile;
using verbalis::test::TempDir;
namespace fs = std::filesystem;

namespace
{

constexpr uid_t Nobody = 65534;

const MemoryUnit Planted{"en", "de", u"Open", u"Gehackt", "planted.kvl", 10, 1, 1};

// How a memory file and its folder are found when they are opened.
struct Placement {
    const char *name;
    mode_t folderMode = 0700;
    bool folderLinked = false;    // the folder is a link to a folder elsewhere
    bool folderForeign = false;   // the folder is nobody's
    const char *linked = nullptr; // this file of the folder is a link to a memory elsewhere
    bool fileForeign = false;     // the memory file is nobody's
    bool fileIsPipe = false;      // a pipe has the memory file's name
    const char *reason = nullptr; // in the refusal; nullptr: opened
};

const Placement Placements[] = {
    {.name = "a private folder", .reason = nullptr},
    {.name = "the group may write", .folderMode = 0770, .reason = "others may write into it"},
    {.name = "others may write", .folderMode = 0777, .reason = "others may write into it"},
    {.name = "the folder a link", .folderLinked = true, .reason = "it is a symbolic link"},
    {.name = "another user's folder",
     .folderForeign = true,
     .reason = "it belongs to another user"},
    {.name = "the file a link", .linked = "", .reason = "it is a symbolic link"},
    {.name = "its -wal a link", .linked = "-wal", .reason = "it is a symbolic link"},
    {.name = "another user's file", .fileForeign = true, .reason = "it belongs to another user"},
    {.name = "a pipe", .fileIsPipe = true, .reason = "it is not a regular file"},
};

// Makes folder/name as the placed says, the file holding the planted unit (made with make, which
// makes a memory file at a path in a private folder); false when only root can do it.
template <class Make>
bool prepare(const Placement &placed, const TempDir &dir, const std::string &folder,
             const std::string &name, Make make)
{
    if ((placed.folderForeign || placed.fileForeign) && geteuid() != 0)
        return false;
    const std::string real = placed.folderLinked ? dir.file("elsewhere") : folder;
    fs::create_directories(real);
    EXPECT_EQ(chmod(real.c_str(), 0700), 0);
    const std::string path = real + "/" + name;
    if (placed.fileIsPipe) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (placed.linked) {
        // The memory itself elsewhere, reached through the link.
        const std::string other = dir.file("other");
        fs::create_directory(other);
        EXPECT_EQ(chmod(other.c_str(), 0700), 0);
        const std::string target = other + "/" + name;
        make(target);
        for (const char *suffix : {"", "-wal"})
            if (std::string(suffix) != placed.linked && fs::exists(target + suffix))
                fs::copy_file(target + suffix, path + suffix);
        fs::create_symlink(target + placed.linked, path + placed.linked);
    } else {
        make(path);
    }
    if (placed.fileForeign)
        EXPECT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
    EXPECT_EQ(chmod(real.c_str(), placed.folderMode), 0);
    if (placed.folderForeign)
        EXPECT_EQ(chown(real.c_str(), Nobody, Nobody), 0);
    if (placed.folderLinked) {
        fs::create_directories(fs::path(folder).parent_path());
        fs::create_directory_symlink(real, folder);
    }
    return true;
}

// The refusal names the folder or the file and says why.
void expectRefused(const Error &error, const Placement &placed, const std::string &folder)
{
    EXPECT_NE(error.text().find(folder), std::string::npos) << error.text();
    EXPECT_NE(error.text().find(placed.reason), std::string::npos) << error.text();
}

void addPlanted(const std::string &path)
{
    SqliteMemoryStore(path).add({Planted});
}

class DataHome
{
public:
    explicit DataHome(const std::string &folder)
        : m_old(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "")
    {
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome()
    {
        m_old.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

} // namespace

TEST(PrivateMemoryFile, TheUsersMemoryIsOnlyOpenedAsItsOwnFileInItsOwnFolder)
{
    for (const Placement &placed : Placements) {
        SCOPED_TRACE(placed.name);
        TempDir dir;
        const DataHome home(dir.file("data"));
        const std::string folder = dir.file("data/Verbalis");
        if (!prepare(placed, dir, folder, "memory.sqlite", addPlanted))
            continue;
        const std::string target = dir.file("other/memory.sqlite");
        const std::string before = placed.linked ? readFile(target) : "";
        try {
            const std::unique_ptr<MemoryStore> memory = openUserMemory();
            EXPECT_EQ(placed.reason, nullptr) << "opened";
            EXPECT_EQ(memory->stats(), (std::vector<PairCount>{{{"en", "de"}, 1}}));
        } catch (const Error &error) {
            ASSERT_NE(placed.reason, nullptr) << error.text();
            expectRefused(error, placed, folder);
        }
        if (placed.linked)
            EXPECT_EQ(readFile(target), before);
    }
}

// Another user who can write into the queue's folder, or whose file is there, gets nothing sent
// to the team memory on the user's connection; the team memory stands in as a memory file.
TEST(PrivateMemoryFile, AQueueFileIsOnlySentFromTheUsersOwnFolderAsTheUsersOwnFile)
{
    const std::string url = "postgresql://tm.example.org/team";
    for (const Placement &placed : Placements) {
        SCOPED_TRACE(placed.name);
        TempDir dir;
        const std::string folder = dir.file("data/Verbalis");
        const std::string first = folder + "/team-queue.sqlite";
        const bool made =
            prepare(placed, dir, folder, "team-queue.sqlite", [&](const std::string &path) {
                // A queue file as the editor makes it, for the memory at url.
                TeamMemoryQueue(path, url).store().add({Planted});
            });
        if (!made)
            continue;
        SqliteMemoryStore team(dir.file("team.sqlite"));
        try {
            TeamMemoryQueue queue(first, url);
            EXPECT_TRUE(queue.hasUnits());
            EXPECT_EQ(queue.sendTo(team), 1u);
            EXPECT_EQ(placed.reason, nullptr) << "sent";
        } catch (const Error &error) {
            ASSERT_NE(placed.reason, nullptr) << error.text();
            expectRefused(error, placed, folder);
            EXPECT_THROW(teamQueueFiles(first), Error);
            EXPECT_EQ(team.stats(), std::vector<PairCount>{});
        }
    }
}

// A queue folder that is not there yet holds no queue, and none is made by looking.
TEST(PrivateMemoryFile, NoQueueFolderIsNoQueue)
{
    TempDir dir;
    const std::string first = dir.file("data/Verbalis/team-queue.sqlite");
    EXPECT_TRUE(teamQueueFiles(first).empty());
    EXPECT_FALSE(TeamMemoryQueue(first, "postgresql://tm.example.org/team").hasUnits());
    EXPECT_FALSE(fs::exists(dir.file("data")));
}
