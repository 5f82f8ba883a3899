// Reading and writing language files: byte-level cases, errors and safe saving.
#include "document/LineList.h"
#include "TestFiles.h"
#include "document/Error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace verbalis;
using verbalis::test::readFile;
using verbalis::test::runInChild;
using verbalis::test::TempDir;
using verbalis::test::utf16le;
using verbalis::test::writeFile;

namespace
{

// Checks how LineList turns the bytes of a file into lines of normalised UTF-16 text and back into
// ANSI or UTF-16 bytes. Reading tests pass bytes to loadFromBytes or a temporary file to
// loadFromFile and compare the copy of the lines that linesOf makes; writing tests fill a list
// with append, choose a format and compare toBytes or the saved file. A load or save that fails
// must leave the list or the old file as it was. Cases that need resource limits, lack of
// permission or protection against blocking run in a child process, which hands its error text
// back through a file because its memory is not the test's.
std::vector<std::u16string> linesOf(const LineList &list)
{
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.emplace_back(list.line(i));
    return lines;
}

using Lines = std::vector<std::u16string>;

// One input and what loading it must give. The bytes may contain zeros, so such inputs are built
// with a length or by utf16le, not from a bare literal.
struct ReadCase {
    const char *name;
    std::string bytes;
    Lines lines;
    SaveFormat format;
};

const std::vector<ReadCase> &readCases()
{
    // The expected texts hold for code page 1252. A UTF-16 mark at the start decides the format,
    // and without one the bytes are ANSI: "ab" in UTF-16 without a mark is 61 00 62 00, read as
    // "a" up to the zero. CR LF is one break, but LF CR is two, so "a\n\rb" has an empty line in
    // the middle. A break ends a line and does not start one, which is why a single break gives
    // one empty line.
    static const std::vector<ReadCase> cases = {
        {"empty file is ANSI without lines", "", {}, SaveFormat::Ansi},
        {"mark alone is UTF-16 without lines", "\xFF\xFE", {}, SaveFormat::Utf16},
        {"one byte is ANSI", "x", {u"x"}, SaveFormat::Ansi},
        {"CR LF pairs", utf16le(u"a\r\nb\r\n"), {u"a", u"b"}, SaveFormat::Utf16},
        {"empty line between CR LF pairs",
         utf16le(u"a\r\n\r\nb"),
         {u"a", u"", u"b"},
         SaveFormat::Utf16},
        {"LF CR is two breaks", utf16le(u"a\n\rb"), {u"a", u"", u"b"}, SaveFormat::Utf16},
        {"lone CR", utf16le(u"a\rb"), {u"a", u"b"}, SaveFormat::Utf16},
        {"lone LF", utf16le(u"a\nb"), {u"a", u"b"}, SaveFormat::Utf16},
        {"vertical tab", utf16le(u"a\vb"), {u"a", u"b"}, SaveFormat::Utf16},
        {"form feed", utf16le(u"a\fb"), {u"a", u"b"}, SaveFormat::Utf16},
        {"line separator", utf16le(u"a\u2028b"), {u"a", u"b"}, SaveFormat::Utf16},
        {"paragraph separator", utf16le(u"a\u2029b"), {u"a", u"b"}, SaveFormat::Utf16},
        {"tab stays inside the line", utf16le(u"a\tb"), {u"a\tb"}, SaveFormat::Utf16},
        {"a single break is one empty line", utf16le(u"\n"), {u""}, SaveFormat::Utf16},
        {"two breaks are two empty lines", utf16le(u"\n\n"), {u"", u""}, SaveFormat::Utf16},
        {"final break starts no line", utf16le(u"a\u2028"), {u"a"}, SaveFormat::Utf16},
        {"big-endian",
         std::string("\xFE\xFF\x00\x61\x00\x0A\x00\x62", 8),
         {u"a", u"b"},
         SaveFormat::Utf16},
        {"odd last byte ignored",
         std::string("\xFF\xFE\x61\x00\x62", 5),
         {u"a"},
         SaveFormat::Utf16},
        {"text ends at U+0000", utf16le(std::u16string(u"a\0b", 3)), {u"a"}, SaveFormat::Utf16},
        {"UTF-16 without mark reads as ANSI up to the zero byte",
         utf16le(u"ab", false),
         {u"a"},
         SaveFormat::Ansi},
        {"UTF-8 mark becomes three ANSI characters",
         "\xEF\xBB\xBFHi",
         {u"\u00EF\u00BB\u00BFHi"},
         SaveFormat::Ansi},
        {"ANSI CR LF lines", "one\r\ntwo\r\n", {u"one", u"two"}, SaveFormat::Ansi},
        {"ANSI trailing empty line", "one\r\n\r\n", {u"one", u""}, SaveFormat::Ansi},
        {"code page 1252 euro sign", "\x80", {u"\u20AC"}, SaveFormat::Ansi},
        {"lines are normalised on load", utf16le(u"Ae\u0301"), {u"A\u00E9"}, SaveFormat::Utf16},
        {"marker composes with a combining mark",
         utf16le(u"A\u0301bc"),
         {u"\u00C1bc"},
         SaveFormat::Utf16},
    };
    return cases;
}

} // namespace

