// Reading and writing recovery files.
#include "document/RecoveryFile.h"

#include "document/AtomicFile.h"
#include "document/EscapedText.h"
#include "document/LineBreaks.h"
#include "document/UserFolders.h"
#include "document/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

namespace
{

// The form written; the first, without a source line, is still read.
constexpr std::string_view Header = "Verbalis recovery file 2\n";
constexpr std::string_view FirstHeader = "Verbalis recovery file 1\n";
constexpr std::string_view DocumentPrefix = "document: ";
constexpr std::string_view SourcePrefix = "source: ";
constexpr std::string_view EndPrefix = "end: ";
constexpr std::size_t MaxNameStem = 100;

// Hashes bytes with 64-bit FNV-1a; an empty view gives the starting value unchanged. The result
// serves both as the checksum in a file and as part of its name, so a change here makes existing
// files fail their check and changes the names looked for.
std::uint64_t fnv1a(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    // Unsigned, so that a byte from 0x80 up is not sign-extended into the high bits of the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    return hash;
}

// Fills the text from the right, four bits at a time, so short values get leading zeros and bits
// beyond digits are dropped: hex(0x1F, 4) is "001f". The digits are lower case, which matters
// because parseRecovery compares checksums as text.
std::string hex(std::uint64_t value, int digits)
{
    static const char *const Digits = "0123456789abcdef";
    std::string text(std::size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[std::size_t(i)] = Digits[value & 0xF];
    return text;
}

// A path's bytes as one line: "\\" for a backslash, "\xNN" for control bytes; other bytes as
// they are, since a path need not be UTF-8.
void appendEscapedPath(std::string &out, std::string_view path)
{
    // Unsigned here too: as a negative char, a byte of a UTF-8 sequence would pass the test for
    // control bytes. A line feed in a path becomes "\x0a", so the path cannot end its line early.
    for (unsigned char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c == 0x7F)
            out += "\\x" + hex(c, 2);
        else
            out += char(c);
    }
}

std::optional<unsigned> parseHex(std::string_view digits)
{
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops at the first character that is no digit, so "4g" would read as 4 without
    // the test of end.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Undoes appendEscapedPath. A backslash must begin "\\" or "\x" with two hexadecimal digits;
// anything else, a lone one at the end included, refuses the whole path.
std::optional<std::string> unescapePath(std::string_view text)
{
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            path += text[i];
        } else if (text.substr(i, 2) == "\\\\") {
            path += '\\';
            ++i;
        } else if (text.substr(i, 2) == "\\x" && i + 4 <= text.size()) {
            const auto value = parseHex(text.substr(i + 2, 2));
            if (!value)
                return std::nullopt;
            path += char(*value);
            // With the loop's own step this passes the four characters of the escape: in "a\x0ab"
            // i goes from 1 to 4, then to 5, the "b".
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return path;
}

// A recovered line; nullopt when it holds what would end a line or the text, which would shift
// every later line.
std::optional<std::u16string> parseLineText(std::string_view escaped)
{
    auto text = parseEscapedText(escaped);
    if (text && std::any_of(text->begin(), text->end(), endsLineOrText))
        return std::nullopt;
    return text;
}

// Decimal digits and nothing else; a minus sign in front only where negative is true.
template <typename Number>
std::optional<Number> parseDecimal(std::string_view text, bool negative = false)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The test for empty text comes first because front() needs a character. from_chars takes a
    // minus sign for signed types, hence the separate test; it takes no plus sign or leading
    // space.
    if (text.empty() || (text.front() == '-' && !negative) || error != std::errc() ||
        end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "size time path": the path last, as it may hold spaces.
std::optional<SourceStamp> parseSourceStamp(std::string_view text)
{
    const std::size_t firstSpace = text.find(' ');
    // Without a first space, firstSpace + 1 wraps to 0 and this search finds nothing either, so
    // the one test below covers both. "120 -5 /a b" gives size 120, time -5 and the path "/a b".
    const std::size_t secondSpace = text.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos)
        return std::nullopt;
    const auto size = parseDecimal<std::uint64_t>(text.substr(0, firstSpace));
    const auto time =
        parseDecimal<std::int64_t>(text.substr(firstSpace + 1, secondSpace - firstSpace - 1), true);
    const auto path = unescapePath(text.substr(secondSpace + 1));
    if (!size || !time || !path)
        return std::nullopt;
    return SourceStamp{*path, *size, *time};
}

// Nanoseconds since 1970; a time too far away for them stands at the largest or the smallest.
std::int64_t nanosecondsOf(const struct timespec &stamp)
{
    std::int64_t nanoseconds;
    // Either step can overflow: the seconds times a billion, or the sum with the rest. Before 1970
    // the seconds are negative while tv_nsec still counts forward: -1 s and 500,000,000 ns make
    // -500,000,000.
    if (__builtin_mul_overflow(std::int64_t(stamp.tv_sec), std::int64_t(1'000'000'000),
                               &nanoseconds) ||
        __builtin_add_overflow(nanoseconds, std::int64_t(stamp.tv_nsec), &nanoseconds))
        return stamp.tv_sec < 0 ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
    return nanoseconds;
}

std::chrono::system_clock::time_point timeOf(const struct timespec &stamp)
{
    using namespace std::chrono;
    return system_clock::time_point(
        duration_cast<system_clock::duration>(nanoseconds(nanosecondsOf(stamp))));
}

} // namespace

std::string recoveryFolderIn(const std::string &dataFolder)
{
    // An empty folder stays empty; otherwise the result would be a path under the root of the file
    // system.
    if (dataFolder.empty())
        return {};
    return dataFolder + "/Verbalis/recovery";
}

std::string recoveryFileName(const std::string &documentPath)
{
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the stem.
    std::string stem = documentPath.substr(documentPath.rfind('/') + 1);
    if (stem.size() > MaxNameStem)
        stem.resize(MaxNameStem);
    if (stem.empty() || stem.front() == '.')
        stem.insert(0, "_"); // never hidden, never "." or ".."
    // The hash is of the whole path, so files of the same name in different folders, or with stems
    // cut alike, are still told apart. The name has at most 127 bytes: 100 of stem, "_", "-", 16
    // digits and ".recovery".
    return stem + "-" + hex(fnv1a(documentPath), 16) + ".recovery";
}

// Writes what parseRecovery reads, in the same order. For the result to be read back, documentPath
// must not be empty and the lines must stand in strictly ascending order of index, none negative;
// neither is checked here.
std::string recoveryBytes(const RecoveryContent &content)
{
    std::string bytes(Header);
    bytes += DocumentPrefix;
    appendEscapedPath(bytes, content.documentPath);
    bytes += '\n';
    bytes += SourcePrefix;
    bytes +=
        std::to_string(content.source.size) + ' ' + std::to_string(content.source.modifiedNs) + ' ';
    appendEscapedPath(bytes, content.source.path);
    bytes += '\n';
    for (const RecoveredLine &line : content.lines) {
        bytes += std::to_string(line.index);
        bytes += '\t';
        appendEscapedText(bytes, line.text);
        bytes += '\n';
    }
    // Taken before the closing line is begun, so it covers everything up to and including the last
    // line feed before it, just the part parseRecovery hashes.
    const std::uint64_t checksum = fnv1a(bytes);
    bytes += EndPrefix;
    bytes += std::to_string(content.lines.size()) + " " + hex(checksum, 16) + "\n";
    return bytes;
}

// An upper bound for the size of recoveryBytes, found without building the text. Where the sum
// would not fit, the largest value is returned instead of one that has wrapped round to something
// small.
std::uint64_t largestRecoveryBytes(std::uint64_t lineCount, std::uint64_t unitCount)
{
    constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
    constexpr std::uint64_t Digits64 = 20;                  // an std::uint64_t or std::int64_t
    constexpr std::uint64_t IndexDigits = 10;               // an int that is not negative
    constexpr std::uint64_t PathBytes = 4 * (PATH_MAX - 1); // every byte "\xNN"
    // Adds up the lines other than the recovered ones: header, document path, source with two
    // numbers each followed by a space, and the closing line with its count, a space, 16 digits
    // and a line feed.
    constexpr std::uint64_t Fixed = Header.size() + DocumentPrefix.size() + PathBytes + 1 +
                                    SourcePrefix.size() + 2 * (Digits64 + 1) + PathBytes + 1 +
                                    EndPrefix.size() + Digits64 + 1 + 16 + 1;
    constexpr std::uint64_t PerLine = IndexDigits + 2; // and a tab and a line feed
    constexpr std::uint64_t PerUnit = 6;               // "\uXXXX"
    // Dividing the room left, rather than multiplying first, keeps the test itself from
    // overflowing.
    if (lineCount > (Most - Fixed) / PerLine)
        return Most;
    const std::uint64_t lines = Fixed + lineCount * PerLine;
    if (unitCount > (Most - lines) / PerUnit)
        return Most;
    return lines + unitCount * PerUnit;
}

// Checks from the outside in: header, closing line and checksum first, then the contents. The
// first fault gives nullopt, so the lines are never returned in part. A file of the first form
// leaves source at its default.
std::optional<RecoveryContent> parseRecovery(std::string_view bytes)
{
    const bool first = bytes.starts_with(FirstHeader);
    if ((!first && !bytes.starts_with(Header)) || !bytes.ends_with('\n'))
        return std::nullopt;
    // The closing line is the last one; the checksum covers everything before it.
    const std::size_t endLine = bytes.rfind('\n', bytes.size() - 2);
    if (endLine == std::string_view::npos)
        return std::nullopt;
    const std::string_view body = bytes.substr(0, endLine + 1);
    std::string_view closing = bytes.substr(endLine + 1);
    closing.remove_suffix(1);
    if (!closing.starts_with(EndPrefix))
        return std::nullopt;
    closing.remove_prefix(EndPrefix.size());
    const std::size_t space = closing.find(' ');
    if (space == std::string_view::npos || closing.size() - space - 1 != 16)
        return std::nullopt;
    const auto count = parseDecimal<std::size_t>(closing.substr(0, space));
    if (!count || hex(fnv1a(body), 16) != closing.substr(space + 1))
        return std::nullopt;

    // The lines before the recovered ones: the document's path, then (but in the first form)
    // the source's stamp.
    std::string_view rest = body.substr((first ? FirstHeader : Header).size());
    // Takes one line off the front of rest and returns what follows prefix. On a mismatch rest
    // stays as it was. The calls must follow the order of the lines in the file.
    auto nextLine = [&](std::string_view prefix) -> std::optional<std::string_view> {
        const std::size_t newline = rest.find('\n');
        if (newline == std::string_view::npos || !rest.starts_with(prefix))
            return std::nullopt;
        const std::string_view line = rest.substr(prefix.size(), newline - prefix.size());
        rest.remove_prefix(newline + 1);
        return line;
    };
    RecoveryContent content;
    const auto documentLine = nextLine(DocumentPrefix);
    const auto path = documentLine ? unescapePath(*documentLine) : std::nullopt;
    if (!path || path->empty())
        return std::nullopt;
    content.documentPath = *path;
    if (!first) {
        const auto sourceLine = nextLine(SourcePrefix);
        const auto source = sourceLine ? parseSourceStamp(*sourceLine) : std::nullopt;
        if (!source)
            return std::nullopt;
        content.source = *source;
    }

    while (!rest.empty()) {
        // Always found: body ends with a line feed and each round removes a line together with its
        // own, so newline + 1 cannot wrap.
        const std::size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline + 1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        const auto index = parseDecimal<int>(line.substr(0, tab));
        const auto text = parseLineText(line.substr(tab + 1));
        if (!index || !text)
            return std::nullopt;
        // Indices must rise strictly: 3, 7, 7 fails at the third line. This rules out two texts
        // for one line.
        if (!content.lines.empty() && *index <= content.lines.back().index)
            return std::nullopt;
        content.lines.push_back({*index, *text});
    }
    // The closing line lies outside the checksum, so its count is compared with the lines actually
    // read.
    if (content.lines.size() != *count)
        return std::nullopt;
    return content;
}

void writeRecoveryFile(const std::string &path, const RecoveryContent &content)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    // For "/name" the part before the slash is empty, hence the separate case for the root. The
    // folder is declared before file, which uses its descriptor, and so is destroyed after it.
    const FileDescriptor openFolder = openPrivateFolder(slash == 0 ? "/" : folder);
    AtomicFile file(openFolder.get(), path.substr(slash + 1), path);
    file.write(recoveryBytes(content));
    file.commit();
}

// Reports failures through the status rather than the return type; errorCode is set only with
// Unreadable. Content is parsed only after the file has been read whole and its owner checked.
RecoveryFileState readRecoveryFile(const std::string &path, std::uint64_t maxBytes)
{
    RecoveryFileState state;
    struct stat info;
    // lstat looks at the entry itself, so a link whose target is gone does not count as a missing
    // file.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            state.status = RecoveryFileStatus::Unreadable;
            state.errorCode = errno;
        }
        return state;
    }
    state.modified = timeOf(info.st_mtim);
    FileContent file;
    const int code = readWholeFile(path, file, {.followLinks = false, .maxBytes = maxBytes}, &info);
    switch (code) {
    case 0:
        break;
    case ENOENT: // removed since
        state.status = RecoveryFileStatus::Missing;
        return state;
    case ELOOP:
    case EISDIR:
    case EINVAL:
        state.status = RecoveryFileStatus::NotRegular;
        return state;
    case EFBIG:
        state.status = RecoveryFileStatus::TooLarge;
        return state;
    default:
        state.status = RecoveryFileStatus::Unreadable;
        state.errorCode = code;
        return state;
    }
    state.modified = timeOf(info.st_mtim); // of the file read, should it have been replaced
    if (info.st_uid != geteuid()) {
        // Someone else's lines are never put into the user's document.
        state.status = RecoveryFileStatus::ForeignOwner;
        return state;
    }
    state.content = parseRecovery(file.view());
    state.status = state.content ? RecoveryFileStatus::Found : RecoveryFileStatus::Damaged;
    return state;
}

// Unlike readRecoveryFile this follows links, so size and time are those of the target while the
// path stays as given. Any failure of stat gives nullopt, not only a missing file.
std::optional<SourceStamp> sourceStampOf(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return SourceStamp{path, std::uint64_t(info.st_size), nanosecondsOf(info.st_mtim)};
}

std::optional<std::chrono::system_clock::time_point> fileModifiedTime(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return timeOf(info.st_mtim);
}

} // namespace verbalis
