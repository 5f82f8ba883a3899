// The kvl command-line tool: outputs, exit codes and error texts.
#include "PageCharacters.h"
#include "TestFiles.h"

#include "document/CodePage.h"
#include "document/Normalization.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <cstdio>
#include <sys/wait.h>

using verbalis::test::characters;
using verbalis::test::readFile;
using verbalis::test::TempDir;
using verbalis::test::utf16le;
using verbalis::test::writeFile;

namespace
{

using KvlRun = verbalis::test::SplitRun;

KvlRun runKvl(const std::string &arguments, const TempDir &dir)
{
    // Standard error goes through stderr.txt in the test's folder and comes back apart from
    // standard output, so a test can require that either of them is empty. Arguments are split at
    // spaces, as on a command line.
    return verbalis::test::runCommandSplit(std::string(VERBALIS_KVL) + " " + arguments,
                                           dir.file("stderr.txt"));
}

// A UTF-16 line file of the given lines.
std::string file(std::initializer_list<const char16_t *> lines)
{
    // A separator goes in front of a line once there is text, so the first line must not be empty:
    // it would leave no trace and shift the numbers of those after it. Empty lines further on are
    // kept: "A", "", "B" gives two separators in a row.
    std::u16string text;
    for (const char16_t *line : lines)
        text += std::u16string(text.empty() ? u"" : u"\u2028") + line;
    return utf16le(text);
}

} // namespace

TEST(KvlTool, DumpEscapesWhatATerminalCannotShow)
{
    TempDir dir;
    writeFile(dir.file("a.kvl"),
              utf16le(u"Ahello\u2028B\tx\\y\u0085\u007F\u2028\u2028Z\U0001F600\xD800!"));
    KvlRun run = runKvl("dump " + dir.file("a.kvl"), dir);
    EXPECT_EQ(run.status, 0);
    // A backslash is doubled so that a real one cannot be taken for the start of an escape. The
    // surrogate pair is a valid character and comes out as four bytes of UTF-8; the lone D800 has
    // no UTF-8 form and has to be escaped.
    EXPECT_EQ(run.out, "0\tAhello\n"
                       "1\tB\\u0009x\\\\y\\u0085\\u007F\n"
                       "2\t\n"
                       "3\tZ\xF0\x9F\x98\x80\\uD800!\n"
                       "format: UTF-16\tlines: 4\n");
}

TEST(KvlTool, DumpNamesTheAnsiCodePage)
{
    TempDir dir;
    writeFile(dir.file("a.kvl"), "Za\xBF\xF3\xB3\r\n");
    KvlRun run = runKvl("dump --code-page 1250 " + dir.file("a.kvl"), dir);
    EXPECT_EQ(run.status, 0);
    // BF, F3 and B3 are ż, ó and ł in code page 1250, printed as two bytes of UTF-8 each. The
    // closing CR LF ends the only line and does not start a second.
    EXPECT_EQ(run.out, "0\tZa\xC5\xBC\xC3\xB3\xC5\x82\nformat: ANSI 1250\tlines: 1\n");
}

TEST(KvlTool, ResaveWritesWhatTheEditorWouldSave)
{
    TempDir dir;
    // The text holds zero bytes, at which a plain literal would be cut off, so its length is
    // given: a big-endian mark, "A", CR, LF and "B", two bytes each.
    writeFile(dir.file("in.kvl"), std::string("\xFE\xFF\x00\x41\x00\x0D\x00\x0A\x00\x42", 10));
    KvlRun run = runKvl("resave " + dir.file("in.kvl") + " " + dir.file("out.kvl"), dir);
    EXPECT_EQ(run.status, 0);
    // The output is little-endian with its own mark, and the CR LF pair has become the single
    // separator U+2028: 8 bytes instead of 10.
    EXPECT_EQ(readFile(dir.file("out.kvl")), std::string("\xFF\xFE\x41\x00\x28\x20\x42\x00", 8));

    writeFile(dir.file("ansi.kvl"), "one\ntwo\n\n");
    run = runKvl("resave " + dir.file("ansi.kvl") + " " + dir.file("ansi-out.kvl"), dir);
    EXPECT_EQ(run.status, 0);
    // Each line feed becomes CR LF, and the blank line at the end is kept.
    EXPECT_EQ(readFile(dir.file("ansi-out.kvl")), "one\r\ntwo\r\n\r\n");
}

