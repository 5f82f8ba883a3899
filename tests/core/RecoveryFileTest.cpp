// The recovery file's form: what goes in comes out, and anything damaged is refused whole.
#include "document/RecoveryFile.h"
#include "TestFiles.h"
#include "document/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

// Tests the text file that keeps unsaved lines for recovery: its exact form, its parser, and the
// rules for writing and reading it on disk. The file has header lines, one line for each entry and
// a closing line with the entry count and a checksum. The format tests build such bytes directly
// and seal them with a valid closing line, so that the parser must find the fault itself. The disk
// tests then vary owners, modes, links and file kinds, and expect a status when reading and an
// Error when writing is refused.
void PrintTo(RecoveryFileStatus status, std::ostream *out)
{
    // Indexed by the enumerator's value, so the names must follow the order of the enum. The
    // function stands in the enum's own namespace because that is where the test library looks for
    // it.
    static const char *const Names[] = {"Missing",  "Found",      "Damaged",     "Unreadable",
                                        "TooLarge", "NotRegular", "ForeignOwner"};
    *out << Names[int(status)];
}

} // namespace verbalis

using namespace verbalis;
using verbalis::test::TempDir;

namespace fs = std::filesystem;

namespace
{

// Passed as the size limit where a test is not about size.
constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// Content picked to strain the escaping: a path with a byte that is not UTF-8, a backslash and a
// line break, texts with lone surrogates and control characters, an empty text, and the extremes
// of the stamp's numbers. The indexes rise because the parser refuses any other order.
RecoveryContent sample()
{
    // The path's literal is split after \xDC, since the letters b and e that follow would
    // otherwise be read as more hexadecimal digits.
    return RecoveryContent{
        "/home/anna/\xDC"
        "bersetzung/back\\slash\n\x7F/German.kvl",
        {
            {0, u"Xplain"},
            {7, u"X\u00e4\u00df \u4e2d\U0001F600 tab\there"},
            {8, u"X\\u0041 is not an escape \\"},
            {12, std::u16string(u"Xlone ") + char16_t(0xD800) + u" and " + char16_t(0xDC00)},
            {13, u"Xcontrols \x01\x1b\u0085\x7f and separators \u2027\u202a"},
            {40, u""},
        },
        {"/usr/share/app/lang with space/\tEnglish.kvl", 18446744073709551615u,
         -1234567890123456789}};
}

// Seals a body with a checksum that matches it. The count is the caller's to choose, so that a
// wrong one can be tested too.
std::string withClosingLine(const std::string &body, std::size_t count)
{
    // The same FNV-1a the file uses, so that a structural fault is not caught by the checksum.
    std::uint64_t hash = 0xcbf29ce484222325u;
    // Read as unsigned: a negative char would be widened with ones and change the upper bits of
    // the hash for bytes from 0x80 up.
    for (unsigned char c : body) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    // Sixteen digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return body + "end: " + std::to_string(count) + " " + hex + "\n";
}

TEST(RecoveryFile, EveryTextAndPathComesBackAsWritten)
{
    const RecoveryContent content = sample();
    const std::string bytes = recoveryBytes(content);
    // One line per entry: nothing written can break the file's own lines.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3 + 6 + 1);
    const auto parsed = parseRecovery(bytes);
    // Stops here if nothing was parsed, because the checks below read through the result.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->documentPath, content.documentPath);
    EXPECT_EQ(parsed->source, content.source);
    ASSERT_EQ(parsed->lines.size(), content.lines.size());
    for (std::size_t i = 0; i < content.lines.size(); ++i) {
        EXPECT_EQ(parsed->lines[i].index, content.lines[i].index);
        EXPECT_TRUE(parsed->lines[i].text == content.lines[i].text) << "line " << i;
    }
}

// Fixes the bytes of the file, which a round trip alone would not: if writer and reader changed
// together, files already on disk could no longer be read.
TEST(RecoveryFile, TheFormatIsTextOneLineForEachItem)
{
    const RecoveryContent content{
        "/home/anna/German.kvl",
        {{3, u"Xeins"}, {12, u"Xa\\b\x1b"}},
        {"/home/anna/English.kvl", 1234, 1700000000123456789},
    };
    EXPECT_EQ(recoveryBytes(content),
              withClosingLine("Verbalis recovery file 2\n"
                              "document: /home/anna/German.kvl\n"
                              "source: 1234 1700000000123456789 /home/anna/English.kvl\n"
                              "3\tXeins\n"
                              "12\tXa\\\\b\\u001B\n",
                              2));

    // The first form had no source line; its files are still read, with an empty stamp.
    const auto first = parseRecovery(
        withClosingLine("Verbalis recovery file 1\ndocument: /a/German.kvl\n5\tXa\n", 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->source, SourceStamp{});
    EXPECT_EQ(first->lines.at(0).text, u"Xa");
}

// Any single fault must make the whole file unreadable, with no partial result. The first cases
// damage the bytes and leave the checksum as it was; the sealed ones have a correct checksum and
// are wrong only in structure.
TEST(RecoveryFile, DamagedFilesAreRefusedWhole)
{
    const std::string good = recoveryBytes(sample());
    const std::string header = "Verbalis recovery file 1\ndocument: /a/German.kvl\n";
    const std::string header2 = "Verbalis recovery file 2\ndocument: /a/German.kvl\n";
    struct Case {
        const char *name;
        std::string bytes;
    };
    std::string flipped = good;
    // Turns Xplain into XPlain. The line is still well formed, so only the checksum can tell.
    flipped[good.find("plain")] = 'P';
    // Faults in the entries use the first form's header, which has no source line, so that nothing
    // but the entry can be the cause. Faults in the stamp use the second form's.
    const Case cases[] = {
        {"empty", ""},
        {"cut inside a line", good.substr(0, good.size() / 2)},
        {"cut before the closing line", good.substr(0, good.find("end: "))},
        {"without the last line end", good.substr(0, good.size() - 1)},
        {"one byte changed", flipped},
        {"line added after the end", good + "3\tXmore\n"},
        {"another program's file", "[Form]\nLeft=1\n"},
        {"count does not match", withClosingLine(header + "1\tXa\n", 2)},
        {"indexes out of order", withClosingLine(header + "5\tXa\n2\tXb\n", 2)},
        {"index twice", withClosingLine(header + "5\tXa\n5\tXb\n", 2)},
        {"negative index", withClosingLine(header + "-1\tXa\n", 1)},
        {"index too large", withClosingLine(header + "99999999999\tXa\n", 1)},
        {"no tab", withClosingLine(header + "5 Xa\n", 1)},
        {"bad escape", withClosingLine(header + "5\tX\\q\n", 1)},
        {"short escape", withClosingLine(header + "5\tX\\u12\n", 1)},
        {"raw control character", withClosingLine(header + "5\tX\ra\n", 1)},
        {"invalid UTF-8", withClosingLine(header + "5\tX\xC3(\n", 1)},
        {"encoded surrogate", withClosingLine(header + "5\tX\xED\xA0\x80\n", 1)},
        {"no document line", withClosingLine("Verbalis recovery file 1\n5\tXa\n", 1)},
        {"empty document path", withClosingLine("Verbalis recovery file 1\ndocument: \n", 0)},
        {"no source line", withClosingLine("Verbalis recovery file 2\ndocument: /a\n5\tXa\n", 1)},
        {"source line first",
         withClosingLine("Verbalis recovery file 2\nsource: 1 2 /s\ndocument: /a\n", 0)},
        {"source without its time", withClosingLine(header2 + "source: 1 /s\n", 0)},
        {"source size not a number", withClosingLine(header2 + "source: x 2 /s\n", 0)},
        {"source size negative", withClosingLine(header2 + "source: -1 2 /s\n", 0)},
        {"source time too large",
         withClosingLine(header2 + "source: 1 99999999999999999999 /s\n", 0)},
        {"source path badly escaped", withClosingLine(header2 + "source: 1 2 /s\\q\n", 0)},
        {"a later form", withClosingLine("Verbalis recovery file 3\ndocument: /a\n", 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseRecovery(c.bytes));
    }
    // The same helper does make a file that is accepted.
    const auto sealed = parseRecovery(withClosingLine(header2 + "source: 0 -2 \n5\tXa\n", 1));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->source, (SourceStamp{"", 0, -2}));
    EXPECT_EQ(sealed->lines.at(0).text, u"Xa");
}

TEST(RecoveryFile, ALineThatWouldEndALineOrTheTextDamagesTheFile)
{
    // Applied, such a line would shift every later line when the destination is saved.
    const std::string headers[] = {
        "Verbalis recovery file 1\ndocument: /a/German.kvl\n",
        "Verbalis recovery file 2\ndocument: /a/German.kvl\nsource: 1 2 /a/English.kvl\n"};
    // Six raw and seven escaped spellings. The escapes are well formed, so they must be refused
    // for the character they stand for and not for their syntax.
    const std::string inside[] = {
        // As they are: UTF-8 or a raw control byte.
        "\r", "\v", "\f", std::string(1, '\0'), "\xE2\x80\xA8", "\xE2\x80\xA9",
        // Escaped, in either case.
        "\\u000A", "\\u000b", "\\u000C", "\\u000d", "\\u2028", "\\u2029", "\\u0000"};
    for (const std::string &header : headers) {
        // The same line without the inserted character is accepted, so a refusal below can only
        // come from that character.
        ASSERT_TRUE(parseRecovery(withClosingLine(header + "5\tXab\n", 1)));
        for (const std::string &unit : inside) {
            SCOPED_TRACE(header + unit);
            EXPECT_FALSE(parseRecovery(withClosingLine(header + "5\tXa" + unit + "b\n", 1)));
        }
    }
}

// The name keeps the document's file name for people to recognise, while the rest depends on the
// whole path: two files called German.kvl in different folders must not share a recovery file.
TEST(RecoveryFile, NamesTellDocumentsApartAndStayUsable)
{
    const std::string a = recoveryFileName("/home/anna/de/German.kvl");
    EXPECT_TRUE(a.starts_with("German.kvl-")) << a;
    EXPECT_TRUE(a.ends_with(".recovery")) << a;
    EXPECT_EQ(a, recoveryFileName("/home/anna/de/German.kvl"));
    EXPECT_NE(a, recoveryFileName("/home/anna/at/German.kvl"));

    const std::string hidden = recoveryFileName("/x/.kvl");
    // A name that began with a dot would be a hidden file.
    EXPECT_EQ(hidden.front(), '_');
    const std::string longName = recoveryFileName("/x/" + std::string(300, 'n') + ".kvl");
    // File systems commonly allow 255 bytes for a name, so a document name of 304 characters has
    // to be shortened.
    EXPECT_LT(longName.size(), 255u);
    EXPECT_EQ(recoveryFolderIn("/home/anna/.local/share"),
              "/home/anna/.local/share/Verbalis/recovery");
    // No data folder gives no recovery folder, rather than a path that starts at the root.
    EXPECT_EQ(recoveryFolderIn(""), "");
}

TEST(RecoveryFile, WritingCreatesAPrivateFolderAndReadingReportsWhatItFound)
{
    TempDir dir;
    const std::string path = dir.file("data/Verbalis/recovery/German.kvl-1.recovery");
    // None of the folders exists yet, and that too counts as a missing file, not as an error.
    EXPECT_EQ(readRecoveryFile(path, Unlimited).status, RecoveryFileStatus::Missing);

    writeRecoveryFile(path, sample());
    struct stat info;
    ASSERT_EQ(stat(dir.file("data/Verbalis/recovery").c_str(), &info), 0);
    // Only the owner may enter or list the folder that writing has just made.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const RecoveryFileState state = readRecoveryFile(path, Unlimited);
    EXPECT_EQ(state.status, RecoveryFileStatus::Found);
    ASSERT_TRUE(state.content);
    EXPECT_EQ(state.content->lines.size(), 6u);
    EXPECT_EQ(state.modified, fileModifiedTime(path));

    test::writeFile(path, "damaged");
    const RecoveryFileState damaged = readRecoveryFile(path, Unlimited);
    EXPECT_EQ(damaged.status, RecoveryFileStatus::Damaged);
    // A damaged file gives its status but no content, so a caller cannot apply half of it.
    EXPECT_FALSE(damaged.content);
}

TEST(RecoveryFile, TheSourceStampIsTheFilesPathSizeAndTimeToTheNanosecond)
{
    TempDir dir;
    const std::string path = dir.file("English.kvl");
    test::writeFile(path, "12345");
    // The two entries are access and modification time. The expected stamp is 1700000000 seconds
    // times 1000000000 plus 123456789.
    const struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(sourceStampOf(path), (SourceStamp{path, 5, 1700000000123456789}));
    // Beyond the year 2262 nanoseconds no longer fit: such a time stands at the largest.
    const struct timespec far[2] = {{40000000000, 1}, {40000000000, 1}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), far, 0), 0);
    EXPECT_EQ(sourceStampOf(path)->modifiedNs, INT64_MAX);
    EXPECT_EQ(sourceStampOf(dir.file("missing.kvl")), std::nullopt);
}

