// Colours of the translation grid as Windows colour values (0x00BBGGRR) and their QColors.
#pragma once

#include "document/TranslationRules.h"

#include <QColor>

#include <cstdint>

namespace verbalis
{

// Rows of the first ten lines of a file, and rows whose destination line counts as translated.
constexpr std::uint32_t ColorFirstLines = HeaderLineColor;
constexpr std::uint32_t ColorTranslated = TranslatedColor;
// The blink of FlashRow.
constexpr std::uint32_t ColorFlash = 0x0000FFFF;

inline QColor toQColor(std::uint32_t color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline std::uint32_t toWinColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return std::uint32_t(rgb.red()) | std::uint32_t(rgb.green()) << 8 |
           std::uint32_t(rgb.blue()) << 16;
}

} // namespace verbalis
