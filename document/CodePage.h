// Windows ANSI code pages: bytes to UTF-16 and back, as the system's standard conversions do.
#pragma once

#include <cstddef>
#include <cstdint>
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

    explicit CodePage(const CodePageData &data) : m_data(data) {}

private:
    // text[start, end) is written as one canonically equivalent form.
    struct Equivalent {
        std::size_t start;
        std::size_t end;
    };
    // The longest combining sequence, and the most marks in it, worth searching for a form.
    static constexpr std::size_t kMaxSequence = 16;
    static constexpr std::size_t kMaxSequenceMarks = 4;

    // For text[i], which the page cannot hold exactly: the units an equivalent form covers, with
    // its bytes in form; end == i when there is none. searched: the end of the last combining
    // sequence searched, kept by the caller across one text.
    Equivalent findEquivalent(std::u16string_view text, std::size_t i, std::size_t &searched,
                              std::string &form) const;
    bool composedSequenceForm(std::u16string_view sequence, std::string &form) const;
    // How many bytes appendFileBytes writes for the unit on its own.
    std::size_t writtenLength(char16_t unit) const;
    static void appendValue(std::uint16_t value, std::string &out);

    const CodePageData &m_data;
};

// The code page Windows uses for a locale name such as "de_DE.UTF-8" or "pl_PL"; 1252 for
// "C", "POSIX", empty and unknown names.
int codePageForLocale(std::string_view localeName);

// The code page for the user's locale: the first non-empty of LC_ALL, LC_CTYPE, LANG.
int codePageFromEnvironment();

} // namespace verbalis
