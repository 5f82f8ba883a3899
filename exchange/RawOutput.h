// Output written through a raw pointer into room the caller has made; UTF-8 text and
// hexadecimal code units go through the core's putUtf8 and putHex4.
#pragma once

#include "document/Utf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace verbalis
{

inline char *putText(char *to, std::string_view text)
{
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

} // namespace verbalis
