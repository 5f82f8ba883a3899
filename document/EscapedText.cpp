// Escaping a line into printable UTF-8 and reading it back.
#include "document/EscapedText.h"

#include "document/Utf8.h"

#include <algorithm>

namespace verbalis
{

namespace
{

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
        if (std::any_of(out.begin() + std::ptrdiff_t(runStart), out.end(),
                        [](char16_t c) { return c < 0x20 || c == 0x7F; }))
            return std::nullopt;
        i = runEnd;
    }
    return out;
}

} // namespace verbalis
