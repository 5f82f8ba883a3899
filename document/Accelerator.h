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
#include <optional>
#include <string>
#include <string_view>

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

// The ampersands of text from left to right, read as above, one at a time; never allocates.
class AmpersandScanner
{
public:
    explicit AmpersandScanner(std::u16string_view text) : m_text(text) {}

    // The next "&", if there is one.
    std::optional<Ampersand> next()
    {
        const std::size_t i = m_text.find(u'&', m_pos);
        if (i == std::u16string_view::npos) {
            m_pos = m_text.size();
            return std::nullopt;
        }
        if (i + 1 < m_text.size() && m_text[i + 1] == u'&') {
            m_pos = i + 2;
            return Ampersand{i, AmpersandKind::Doubled};
        }
        if (i + 1 == m_text.size() || isAmpersandSpace(m_text[i + 1])) {
            m_pos = i + 1;
            return Ampersand{i, AmpersandKind::Text};
        }
        m_pos = i + 2; // the character it marks is never an "&" of its own
        return Ampersand{i, AmpersandKind::Accelerator};
    }

private:
    std::u16string_view m_text;
    std::size_t m_pos = 0;
};

// Calls visit(Ampersand) for every "&" of text, in order.
template <typename Visit> void forEachAmpersand(std::u16string_view text, Visit visit)
{
    AmpersandScanner scanner(text);
    while (const std::optional<Ampersand> ampersand = scanner.next())
        visit(*ampersand);
}

// How many accelerators text holds.
int acceleratorCount(std::u16string_view text);

// The text as it is shown: without the accelerators' "&", and "&&" as "&".
std::u16string shownText(std::u16string_view text);

} // namespace verbalis
