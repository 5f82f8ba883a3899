// The ampersands of a user-interface text: which mark an accelerator (the key that, pressed with
// Alt, chooses a menu entry or a button), which stand for an ampersand. The translation checks,
// the memory's tokens and the spell check all read a text this way.
//
// A text is read from left to right:
//   - "&&" is one ampersand, shown as "&" ("Salz && Pfeffer");
//   - a single "&" before a space or at the end of the text is itself an ampersand, shown as it
//     is ("Tom & Jerry", "Save &");
//   - any other single "&" is an accelerator: it marks the character after it, whatever that is
//     (a letter, a digit or a punctuation mark: "&File", "Da&tei", "&1", "&?"), and is not shown.
// The spaces here are U+0020, tab, LF, CR, the no-break spaces (U+00A0, U+202F), U+2000 to
// U+200B, U+2028, U+2029 and U+3000, as isAmpersandSpace tells; the memory's tokens are split
// at the same spaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

enum class AmpersandKind : std::uint8_t {
    Accelerator, // marks the character after it; not shown
    Doubled,     // the first of "&&": the two are one ampersand
    Text         // a lone "&" before a space or at the end: an ampersand
};

struct Ampersand {
    std::size_t position; // of the "&" (of the first one, for Doubled)
    AmpersandKind kind;

    bool operator==(const Ampersand &) const = default;
};

// Whether c is a space after which a lone "&" is an ampersand rather than an accelerator.
inline bool isAmpersandSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u00A0' ||
           (c >= u'\u2000' && c <= u'\u200B') || c == u'\u2028' || c == u'\u2029' ||
           c == u'\u202F' || c == u'\u3000';
}

// Calls visit(Ampersand) for every "&" of text, in order, read as above; never allocates.
template <typename Visit> void forEachAmpersand(std::u16string_view text, Visit visit)
{
    for (std::size_t i = text.find(u'&'); i != std::u16string_view::npos; i = text.find(u'&', i)) {
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            visit(Ampersand{i, AmpersandKind::Doubled});
            i += 2;
        } else if (i + 1 == text.size() || isAmpersandSpace(text[i + 1])) {
            visit(Ampersand{i, AmpersandKind::Text});
            ++i;
        } else {
            visit(Ampersand{i, AmpersandKind::Accelerator});
            i += 2; // the character it marks is never an "&" of its own
        }
    }
}

// The same as a list. Allocates only for a text with an "&".
std::vector<Ampersand> ampersands(std::u16string_view text);

// How many accelerators text holds.
int acceleratorCount(std::u16string_view text);

// The text as it is shown: without the accelerators' "&", and "&&" as "&".
std::u16string shownText(std::u16string_view text);

} // namespace verbalis
