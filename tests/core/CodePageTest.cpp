// Tests of the Windows ANSI code page conversions and of the code page chosen for a locale.
#include "document/CodePage.h"

#include "PageCharacters.h"
#include "document/Normalization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace verbalis;
using verbalis::test::hex;

namespace
{

const CodePage &page(int number)
{
    const CodePage *result = CodePage::find(number);
    if (!result)
        throw std::runtime_error("code page " + std::to_string(number) + " missing");
    return *result;
}

} // namespace

TEST(CodePage, SupportsTheAnsiCodePagesOnly)
{
    const std::vector<int> expected{874,  932,  936,  949,  950,  1250, 1251,
                                    1252, 1253, 1254, 1255, 1256, 1257, 1258};
    EXPECT_EQ(CodePage::supported(), expected);
    for (const int number : expected) {
        ASSERT_NE(CodePage::find(number), nullptr) << number;
        EXPECT_EQ(CodePage::find(number)->number(), number);
        const bool doubleByte = number >= 932 && number <= 950;
        EXPECT_EQ(CodePage::find(number)->isDoubleByte(), doubleByte) << number;
        // Only the Japanese page reads broken bytes as something other than '?'.
        EXPECT_EQ(CodePage::find(number)->defaultUnicode(), number == 932 ? u'\u30fb' : u'?');
    }
    for (const int number : {0, 437, 850, 1200, 20127, 28591, 65001})
        EXPECT_EQ(CodePage::find(number), nullptr) << number;
}

TEST(CodePage, EveryByteOfASingleBytePageRoundTrips)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += char(byte);
    for (const int number : CodePage::supported()) {
        const CodePage &codePage = page(number);
        if (codePage.isDoubleByte())
            continue;
        std::u16string oneByOne;
        for (int byte = 0; byte < 256; ++byte) {
            const std::string bytes(1, char(byte));
            const std::u16string text = codePage.toUtf16(bytes);
            ASSERT_EQ(text.size(), 1u) << number << " byte " << byte;
            EXPECT_EQ(codePage.fromUtf16(text), bytes) << number << " byte " << byte;
            EXPECT_EQ(codePage.replacedCount(text), 0u) << number << " byte " << byte;
            oneByOne += text;
        }
        // The bulk loops give what the single bytes give.
        EXPECT_EQ(codePage.toUtf16(all), oneByOne) << number;
        EXPECT_EQ(codePage.fromUtf16(oneByOne), all) << number;
    }
}

TEST(CodePage, ReadsBytesAsTheMultibyteConversionDoes)
{
    struct Case {
        int page;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {1252, "abc\r\n", u"abc\r\n"},
        {1252, "\x80\xe9\xff", u"\u20ac\u00e9\u00ff"},
        // Bytes the page leaves undefined read as the table's stand-ins, not as '?'.
        {1252, "\x81\x8d\x90", u"\u0081\u008d\u0090"},
        {1253, "\xaa", u"\uf8f9"},
        {874, "\xa1\xdb", u"\u0e01\uf8c1"},
        {1251, "\xc0", u"\u0410"},
        {932, "\x82\xa0", u"\u3042"},
        {932, "a\xb1\xa0", u"a\uff71\uf8f0"}, // single-byte katakana and a stand-in
        {932, "\x87\x90", u"\u2252"},         // a duplicate that writes back elsewhere
        {932, "\x85\x40", u"\u30fb"},         // a real pair that happens to read as the default
        {936, "\xd2\xbb\x80", u"\u4e00\u20ac"},
        {936, "\x81\x40", u"\u4e02"},
        {949, "\xb0\xa1\x81\x41", u"\uac00\uac02"},
        {950, "\xa4\x40\xa2\xcc", u"\u4e00\u5341"},
        {950, "\x80", u"\u0080"},
        // A lead byte whose pair is missing reads alone as the default; the byte after it is
        // read again on its own, so a line break after a broken lead byte survives.
        {932, "\x81\n", u"\u30fb\n"},
        {932, "\x85\x41", u"\u30fbA"},
        {932, "\x85\x82\xa0", u"\u30fb\u3042"}, // the next byte starts a pair of its own
        {936, "\xd2\r\nx", u"?\r\nx"},
        {936, "\x81\x7f", u"?\x7f"},
        {949, "\x81\x40", u"?@"},
        // A lead byte at the very end.
        {932, "ab\x82", u"ab\u30fb"},
        {950, "\xa4", u"?"},
        {936, "", u""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hex(page(c.page).toUtf16(c.bytes)), hex(c.text))
            << c.page << ": " << hex(c.bytes);
    }
}

