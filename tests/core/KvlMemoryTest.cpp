// kvl memory from the outside: what goes into the user's memory, what comes out, and the
// errors that leave it as it was.
#include "OddTexts.h"
#include "PostgresTestDatabase.h"
#include "TestFiles.h"

#include "document/Error.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/SqliteMemoryStore.h"
#include "memory/TeamMemoryQueue.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace verbalis;
using verbalis::test::CommandRun;
using verbalis::test::PostgresTestDatabase;
using verbalis::test::postgresTestUrl;
using verbalis::test::readFile;
using verbalis::test::runCommand;
using verbalis::test::TempDir;
using verbalis::test::utf16le;
using verbalis::test::writeFile;

namespace
{

using KvlRun = verbalis::test::SplitRun;

// A folder for the files of a test and, inside it, the data folder that holds the user's memory.
struct MemoryHome {
    // Holds the test's input files and, one level down, the data folder. A file a test writes here
    // by itself is therefore never mistaken for part of the user's memory.
    TempDir dir;

    // The folder is only named here, not created. Tests that plant a file or a link in it before
    // the first run create data()/Verbalis themselves.
    std::string data() const { return dir.file("data"); }
    // The place where a run without --memory is expected to keep its units. Tests put a damaged
    // file or a link at this path, or check that nothing appeared there, so it has to match the
    // program's own default.
    std::string memoryPath() const { return data() + "/Verbalis/memory.sqlite"; }

    // Runs the program through a shell with XDG_DATA_HOME set for that one command, so the memory
    // of whoever runs the tests stays out of it. The arguments are pasted in as they are: a caller
    // has to quote a text with spaces, or a database URL, itself. Exit status, output and error
    // text come back separately.
    KvlRun kvl(const std::string &arguments) const
    {
        return verbalis::test::runCommandSplit("XDG_DATA_HOME='" + data() + "' " + VERBALIS_KVL +
                                                   " " + arguments,
                                               dir.file("stderr.txt"));
    }

    // Runs kvl, expecting success; returns its output.
    std::string ok(const std::string &arguments) const
    {
        // Standard error has to be empty too, so a run that succeeds but prints a note, such as a
        // copy's progress or a newly made memory file, must go through kvl() instead. The checks
        // are EXPECTs: a failing run is reported and the test goes on with whatever output there
        // was.
        const KvlRun run = kvl(arguments);
        EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err;
        EXPECT_EQ(run.err, "") << arguments;
        return run.out;
    }

    // Reads the default memory straight through the store in the test's own process, so what kvl
    // wrote is checked without relying on kvl to print it.
    std::vector<MemoryUnit> units() const { return unitsOf(memoryPath()); }

    // Takes the store as a temporary, so a caller can open it in the argument and have it closed
    // again at the end of the statement, before the next run of kvl needs the file.
    static std::vector<MemoryUnit> unitsOf(MemoryStore &&store)
    {
        std::vector<MemoryUnit> found;
        // Neither a source nor a target language is given, so units of every pair are collected.
        // They stay in the order the store hands them out, which the tests that compare whole
        // vectors depend on.
        store.forEachUnit(std::nullopt, std::nullopt,
                          [&found](const MemoryUnit &unit) { found.push_back(unit); });
        return found;
    }
    static std::vector<MemoryUnit> unitsOf(const std::string &path)
    {
        // Passing a store and not a path selects the overload above, so this call does not
        // recurse.
        return unitsOf(SqliteMemoryStore(path));
    }
};

// A UTF-16 line file: ten header lines ("A" and the header's text), then the entries.
std::string lineFile(const std::u16string &headerLine2,
                     std::initializer_list<const char16_t *> entries)
{
    std::u16string text = u"AHeader";
    for (int i = 1; i < 10; ++i)
        text += u"\u2028" + (i == 2 ? headerLine2 : std::u16string(u"A"));
    // An entry brings its own leading mark: "A" for a translated one, "@" for one that needs
    // review. An empty string gives an empty line, which still takes up an index.
    for (const char16_t *entry : entries)
        text += std::u16string(u"\u2028") + entry;
    return utf16le(text);
}

// English.kvl and German.kvl: four translated entries, one needing review, one untranslated, and
// a translation whose source is empty.
std::string writeDocument(const TempDir &dir)
{
    writeFile(dir.file("English.kvl"),
              lineFile(u"A", {u"AOpen file", u"ASave the current document", u"ADelete 3 files",
                              u"AClose", u"AQuit", u"", u"AName"}));
    writeFile(
        dir.file("German.kvl"),
        lineFile(u"A", {u"ADatei öffnen", u"ADas aktuelle Dokument speichern",
                        u"A3 Dateien löschen", u"@Schließen", u"", u"AWaise", u"AName:\tWert"}));
    // Source first, then destination, as memory add expects them. The German path has to stay
    // last: one test appends to this string to turn only that path into a missing file.
    return dir.file("English.kvl") + " " + dir.file("German.kvl");
}

// Wraps units in a TMX document. The header argument supplies the srclang attribute, and neither
// argument is escaped, so callers write XML entities themselves and can also pass markup or
// deliberately odd units.
std::string tmx(const std::string &header, const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n<header "
           "creationtool=\"t\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"t\" "
           "adminlang=\"en\" datatype=\"plaintext\" " +
           header + "/>\n<body>\n" + body + "</body>\n</tmx>\n";
}

// One unit from English into the target language. The texts go in unescaped, which is what lets a
// test put inline elements such as ph or hi into a segment.
std::string tu(const std::string &source, const std::string &translation,
               const std::string &targetLanguage = "de")
{
    return "<tu><tuv xml:lang=\"en\"><seg>" + source + "</seg></tuv><tuv xml:lang=\"" +
           targetLanguage + "\"><seg>" + translation + "</seg></tuv></tu>\n";
}

} // namespace

// Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed command
// that fails at its work. The rows share one home, so a unit added by any of them would show in
// the count at the end.
TEST(KvlMemory, UsageAndErrors)
{
    MemoryHome home;
    writeFile(home.dir.file("a.kvl"), lineFile(u"A", {u"AOpen"}));
    writeFile(home.dir.file("b.kvl"), lineFile(u"A", {u"AÖffnen"}));
    writeFile(home.dir.file("broken.tmx"), "<tmx version=\"1.4\"><header/><body><tu>");
    const std::string files = home.dir.file("a.kvl") + " " + home.dir.file("b.kvl");
    const struct {
        std::string arguments;
        int status;
        std::string message; // the start of standard error
    } cases[] = {
        {"memory", 2, "kvl: memory needs a command"},
        {"memory forget", 2, "kvl: unknown memory command forget"},
        {"memory add " + home.dir.file("a.kvl"), 2,
         "kvl: memory add takes a source and a destination file"},
        {"memory import", 2, "kvl: memory import takes one TMX file"},
        {"memory import --target-lang de x.tmx", 2,
         "kvl: memory import takes no --source-lang or --target-lang"},
        {"memory stats x", 2, "kvl: memory stats takes no file"},
        {"memory suggest --source-lang en Open", 2,
         "kvl: memory suggest needs --source-lang and --target-lang"},
        {"memory suggest --source-lang en --target-lang de", 2,
         "kvl: memory suggest takes one text"},
        {"memory search --target-lang de Open", 2,
         "kvl: memory search needs --source-lang and --target-lang"},
        {"memory search --source-lang en --target-lang de Open file", 2,
         "kvl: memory search takes one text"},
        {"memory delete --source-lang en --target-lang de --file", 2, "kvl: --file needs a value"},
        {"memory delete --source-lang= --target-lang de", 2, "kvl: --source-lang needs a value"},
        {"memory export --file a.kvl out.tmx", 2, "kvl: memory export takes no --file"},
        {"memory stats --format po", 2, "kvl: kvl memory takes no option --format"},
        {"memory add " + files, 1,
         "kvl: the source language is not known: neither header line 2 of " +
             home.dir.file("a.kvl") + " nor its name tells it; give it with --source-lang\n"},
        {"memory add --source-lang en " + files, 1,
         "kvl: the target language is not known: neither header line 2 of " +
             home.dir.file("b.kvl") + " nor its name tells it; give it with --target-lang\n"},
        {"memory add --source-lang en --target-lang de " + home.dir.file("a.kvl") + " " +
             home.dir.file("missing.kvl"),
         1, home.dir.file("missing.kvl") + ": Systemfehler."},
        {"memory import " + home.dir.file("missing.tmx"), 1, home.dir.file("missing.tmx")},
        {"memory import " + home.dir.file("broken.tmx"), 1, home.dir.file("broken.tmx") + ":1: "},
        {"memory export " + home.dir.file("no/such/folder/out.tmx"), 1, "Datei \""},
        {"memory copy --to b.sqlite", 2, "kvl: memory copy needs --from and --to"},
        {"memory copy --from a.sqlite --to a.sqlite", 2,
         "kvl: memory copy needs two different memories"},
        {"memory copy --memory m.sqlite --from a.sqlite --to b.sqlite", 2,
         "kvl: memory copy takes no --memory: --from and --to name the memories"},
        {"memory stats --from a.sqlite", 2, "kvl: memory stats takes no --from or --to"},
        {"memory stats --memory", 2, "kvl: --memory needs a value"},
        {"memory copy --from " + home.dir.file("missing.sqlite") + " --to " +
             home.dir.file("b.sqlite"),
         1, "The translation memory \"" + home.dir.file("missing.sqlite") + "\" does not exist.\n"},
        {"memory stats --memory postgresql:///memory?host=" + home.dir.path(), 1,
         "Team memory not reachable: \"postgresql:///memory?host=" + home.dir.path() + "\": "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const KvlRun run = home.kvl(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // Only the start is compared, because usage help or the system's own wording may follow.
        // The whole error text is printed if the check fails.
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
        EXPECT_EQ(run.out, "");
        // A usage error also lists the commands. One line of that list stands for the whole, so
        // the help can grow without changing this test.
        if (c.status == 2) {
            EXPECT_NE(run.err.find("  kvl memory delete "), std::string::npos);
        }
    }
    // Nothing was added by any of them, nor a memory made.
    EXPECT_FALSE(std::filesystem::exists(home.dir.file("b.sqlite")));
    // The default memory does not exist at this point either, yet stats reports an empty one with
    // status 0. Only a memory named on the command line has to be there already.
    EXPECT_EQ(home.ok("memory stats"), "total: 0\n");
}

// A memory file named that is not there is a typo for every command but those that fill a
// memory, which make it and say so.
TEST(KvlMemory, AMissingMemoryFileIsAnErrorButForTheCommandsThatFillOne)
{
    MemoryHome home;
    const std::string files = writeDocument(home.dir);
    writeFile(home.dir.file("in.tmx"), tmx("srclang=\"en\"", tu("Open", "\u00D6ffnen")));
    // A complete, valid unit comes first and the stray element only after the closing root tag.
    // The error is thus met when there is already something to store, and a memory file made too
    // early would be left behind.
    writeFile(home.dir.file("broken.tmx"),
              tmx("srclang=\"en\"", tu("Open", "\u00D6ffnen")) + "<tu>");
    const std::string existing = home.dir.file("existing.sqlite");
    // One unit, which is where the row that copies from this file gets its "copied: 1 units". Its
    // translation differs from the one in in.tmx, so the two cannot be confused.
    SqliteMemoryStore(existing).add({{"en", "de", u"Open", u"Auf", "", -1, 1000, 1000}});
    const std::string pair = " --source-lang en --target-lang de ";
    const std::string missing = home.dir.file("missing.sqlite");
    const std::string notThere = "The translation memory \"" + missing + "\" does not exist.\n";
    const struct {
        std::string arguments; // MISSING stands for the memory file that is not there
        int status;
        std::string text; // the start of the output, or of standard error for an error
    } cases[] = {
        {"memory stats --memory MISSING", 1, notThere},
        {"memory suggest --memory MISSING" + pair + "Open", 1, notThere},
        {"memory search --memory MISSING" + pair + "Open", 1, notThere},
        {"memory delete --memory MISSING" + pair, 1, notThere},
        {"memory export --memory MISSING " + home.dir.file("out.tmx"), 1, notThere},
        {"memory copy --from MISSING --to " + existing, 1, notThere},
        {"memory copy --to MISSING --from " + existing, 0, "copied: 1 units"},
        {"memory add --memory MISSING " + files, 0, "added: 4, updated: 0\n"},
        {"memory import --memory MISSING " + home.dir.file("in.tmx"), 0, "imported: 1 units"},
        // A command that would make it and fails leaves none behind.
        {"memory import --memory MISSING " + home.dir.file("broken.tmx"), 1,
         home.dir.file("broken.tmx") + ":"},
        {"memory add --memory MISSING " + files + "-missing.kvl", 1,
         home.dir.file("German.kvl-missing.kvl") + ": "},
    };
    // The rows are independent only because the missing file is missing again at the start of
    // each: a failing command must not leave it, and after a successful one the loop removes it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string arguments = c.arguments;
        // Replaces the first occurrence only; 7 is the length of the placeholder. A row without it
        // would make find return npos and replace throw, so every row has to name it once.
        arguments.replace(arguments.find("MISSING"), 7, missing);
        const KvlRun run = home.kvl(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.substr(0, c.text.size()), c.text);
            // The note about a new memory file must not appear for a command that failed, since
            // there is no such file afterwards.
            EXPECT_EQ(run.err.find("created"), std::string::npos) << run.err;
            // Besides the database itself, SQLite may keep a write-ahead log, its shared memory or
            // a rollback journal next to it. None of these may stay either.
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                EXPECT_FALSE(std::filesystem::exists(missing + suffix)) << suffix;
        } else {
            EXPECT_EQ(run.out.substr(0, c.text.size()), c.text);
            // Takes the first line only, line break included, because a copy goes on to print its
            // progress after the note.
            EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
                      "kvl: created memory file " + missing + "\n");
            // Only the text of the add row begins with "a", so it expects 1 + 3 * 1 = 4 units, the
            // four complete pairs of the documents. The copy and import rows expect 1 + 3 * 0 = 1.
            EXPECT_EQ(MemoryHome::unitsOf(missing).size(), 1u + 3 * (c.text[0] == 'a'));
            std::filesystem::remove(missing);
        }
        // Checked after every row, though only the export names this file: an export from a
        // missing memory must fail before it makes its output.
        EXPECT_FALSE(std::filesystem::exists(home.dir.file("out.tmx")));
    }
    // The file that was there is as it was, and so is the user's own memory.
    EXPECT_EQ(MemoryHome::unitsOf(existing).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(home.memoryPath()));
}