// A file nobody edited, in every code page: every character of the page one a line (but those
// whose normal form the page also holds, which normalisation makes one text), then text with
// marks as a program of that page writes it. Resaving gives back the very bytes; dump still
// shows the lines in their normal form.
TEST(KvlTool, ResaveGivesBackTheBytesOfAnUntouchedAnsiFile)
{
    // In 1258 and 1255 a letter and its mark are separate bytes that normalisation joins into one
    // character. In 932 the bytes 81 F0 are the angstrom sign, whose normal form is another
    // character. Encoding the normalised text afresh would not be sure to give these bytes back.
    const std::vector<std::pair<int, std::string>> textWithMarks = {
        {1258, "Ti\xea\xecng Vi\xea\xf2t c\xf3 d\xe2\xecu"},
        {1255, "\xe9\xc4\xf9"},
        {932, "\x81\xf0 = 0.1 nm"},
    };
    TempDir dir;
    for (const int number : verbalis::CodePage::supported()) {
        const verbalis::CodePage &page = *verbalis::CodePage::find(number);
        std::string bytes;
        for (const verbalis::test::PageCharacter &character : characters(page)) {
            const std::u16string normal = verbalis::normalized(std::u16string(1, character.unit));
            // A character is left out when its normal form is one other character that survives
            // the way into the page and back. Two byte sequences then stand for the same text, and
            // the text alone cannot tell which of them the file had.
            if (normal.size() == 1 && normal[0] != character.unit &&
                page.toUtf16(page.fromUtf16(normal)) == normal)
                continue;
            // One character a line keeps a mark from joining the letter before it.
            bytes += character.bytes + "\r\n";
        }
        for (const auto &[textPage, text] : textWithMarks) {
            if (textPage == number)
                bytes += text + "\r\n";
        }
        writeFile(dir.file("in.kvl"), bytes);
        const std::string option = " --code-page " + std::to_string(number) + " ";
        KvlRun run =
            runKvl("resave" + option + dir.file("in.kvl") + " " + dir.file("out.kvl"), dir);
        EXPECT_EQ(run.status, 0) << number;
        EXPECT_EQ(run.err, "") << number;
        // EXPECT_TRUE on the comparison reports only the page number on failure, not the bytes of
        // a whole code page.
        EXPECT_TRUE(readFile(dir.file("out.kvl")) == bytes) << number;
    }

    writeFile(dir.file("vi.kvl"), "Ti\xea\xecng Vi\xea\xf2t\r\n");
    KvlRun run = runKvl("dump --code-page 1258 " + dir.file("vi.kvl"), dir);
    // EA is ê; with the mark EC it shows as the one character U+1EBF, with the mark F2 as U+1EC7.
    EXPECT_EQ(run.out, "0\tTi\u1ebfng Vi\u1ec7t\nformat: ANSI 1258\tlines: 1\n");
    writeFile(dir.file("he.kvl"), "\xe9\xc4\r\n");
    run = runKvl("dump --code-page 1255 " + dir.file("he.kvl"), dir);
    EXPECT_EQ(run.out, "0\t\ufb1d\nformat: ANSI 1255\tlines: 1\n");
    writeFile(dir.file("ja.kvl"), "\x81\xf0\r\n");
    run = runKvl("dump --code-page 932 " + dir.file("ja.kvl"), dir);
    EXPECT_EQ(run.out, "0\t\u00c5\nformat: ANSI 932\tlines: 1\n");
}

