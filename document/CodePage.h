// Windows ANSI code pages: bytes to UTF-16 and back, as the system's standard conversions do.
#pragma once

#include <cstddef>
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

    // How many code units of text this code page cannot hold exactly (they would be written as a
    // best-fit or default character).
    std::size_t lossyCount(std::u16string_view text) const;

    explicit CodePage(const CodePageData &data) : m_data(data) {}

private:
    const CodePageData &m_data;
};

// The code page Windows uses for a locale name such as "de_DE.UTF-8" or "pl_PL"; 1252 for
// "C", "POSIX", empty and unknown names.
int codePageForLocale(std::string_view localeName);

// The code page for the user's locale: the first non-empty of LC_ALL, LC_CTYPE, LANG.
int codePageFromEnvironment();

} // namespace verbalis
