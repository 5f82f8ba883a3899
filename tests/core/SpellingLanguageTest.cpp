// Which dictionary a translation is checked with: the language from the header or the file name,
// the dictionaries found in the user's and the system's folders, and the fallback between them.
#include "TestFiles.h"

#include "document/LanguageTag.h"
#include "spelling/Dictionaries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace verbalis;
using verbalis::test::TempDir;
using verbalis::test::writeFile;

namespace
{

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    // A null value removes the variable for the test instead of setting it.
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        // Copied into a string before the variable changes, because setenv and unsetenv may
        // invalidate the pointer that getenv returned.
        if (const char *old = std::getenv(name))
            m_old = old;
        // Kept apart from m_old, so that a variable that was set but empty is restored as empty
        // and one that was not set is removed again.
        m_had = std::getenv(name) != nullptr;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char *m_name;
    std::string m_old;
    bool m_had = false;
};

// Writes a one-word dictionary as a .dic and .aff pair; without withAff only the .dic is there,
// which must not count as installed.
void addDictionary(const std::string &folder, const std::string &name, bool withAff = true)
{
    std::filesystem::create_directories(folder);
    writeFile(folder + "/" + name + ".dic", "1\nword\n");
    if (withAff)
        writeFile(folder + "/" + name + ".aff", "SET UTF-8\n");
}

// Joins the names with spaces in the order given, so a comparison also checks order and
// duplicates.
std::string names(const std::vector<Dictionary> &dictionaries)
{
    std::string out;
    for (const Dictionary &dictionary : dictionaries)
        out += (out.empty() ? "" : " ") + dictionary.name;
    return out;
}

} // namespace

TEST(SpellingLanguage, FromHeaderLineTwoElseFromTheFileName)
{
    struct Case {
        const char16_t *header;
        const char *path;
        const char *language;
    };
    // For "Ade-DE" the marker "A" is dropped and "de-DE" is left, its case and separator kept as
    // written. "A12" leaves "12", which is no tag, and "translation" names no language, so the
    // result is empty.
    const Case cases[] = {
        // The header line's first unit is its marker.
        {u"Ade", "/x/Deutsch.kvl", "de"},
        {u"Ade-DE", "", "de-DE"},
        {u"Ade_DE", "", "de_DE"},
        {u"Apt-BR", "", "pt-BR"},
        {u"A es-419 ", "", "es-419"},
        // Not a tag: the file name decides.
        {u"AGerman translation", "/home/x/German.kvl", "de"},
        {u"Ade-DEU", "/x/french.kvl", "fr"},
        {u"", "/x/Brazilian Portuguese.kvl", "pt-BR"},
        {u"", "/x/de_AT.kvl", "de_AT"},
        {u"de", "/x/English.kvl", "en"}, // "de" is the marker "d" and the text "e"
        // Neither.
        {u"", "/x/Ui.kvl", ""},
        {u"A12", "/x/translation.kvl", ""},
        {u"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(destinationLanguage(c.header, c.path), c.language);
    }
}

TEST(Dictionaries, TheUsersFoldersComeFirstAndWinAName)
{
    TempDir dir;
    {
        // The path's temporary string may end with this statement, since setenv copies the value.
        ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
        ScopedEnv home("HOME", dir.file("home").c_str());
        EXPECT_EQ(dictionaryFolders(),
                  (std::vector<std::string>{dir.file("data/hunspell"),
                                            dir.file("home/.local/share/hunspell"),
                                            "/usr/share/hunspell"}));
    }
    {
        // A relative XDG_DATA_HOME is passed over, so the list starts with the folder under HOME.
        ScopedEnv data("XDG_DATA_HOME", "relative");
        ScopedEnv home("HOME", dir.file("home").c_str());
        EXPECT_EQ(dictionaryFolders(),
                  (std::vector<std::string>{dir.file("home/.local/share/hunspell"),
                                            "/usr/share/hunspell"}));
    }

    // Both folders hold de_DE, so the paths checked below show which one was taken.
    const std::string user = dir.file("user"), system = dir.file("system");
    addDictionary(user, "de_DE");
    addDictionary(system, "de_DE");
    addDictionary(system, "en_US");
    addDictionary(system, "fr_FR", false); // no .aff: not a dictionary
    // The folder that does not exist sits between the two others: it adds nothing and does not end
    // the search.
    const std::vector<Dictionary> found =
        installedDictionaries({user, dir.file("missing"), system});
    EXPECT_EQ(names(found), "de_DE en_US");
    EXPECT_EQ(found[0].affPath, user + "/de_DE.aff");
    EXPECT_EQ(found[0].dicPath, user + "/de_DE.dic");
}

TEST(Dictionaries, FallBackWithinTheLanguageOnly)
{
    TempDir dir;
    for (const char *name : {"de_AT", "de_CH", "en", "en_GB", "pt_BR"})
        addDictionary(dir.path(), name);
    const std::vector<Dictionary> installed = installedDictionaries({dir.path()});
    struct Case {
        const char *language;
        const char *dictionary; // "" for none
    };
    // Case and the separator do not matter: "de_ch" finds de_CH. With no de_DE installed, "de-DE"
    // gets de_AT rather than de_CH, while "en-US" gets the plain en before en_GB. "fr" gets
    // nothing, although other languages are installed.
    const Case cases[] = {
        {"de-CH", "de_CH"}, {"de_ch", "de_CH"}, {"de", "de_AT"}, {"de-DE", "de_AT"},
        {"en-GB", "en_GB"}, {"en-US", "en"},    {"EN", "en"},    {"pt", "pt_BR"},
        {"pt-PT", "pt_BR"}, {"fr", ""},         {"fr-FR", ""},   {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        const std::optional<Dictionary> found = dictionaryFor(c.language, installed);
        EXPECT_EQ(found ? found->name : "", c.dictionary);
    }
}

TEST(Dictionaries, TheDebianDictionariesAreFound)
{
    // Reads the machine's real folder, so the test fails where no German or English dictionary is
    // installed there.
    const std::vector<Dictionary> installed = installedDictionaries({"/usr/share/hunspell"});
    for (const char *language : {"de-DE", "de", "en-US", "en"}) {
        SCOPED_TRACE(language);
        EXPECT_TRUE(dictionaryFor(language, installed).has_value());
    }
}
