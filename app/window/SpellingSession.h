// The spelling of the window's document: which dictionary, the marks the grid draws, the check
// of the whole document in the background, and the choice remembered per destination file.
#pragma once

#include "document/Document.h"
#include "grid/SpellingMarks.h"
#include "spelling/Dictionaries.h"
#include "spelling/SpellingFlags.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace verbalis
{

class DocumentSpelling;
class PersonalDictionary;
class SessionHost;

// The name View > Spelling Language and the settings give to checking nothing.
inline const char *const NoSpellingLanguage = "None";

// Follows the document itself: New and Open choose the dictionary and check the whole document
// anew, a change of lines judges the entries it changed. It is added to the document's listeners
// before the window, so that a changed entry is judged by the time the window repaints its row
// and counts; the window hears of what the check finds on its own in marksChanged and
// problemsChanged.
class SpellingSession : public QObject, public SpellingMarks, public DocumentListener
{
    Q_OBJECT

public:
    // Listens to document from here until it goes. The dictionaries are looked up in the
    // user's and the system's folders.
    SpellingSession(Document &document, SessionHost &host, QObject *parent = nullptr);
    ~SpellingSession() override;

    // The dictionaries installed now, sorted by name (looked up again by each call).
    std::vector<Dictionary> installedDictionaries() const;
    // The dictionary in use; "" when nothing is checked.
    std::string activeDictionary() const;
    // Whether the background check has been through every entry.
    bool checkComplete() const { return m_passDone; }

    // DocumentListener. New or Open replaced the lines: the dictionary remembered for the
    // destination file, else the one its language asks for, and the whole document checked
    // anew. Throws what opening the dictionary throws, other than Error (which is a notice).
    void linesReplaced() override;
    // Entries whose destination changed: judged again, without a signal (the window, told of
    // the change after this session, repaints their rows and counts).
    void linesChanged(const std::vector<int> &entries, LineChangeCause cause) override;

    // View > Spelling Language: a dictionary's name, or NoSpellingLanguage. Remembered for the
    // destination file.
    void choose(const std::string &name);

    // SpellingMarks
    std::vector<MarkedWord> misspelled(std::u16string_view text,
                                       std::u16string_view source) override;
    std::vector<std::u16string> suggestions(std::u16string_view word) override;
    void ignore(std::u16string_view word) override;
    void addToDictionary(std::u16string_view word) override;
    bool entryHasSpellingProblem(int entry) const override { return m_flags.problem(entry); }
    int spellingProblemCount() const override { return m_flags.problemCount(); }
    std::string spellingProblemDetail(int entry) override;

signals:
    // What is misspelled changed, and the counts with it: in entries alone (verdicts came for
    // the words of the entries a change judged), or, when entries is empty, in any shown cell
    // or open editor (a dictionary chosen or dropped, a word ignored or added, verdicts came
    // for words a cell or the editor asked about, or while the background check runs).
    void marksChanged(const std::vector<int> &entries);
    // A slice of the background check set entries' spelling problems: the counts and the
    // problem signs of the rows in view.
    void problemsChanged();
    // A line for the status bar: no dictionary for the language, the personal dictionary or
    // the dictionary could not be read.
    void noticeChanged(const QString &text);

private:
    // Uses the dictionary (nullptr: none) and starts the background check.
    void use(const Dictionary *dictionary);
    // The background check starts over; it reads the entries in view first once it runs.
    void startPass();
    void continuePass();
    void verdictsArrived();
    void judgeEntries(const std::vector<int> &entries);
    std::string settingsKey() const;

    Document &m_document;
    SessionHost &m_host;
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
    bool m_passStartsOver = false; // the next slice begins the pass with the entries in view
    // A cell drawn or the editor asked for words without a verdict, which may change its marks.
    bool m_shownWordsAsked = false;
};

} // namespace verbalis
