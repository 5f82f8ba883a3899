// The document's history: sequences of edits, undo, redo, saves and the save question, with
// Modified, the undo and redo texts and the recovery file after each step.
#include "DocumentFixture.h"
#include "TestFiles.h"
#include "document/EditHistory.h"
#include "document/Error.h"
#include "document/RecoveryFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using namespace verbalis;
using verbalis::test::Fixture;
using verbalis::test::kvl;
using verbalis::test::NextRun;
using verbalis::test::readFile;
using verbalis::test::ScriptedUi;
using verbalis::test::writeFile;

namespace
{

using Lines = std::vector<std::pair<int, std::u16string>>;

// What a step leaves: Modified (and with it Save), the step Undo and Redo would name, and the
// recovery file's lines (nullopt: no file).
struct State {
    // Compared with both modified() and ui.saveEnabled, so the listener's view has to agree with
    // the document's own.
    bool modified;
    // Empty when there is no step to undo; redo follows the same rule.
    std::string undo;
    std::string redo;
    // An existing file that does not parse gives an empty list rather than nullopt, so a damaged
    // file is not mistaken for an absent one.
    std::optional<Lines> recovery;
};

// One action in the small language that HistoryFixture::run parses, and the whole state expected
// once it has run.
struct Step {
    std::string action;
    State expected;
};

// The steps run in order on one fixture, so each expected state builds on the steps before it. The
// name appears in the trace of a failure.
struct Sequence {
    const char *name;
    std::vector<Step> steps;
};

// A translation opened from German.kvl, keeping recovery files beside it.
struct HistoryFixture : Fixture {
    // The base Fixture has already attached the scripted answers and set the twelve-line source,
    // so only the translation and its recovery folder are left to set up.
    HistoryFixture()
    {
        doc.setRecoveryFolder(dir.file("recovery"));
        // Twelve lines, as many as the source has. Indexes count from 0, so the two lines with
        // text are 10 and 11, the last two, and the tests work on those.
        writeFile(dir.file("German.kvl"),
                  kvl({u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"Azehn", u"Aelf"}));
        // A minute old, so that a recovery file written now is newer on any clock granularity.
        const auto minuteAgo = std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count() -
                               60;
        const struct timespec times[2] = {{minuteAgo, 0}, {minuteAgo, 0}};
        // Sets both access and modification time. A failure is reported here, because the tests
        // that read recovery files back depend on this file being older.
        EXPECT_EQ(utimensat(AT_FDCWD, dir.file("German.kvl").c_str(), times, 0), 0);
        // The file choice must be queued before open(), since ScriptedUi throws std::logic_error
        // for a question without a scripted answer. No save answer is queued, so a save question
        // at this point would throw.
        doc.newDocument();
        ui.openChoices = {dir.file("German.kvl")};
        doc.open();
    }

    // Runs one action of a sequence: "edit 11 text", "undo", "redo", "save", "write" (the
    // recovery timer fires), "replace" (two lines in one step), "open <answer> <outcome>" with
    // answer yes/no and outcome cancel/fail/ok, "close <answer>" (the window closes).
    void run(const std::string &action)
    {
        std::istringstream words(action);
        std::string verb;
        words >> verb;
        if (verb == "edit") {
            int index = 0;
            std::string text;
            words >> index >> text;
            // The text is a single ASCII word, widened character by character. It goes in without
            // the leading 'A' of the stored line: "edit 11 eleven" turns "Aelf" into "Aeleven".
            doc.setDestinationText(index, std::u16string(text.begin(), text.end()));
        } else if (verb == "undo") {
            doc.undo();
        } else if (verb == "redo") {
            doc.redo();
        } else if (verb == "save") {
            doc.save();
        } else if (verb == "write") {
            doc.writeRecovery();
        } else if (verb == "replace") {
            // Unlike an edit, changeLines takes whole lines, so the leading 'A' is part of the
            // text.
            doc.changeLines("replace", {{10, u"AZEHN"}, {11, u"AELF"}});
        } else if (verb == "open") {
            std::string answer, outcome;
            words >> answer >> outcome;
            // Assigning replaces the whole queue, so an answer that an earlier step left unused,
            // because the document was unmodified, cannot reach this one.
            ui.saveAnswers = {answer == "yes"};
            if (outcome == "cancel")
                ui.openChoices = {std::nullopt};
            else if (outcome == "fail")
                ui.openChoices = {dir.file("missing.kvl")};
            else
                ui.openChoices = {dir.file("German.kvl")};
            // The "fail" outcome names a file that does not exist, and the resulting Error is
            // expected; the state afterwards is what counts. The std::logic_error for an
            // unscripted question is not caught here.
            try {
                doc.open();
            } catch (const Error &) {
            }
        } else if (verb == "close") {
            std::string answer;
            words >> answer;
            ui.saveAnswers = {answer == "yes"};
            // The document closes only when the question lets the command go on. Closing leaves
            // the history as it was: after "close no" an edited document still reports Modified,
            // and only its recovery file is gone.
            if (doc.confirmSaveChanges())
                doc.closeDocument();
        } else {
            // FAIL() returns from run() only; the caller still goes on to compare the state.
            FAIL() << "unknown action " << action;
        }
    }

