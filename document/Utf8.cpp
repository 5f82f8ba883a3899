// UTF-8 to and from the UTF-16 lines of a language file: for kvl, the exchange formats,
// the recovery file and the check reports.
#include "document/Utf8.h"

#include <cstdint>
#include <cstring>

namespace verbalis
{

// Converts between UTF-8 bytes and UTF-16 units, appending to the caller's string so that what it
// already holds stays. Writing UTF-8 always succeeds, while appendUtf16 checks its input and stops
// at the first malformed sequence. Both bulk conversions grow the string to the worst case, write
// through a raw pointer and then cut it to size. The test here looks at one neighbour only, after
// a high surrogate or before a low one, and needs at to be below text.size().
bool isLoneSurrogate(std::u16string_view text, std::size_t at)
{
    char16_t unit = text[at];
    if (isHighSurrogate(unit))
        return at + 1 >= text.size() || !isLowSurrogate(text[at + 1]);
    if (isLowSurrogate(unit))
        return at == 0 || !isHighSurrogate(text[at - 1]);
    return false;
}

// The value is not checked: callers pass a code point up to U+10FFFF that is no surrogate. The
// lead byte tells the length and each later byte carries six bits, so U+00E9 becomes C3 A9 and
// U+20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendUtf8(std::string &out, std::u16string_view text)
{
    // Written into room for the longest form and cut to what was written.
    const std::size_t start = out.size();
    out.resize(start + 3 * text.size());
    char *const end = putUtf8(out.data() + start, text);
    // end is measured from the start of the whole string, so the earlier text is included in the
    // new size.
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool appendUtf16(std::u16string &out, std::string_view utf8)
{
    // UTF-16 never takes more units than UTF-8 takes bytes: write into room for the worst case
    // and cut it to what was written.
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    // Taken after the resize, which may move the buffer.
    char16_t *const begin = out.data() + start;
    char16_t *to = begin;
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const std::size_t size = utf8.size();
    bool wellFormed = true;
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes in a row take one test.
        if (size - i >= 8) {
            // Copied out because bytes + i need not be aligned for a 64-bit read.
            std::uint64_t eight;
            std::memcpy(&eight, bytes + i, 8);
            // A byte beyond ASCII has its top bit set; the test gives the same answer in either
            // byte order.
            if ((eight & 0x8080808080808080u) == 0) {
                for (int k = 0; k < 8; ++k)
                    to[k] = bytes[i + k];
                to += 8;
                i += 8;
                continue;
            }
        }
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *to++ = lead;
            ++i;
            continue;
        }
        // The two- and three-byte forms of the BMP, most text beyond ASCII, checked directly.
        if (lead >= 0xC2 && lead <= 0xDF && size - i >= 2 && (bytes[i + 1] & 0xC0) == 0x80) {
            *to++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && size - i >= 3 && (bytes[i + 1] & 0xC0) == 0x80 &&
            (bytes[i + 2] & 0xC0) == 0x80) {
            const char16_t c = static_cast<char16_t>(
                ((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            // Overlong forms such as E0 80 80 and encoded surrogates such as ED A0 80 fall through
            // to the general path, which refuses them.
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                *to++ = c;
                i += 3;
                continue;
            }
        }
        // Only four-byte forms and malformed input get this far. minimum is the smallest value
        // that needs the length, so F0 80 80 80, which decodes to 0, is caught as overlong.
        int length;
        char32_t c;
        char32_t minimum;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // F4 can still reach 0x13FFFF, so the upper limit is tested again after decoding.
            length = 4, c = lead & 0x07, minimum = 0x10000;
        } else {
            wellFormed = false;
            break;
        }
        // A sequence cut off by the end of the input must be refused before its later bytes are
        // read.
        if (size - i < static_cast<std::size_t>(length)) {
            wellFormed = false;
            break;
        }
        for (int k = 1; k < length; ++k) {
            unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                wellFormed = false;
            c = (c << 6) | (next & 0x3F);
        }
        if (!wellFormed || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            wellFormed = false;
            break;
        }
        // Above the BMP a pair is written: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
        // give D83D and lower ten DE00.
        if (c >= 0x10000) {
            *to++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *to++ = static_cast<char16_t>(c);
        }
        i += length;
    }
    // Reached on failure too, so out then keeps what was decoded before the bad sequence.
    out.resize(start + static_cast<std::size_t>(to - begin));
    return wellFormed;
}

int parseHex4(std::string_view digits)
{
    // Checked first, so a short "E9" is refused rather than read as "00E9", and the value cannot
    // pass 65535.
    if (digits.size() != 4)
        return -1;
    int value = 0;
    for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else if (d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else
            return -1;
        // Each digit moves the earlier ones up four bits: "00e9" ends as 14 * 16 + 9 = 233.
        value = value * 16 + v;
    }
    return value;
}

} // namespace verbalis
