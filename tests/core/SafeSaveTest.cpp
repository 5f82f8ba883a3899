// Replacing a file safely: which file a path reaches, long names, killed saves, ownership and
// permissions, and the in-place save where the folder takes no new files.
#include "TestFiles.h"
#include "document/AtomicFile.h"
#include "document/Error.h"
#include "document/LineList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace verbalis;
using verbalis::test::readFile;
using verbalis::test::runInChild;
using verbalis::test::TempDir;
using verbalis::test::writeFile;

namespace fs = std::filesystem;

namespace
{

// InPlace is left out: it is not asked for by name here, but provoked through the folder
// permissions that LockedFolder sets up.
const AtomicFile::Method BothTemporaries[] = {AtomicFile::Method::Unnamed,
                                              AtomicFile::Method::Named};

// Only commit makes the new content stick; an AtomicFile destroyed before it leaves the previous
// content. The method is a request, not a promise: in a locked folder the default Unnamed ends up
// writing in place. An Error from any of the three steps goes to the caller.
void save(const std::string &path, const std::string &bytes,
          AtomicFile::Method method = AtomicFile::Method::Unnamed)
{
    AtomicFile file(path, method);
    file.write(bytes);
    file.commit();
}

// Directory order is unspecified, so the names are sorted to compare equal to a fixed list. Dot
// files and dangling links are listed too, which is what lets a leftover temporary show up.
std::vector<std::string> entriesOf(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Follows links. A failed stat is recorded but does not stop the test, since ASSERT_EQ cannot be
// used in a function that returns a value; the caller then gets a zeroed struct.
struct stat statOf(const std::string &path)
{
    struct stat info = {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

// Runs body as "nobody" (when the tests run as root), with the given supplementary groups.
int runAsNobodyInGroups(const std::vector<gid_t> &groups, const std::function<int()> &body)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The order matters: once setuid has given up root, the process may no longer set its
        // groups. The first group becomes the primary one, so the list must not be empty. Exit
        // code 99 is reserved for "could not switch", which the caller turns into a skip.
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(groups.front()) != 0 ||
            setuid(65534) != 0)
            _exit(99);
        // _exit ends the child here, without running the destructors and exit handlers it
        // inherited from the test process, such as the one that removes the temporary folder.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which no exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(SavingReachesTheFileThatWasRead, FollowsLinksAsTheSystemDoes)
{
    // real/sub is reached through the link "linked"; ".." after it climbs to real, not to the
    // top folder, and a relative link is read from the folder that holds it.
    struct Case {
        const char *path;
        const char *reached; // the file that must now hold the content
    };
    // chain.kvl passes through two links: linked/relative.kvl leads to real/sub/relative.kvl,
    // whose ../target.kvl is read from real/sub and so means real/target.kvl. dangling.kvl points
    // at a file that does not exist yet, and the save must create it there.
    const Case cases[] = {
        {"linked/../dotdot.kvl", "real/dotdot.kvl"}, {"linked/relative.kvl", "real/target.kvl"},
        {"absolute.kvl", "real/target.kvl"},         {"chain.kvl", "real/target.kvl"},
        {"dangling.kvl", "real/created.kvl"},
    };
    for (AtomicFile::Method method : BothTemporaries) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.path) +
                         (method == AtomicFile::Method::Named ? " named" : ""));
            // A fresh folder for each case, because several of them write the same real/target.kvl
            // and would otherwise find "new" already in it.
            TempDir dir;
            fs::create_directories(dir.file("real/sub"));
            writeFile(dir.file("real/target.kvl"), "old");
            fs::create_directory_symlink("real/sub", dir.file("linked"));
            fs::create_symlink("../target.kvl", dir.file("real/sub/relative.kvl"));
            fs::create_symlink(dir.file("real/target.kvl"), dir.file("absolute.kvl"));
            fs::create_symlink("linked/relative.kvl", dir.file("chain.kvl"));
            fs::create_symlink("real/created.kvl", dir.file("dangling.kvl"));

            save(dir.file(c.path), "new", method);

            EXPECT_EQ(readFile(dir.file(c.reached)), "new");
            EXPECT_EQ(readFile(dir.file(c.path)), "new"); // what a load of that path reads
            EXPECT_FALSE(fs::exists(dir.file("dotdot.kvl"))) << "lexical \"..\" wrote elsewhere";
            // Renaming a temporary onto the path as given would turn the link into a plain file,
            // and the content checks above would still pass. is_symlink looks at the link itself,
            // so it notices.
            for (const char *link :
                 {"linked", "absolute.kvl", "chain.kvl", "dangling.kvl", "real/sub/relative.kvl"})
                EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
            // No temporary may stay behind in the folder the links lead through.
            EXPECT_EQ(entriesOf(dir.file("real/sub")), std::vector<std::string>{"relative.kvl"});
        }
    }
}

