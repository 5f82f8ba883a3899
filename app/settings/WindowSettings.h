// The main window's settings in "Verbalis.ini": ten values read when the window is made and
// written when it closes, each with its default and its bounds, plus the ANSI code page.
#pragma once

#include <cstddef>
#include <string>

namespace verbalis
{

class IniFile;

struct WindowSettings {
    // The bounds a stored value is kept in. A value below a key's lowest reads as the default
    // (a negative width or a size of 0 points means nothing); one above its highest reads as the
    // highest. The window's position and size are bounded by the screen instead (see
    // placeOnScreen).
    static constexpr int LowestWindowSize = 1;
    static constexpr int LowestFontSize = 4; // points
    static constexpr int HighestFontSize = 72;
    static constexpr int HighestColumnWidth = 8192;    // pixels; 0 is a column dragged shut
    static constexpr std::size_t LongestFontName = 31; // UTF-16 code units

    // [Form]
    int left, top;           // the window's frame, screen pixels
    int width, height;       // the window's client area, pixels
    std::u16string fontName; // the grid's font face; empty keeps the window's design face
    int fontSize;            // points
    int commentWidth, sourceWidth, destWidth; // pixels
    // [General]
    std::string sourceLanguageFile; // a path as the file system spells it; empty: none chosen
    // Read only, never written: the ANSI code page of files without a byte-order mark and of
    // the text values here (FontName). A missing or unsupported number gives the locale's.
    int codePage;

    // Every default, as a missing settings file gives them.
    WindowSettings();

    // The values in file, each kept within its bounds.
    static WindowSettings read(const IniFile &file);

    // Notes the ten values in file, in their order, for its next save(); the code page is not
    // written.
    void write(IniFile &file) const;
};

} // namespace verbalis
