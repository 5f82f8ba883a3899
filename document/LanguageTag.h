// Language tags, and the language a translation file is written in, as the file tells it.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// A language tag written as "de", "de-DE", "de_DE" or "pt-BR" (two or three letters, then
// optionally a region of two letters or three digits), given back as written, trimmed; "" when
// text is no such tag.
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

// A tag in the one spelling the translation memory compares: "-" between its parts, the
// language in lower case and a region of letters in capitals ("de_de" → "de-DE"). Text that is
// no tag (such as "*all*") is given back as it is.
std::string canonicalLanguage(std::string_view tag);

} // namespace verbalis
