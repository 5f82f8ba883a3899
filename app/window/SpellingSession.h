// The spelling of the window's document: which dictionary, the marks the grid draws, the check
// of the whole document in the background, and the choice remembered per destination file.
#pragma once

#include "grid/SpellingMarks.h"
#include "spelling/Dictionaries.h"
#include "spelling/SpellingFlags.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace verbalis
{

class Document;
class DocumentSpelling;
class IniFile;
class PersonalDictionary;

// The name View > Spelling Language and the settings give to checking nothing.
inline const char *const NoSpellingLanguage = "None";

class SpellingSession : public QObject, public SpellingMarks
{
    Q_OBJECT

public:
    struct Hooks {
        std::function<IniFile *()> settings;               // nullptr once the settings are written
        std::function<std::pair<int, int>()> shownEntries; // first and last entry in view
        std::function<void()> marksChanged;                // verdicts came: repaint the marks
        std::function<void()> problemsChanged;             // spelling flags changed: the counts
        std::function<void(const QString &)> notice;       // a line for the status bar
    };

    // The dictionaries are looked up in the user's and the system's folders.
    SpellingSession(Document &document, Hooks hooks, QObject *parent = nullptr);
    ~SpellingSession() override;

    // The dictionaries installed now, sorted by name (looked up again by each call).
    std::vector<Dictionary> installedDictionaries() const;
    // The dictionary in use; "" when nothing is checked.
    std::string activeDictionary() const;
    // Whether the background check has been through every entry.
    bool checkComplete() const { return m_passDone; }

    // New or Open replaced the lines: the dictionary remembered for the destination file, else
    // the one its language asks for, and the whole document checked anew.
    void documentReplaced();
    // View > Spelling Language: a dictionary's name, or NoSpellingLanguage. Remembered for the
    // destination file.
    void choose(const std::string &name);
    // Entries whose destination changed: judged again.
    void linesChanged(const std::vector<int> &entries);

    // SpellingMarks
    std::vector<MarkedWord> misspelled(std::u16string_view text,
                                       std::u16string_view source) override;
    std::vector<std::u16string> suggestions(std::u16string_view word) override;
    void ignore(std::u16string_view word) override;
    void addToDictionary(std::u16string_view word) override;
    bool entryHasSpellingProblem(int entry) const override { return m_flags.problem(entry); }
    int spellingProblemCount() const override { return m_flags.problemCount(); }
    std::string spellingProblemDetail(int entry) override;

private:
    // Uses the dictionary (nullptr: none) and starts the background check.
    void use(const Dictionary *dictionary);
    void startPass();
    void continuePass();
    void verdictsArrived();
    void judgeEntries(const std::vector<int> &entries);
    std::string settingsKey() const;

    Document &m_document;
    Hooks m_hooks;
    std::unique_ptr<PersonalDictionary> m_personal;
    // Why the personal dictionary could not be read; adding to it would lose its words.
    std::string m_personalError;
    std::unique_ptr<DocumentSpelling> m_spelling;
    SpellingFlags m_flags; // set from the verdicts; active while m_spelling is there
    // The choice made for a document that has no file yet.
    std::string m_choiceWithoutFile;
    // Entries edited whose verdicts were not all in when they were judged.
    std::set<int> m_waiting;
    QTimer m_pass; // runs the background check a slice at a time
    bool m_passDone = true;
};

} // namespace verbalis