// "--" ends the options: what follows is a text or a file however it begins.
TEST(KvlMemory, DoubleDashEndsTheOptions)
{
    MemoryHome home;
    const std::string memory = home.dir.file("m.sqlite");
    // Both source texts begin like options, so a lookup that finds them shows that the argument
    // was taken as text.
    writeFile(home.dir.file("-units.tmx"),
              tmx("srclang=\"en\"",
                  tu("-v shows more", "-v zeigt mehr") + tu("--all files", "--alle Dateien")));
    const std::string options = "--memory " + memory + " --source-lang en --target-lang de ";
    // Only the first "--" is special. In "-- --" the second is the text to search for, found in
    // "--all files" but not in "-v shows more". In the last row the language options come after it
    // and count as texts, so the error is about the number of texts.
    const struct {
        std::string arguments;
        int status;
        std::string out; // the output, or the start of standard error for an error
    } cases[] = {
        {"memory import --memory " + memory + " -- " + home.dir.file("-units.tmx"), 0,
         "imported: 2 units (added: 2, updated: 0)\n"},
        {"memory suggest " + options + "-- '-v shows more'", 0,
         "100\t-v shows more\t-v zeigt mehr\nsuggestions: 1\n"},
        {"memory search " + options + "-- --all", 0, "--all files\t--alle Dateien\nfound: 1\n"},
        {"memory search " + options + "-- --help", 0, "found: 0\n"},
        {"memory search " + options + "-- --", 0, "--all files\t--alle Dateien\nfound: 1\n"},
        {"memory search " + options + "--all", 2, "kvl: unknown option --all"},
        {"memory search --memory " + memory + " -- --source-lang en --target-lang de all", 2,
         "kvl: memory search takes one text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const KvlRun run = home.kvl(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        // A successful output has to match whole. For an error only the beginning is compared,
        // since the usage help follows it.
        if (c.status == 0)
            EXPECT_EQ(run.out, c.out);
        else
            EXPECT_EQ(run.err.substr(0, c.out.size()), c.out);
    }
}

TEST(KvlMemory, AddedEntriesAreSuggested)
{
    MemoryHome home;
    const std::string files = writeDocument(home.dir);
    // The times are stored in whole seconds by another process, so no exact value can be expected.
    // The clock is read before and after the run and each date has to lie between the two, both
    // ends included.
    const std::int64_t before = std::time(nullptr);
    EXPECT_EQ(home.ok("memory add " + files), "added: 4, updated: 0\n");
    const std::int64_t after = std::time(nullptr);

    // Only translated entries with a source text; each with its file and index.
    const std::vector<MemoryUnit> units = home.units();
    // An ASSERT, because the loop below indexes the table of four by the number of units found and
    // would read past its end if there were more.
    ASSERT_EQ(units.size(), 4u);
    const struct {
        std::u16string source, translation;
        int index;
    } expected[] = {{u"Open file", u"Datei öffnen", 10},
                    {u"Save the current document", u"Das aktuelle Dokument speichern", 11},
                    {u"Delete 3 files", u"3 Dateien löschen", 12},
                    {u"Name", u"Name:\tWert", 16}};
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i].sourceLanguage, "en");
        EXPECT_EQ(units[i].targetLanguage, "de");
        EXPECT_EQ(units[i].source, expected[i].source);
        EXPECT_EQ(units[i].translation, expected[i].translation);
        EXPECT_EQ(units[i].file, home.dir.file("German.kvl"));
        EXPECT_EQ(units[i].index, expected[i].index);
        EXPECT_GE(units[i].added, before);
        EXPECT_LE(units[i].added, after);
        // For a unit that has just been added and never looked up, the date of last use is the
        // date it was added.
        EXPECT_EQ(units[i].lastUsed, units[i].added);
    }

    // A difference in case and spacing alone costs one point. A number in the looked-up text is
    // carried into the translation: "Delete 7 files" finds the unit for 3 files and prints "7
    // Dateien löschen", while the source column still shows the stored 3. "Close" finds nothing
    // because its translation needs review and was not added.
    const struct {
        std::string text;
        std::string out;
    } lookups[] = {
        {"'Open file'", "100\tOpen file\tDatei öffnen\nsuggestions: 1\n"},
        {"'open  FILE'", "99\tOpen file\tDatei öffnen\nsuggestions: 1\n"},
        {"'Save the current document now'",
         "80\tSave the current document\tDas aktuelle Dokument speichern\nsuggestions: 1\n"},
        {"'Delete 7 files'", "66\tDelete 3 files\t7 Dateien löschen\nsuggestions: 1\n"},
        {"Name", "100\tName\tName:\\u0009Wert\nsuggestions: 1\n"},
        {"Close", "suggestions: 0\n"},
    };
    for (const auto &lookup : lookups) {
        SCOPED_TRACE(lookup.text);
        EXPECT_EQ(home.ok("memory suggest --source-lang en --target-lang de " + lookup.text),
                  lookup.out);
    }
    // The same languages with regions find the same units, in a search as well.
    EXPECT_EQ(home.ok("memory suggest --source-lang en-US --target-lang de_AT 'Open file'"),
              "100\tOpen file\tDatei öffnen\nsuggestions: 1\n");
    EXPECT_EQ(home.ok("memory search --source-lang en-GB --target-lang de-DE öffnen"),
              "Open file\tDatei öffnen\nfound: 1\n");
    // Another pair finds nothing, and says what the memory holds.
    const KvlRun french = home.kvl("memory suggest --source-lang en --target-lang fr 'Open file'");
    // Finding nothing is no error. The hint about the other pair goes to standard error, so the
    // output stays in its usual form; that is also why this run cannot use ok().
    EXPECT_EQ(french.status, 0);
    EXPECT_EQ(french.out, "suggestions: 0\n");
    EXPECT_EQ(french.err, "kvl: en → fr: none; the memory holds en → de: 4 units\n");

    // Added again, the units stay as they were.
    EXPECT_EQ(home.ok("memory add " + files), "added: 0, updated: 4\n");
    // Adding the same files twice gives four updates and no duplicates, so the number per pair
    // stays at four.
    EXPECT_EQ(home.ok("memory stats"), "en\tde\t4\ntotal: 4\n");
    EXPECT_EQ(home.units().size(), 4u);
}

