// Fuzzes the settings file: in any file, writing one value and reading it back gives that value,
// and every line but the one written (or the lines added for it) stays as it was.
#include "app/settings/IniFile.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace verbalis;
using verbalis::fuzz::check;

namespace
{

// The settings file of this process, in a folder of its own that goes when the process ends; in
// memory where that is possible, as every save is flushed to disk.
struct SettingsFolder {
    SettingsFolder()
    {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/verbalis-fuzz-XXXXXX"
                                                            : "/tmp/verbalis-fuzz-XXXXXX";
        check(mkdtemp(pattern.data()) != nullptr);
        folder = pattern;
        file = folder + "/Verbalis.ini";
    }
    ~SettingsFolder()
    {
        std::remove(file.c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string file;
};

const std::string &iniPath()
{
    static const SettingsFolder settings;
    return settings.file;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The lines with their line ends, each up to and including its line feed.
std::vector<std::string> linesOf(const std::string &content)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t next = std::min(content.find('\n', start), content.size() - 1) + 1;
        lines.push_back(content.substr(start, next - start));
        start = next;
    }
    return lines;
}

// Whether a line of the old file is kept in the new one. A last line without a line end gains
// one when a line is added after it.
bool kept(const std::string &old, const std::string &now)
{
    if (old == now)
        return true;
    return !old.ends_with('\n') && (now == old + "\n" || now == old + "\r\n");
}

std::string_view takeLine(std::string_view &input)
{
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

// Names as the program uses them: letters and digits. Other bytes are dropped, so that a name
// never reads as a section header, a comment or a key with its value.
std::string nameFrom(std::string_view text)
{
    std::string name;
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name += c;
    }
    return name.empty() ? std::string("Key") : name;
}

// What a read gives for a value that was written: the written value is cut at its first line
// break; the read trims blanks, takes off one pair of quotes and cuts to the longest value.
std::string readBackOf(std::string_view value)
{
    value = value.substr(0, value.find_first_of("\r\n"));
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!value.empty() && blank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && blank(value.back()))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, IniFile::MaxValueLength));
}

} // namespace

// Input: a line with the section's name, a line with the key's, a line with the value, and then
// the file. The first line's first byte, when odd, names the section and key instead after the
// first "[...]" header of the file and the first "name=" line after it, so that values already
// there are replaced too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::string_view sectionLine = takeLine(input);
    std::string section = nameFrom(sectionLine);
    std::string key = nameFrom(takeLine(input));
    const std::string value(takeLine(input));
    const std::string before(input);

    if (!sectionLine.empty() && (sectionLine[0] & 1)) {
        const std::size_t open = before.find('[');
        const std::size_t close = before.find(']', open);
        if (close != std::string::npos) {
            section = nameFrom(std::string_view(before).substr(open + 1, close - open - 1));
            const std::size_t lineStart = before.find('\n', close);
            const std::size_t equals = before.find('=', lineStart);
            if (lineStart != std::string::npos && equals != std::string::npos)
                key = nameFrom(std::string_view(before).substr(lineStart + 1, equals - lineStart));
        }
    }

    writeFile(iniPath(), before);
    IniFile ini(iniPath());
    const std::string missing = "\x01missing";
    const bool existed = ini.readString(section, key, missing) != missing;
    (void)ini.readInteger(section, key, 0);

    ini.writeString(section, key, value);
    check(ini.readString(section, key, missing) == readBackOf(value));
    ini.save();
    check(IniFile(iniPath()).readString(section, key, missing) == readBackOf(value));

    // The lines before and after: equal but for one replaced line, or a few added ones.
    const std::vector<std::string> old = linesOf(before);
    const std::vector<std::string> now = linesOf(readFile(iniPath()));
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && kept(old[prefix], now[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           kept(old[old.size() - 1 - suffix], now[now.size() - 1 - suffix]))
        ++suffix;
    const std::size_t oldChanged = old.size() - prefix - suffix;
    const std::size_t nowChanged = now.size() - prefix - suffix;
    if (existed) {
        check(oldChanged <= 1 && nowChanged == oldChanged);
    } else {
        // The key's line, and perhaps a blank line and the section's header before it.
        check(oldChanged == 0 && nowChanged >= 1 && nowChanged <= 3);
    }
    return 0;
}
