// Windows ANSI code pages: bytes to UTF-16 and back, as the system's standard conversions do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

struct CodePageData; // generated tables, see generated/CodePageTables.cpp

class CodePage
{
public:
    // The code page with this number, or nullptr when it is not supported.
    static const CodePage *find(int number);
    // Every supported number, ascending.
    static std::vector<int> supported();

    int number() const;
    bool isDoubleByte() const;
    // The code unit that a byte sequence without a mapping reads as.
    char16_t defaultUnicode() const;

    // Bytes to UTF-16 as the multibyte conversion with no flags does: a byte sequence the table
    // lacks reads as defaultUnicode(). Appends to out.
    void appendUtf16(std::string_view bytes, std::u16string &out) const;
    std::u16string toUtf16(std::string_view bytes) const;

    // UTF-16 to bytes as the default conversion does: exact mapping, else best fit, else the
    // default character. Appends to out.
    void appendBytes(std::u16string_view text, std::string &out) const;
    std::string fromUtf16(std::u16string_view text) const;

    // UTF-16 to the bytes a saved file holds. A code unit the page cannot hold exactly is written
    // as a canonically equivalent sequence of characters the page does hold where there is one
    // (Vietnamese tone marks apart from their letter in 1258, yod and hiriq apart in 1255, the
    // Angstrom sign for U+00C5 in 932), so that the text loads back in the same normal form;
    // only then as appendBytes writes it. Appends to out.
    void appendFileBytes(std::u16string_view text, std::string &out) const;
    std::string toFileBytes(std::u16string_view text) const;

    // How many characters of text appendFileBytes has to replace by a best-fit or default
    // character; a surrogate pair counts as one.
    std::size_t replacedCount(std::u16string_view text) const;

    explicit CodePage(const CodePageData &data);

private:
    // text[start, end) is written as one canonically equivalent form.
    struct Equivalent {
        std::size_t start;
        std::size_t end;
    };
    // Whether the page lacks the unit but may hold an equivalent form of it or of its sequence:
    // the unit has a form of its own, or is a mark. Other units the page lacks are replaced at
    // once (a starter without a form cannot take part in a form either: in normal text a mark
    // after it that composes with it is composed already).
    bool needsAttention(char16_t unit) const;
    // For text[i], which the page cannot hold exactly: the units an equivalent form covers, with
    // its bytes in form; end == i when there is none. searched: the end of the last combining
    // sequence searched, kept by the caller across one text.
    Equivalent findEquivalent(std::u16string_view text, std::size_t i, std::size_t &searched,
                              std::string &form) const;
    bool composedSequenceForm(std::u16string_view sequence, std::string &form) const;
    // The starter composed with the marks at the taken indexes, then the other marks, when the
    // page holds them all.
    bool writeComposedForm(char16_t starter, std::u16string_view marks,
                           std::span<const std::size_t> taken, std::string &form) const;
    // How many bytes appendFileBytes writes for the unit on its own.
    std::size_t writtenLength(char16_t unit) const;
    static void appendValue(std::uint16_t value, std::string &out);

    const CodePageData &m_data;
    // Double-byte pages: a bit per code unit, needsAttention().
    std::vector<std::uint64_t> m_attention;
    // A character of the page that carries marks, by its full canonical decomposition.
    struct ComposedLetter {
        char16_t starter = 0;
        char16_t marks[3] = {}; // no character of the BMP decomposes to more
        std::uint8_t markCount = 0;
    };
    // Sorted by starter.
    std::vector<ComposedLetter> m_composedLetters;
};

// The code page Windows uses for a locale name such as "de_DE.UTF-8" or "pl_PL"; 1252 for
// "C", "POSIX", empty and unknown names.
int codePageForLocale(std::string_view localeName);

// The code page for the user's locale: the first non-empty of LC_ALL, LC_CTYPE, LANG.
int codePageFromEnvironment();

} // namespace verbalis