TEST(SavingReachesTheFileThatWasRead, RefusesWhatCannotBeAFile)
{
    TempDir dir;
    fs::create_symlink("loop.kvl", dir.file("loop.kvl"));
    mkfifo(dir.file("pipe.kvl").c_str(), 0666);
    fs::create_directory(dir.file("folder.kvl"));
    // The link names itself, so resolving it never ends. The last name is 256 bytes, one more than
    // the 255 a Linux file name may have.
    const std::pair<std::string, int> cases[] = {
        {dir.file("loop.kvl"), ELOOP},       {dir.file("pipe.kvl"), EINVAL},
        {dir.file("folder.kvl"), EISDIR},    {dir.file("folder.kvl/"), EISDIR},
        {dir.file("missing/x.kvl"), ENOENT}, {dir.file(std::string(256, 'n')), ENAMETOOLONG},
    };
    for (const auto &[path, code] : cases) {
        SCOPED_TRACE(path);
        try {
            save(path, "new");
            // Reached only when save did not throw. FAIL returns from the test instead of
            // throwing, so the handler below does not swallow it.
            FAIL() << "no error";
        } catch (const Error &error) {
            EXPECT_EQ(error.text(), cannotCreateErrorText(absolutePath(path), code));
        }
    }
    // The refused saves created nothing: no temporary, and no folder "missing" either.
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<std::string>{"folder.kvl", "loop.kvl", "pipe.kvl"}));
}

TEST(SavingReachesTheFileThatWasRead, NamesUpToTheSystemsLimitSave)
{
    for (AtomicFile::Method method : BothTemporaries) {
        TempDir dir;
        // With the name already at the limit, a temporary named after the target plus a suffix
        // could not be created.
        const std::string name = std::string(251, 'n') + ".kvl"; // 255 bytes
        writeFile(dir.file(name), "old");
        save(dir.file(name), "replaced", method);
        EXPECT_EQ(readFile(dir.file(name)), "replaced");
        // Swapping the first letter keeps the length at 255 but names a file that does not exist,
        // so creating is covered as well as replacing.
        save(dir.file("x" + name.substr(1)), "created", method);
        EXPECT_EQ(readFile(dir.file("x" + name.substr(1))), "created");
        EXPECT_EQ(entriesOf(dir.path()).size(), 2u);
    }
}

TEST(SavingLeavesNoDebris, AKilledSaveLeavesOnlyThePreviousFile)
{
    TempDir dir;
    const std::string target = dir.file("dest.kvl");
    writeFile(target, "previous");
    // The exit codes tell the outcomes apart: 2 means the method fell back to another one, 1 that
    // the process outlived its own signal.
    int status = runInChild(
        [&] {
            AtomicFile file(target);
            if (file.method() != AtomicFile::Method::Unnamed)
                return 2; // the file system here has no unnamed files
            file.write(std::string(1 << 20, 'x'));
            // SIGKILL cannot be caught, so no destructor gets to tidy up. The unnamed file has no
            // directory entry, and the system frees it when the process ends.
            raise(SIGKILL);
            return 1;
        },
        false);
    if (status == 2)
        GTEST_SKIP() << "no unnamed temporary files on this file system";
    EXPECT_EQ(status, -1);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"dest.kvl"});
    EXPECT_EQ(readFile(target), "previous");
}

TEST(SavingLeavesNoDebris, NamedTemporaryIsShortAndRecognisable)
{
    TempDir dir;
    const std::string target = dir.file(std::string(251, 'n') + ".kvl");
    writeFile(target, "previous");
    {
        // The inner block makes the destructor run before the checks below it, which prove that it
        // removes the temporary.
        AtomicFile file(target, AtomicFile::Method::Named);
        ASSERT_EQ(file.method(), AtomicFile::Method::Named);
        file.write("unfinished");
        std::vector<std::string> names = entriesOf(dir.path());
        ASSERT_EQ(names.size(), 2u);
        // '.' sorts before 'n', so the temporary is the first name. Its 16 characters are the 10
        // of the prefix and 6 more, however long the target's name is.
        EXPECT_EQ(names.front().rfind(".verbalis-", 0), 0u);
        EXPECT_EQ(names.front().size(), 16u);
    } // never committed
    EXPECT_EQ(entriesOf(dir.path()).size(), 1u);
    EXPECT_EQ(readFile(target), "previous");
}

