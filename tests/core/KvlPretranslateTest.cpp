// kvl pretranslate from the outside: the user's memory, the files written, the summary, the
// languages and the errors.
#include "TestFiles.h"

#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace verbalis;
using verbalis::test::CommandRun;
using verbalis::test::readFile;
using verbalis::test::runCommand;
using verbalis::test::TempDir;
using verbalis::test::utf16le;
using verbalis::test::writeFile;

namespace
{

// A memory in a data folder of its own, and an English source with a German destination.
struct PretranslateFiles {
    // The data folder lies in here too, and kvl() points XDG_DATA_HOME at it, so the runs do not
    // use the memory of whoever starts the tests.
    TempDir dir;
    PretranslateFiles()
    {
        std::filesystem::create_directories(dir.file("data/Verbalis"));
        // The store is a local: it is destroyed when the constructor ends, before any test starts
        // kvl on the same file.
        SqliteMemoryStore store(dir.file("data/Verbalis/memory.sqlite"));
        store.add({{"en", "de", u"Open file", u"Datei öffnen", "de.kvl", 10, 1000, 1000},
                   {"en", "de", u"Save the current file", u"Aktuelle Datei speichern", "de.kvl", 11,
                    1000, 1000}});
        write("English.kvl", u"ASave the current file now\u2028AOpen file\u2028AClose");
        // The two bare markers are entries still to be filled. The third already has text, which a
        // run must leave as it is.
        write("German.kvl", u"A\u2028A\u2028ASchließen");
    }
    void write(const std::string &name, std::u16string_view entries)
    {
        writeFile(dir.file(name), expected(entries));
    }
    CommandRun kvl(const std::string &options, const std::string &source = "English.kvl",
                   const std::string &dest = "German.kvl")
    {
        // A shell parses this line, so one options string may hold several options and an empty
        // one adds no argument. The output is out.kvl in every call: a later run replaces an
        // earlier result, and a test that expects no output must first be sure that none is left.
        return runCommand("XDG_DATA_HOME=" + dir.file("data") + " " + VERBALIS_KVL +
                          " pretranslate " + options + " " + dir.file(source) + " " +
                          dir.file(dest) + " " + dir.file("out.kvl"));
    }
    // A UTF-16 language file: ten header lines, then the entries.
    static std::string expected(std::u16string_view entries)
    {
        std::u16string text;
        for (int i = 0; i < 10; ++i)
            text += u"Ahead\u2028";
        return utf16le(text + std::u16string(entries));
    }
};

} // namespace

TEST(KvlPretranslate, FillsFromTheUsersMemoryByMinimumScore)
{
    PretranslateFiles f;
    CommandRun run = f.kvl("");
    EXPECT_EQ(run.status, 0) << run.out;
    // "Save the current file" is only close to "Save the current file now", and without --min that
    // is not enough: entry 10 keeps its bare marker.
    EXPECT_EQ(run.out, "filled: 1 (exact: 1, needs review: 0)\n");
    EXPECT_EQ(readFile(f.dir.file("out.kvl")), f.expected(u"A\u2028ADatei öffnen\u2028ASchließen"));

    // The lesser match needs review: its marker lies below the source's.
    run = f.kvl("--min=80");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "filled: 2 (exact: 1, needs review: 1)\n");
    // "@" is U+0040, one below the "A" (U+0041) of the source line, and that difference alone
    // marks the entry for review.
    EXPECT_EQ(readFile(f.dir.file("out.kvl")),
              f.expected(u"@Aktuelle Datei speichern\u2028ADatei öffnen\u2028ASchließen"));

    // Files that do not tell their languages take the options'.
    std::filesystem::copy_file(f.dir.file("English.kvl"), f.dir.file("a.kvl"));
    std::filesystem::copy_file(f.dir.file("German.kvl"), f.dir.file("b.kvl"));
    run = f.kvl("--source-lang EN --target-lang de", "a.kvl", "b.kvl");
    EXPECT_EQ(run.out, "filled: 1 (exact: 1, needs review: 0)\n");
    // The units are stored under plain en and de, so a region in the options must not keep them
    // from matching.
    run = f.kvl("--source-lang en-GB --target-lang de-AT", "a.kvl", "b.kvl");
    EXPECT_EQ(run.out, "filled: 1 (exact: 1, needs review: 0)\n");
    // With no unit for the pair the run fills nothing and adds a line with the pair the memory
    // does hold, so a wrong language option can be told from a memory without matches.
    run = f.kvl("--source-lang en --target-lang fr", "a.kvl", "b.kvl");
    EXPECT_EQ(run.out, "filled: 0 (exact: 0, needs review: 0)\n"
                       "kvl: en → fr: none; the memory holds en → de: 2 units\n");

    // --memory names another memory, and only that one is asked.
    SqliteMemoryStore(f.dir.file("team.sqlite"))
        .add({{"en", "de", u"Close", u"Zumachen", "de.kvl", 12, 1000, 1000}});
    // All three entries are empty now. "Open file" is in the user's memory but not in team.sqlite,
    // so if both were asked the count would be 2.
    f.write("German.kvl", u"A\u2028A\u2028A");
    run = f.kvl("--memory " + f.dir.file("team.sqlite"));
    EXPECT_EQ(run.out, "filled: 1 (exact: 1, needs review: 0)\n");
    EXPECT_EQ(readFile(f.dir.file("out.kvl")), f.expected(u"A\u2028A\u2028AZumachen"));
}

