// Language tags, and a file's language from its header or its file name.
#include "document/LanguageTag.h"

#include "document/TranslationRules.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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

// Folds A to Z alone, whatever the locale, so the bytes of a UTF-8 character pass through
// unchanged.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isAlnum(char c)
{
    return isAsciiLetter(static_cast<unsigned char>(c)) ||
           isAsciiDigit(static_cast<unsigned char>(c));
}

// An empty part passes, as all_of does on an empty range, so each caller checks the size as well.
bool allOf(std::string_view part, bool (*test)(char16_t))
{
    return std::all_of(part.begin(), part.end(),
                       [test](char c) { return test(static_cast<unsigned char>(c)); });
}

bool isLanguagePart(std::string_view part)
{
    return (part.size() == 2 || part.size() == 3) && allOf(part, isAsciiLetter);
}

bool isScript(std::string_view part)
{
    return part.size() == 4 && allOf(part, isAsciiLetter);
}

bool isRegion(std::string_view part)
{
    return (part.size() == 2 && allOf(part, isAsciiLetter)) ||
           (part.size() == 3 && allOf(part, isAsciiDigit));
}

bool isVariant(std::string_view part)
{
    const bool alnum = std::all_of(part.begin(), part.end(), isAlnum);
    // Four characters need a leading digit, which keeps a variant such as "1996" apart from a
    // script such as "Hant".
    return alnum && ((part.size() >= 5 && part.size() <= 8) ||
                     (part.size() == 4 && isAsciiDigit(static_cast<unsigned char>(part[0]))));
}

bool isSingleton(std::string_view part)
{
    return part.size() == 1 && isAlnum(part[0]);
}

bool isExtensionPart(std::string_view part)
{
    return part.size() >= 2 && part.size() <= 8 && std::all_of(part.begin(), part.end(), isAlnum);
}

// The parts from i on are all private ones: one to eight letters or digits.
bool allPrivate(const std::vector<std::string_view> &parts, std::size_t i)
{
    // With i at the end the range is empty and the answer true, so callers first make sure that a
    // part is left: "de-x" must fail.
    return std::all_of(parts.begin() + static_cast<std::ptrdiff_t>(i), parts.end(),
                       [](std::string_view part) {
                           return !part.empty() && part.size() <= 8 &&
                                  std::all_of(part.begin(), part.end(), isAlnum);
                       });
}

// The text's parts between separators; an empty part where two meet or one ends the text.
std::vector<std::string_view> tagParts(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    // The text after the last separator is added even when empty: "de-" gives "de" and an empty
    // part that no test accepts. An empty text gives one empty part, so the result always has a
    // first element.
    parts.push_back(text.substr(from));
    return parts;
}

// A tag of a private part alone ("x-unknown") names no language.
bool isPrivateOnly(std::string_view tag)
{
    return tag.size() > 1 && (tag[0] == 'x' || tag[0] == 'X') && tag[1] == '-';
}

// Whether the language part of a tag is one of the table's languages.
bool knownLanguage(std::string_view tag)
{
    const std::string base = primaryLanguage(tag);
    return std::any_of(LanguageNames.begin(), LanguageNames.end(), [&base](const auto &entry) {
        // An entry with a region counts by its language alone: "pt-BR" is cut to "pt".
        return entry.second.substr(0, entry.second.find('-')) == base;
    });
}

} // namespace

std::string languageTag(std::u16string_view text)
{
    text = trimmed(text);
    std::string tag;
    tag.reserve(text.size());
    for (char16_t c : text) {
        // A unit outside ASCII must be turned away before the cast, which would cut U+0164 down to
        // 0x64 and read it as "d".
        if (c >= 0x80)
            return {};
        tag += static_cast<char>(c == u'_' ? u'-' : c);
    }
    if (!isLanguageTag(tag) || isPrivateOnly(tag))
        return {};
    // The dashes were put in for the test only; "de_DE" is returned with its underscore. Every
    // unit is below 0x80 here, so narrowing loses nothing.
    return std::string(text.begin(), text.end());
}

