// How the lines of one entry are read: marker, visible text, empty and translated.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// The first ten lines of a file are header lines: never judged translated or untranslated.
constexpr int FirstJudgedLine = 10;

// An entry whose source line has no marker (length 0) takes a space as its marker.
constexpr char16_t MarkerForEmptySource = u' ';

// The marker of a source or destination line (its first code unit).
inline char16_t markerOf(std::u16string_view sourceLine)
{
    return sourceLine.empty() ? MarkerForEmptySource : sourceLine.front();
}

// The visible text: the line from its second code unit on.
inline std::u16string_view visibleText(std::u16string_view line)
{
    return line.size() < 2 ? std::u16string_view() : line.substr(1);
}

// A line of length 0 or 1 has no visible text.
inline bool hasText(std::u16string_view line)
{
    return line.size() >= 2;
}

// Entry index >= 10 whose destination line has text and a marker not below the source's.
inline bool isTranslated(int index, std::u16string_view sourceLine, std::u16string_view destLine)
{
    return index >= FirstJudgedLine && destLine.size() >= 2 &&
           static_cast<unsigned>(destLine.front()) >= static_cast<unsigned>(markerOf(sourceLine));
}

// Entry index >= 10 with source text that is not translated: what is still to be done.
inline bool isUntranslated(int index, std::u16string_view sourceLine, std::u16string_view destLine)
{
    return index >= FirstJudgedLine && hasText(sourceLine) &&
           !isTranslated(index, sourceLine, destLine);
}

} // namespace verbalis