// Exact matches that disagree, and with --review-exact every exact match, are filled for review;
// among those that disagree the one of DEST's folder comes first.
TEST(KvlPretranslate, ExactFillsForReview)
{
    PretranslateFiles f;
    // The unit from elsewhere is added first and has the larger last number, 9000 against 1000, so
    // neither of these can be what puts "Schließen" in front.
    SqliteMemoryStore(f.dir.file("data/Verbalis/memory.sqlite"))
        .add({{"en", "de", u"Close", u"Zumachen", "/elsewhere/German.kvl", 12, 1000, 9000},
              {"en", "de", u"Close", u"Schließen", f.dir.file("German.kvl"), 12, 1000, 1000}});
    f.write("German.kvl", u"A\u2028A\u2028A");
    CommandRun run = f.kvl("");
    EXPECT_EQ(run.status, 0) << run.out;
    // "Open file" has one translation and counts as exact; "Close" has two and goes to review. The
    // last number is a part of the review count, not an addition to it: 1 + 1 = 2 filled.
    EXPECT_EQ(run.out, "filled: 2 (exact: 1, needs review: 1, of them exact: 1)\n");
    EXPECT_EQ(readFile(f.dir.file("out.kvl")), f.expected(u"A\u2028ADatei öffnen\u2028@Schließen"));

    run = f.kvl("--review-exact");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "filled: 2 (exact: 0, needs review: 2, of them exact: 2)\n");
    EXPECT_EQ(readFile(f.dir.file("out.kvl")), f.expected(u"A\u2028@Datei öffnen\u2028@Schließen"));
}

TEST(KvlPretranslate, ErrorsWriteNothing)
{
    // The message is a fragment looked for anywhere in the output. Status 2 stands for a wrong
    // command line, 1 for a file or memory that cannot be used.
    struct Case {
        std::string options, source, dest;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"--min 101", "English.kvl", "German.kvl", 2, "--min is a score from 0 to 100"},
        {"--min", "English.kvl", "German.kvl", 2, "--min is a score from 0 to 100"},
        {"--min x", "English.kvl", "German.kvl", 2, "not \"x\""},
        {"--format po", "English.kvl", "German.kvl", 2, "takes no --format"},
        {"--source-lang en", "English.kvl", "b.kvl", 2, "give --target-lang"},
        {"", "English.kvl", "missing.kvl", 1, "missing.kvl"},
        {"--memory typo.sqlite", "English.kvl", "German.kvl", 1,
         "The translation memory \"typo.sqlite\" does not exist."},
    };
    PretranslateFiles f;
    // The copy's name tells no language, which is what makes --source-lang without --target-lang
    // an error.
    std::filesystem::copy_file(f.dir.file("German.kvl"), f.dir.file("b.kvl"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options + " " + c.dest);
        const CommandRun run = f.kvl(c.options, c.source, c.dest);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // No run before this loop has written out.kvl, so its absence proves something for each
        // case.
        EXPECT_FALSE(std::filesystem::exists(f.dir.file("out.kvl")));
    }
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("typo.sqlite")));

    // What an ANSI destination cannot hold is written only when asked to.
    SqliteMemoryStore({f.dir.file("data/Verbalis/memory.sqlite")})
        .add({{"en", "de", u"Print", u"Печать", "", -1, 1000, 1000}});
    f.write("src.kvl", u"APrint");
    // The destination has one line against the source's eleven, so the entry to be filled lies
    // beyond its end.
    writeFile(f.dir.file("ansi.kvl"), "A\r\n");
    const std::string ansi = "--code-page 1252 --source-lang en --target-lang de ";
    CommandRun lossy = f.kvl(ansi, "src.kvl", "ansi.kvl");
    EXPECT_EQ(lossy.status, 1);
    // The 6 are the letters of "Печать", none of which code page 1252 has.
    EXPECT_NE(lossy.out.find("6 characters cannot be stored in code page 1252"), std::string::npos)
        << lossy.out;
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("out.kvl")));
    lossy = f.kvl(ansi + "--replace-unstorable", "src.kvl", "ansi.kvl");
    EXPECT_EQ(lossy.status, 0) << lossy.out;
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("out.kvl")));
    // The result of the successful run has to go, or the last check of this test would find it.
    std::filesystem::remove(f.dir.file("out.kvl"));

    // A damaged memory is named in the error.
    writeFile(f.dir.file("data/Verbalis/memory.sqlite"), std::string(4096, 'x'));
    // A SQLite database begins with a fixed header text, which a file of 4096 "x" does not have,
    // so it exists but cannot be read as a memory.
    const CommandRun run = f.kvl("");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("memory.sqlite"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("out.kvl")));
}

TEST(KvlPretranslate, RefusesToWriteOverItsInputs)
{
    PretranslateFiles f;
    // A hard link is the same file under an unrelated name, so comparing paths, even resolved
    // ones, would not notice it.
    std::filesystem::create_hard_link(f.dir.file("English.kvl"), f.dir.file("other-name.kvl"));
    const std::string source = readFile(f.dir.file("English.kvl"));
    const std::string dest = readFile(f.dir.file("German.kvl"));
    const struct {
        std::string out, input;
    } cases[] = {
        {"English.kvl", "English.kvl"},
        {"German.kvl", "German.kvl"},
        {"./German.kvl", "German.kvl"},
        {"other-name.kvl", "English.kvl"}, // a second name of the source
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out);
        // Running inside the folder lets the paths be relative, so "./German.kvl" and "German.kvl"
        // differ as text while naming one file.
        const CommandRun run =
            runCommand("cd " + f.dir.path() + " && XDG_DATA_HOME=data " + VERBALIS_KVL +
                       " pretranslate English.kvl German.kvl " + c.out);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.out.find("is the input file " + c.input), std::string::npos) << run.out;
        // Both inputs are compared after each case, since a refusal that came after opening the
        // output would already have emptied one.
        EXPECT_EQ(readFile(f.dir.file("English.kvl")), source);
        EXPECT_EQ(readFile(f.dir.file("German.kvl")), dest);
    }
}