TEST(KvlTool, StatsCountsEntriesAndTranslations)
{
    TempDir dir;
    std::u16string source, dest;
    // Lines 0-9 are headers; 10: translated, 11: marker below the source's, 12: no source text
    // (its destination's text counts for nothing, as in the status bar), 13, 15: untranslated
    // (destination shorter than the source list), 14: empty source.
    const char16_t *sourceLines[] = {u"A0", u"A1",        u"A2", u"A3",      u"A4",   u"A5",
                                     u"A6", u"A7",        u"A8", u"A9",      u"Bten", u"Beleven",
                                     u"A",  u"Athirteen", u"",   u"Afifteen"};
    const char16_t *destLines[] = {u"A0", u"", u"", u"",      u"",     u"",  u"",
                                   u"",   u"", u"", u"Bzehn", u"Aelf", u"Ax"};
    for (const char16_t *line : sourceLines)
        source += std::u16string(source.empty() ? u"" : u"\u2028") + line;
    for (const char16_t *line : destLines)
        dest += std::u16string(dest.empty() ? u"" : u"\u2028") + line;
    writeFile(dir.file("English.kvl"), utf16le(source));
    writeFile(dir.file("German.kvl"), utf16le(dest));
    KvlRun run = runKvl("stats " + dir.file("English.kvl") + " " + dir.file("German.kvl"), dir);
    EXPECT_EQ(run.status, 0);
    // All 16 source lines count as entries, headers included. Text is missing in 12 and 14, which
    // leaves 14. The ten headers are in neither of the next two counts: of the four others, 10 is
    // translated and 11, 13 and 15 are not.
    EXPECT_EQ(run.out, "entries: 16\nwith text: 14\ntranslated: 1\nuntranslated: 3\nproblems: 0\n");
}

TEST(KvlTool, ErrorsAndUsage)
{
    TempDir dir;
    KvlRun missing = runKvl("dump " + dir.file("missing.kvl"), dir);
    EXPECT_EQ(missing.status, 1);
    // The system error number, 2 for ENOENT on Linux, appears in the German line, and the system's
    // own text follows. The expected text asks strerror for it, so its wording is not fixed here.
    EXPECT_EQ(missing.err, dir.file("missing.kvl") + ": Systemfehler.  Code: 2.\r\n" +
                               std::strerror(ENOENT) + "\n");

    writeFile(dir.file("a.kvl"), "x");
    // The output path is the folder itself, which cannot be opened as a file for writing.
    KvlRun unwritable = runKvl("resave " + dir.file("a.kvl") + " " + dir.path(), dir);
    EXPECT_EQ(unwritable.status, 1);
    // rfind with position 0 matches only at the very start. The system's reason after the fixed
    // words is left open.
    EXPECT_EQ(unwritable.err.rfind("Datei \"" + dir.path() + "\" kann nicht erstellt werden. ", 0),
              0u);

    // In turn: no command, an unknown one, too few files, too many, an unsupported code page and
    // one that is not a number. Status 2 rather than 1 tells these apart from a file that fails to
    // open.
    for (const char *arguments : {"", "frobnicate x", "dump", "dump a b", "--code-page 99 dump x",
                                  "--code-page abc dump x"}) {
        SCOPED_TRACE(arguments);
        KvlRun usage = runKvl(arguments, dir);
        EXPECT_EQ(usage.status, 2);
        EXPECT_NE(usage.err.find("usage: kvl"), std::string::npos);
    }

    KvlRun help = runKvl("--help", dir);
    EXPECT_EQ(help.status, 0);
    // Help that was asked for goes to standard output with status 0, while the usage text after an
    // error goes to standard error.
    EXPECT_EQ(help.out.rfind("usage: kvl", 0), 0u);
}

