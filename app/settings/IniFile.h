// A Windows-style INI file, read once when opened and written once, atomically, by save().
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// One line of an INI file with the ending it had, so that untouched lines are written back as
// they were read.
struct IniLine {
    std::string text;
    std::string ending; // "\n", "\r\n", or "" for a last line without one
};

// A settings file of "[Section]" headers and "key=value" lines. The file is read once, when the
// object is made; reads answer from that copy. Writes are noted and reach the disk together in
// one save(). Section and key names match without regard to ASCII case; values are bytes, never
// decoded.
class IniFile
{
public:
    // Longest text a read returns; longer values are cut.
    static constexpr std::size_t MaxValueLength = 2047;

    // Reads the file; a missing or unreadable file reads as empty. Nothing is written.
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

    // Notes a value for the next save(); reads see it at once. A value cannot span lines: it is
    // cut at its first line break.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    // Notes the number in decimal, with a minus sign when negative.
    void writeInteger(std::string_view section, std::string_view key, int value);

    // Writes the noted values, in the order they were noted, into the file as it is on disk now
    // (so that lines changed by anyone since the read are kept): each replaces the key's first
    // line in the first matching section, or is added at the end of that section, or in a new
    // section at the end of the file (creating the file). All other lines stay byte for byte.
    // The new file replaces the old one by one rename, so a crash leaves either of them whole.
    // Throws Error: one naming the file when it cannot be read or created,
    // "Stream-Schreibfehler" when the disk fills up; the noted values are then kept for a later
    // try. Does nothing when nothing was noted.
    void save();

private:
    struct Value {
        std::string section;
        std::string key;
        std::string value;
    };

    std::string m_path;
    std::vector<IniLine> m_lines; // the file as read, with the noted values set
    std::vector<Value> m_pending; // noted since the last save, in order
};

} // namespace verbalis