TEST(LineListReading, FollowsTheByteLevelRules)
{
    for (const ReadCase &c : readCases()) {
        SCOPED_TRACE(c.name);
        // Each input is loaded twice, from memory and from a file, into separate lists, so that
        // both ways in are held to the same rules and neither result can come from the other.
        LineList fromBytes(1252);
        fromBytes.loadFromBytes(c.bytes);
        EXPECT_EQ(linesOf(fromBytes), c.lines);
        EXPECT_EQ(fromBytes.saveFormat(), c.format);

        TempDir dir;
        writeFile(dir.file("case.kvl"), c.bytes);
        LineList fromFile(1252);
        fromFile.loadFromFile(dir.file("case.kvl"));
        EXPECT_EQ(linesOf(fromFile), c.lines);
        EXPECT_EQ(fromFile.saveFormat(), c.format);
    }
}

// Texts of a few megabytes, where the normal form is checked beside the line split: the lines
// come out as small texts give them, whether the text is normal or not, and what follows a
// U+0000 plays no part.
TEST(LineListReading, LargeTextsGiveTheSameLinesAsSmallOnes)
{
    // The two lines differ only in how they write U+00E9: the second uses "e" and U+0301. They
    // have the same normal form, so after loading every line must equal normalLine.
    const std::u16string normalLine = u"Datei \u00E9ffnen";
    const std::u16string decomposedLine = u"Datei e\u0301ffnen";
    const int count = 200000; // well over a megabyte of text
    auto text = [&](int decomposedEvery) {
        std::u16string all;
        for (int i = 0; i < count; ++i)
            all += (decomposedEvery && i % decomposedEvery == 0 ? decomposedLine : normalLine) +
                   u"\u2028";
        return all;
    };
    const struct {
        const char *name;
        std::u16string text;
    } cases[] = {
        {"normal throughout", text(0)},
        {"some lines decomposed", text(1000)},
        {"a decomposed line last", text(0) + decomposedLine},
        {"decomposed text after U+0000", text(0) + std::u16string(1, u'\0') + decomposedLine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LineList list(1252);
        list.loadFromBytes(utf16le(c.text));
        // The comparison adds 1 when a last line stands without a separator, which shows in the
        // text ending with the "n" of the line. That gives 200001 for "a decomposed line last".
        // The case with U+0000 also ends with "n", but its last line lies behind the zero and does
        // not count.
        const int expected =
            count + (c.text.back() == u'n' && c.text.find(u'\0') == std::u16string::npos);
        ASSERT_EQ(list.count(), expected);
        for (int i = 0; i < list.count(); ++i) {
            if (list.line(i) != normalLine) {
                // One report is enough; without the break a broken load could print 200000 of
                // them.
                ADD_FAILURE() << "line " << i << " is not in normal form";
                break;
            }
        }
    }
}

TEST(LineListReading, ReplacesEveryLineAndKeepsThemOnFailure)
{
    TempDir dir;
    writeFile(dir.file("a.kvl"), utf16le(u"one\u2028two"));
    LineList list(1252);
    // This line must be gone after the load, which replaces the contents and does not add to them.
    list.append(u"old");
    list.loadFromFile(dir.file("a.kvl"));
    EXPECT_EQ(linesOf(list), (Lines{u"one", u"two"}));

    // The failed load must leave both the lines and the format of the load before it.
    EXPECT_THROW(list.loadFromFile(dir.file("missing.kvl")), Error);
    EXPECT_EQ(linesOf(list), (Lines{u"one", u"two"}));
    EXPECT_EQ(list.saveFormat(), SaveFormat::Utf16);
}

TEST(LineListReading, ReportsTheSystemErrorOfAFailedOpen)
{
    TempDir dir;
    LineList list(1252);
    try {
        list.loadFromFile(dir.file("missing.kvl"));
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.text(), std::string("Systemfehler.  Code: 2.\r\n") + std::strerror(ENOENT));
    }
    try {
        // A directory can be opened for reading on Linux, so the loader has to report EISDIR, code
        // 21, rather than treat it as an empty file.
        list.loadFromFile(dir.path());
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.text(),
                  std::string("Systemfehler.  Code: 21.\r\n") + std::strerror(EISDIR));
    }

    writeFile(dir.file("secret.kvl"), "text");
    // With mode 0 the open fails with EACCES, except for a privileged user.
    chmod(dir.file("secret.kvl").c_str(), 0);
    std::string reported = dir.file("reported.txt");
    // The child returns 0 only when the load threw an Error and 1 when it went through, so the
    // status has to be checked before the reported text means anything.
    int status = runInChild(
        [&] {
            LineList child(1252);
            try {
                child.loadFromFile(dir.file("secret.kvl"));
            } catch (const Error &error) {
                writeFile(reported, error.text());
                return 0;
            }
            return 1;
        },
        true);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readFile(reported),
              std::string("Systemfehler.  Code: 13.\r\n") + std::strerror(EACCES));
}

