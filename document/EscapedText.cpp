// Escaping a line into printable UTF-8 and reading it back.
#include "document/EscapedText.h"

#include "document/Utf8.h"

#include <algorithm>

namespace verbalis
{

namespace
{

// Escaping copies text in runs: units that may stand as they are get converted together, and a
// backslash, a control character or a lone surrogate ends the run and is written as an escape.
// Parsing alternates between escapes and runs in the same way and returns nothing at the first
// malformed piece, so a caller never gets half a line. Text for messages is first decoded to
// UTF-16 up to the character limit, with bad bytes replaced, and then goes through the same
// escaper.
constexpr bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

void appendEscapedText(std::string &out, std::u16string_view text)
{
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool escaped = isControl(c) || (isSurrogate(c) && isLoneSurrogate(text, i));
        if (!escaped && c != u'\\')
            continue;
        // The run before it as it is: a pair of surrogates is never split.
        appendUtf8(out, text.substr(runStart, i - runStart));
        // For "a", tab, "b" the tab at index 1 flushes "a", the next run starts at 2, and "b" is
        // written after the loop.
        runStart = i + 1;
        if (c == u'\\') {
            out += "\\\\";
        } else {
            char digits[6] = {'\\', 'u'};
            putHex4(digits + 2, c);
            out.append(digits, sizeof digits);
        }
    }
    appendUtf8(out, text.substr(runStart));
}

void appendShownText(std::string &out, std::string_view utf8, std::size_t maxCharacters)
{
    std::u16string text;
    std::size_t characters = 0;
    std::size_t i = 0;
    for (; i < utf8.size() && characters < maxCharacters; ++characters) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t before = text.size();
        if (appendUtf16(text, utf8.substr(i, length))) {
            i += length;
        } else {
            // Drops whatever the failed call appended and skips one byte only, so the bytes C3 41
            // give U+FFFD and then "A" instead of losing the letter.
            text.resize(before);
            text += u'\uFFFD';
            ++i;
        }
    }
    appendEscapedText(out, text);
    if (i < utf8.size()) {
        // The rest is only counted: every byte but a continuation byte begins a character.
        characters += static_cast<std::size_t>(
            std::count_if(utf8.begin() + std::ptrdiff_t(i), utf8.end(), [](char byte) {
                return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
            }));
        // The count already includes the characters shown, so this is the full length, not the
        // remainder.
        out += "\xE2\x80\xA6 (" + std::to_string(characters) + " characters)";
    }
}

std::optional<std::u16string> parseEscapedText(std::string_view escaped)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < escaped.size()) {
        if (escaped[i] == '\\') {
            if (escaped.substr(i, 2) == "\\\\") {
                out += u'\\';
                i += 2;
                continue;
            }
            if (escaped.substr(i, 2) != "\\u")
                return std::nullopt;
            const int unit = parseHex4(escaped.substr(i + 2, 4));
            if (unit < 0)
                return std::nullopt;
            out += char16_t(unit);
            i += 6;
            continue;
        }
        const std::size_t runEnd = std::min(escaped.find('\\', i), escaped.size());
        const std::size_t runStart = out.size();
        if (!appendUtf16(out, escaped.substr(i, runEnd - i)))
            return std::nullopt;
        // Only the units of this run are checked, because control characters decoded from escapes
        // earlier in the line are legitimate.
        if (std::any_of(out.begin() + std::ptrdiff_t(runStart), out.end(),
                        [](char16_t c) { return c < 0x20 || c == 0x7F; }))
            return std::nullopt;
        i = runEnd;
    }
    return out;
}

} // namespace verbalis
