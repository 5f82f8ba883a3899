// The comparison of Find: texts reduced to folded 8-bit text in the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

class CodePage;

// Converts text to the code page (best-fit and default characters included) and raises the
// bytes 'a'..'z' to 'A'..'Z'. Every byte in that range is raised, trail bytes of a double-byte
// page included, so that the result compares exactly as the 8-bit search always has.
std::string foldForSearch(const CodePage &codePage, std::u16string_view text);
void appendFoldedForSearch(const CodePage &codePage, std::u16string_view text, std::string &out);

// A pattern prepared once for many cells.
class FoldedPattern
{
public:
    FoldedPattern(const CodePage &codePage, std::u16string_view pattern);

    const CodePage &codePage() const { return *m_codePage; }
    // An empty pattern matches nothing.
    bool empty() const { return m_folded.empty(); }
    const std::string &folded() const { return m_folded; }

    // True when the pattern occurs in the already folded cell text.
    bool matchesFolded(std::string_view foldedCell) const;
    bool matches(std::u16string_view cell) const;

private:
    const CodePage *m_codePage; // not owned; the tables live for the whole run
    std::string m_folded;
};

} // namespace verbalis
