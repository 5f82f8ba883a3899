// LineStream reads the lines LineList::loadFromFile reads, whatever size its pieces: files whose
// pieces end inside a CR LF, at a zero, on an odd byte, in either UTF-16 order or a code page,
// with lines that are not normal and lines longer than a piece.
#include "document/LineStream.h"
#include "TestFiles.h"
#include "document/Error.h"
#include "document/LineList.h"

#include <gtest/gtest.h>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Writes each case's raw bytes to a file and reads them twice, in pieces of a given size through
// LineStream and whole through LineList. The list's lines are the expected value, so a case states
// only its bytes and code page. A second test covers paths that both readers must refuse.
std::string utf16be(std::u16string_view text)
{
    // The byte-order mark comes first, then each unit with its high byte first: u"a" becomes FE FF
    // 00 61.
    std::string out = "\xFE\xFF";
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit >> 8));
        out.push_back(static_cast<char>(unit & 0xFF));
    }
    return out;
}

std::vector<std::u16string> streamed(const std::string &path, int codePage, std::size_t piece)
{
    LineStream stream(path, codePage, piece);
    std::vector<std::u16string> lines;
    std::u16string_view line;
    // Each line is copied before the next call, so the result does not depend on how long the
    // stream keeps a view valid.
    while (stream.next(line))
        lines.emplace_back(line);
    return lines;
}

std::vector<std::u16string> loaded(const std::string &path, int codePage)
{
    LineList list(codePage);
    list.loadFromFile(path);
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.emplace_back(list.line(i));
    return lines;
}

struct StreamCase {
    const char *name;
    std::string bytes;
    int codePage = 1252;
};

} // namespace

TEST(LineStream, ReadsTheLinesTheLineListLoadsWhateverItsPieces)
{
    const std::u16string mixed = u"Erste\u2028zweite\r\ndritte\rvierte\nf\u00fcnfte\u2029\u000B"
                                 u"A\u030A und e\u0301\u2028\u2028letzte";
    // In UTF-16 this is 600 bytes, so it runs through many pieces of even the 64-byte size.
    const std::u16string longLine(300, u'x');
    // Literals are split after some \x escapes because a following f, e or b would be read as
    // another hex digit. Text holding a zero is given with its length, since a plain literal would
    // end there.
    const std::vector<StreamCase> cases = {
        {"empty", ""},
        {"only a byte-order mark", utf16le(u"")},
        {"one line without a break", utf16le(u"eins")},
        {"breaks of every kind, not normal", utf16le(mixed)},
        {"big-endian", utf16be(mixed)},
        {"ends with CR LF", utf16le(u"a\r\nb\r\n")},
        {"CR LF after CR", utf16le(u"a\r\r\nb")},
        {"empty lines only", utf16le(u"\u2028\u2028\u2028")},
        {"a zero ends the text", utf16le(u"a\u2028b") + std::string("\0\0", 2) + "zz"},
        {"a last odd byte", utf16le(u"a\u2028b") + "x"},
        {"a line longer than the pieces", utf16le(u"kurz\u2028" + longLine + u"\u2028kurz")},
        {"ANSI with CR LF", "Datei \xF6"
                            "ffnen\r\nSchlie\xDF"
                            "en\r\n\r\nEnde"},
        {"ANSI cut at a zero", std::string("eins\r\nzwei\0drei\r\n", 16)},
        {"ANSI that begins like a byte-order mark", "a\r\n\xFF\xFE"
                                                    "b\r\n"},
        {"double-byte code page", "\x83\x74\x83\x40\x83\x43\x83\x8B\r\n\x95\xDB\x91\xB6\r\n", 932},
    };
    TempDir dir;
    for (const StreamCase &test : cases) {
        const std::string path = dir.file("case.kvl");
        writeFile(path, test.bytes);
        const std::vector<std::u16string> expected = loaded(path, test.codePage);
        // With 3 or 5 bytes, a piece is no whole number of UTF-16 units. The cast gives the braced
        // list a single type, which the loop needs.
        for (std::size_t piece : {2, 3, 5, 8, 64, int(LineStream::PieceBytes)})
            EXPECT_EQ(streamed(path, test.codePage, piece), expected)
                << test.name << ", pieces of " << piece << " bytes";
    }
}

TEST(LineStream, RefusesWhatTheLineListRefuses)
{
    TempDir dir;
    EXPECT_THROW(LineStream(dir.file("missing.kvl"), 1252), Error);
    // A directory exists but holds no lines, and the constructor itself must throw, as next is
    // never called.
    EXPECT_THROW(LineStream(dir.path(), 1252), Error);
}
