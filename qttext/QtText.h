// Texts between Qt and the core: a QString's UTF-16 units seen as a std::u16string_view and back.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>

namespace verbalis
{

// The string's units as they are, valid while the string lives unchanged.
inline std::u16string_view u16View(const QString &text)
{
    return {QStringView(text).utf16(), std::size_t(text.size())};
}
// A view of a temporary would dangle at once.
std::u16string_view u16View(QString &&) = delete;

// A copy of the units as they are: unlike QString::fromUtf16 and fromStdU16String, which decode
// and drop a leading U+FEFF, it keeps every unit.
inline QString toQString(std::u16string_view text)
{
    return QStringView(text).toString();
}

} // namespace verbalis
