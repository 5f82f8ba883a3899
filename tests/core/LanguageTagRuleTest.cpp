// One spelling and one test of a language tag, whoever reads it: the memory, the spell check's
// choice of dictionary, the TMX reader and kvl's options.
#include "TestFiles.h"

#include "document/LanguageTag.h"
#include "document/LineList.h"
#include "exchange/Tmx.h"
#include "memory/MemoryLanguages.h"
#include "spelling/Dictionaries.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace verbalis;
using verbalis::test::runCommand;
using verbalis::test::TempDir;
using verbalis::test::utf16le;
using verbalis::test::writeFile;

namespace
{

struct TagCase {
    const char *given;
    const char *canonical;
    bool tag;               // a tag as written, by isLanguageTag
    bool readable;          // a tag in a file's header, where "_" stands for "-"
    const char *dictionary; // what dictionaryFor picks among the installed ones below
};

const TagCase TagCases[] = {
    {"de", "de", true, true, "de"},
    {"de-de", "de-DE", true, true, "de_DE"},
    {"DE_de", "de-DE", false, true, "de_DE"},
    {"pt_BR", "pt-BR", false, true, "pt_BR"},
    {"ES-419", "es-419", true, true, "es_419"},
    {"zh-hant-tw", "zh-Hant-TW", true, true, "zh_Hant_TW"},
    {"SR_latn", "sr-Latn", false, true, "sr_Latn"},
    {"de-ch-1996", "de-CH-1996", true, true, "de_CH_1996"},
    // A tag, but a file that says it names no language.
    {"X-Unknown", "x-unknown", true, false, ""},
    {"en-GB-x-Ise", "en-GB-x-ise", true, true, "en_GB"},
    // No tags: given back as they are.
    {"*all*", "*all*", false, false, ""},
    {"german", "german", false, false, ""},
    {"de-DEU", "de-DEU", false, false, "de"},
    {"de-", "de-", false, false, "de"},
    {"d", "d", false, false, ""},
    {"", "", false, false, ""},
};

} // namespace

TEST(LanguageTagRule, OneSpellingAndOneTestForEveryReader)
{
    TempDir dir;
    const std::string folder = dir.file("hunspell");
    std::filesystem::create_directories(folder);
    // Each wanted dictionary beside one the fallbacks would take instead.
    for (const char *name : {"de", "de_AT", "de_DE", "de_CH_1996", "pt_PT", "pt_BR", "es", "es_419",
                             "zh_CN", "zh_Hant_TW", "sr_Cyrl", "sr_Latn", "en_GB", "en_US"}) {
        writeFile(folder + "/" + name + ".dic", "1\nword\n");
        writeFile(folder + "/" + name + ".aff", "SET UTF-8\n");
    }
    const std::vector<Dictionary> installed = installedDictionaries({folder});

    for (const TagCase &c : TagCases) {
        SCOPED_TRACE(c.given);
        const std::string given = c.given;
        const std::u16string wide(given.begin(), given.end());

        // The rule.
        EXPECT_EQ(canonicalLanguage(given), c.canonical);
        EXPECT_EQ(isLanguageTag(given), c.tag);
        EXPECT_EQ(languageTag(wide), c.readable ? given : "");
        EXPECT_TRUE(sameLanguage(given, c.canonical));

        // The memory: from a header line 2, and from the fallback (settings, kvl's options).
        LineList plain(65001), tagged(65001);
        plain.append(u"\u0001Name");
        for (const std::u16string &line :
             {std::u16string(u"\u0001Name"), std::u16string(u"A"), u"A" + wide})
            tagged.append(line);
        EXPECT_EQ(documentLanguages(plain, "/p/a.kvl", tagged, "/p/b.kvl", {"", ""}).target,
                  c.readable ? c.canonical : "");
        EXPECT_EQ(documentLanguages(plain, "/p/a.kvl", plain, "/p/b.kvl", {given, given}),
                  (LanguagePair{c.canonical, c.canonical}));

        // The spell check's dictionary.
        const std::optional<Dictionary> dictionary = dictionaryFor(given, installed);
        EXPECT_EQ(dictionary ? dictionary->name : "", c.dictionary);

        // The TMX reader: a header's srclang finds the source segment however either is spelled.
        if (c.readable) {
            const std::string tmx =
                "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header srclang=\"" + given +
                "\" adminlang=\"en\" datatype=\"plaintext\" segtype=\"sentence\" o-tmf=\"t\" "
                "creationtool=\"t\" creationtoolversion=\"1\"/><body><tu>"
                "<tuv xml:lang=\"fr\"><seg>Ouvrir</seg></tuv><tuv xml:lang=\"" +
                std::string(c.canonical) + "\"><seg>Open</seg></tuv></tu></body></tmx>\n";
            std::vector<MemoryUnit> units;
            readTmx(tmx, "t.tmx", [&units](const MemoryUnit &unit) { units.push_back(unit); });
            ASSERT_EQ(units.size(), 1u);
            EXPECT_EQ(units[0].source, u"Open");
        }
    }
}

// kvl takes a tag for an XLIFF file only as isLanguageTag does, and keeps a unit under the
// tag's one spelling.
TEST(LanguageTagRule, KvlTakesAndSpellsTagsAsTheCoreDoes)
{
    TempDir dir;
    std::u16string source = u"AHeader", dest = u"AKopf";
    for (int i = 1; i < 10; ++i) {
        source += u"\u2028A";
        dest += u"\u2028A";
    }
    writeFile(dir.file("strings.kvl"), utf16le(source + u"\u2028AOpen"));
    writeFile(dir.file("translated.kvl"), utf16le(dest + u"\u2028AOuvrir"));
    const std::string files = dir.file("strings.kvl") + " " + dir.file("translated.kvl") + " ";
    const std::string kvl = "XDG_DATA_HOME='" + dir.file("data") + "' " + VERBALIS_KVL + " ";

    for (const TagCase &c : TagCases) {
        if (!*c.given || *c.given == '*')
            continue;
        SCOPED_TRACE(c.given);
        const std::string given = c.given;
        const auto exported = runCommand(kvl + "export --format xliff --target-lang '" + given +
                                         "' " + files + dir.file("out.xlf"));
        EXPECT_EQ(exported.status, c.tag ? 0 : 2) << exported.out;

        std::filesystem::remove_all(dir.file("data"));
        const auto added =
            runCommand(kvl + "memory add --source-lang EN --target-lang '" + given + "' " + files);
        ASSERT_EQ(added.status, 0) << added.out;
        EXPECT_EQ(runCommand(kvl + "memory stats").out,
                  "en\t" + std::string(c.canonical) + "\t1\ntotal: 1\n");
    }
}

TEST(LanguageTagRule, OneLanguageWhateverTheRegion)
{
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"de", "de-DE", true},         {"de-DE", "de-AT", true},        {"de_CH", "DE", true},
        {"en-US", "EN-us", true},      {"sr-Latn", "sr-Cyrl", false},   {"sr", "sr-Latn-RS", true},
        {"zh-Hans", "zh-Hant", false}, {"zh-Hans-CN", "zh-Hans", true}, {"de", "en", false},
        {"deu", "de", false},          {"German", "german", true},      {"German", "de", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(sameLanguageAnyRegion(c.a, c.b), c.same);
        EXPECT_EQ(sameLanguageAnyRegion(c.b, c.a), c.same);
    }
}