TEST(SavingKeepsTheFilesAttributes, ModeAndUmask)
{
    TempDir dir;
    std::string reported = dir.file("modes.txt");
    // The umask belongs to the whole process, so it is changed in a child, where it cannot affect
    // other tests.
    int status = runInChild(
        [&] {
            umask(027);
            writeFile(dir.file("kept.kvl"), "old");
            // The umask would cut 0604 down to 0600, so finding 0604 after the save shows that the
            // mode was carried over from the old file.
            chmod(dir.file("kept.kvl").c_str(), 0604);
            for (AtomicFile::Method method : BothTemporaries) {
                save(dir.file("kept.kvl"), "new", method);
                const std::string suffix = method == AtomicFile::Method::Named ? "n" : "u";
                save(dir.file("created" + suffix), "new", method);
            }
            // umask can only be read by setting it: the call returns the previous value.
            if (umask(027) != 027)
                return 3; // the umask was changed behind the program's back
            std::string modes;
            for (const char *name : {"kept.kvl", "createdu", "createdn"})
                modes += std::to_string(statOf(dir.file(name)).st_mode & 07777) + " ";
            // A failed expectation in the child would not reach the parent's results, so the modes
            // travel through a file.
            writeFile(reported, modes);
            return 0;
        },
        false);
    ASSERT_EQ(status, 0);
    // 0604, and 0666 less the umask 027, in decimal.
    EXPECT_EQ(readFile(reported), "388 416 416 ");
}

TEST(SavingKeepsTheFilesAttributes, OwnerOrAtLeastGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to set up owners and groups";
    TempDir dir;
    const gid_t shared = 41234, own = 41233;
    for (AtomicFile::Method method : BothTemporaries) {
        SCOPED_TRACE(method == AtomicFile::Method::Named ? "named" : "unnamed");
        // Root keeps both.
        writeFile(dir.file("daemon.kvl"), "old");
        if (chown(dir.file("daemon.kvl").c_str(), 1, shared) != 0)
            GTEST_SKIP() << "this system does not let root hand out files";
        save(dir.file("daemon.kvl"), "new", method);
        EXPECT_EQ(statOf(dir.file("daemon.kvl")).st_uid, 1u);
        EXPECT_EQ(statOf(dir.file("daemon.kvl")).st_gid, shared);

        // A user who may not give the file away still keeps its group.
        writeFile(dir.file("shared.kvl"), "old");
        chmod(dir.file("shared.kvl").c_str(), 0666);
        ASSERT_EQ(chown(dir.file("shared.kvl").c_str(), 0, shared), 0);
        // A file this user creates normally gets the primary group, own. Finding shared afterwards
        // therefore means the save set it, which a user may do only for a group they belong to.
        const int status = runAsNobodyInGroups({own, shared}, [&] {
            save(dir.file("shared.kvl"), "new", method);
            return 0;
        });
        if (status == 99)
            GTEST_SKIP() << "this system does not let root take on other groups";
        ASSERT_EQ(status, 0);
        EXPECT_EQ(readFile(dir.file("shared.kvl")), "new");
        // The owner does change: the replacement was created by the unprivileged user, who cannot
        // hand it back to root.
        EXPECT_EQ(statOf(dir.file("shared.kvl")).st_uid, 65534u);
        EXPECT_EQ(statOf(dir.file("shared.kvl")).st_gid, shared);
        EXPECT_EQ(statOf(dir.file("shared.kvl")).st_mode & 07777, 0666u);
    }
}

namespace
{

// A folder that takes no new files, holding "dest.kvl" that anyone may write, and a cache
// folder for the backup copy.
struct LockedFolder {
    // Must stay the first member: the paths below are built from it, and being destroyed last it
    // removes the folder only after the destructor has unlocked it.
    TempDir dir;
    std::string folder = dir.file("locked");
    std::string target = folder + "/dest.kvl";
    std::string cache = dir.file("cache");
    std::string reported = dir.file("reported.txt");