// Ties the computed limit to what the writer can really produce. If it were too low, a reader
// using it would refuse a genuine file; the second bound keeps it from being needlessly high.
TEST(RecoveryFile, NoFileOfTheLinesAllowedIsLargerThanTheirLimit)
{
    // The longest form of everything: the largest indexes, every unit escaped, paths of control
    // bytes as long as the system allows, the largest numbers in the stamp.
    const std::string path(PATH_MAX - 1, '\x01');
    const std::u16string five(5, u'\x7f');
    RecoveryContent content{path,
                            {{INT_MAX - 2, five}, {INT_MAX - 1, u""}, {INT_MAX, five}},
                            {path, UINT64_MAX, INT64_MIN}};
    // Three lines with ten units of text between them: five, none and five.
    const std::uint64_t limit = largestRecoveryBytes(3, 10);
    EXPECT_LE(recoveryBytes(content).size(), limit);
    // Close to it: only the count's digits are allowed for but not used.
    EXPECT_GE(recoveryBytes(content).size() + 19, limit);
    // Limits too large to count stop at the largest number.
    EXPECT_EQ(largestRecoveryBytes(UINT64_MAX, UINT64_MAX), UINT64_MAX);
}

// Writing must fail with an Error and leave nothing behind when someone besides the user could
// change the folder or decide where it leads.
TEST(RecoveryFile, NeverWrittenIntoAFolderSomeoneElseControls)
{
    struct Case {
        const char *name;
        mode_t mode;
        bool link;    // the recovery folder is a link to a folder of that mode
        bool foreign; // the folder belongs to "nobody" (only root can give one away)
    };
    const Case cases[] = {
        {"the group may write", 0770, false, false},
        {"others may write", 0703, false, false},
        {"a link to a private folder", 0700, true, false},
        {"another user's", 0700, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only root can give a folder away, so other users skip this case.
        if (c.foreign && geteuid() != 0)
            continue;
        TempDir dir;
        const std::string folder = dir.file("recovery");
        // The folder whose mode and owner are set. It is the recovery folder itself or, in the
        // link case, the one the link leads to.
        const std::string real = c.link ? dir.file("elsewhere") : folder;
        fs::create_directory(real);
        // Set separately, because the mode of a new folder is cut down by the process's umask and
        // 0770 might not come out as asked.
        ASSERT_EQ(chmod(real.c_str(), c.mode), 0);
        if (c.link)
            fs::create_directory_symlink(real, folder);
        if (c.foreign) {
            ASSERT_EQ(chown(real.c_str(), 65534, 65534), 0);
        }
        try {
            writeRecoveryFile(folder + "/German.kvl-1.recovery", sample());
            // Reached only when the write did not throw. It records a failure without throwing, so
            // the handler below does not take it for the expected error.
            ADD_FAILURE() << "written";
        } catch (const Error &error) {
            // The message must name the folder, so that the user can find out which one was
            // refused.
            EXPECT_NE(error.text().find(folder), std::string::npos) << error.text();
        }
        // Looks in the real folder, so a file written through the link would be noticed too.
        EXPECT_TRUE(fs::is_empty(real));
    }
}

// Writing must replace the link itself. Following it would overwrite the file it points to or, for
// a link that leads nowhere, create that file.
TEST(RecoveryFile, ALinkInTheFilesPlaceIsReplacedAndItsTargetLeftAlone)
{
    TempDir dir;
    const std::string folder = dir.file("recovery");
    const std::string path = folder + "/German.kvl-1.recovery";
    test::writeFile(dir.file("precious"), "keep");
    // The targets are relative to the recovery folder, so they lead to names directly in the
    // temporary folder.
    for (const char *target : {"../precious", "../not-there"}) {
        SCOPED_TRACE(target);
        writeRecoveryFile(folder + "/other.recovery", sample()); // makes the folder
        // Clears the file left by the first round, because a link cannot be created over an
        // existing name. In the first round there is nothing to remove.
        fs::remove(path);
        fs::create_symlink(target, path);
        writeRecoveryFile(path, sample());
        EXPECT_EQ(test::readFile(dir.file("precious")), "keep");
        EXPECT_FALSE(fs::exists(dir.file("not-there")));
        struct stat info;
        // lstat looks at the name itself; stat would follow a link and report a regular file even
        // if the link were still there.
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_TRUE(parseRecovery(test::readFile(path)));
    }
}

// Each kind of thing that may stand in the file's place must give its own status, and content
// comes only with Found.
TEST(RecoveryFile, ReadingTellsWhatItFoundAndTrustsOnlyTheUsersOwnRegularFiles)
{
    TempDir dir;
    const std::string good = dir.file("good.recovery");
    const std::string bytes = recoveryBytes(sample());
    test::writeFile(good, bytes);
    test::writeFile(dir.file("damaged.recovery"), "damaged");
    // Opening a pipe for reading normally waits for a writer, so a reader that did not guard
    // against it would hang here.
    ASSERT_EQ(mkfifo(dir.file("pipe.recovery").c_str(), 0600), 0); // must not be waited on
    fs::create_directory(dir.file("folder.recovery"));
    // The link leads to a good file of the user's own, so the refusal can only be for the link
    // itself.
    fs::create_symlink(good, dir.file("link.recovery"));
    // Nobody may read it; as root the read below runs as "nobody" for that.
    fs::copy_file(good, dir.file("locked.recovery"));
    ASSERT_EQ(chmod(dir.file("locked.recovery").c_str(), 0), 0);
    fs::copy_file(good, dir.file("foreign.recovery"));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(dir.file("foreign.recovery").c_str(), 65534, 65534), 0);
    }

    struct Case {
        const char *file;
        std::uint64_t maxBytes;
        RecoveryFileStatus expected;
    };
    // The limit is inclusive: a file of exactly that many bytes is read, and one byte less makes
    // it too large. Without root the foreign copy still belongs to the user, so it is expected to
    // be read.
    const Case cases[] = {
        {"missing.recovery", Unlimited, RecoveryFileStatus::Missing},
        {"good.recovery", bytes.size(), RecoveryFileStatus::Found},
        {"good.recovery", bytes.size() - 1, RecoveryFileStatus::TooLarge},
        {"damaged.recovery", Unlimited, RecoveryFileStatus::Damaged},
        {"pipe.recovery", Unlimited, RecoveryFileStatus::NotRegular},
        {"folder.recovery", Unlimited, RecoveryFileStatus::NotRegular},
        {"link.recovery", Unlimited, RecoveryFileStatus::NotRegular},
        {"locked.recovery", Unlimited, RecoveryFileStatus::Unreadable},
        {"foreign.recovery", Unlimited,
         root ? RecoveryFileStatus::ForeignOwner : RecoveryFileStatus::Found},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        // Read in a child process, because root, which is not held by the mode, would find the
        // file readable here. Only the status comes back as a number, so the checks on content and
        // time are left out.
        if (c.expected == RecoveryFileStatus::Unreadable) {
            const int status = test::runInChild(
                [&] { return int(readRecoveryFile(path, c.maxBytes).status); }, true);
            EXPECT_EQ(status, int(c.expected));
            continue;
        }
        const RecoveryFileState state = readRecoveryFile(path, c.maxBytes);
        EXPECT_EQ(state.status, c.expected);
        EXPECT_EQ(state.content.has_value(), c.expected == RecoveryFileStatus::Found);
        struct stat info;
        // The time is reported for refused files as well. lstat gives the link's own time rather
        // than its target's, and the missing file fails here and is passed over.
        if (lstat(path.c_str(), &info) == 0) {
            EXPECT_EQ(state.modified.time_since_epoch(),
                      std::chrono::seconds(info.st_mtim.tv_sec) +
                          std::chrono::nanoseconds(info.st_mtim.tv_nsec));
        }
    }
}

} // namespace
