// The file commands, the save question and edit write-back, with scripted answers.
#include "DocumentFixture.h"
#include "TestFiles.h"
#include "document/Error.h"
#include "document/RecoveryFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace verbalis;
using verbalis::test::Fixture;
using verbalis::test::kvl;
using verbalis::test::NextRun;
using verbalis::test::readFile;
using verbalis::test::runInChild;
using verbalis::test::ScriptedUi;
using verbalis::test::sourceLines;
using verbalis::test::TempDir;
using verbalis::test::utf16le;
using verbalis::test::writeFile;

// The last dot is looked for in the whole path, folders included: "/work.old/English" is cut at
// the dot of "work.old" and gives "/work.comment". Without any dot nothing of the path is left, so
// the result is the bare name "comment".
TEST(CommentPath, IsTheSourcePathUpToItsLastDot)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/lang/English.kvl", "/lang/English.comment"},
        {"/lang/English.old.kvl", "/lang/English.old.comment"},
        {"/work.old/English", "/work.comment"},
        {"/lang/English", "comment"},
    };
    for (const auto &[source, comment] : cases)
        EXPECT_EQ(commentPathFor(source), comment) << source;
}

// The source decides the minimum length of the other two lists. A shorter comment file is filled
// up with lines, a longer one keeps its surplus, and the new destination gets one empty line for
// each source line.
TEST(NewCommand, PadsCommentAndDestinationToTheSource)
{
    // With a source of 5 lines, 0 means no comment file at all, 3 one that is padded to 5, and 8
    // one that stays at 8 while the destination still gets 5.
    for (int commentCount : {0, 3, 8}) {
        SCOPED_TRACE(commentCount);
        Fixture f(5);
        if (commentCount)
            writeFile(f.dir.file("English.comment"), kvl(sourceLines(commentCount)));
        f.doc.newDocument();
        EXPECT_EQ(f.doc.sourceLines().count(), 5);
        EXPECT_EQ(f.doc.commentLines().count(), std::max(5, commentCount));
        EXPECT_EQ(f.doc.destLines().count(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f.doc.destLines().line(i), u"");
        EXPECT_FALSE(f.doc.modified());
        EXPECT_FALSE(f.ui.saveEnabled);
        EXPECT_FALSE(f.ui.findNextEnabled);
        // One New fills the window once, although three lists were loaded or made.
        EXPECT_EQ(f.ui.fills, 1);
        EXPECT_EQ(f.ui.saveQuestions, 0);
    }
}

TEST(NewCommand, AnyFailureOfTheCommentFileJustMeansNoComments)
{
    // A pipe would block New, a directory cannot be read, and a sparse file of 8 GB does not fit
    // in the 2 GB the child may use (except under AddressSanitizer, which aborts instead).
    struct Case {
        const char *name;
        std::function<void(const std::string &)> make;
        // 0 means that the child runs without a limit.
        rlim_t memoryLimit;
    };
    const Case cases[] = {
        {"pipe", [](const std::string &path) { mkfifo(path.c_str(), 0666); }, 0},
        {"folder", [](const std::string &path) { std::filesystem::create_directory(path); }, 0},
        {"larger than memory",
         [](const std::string &path) {
             writeFile(path, "");
             // Only the length is set, so the file claims 8 GB without taking that space on the
             // disk.
             ASSERT_EQ(truncate(path.c_str(), off_t(8) << 30), 0);
         },
         rlim_t(2) << 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
        if (c.memoryLimit)
            continue;
#endif
        Fixture f(5);
        c.make(f.dir.file("English.comment"));
        // New runs in a child process because both a blocked open and the address space limit
        // would otherwise hit the whole test program. The child reports through its exit status: 0
        // when New gave five empty comment lines, 1 when it did not.
        const int status = runInChild(
            [&] {
                // Opening a pipe that has no writer waits without end. The alarm's signal then
                // ends the child after 10 seconds, which shows as a status other than 0 instead of
                // a test run that hangs.
                alarm(10);
                if (c.memoryLimit) {
                    // Soft and hard limit are the same, and they hold for the child alone, so the
                    // later cases start unlimited again.
                    struct rlimit limit = {c.memoryLimit, c.memoryLimit};
                    setrlimit(RLIMIT_AS, &limit);
                }
                f.doc.newDocument();
                // Besides the missing comments, the rest of New must have gone through: the source
                // is loaded and the window filled once.
                return f.doc.commentLines().count() == 5 && f.doc.commentLines().line(0).empty() &&
                               f.doc.sourceLines().count() == 5 && f.ui.fills == 1
                           ? 0
                           : 1;
            },
            false);
        EXPECT_EQ(status, 0);
    }
}

// The source must be read before anything of the open document is given up. Answering No to the
// save question only permits the edit to be dropped; when New then fails, the edit and the
// modified state are still there.
TEST(NewCommand, UnreadableSourceChangesNothing)
{
    Fixture f(12);
    f.doc.newDocument();
    f.edit(11, u"typed");
    std::filesystem::remove(f.dir.file("English.kvl"));
    f.ui.saveAnswers = {false};
    EXPECT_THROW(f.doc.newDocument(), Error);
    EXPECT_EQ(f.doc.sourceLines().count(), 12);
    EXPECT_EQ(f.doc.destLines().count(), 12);
    EXPECT_EQ(f.doc.destLines().line(11), u"Atyped");
    EXPECT_TRUE(f.doc.modified());
    EXPECT_TRUE(f.ui.saveEnabled);
    // The one fill is that of the first New; the failed one did not touch the window.
    EXPECT_EQ(f.ui.fills, 1);
}

// Opening follows the same length rule as New: with a source of 5 lines, a file of 2 is padded to
// 5 and a file of 8 keeps all 8.
TEST(OpenCommand, PadsShortFilesAndKeepsLongOnes)
{
    for (int destCount : {2, 8}) {
        SCOPED_TRACE(destCount);
        Fixture f(5);
        f.doc.newDocument();
        writeFile(f.dir.file("German.kvl"), kvl(sourceLines(destCount)));
        f.ui.openChoices = {f.dir.file("German.kvl")};
        f.doc.open();
        EXPECT_EQ(f.doc.destLines().count(), std::max(5, destCount));
        EXPECT_EQ(f.doc.destinationPath(), f.dir.file("German.kvl"));
        EXPECT_EQ(f.ui.fills, 2);

        f.edit(1, u"x");
        f.doc.save();
        // With 2 lines in the file, the document holds 5, of which 2, 3 and 4 are empty; saving
        // drops the last one and 4 are read back. With 8 lines the last one has text, so all 8
        // come back.
        LineList saved(1252);
        saved.loadFromFile(f.dir.file("German.kvl"));
        // The UTF-16 form drops one trailing empty line.
        EXPECT_EQ(saved.count(), destCount == 2 ? 4 : 8);
        EXPECT_EQ(saved.line(1), u"Ax");
    }
}

// The new path may only be taken over once its file has been read. Otherwise a later Save would
// write the old document's lines to the path that failed.
TEST(OpenCommand, FailedOpenKeepsTheDocumentAndThePath)
{
    Fixture f;
    f.doc.newDocument();
    writeFile(f.dir.file("first.kvl"), kvl({u"Aeins"}));
    // The first choice serves the Open that succeeds, the second the one that fails because the
    // file does not exist.
    f.ui.openChoices = {f.dir.file("first.kvl"), f.dir.file("missing.kvl")};
    f.doc.open();
    f.edit(0, u"zwei");
    // The edit makes the second Open ask first. With No the command goes on as far as reading the
    // missing file, which is the failure wanted here.
    f.ui.saveAnswers = {false};
    EXPECT_THROW(f.doc.open(), Error);
    EXPECT_EQ(f.doc.destinationPath(), f.dir.file("first.kvl"));
    EXPECT_EQ(f.doc.destLines().line(0), u"Azwei");
    EXPECT_TRUE(f.doc.modified());
}

TEST(OpenCommand, CancelChangesNothing)
{
    Fixture f;
    f.doc.newDocument();
    f.ui.openChoices = {std::nullopt};
    f.doc.open();
    // No path was chosen, so the document is still the unnamed one New made, and the window was
    // not filled again.
    EXPECT_EQ(f.doc.destinationPath(), "");
    EXPECT_EQ(f.ui.fills, 1);
}

// New on a modified document asks once. Each block checks one way through the answer: drop the
// edit, go on after a cancelled Save As, or save to the known path.
TEST(SaveQuestion, AnswersDecideWhetherEditsAreSaved)
{
    // Modified, No: New goes on and the edit is dropped.
    {
        Fixture f;
        f.doc.newDocument();
        f.edit(11, u"x");
        f.ui.saveAnswers = {false};
        f.doc.newDocument();
        EXPECT_EQ(f.ui.saveQuestions, 1);
        EXPECT_EQ(f.doc.destLines().line(11), u"");
        EXPECT_FALSE(f.doc.modified());
    }
    // Modified, Yes, no destination path, Save As cancelled: nothing saved, New goes on.
    {
        Fixture f;
        f.doc.newDocument();
        f.edit(11, u"x");
        // Yes without a destination path leads to the Save As dialog. Cancelling it differs from
        // declining a lossy save, which stops the command: here New goes on and the second fill
        // shows it.
        f.ui.saveAnswers = {true};
        f.ui.saveAsChoices = {std::nullopt};
        f.doc.newDocument();
        EXPECT_EQ(f.doc.destLines().line(11), u"");
        EXPECT_EQ(f.ui.fills, 2);
    }
    // Modified, Yes, with a destination path: saved without a dialog.
    {
        Fixture f;
        f.doc.newDocument();
        // This Save As gives the document its path while it is still unmodified, so the Yes below
        // has a file to write to. No second dialog answer is scripted.
        f.ui.saveAsChoices = {f.dir.file("out.kvl")};
        f.doc.saveAs();
        f.edit(11, u"x");
        f.ui.saveAnswers = {true};
        f.doc.newDocument();
        LineList saved(1252);
        // New does not keep the edit in the document, so only the file can show that it was saved
        // before being replaced.
        saved.loadFromFile(f.dir.file("out.kvl"));
        EXPECT_EQ(saved.line(11), u"Ax");
    }
}

// The save comes before New loads anything, so its error leaves the lines, the modified state and
// the window as they were.
TEST(SaveQuestion, FailedSaveStopsTheCommandBeforeItChangesAnything)
{
    Fixture f;
    f.doc.newDocument();
    f.ui.saveAsChoices = {f.dir.file("out.kvl")};
    f.doc.saveAs();
    f.edit(11, u"x");
    std::filesystem::remove(f.dir.file("out.kvl"));
    std::filesystem::create_directory(f.dir.file("out.kvl")); // cannot be replaced now
    f.ui.saveAnswers = {true};
    EXPECT_THROW(f.doc.newDocument(), Error);
    EXPECT_EQ(f.doc.destLines().line(11), u"Ax");
    EXPECT_TRUE(f.doc.modified());
    EXPECT_EQ(f.ui.fills, 1);
}

// The destination path and the dialog's last choice are kept apart. The first choice lies in a
// folder that does not exist: its write fails and the path stays empty, yet the second dialog
// offers that choice again.
TEST(SaveCommands, SaveAsSetsThePathOnlyWhenTheWriteSucceeds)
{
    Fixture f;
    f.doc.newDocument();
    f.ui.saveAsChoices = {f.dir.file("missing/out.kvl"), f.dir.file("good.kvl")};
    EXPECT_THROW(f.doc.saveAs(), Error);
    EXPECT_EQ(f.doc.destinationPath(), "");
    EXPECT_EQ(f.doc.saveAs(), SaveResult::Saved);
    EXPECT_EQ(f.doc.destinationPath(), f.dir.file("good.kvl"));
    // The Save As dialog offers its own last choice.
    EXPECT_EQ(f.ui.saveAsOffered, (std::vector<std::string>{"", f.dir.file("missing/out.kvl")}));
}

TEST(SaveCommands, NewKeepsTheDestinationPathAndSaveWritesIntoIt)
{
    Fixture f;
    f.doc.newDocument();
    writeFile(f.dir.file("German.kvl"), kvl({u"Aalt"}));
    f.ui.openChoices = {f.dir.file("German.kvl")};
    f.doc.open();
    f.doc.newDocument();
    f.edit(3, u"neu");
    EXPECT_EQ(f.doc.save(), SaveResult::Saved);
    // Neither Open nor the second New met an unsaved edit, and Save itself does not ask this
    // question.
    EXPECT_EQ(f.ui.saveQuestions, 0);
    LineList saved(1252);
    saved.loadFromFile(f.dir.file("German.kvl"));
    EXPECT_EQ(saved.line(0), u"");
    EXPECT_EQ(saved.line(3), u"Aneu");
    EXPECT_FALSE(f.doc.modified());
    EXPECT_FALSE(f.ui.saveEnabled);
}

// A file read as ANSI is also saved as ANSI, so characters outside its code page would be lost.
// The user is asked before the first byte is written, which is why No leaves both the file and the
// unsaved edit intact.
TEST(SaveCommands, LossyAnsiSaveAsksFirstAndNoWritesNothing)
{
    Fixture f;
    f.doc.newDocument();
    writeFile(f.dir.file("ansi.kvl"), "Aeins\r\n");
    f.ui.openChoices = {f.dir.file("ansi.kvl")};
    f.doc.open();
    f.edit(11, u"\u4E00\u4E8C");

    f.ui.lossyAnswers = {false};
    EXPECT_EQ(f.doc.save(), SaveResult::Declined);
    // The question names how many characters would be lost and the code page: the two typed ones
    // are not in 1252, the marker A is, so the count is 2.
    EXPECT_EQ(f.ui.lossyQuestions, (std::vector<std::pair<std::size_t, int>>{{2, 1252}}));
    EXPECT_EQ(readFile(f.dir.file("ansi.kvl")), "Aeins\r\n");
    EXPECT_TRUE(f.doc.modified());
    EXPECT_TRUE(f.ui.saveEnabled);

    // Declining from the save question stops the command that asked.
    f.ui.saveAnswers = {true};
    f.ui.lossyAnswers = {false};
    f.doc.newDocument();
    EXPECT_EQ(f.doc.destLines().line(11), u"A\u4E00\u4E8C");
    // The two fills are those of the first New and the Open; the stopped New added none.
    EXPECT_EQ(f.ui.fills, 2);

    f.ui.lossyAnswers = {true};
    EXPECT_EQ(f.doc.save(), SaveResult::Saved);
    EXPECT_FALSE(f.doc.modified());
    std::string bytes = readFile(f.dir.file("ansi.kvl"));
    EXPECT_NE(bytes.find("A??\r\n"), std::string::npos);
}

// A typed text is stored as the source line's marker followed by the text cleaned of breaks. The
// return value tells whether the entry now counts as translated, which is a separate matter from
// whether the line was changed.
TEST(EditWriteBack, TakesTheSourceMarkerAndNeverStoresABreak)
{
    struct Case {
        const char *name;
        int index;
        std::u16string typed;
        std::u16string line;
        bool translated;
    };
    const Case cases[] = {
        {"header line", 3, u"abc", u"Aabc", false},
        {"judged line", 11, u"abc", u"Aabc", true},
        {"emptied text is the marker alone", 11, u"", u"A", false},
        {"CR LF becomes one space", 11, u"a\r\nb", u"Aa b", true},
        {"each break becomes a space", 11, u"a\n\r\v\f\u2028\u2029b", u"Aa      b", true},
        {"U+0000 becomes a space", 11, std::u16string(u"a\0b", 3), u"Aa b", true},
        {"typed text is normalised", 11, u"e\u0301", u"A\u00E9", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.doc.newDocument();
        EXPECT_EQ(f.doc.setDestinationText(c.index, c.typed), c.translated);
        EXPECT_EQ(f.doc.destLines().line(c.index), c.line);
        // This holds for the emptied text too: the line went from empty to the marker "A", which
        // is a change.
        EXPECT_TRUE(f.doc.modified());
        EXPECT_TRUE(f.ui.saveEnabled);
    }
}

// An empty source line has no marker to copy. A space takes its place, since otherwise the first
// typed letter, the k of "kept", would stand where the marker belongs. The space has to survive
// saving and loading as well.
TEST(EditWriteBack, EmptySourceLineTakesASpaceAsMarker)
{
    Fixture f;
    writeFile(f.dir.file("English.kvl"), kvl({u"A0", u"A1", u"A2", u"A3", u"A4", u"A5", u"A6",
                                              u"A7", u"A8", u"A9", u"A10", u"", u"A12"}));
    f.doc.newDocument();
    EXPECT_TRUE(f.doc.setDestinationText(11, u"kept"));
    EXPECT_EQ(f.doc.destLines().line(11), u" kept");
    f.ui.saveAsChoices = {f.dir.file("out.kvl")};
    f.doc.saveAs();
    LineList saved(1252);
    saved.loadFromFile(f.dir.file("out.kvl"));
    EXPECT_EQ(saved.line(11), u" kept");
}

// The counts are followed through every way lines change: New, Open, edits, undo and redo. They
// must match the lines after each step, not just after loading.
TEST(Progress, FollowsNewOpenEditsAndRestoredLines)
{
    Fixture f(14);
    f.doc.newDocument();
    EXPECT_EQ(f.doc.progress().workCount(), 4);
    EXPECT_EQ(f.doc.progress().untranslatedCount(), 4);

    // Open judges and checks the file as read, lower markers included.
    writeFile(f.dir.file("German.kvl"),
              kvl({u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"Azehn.", u" elf"}));
    f.ui.openChoices = {f.dir.file("German.kvl")};
    f.doc.open();
    EXPECT_EQ(f.doc.progress().translatedCount(), 1);
    EXPECT_EQ(f.doc.progress().untranslatedCount(), 3);
    EXPECT_EQ(f.doc.progress().problemCount(), 1); // "." on one side only
    EXPECT_EQ(f.doc.progress().problems(10), problemBit(ProblemKind::FinalPunctuation));

    f.edit(11, u"elf");
    EXPECT_EQ(f.doc.progress().translatedCount(), 2);
    f.edit(10, u"zehn");
    EXPECT_EQ(f.doc.progress().problemCount(), 0);

    // Undo puts a line back as it was, marker and all.
    f.doc.undo();
    EXPECT_EQ(f.doc.progress().problemCount(), 1);
    f.doc.undo();
    // The line returns with its space marker, not with the A an edit would give it. Undo therefore
    // restores the whole line instead of typing the old text again.
    EXPECT_EQ(f.doc.destLines().line(11), u" elf");
    EXPECT_EQ(f.doc.progress().status(11), EntryStatus::Untranslated);
    EXPECT_FALSE(f.doc.modified());
    EXPECT_FALSE(f.ui.saveEnabled);
    f.doc.redo();
    EXPECT_TRUE(f.ui.saveEnabled);
    EXPECT_EQ(f.doc.progress().translatedCount(), 2);

    f.ui.saveAnswers = {false};
    f.doc.newDocument();
    EXPECT_EQ(f.doc.progress().problemCount(), 0);
    EXPECT_EQ(f.doc.progress().translatedCount(), 0);
}

namespace
{

// A document that keeps recovery files in the fixture's folder.
struct RecoveryFixture : Fixture {
    RecoveryFixture() { doc.setRecoveryFolder(dir.file("recovery")); }

    // Document and answers are passed in because the tests open the same file both in the
    // fixture's document and in that of a later run.
    void openGerman(Document &document, ScriptedUi &answers)
    {
        answers.openChoices = {dir.file("German.kvl")};
        document.open();
    }
    // Dates the destination file seconds away from now, so that "newer" never hangs on the
    // file system's clock granularity.
    void dateGerman(int seconds)
    {
        const auto when = std::chrono::system_clock::now() + std::chrono::seconds(seconds);
        // Cut to whole seconds; both the access and the modification time are set to it.
        const auto count =
            std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
        const struct timespec times[2] = {{count, 0}, {count, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.file("German.kvl").c_str(), times, 0), 0);
    }
};

// Gives the index and text of each line held in a recovery file. Content that cannot be parsed
// gives an empty list, so a comparison with expected lines fails instead of reading an empty
// optional.
std::vector<std::pair<int, std::u16string>> recoveredLines(const std::string &path)
{
    std::vector<std::pair<int, std::u16string>> lines;
    const auto content = parseRecovery(readFile(path));
    if (content) {
        for (const RecoveredLine &line : content->lines)
            lines.emplace_back(line.index, line.text);
    }
    return lines;
}

using Lines = std::vector<std::pair<int, std::u16string>>;

} // namespace

// A recovery file holds the difference to what the destination file contains, not a log of edits.
// Once the document is saved there is no difference left, and the file goes.
TEST(Recovery, HoldsOnlyLinesThatDifferFromTheFileAndSaveRemovesIt)
{
    RecoveryFixture f;
    f.doc.newDocument();
    writeFile(f.dir.file("German.kvl"), kvl({u"Aeins", u"Azwei", u"Adrei"}));
    f.openGerman(f.doc, f.ui);
    const std::string path = f.doc.recoveryPath();
    // A search from the end limited to position 0 finds only a match at the start, so this checks
    // the beginning of the name and leaves open what follows the dash.
    EXPECT_EQ(path.rfind(f.dir.file("recovery/German.kvl-"), 0), 0u) << path;

    f.doc.writeRecovery(); // nothing edited: nothing written
    EXPECT_FALSE(std::filesystem::exists(path));

    f.edit(0, u"one");
    f.edit(2, u"three");
    f.edit(2, u"drei"); // typed back to what the file holds
    f.edit(5, u"six");
    // Typing a text back is reported as an edit like the others, although it leaves nothing to
    // recover.
    EXPECT_EQ(f.ui.edits, 4);
    f.doc.writeRecovery();
    EXPECT_EQ(recoveredLines(path), (Lines{{0, u"Aone"}, {5, u"Asix"}}));
    EXPECT_EQ(parseRecovery(readFile(path))->documentPath, f.dir.file("German.kvl"));

    f.doc.save();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Without a destination path the source's name stands in. Save As changes the name, so the file
// under the old one must be removed with the save, or a later New on that source would find it.
TEST(Recovery, NewTranslationIsNamedAfterTheSourceUntilSavedAs)
{
    RecoveryFixture f;
    f.doc.newDocument();
    const std::string path = f.doc.recoveryPath();
    EXPECT_EQ(path.rfind(f.dir.file("recovery/English.kvl-"), 0), 0u) << path;
    f.edit(11, u"x");
    f.doc.writeRecovery();
    EXPECT_EQ(recoveredLines(path), (Lines{{11, u"Ax"}}));

    f.ui.saveAsChoices = {f.dir.file("out.kvl")};
    f.doc.saveAs();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(f.doc.recoveryPath().rfind(f.dir.file("recovery/out.kvl-"), 0), 0u);
}

// The answer decides between dropping and keeping: No gives the changes up, while a Yes that ends
// without a save does not.
TEST(Recovery, TheSaveQuestionDecidesWhetherItStays)
{
    // No drops the changes, and the file with them.
    {
        RecoveryFixture f;
        f.doc.newDocument();
        f.edit(11, u"x");
        f.doc.writeRecovery();
        const std::string path = f.doc.recoveryPath();
        f.ui.saveAnswers = {false};
        f.doc.newDocument();
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Yes, but Save As cancelled: the changes were not declined, so they are kept there, also
    // those typed since the last write.
    {
        RecoveryFixture f;
        f.doc.newDocument();
        f.edit(11, u"x");
        f.ui.saveAnswers = {true};
        f.ui.saveAsChoices = {std::nullopt};
        f.ui.restoreAnswers = {false}; // New on the same source then offers them back
        f.doc.newDocument();
        // The test does not write a recovery file in this block, so the one offer proves that New
        // wrote it before replacing the lines. Refusing that offer then deletes it.
        EXPECT_EQ(f.ui.restoreOffers.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(f.doc.recoveryPath()));
    }
}

// The first document is left unsaved and its recovery file stays on disk, as after a run that
// broke off. A second document on the same folder plays the next run, once accepting the offer and
// once refusing it.
TEST(Recovery, OfferedAtOpenWhenNewerThanTheDestination)
{
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        RecoveryFixture f;
        f.doc.newDocument();
        writeFile(f.dir.file("German.kvl"), kvl({u"Aeins", u"Azwei", u"Adrei"}));
        f.openGerman(f.doc, f.ui);
        f.edit(1, u"two");
        f.edit(7, u"eight");
        // The destination is dated a minute back, so the recovery file written next is newer
        // without doubt.
        f.dateGerman(-60);
        f.doc.writeRecovery();
        const std::string path = f.doc.recoveryPath();
        const auto written = fileModifiedTime(path);
        ASSERT_TRUE(written);

        // The next run: the same file opened again.
        NextRun run(f.dir);
        ScriptedUi &ui = run.ui;
        Document &next = run.doc;
        // This New asks nothing: the recovery file carries the name of German.kvl, not of the
        // source, and is found only by the Open below.
        next.newDocument();
        ui.restoreAnswers = {restore};
        f.openGerman(next, ui);
        ASSERT_EQ(ui.restoreOffers.size(), 1u);
        // The offer carries the recovery file's own modification time.
        EXPECT_EQ(ui.restoreOffers[0], *written);
        EXPECT_EQ(next.destLines().line(1), restore ? u"Atwo" : u"Azwei");
        EXPECT_EQ(next.destLines().line(7), restore ? u"Aeight" : u"");
        EXPECT_EQ(next.modified(), restore);
        EXPECT_EQ(ui.saveEnabled, restore);
        // One fill for New and one for Open: restored lines do not cause a third.
        EXPECT_EQ(ui.fills, 2);
        // Accepting keeps the file, because the restored lines are still unsaved; refusing removes
        // it.
        EXPECT_EQ(std::filesystem::exists(path), restore);
        if (!restore)
            continue;
        // Restored lines are edits like any other: saving writes them and ends the file.
        next.save();
        EXPECT_FALSE(std::filesystem::exists(path));
        LineList saved(1252);
        saved.loadFromFile(f.dir.file("German.kvl"));
        EXPECT_EQ(saved.line(7), u"Aeight");
    }
}

TEST(Recovery, NotOfferedWhenTheDestinationWasSavedSince)
{
    RecoveryFixture f;
    f.doc.newDocument();
    writeFile(f.dir.file("German.kvl"), kvl({u"Aeins"}));
    f.openGerman(f.doc, f.ui);
    f.edit(0, u"one");
    f.doc.writeRecovery();
    // Now the destination is a minute newer than the recovery file, so its content counts as the
    // later one.
    f.dateGerman(60);

    NextRun run(f.dir); // no restore answer scripted: a question would fail the test
    ScriptedUi &ui = run.ui;
    Document &next = run.doc;
    next.newDocument();
    f.openGerman(next, ui);
    EXPECT_TRUE(ui.restoreOffers.empty());
    EXPECT_EQ(next.destLines().line(0), u"Aeins");
    EXPECT_FALSE(next.modified());
}

// No destination was ever named, so the recovery file goes by the source's name and New is the
// command that finds it.
TEST(Recovery, OfferedAtNewOnTheSameSource)
{
    RecoveryFixture f;
    f.doc.newDocument();
    f.edit(11, u"x");
    f.doc.writeRecovery();

    NextRun run(f.dir);
    ScriptedUi &ui = run.ui;
    Document &next = run.doc;
    ui.restoreAnswers = {true};
    next.newDocument();
    EXPECT_EQ(next.destLines().line(11), u"Ax");
    EXPECT_TRUE(next.modified());
}

TEST(Recovery, DamagedOrUnfittingFilesAreNeverApplied)
{
    struct Case {
        const char *name;
        std::function<std::string(const std::string &)> bytes; // from the good file's bytes
    };
    const Case cases[] = {
        {"cut short", [](const std::string &good) { return good.substr(0, good.size() - 9); }},
        {"a line beyond the destination",
         [](const std::string &good) {
             // The content is parsed, extended and encoded again, so the file itself is well
             // formed. Only comparing index 500 with the destination's line count can reject it.
             auto content = *parseRecovery(good);
             content.lines.push_back({500, u"Afar"});
             return recoveryBytes(content);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecoveryFixture f;
        f.doc.newDocument();
        f.edit(0, u"first");
        f.edit(11, u"x");
        f.doc.writeRecovery();
        const std::string path = f.doc.recoveryPath();
        const std::string damaged = c.bytes(readFile(path));
        writeFile(path, damaged);

        NextRun run(f.dir);
        ScriptedUi &ui = run.ui;
        Document &next = run.doc;
        next.newDocument();
        // The user is told the path and gets no restore question.
        EXPECT_EQ(ui.damagedReports, std::vector<std::string>{path});
        EXPECT_TRUE(ui.restoreOffers.empty());
        EXPECT_EQ(next.destLines().line(0), u"");
        EXPECT_EQ(next.destLines().line(11), u"");
        EXPECT_FALSE(next.modified());
        EXPECT_EQ(readFile(path), damaged) << "left for the user to look at";
    }
}

// Undo takes back the only difference to the unsaved start, so the recovery file is removed by the
// undo itself. Redo brings the difference back, and the next write creates the file again.
TEST(Recovery, UndoIsAnEditAndUndoingEverythingRemovesIt)
{
    RecoveryFixture f;
    f.doc.newDocument();
    f.edit(11, u"x");
    f.doc.writeRecovery();
    const std::string path = f.doc.recoveryPath();
    ASSERT_TRUE(std::filesystem::exists(path));

    const int edits = f.ui.edits;
    f.doc.undo();
    // Undo is reported to the window like a typed edit.
    EXPECT_EQ(f.ui.edits, edits + 1);
    EXPECT_FALSE(std::filesystem::exists(path)) << "removed at once, without waiting to write";

    f.doc.redo();
    f.doc.writeRecovery();
    EXPECT_EQ(recoveredLines(path), (Lines{{11, u"Ax"}}));
}