// The header wins over the option, and each file is decided on its own: in the second row both
// options are overruled, in the third only the target's header names a language and the source
// falls back to the option. Codes are brought to one form, such as "en_us" to "en-US" and "DE" to
// "de".
TEST(KvlMemory, LanguagesComeFromTheFilesElseFromTheOptions)
{
    const struct {
        std::u16string sourceHeader, destHeader;
        std::string options;
        std::string stats;
    } cases[] = {
        {u"A", u"A", "--source-lang en_us --target-lang DE", "en-US\tde\t1\n"},
        {u"Aen-GB", u"Afr_ca", "--source-lang en --target-lang de", "en-GB\tfr-CA\t1\n"},
        {u"A", u"Apt_br", "--source-lang=EN", "en\tpt-BR\t1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        // A new home for each row, so that stats shows the one unit of that row and nothing from
        // the rows before it.
        MemoryHome home;
        writeFile(home.dir.file("a.kvl"), lineFile(c.sourceHeader, {u"AOpen"}));
        writeFile(home.dir.file("b.kvl"), lineFile(c.destHeader, {u"AÖffnen"}));
        EXPECT_EQ(home.ok("memory add " + c.options + " " + home.dir.file("a.kvl") + " " +
                          home.dir.file("b.kvl")),
                  "added: 1, updated: 0\n");
        EXPECT_EQ(home.ok("memory stats"), c.stats + "total: 1\n");
    }
}

TEST(KvlMemory, ImportsWhatTranslateToolkitWrites)
{
    MemoryHome home;
    // The converter is a separate program that may not be installed; the test is then skipped and
    // not failed.
    if (runCommand("command -v po2tmx").status != 0)
        GTEST_SKIP() << "po2tmx is not installed (scripts/install-deps.sh installs it)";
    // Four entries, of which two count: the one with the empty msgid is the PO header and the last
    // has no translation. The other two bring an accelerator mark and escaped quotes through the
    // conversion.
    writeFile(home.dir.file("de.po"),
              "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgid \"&Open...\"\nmsgstr \"\u00D6&ffnen...\"\n\n"
              "msgid \"%d files of \\\"%s\\\"\"\nmsgstr \"%d Dateien von \\\"%s\\\"\"\n\n"
              "msgid \"Untranslated\"\nmsgstr \"\"\n");
    const CommandRun converted =
        runCommand("po2tmx --progress=none -l de_DE '" + home.dir.file("de.po") + "' '" +
                   home.dir.file("de.tmx") + "'");
    // Without the converted file every check below would fail for the wrong reason, so the test
    // stops here and shows the converter's output.
    ASSERT_EQ(converted.status, 0) << converted.out;

    EXPECT_EQ(home.ok("memory import " + home.dir.file("de.tmx")),
              "imported: 2 units (added: 2, updated: 0)\n");
    EXPECT_EQ(home.ok("memory stats"), "en\tde-DE\t2\ntotal: 2\n");
    // The looked-up text lacks the "&" of the stored source, which costs one point. The answer
    // shows the stored texts with their marks, and "de_de" finds units stored as de-DE.
    EXPECT_EQ(home.ok("memory suggest --source-lang en --target-lang de_de 'Open...'"),
              "99\t&Open...\t\u00D6&ffnen...\nsuggestions: 1\n");
    // The same file again only updates them.
    EXPECT_EQ(home.ok("memory import " + home.dir.file("de.tmx")),
              "imported: 2 units (added: 0, updated: 2)\n");
}

// Five units go in and each is accounted for once: 2 imported + 2 with inline codes + 1
// incomplete. The hi element only marks a stretch of text, so its content is kept; ph, bpt and ept
// carry codes, and a unit with any of them is left out whole.
TEST(KvlMemory, ImportCountsWhatItSkips)
{
    MemoryHome home;
    writeFile(
        home.dir.file("codes.tmx"),
        tmx("srclang=\"en\"",
            tu("Open", "\u00D6ffnen", "DE_de") + tu("<hi>Bold</hi> text", "<hi>Fett</hi>") +
                tu("Go to <ph>%1</ph>", "Gehe zu <ph>%1</ph>") +
                tu("<bpt i=\"1\">&lt;b&gt;</bpt>Save<ept i=\"1\">&lt;/b&gt;</ept>", "Sichern") +
                "<tu><tuv xml:lang=\"de\"><seg>Allein</seg></tuv></tu>\n"));
    EXPECT_EQ(home.ok("memory import " + home.dir.file("codes.tmx")),
              "imported: 2 units (added: 2, updated: 0)\n"
              "skipped: 2 units with inline codes\n"
              "skipped: 1 units without a source text or a translation\n");
    // "DE_de" in the file became de-DE and is counted apart from de, although a lookup for one
    // also finds the other.
    EXPECT_EQ(home.ok("memory stats"), "en\tde\t1\nen\tde-DE\t1\ntotal: 2\n");
    // Shows that the text inside and after the hi element was joined without the tags.
    EXPECT_EQ(home.ok("memory suggest --source-lang en --target-lang de 'Bold text'"),
              "100\tBold text\tFett\nsuggestions: 1\n");
}

// A file whose every unit is skipped was read wrongly, not empty: the import fails, names the
// languages it found, and leaves no memory file made for it.
TEST(KvlMemory, AnImportThatKeepsNoUnitFailsAndNamesTheLanguagesFound)
{
    MemoryHome home;
    // The header claims French as the source, but no unit has a French segment, so both are
    // counted as lacking a source text. This is what a wrong srclang looks like to the import.
    writeFile(home.dir.file("other.tmx"), tmx("srclang=\"fr\"", tu("Open", "\u00D6ffnen", "de-DE") +
                                                                    tu("Close", "Schlie\u00dfen")));
    const std::string memory = home.dir.file("new.sqlite");
    const KvlRun run =
        home.kvl("memory import --memory " + memory + " " + home.dir.file("other.tmx"));
    EXPECT_EQ(run.status, 1);
    // The counts are printed even though the command fails, unlike for a file that cannot be
    // parsed, which prints nothing to the output.
    EXPECT_EQ(run.out, "imported: 0 units (added: 0, updated: 0)\n"
                       "skipped: 2 units without a source text or a translation\n");
    // Each language is named once, in the order it first appears: en occurs in both units but is
    // listed only before de-DE and de.
    EXPECT_NE(run.err.find("no unit imported: its segments are in en, de-DE, de"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(memory));
}

TEST(KvlMemory, AFileThatIsNotWellFormedChangesNothing)
{
    MemoryHome home;
    writeFile(home.dir.file("one.tmx"), tmx("srclang=\"en\"", tu("Open", "\u00D6ffnen")));
    // Gives the memory a known content of one unit, so that the check at the end can tell
    // "unchanged" from "emptied".
    home.ok("memory import " + home.dir.file("one.tmx"));

    // More units than one batch goes to the store with, then an error at the end.
    std::string body;
    // If a batch were kept as soon as it was written, thousands of these units would remain after
    // the error. The whole import has to be undone, however late the file breaks.
    for (int i = 0; i < 25000; ++i)
        body += tu("Entry " + std::to_string(i), "Eintrag " + std::to_string(i));
    std::string broken = tmx("srclang=\"en\"", body);
    // The text ends in a line break, the closing tag and another line break, eight bytes in all.
    // Taking them off leaves the root element open after 25000 complete units.
    broken.resize(broken.size() - 8); // cut inside </tmx>
    writeFile(home.dir.file("broken.tmx"), broken);
    const KvlRun run = home.kvl("memory import " + home.dir.file("broken.tmx"));
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can match only at the very start, so this checks for a prefix without
    // searching the rest of the message.
    EXPECT_EQ(run.err.rfind(home.dir.file("broken.tmx") + ":", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(home.ok("memory stats"), "en\tde\t1\ntotal: 1\n");
}

TEST(KvlMemory, ExportIsValidTmxAndImportsBackToTheSameUnits)
{
    MemoryHome home;
    home.ok("memory add " + writeDocument(home.dir));
    // The first unit has its own dates, a file name with a character reference and a text with
    // markup characters, all of which have to survive the round trip. The second overrides the
    // header's source language, so it becomes German to English. With the four from the documents
    // that makes six units in three pairs.
    writeFile(home.dir.file("more.tmx"),
              tmx("srclang=\"en\"",
                  "<tu creationdate=\"20200102T030405Z\" changedate=\"20210102T030405Z\">"
                  "<prop type=\"x-verbalis-file\">Fran&#231;ais.kvl</prop>"
                  "<prop type=\"x-verbalis-index\">42</prop>"
                  "<tuv xml:lang=\"en\"><seg>Open &lt;file&gt; &amp; go</seg></tuv>"
                  "<tuv xml:lang=\"fr\"><seg>Ouvrir</seg></tuv></tu>\n"
                  "<tu srclang=\"de\"><tuv xml:lang=\"de\"><seg>Datei</seg></tuv>"
                  "<tuv xml:lang=\"en\"><seg>File</seg></tuv></tu>\n"));
    home.ok("memory import " + home.dir.file("more.tmx"));
    const std::vector<MemoryUnit> units = home.units();
    ASSERT_EQ(units.size(), 6u);

    // The document type is read from the source tree and xmllint is run with --nonet, so
    // validating needs no network.
    const std::string dtd = std::string(VERBALIS_SOURCE_DIR) + "/tests/tmx/tmx14.dtd";
    // The header names a source language when the exported units share one: --target-lang de
    // leaves four units, all from English, so it says "en". With no filter the sources are mixed
    // and the header says "*all*", the TMX value for that. When nothing matches, the language
    // asked for is written. The five for "en" are 4 into German + 1 into French.
    const struct {
        std::string options;
        std::string srclang;
        std::size_t units;
    } exports[] = {
        {"", "*all*", 6},
        {"--source-lang en", "en", 5},
        {"--target-lang de", "en", 4},
        {"--source-lang en --target-lang FR", "en", 1},
        {"--source-lang xx", "xx", 0},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.options);
        const std::string out = home.dir.file("out.tmx");
        EXPECT_EQ(home.ok("memory export " + e.options + " " + out),
                  "exported: " + std::to_string(e.units) + " units\n");
        const CommandRun valid =
            runCommand("xmllint --noout --nonet --dtdvalid '" + dtd + "' '" + out + "'");
        EXPECT_EQ(valid.status, 0) << valid.out;
        // Includes the start of the next attribute, so the value has to end where expected. The
        // order of the attributes in the header is fixed by this check too.
        EXPECT_NE(readFile(out).find("srclang=\"" + e.srclang + "\" datatype"), std::string::npos);
    }

    // Into an empty memory: the same units, with their dates, files and indexes.
    MemoryHome other;
    home.ok("memory export " + home.dir.file("all.tmx"));
    EXPECT_EQ(other.ok("memory import " + home.dir.file("all.tmx")),
              "imported: 6 units (added: 6, updated: 0)\n");
    // Compares whole units and their order, so a date, file or index lost in either direction
    // fails here even when the texts are right.
    EXPECT_EQ(other.units(), units);
    EXPECT_EQ(other.ok("memory stats"), home.ok("memory stats"));
}

TEST(KvlMemory, DeleteRemovesALanguagePairOrOnlyTheUnitsOfOneFile)
{
    MemoryHome home;
    home.ok("memory add " + writeDocument(home.dir));
    // The same two files are added for German and again for French, so that units of two pairs
    // carry the same file name.
    writeFile(home.dir.file("a.kvl"), lineFile(u"A", {u"AOpen", u"AClose"}));
    writeFile(home.dir.file("b.kvl"), lineFile(u"A", {u"AÖffnen", u"ASchließen"}));
    home.ok("memory add --source-lang en --target-lang de " + home.dir.file("a.kvl") + " " +
            home.dir.file("b.kvl"));
    home.ok("memory add --source-lang en --target-lang fr " + home.dir.file("a.kvl") + " " +
            home.dir.file("b.kvl"));
    EXPECT_EQ(home.ok("memory stats"), "en\tde\t6\nen\tfr\t2\ntotal: 8\n");

    // The name alone is enough, as just one file with that name has units here. Only the pair
    // given is touched: German goes from 6 to 4 while the French units of the same b.kvl stay.
    EXPECT_EQ(home.ok("memory delete --source-lang en --target-lang de --file b.kvl"),
              "deleted: 2\n");
    EXPECT_EQ(home.ok("memory stats"), "en\tde\t4\nen\tfr\t2\ntotal: 6\n");
    EXPECT_EQ(home.ok("memory suggest --source-lang en --target-lang de Open"), "suggestions: 0\n");
    // A name that no unit carries is not an error but a deletion of nothing, with status 0.
    EXPECT_EQ(home.ok("memory delete --source-lang en --target-lang de --file=nothing.kvl"),
              "deleted: 0\n");
    // Without --file the whole pair goes, whichever files its units came from.
    EXPECT_EQ(home.ok("memory delete --source-lang EN --target-lang de"), "deleted: 4\n");
    EXPECT_EQ(home.ok("memory stats"), "en\tfr\t2\ntotal: 2\n");
}

// Units keep their file's full path: a name that two projects' files share is refused with the
// list, a path takes out one project's units, an import is undone with the TMX file's path, and
// units stored with a name only still go by their name. The same in both stores.
TEST(KvlMemory, DeleteFileTakesAPathOrANameThatNamesOneFile)
{
    // Made only when a test server is configured. The round with the memory file runs in any case,
    // so the test is not skipped as a whole.
    std::optional<PostgresTestDatabase> database;
    if (postgresTestUrl())
        database.emplace();
    for (const bool team : {false, true}) {
        SCOPED_TRACE(team ? "team memory" : "memory file");
        if (team && !database)
            continue;
        MemoryHome home;
        const std::string memory = team ? database->url() : home.dir.file("m.sqlite");
        // The single quotes are for the shell, which would otherwise act on characters that a
        // database URL can contain.
        const std::string on = " --memory '" + memory + "' ";
        // Writes to the store directly, because memory add records a full path and could not
        // produce a unit with a bare file name.
        const auto stored = [&](std::vector<MemoryUnit> units) {
            if (team)
                PostgresMemoryStore(memory).add(units);
            else
                SqliteMemoryStore(memory).add(units);
        };
        // Before units kept their folder: the name only.
        stored({{"en", "de", u"Help", u"Hilfe", "German.kvl", 10, 1, 1}});
        std::filesystem::create_directories(home.dir.file("kde/po"));
        std::filesystem::create_directories(home.dir.file("gnome/po"));
        const std::string kde = home.dir.file("kde/po/German.kvl");
        const std::string gnome = home.dir.file("gnome/po/German.kvl");
        // Both projects translate "Open", but differently, so these are two units and not one
        // updated twice.
        writeFile(home.dir.file("kde/po/English.kvl"), lineFile(u"A", {u"AOpen", u"AClose"}));
        writeFile(kde, lineFile(u"A", {u"AÖffnen", u"ASchließen"}));
        writeFile(home.dir.file("gnome/po/English.kvl"), lineFile(u"A", {u"AOpen", u"AQuit"}));
        writeFile(gnome, lineFile(u"A", {u"AAufmachen", u"ABeenden"}));
        const std::string add = "memory add --source-lang en --target-lang de" + on;
        home.ok(add + home.dir.file("kde/po/English.kvl") + " " + kde);
        home.ok(add + home.dir.file("gnome/po/English.kvl") + " " + gnome);
        // The import's "Open" is the KDE unit already, which stays KDE's.
        const std::string imported = home.dir.file("tm/kde <de>.tmx");
        std::filesystem::create_directories(home.dir.file("tm"));
        writeFile(imported,
                  tmx("srclang=\"en\"", tu("Open", "\u00D6ffnen") + tu("Print", "Drucken")));
        // "Open" with the same translation is there already and counts as updated, keeping its own
        // file. Only "Print" gets the TMX file's path, so deleting by that path later takes out
        // one unit and not two.
        EXPECT_EQ(home.ok("memory import" + on + "'" + imported + "'"),
                  "imported: 2 units (added: 1, updated: 1)\n");
        const std::string stats = "memory stats" + on;
        // One unit with a bare name + 2 from each project + "Print" from the import make six.
        EXPECT_EQ(home.ok(stats), "en\tde\t6\ntotal: 6\n");

        const std::string del = "memory delete --source-lang en --target-lang de" + on;
        // Three different files answer to this name, so nothing is deleted and the list offers
        // what to give instead: the full paths first, then the entry without a folder. The
        // unchanged total after it shows that the refusal came before any change.
        const KvlRun refused = home.kvl(del + "--file German.kvl");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "The name \"German.kvl\" names the units of 3 files in different "
                               "folders; give the path of the one meant:\n  " +
                                   gnome + "\n  " + kde +
                                   "\n  German.kvl (its folder not recorded)\n");
        EXPECT_EQ(home.ok(stats), "en\tde\t6\ntotal: 6\n");

        EXPECT_EQ(home.ok(del + "--file '" + imported + "'"), "deleted: 1\n");
        EXPECT_EQ(home.ok("memory suggest --source-lang en --target-lang de" + on + "Print"),
                  "suggestions: 0\n");
        // The path is brought to its plain form before it is compared, so a detour through ".."
        // still names the same file. Both KDE units go, including the "Open" that the import had
        // updated.
        EXPECT_EQ(home.ok(del + "--file " + home.dir.file("kde/po/../po/German.kvl")),
                  "deleted: 2\n");
        // With the KDE unit gone, the other project's translation is the only one left for this
        // text.
        EXPECT_EQ(home.ok("memory suggest --source-lang en --target-lang de" + on + "Open"),
                  "100\tOpen\tAufmachen\nsuggestions: 1\n");
        EXPECT_EQ(home.kvl(del + "--file German.kvl").status, 1); // GNOME's and the name's
        EXPECT_EQ(home.ok(del + "--file " + gnome), "deleted: 2\n");
        // Now a single file answers to the name, the one recorded without a folder, so the name is
        // accepted again. The same command once more finds nothing and still succeeds.
        EXPECT_EQ(home.ok(del + "--file German.kvl"), "deleted: 1\n");
        EXPECT_EQ(home.ok(del + "--file German.kvl"), "deleted: 0\n");
        EXPECT_EQ(home.ok(stats), "total: 0\n");
    }
}

// The user's memory and queues are opened only as the user's own files in the user's own folder;
// a memory named with --memory is the one asked for, and is opened through a link.
TEST(KvlMemory, OnlyTheMemoryNamedIsOpenedThroughALink)
{
    MemoryHome home;
    const std::string elsewhere = home.dir.file("elsewhere.sqlite");
    SqliteMemoryStore(elsewhere).add({{"en", "de", u"Open", u"\u00d6ffnen", "", -1, 1, 1}});
    std::filesystem::create_directories(home.data() + "/Verbalis");
    // Without this the folder's mode would depend on the umask, and the folder could be refused
    // before the link is looked at. The ASSERT keeps the test from going on with the wrong cause.
    ASSERT_EQ(chmod((home.data() + "/Verbalis").c_str(), 0700), 0);
    std::filesystem::create_symlink(elsewhere, home.memoryPath());

    // The very path that is refused below as the default is accepted here, because it is named on
    // the command line.
    EXPECT_EQ(home.ok("memory stats --memory " + home.memoryPath()), "en\tde\t1\ntotal: 1\n");
    const std::string refusal = "The file \"" + home.memoryPath() +
                                "\" is not safe to open: it is a symbolic link. It must be a "
                                "regular file of your own.\n";
    // One command that only reads and one that writes, both expected to give the same refusal.
    for (const std::string command :
         {std::string("memory stats"),
          "memory add --source-lang en --target-lang de " + writeDocument(home.dir)}) {
        SCOPED_TRACE(command);
        const KvlRun run = home.kvl(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, refusal);
    }
    // The add was refused before it followed the link, so the file behind it still has its one
    // unit.
    EXPECT_EQ(MemoryHome::unitsOf(elsewhere).size(), 1u);

    // Now the folder is the reason: with write access for everyone it is refused, and the message
    // names the folder and not a file in it. The queue command is used because it opens other
    // files than the memory in the same folder.
    ASSERT_EQ(chmod((home.data() + "/Verbalis").c_str(), 0777), 0);
    const KvlRun queue = home.kvl("memory queue");
    EXPECT_EQ(queue.status, 1);
    EXPECT_EQ(queue.err, "The folder \"" + home.data() +
                             "/Verbalis\" is not safe for private files: others may write into "
                             "it. It must be a folder of your own that no one else may write "
                             "into.\n");
}

TEST(KvlMemory, ADamagedOrLockedMemoryIsAnErrorAndStaysAsItWas)
{
    MemoryHome home;
    const std::string files = writeDocument(home.dir);
    writeFile(home.dir.file("one.tmx"), tmx("srclang=\"en\"", tu("Open", "\u00D6ffnen")));

    std::filesystem::create_directories(home.data() + "/Verbalis");
    // Of a plausible size for a database, but without the header that every SQLite file begins
    // with.
    const std::string damaged(8192, 'x');
    writeFile(home.memoryPath(), damaged);
    // Commands that read and commands that write have to fail alike, with the same message and no
    // output.
    for (const std::string &command :
         {std::string("stats"), "add " + files, "import " + home.dir.file("one.tmx"),
          std::string("suggest --source-lang en --target-lang de Open"),
          std::string("search --source-lang en --target-lang de Open")}) {
        SCOPED_TRACE(command);
        const KvlRun run = home.kvl("memory " + command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "The translation memory \"" + home.memoryPath() +
                               "\" cannot be opened: the file is damaged.\n");
        EXPECT_EQ(run.out, "");
    }
    // Compared byte for byte: the damaged file may be neither repaired nor replaced by an empty
    // memory, as its content might still be of use to the user.
    EXPECT_EQ(readFile(home.memoryPath()), damaged);

    // Another program holds the write lock past kvl's wait: its change is refused whole.
    std::filesystem::remove(home.memoryPath());
    home.ok("memory import " + home.dir.file("one.tmx"));
    // Opened in the test's own process, so the lock is held for as long as the other program
    // waits. This part of the test therefore takes at least that long.
    SqliteMemoryStore holder(home.memoryPath());
    holder.begin();
    const KvlRun locked = home.kvl("memory add " + files);
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("it is locked by another program."), std::string::npos) << locked.err;
    // Releases the lock and changes nothing, so the one unit counted next is the imported one and
    // none of the four refused entries got in.
    holder.rollback();
    EXPECT_EQ(home.ok("memory stats"), "en\tde\t1\ntotal: 1\n");
}

// A file's units into a team memory and back out into a new file: the same units in the same
// order, with their dates, files and indexes; a second copy adds only what is new.
TEST(KvlMemory, CopyGoesBetweenAFileAndATeamMemoryKeepingTheUnitsAndDates)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    MemoryHome home;
    const std::string file = home.dir.file("local.sqlite");
    // The values are chosen to differ: dates of adding and last use that are not the same, dates
    // of 0, an empty file name and an index of -1. A copy that put defaults in their place would
    // not compare equal.
    const std::vector<MemoryUnit> units = {
        {"en", "de", u"Open file", u"Datei öffnen", "de.kvl", 11, 1000, 5000},
        {"en", "fr", u"Open file", u"Ouvrir le fichier", "fr.kvl", 12, 2000, 2000},
        {"en", "de", u"Close", u"Schließen", "", -1, 0, 0},
    };
    SqliteMemoryStore(file).add(units);

    // Runs through kvl() because a copy reports its progress on standard error even when all goes
    // well.
    const KvlRun there = home.kvl("memory copy --from " + file + " --to '" + database.url() + "'");
    EXPECT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(there.out, "copied: 3 units (added: 3, already there: 0)\n");
    EXPECT_EQ(there.err, "kvl: copied 3 of 3 units\n");
    EXPECT_EQ(home.ok("memory stats --memory '" + database.url() + "'"),
              "en\tde\t2\nen\tfr\t1\ntotal: 3\n");

    const std::string back = home.dir.file("back.sqlite");
    const KvlRun out = home.kvl("memory copy --from '" + database.url() + "' --to " + back);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "copied: 3 units (added: 3, already there: 0)\n");
    EXPECT_EQ(MemoryHome::unitsOf(back), units);

    // Again with one unit more and only German: the units there already are left out, as they
    // are there, though the file's copy of one is dated otherwise now.
    SqliteMemoryStore(file).add({{"en", "de", u"Quit", u"Beenden", "de.kvl", 13, 3000, 3000},
                                 {"en", "de", u"Open file", u"Datei öffnen", "", -1, 500, 9000}});
    // The file now holds three German units: "Open file", "Close" and the new "Quit". The French
    // one is filtered out, so 3 are copied, 1 of them new and 2 already there.
    const KvlRun again =
        home.kvl("memory copy --target-lang de --from " + file + " --to '" + database.url() + "'");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "copied: 3 units (added: 1, already there: 2)\n");
    const std::vector<MemoryUnit> team = MemoryHome::unitsOf(PostgresMemoryStore(database.url()));
    ASSERT_EQ(team.size(), 4u);
    // The team's unit still has the dates 1000 and 5000 from the first copy, although the file's
    // copy was added again with others. Copying never rewrites what the destination already has.
    EXPECT_EQ(team[0], units[0]);
}