    // Reads the recovery lines back from disk instead of asking the document, so the check covers
    // what a later run would find.
    State state()
    {
        State now{doc.modified(), doc.history().undoName(), doc.history().redoName(), std::nullopt};
        const std::string path = doc.recoveryPath();
        if (std::filesystem::exists(path)) {
            Lines lines;
            if (const auto content = parseRecovery(readFile(path))) {
                for (const RecoveredLine &line : content->lines)
                    lines.emplace_back(line.index, line.text);
            }
            now.recovery = lines;
        }
        return now;
    }
};

std::string describe(const State &state)
{
    std::string text = state.modified ? "modified" : "unmodified";
    text += ", undo \"" + state.undo + "\", redo \"" + state.redo + "\", recovery ";
    if (!state.recovery)
        return text + "none";
    for (const auto &[index, line] : *state.recovery)
        text += std::to_string(index) + "=" + std::string(line.begin(), line.end()) + " ";
    return text;
}

// The names the history gives to single-line edits made through setDestinationText.
const std::string Edit11 = "edit of line 11";
const std::string Edit10 = "edit of line 10";

} // namespace

// The recovery file lists the lines that differ from the file on disk. It is brought up to date by
// "write", so after an edit or undo it may lag behind; reaching the saved position, by undo, redo
// or save, removes it without waiting for a write.
TEST(History, SequencesKeepModifiedTextsAndRecoveryFileInStep)
{
    const Sequence sequences[] = {
        {"undo back to the saved lines removes the recovery file at once",
         {{"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"write", {true, Edit11, "", Lines{{11, u"Aeleven"}}}},
          {"undo", {false, "", Edit11, std::nullopt}},
          {"close no", {false, "", Edit11, std::nullopt}}}},
        {"No, then a cancelled file dialog keeps the changes and their recovery file",
         {{"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"write", {true, Edit11, "", Lines{{11, u"Aeleven"}}}},
          {"open no cancel", {true, Edit11, "", Lines{{11, u"Aeleven"}}}},
          {"edit 10 ten", {true, Edit10, "", Lines{{11, u"Aeleven"}}}},
          {"write", {true, Edit10, "", Lines{{10, u"Aten"}, {11, u"Aeleven"}}}}}},
        {"No, then a failed load keeps them too",
         {{"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"write", {true, Edit11, "", Lines{{11, u"Aeleven"}}}},
          {"open no fail", {true, Edit11, "", Lines{{11, u"Aeleven"}}}}}},
        {"No, then a load that succeeds drops them",
         {{"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"write", {true, Edit11, "", Lines{{11, u"Aeleven"}}}},
          {"open no ok", {false, "", "", std::nullopt}}}},
        {"Yes saves and moves the saved position, whatever the command does next",
         {{"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"open yes cancel", {false, Edit11, "", std::nullopt}},
          {"undo", {true, "", Edit11, std::nullopt}},
          {"write", {true, "", Edit11, Lines{{11, u"Aelf"}}}},
          {"redo", {false, Edit11, "", std::nullopt}}}},
        {"a save between undo and redo: the file is the undone state",
         {{"edit 10 ten", {true, Edit10, "", std::nullopt}},
          {"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"undo", {true, Edit10, Edit11, std::nullopt}},
          {"save", {false, Edit10, Edit11, std::nullopt}},
          {"redo", {true, Edit11, "", std::nullopt}},
          {"write", {true, Edit11, "", Lines{{11, u"Aeleven"}}}},
          {"undo", {false, Edit10, Edit11, std::nullopt}},
          {"undo", {true, "", Edit10, std::nullopt}},
          {"write", {true, "", Edit10, Lines{{10, u"Azehn"}}}}}},
        {"a new step after undoing past the save keeps what the file holds",
         {{"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"save", {false, Edit11, "", std::nullopt}},
          {"undo", {true, "", Edit11, std::nullopt}},
          {"edit 10 ten", {true, Edit10, "", std::nullopt}},
          {"write", {true, Edit10, "", Lines{{10, u"Aten"}, {11, u"Aelf"}}}},
          {"undo", {true, "", "edit of line 10", Lines{{10, u"Aten"}, {11, u"Aelf"}}}},
          {"write", {true, "", Edit10, Lines{{11, u"Aelf"}}}},
          {"edit 11 eleven", {true, Edit11, "", Lines{{11, u"Aelf"}}}},
          {"write", {true, Edit11, "", std::nullopt}}}},
        {"one step of many lines is one undo",
         {{"replace", {true, "replace in 2 lines", "", std::nullopt}},
          {"write", {true, "replace in 2 lines", "", Lines{{10, u"AZEHN"}, {11, u"AELF"}}}},
          {"undo", {false, "", "replace in 2 lines", std::nullopt}}}},
        {"an edit that changes nothing is no step",
         {{"edit 11 elf", {false, "", "", std::nullopt}}}},
        {"closing after No removes the recovery file",
         {{"edit 11 eleven", {true, Edit11, "", std::nullopt}},
          {"write", {true, Edit11, "", Lines{{11, u"Aeleven"}}}},
          {"close no", {true, Edit11, "", std::nullopt}}}},
    };
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A new fixture for each sequence, so no history or recovery file carries over.
        HistoryFixture f;
        for (const Step &step : sequence.steps) {
            SCOPED_TRACE(step.action);
            f.run(step.action);
            const State now = f.state();
            EXPECT_EQ(describe(now), describe(step.expected));
            // saveEnabled is refreshed only in historyChanged(), so this fails if a step changes
            // Modified without notifying, or notifies before the new value is in place.
            EXPECT_EQ(f.ui.saveEnabled, step.expected.modified);
        }
    }
}

TEST(History, UndoAndRedoTellWhichLinesChangedAndWhy)
{
    HistoryFixture f;
    // Drops whatever the setup reported, so that entries 0, 1 and 2 are the replace, its undo and
    // its redo.
    f.ui.changes.clear();
    f.run("replace");
    f.run("undo");
    f.run("redo");
    const std::vector<int> both{10, 11};
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(f.ui.changes.size(), 3u);
    EXPECT_EQ(f.ui.changes[0].first, both);
    EXPECT_EQ(f.ui.changes[0].second, LineChangeCause::Change);
    EXPECT_EQ(f.ui.changes[1].second, LineChangeCause::Undo);
    EXPECT_EQ(f.ui.changes[2].second, LineChangeCause::Redo);
    EXPECT_FALSE(f.doc.redo()) << "nothing left to redo";
}

TEST(History, ManyLineStepChecksEveryIndexBeforeChangingOne)
{
    HistoryFixture f;
    EXPECT_THROW(f.doc.changeLines("replace", {{10, u"Ax"}, {12, u"Ay"}}), Error);
    EXPECT_EQ(f.doc.destLines().line(10), u"Azehn");
    EXPECT_FALSE(f.doc.modified());
    EXPECT_FALSE(f.doc.history().canUndo());
}

TEST(History, RestoredRecoveryLinesAreOneStepThatUndoTakesBack)
{
    HistoryFixture f;
    // The first run leaves its change unsaved and its document open, as an interrupted program
    // would; saving or closing would remove the recovery file the next run needs.
    f.run("edit 11 eleven");
    f.run("write");

    NextRun run(f.dir);
    ScriptedUi &ui = run.ui;
    Document &next = run.doc;
    next.newDocument();
    // Both answers are queued before open(), which asks for the file and then offers the recovery.
    ui.restoreAnswers = {true};
    ui.openChoices = {f.dir.file("German.kvl")};
    next.open();
    EXPECT_EQ(next.destLines().line(11), u"Aeleven");
    EXPECT_TRUE(next.modified());
    EXPECT_EQ(next.history().undoName(), "restore of line 11");
    // The restored line is a step on top of the file as loaded, so undoing it returns to the saved
    // position, and the recovery file goes as well.
    next.undo();
    EXPECT_EQ(next.destLines().line(11), u"Aelf");
    EXPECT_FALSE(next.modified());
    EXPECT_FALSE(std::filesystem::exists(next.recoveryPath()));
}

TEST(History, TextsThatDifferOnlyInNormalFormMakeNoStep)
{
    HistoryFixture f;
    // Saved in composed form, so that Modified below turns true if either decomposed text makes a
    // step.
    f.doc.setDestinationText(10, u"caf\u00E9");
    f.doc.save();
    // The same text decomposed, typed and as a whole line: the stored line stays as it is.
    f.doc.setDestinationText(10, u"cafe\u0301");
    f.doc.changeLines("replace", {{10, u"Acafe\u0301"}});
    EXPECT_FALSE(f.doc.modified());
    EXPECT_EQ(f.doc.history().undoName(), Edit10);
    // A step's lines are those stored, so that undo and the saved position agree with the file.
    f.doc.changeLines("replace", {{10, u"Ane\u0301"}, {11, u"Aelf"}});
    EXPECT_EQ(f.doc.destLines().line(10), u"An\u00E9");
    EXPECT_EQ(f.doc.history().undoName(), "replace of line 10");
    f.doc.undo();
    EXPECT_FALSE(f.doc.modified());
}

TEST(History, AStepNamedByCountSaysHowManyLines)
{
    HistoryFixture f;
    f.doc.changeLines("pre-translation", {{10, u"Aten"}, {11, u"Aeleven"}}, StepNaming::ByCount);
    EXPECT_EQ(f.doc.history().undoName(), "pre-translation of 2 lines");
    // A line that stays as it is does not count.
    f.doc.changeLines("pre-translation", {{10, u"Aten"}, {11, u"Aelf"}}, StepNaming::ByCount);
    EXPECT_EQ(f.doc.history().undoName(), "pre-translation of 1 line");
    f.doc.undo();
    EXPECT_EQ(f.doc.history().redoName(), "pre-translation of 1 line");
}
