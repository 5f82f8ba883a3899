// How the lines of one entry are read and judged: marker, visible text, header line, translated,
// untranslated and the colour its grid row shows. Every part of the program asks here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalis
{

// The first ten lines of a file are header lines: never judged translated or untranslated.
constexpr int FirstJudgedLine = 10;

// Row colours as Windows colour values (0x00BBGGRR).
constexpr std::uint32_t HeaderLineColor = 0x008080FF; // light red
constexpr std::uint32_t TranslatedColor = 0x00C08080; // greyish blue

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

inline bool isHeaderLine(int index)
{
    return index < FirstJudgedLine;
}

// Entry index >= 10 whose destination line has text and a marker not below the source's.
inline bool isTranslated(int index, std::u16string_view sourceLine, std::u16string_view destLine)
{
    return !isHeaderLine(index) && destLine.size() >= 2 &&
           static_cast<unsigned>(destLine.front()) >= static_cast<unsigned>(markerOf(sourceLine));
}

// An entry past the header lines whose source has text and which is not translated: what is
// left to do.
inline bool isUntranslated(int index, std::u16string_view sourceLine, std::u16string_view destLine)
{
    return !isHeaderLine(index) && hasText(sourceLine) &&
           !isTranslated(index, sourceLine, destLine);
}

// An entry past the header lines with source and destination text that does not count as
// translated: its destination marker lies below the source's. The translator marked it for
// review, or a translation tool left it as a guess.
inline bool needsReview(int index, std::u16string_view sourceLine, std::u16string_view destLine)
{
    return !isHeaderLine(index) && hasText(sourceLine) && hasText(destLine) &&
           !isTranslated(index, sourceLine, destLine);
}

// The colour of the entry's grid row; nullopt when the row has no colour of its own.
inline std::optional<std::uint32_t> rowColor(int index, std::u16string_view sourceLine,
                                             std::u16string_view destLine)
{
    if (isHeaderLine(index))
        return HeaderLineColor;
    if (isTranslated(index, sourceLine, destLine))
        return TranslatedColor;
    return std::nullopt;
}

} // namespace verbalis
