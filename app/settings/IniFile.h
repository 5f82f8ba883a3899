// Reading and writing single values of a Windows-style INI file, one value at a time.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// A settings file of "[Section]" headers and "key=value" lines. Every call goes to the file:
// reads see the file as it is now, and each write reaches the disk before it returns.
// Section and key names match without regard to ASCII case; values are bytes, never decoded.
class IniFile
{
public:
    // Longest text a read returns; longer values are cut.
    static constexpr std::size_t MaxValueLength = 2047;

    // Opening does not touch the file.
    explicit IniFile(std::string path);

    const std::string &path() const;

    // The text after '=', whitespace around it trimmed, one pair of quotes (" or ') around the
    // whole of it removed, cut to MaxValueLength bytes. A missing file, section or key gives
    // def; a key present with an empty value gives "".
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // The value as a whole number: decimal with an optional sign, or hexadecimal after "0x",
    // "0X" or "$" (up to 32 bits, taken as a two's complement pattern, so $FFFFFFFF is -1).
    // Anything else, an empty value or a decimal outside the int range included, gives def.
    int readInteger(std::string_view section, std::string_view key, int def) const;

    // Replaces the key's first line in the first matching section, or adds the key at the end
    // of that section, or adds the section at the end of the file (creating the file). All
    // other lines stay byte for byte. The new file replaces the old one by a rename, so a
    // crash leaves either of them whole. Throws Error: one naming the file when it cannot be
    // read or created, "Stream-Schreibfehler" when the disk fills up. A value cannot span
    // lines: it is cut at its first line break.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    // Writes the number in decimal, with a minus sign when negative.
    void writeInteger(std::string_view section, std::string_view key, int value);

private:
    std::string m_path;
};

} // namespace verbalis