std::string languageOfName(std::string_view name)
{
    std::string folded;
    // Underscores and dashes become spaces because the table's names use spaces:
    // "Brazilian_Portuguese" is found as "brazilian portuguese".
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
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
    // name.
    std::string name = destinationPath.substr(destinationPath.find_last_of('/') + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (std::string tag = languageOfName(name); !tag.empty())
        return tag;
    // A file named after its language's tag: "de_DE.kvl", "pt-BR.kvl".
    const std::u16string wide(name.begin(), name.end());
    // Many short words have the shape of a tag: "new.kvl" leaves "new", three letters, so a file
    // name also has to match a language of the table.
    if (std::string tag = languageTag(wide); !tag.empty() && knownLanguage(tag))
        return tag;
    return {};
}

bool isLanguageTag(std::string_view text)
{
    const std::vector<std::string_view> parts = tagParts(text, '-');
    std::size_t i = 0;
    // Steps over the current part if it passes the test; otherwise i stays where it is, so an
    // absent optional part leaves the next test the same part to look at.
    const auto next = [&](auto test) {
        if (i < parts.size() && test(parts[i])) {
            ++i;
            return true;
        }
        return false;
    };
    if (!next(isLanguagePart)) {
        // A private part alone.
        return next([](std::string_view part) { return part == "x" || part == "X"; }) &&
               i < parts.size() && allPrivate(parts, i);
    }
    // The results are dropped because both parts are optional. In "de-CH-1996", "CH" fails as a
    // script and passes as a region, and "1996" is left to the variants.
    next(isScript);
    next(isRegion);
    while (next(isVariant)) {
    }
    // An "x" is held back here because it opens the private part, which runs to the end of the
    // tag. Any other singleton needs at least one part after it: "de-u-co" passes, "de-u" does
    // not.
    while (i < parts.size() && isSingleton(parts[i]) && parts[i] != "x" && parts[i] != "X") {
        ++i;
        if (!next(isExtensionPart))
            return false;
        while (next(isExtensionPart)) {
        }
    }
    if (i == parts.size())
        return true;
    if (parts[i] != "x" && parts[i] != "X")
        return false;
    ++i;
    return i < parts.size() && allPrivate(parts, i);
}

std::string canonicalLanguage(std::string_view tag)
{
    std::string written(tag);
    std::replace(written.begin(), written.end(), '_', '-');
    if (!isLanguageTag(written))
        return std::string(tag);
    std::string canonical;
    canonical.reserve(written.size());
    bool afterSingleton = false;
    bool first = true;
    for (std::string_view part : tagParts(written, '-')) {
        if (!first)
            canonical += '-';
        std::string spelled;
        for (char c : part)
            spelled += lower(c);
        // Length gives the role here, as the tag is already known to be well formed: two letters
        // are a region, four characters starting with a letter a script. After a singleton this no
        // longer holds, so "de-x-at" keeps its "at" in lower case.
        if (!first && !afterSingleton && part.size() == 2)
            std::transform(spelled.begin(), spelled.end(), spelled.begin(), upper);
        else if (!first && !afterSingleton && part.size() == 4 && isAsciiLetter(part[0]))
            spelled[0] = upper(spelled[0]);
        // Set after the part is spelled and not cleared again, so it covers everything behind the
        // first singleton, a leading "x" included.
        afterSingleton = afterSingleton || part.size() == 1;
        canonical += spelled;
        first = false;
    }
    return canonical;
}

std::string primaryLanguage(std::string_view tag)
{
    std::string language;
    for (char c : tag.substr(0, tag.find_first_of("-_")))
        language += lower(c);
    return language;
}

bool sameLanguage(std::string_view a, std::string_view b)
{
    // Folding replaces one character by one, so texts of different length cannot match.
    if (a.size() != b.size())
        return false;
    const auto folded = [](char c) { return c == '_' ? '-' : lower(c); };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

namespace
{

// A canonical tag's script subtag (four letters right after the language), or empty.
std::string_view scriptOf(std::string_view canonical)
{
    const std::size_t dash = canonical.find('-');
    if (dash == std::string_view::npos)
        return {};
    const std::string_view rest = canonical.substr(dash + 1);
    const std::string_view part = rest.substr(0, rest.find('-'));
    // The letter test keeps a variant out: in "de-1996" the part has four characters but is no
    // script.
    return part.size() == 4 && isAsciiLetter(part[0]) ? part : std::string_view();
}

} // namespace

bool sameLanguageAnyRegion(std::string_view a, std::string_view b)
{
    // Text that is no tag can match only here; below, both sides have to be tags.
    if (sameLanguage(a, b))
        return true;
    const std::string first = canonicalLanguage(a), second = canonicalLanguage(b);
    if (!isLanguageTag(first) || !isLanguageTag(second) ||
        primaryLanguage(first) != primaryLanguage(second))
        return false;
    // The views point into first and second, which must outlive them. The title case set by
    // canonicalLanguage makes a plain comparison enough: "sr-latn" and "SR-Latn" both give "Latn".
    // "de" and "de-AT" have no script and match.
    const std::string_view firstScript = scriptOf(first), secondScript = scriptOf(second);
    return firstScript.empty() || secondScript.empty() || firstScript == secondScript;
}

} // namespace verbalis
