// The memory the editor opens: the one "[Translation Memory] Memory" names, else the user's own.
#include "app/settings/MemorySettings.h"
#include "TestFiles.h"
#include "app/settings/IniFile.h"
#include "app/settings/SpellingSettings.h"
#include "memory/MemoryUnreachable.h"
#include "memory/OpenMemory.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace verbalis;
using verbalis::test::readFile;
using verbalis::test::TempDir;
using verbalis::test::writeFile;

// XDG_DATA_HOME belongs to the whole process, so it is pointed at the temporary folder before any
// memory is opened and put back at the end. Without that, the fallback case would open the memory
// of whoever runs the test.
TEST(MemorySettings, TheEditorOpensTheMemoryTheSettingsNameElseTheUsersOwn)
{
    TempDir dir;
    // Copied into a string, because setenv may invalidate the pointer getenv returned. Unset and
    // empty both become "", which the last line turns into unset.
    const std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    // The store is a temporary, gone at the end of the statement, so the file is complete before
    // the settings name it.
    SqliteMemoryStore(dir.file("team.sqlite"))
        .add({{"en", "de", u"Open", u"Öffnen", "de.kvl", 10, 1000, 1000}});

    const auto opened = [&dir](const std::string &ini) {
        writeFile(dir.file("Verbalis.ini"), ini);
        return openConfiguredMemory(configuredMemory(IniFile(dir.file("Verbalis.ini"))));
    };
    // Section and key are in lower case and the path is quoted, yet the named file must be found.
    // stats() has one entry per language pair, so 1 means the team file's en-de entry.
    EXPECT_EQ(opened("[translation memory]\nmemory = \"" + dir.file("team.sqlite") + "\"\n")
                  ->stats()
                  .size(),
              1u);
    // With no Memory key the user's own memory is opened. It is new here, hence empty, and opening
    // it has created the file checked next.
    EXPECT_TRUE(opened("[Translation Memory]\nSuggestions=1\n")->stats().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/Verbalis/memory.sqlite")));
    // A host that is a path names the folder of a PostgreSQL socket. The temporary folder holds
    // none, so connecting fails whether or not a server runs on the machine.
    EXPECT_THROW(
        opened("[Translation Memory]\nMemory=postgresql:///memory?host=" + dir.path() + "\n"),
        MemoryUnreachable);

    old.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", old.c_str(), 1);
}

// The memory's and the spell check's sections, read and written through their tables: the
// texts of the file stay as they are, and only the keys the window writes are written.
TEST(SettingsSections, MemoryAndSpellingKeysKeepTheirTexts)
{
    TempDir dir;
    const std::string path = dir.file("Verbalis.ini");

    struct Read {
        const char *name;
        std::string file;
        std::string memory;
        bool suggestionsShown;
    };
    const Read reads[] = {
        {"no section", "[Form]\nLeft=1\n", "", true},
        {"both keys", "[Translation Memory]\nMemory=postgresql:///m\nSuggestions=0\n",
         "postgresql:///m", false},
        {"anything but 0 shows", "[translation memory]\nsuggestions=no\n", "", true},
    };
    for (const Read &r : reads) {
        SCOPED_TRACE(r.name);
        writeFile(path, r.file);
        const MemorySettings settings = MemorySettings::read(IniFile(path));
        EXPECT_EQ(settings.memory, r.memory);
        EXPECT_EQ(settings.suggestionsShown, r.suggestionsShown);
    }

    // Suggestions is written, Memory never; every other line stays.
    writeFile(path, "[Form]\nLeft=1\n");
    {
        IniFile file(path);
        MemorySettings settings = MemorySettings::read(file);
        settings.memory = "/elsewhere.sqlite";
        settings.suggestionsShown = false;
        settings.write(file);
        // The path goes into the file as a key, so characters with a meaning there are written as
        // % and their hex code: = as %3D, the line break as %0D%0A. The % itself becomes %25, so
        // that reading back is unambiguous; ] stays as it is.
        writeSpellingChoice(file, spellingKeyOf("/t/a=b;[c]%d\r\ne.kvl"), "de_DE");
        writeSpellingChoice(file, spellingKeyOf("/t/German.kvl"), "None");
        file.save();
    }
    // The memory path set above must not show up here. New sections follow the old text, each
    // after an empty line, in the order they were written.
    EXPECT_EQ(readFile(path), "[Form]\nLeft=1\n\n[Translation Memory]\nSuggestions=0\n\n"
                              "[Spelling Language]\n/t/a%3Db%3B%5Bc]%25d%0D%0Ae.kvl=de_DE\n"
                              "/t/German.kvl=None\n");
    // Read afresh from the disk, so the escaped key must lead back to the same path. A file with
    // no choice gives "", which differs from the stored text "None".
    const IniFile again(path);
    EXPECT_FALSE(MemorySettings::read(again).suggestionsShown);
    EXPECT_EQ(readSpellingChoice(again, spellingKeyOf("/t/a=b;[c]%d\r\ne.kvl")), "de_DE");
    EXPECT_EQ(readSpellingChoice(again, spellingKeyOf("/t/other.kvl")), "");
}