TEST(CodePage, WritesExactThenBestFitThenDefault)
{
    struct Case {
        int page;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {1252, u"abc\r\n", "abc\r\n"},
        {1252, u"\u20ac\u00e9\u0081", "\x80\xe9\x81"},
        {1252, u"\u0100\u221e\uff21", "A8A"}, // best fit
        {1251, u"\u00e9\u0100\u0410", "eA\xc0"},
        {1250, u"\u00e0\u00e9", "a\xe9"},
        {1258, u"\u0103\u1ea0", "\xe3?"},
        {1253, u"\u03a3", "\xd3"},
        {1255, u"\u05d0", "\xe0"},
        {1256, u"\u0627", "\xc7"},
        {874, u"\u0e01", "\xa1"},
        // Neither exact nor best fit: the default character, one per code unit, so a
        // surrogate pair becomes two.
        {1252, u"\u4e00x", "?x"},
        {1252, u"\U0001F600", "??"},
        {1257, std::u16string(1, char16_t(0xd800)), "?"},
        {932, u"\u4e00\u3042\uff71", "\x88\xea\x82\xa0\xb1"},
        {932, u"\u00e9", "e"},
        {932, u"\u2252", "\x81\xe0"},
        {932, u"\uac00\U0001F600", "???"},
        {936, u"\u20ac\u00e9\u4e00", "\x80\xa8\xa6\xd2\xbb"},
        {949, u"\u20ac\uac00", "\xa2\xe6\xb0\xa1"},
        {950, u"\u4e00\u5341\u2550", "\xa4\x40\xa4\x51\xf9\xf9"}, // not a2 cc, a2 a4
        {950, u"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hex(page(c.page).fromUtf16(c.text)), hex(c.bytes))
            << c.page << ": " << hex(c.text);
    }
}

TEST(CodePage, AppendingKeepsWhatIsAlreadyThere)
{
    for (const int number : {1252, 932}) {
        std::u16string text = u"x";
        page(number).appendUtf16("ab", text);
        EXPECT_EQ(text, u"xab") << number;
        std::string bytes = "x";
        page(number).appendBytes(u"ab", bytes);
        EXPECT_EQ(bytes, "xab") << number;
    }
}

TEST(CodePage, FileBytesKeepTheTextCanonicallyEquivalent)
{
    struct Case {
        int page;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        // Held exactly: as the default conversion writes it.
        {1252, u"caf\u00e9 \u20ac", "caf\xe9 \x80"},
        {932, u"\u2252\u3042", "\x81\xe0\x82\xa0"},
        // Vietnamese: the letter the page holds, the tone mark apart; the mark that the page
        // holds no letter for (dot below under e circumflex) apart as well.
        {1258, u"Ti\u1ebfng Vi\u1ec7t", "Ti\xea\xecng Vi\xea\xf2t"},
        {1258, u"\u00c3\u1edf\u1ead", "A\xde\xf5\xd2\xe2\xf2"},
        {1258, u"\u00e0", "\xe0"},
        // Yod with hiriq composes, but the page holds only the two apart.
        {1255, u"\ufb1d", "\xe9\xc4"},
        // The page holds U+00C5 only as the Angstrom sign, which normalises to it.
        {932, u"\u00c5", "\x81\xf0"},
        // Forms that are not normal still find the page's character for their normal form.
        {1252, u"\u212b\u212a", "\xc5K"},
        // No equivalent form: best fit, else the default character, once for a surrogate pair
        // as for any other character (as replacedCount counts them); a lone half is one too.
        {1252, u"\u0100", "A"},
        {1252, u"\u4e00\U0001F600", "??"},
        {1252, u"\U0001F600\U0001F600" + std::u16string(1, char16_t(0xd800)) + u"x", "???x"},
        {932, u"\uac00\U0001F600", "??"},
        // A best fit onto a control byte would break the line; the default character is written.
        {874, u"\u266a\u25d9\u2642\u2640\u00a7", "?????"},
        {874, u"\r\n\x15", "\r\n\x15"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hex(page(c.page).toFileBytes(c.text)), hex(c.bytes))
            << c.page << ": " << hex(c.text);
    }
    // Appending keeps what is there, also when a form is longer than one byte a unit.
    std::string bytes = "x";
    page(1258).appendFileBytes(u"\u1ebf", bytes);
    EXPECT_EQ(bytes, "x\xea\xec");
}

TEST(CodePage, ReplacedCountCountsCharactersASaveReplaces)
{
    struct Case {
        int page;
        std::u16string text;
        std::size_t replaced;
    };
    const Case cases[] = {
        {1252, u"", 0},
        {1252, u"Hello, w\u00f6rld \u20ac", 0},
        {1252, u"\u0081", 0},
        {1252, u"\u0100b\u221e", 2}, // best fits
        {1252, u"\u4e00?", 1},       // the default character, and a real '?'
        {1252, u"\U0001F600", 1},    // a surrogate pair is one character
        {1252, u"\U0001F600\U0001F600", 2},
        {1252, std::u16string(1, char16_t(0xdc00)) + char16_t(0xd800), 2}, // lone halves
        {1251, u"\u0410\u00e9", 1},
        {1258, u"Ti\u1ebfng Vi\u1ec7t \u0100", 1},
        {1255, u"\ufb1d", 0},
        {932, u"\u3042\u4e00\uff71\u00c5", 0},
        {932, u"\u2252", 0}, // written as another pair that reads back the same
        {932, u"\u00e9\uac00", 2},
        {874, u"\u266a", 1},
        {936, u"\u00e9\u20ac", 0},
        {950, u"\u5341\u2550\u00e9", 1}, // both duplicates come back; e acute does not
        {949, u"\uac00\u00e9", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(page(c.page).replacedCount(c.text), c.replaced) << c.page << ": " << hex(c.text);
}

// Every code unit of every page: the bytes a save writes for it load back as the same text after
// normalisation, or the unit is counted as replaced; and no unit but a control character itself
// is ever written as a byte below 0x20.
TEST(CodePage, EveryCodeUnitSavesAsItselfOrIsCountedAsReplaced)
{
    for (const int number : CodePage::supported()) {
        const CodePage &codePage = page(number);
        std::size_t mismatches = 0;
        for (int value = 0; value <= 0xffff; ++value) {
            const std::u16string unit(1, char16_t(value));
            const std::string bytes = codePage.toFileBytes(unit);
            const bool comesBack = normalized(codePage.toUtf16(bytes)) == normalized(unit);
            bool controlByte = false;
            for (const std::string &written : {bytes, codePage.fromUtf16(unit)}) {
                for (const char byte : written)
                    controlByte |= static_cast<unsigned char>(byte) < 0x20 && value >= 0x20;
            }
            if ((comesBack != (codePage.replacedCount(unit) == 0) || controlByte) &&
                ++mismatches <= 5)
                ADD_FAILURE() << number << ": U+" << hex(unit) << " written as " << hex(bytes);
        }
        EXPECT_EQ(mismatches, 0u) << number;
    }
}

TEST(CodePageForLocale, MapsLanguageAndTerritoryToTheWindowsCodePage)
{
    struct Case {
        const char *name;
        int page;
    };
    // clang-format off
    const Case cases[] = {
        {"de_DE", 1252}, {"de_DE.UTF-8", 1252}, {"de_DE@euro", 1252},
        {"de_DE.ISO-8859-15@euro", 1252}, {"en_US", 1252}, {"en_GB.UTF-8", 1252},
        {"fr_FR", 1252}, {"es_ES", 1252}, {"it_IT", 1252}, {"pt_BR", 1252}, {"nl_NL", 1252},
        {"sv_SE", 1252}, {"da_DK", 1252}, {"nb_NO", 1252}, {"fi_FI", 1252}, {"is_IS", 1252},
        {"pl_PL", 1250}, {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250}, {"sk_SK", 1250},
        {"hu_HU", 1250}, {"sl_SI", 1250}, {"hr_HR", 1250}, {"ro_RO", 1250}, {"sq_AL", 1250},
        {"bs_BA", 1250}, {"sr_RS@latin", 1250}, {"sr_RS.UTF-8@latin", 1250},
        {"ru_RU", 1251}, {"ru_RU.KOI8-R", 1251}, {"uk_UA", 1251}, {"be_BY", 1251},
        {"bg_BG", 1251}, {"sr_RS", 1251}, {"mk_MK", 1251}, {"kk_KZ", 1251},
        {"uz_UZ@cyrillic", 1251},
        {"el_GR", 1253}, {"tr_TR", 1254}, {"az_AZ", 1254}, {"he_IL", 1255},
        {"ar_EG", 1256}, {"ar_SA.UTF-8", 1256}, {"fa_IR", 1256}, {"ur_PK", 1256},
        {"lt_LT", 1257}, {"lv_LV", 1257}, {"et_EE", 1257}, {"vi_VN", 1258}, {"th_TH", 874},
        {"ja_JP", 932}, {"ja_JP.eucJP", 932}, {"zh_CN", 936}, {"zh_CN.GB18030", 936},
        {"zh_SG", 936}, {"zh_TW", 950}, {"zh_TW.Big5", 950}, {"zh_HK", 950}, {"zh_MO", 950},
        {"ko_KR.EUC-KR", 949},
        // Language alone, other spellings.
        {"pl", 1250}, {"ja", 932}, {"zh", 936}, {"ru-RU", 1251}, {"RU_ru", 1251},
        // No language the table knows.
        {"C", 1252}, {"POSIX", 1252}, {"", 1252}, {"C.UTF-8", 1252}, {"hi_IN", 1252},
        {"xx_YY", 1252}, {".UTF-8", 1252}, {"@latin", 1252},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(codePageForLocale(c.name), c.page) << '"' << c.name << '"';
}

namespace
{

// Sets the locale variables for one case and puts the previous values back afterwards.
class LocaleEnvironment
{
public:
    LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            const char *value = std::getenv(names[i]);
            if (value)
                m_saved[i] = value;
        }
    }
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
            set(names[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }
    static void set(const char *name, const char *value)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char *names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};

private:
    std::optional<std::string> m_saved[3];
};

} // namespace

TEST(CodePageFromEnvironment, TakesTheFirstNonEmptyOfLcAllLcCtypeLang)
{
    struct Case {
        const char *lcAll;
        const char *lcCtype;
        const char *lang;
        int page;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "el_GR", "pl_PL", 932},
        {nullptr, "el_GR", "pl_PL", 1253},
        {"", "el_GR", "pl_PL", 1253},
        {nullptr, nullptr, "pl_PL", 1250},
        {"", "", "pl_PL", 1250},
        {"", "", "", 1252},
        {nullptr, nullptr, nullptr, 1252},
    };
    const LocaleEnvironment restore;
    for (const Case &c : cases) {
        LocaleEnvironment::set("LC_ALL", c.lcAll);
        LocaleEnvironment::set("LC_CTYPE", c.lcCtype);
        LocaleEnvironment::set("LANG", c.lang);
        EXPECT_EQ(codePageFromEnvironment(), c.page)
            << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcCtype ? c.lcCtype : "-") << ' '
            << (c.lang ? c.lang : "-");
    }
}
