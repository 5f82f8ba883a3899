// A document with scripted answers in a temporary folder, for the document's tests.
#pragma once

#include "TestFiles.h"
#include "document/Document.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace verbalis::test
{

using namespace verbalis;

// Answers the document's questions from a script and records what it was asked and told.
class ScriptedUi : public DocumentPrompts, public DocumentListener
{
public:
    // Listens to document, and reads Modified there whenever the history changes.
    void attach(Document &document)
    {
        m_document = &document;
        document.addListener(this);
    }

    std::deque<bool> saveAnswers;
    std::deque<bool> lossyAnswers;
    std::deque<std::optional<std::string>> openChoices;
    std::deque<std::optional<std::string>> saveAsChoices;
    std::deque<bool> restoreAnswers;

    int saveQuestions = 0;
    std::vector<std::pair<std::size_t, int>> lossyQuestions;
    std::vector<std::string> saveAsOffered;
    bool saveEnabled = true;
    bool findNextEnabled = true;
    int fills = 0;
    int edits = 0;
    std::vector<std::chrono::system_clock::time_point> restoreOffers;
    std::vector<std::string> damagedReports;
    std::vector<std::pair<std::vector<int>, LineChangeCause>> changes;

    bool askSaveChanges() override
    {
        ++saveQuestions;
        return next(saveAnswers);
    }
    bool askSaveLossy(std::size_t count, int codePage) override
    {
        lossyQuestions.emplace_back(count, codePage);
        return next(lossyAnswers);
    }
    std::optional<std::string> chooseDestinationFile(const std::string &) override
    {
        return next(openChoices);
    }
    std::optional<std::string> chooseSaveAsFile(const std::string &initial) override
    {
        saveAsOffered.push_back(initial);
        return next(saveAsChoices);
    }
    bool askRestoreRecovery(std::chrono::system_clock::time_point savedAt) override
    {
        restoreOffers.push_back(savedAt);
        return next(restoreAnswers);
    }
    void reportRecoveryProblem(const std::string &path, RecoveryFileStatus problem) override
    {
        if (problem == RecoveryFileStatus::Damaged)
            damagedReports.push_back(path);
    }
    void linesReplaced() override
    {
        findNextEnabled = false;
        ++fills;
    }
    void linesChanged(const std::vector<int> &indexes, LineChangeCause cause) override
    {
        ++edits;
        changes.emplace_back(indexes, cause);
    }
    void historyChanged() override { saveEnabled = m_document && m_document->modified(); }

private:
    Document *m_document = nullptr;

    template <typename T> static T next(std::deque<T> &queue)
    {
        if (queue.empty())
            throw std::logic_error("unexpected question");
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

inline std::string kvl(const std::vector<std::u16string> &lines)
{
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += u'\u2028';
        text += lines[i];
    }
    return utf16le(text);
}

inline std::vector<std::u16string> sourceLines(int count)
{
    std::vector<std::u16string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(u"Aline " + std::u16string(1, char16_t(u'0' + i % 10)));
    return lines;
}

struct Fixture {
    TempDir dir;
    ScriptedUi ui;
    Document doc{ui, 1252};

    explicit Fixture(int sourceCount = 12)
    {
        ui.attach(doc);
        writeFile(dir.file("English.kvl"), kvl(sourceLines(sourceCount)));
        doc.setSourcePath(dir.file("English.kvl"));
    }
    void edit(int index, std::u16string_view text) { doc.setDestinationText(index, text); }
};

// The next run of the program on the fixture's folder: a document of its own, with its own
// scripted answers, keeping recovery files in the folder's "recovery" and translating
// English.kvl. New is left to the test, which may script its answers first.
struct NextRun {
    ScriptedUi ui;
    Document doc{ui, 1252};

    explicit NextRun(const TempDir &dir)
    {
        ui.attach(doc);
        doc.setRecoveryFolder(dir.file("recovery"));
        doc.setSourcePath(dir.file("English.kvl"));
    }
};

} // namespace verbalis::test
