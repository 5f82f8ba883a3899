// Windows ANSI code pages over the generated best-fit tables, and the code page of a locale.
#include "document/CodePage.h"

#include "document/generated/CodePageData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace verbalis
{

namespace
{

const std::vector<CodePage> &allCodePages()
{
    static const std::vector<CodePage> pages = [] {
        std::vector<CodePage> result;
        result.reserve(codePageTableCount);
        for (std::size_t i = 0; i < codePageTableCount; ++i)
            result.emplace_back(*codePageTables[i]);
        return result;
    }();
    return pages;
}

// The bytes written for a code unit: one byte, or two when above 0xff (lead byte high).
inline std::uint16_t bytesFor(const CodePageData &data, char16_t unit)
{
    return data.unitBlocks[std::size_t(data.unitIndex[unit >> 8]) * 256 + (unit & 0xff)];
}

inline char16_t pairUnit(const CodePageData &data, unsigned char lead, unsigned char trail)
{
    return data.pairBlocks[std::size_t(data.pairIndex[lead]) * 256 + trail];
}

// Whether the bytes written for unit read back as unit: false for best-fit and default
// characters.
bool roundTrips(const CodePageData &data, char16_t unit)
{
    const std::uint16_t value = bytesFor(data, unit);
    if (value <= 0xff) {
        const char16_t read = data.bytes[value];
        return read != leadByteMark && read == unit;
    }
    const auto lead = static_cast<unsigned char>(value >> 8);
    if (!data.doubleByte || data.bytes[lead] != leadByteMark)
        return false;
    const char16_t read = pairUnit(data, lead, static_cast<unsigned char>(value & 0xff));
    return read != noPair && read == unit;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

struct LanguageCodePage {
    std::string_view language;
    int codePage;
};

// Languages whose Windows locales use another code page than 1252; the rest (the Western
// European languages, and whatever is unknown) get 1252.
// clang-format off
constexpr LanguageCodePage languageCodePages[] = {
    {"cs", 1250}, {"hr", 1250}, {"hu", 1250}, {"pl", 1250}, {"ro", 1250}, {"sk", 1250},
    {"sl", 1250}, {"sq", 1250}, {"bs", 1250}, {"sh", 1250}, {"tk", 1250},
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251}, {"kk", 1251},
    {"ky", 1251}, {"mn", 1251}, {"tt", 1251}, {"ba", 1251}, {"sah", 1251}, {"tg", 1251},
    {"sr", 1251},
    {"el", 1253},
    {"tr", 1254}, {"az", 1254}, {"uz", 1254},
    {"he", 1255}, {"iw", 1255},
    {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"ps", 1256}, {"ug", 1256}, {"ckb", 1256},
    {"sd", 1256},
    {"lt", 1257}, {"lv", 1257}, {"et", 1257},
    {"vi", 1258},
    {"th", 874},
    {"ja", 932},
    {"zh", 936},
    {"ko", 949},
};
// clang-format on

} // namespace

const CodePage *CodePage::find(int number)
{
    for (const CodePage &page : allCodePages()) {
        if (page.number() == number)
            return &page;
    }
    return nullptr;
}

std::vector<int> CodePage::supported()
{
    std::vector<int> numbers;
    for (const CodePage &page : allCodePages())
        numbers.push_back(page.number());
    return numbers;
}

int CodePage::number() const
{
    return m_data.number;
}

bool CodePage::isDoubleByte() const
{
    return m_data.doubleByte;
}

char16_t CodePage::defaultUnicode() const
{
    return m_data.defaultUnicode;
}

void CodePage::appendUtf16(std::string_view bytes, std::u16string &out) const
{
    const char16_t *table = m_data.bytes;
    if (!m_data.doubleByte) {
        const std::size_t start = out.size();
        out.resize(start + bytes.size());
        char16_t *target = out.data() + start;
        for (const char byte : bytes)
            *target++ = table[static_cast<unsigned char>(byte)];
        return;
    }
    out.reserve(out.size() + bytes.size());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char16_t unit = table[byte];
        if (unit != leadByteMark) {
            out.push_back(unit);
            continue;
        }
        if (i + 1 < size) {
            const char16_t pair = pairUnit(m_data, byte, static_cast<unsigned char>(bytes[i + 1]));
            if (pair != noPair) {
                out.push_back(pair);
                ++i;
                continue;
            }
        }
        // A lead byte without a valid trail stands alone; the next byte is read on its own,
        // so a line break after it survives.
        out.push_back(m_data.defaultUnicode);
    }
}

std::u16string CodePage::toUtf16(std::string_view bytes) const
{
    std::u16string result;
    appendUtf16(bytes, result);
    return result;
}

void CodePage::appendBytes(std::u16string_view text, std::string &out) const
{
    // Units missing from the table find the default bytes in it, so there is no special case.
    if (!m_data.doubleByte) {
        const std::size_t start = out.size();
        out.resize(start + text.size());
        char *target = out.data() + start;
        for (const char16_t unit : text)
            *target++ = static_cast<char>(bytesFor(m_data, unit));
        return;
    }
    out.reserve(out.size() + text.size() * 2);
    for (const char16_t unit : text) {
        const std::uint16_t value = bytesFor(m_data, unit);
        if (value > 0xff)
            out.push_back(static_cast<char>(value >> 8));
        out.push_back(static_cast<char>(value & 0xff));
    }
}

std::string CodePage::fromUtf16(std::u16string_view text) const
{
    std::string result;
    appendBytes(text, result);
    return result;
}

std::size_t CodePage::lossyCount(std::u16string_view text) const
{
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [this](char16_t unit) { return !roundTrips(m_data, unit); }));
}

int codePageForLocale(std::string_view localeName)
{
    // language[_territory][.codeset][@modifier]
    std::string_view name = localeName;
    std::string_view modifier;
    if (const auto at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at + 1);
        name = name.substr(0, at);
    }
    name = name.substr(0, name.find('.'));
    const std::size_t separator = name.find_first_of("_-");
    const std::string language = lowered(name.substr(0, separator));
    const std::string territory =
        separator == std::string_view::npos ? std::string() : lowered(name.substr(separator + 1));
    const std::string script = lowered(modifier);

    // The modifier names the script where a language is written in two.
    if (script == "latin" && language == "sr")
        return 1250;
    if (script == "cyrillic" && (language == "uz" || language == "az" || language == "bs"))
        return 1251;
    if (language == "zh" && (territory == "tw" || territory == "hk" || territory == "mo"))
        return 950;
    for (const LanguageCodePage &entry : languageCodePages) {
        if (entry.language == language)
            return entry.codePage;
    }
    return 1252;
}

int codePageFromEnvironment()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return codePageForLocale(value);
    }
    return 1252;
}

} // namespace verbalis