namespace
{

// Whether huge allocations fail normally here: AddressSanitizer aborts on them instead.
constexpr bool AllocationFailuresThrow =
#if defined(__SANITIZE_ADDRESS__)
    false;
#else
    true;
#endif

// The error text of loading path, in a child that is killed if it blocks; "" when it loaded.
std::string loadErrorInChild(const std::string &path, const TempDir &dir, rlim_t memoryLimit = 0)
{
    // Callers use one directory for several paths. Without this, the text of an earlier failure
    // would be read again after a load that succeeded.
    const std::string reported = dir.file("reported.txt");
    std::remove(reported.c_str());
    const int status = runInChild(
        [&] {
            // If the load blocks, for example on a pipe without a writer, SIGALRM ends the child
            // after ten seconds, and the status check below fails instead of the test run hanging.
            alarm(10);
            // 0 means no limit. The limit is set in the child, so the address space of the test
            // process itself stays as it was.
            if (memoryLimit) {
                struct rlimit limit = {memoryLimit, memoryLimit};
                setrlimit(RLIMIT_AS, &limit);
            }
            LineList list(1252);
            try {
                list.loadFromFile(path);
            } catch (const Error &error) {
                writeFile(reported, error.text());
            }
            // The child returns 0 whether or not the load failed; another status means that it was
            // killed or crashed.
            return 0;
        },
        false);
    EXPECT_EQ(status, 0) << "the load blocked or crashed";
    return readFile(reported);
}

} // namespace