// kvl memory queue lists the units the editor kept, per team memory, and sends each memory's
// to that memory only; what cannot be sent stays, and --drop drops one memory's.
TEST(KvlMemory, QueueListsSendsAndDropsPerTeamMemory)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    MemoryHome home;
    const std::string queuePath = home.data() + "/Verbalis/team-queue.sqlite";
    const std::string reachable = database.url();
    // A host that is a path means a folder with a Unix socket. As this folder does not exist,
    // connecting fails at once and does not depend on any network.
    const std::string away = "postgresql:///memory?host=" + home.dir.file("nosocket");
    // Both queues are given the same base path and differ only in the team memory they are for;
    // the listing below has to keep their units apart.
    TeamMemoryQueue(queuePath, reachable)
        .store()
        .add({{"en", "de", u"Open", u"Öffnen", "de.kvl", 11, 100, 100},
              {"en", "de", u"Close", u"Schließen", "de.kvl", 12, 100, 100}});
    TeamMemoryQueue(queuePath, away).store().add({{"en", "de", u"Quit", u"Beenden", "", 1, 5, 5}});
    // A queue of an earlier version, which recorded no memory: listed, never sent.
    const std::string earlier = home.data() + "/Verbalis/team-queue-3.sqlite";
    // Written as a plain store, so nothing in it says which team memory the units were meant for.
    SqliteMemoryStore(earlier).add({{"en", "de", u"Help", u"Hilfe", "", 1, 5, 5}});

    EXPECT_EQ(home.ok("memory queue"), reachable + "\t2\n" + away + "\t1\n(memory not recorded) " +
                                           earlier + "\t1\ntotal: 4\n");

    // One memory that cannot be reached does not stop the sending to the other. The output names
    // what was sent, and the status is 1 because something is left.
    const KvlRun send = home.kvl("memory queue --send");
    EXPECT_EQ(send.status, 1);
    EXPECT_EQ(send.out, reachable + "\tsent: 2 units\n");
    EXPECT_EQ(send.err.rfind("kvl: Team memory not reachable: \"" + away + "\"", 0), 0u)
        << send.err;
    EXPECT_NE(send.err.find("(1 units stay queued)"), send.err.npos) << send.err;
    const std::vector<MemoryUnit> team = MemoryHome::unitsOf(PostgresMemoryStore(reachable));
    // The units arrive in the order they were queued. The unit for the other memory must not be
    // among them, which the exact count shows.
    ASSERT_EQ(team.size(), 2u);
    EXPECT_EQ(team[0].source, u"Open");
    EXPECT_EQ(team[1].source, u"Close");
    EXPECT_EQ(home.ok("memory queue"),
              away + "\t1\n(memory not recorded) " + earlier + "\t1\ntotal: 2\n");

    // Dropping for a memory that has no queue is an error and not "dropped: 0", so a mistyped URL
    // is noticed.
    const KvlRun unknown = home.kvl("memory queue --drop postgresql:///other");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "kvl: no units are queued for \"postgresql:///other\"\n");
    EXPECT_EQ(home.ok("memory queue --drop '" + away + "'"), "dropped: 1 units\n");
    // The units without a recorded memory are left alone by both --send and --drop.
    EXPECT_EQ(home.ok("memory queue"), "(memory not recorded) " + earlier + "\t1\ntotal: 1\n");
}

