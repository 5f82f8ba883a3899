// Which of the files a memory's units came from a --file value names.
#include "memory/UnitFile.h"
#include "document/Error.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace verbalis;

TEST(UnitFile, AValueNamesOneFileByPathOrByItsWholeName)
{
    const std::string here = std::filesystem::current_path().string();
    const std::vector<std::string> stored = {
        "/home/ana/kde/German.kvl", "/home/ana/kde/German.kvl.orig", "/home/ana/imports/kde.tmx",
        "Old.kvl", here + "/po/French.kvl"};
    const struct {
        std::string given;
        std::vector<std::string> named;
    } cases[] = {
        {"German.kvl", {"/home/ana/kde/German.kvl"}},
        {"erman.kvl", {}}, // the whole name, never its end
        {"German", {}},
        {"/home/ana/kde/../imports/./kde.tmx", {"/home/ana/imports/kde.tmx"}},
        {"po/French.kvl", {here + "/po/French.kvl"}}, // from the current folder
        {"./po/French.kvl", {here + "/po/French.kvl"}},
        {"Old.kvl", {"Old.kvl"}},  // a unit that kept only its name
        {"/home/ana/Old.kvl", {}}, // a path is that file's, not the name's
        {"/home/ana/kde", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(unitFilesNamed(c.given, stored), c.named);
    }
    EXPECT_EQ(unitFilePath("po/../German.kvl"), here + "/German.kvl");
    EXPECT_EQ(unitFileName("/home/ana/kde/German.kvl"), "German.kvl");
    EXPECT_EQ(unitFileName("Old.kvl"), "Old.kvl");
}

TEST(UnitFile, ANameOfSeveralFilesIsRefusedWithTheirList)
{
    try {
        unitFilesNamed("German.kvl",
                       {"/b/German.kvl", "/b/English.kvl", "German.kvl", "/a/German.kvl"});
        ADD_FAILURE() << "not refused";
    } catch (const Error &error) {
        EXPECT_EQ(error.text(), "The name \"German.kvl\" names the units of 3 files in different "
                                "folders; give the path of the one meant:\n  /a/German.kvl\n  "
                                "/b/German.kvl\n  German.kvl (its folder not recorded)");
    }
}