TEST(LineListReading, RefusesAnythingButARegularFileWithoutBlocking)
{
    TempDir dir;
    // Opening a pipe to read normally waits until someone opens it to write, which nobody does
    // here.
    mkfifo(dir.file("pipe.kvl").c_str(), 0666);
    // /dev/zero never ends, so a loader that read it to the end would not come back.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.kvl"));
    std::filesystem::create_symlink("pipe.kvl", dir.file("to-pipe.kvl"));
    // The links must give the same error as what they point to: the check applies to the file
    // behind the link. The directory keeps its own code, EISDIR; the others are EINVAL.
    const std::pair<std::string, int> cases[] = {
        {dir.file("pipe.kvl"), EINVAL}, {dir.file("to-pipe.kvl"), EINVAL},
        {"/dev/zero", EINVAL},          {dir.file("zero.kvl"), EINVAL},
        {dir.path(), EISDIR},
    };
    for (const auto &[path, code] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(loadErrorInChild(path, dir), systemErrorText(code));
    }
}

TEST(LineListReading, RefusesWhatTheListCannotHoldAndChangesNothing)
{
    struct Case {
        const char *name;
        std::string bytes;
        std::string error;
    };
    // At most three lines of at most five UTF-16 units each.
    const LineLimits limits{3, 5};
    // The line numbers in the messages count from 0, so the second line is "Zeile 1". In the last
    // case the line has three units as read, but each U+0958 decomposes into two, which makes six:
    // the limit applies to the normal form.
    const Case cases[] = {
        {"four lines", utf16le(u"a\nb\nc\nd"),
         "Die Datei hat mehr als 3 Zeilen und kann nicht geladen werden"},
        {"six units in line 1", utf16le(u"a\r\nbbbbbb\r\nc"),
         "Zeile 1 der Datei hat mehr als 5 Zeichen und kann nicht geladen werden"},
        {"six units once normalised", utf16le(u"a\r\n\u0958\u0958\u0958"), // QA decomposes
         "Zeile 1 der Datei hat mehr als 5 Zeichen und kann nicht geladen werden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LineList list(1255);
        list.append(u"kept");
        try {
            list.loadFromBytes(c.bytes, limits);
            FAIL() << "no error";
        } catch (const Error &error) {
            EXPECT_EQ(error.text(), c.error);
        }
        // The line from before the load is still there, so the limits have to be checked before
        // the old contents are given up.
        EXPECT_EQ(linesOf(list), (Lines{u"kept"}));
        EXPECT_EQ(list.saveFormat(), SaveFormat::Utf16);
    }
    // At the limits exactly, and with breaks after the last line.
    LineList list(1252);
    // "aaaaa" has exactly five units and there are exactly three lines. The final LF does not
    // count as the start of a fourth.
    list.loadFromBytes(utf16le(u"aaaaa\r\nb\nc\n"), limits);
    EXPECT_EQ(linesOf(list), (Lines{u"aaaaa", u"b", u"c"}));
}

TEST(LineListReading, AFileLargerThanMemoryIsAnError)
{
    if (!AllocationFailuresThrow)
        GTEST_SKIP() << "allocation failures abort under AddressSanitizer";
    TempDir dir;
    // Sparse: 8 GB long, next to nothing on disk; the loader may use at most 2 GB.
    const std::string path = dir.file("huge.kvl");
    // truncate needs an existing file, which it then lengthens without writing data.
    writeFile(path, "");
    // The cast comes before the shift because 8 << 30 does not fit in an int.
    ASSERT_EQ(truncate(path.c_str(), off_t(8) << 30), 0);
    // The file is four times as long as the address space allowed to the child, so it cannot be
    // held in memory, and the failure must arrive as an ordinary Error with ENOMEM.
    EXPECT_EQ(loadErrorInChild(path, dir, rlim_t(2) << 30), systemErrorText(ENOMEM));
}

TEST(LineListErrors, TextsMatchTheProgramsWording)
{
    // Code 0 has a text of its own, without a number or a system message.
    EXPECT_EQ(systemErrorText(0), "Ein Aufruf einer Betriebssystemfunktion ist fehlgeschlagen");
    EXPECT_EQ(listIndexErrorText(7), "Listenindex \u00fcberschreitet das Maximum (7)");
    EXPECT_EQ(streamWriteErrorText(), "Stream-Schreibfehler");
}

TEST(LineListAccess, IndexOutsideTheListFailsAndChangesNothing)
{
    LineList list(1252);
    list.append(u"a");
    list.append(u"b");
    // The list has two lines, so 2 is the first index past the end; -1 covers the lower side.
    for (int index : {-1, 2, 100}) {
        SCOPED_TRACE(index);
        try {
            list.replaceLine(index, u"x");
            FAIL() << "no error";
        } catch (const Error &error) {
            EXPECT_EQ(error.text(), listIndexErrorText(index));
        }
        // Reading outside the list throws as well, just as replacing does.
        EXPECT_THROW(list.line(index), Error);
    }
    EXPECT_EQ(linesOf(list), (Lines{u"a", u"b"}));
    // replaceLine normalises its text as loading does: "e" and U+0301 are stored as the single
    // unit U+00E9.
    list.replaceLine(1, u"e\u0301");
    EXPECT_EQ(list.line(1), u"\u00E9");
}

TEST(LineListWriting, WritesTheExactBytes)
{
    struct Case {
        const char *name;
        Lines lines;
        SaveFormat format;
        std::string bytes;
    };
    // In UTF-16 the separator stands between lines, so "a" and an empty line end with 28 20, while
    // no lines and one empty line both give the bare mark. In ANSI each line has its own CR LF, so
    // an empty line can be told from none. U+0100 is not in page 1252 and is written as its best
    // fit "A"; U+4E00 has none and becomes "?".
    const Case cases[] = {
        {"two lines",
         {u"a", u"b"},
         SaveFormat::Utf16,
         std::string("\xFF\xFE\x61\x00\x28\x20\x62\x00", 8)},
        {"trailing empty line",
         {u"a", u""},
         SaveFormat::Utf16,
         std::string("\xFF\xFE\x61\x00\x28\x20", 6)},
        {"no lines", {}, SaveFormat::Utf16, "\xFF\xFE"},
        {"one empty line", {u""}, SaveFormat::Utf16, "\xFF\xFE"},
        {"ANSI lines end with CR LF",
         {u"a", u"", u"\u00E9"},
         SaveFormat::Ansi,
         "a\r\n\r\n\xE9\r\n"},
        {"ANSI without lines", {}, SaveFormat::Ansi, ""},
        {"ANSI best fit and default character", {u"\u0100\u4E00"}, SaveFormat::Ansi, "A?\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LineList list(1252);
        for (const auto &line : c.lines)
            list.append(line);
        list.setSaveFormat(c.format);
        EXPECT_EQ(list.toBytes(), c.bytes);
        TempDir dir;
        // The saved file must hold the same bytes as toBytes, with nothing added on the way.
        list.saveToFile(dir.file("out.kvl"));
        EXPECT_EQ(readFile(dir.file("out.kvl")), c.bytes);
    }
}

TEST(LineListWriting, SavedLinesLoadBackAtTheSameIndex)
{
    const Lines lines = {u"Aone", u"", u"Bthree", u"", u""};
    for (SaveFormat format : {SaveFormat::Ansi, SaveFormat::Utf16}) {
        LineList list(1252);
        for (const auto &line : lines)
            list.append(line);
        list.setSaveFormat(format);
        LineList back(1252);
        back.loadFromBytes(list.toBytes());
        if (format == SaveFormat::Ansi)
            EXPECT_EQ(linesOf(back), lines);
        else // the UTF-16 form drops one trailing empty line; padding restores the count
            EXPECT_EQ(linesOf(back), (Lines{u"Aone", u"", u"Bthree", u""}));
    }
}

TEST(LineListWriting, BigEndianAndCrLfFilesAreWrittenLittleEndianWithLineSeparators)
{
    LineList list(1252);
    // The 14 bytes are the mark and six units: "a", CR, LF, "b", CR, LF.
    list.loadFromBytes(std::string("\xFE\xFF\x00\x61\x00\x0D\x00\x0A\x00\x62\x00\x0D\x00\x0A", 14));
    // The inner CR LF becomes one U+2028. The final one is not written, because it started no line
    // when it was read.
    EXPECT_EQ(list.toBytes(), std::string("\xFF\xFE\x61\x00\x28\x20\x62\x00", 8));
}

TEST(LineListWriting, CountsWhatTheCodePageCannotHold)
{
    LineList list(1252);
    list.append(u"caf\u00E9");
    EXPECT_EQ(list.unmappableCount(), 0u); // UTF-16 holds everything
    list.setSaveFormat(SaveFormat::Ansi);
    EXPECT_EQ(list.unmappableCount(), 0u);
    list.append(u"\u0100\u4E00\u4E01");
    // U+0100 counts too, although saving would write its best fit "A": the count covers what would
    // change, not only what would turn into "?".
    EXPECT_EQ(list.unmappableCount(), 3u);
}

TEST(SavingFailures, CannotCreateNamesTheFullPath)
{
    TempDir dir;
    LineList list(1252);
    list.append(u"a");
    struct Case {
        std::string path;
        int code;
    };
    // The first path is an existing directory (21, EISDIR), the second lies in a directory that
    // does not exist (2, ENOENT).
    const Case cases[] = {{dir.path(), 21}, {dir.file("missing/out.kvl"), 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        try {
            list.saveToFile(c.path);
            FAIL() << "no error";
        } catch (const Error &error) {
            EXPECT_EQ(error.text(), cannotCreateErrorText(c.path, c.code));
            // The wording is spelled out here as well, because the comparison above uses the same
            // function for the expected text and would not notice a change in it.
            EXPECT_NE(error.text().find("Datei \"" + c.path + "\" kann nicht erstellt werden. "),
                      std::string::npos);
        }
    }
}

TEST(SavingFailures, UnwritableTargetKeepsThePreviousFile)
{
    TempDir dir;
    const std::string target = dir.file("dest.kvl");
    std::string reported = dir.file("reported.txt");
    // Gives 0 when the save failed with an Error, whose text is then in reported, and 1 when it
    // succeeded.
    auto saveAsChild = [&](const std::string &path) {
        return runInChild(
            [&] {
                LineList list(1252);
                list.append(u"new");
                try {
                    list.saveToFile(path);
                } catch (const Error &error) {
                    writeFile(reported, error.text());
                    return 0;
                }
                return 1;
            },
            true);
    };

    writeFile(target, "old");
    // Renaming a new file over an old one does not ask for the old file's own permissions, so the
    // save has to respect the read-only mode itself.
    chmod(target.c_str(), 0444);
    ASSERT_EQ(saveAsChild(target), 0);
    EXPECT_EQ(readFile(reported), cannotCreateErrorText(target, EACCES));
    EXPECT_EQ(readFile(target), "old");
}

TEST(SavingFailures, SavingKeepsPreviousFileWhenDiskIsFull)
{
    TempDir dir;
    const std::string target = dir.file("dest.kvl");
    writeFile(target, "previous content");
    std::string reported = dir.file("reported.txt");
    int status = runInChild(
        [&] {
            // Writing beyond the file size limit raises SIGXFSZ, which would end the child. Once
            // it is ignored, the write returns an error, as it does on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            // The list needs 5,400 bytes in UTF-16: the mark, 100 lines of 26 units and 99
            // separators. The limit of 100 bytes therefore stops the save part way, yet leaves
            // room for the short error text that the child writes to its report file.
            struct rlimit limit = {100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            LineList list(1252);
            for (int i = 0; i < 100; ++i)
                list.append(u"a line that is long enough");
            try {
                list.saveToFile(target);
            } catch (const Error &error) {
                writeFile(reported, error.text());
                return 0;
            }
            return 1;
        },
        false);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readFile(reported), "Stream-Schreibfehler");
    EXPECT_EQ(readFile(target), "previous content");
    // Two files are expected, dest.kvl and reported.txt. A third would be the unfinished copy from
    // the failed save.
    int entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2) << "the temporary file was left behind";
}

TEST(SavingReplacesSafely, KeepsPermissionsAndFollowsLinks)
{
    TempDir dir;
    const std::string target = dir.file("real.kvl");
    writeFile(target, "old");
    // A mode that a newly created file would not usually get, so that finding it again after the
    // save shows it was carried over.
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink("real.kvl", dir.file("link.kvl"));

    LineList list(1252);
    list.append(u"a");
    list.saveToFile(dir.file("link.kvl"));

    // The link must still be a link, with the new content in the file it points to. Replacing the
    // path as given would have put a plain file in the link's place and left real.kvl old.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.kvl")));
    EXPECT_EQ(readFile(target), std::string("\xFF\xFE\x61\x00", 4));
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask removes the file type and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(LineListAccess, ManyEditsKeepEveryLineAndDropOldTexts)
{
    LineList list(1252);
    list.loadFromBytes(utf16le(u"Aone\u2028Btwo\u2028Cthree"));
    list.padTo(5);
    const std::u16string longText(1000, u'x');
    for (int round = 0; round < 3000; ++round) {
        list.replaceLine(round % 2 == 0 ? 0 : 3, longText + char16_t(u'0' + round % 10));
        // A line may be replaced by the text of another line of the same list.
        list.replaceLine(4, list.line(1));
    }
    EXPECT_EQ(list.line(0), longText + u'8');
    EXPECT_EQ(list.line(1), u"Btwo");
    EXPECT_EQ(list.line(2), u"Cthree");
    EXPECT_EQ(list.line(3), longText + u'9');
    EXPECT_EQ(list.line(4), u"Btwo");
    // Three million code units were replaced; only a bounded amount is still held.
    EXPECT_LT(list.memoryUsage(), std::size_t(8) << 20);
}

TEST(LineListAccess, ReplacingALoadedFileLineByLineDropsItsText)
{
    // 40,000 lines of 100 units, every one of them replaced in turn, and half of them again.
    std::u16string text;
    for (int i = 0; i < 40000; ++i) {
        if (i > 0)
            text += u'\u2028';
        // 99 equal letters and a full stop make 100 units, and the letter changes from line to
        // line.
        text += std::u16string(99, char16_t(u'a' + i % 26)) + u'.';
    }
    LineList list(1252);
    list.loadFromBytes(utf16le(text));
    ASSERT_EQ(list.count(), 40000);
    // Taken before the first replacement, as the measure for the check at the end.
    const std::size_t loadedMemory = list.memoryUsage();
    // Gives "B" and up to six "x", so the new lines are far shorter than the 100 units they
    // replace and neighbouring lines differ in length.
    auto replacement = [](int i) { return u"B" + std::u16string(std::size_t(i % 7), u'x'); };
    for (int i = 0; i < list.count(); ++i)
        list.replaceLine(i, replacement(i));
    for (int i = 0; i < list.count(); i += 2)
        list.replaceLine(i, replacement(i + 1));

    std::u16string expected;
    for (int i = 0; i < list.count(); ++i) {
        // Even lines hold the text of the second pass, odd ones that of the first. The same rule
        // builds the expected file, so the lines and the saved bytes are both checked after the
        // old text has been dropped.
        ASSERT_EQ(list.line(i), replacement(i % 2 == 0 ? i + 1 : i)) << i;
        if (i > 0)
            expected += u'\u2028';
        expected += replacement(i % 2 == 0 ? i + 1 : i);
    }
    EXPECT_EQ(list.toBytes(), utf16le(expected));
    // Kept as it was, the old text alone would hold as much as the loaded list did.
    EXPECT_LT(list.memoryUsage(), loadedMemory * 3 / 4);
}