// Copied to the team memory and back, every text comes back unit for unit; copied twice, each
// unit is there once.
TEST(KvlMemory, CopyKeepsEveryTextUnitForUnitAndEachUnitOnce)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    MemoryHome home;
    const std::string file = home.dir.file("local.sqlite");
    const std::vector<MemoryUnit> units = verbalis::test::oddTextUnits();
    SqliteMemoryStore(file).add(units);
    const std::string count = std::to_string(units.size());

    // Standard error is not checked here, since a copy writes its progress there, but it is shown
    // when the status is wrong.
    const auto copied = [&home](const std::string &from, const std::string &to) {
        const KvlRun run = home.kvl("memory copy --from '" + from + "' --to '" + to + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    EXPECT_EQ(copied(file, database.url()),
              "copied: " + count + " units (added: " + count + ", already there: 0)\n");
    // The second copy has to recognise each unit in the team memory. A text that had been changed
    // on its way in would no longer match its original and would be added a second time.
    EXPECT_EQ(copied(file, database.url()),
              "copied: " + count + " units (added: 0, already there: " + count + ")\n");
    EXPECT_EQ(MemoryHome::unitsOf(PostgresMemoryStore(database.url())), units);

    const std::string back = home.dir.file("back.sqlite");
    // Brings the units back into a new file, so that the last comparison covers both directions
    // and not only what went in.
    copied(database.url(), back);
    EXPECT_EQ(MemoryHome::unitsOf(back), units);
}

// kvl memory search prints what the window's search of the memory shows: the units of the pair
// whose source text or translation holds the text, ignoring case, the newest first and at most
// 50, escaped as dump escapes; a memory file and a team memory give the same answers.
TEST(KvlMemory, SearchPrintsTheConcordanceNewestFirst)
{
    // The dates decide the order of the answers: "Open the FILE" with 3000 comes before "Open
    // file" with 1000. The French unit is newer than both and would come first if the language
    // pair were ignored.
    std::vector<MemoryUnit> units = {
        {"en", "de", u"Open file", u"Datei \u00f6ffnen", "de.kvl", 10, 1000, 1000},
        {"en", "de", u"Open the FILE\tnow", u"Die Datei jetzt \u00f6ffnen", "de.kvl", 11, 3000,
         3000},
        {"en", "de", u"Close", u"Schlie\u00dfen", "de.kvl", 12, 2000, 2000},
        {"en", "fr", u"Open file", u"Ouvrir le fichier", "fr.kvl", 10, 4000, 4000},
        // Case beyond ASCII: the search folds as both stores fold.
        {"en", "de", u"Change oil", u"\u00d6l wechseln", "de.kvl", 13, 5000, 5000},
        {"en", "de", u"\u0401\u0436 Hedgehog", u"Igel", "de.kvl", 14, 5001, 5001},
        {"en", "de", u"\u03a3\u039f\u03a6\u039f\u03a3 Wise", u"Weise", "de.kvl", 15, 5002, 5002},
        {"en", "de", u"\u0532\u0561\u0580\u0565\u0582 Hello", u"Hallo", "de.kvl", 16, 5003, 5003},
    };
    // Sixty units, more than the limit of 50, and newer than all the others. Each number is a
    // capital and a small letter: 0 gives "#Aa", 27 gives "#Bb" and 59 gives "#Hc", so no two
    // units are alike.
    for (int i = 0; i < 60; ++i) {
        const std::u16string number(u"#" + std::u16string(1, char16_t(u'A' + i % 26)) +
                                    std::u16string(1, char16_t(u'a' + i / 26)));
        units.push_back(
            {"en", "de", u"Entry " + number, u"Eintrag " + number, "", -1, 10000 + i, 10000 + i});
    }
    std::string fifty;
    // Counts down from 59 to 10, which is 50 lines with the newest first. The ten oldest, 0 to 9,
    // are cut off by the limit.
    for (int i = 59; i >= 10; --i) {
        const std::string number = {'#', char('A' + i % 26), char('a' + i / 26)};
        fifty += "Entry " + number + "\tEintrag " + number + "\n";
    }
    // A text is matched as a whole, space included: "n fi" is in "Open file" but not in "Open the
    // FILE". Folding goes beyond single letters, as "SCHLIESSEN" finds "Schließen", and a small
    // final sigma finds the capital one. The tab in a stored text is printed as an escape, so it
    // cannot be taken for the column separator.
    const struct {
        std::string text; // as the shell is given it
        std::string out;
    } cases[] = {
        {"file",
         "Open the FILE\\u0009now\tDie Datei jetzt \u00f6ffnen\nOpen file\tDatei \u00f6ffnen\n"
         "found: 2\n"},
        {"DATEI",
         "Open the FILE\\u0009now\tDie Datei jetzt \u00f6ffnen\nOpen file\tDatei \u00f6ffnen\n"
         "found: 2\n"},
        {"'n fi'", "Open file\tDatei \u00f6ffnen\nfound: 1\n"},
        {"cl", "Close\tSchlie\u00dfen\nfound: 1\n"},
        {"entry", fifty + "found: 50\n"},
        {"Quit", "found: 0\n"},
        {"\u00f6l", "Change oil\t\u00d6l wechseln\nfound: 1\n"},
        {"\u00d6L", "Change oil\t\u00d6l wechseln\nfound: 1\n"},
        {"\u0451\u0436", "\u0401\u0436 Hedgehog\tIgel\nfound: 1\n"},
        {"\u03c3\u03bf\u03c6\u03bf\u03c2",
         "\u03a3\u039f\u03a6\u039f\u03a3 Wise\tWeise\nfound: 1\n"},
        {"\u0562\u0561\u0580\u0565\u0582",
         "\u0532\u0561\u0580\u0565\u0582 Hello\tHallo\nfound: 1\n"},
        {"SCHLIESSEN", "Close\tSchlie\u00dfen\nfound: 1\n"},
    };

    MemoryHome home;
    const std::string file = home.dir.file("memory.sqlite");
    SqliteMemoryStore(file).add(units);
    // Each entry goes into the command line as it stands, which is why the database URL is added
    // below with its quotes.
    std::vector<std::string> memories = {file};
    std::optional<PostgresTestDatabase> database;
    // Without a configured server the same cases still run against the memory file, so the test is
    // narrowed and not skipped.
    if (verbalis::test::postgresTestUrl()) {
        database.emplace();
        PostgresMemoryStore(database->url()).add(units);
        memories.push_back("'" + database->url() + "'");
    }
    for (const std::string &memory : memories) {
        for (const auto &c : cases) {
            SCOPED_TRACE(memory + " " + c.text);
            EXPECT_EQ(home.ok("memory search --memory " + memory +
                              " --source-lang en --target-lang DE " + c.text),
                      c.out);
        }
    }
    // The user's own memory when none is named.
    std::filesystem::create_directories(home.data() + "/Verbalis");
    // Puts only "Close" into the default memory. "LOS" is found inside it regardless of case, and
    // the run names no memory, so the answer can come only from this file.
    SqliteMemoryStore(home.memoryPath()).add({units[2]});
    EXPECT_EQ(home.ok("memory search --source-lang en --target-lang de LOS"),
              "Close\tSchlie\u00dfen\nfound: 1\n");
}