TEST(KvlTool, CheckListsProblemsInEntryOrderAndFailsOnAny)
{
    TempDir dir;
    writeFile(
        dir.file("English.kvl"),
        file({u"AEnglish", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A&Open %1\u2026",
              u"A%s of %d", u"AFine.", u"AUntranslated:", u"ATotal: %10s", u"A%5d files"}));
    // Entries 14 and 15 change only the width and flags of a conversion: no problem.
    writeFile(dir.file("German.kvl"),
              file({u"ADeutsch", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"A\u00D6ffnen",
                    u"A%d von %s", u"AGut.", u"", u"AGesamt: %-10s", u"A%d Dateien"}));
    // This file ends after entry 10, so the later source entries have no translation, and that
    // alone is not a problem.
    writeFile(dir.file("Good.kvl"), file({u"ADeutsch", u"", u"", u"", u"", u"", u"", u"", u"", u"",
                                          u"A\u00D6&ffnen %1\u2026"}));
    const std::string pair = dir.file("English.kvl") + " " + dir.file("German.kvl");

    KvlRun run = runKvl("check " + pair, dir);
    EXPECT_EQ(run.status, 1);
    // Entry 10 fails three checks and gets a line for each. Entry 11 has the same conversions in
    // another order, which counts because printf takes its arguments by position. Entry 13 has no
    // translation and is not checked, although its source ends in a colon.
    EXPECT_EQ(run.out, "10\tplaceholders\tsource %1, translation none\n"
                       "10\taccelerator\tsource 1, translation 0\n"
                       "10\tpunctuation\tsource \"\xE2\x80\xA6\", translation none\n"
                       "11\tprintf\tsource %s %d, translation %d %s\n"
                       "problems: 4\n");

    run = runKvl("check " + dir.file("English.kvl") + " " + dir.file("Good.kvl"), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "problems: 0\n");

    run = runKvl("stats " + pair, dir);
    // Problems make check fail, but stats only counts them and still ends with 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(run.out.find("untranslated")), "untranslated: 1\nproblems: 4\n");

    EXPECT_EQ(runKvl("check " + dir.file("English.kvl"), dir).status, 2);
    KvlRun missing = runKvl("check " + dir.file("English.kvl") + " " + dir.file("no.kvl"), dir);
    EXPECT_EQ(missing.status, 1);
    // A destination that cannot be read must not leave a "problems: 0" behind, which a caller
    // could take for a result.
    EXPECT_EQ(missing.out, "");
}

