// Where the settings file and the user's folders are found.
#include "app/settings/SettingsLocation.h"
#include "TestFiles.h"
#include "document/Error.h"
#include "document/UserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace verbalis;
using verbalis::test::runInChild;
using verbalis::test::TempDir;

namespace
{

// Both values are passed in, so no environment has to be changed. An absolute base wins; an unset,
// empty or relative one falls back to the folder under home, without doubling a trailing slash. If
// home is not absolute either, the result is empty.
TEST(UserFolders, XdgFolderFollowsTheBaseDirectoryRules)
{
    struct Case {
        const char *base;
        const char *home;
        const char *expected;
    };
    const Case cases[] = {
        {"/xdg/config", "/home/anna", "/xdg/config"},
        {nullptr, "/home/anna", "/home/anna/.config"},
        {"", "/home/anna/", "/home/anna/.config"},
        {"relative/config", "/home/anna", "/home/anna/.config"},
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    for (const Case &c : cases) {
        // Building a std::string from a null pointer is undefined, hence the substitutes for unset
        // values.
        SCOPED_TRACE(std::string(c.base ? c.base : "(unset)") + " " + (c.home ? c.home : ""));
        EXPECT_EQ(xdgFolder(c.base, c.home, ".config"), c.expected);
    }
}

TEST(UserFolders, CreateFoldersMakesEveryMissingLevelOrNamesWhatFailed)
{
    TempDir dir;
    const std::string nested = dir.file("a/b/c");
    createFolders(nested, 0700);
    createFolders(nested, 0700); // existing folders are fine
    struct stat info;
    ASSERT_EQ(stat(nested.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A plain file in the middle of the path: no folder can be made beneath it.
    test::writeFile(dir.file("file"), "x");
    try {
        createFolders(dir.file("file/sub"), 0700);
        ADD_FAILURE() << "no error raised";
    } catch (const Error &error) {
        EXPECT_NE(error.text().find(dir.file("file")), std::string::npos) << error.text();
    }
}

TEST(SettingsLocation, BesideTheProgramWhenItsFolderIsWritableElseInTheUserFolder)
{
    TempDir dir;
    const std::string program = dir.file("bin");
    std::filesystem::create_directory(program);

    // The program folder is writable here, so the user folder passed along must not show up in the
    // result.
    const SettingsLocation writable = settingsLocation(program, "/home/anna/.config");
    EXPECT_EQ(writable.path, program + "/Verbalis.ini");
    EXPECT_FALSE(writable.userFolder);

    // A missing folder cannot be written either.
    const SettingsLocation missing = settingsLocation(dir.file("gone"), "/cfg");
    EXPECT_EQ(missing.path, "/cfg/Verbalis/Verbalis.ini");
    EXPECT_TRUE(missing.userFolder);

    // An installed copy: the folder belongs to someone else. Root may write anywhere, so the
    // check runs as an unprivileged user.
    ASSERT_EQ(chmod(program.c_str(), 0555), 0);
    // The child checks the result itself and reports it as its exit code, because a failed
    // expectation there would be lost to the parent.
    const int status = runInChild(
        [&] {
            const SettingsLocation installed = settingsLocation(program, "/cfg");
            return installed.path == "/cfg/Verbalis/Verbalis.ini" && installed.userFolder ? 0 : 1;
        },
        true);
    EXPECT_EQ(status, 0);
}

} // namespace
