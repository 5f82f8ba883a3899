// The language pair a document's entries go into the memory under.
#include "memory/MemoryLanguages.h"
#include "document/LanguageTag.h"
#include "document/LineList.h"

#include <gtest/gtest.h>

using namespace verbalis;

// Checks the spelling of language tags, then where each side of a document pair takes its language
// from, with the result in that same spelling.
TEST(MemoryLanguages, TagsHaveOneSpelling)
{
    // Case and underscores are normalized, while "*all*", "german" and the empty string come back
    // unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"de_de", "de-DE"},   {"DE-de", "de-DE"}, {"pt_BR", "pt-BR"}, {"en", "en"},
        {"ES-419", "es-419"}, {"*all*", "*all*"}, {"", ""},           {"german", "german"},
    };
    for (const auto &[given, canonical] : cases)
        EXPECT_EQ(canonicalLanguage(given), canonical) << given;
}

TEST(MemoryLanguages, HeaderThenFileNameThenFallback)
{
    LineList tagged(65001), plain(65001);
    for (const char16_t *line : {u"\u0001Name", u"\u0001Author", u"\u0001fr_ca"})
        tagged.append(line);
    plain.append(u"\u0001Name");
    const LanguagePair fallback{"en_us", "x-unknown"};

    // The header's fr_ca wins over "German" in the file name.
    EXPECT_EQ(documentLanguages(plain, "/p/English.kvl", tagged, "/p/German.kvl", fallback),
              (LanguagePair{"en", "fr-CA"}));
    // "strings" names no language, so the source takes the fallback's en_us, respelled en-US.
    EXPECT_EQ(documentLanguages(plain, "/p/strings.kvl", plain, "/p/de_DE.kvl", fallback),
              (LanguagePair{"en-US", "de-DE"}));
    EXPECT_EQ(documentLanguages(plain, "/p/a.kvl", plain, "/p/b.kvl", {"", ""}),
              (LanguagePair{"", ""}));
}