TEST(KvlTool, CheckSpellingWithTheDestinationsLanguage)
{
    TempDir dir;
    // The personal dictionary of this test alone.
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    writeFile(dir.file("English.kvl"),
              file({u"AEnglish", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A",
                    u"AOpen file", u"ASave %1", u"AQuit Verbalis", u"AClose"}));
    // Header line 2 names the language; the file's name says nothing.
    writeFile(dir.file("ui.kvl"),
              file({u"ADeutsch", u"", u"Ade-DE", u"", u"", u"", u"", u"", u"", u"",
                    u"ADatei \u00F6ffnen", u"ASpeichrn %1", u"AVerbalis beendn", u"a"}));
    writeFile(dir.file("none.kvl"),
              file({u"ADeutsch", u"", u"A?", u"", u"", u"", u"", u"", u"", u"", u"ADatei"}));
    writeFile(dir.file("French.kvl"),
              file({u"AFran\u00E7ais", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"AOuvrir"}));
    const std::string english = dir.file("English.kvl") + " ";

    KvlRun run = runKvl("check --spelling " + english + dir.file("ui.kvl"), dir);
    EXPECT_EQ(run.status, 1);
    // Entry 10 is spelled correctly. The placeholder %1 is not taken for a word, and "Verbalis",
    // which also stands in the source, is not reported.
    EXPECT_EQ(run.out, "11\tspelling\tSpeichrn\n"
                       "12\tspelling\tbeendn\n"
                       "problems: 2\n");
    // The user's own words are never reported.
    std::filesystem::create_directories(dir.file("data/Verbalis/dictionary"));
    // The file is named after the dictionary it adds to and lies under the XDG_DATA_HOME set
    // above, which kvl inherits from this process.
    writeFile(dir.file("data/Verbalis/dictionary/de_DE.dic"), "Speichrn\n");
    run = runKvl("check --spelling " + english + dir.file("ui.kvl"), dir);
    EXPECT_EQ(run.out, "12\tspelling\tbeendn\nproblems: 1\n");
    // --dictionary overrides the header: English words in a German text.
    run = runKvl("check --spelling --dictionary en_US " + english + dir.file("ui.kvl"), dir);
    EXPECT_EQ(run.status, 1);
    // Only the first line is compared. The literal is split because the "ff" of "öffnen" are hex
    // digits and would be read as part of the \xB6 escape.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "10\tspelling\tDatei, \xC3\xB6"
                                                     "ffnen");

    // No dictionary for the language, or no language at all: an error, exit status 2.
    run = runKvl("check --spelling " + english + dir.file("French.kvl"), dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kvl: No dictionary for fr\n");
    EXPECT_EQ(run.out, "");
    run = runKvl("check --spelling " + english + dir.file("none.kvl"), dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--dictionary"), std::string::npos);
    EXPECT_EQ(
        runKvl("check --spelling --dictionary xx_YY " + english + dir.file("ui.kvl"), dir).err,
        "kvl: No dictionary for xx_YY\n");
    // --dictionary only goes with --spelling, and stats takes no --spelling: both are errors of
    // usage.
    EXPECT_EQ(runKvl("check --dictionary de_DE " + english + dir.file("ui.kvl"), dir).status, 2);
    EXPECT_EQ(runKvl("stats --spelling " + english + dir.file("ui.kvl"), dir).status, 2);

    // Without --spelling nothing is asked of a dictionary.
    run = runKvl("check " + english + dir.file("none.kvl"), dir);
    EXPECT_EQ(run.status, 0);
    // The variable belongs to the whole test process, so without this later tests would run kvl
    // with this test's folder.
    unsetenv("XDG_DATA_HOME");
}

// An entry's checks come before its spelling, entry by entry, and every misspelled word of an
// entry is named once.
TEST(KvlTool, CheckSpellingKeepsEntryOrderBesideTheChecks)
{
    TempDir dir;
    // A data folder of its own again: "Speichrn" is an accepted word in the other test's
    // dictionary and has to be reported here.
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    writeFile(dir.file("English.kvl"), file({u"AEnglish", u"A", u"A", u"A", u"A", u"A", u"A", u"A",
                                             u"A", u"A", u"ASave %1", u"AOpen", u"AQuit"}));
    writeFile(dir.file("ui.kvl"),
              file({u"ADeutsch", u"", u"Ade-DE", u"", u"", u"", u"", u"", u"", u"",
                    u"ASpeichrn Dtei Speichrn", u"A\u00D6ffnen", u"ABeendn %1"}));
    const KvlRun run =
        runKvl("check --spelling " + dir.file("English.kvl") + " " + dir.file("ui.kvl"), dir);
    EXPECT_EQ(run.status, 1);
    // "Speichrn" occurs twice in entry 10 but is listed once, in the order of first appearance.
    // Entry 11 is correct and has no line. The total counts lines, not words: the two words of
    // entry 10 are one problem.
    EXPECT_EQ(run.out, "10\tplaceholders\tsource %1, translation none\n"
                       "10\tspelling\tSpeichrn, Dtei\n"
                       "12\tplaceholders\tsource none, translation %1\n"
                       "12\tspelling\tBeendn\n"
                       "problems: 4\n");
    unsetenv("XDG_DATA_HOME");
}

// Every command takes only the options it lists in the usage text: any other is a usage error
// that names it, whatever command it belongs to, before any file is read.
TEST(KvlTool, ACommandRefusesTheOptionsItDoesNotTake)
{
    TempDir dir;
    // The message is the whole first line of standard error, so a change of wording in kvl has to
    // be made here too.
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"dump --memory m.sqlite a.kvl", "kvl: dump takes no --memory"},
        {"export --format po --replace-unstorable a b c",
         "kvl: export takes no --replace-unstorable"},
        {"import --format po --target-lang de a b c d",
         "kvl: import takes no --source-lang or --target-lang"},
        {"pretranslate --file x a b c", "kvl: pretranslate takes no --file"},
        {"check --spelling=yes a b", "kvl: --spelling takes no value"},
        {"check --spelling --dictionary", "kvl: --dictionary needs a dictionary such as de_DE"},
        {"--frobnicate dump a", "kvl: unknown option --frobnicate"},
        {"memory", "kvl: memory needs a command: add, import, export, suggest, search, stats, "
                   "delete, copy or queue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const KvlRun run = runKvl(c.arguments, dir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
        // The usage text must follow the line that names the mistake, not replace it.
        EXPECT_NE(run.err.find("usage: kvl"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
}
