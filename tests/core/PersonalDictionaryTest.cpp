// The personal dictionary: where it lives, saved and read back, and its words never marked.
#include "TestFiles.h"

#include "document/Error.h"
#include "spelling/Dictionaries.h"
#include "spelling/DocumentSpelling.h"
#include "spelling/PersonalDictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace verbalis;
using verbalis::test::readFile;
using verbalis::test::TempDir;
using verbalis::test::writeFile;

namespace
{

// Tests a word list that is one UTF-8 file with a word on each line: its path, its reading and
// writing, and its effect on spell checking. The file tests work in a temporary folder and compare
// the exact bytes. Only the last test needs this German dictionary, which must be installed under
// /usr/share/hunspell.
Dictionary german()
{
    return dictionaryFor("de_DE", installedDictionaries({"/usr/share/hunspell"})).value();
}

} // namespace

TEST(PersonalDictionary, LivesInTheUsersDataFolder)
{
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    const std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", "/tmp/data", 1);
    EXPECT_EQ(personalDictionaryPath("de_DE"), "/tmp/data/Verbalis/dictionary/de_DE.dic");
    // Put back so that later tests in this process see the user's own setting; a variable that was
    // empty ends up unset.
    old.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", old.c_str(), 1);
}

TEST(PersonalDictionary, SavedAtOnceAndReadBack)
{
    TempDir dir;
    const std::string path = dir.file("Verbalis/dictionary/de_DE.dic");
    PersonalDictionary personal(path);
    personal.load(); // missing: empty
    EXPECT_TRUE(personal.words().empty());
    personal.add(u"Verbalisierung");
    personal.add(u"Gro\u0308\u00DFbild"); // kept composed
    personal.add(u"Verbalisierung");
    EXPECT_EQ(readFile(path), "Verbalisierung\nGr\xC3\xB6\xC3\x9F"
                              "bild\n");

    writeFile(path, readFile(path) + "\r\n\nKestrova\r\n\xFF\xFE\n");
    PersonalDictionary again(path);
    again.load();
    EXPECT_EQ(again.words(), (std::vector<std::u16string>{u"Verbalisierung",
                                                          u"Gr\u00F6\u00DF"
                                                          u"bild",
                                                          u"Kestrova"}));
    EXPECT_TRUE(again.contains(u"Gro\u0308\u00DFbild"));
    EXPECT_FALSE(again.contains(u"verbalisierung"));
}

TEST(PersonalDictionary, AFailedSaveAddsNothing)
{
    TempDir dir;
    writeFile(dir.file("file"), "");
    PersonalDictionary personal(dir.file("file/de_DE.dic")); // its folder is a file
    EXPECT_THROW(personal.add(u"Wort"), Error);
    EXPECT_TRUE(personal.words().empty());

    // Root can read a file whatever its mode, so the refusal can only be seen as another user.
    if (geteuid() != 0) {
        std::filesystem::create_directories(dir.file("locked"));
        writeFile(dir.file("locked/de_DE.dic"), "\xFF");
        chmod(dir.file("locked/de_DE.dic").c_str(), 0);
        PersonalDictionary unreadable(dir.file("locked/de_DE.dic"));
        EXPECT_THROW(unreadable.load(), Error);
    }
}

TEST(PersonalDictionary, ItsWordsAreNeverMarked)
{
    TempDir dir;
    PersonalDictionary personal(dir.file("de_DE.dic"));
    personal.add(u"Verbalisierung");
    DocumentSpelling spelling(german(), &personal);
    // The first call only sets the checking going and its answer is ignored; the marks are asked
    // for again once the verdicts are in.
    spelling.misspelled(u"Verbalisierung Kestrovabild", u"");
    spelling.waitForVerdicts();
    const std::u16string text = u"Verbalisierung Kestrovabild";
    // Verbalisierung has 14 letters and a space follows, so the second word starts at 15 and is 12
    // long.
    EXPECT_EQ(spelling.misspelled(text, u""), (std::vector<WordSpan>{{15, 12}}));

    spelling.addToPersonal(u"Kestrovabild");
    // No wait here: the added word must lose its mark at once.
    EXPECT_TRUE(spelling.misspelled(text, u"").empty());
    EXPECT_EQ(readFile(dir.file("de_DE.dic")), "Verbalisierung\nKestrovabild\n");
}
