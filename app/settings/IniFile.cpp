// A Windows-style INI file, read once and written once.
#include "app/settings/IniFile.h"

#include "document/AtomicFile.h"
#include "document/Error.h"
#include "document/IntegerText.h"
#include "document/WholeFile.h"

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

namespace verbalis
{

namespace
{

// '\n' is missing here because splitLines has already taken it off, while a stray '\r' inside a
// line's text counts as blank.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char asciiLower(char c)
{
    // Works on ASCII letters only and ignores the locale, so bytes of 0x80 and above must match
    // exactly.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

using Line = IniLine;

// Joining each text with its ending gives the content back byte for byte, which save() relies on.
// "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}; empty content gives no lines, and a final line
// break adds no empty line after it.
std::vector<Line> splitLines(const std::string &content)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t newline = content.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({content.substr(start), ""});
            break;
        }
        std::size_t end = newline;
        std::string ending = "\n";
        // The test end > start keeps an empty first line from reading before the start of the
        // content.
        if (end > start && content[end - 1] == '\r') {
            --end;
            ending = "\r\n";
        }
        lines.push_back({content.substr(start, end - start), std::move(ending)});
        start = newline + 1;
    }
    return lines;
}

// A line's text as a name or value is read from: a UTF-8 byte-order mark is no part of it.
std::string_view lineContent(const std::vector<Line> &lines, std::size_t index)
{
    std::string_view text = lines[index].text;
    if (index == 0 && text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

// Whatever follows the first ']' is ignored, so "[ Form ] x" names "Form". The result is a view
// into the line's text.
std::optional<std::string_view> sectionName(std::string_view text)
{
    text = trimmed(text);
    if (!text.starts_with('['))
        return std::nullopt;
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimmed(text.substr(1, close - 1));
}

// Both views point into the line's text and are valid only until that text changes.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// A line "key=value"; a line without '=' names no value and so never matches a key.
std::optional<KeyLine> keyLine(std::string_view text)
{
    // The first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

// The lines [begin, end) of the first section of that name, header included.
struct SectionRange {
    std::size_t begin;
    std::size_t end;
};

// Only the first section of a name is ever found; keys in a later section of the same name are not
// seen. The range ends at the next header, whatever its name, or at the end of the lines.
std::optional<SectionRange> findSection(const std::vector<Line> &lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lineContent(lines, i));
        if (!name || !sameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lineContent(lines, end)))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

// When a key is repeated within the range, its first line wins, for reads and writes alike.
std::optional<std::size_t> findKey(const std::vector<Line> &lines, SectionRange range,
                                   std::string_view key)
{
    for (std::size_t i = range.begin + 1; i < range.end; ++i) {
        const auto entry = keyLine(lineContent(lines, i));
        if (entry && sameName(entry->key, key))
            return i;
    }
    return std::nullopt;
}

enum class ReadResult { Ok, Missing, Failed };

// Missing is kept apart from Failed because save() may create a file that is not there but must
// not overwrite one it could not read. Unless the result is Ok, content is left empty.
ReadResult readText(const std::string &path, std::string &content, int &errorCode)
{
    FileContent file;
    errorCode = readWholeFile(path, file);
    if (errorCode != 0) {
        content.clear();
        return errorCode == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    content.assign(file.view());
    return ReadResult::Ok;
}

// Sets key=value in the lines: the key's first line in the first matching section is replaced
// (keeping its indentation and spelling), or the key is added at the end of that section, or the
// section is added at the end of the file.
void setValue(std::vector<Line> &lines, std::string_view section, std::string_view key,
              std::string_view value)
{
    // New lines take the first line's ending, so a CRLF file stays one; an empty file gets "\n".
    const std::string newline = !lines.empty() && lines.front().ending == "\r\n" ? "\r\n" : "\n";
    const std::string keyText = std::string(key) + "=" + std::string(value);

    const auto insertLine = [&](std::size_t at, std::string text) {
        // A last line without an ending gets one first; otherwise "a=1" and a new "b=2" would run
        // together as "a=1b=2".
        if (at > 0 && lines[at - 1].ending.empty())
            lines[at - 1].ending = newline;
        lines.insert(lines.begin() + std::ptrdiff_t(at), Line{std::move(text), newline});
    };

    if (const auto range = findSection(lines, section)) {
        if (const auto index = findKey(lines, *range, key)) {
            Line &line = lines[*index];
            const std::string_view text = lineContent(lines, *index);
            const std::size_t prefix = line.text.size() - text.size();
            // Always finds a position, since the matched line holds at least its '='.
            const std::size_t indent = text.find_first_not_of(" \t");
            const std::string_view oldKey = keyLine(text)->key;
            // The right side is built in full before the assignment, so the views into the old
            // text are still valid while they are read. Writing 7 over "  left = 5" gives "
            // left=7": indentation and spelling stay, spaces around '=' and old quotes go.
            line.text = line.text.substr(0, prefix + indent) + std::string(oldKey) + "=" +
                        std::string(value);
        } else {
            // After the section's last non-blank line, so a blank line before the next
            // section stays where it is.
            std::size_t at = range->end;
            // Stops right after the header, so a section without keys gets its key directly below
            // it. With "[A]", "x=1", "" and "[B]", at goes from 3 to 2 and the new key lands below
            // "x=1".
            while (at > range->begin + 1 && trimmed(lines[at - 1].text).empty())
                --at;
            insertLine(at, keyText);
        }
    } else {
        // A blank line sets the new section apart, unless the file is empty or already ends with a
        // blank line.
        if (!lines.empty() && !trimmed(lineContent(lines, lines.size() - 1)).empty())
            insertLine(lines.size(), "");
        insertLine(lines.size(), "[" + std::string(section) + "]");
        insertLine(lines.size(), keyText);
    }
}

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path))
{
    std::string content;
    int errorCode = 0;
    // A failed read is not reported here; save() reads the file again and throws if it still
    // cannot be read.
    if (readText(m_path, content, errorCode) == ReadResult::Ok)
        m_lines = splitLines(content);
}

const std::string &IniFile::path() const
{
    return m_path;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const
{
    const auto range = findSection(m_lines, section);
    if (!range)
        return std::string(def);
    const auto index = findKey(m_lines, *range, key);
    if (!index)
        return std::string(def);
    std::string value(keyLine(lineContent(m_lines, *index))->value);
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one. Blanks inside the quotes survive, as trimming came earlier.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (value.size() > MaxValueLength)
        value.resize(MaxValueLength);
    return value;
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const
{
    return parseInteger(readString(section, key, ""), IntegerSyntax{.sign = true, .hex = true})
        .value_or(def);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // Without the cut, the rest of the value would be read as lines of its own next time, perhaps
    // as a section header. With no line break the position is npos and the whole value stays.
    value = value.substr(0, value.find_first_of("\r\n"));
    // m_lines serves later reads, m_pending is what save() replays on the file. A key written
    // twice is noted twice, and the later value wins.
    setValue(m_lines, section, key, value);
    m_pending.push_back({std::string(section), std::string(key), std::string(value)});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::save()
{
    if (m_pending.empty())
        return;
    std::string content;
    int errorCode = 0;
    // A file that exists but cannot be read must not be replaced by one holding our values only.
    if (readText(m_path, content, errorCode) == ReadResult::Failed)
        throw Error(cannotCreateErrorText(absolutePath(m_path), errorCode));

    // Starts from the file's present lines, not from m_lines, which may be older.
    std::vector<Line> lines = splitLines(content);
    for (const Value &pending : m_pending)
        setValue(lines, pending.section, pending.key, pending.value);

    std::string bytes;
    bytes.reserve(content.size() + 256);
    for (const Line &line : lines)
        bytes += line.text + line.ending;
    AtomicFile file(m_path);
    file.write(bytes);
    file.commit();
    // Reached only once commit() has returned; an exception before that leaves m_lines and
    // m_pending as they were, so save() can be called again.
    m_lines = std::move(lines);
    m_pending.clear();
}

} // namespace verbalis
