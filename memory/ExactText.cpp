// Lone surrogates kept through UTF-8 and through stores of valid Unicode only.
#include "memory/ExactText.h"

#include "document/Utf8.h"

namespace verbalis
{

namespace
{

// Carries UTF-16 text with unpaired surrogates through storage and back, in two independent ways.
// One pair of functions writes such a unit as three bytes and reads it again; the other swaps it
// for two valid units, the first being Escape, and swaps them back. Well-formed surrogate pairs
// pass through both as ordinary text.
constexpr char16_t Escape = 0xFDD0;
constexpr char16_t EscapedFirst = 0xE000; // stands for U+D800
constexpr char16_t EscapedLast = EscapedFirst + (0xDFFF - 0xD800);

bool hasLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isSurrogate(text[i]) && isLoneSurrogate(text, i))
            return true;
    return false;
}

bool isEscaped(char16_t unit)
{
    return unit >= EscapedFirst && unit <= EscapedLast;
}

} // namespace

std::string exactUtf8(std::u16string_view text)
{
    std::string bytes;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isSurrogate(text[i]) || !isLoneSurrogate(text, i))
            continue;
        // The run before the lone surrogate is converted in one go, which keeps the pairs inside
        // it together.
        appendUtf8(bytes, text.substr(from, i - from));
        const char16_t unit = text[i];
        // U+D800, for example, becomes ED A0 80.
        bytes += static_cast<char>(0xE0 | (unit >> 12));
        bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
        from = i + 1;
    }
    appendUtf8(bytes, text.substr(from));
    return bytes;
}

std::u16string exactUtf16(std::string_view bytes)
{
    std::u16string text;
    if (appendUtf16(text, bytes))
        return text;
    // Not UTF-8 as it stands: a piece at a time, a surrogate's three bytes being its unit.
    text.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
        // After ED, a second byte from A0 up means a surrogate, while a lower one belongs to an
        // ordinary character. The size test comes first because byte does not check its index. ED
        // B0 80 gives U+DC00.
        if (bytes.size() - i >= 3 && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF &&
            (byte(2) & 0xC0) == 0x80) {
            text += static_cast<char16_t>(0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
            i += 3;
            continue;
        }
        // The longest piece from here that is UTF-8 (a lead byte and its continuation bytes).
        std::size_t length = 1;
        const unsigned char lead = byte(0);
        if (lead >= 0xC0)
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::size_t start = text.size();
        if (bytes.size() - i < length || !appendUtf16(text, bytes.substr(i, length))) {
            // Anything the failed call appended is cut off, and only one byte is skipped, so the
            // next is tried as a lead byte: C3 41 gives U+FFFD and then "A".
            text.resize(start);
            text += u'\uFFFD';
            length = 1;
        }
        i += length;
    }
    return text;
}

std::u16string loneSurrogatesEscaped(std::u16string_view text)
{
    if (!hasLoneSurrogate(text) && text.find(Escape) == text.npos)
        return std::u16string(text);
    std::u16string escaped;
    escaped.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isSurrogate(unit) && isLoneSurrogate(text, i)) {
            escaped += Escape;
            escaped += static_cast<char16_t>(EscapedFirst + (unit - 0xD800));
            continue;
        }
        escaped += unit;
        // The lone surrogate case matters because its own escape begins with Escape. U+FDD0 before
        // U+D805 is written FDD0 FDD0 FDD0 E005; undoubled, FDD0 FDD0 E005 would read back as
        // U+FDD0 U+E005.
        if (unit == Escape && i + 1 < text.size()) {
            const char16_t next = text[i + 1];
            if (next == Escape || isEscaped(next) ||
                (isSurrogate(next) && isLoneSurrogate(text, i + 1)))
                escaped += Escape;
        }
    }
    return escaped;
}

std::u16string loneSurrogatesRestored(std::u16string_view text)
{
    if (text.find(Escape) == text.npos)
        return std::u16string(text);
    std::u16string restored;
    restored.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // An Escape at the end, or before a unit that forms no pair with it, stands for itself.
        if (unit == Escape && i + 1 < text.size()) {
            const char16_t next = text[i + 1];
            if (next == Escape) {
                restored += Escape;
                ++i;
                continue;
            }
            if (isEscaped(next)) {
                restored += static_cast<char16_t>(0xD800 + (next - EscapedFirst));
                ++i;
                continue;
            }
        }
        restored += unit;
    }
    return restored;
}

} // namespace verbalis
