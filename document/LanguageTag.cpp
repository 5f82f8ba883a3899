// Language tags, and a file's language from its header or its file name.
#include "document/LanguageTag.h"

#include "document/TranslationRules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace verbalis
{

namespace
{

// Common English names of languages and their tags.
constexpr std::array<std::pair<std::string_view, std::string_view>, 60> LanguageNames{{
    {"afrikaans", "af"},    {"albanian", "sq"},   {"arabic", "ar"},
    {"armenian", "hy"},     {"basque", "eu"},     {"belarusian", "be"},
    {"bengali", "bn"},      {"bosnian", "bs"},    {"brazilian portuguese", "pt-BR"},
    {"brazilian", "pt-BR"}, {"bulgarian", "bg"},  {"catalan", "ca"},
    {"chinese", "zh"},      {"croatian", "hr"},   {"czech", "cs"},
    {"danish", "da"},       {"dutch", "nl"},      {"english", "en"},
    {"esperanto", "eo"},    {"estonian", "et"},   {"finnish", "fi"},
    {"french", "fr"},       {"galician", "gl"},   {"georgian", "ka"},
    {"german", "de"},       {"greek", "el"},      {"hebrew", "he"},
    {"hindi", "hi"},        {"hungarian", "hu"},  {"icelandic", "is"},
    {"indonesian", "id"},   {"irish", "ga"},      {"italian", "it"},
    {"japanese", "ja"},     {"kazakh", "kk"},     {"korean", "ko"},
    {"latvian", "lv"},      {"lithuanian", "lt"}, {"macedonian", "mk"},
    {"malay", "ms"},        {"norwegian", "nb"},  {"persian", "fa"},
    {"polish", "pl"},       {"portuguese", "pt"}, {"romanian", "ro"},
    {"russian", "ru"},      {"serbian", "sr"},    {"slovak", "sk"},
    {"slovenian", "sl"},    {"spanish", "es"},    {"swahili", "sw"},
    {"swedish", "sv"},      {"tamil", "ta"},      {"thai", "th"},
    {"turkish", "tr"},      {"ukrainian", "uk"},  {"urdu", "ur"},
    {"vietnamese", "vi"},   {"welsh", "cy"},      {"flemish", "nl-BE"},
}};

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    return text;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the language part of a tag is one of the table's languages.
bool knownLanguage(std::string_view tag)
{
    std::string base;
    for (char c : tag.substr(0, tag.find_first_of("-_")))
        base += lower(c);
    return std::any_of(LanguageNames.begin(), LanguageNames.end(), [&base](const auto &entry) {
        return entry.second.substr(0, entry.second.find('-')) == base;
    });
}

} // namespace

std::string languageTag(std::u16string_view text)
{
    text = trimmed(text);
    std::size_t letters = 0;
    while (letters < text.size() && isAsciiLetter(text[letters]))
        ++letters;
    if (letters < 2 || letters > 3)
        return {};
    if (letters < text.size()) {
        if (text[letters] != u'-' && text[letters] != u'_')
            return {};
        const std::u16string_view region = text.substr(letters + 1);
        const bool twoLetters =
            region.size() == 2 && isAsciiLetter(region[0]) && isAsciiLetter(region[1]);
        const bool threeDigits =
            region.size() == 3 && std::all_of(region.begin(), region.end(), isAsciiDigit);
        if (!twoLetters && !threeDigits)
            return {};
    }
    return std::string(text.begin(), text.end());
}

std::string languageOfName(std::string_view name)
{
    std::string folded;
    for (char c : name)
        folded += c == '_' || c == '-' ? ' ' : lower(c);
    for (const auto &[english, tag] : LanguageNames)
        if (english == folded)
            return std::string(tag);
    return {};
}

std::string destinationLanguage(std::u16string_view headerLine2, const std::string &destinationPath)
{
    if (std::string tag = languageTag(visibleText(headerLine2)); !tag.empty())
        return tag;
    std::string name = destinationPath.substr(destinationPath.find_last_of('/') + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (std::string tag = languageOfName(name); !tag.empty())
        return tag;
    // A file named after its language's tag: "de_DE.kvl", "pt-BR.kvl".
    const std::u16string wide(name.begin(), name.end());
    if (std::string tag = languageTag(wide); !tag.empty() && knownLanguage(tag))
        return tag;
    return {};
}

std::string canonicalLanguage(std::string_view tag)
{
    const std::u16string wide(tag.begin(), tag.end());
    if (languageTag(wide) != tag)
        return std::string(tag);
    std::string canonical;
    bool region = false;
    for (char c : tag) {
        if (c == '_' || c == '-') {
            region = true;
            canonical += '-';
        } else if (region && c >= 'a' && c <= 'z') {
            canonical += static_cast<char>(c - 'a' + 'A');
        } else {
            canonical += region ? c : lower(c);
        }
    }
    return canonical;
}

} // namespace verbalis
