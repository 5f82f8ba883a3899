// The memory the editor opens: the one "[Translation Memory] Memory" names, else the user's own.
#include "app/settings/MemorySettings.h"
#include "TestFiles.h"
#include "app/settings/IniFile.h"
#include "memory/MemoryUnreachable.h"
#include "memory/OpenMemory.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace verbalis;
using verbalis::test::TempDir;
using verbalis::test::writeFile;

TEST(MemorySettings, TheEditorOpensTheMemoryTheSettingsNameElseTheUsersOwn)
{
    TempDir dir;
    const std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    SqliteMemoryStore(dir.file("team.sqlite"))
        .add({{"en", "de", u"Open", u"Öffnen", "de.kvl", 10, 1000, 1000}});

    const auto opened = [&dir](const std::string &ini) {
        writeFile(dir.file("Verbalis.ini"), ini);
        return openConfiguredMemory(configuredMemory(IniFile(dir.file("Verbalis.ini"))));
    };
    EXPECT_EQ(opened("[translation memory]\nmemory = \"" + dir.file("team.sqlite") + "\"\n")
                  ->stats()
                  .size(),
              1u);
    EXPECT_TRUE(opened("[Translation Memory]\nSuggestions=1\n")->stats().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/Verbalis/memory.sqlite")));
    EXPECT_THROW(
        opened("[Translation Memory]\nMemory=postgresql:///memory?host=" + dir.path() + "\n"),
        MemoryUnreachable);

    old.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", old.c_str(), 1);
}
