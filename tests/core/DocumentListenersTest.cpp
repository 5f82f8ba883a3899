// The document's listeners: who is told, in which order, and what a listener that throws does to
// the others and to the document.
#include "DocumentFixture.h"
#include "TestFiles.h"
#include "document/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace verbalis;
using verbalis::test::Fixture;

namespace
{

// Writes each notice it gets into a shared log as "name:notice"; throws Error("name") on the
// notice named in throwOn.
class Recorder : public DocumentListener
{
public:
    Recorder(std::string name, std::vector<std::string> &log) : m_name(std::move(name)), m_log(log)
    {
    }
    std::string throwOn;
    std::function<void()> duringChange; // runs inside linesChanged

    void linesReplaced() override { note("replaced"); }
    void linesChanged(const std::vector<int> &indexes, LineChangeCause) override
    {
        note("changed" + std::to_string(indexes.empty() ? -1 : indexes.front()));
        if (duringChange)
            duringChange();
    }
    void historyChanged() override { note("history"); }
    void saved(const std::string &) override { note("saved"); }

private:
    void note(const std::string &notice)
    {
        m_log.push_back(m_name + ":" + notice);
        if (notice.starts_with(throwOn) && !throwOn.empty())
            throw Error(m_name);
    }
    std::string m_name;
    std::vector<std::string> &m_log;
};

// What a command tells, each notice to every listener in the order they were added.
struct Command {
    const char *name;
    std::function<void(Fixture &)> run;
    std::vector<std::string> notices;
    bool modifiedAfter;
};

std::vector<Command> commands()
{
    return {
        {"new", [](Fixture &f) { f.doc.newDocument(); }, {"replaced", "history"}, false},
        {"edit", [](Fixture &f) { f.edit(10, u"zehn"); }, {"changed10", "history"}, true},
        {"change lines",
         [](Fixture &f) {
             f.doc.changeLines("replace", {{11, u"Aelf"}});
         },
         {"changed11", "history"},
         true},
        {"undo", [](Fixture &f) { f.doc.undo(); }, {"changed10", "history"}, false},
        {"redo", [](Fixture &f) { f.doc.redo(); }, {"changed10", "history"}, true},
        {"save",
         [](Fixture &f) { f.doc.saveDestination(f.dir.file("German.kvl")); },
         {"history", "saved"},
         false},
    };
}

// A fixture after New and an edit of line 10 undone; prepare redoes it where the command needs
// a step to take back or a change to save.
struct ListenedFixture : Fixture {
    std::vector<std::string> log;
    Recorder first{"first", log}, second{"second", log}, third{"third", log};

    ListenedFixture()
    {
        doc.newDocument();
        edit(10, u"zehn");
        doc.undo();
        doc.addListener(&first);
        doc.addListener(&second);
        doc.addListener(&third);
        doc.addListener(&second); // already there: still told once, in its place
    }
    void prepare(const Command &command)
    {
        if (std::string(command.name) == "undo" || std::string(command.name) == "save")
            doc.redo();
        log.clear();
    }
};

std::vector<std::string> inOrder(const std::vector<std::string> &notices,
                                 const std::vector<std::string> &names)
{
    std::vector<std::string> expected;
    for (const std::string &notice : notices)
        for (const std::string &name : names)
            expected.push_back(name + ":" + notice);
    return expected;
}

} // namespace

TEST(DocumentListeners, EachNoticeReachesEveryListenerInTheOrderAdded)
{
    for (const Command &command : commands()) {
        SCOPED_TRACE(command.name);
        ListenedFixture f;
        f.prepare(command);
        command.run(f);
        EXPECT_EQ(f.log, inOrder(command.notices, {"first", "second", "third"}));
    }
}

TEST(DocumentListeners, ARemovedListenerHearsNothingMoreEvenFromTheNoticeUnderWay)
{
    ListenedFixture f;
    f.doc.removeListener(&f.first);
    // The second takes the third off while the change is being told.
    f.second.duringChange = [&] { f.doc.removeListener(&f.third); };
    f.edit(10, u"zehn");
    EXPECT_EQ(f.log, (std::vector<std::string>{"second:changed10", "second:history"}));
}

TEST(DocumentListeners, AThrowingListenerLeavesNoOtherUntoldAndTheFirstErrorComesBack)
{
    for (const Command &command : commands()) {
        SCOPED_TRACE(command.name);
        ListenedFixture f;
        f.prepare(command);
        // The first two fail on the command's first notice; the third and the later notice
        // still reach everyone.
        f.first.throwOn = command.notices.front();
        f.second.throwOn = command.notices.front();
        const std::size_t stepsBefore = f.doc.history().position();
        try {
            command.run(f);
            ADD_FAILURE() << "no error came back";
        } catch (const Error &error) {
            EXPECT_EQ(error.text(), "first");
        }
        EXPECT_EQ(f.log, inOrder(command.notices, {"first", "second", "third"}));
        // The command did all of its own work: a new step is in the history, Modified is as
        // the command leaves it.
        const std::string name = command.name;
        if (name == "edit" || name == "change lines") {
            EXPECT_EQ(f.doc.history().position(), stepsBefore + 1);
        }
        EXPECT_EQ(f.doc.modified(), command.modifiedAfter);
        // Nothing is left over for the next command to throw.
        f.first.throwOn.clear();
        f.second.throwOn.clear();
        EXPECT_NO_THROW(f.edit(11, u"elf"));
    }
}
