// Language tags, and the language a translation file is written in, as the file tells it.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// Whether text is a language tag, in the forms of BCP 47 we take: a language of two or three
// letters; then optionally a script of four letters ("zh-Hant"), a region of two letters or
// three digits ("pt-BR", "es-419"), variants of five to eight letters or digits or of a digit and
// three ("de-CH-1996"), extensions (a letter or digit other than "x", then parts of two to eight)
// and a private part ("x-" and parts of one to eight); or a private part alone ("x-unknown").
// Parts are joined by "-" and may be written in any case. This is the one test of a tag; the
// forms that read tags from files take "_" for "-" as well.
bool isLanguageTag(std::string_view text);

// A language tag written in a file's header or name ("de", "de-DE", "de_DE", "pt-BR": a tag by
// isLanguageTag, with "_" taken for "-", that names a language, so not a private part alone
// such as "x-unknown"), given back as written, trimmed; "" when text is no such tag.
std::string languageTag(std::u16string_view text);

// The language of a common English language name ("German" → "de", "Brazilian Portuguese" →
// "pt-BR"), compared without regard to case; "" for a name not in the table.
std::string languageOfName(std::string_view name);

// The destination's language: header line 2 (the whole line, marker included) when its visible
// text is a language tag, else the language the destination file's name gives
// ("…/German.kvl" → "de"), else "".
std::string destinationLanguage(std::u16string_view headerLine2,
                                const std::string &destinationPath);

// The index of the header line that may hold a file's language tag.
inline constexpr int LanguageHeaderLine = 2;

// A tag in its one spelling, which the translation memory, the spell check and the exchange
// formats compare: "-" between its parts, the language in lower case, a script in title case, a
// region of letters in capitals and every other part in lower case ("de_de" → "de-DE",
// "ZH-hant_tw" → "zh-Hant-TW", "X-Foo" → "x-foo"). Text that is no tag, even with "_" taken
// for "-" (such as "*all*" or "german"), is given back as it is.
std::string canonicalLanguage(std::string_view tag);

// The language part of a tag or a dictionary's name, in lower case: the text up to its first
// "-" or "_" ("de_DE_frami" → "de").
std::string primaryLanguage(std::string_view tag);

// Whether two tags are written for the same language: the same in their canonical spelling
// (text that is no tag compared without regard to case and to "_" or "-").
bool sameLanguage(std::string_view a, std::string_view b);

// Whether two tags name one language whatever their regions: the same language subtag and the
// same script, a tag without a region or script taking any ("de", "de-DE", "DE_at" are one;
// "sr-Latn" and "sr-Cyrl" are not). Text that is no tag is compared as sameLanguage does.
bool sameLanguageAnyRegion(std::string_view a, std::string_view b);

} // namespace verbalis