    LockedFolder()
    {
        fs::create_directory(folder);
        writeFile(target, "previous content");
        chmod(target.c_str(), 0666);
        // Comes last, since the target has to be created while the folder still takes files.
        chmod(folder.c_str(), 0555);
    }
    ~LockedFolder() { chmod(folder.c_str(), 0755); }

    // Runs body unprivileged with the cache folder set; writes body's error text to reported.
    int run(const std::function<void()> &body, const std::string &cacheHome = "")
    {
        // Returns 0 when body finishes and 1 when it throws an Error. The environment is set in
        // the child, so the test process keeps its own.
        return runInChild(
            [&] {
                setenv("XDG_CACHE_HOME", (cacheHome.empty() ? cache : cacheHome).c_str(), 1);
                try {
                    body();
                } catch (const Error &error) {
                    writeFile(reported, error.text());
                    return 1;
                }
                return 0;
            },
            true);
    }
    std::vector<std::string> backups() const
    {
        // A cache folder that was never made also counts as no backups, so a test that needs proof
        // of a backup has to check for the folder itself.
        return fs::exists(cache + "/Verbalis") ? entriesOf(cache + "/Verbalis")
                                               : std::vector<std::string>();
    }
};

} // namespace

TEST(SavingInPlace, WritesIntoTheFileWhenTheFolderTakesNoNewFiles)
{
    LockedFolder f;
    const ino_t inode = statOf(f.target).st_ino;
    ASSERT_EQ(f.run([&] {
        AtomicFile file(f.target);
        if (file.method() != AtomicFile::Method::InPlace)
            throw Error("not in place");
        file.write("new");
        file.commit();
    }),
              0)
        << readFile(f.reported);
    EXPECT_EQ(readFile(f.target), "new");
    // The same inode shows that the file was written into, not replaced by another.
    EXPECT_EQ(statOf(f.target).st_ino, inode);
    // The folder exists yet is empty: a place for the backup was made, and the copy was removed
    // after the commit.
    EXPECT_TRUE(fs::is_directory(f.cache + "/Verbalis"));
    EXPECT_TRUE(f.backups().empty()) << "the backup copy was left behind";
    EXPECT_EQ(entriesOf(f.folder), std::vector<std::string>{"dest.kvl"});
}

TEST(SavingInPlace, FailedWritePutsTheOldContentBack)
{
    LockedFolder f;
    // A write past 100 bytes fails, as on a full disk.
    ASSERT_EQ(f.run([&] {
        // By default SIGXFSZ would kill the process at the limit; ignored, it lets the write fail
        // with an error that the save can handle.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes leave room for the 16 of the old content, so the backup and its restoring
        // still succeed, while 100 lines of 26 characters go far past it.
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        LineList list(1252);
        for (int i = 0; i < 100; ++i)
            list.append(u"a line that is long enough");
        list.saveToFile(f.target);
    }),
              1);
    EXPECT_EQ(readFile(f.reported), "Stream-Schreibfehler");
    EXPECT_EQ(readFile(f.target), "previous content");
    EXPECT_TRUE(f.backups().empty());

    // Given up before commit: the old content comes back as well.
    ASSERT_EQ(f.run([&] {
        AtomicFile file(f.target);
        // These 23 bytes are longer than the 16 they overwrite, so putting the old content back
        // must also cut the file to its former length.
        file.write("half of the new content");
    }),
              0);
    EXPECT_EQ(readFile(f.target), "previous content");
    EXPECT_TRUE(f.backups().empty());
}

TEST(SavingInPlace, WithoutABackupNothingIsWritten)
{
    LockedFolder f;
    const std::string unwritable = f.dir.file("unwritable-cache");
    fs::create_directory(unwritable);
    chmod(unwritable.c_str(), 0555);
    ASSERT_EQ(f.run([&] { save(f.target, "new"); }, unwritable), 1);
    // The error names the file being saved, not the cache folder that refused the backup.
    EXPECT_EQ(readFile(f.reported), cannotCreateErrorText(f.target, EACCES));
    EXPECT_EQ(readFile(f.target), "previous content");

    // A file that is not writable either is refused as before.
    chmod(f.target.c_str(), 0444);
    // The usual cache folder is back in use here, so this refusal comes from the target's own
    // mode.
    ASSERT_EQ(f.run([&] { save(f.target, "new"); }), 1);
    EXPECT_EQ(readFile(f.reported), cannotCreateErrorText(f.target, EACCES));
    EXPECT_EQ(readFile(f.target), "previous content");
}
