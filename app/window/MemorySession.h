// The window's translation memory: lookups, searches and adds run on worker threads, each with a
// store of its own, and their answers come back to the window's thread. Of the lookups (and of
// the searches) only the answer to the latest is delivered. Adds have a worker of their own, so
// that a large one never holds up the suggestions.
//
// A team memory whose server is away is not asked again for RetryAfter (MemoryChoice knows,
// for the whole window): lookups and searches answer "Team memory not reachable" at once meanwhile,
// and what a save would add is kept in a local queue (TeamMemoryQueue), sent before the next add
// that reaches the server, or by a retry every RetryAfter while units wait.
//
// An add that fails otherwise (the memory file locked by another program for longer than its
// store waits, a full disk) is kept on the add worker and tried again before the next save's add,
// and by the same retry every RetryAfter until it goes in. A whole document is kept as the saved
// files it comes from, so that nothing of a large add is held in memory.
//
// Closing the window never waits for the memory: the workers are left to finish on their own,
// and what an add the process ends under did not commit goes in at that document's next first
// save, which adds every translated entry.
#pragma once

#include "app/window/MemoryChoice.h"
#include "document/Document.h"
#include "memory/DocumentMemory.h"
#include "memory/MemorySuggestions.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace verbalis
{

class MemoryWorker;
class SessionHost;
class TeamMemoryQueue;
struct KeptAdds;
struct SessionMailbox;

// Follows the document itself: which entries a save adds, and the lookup New and Open make
// void.
class MemorySession : public QObject, public DocumentListener
{
    Q_OBJECT

public:
    struct SuggestionsAnswer {
        std::u16string text;    // what was looked up
        LanguagePair languages; // the document's, which it was looked up for
        std::vector<Suggestion> suggestions;
        std::string error;        // why the memory could not answer; empty when it did
        bool unreachable = false; // error says the team memory's server is away
        bool memoryEmpty = false; // no suggestions, and the memory holds no unit at all
        // No suggestions, and the memory holds only units of other languages: what it holds
        // (languagesNote, ServingPairs.h).
        std::string languagesNote;
    };
    struct ConcordanceAnswer {
        std::vector<MemoryUnit> units;
        std::string error;
        bool unreachable = false;
        std::string languagesNote; // as for the suggestions
    };
    // What a save's add, or a retry of the queue, did.
    struct AddAnswer {
        AddCounts counts;
        std::string error;        // why nothing could be added or kept
        bool unreachable = false; // the team memory is away: the units were kept instead
        std::size_t kept = 0;     // units kept in the queue for the team memory
        std::size_t sent = 0;     // units of the queue that went to the team memory
        // The add failed for error and is kept, to be tried again; busy: because another
        // program holds the memory locked.
        bool willRetry = false;
        bool busy = false;
        AddCounts retried; // what adds kept from earlier failures added now
    };

    // At most this many units in a concordance: as many as kvl memory search prints.
    static constexpr std::size_t ConcordanceLimit = verbalis::ConcordanceLimit;
    // How long a team memory that is away is left alone.
    static constexpr std::chrono::seconds RetryAfter = MemoryChoice::RetryAfter;

    struct Options {
        std::string queuePath; // userTeamQueuePath() when empty
    };

    // The stores of memory are opened on each worker when a job first needs one; what the
    // workers find (the server away, or back) is noted in memory for everyone who asks it.
    // Listens to document from here until it goes; host gives the languages of a save.
    MemorySession(Document &document, SessionHost &host, std::shared_ptr<MemoryChoice> memory,
                  Options options = {}, QObject *parent = nullptr);
    // Returns at once: drops lookups and searches, and leaves the adds handed over to their
    // worker, which finishes them on its own while the process lasts.
    ~MemorySession() override;

    // The suggestions for text, the source of entry, answered in suggestionsReady unless another
    // lookUp or cancelLookUp comes first. The document's own translated entries (not entry
    // itself) are answered at once when they hold any, then again with the store's answer,
    // ranked together.
    void lookUp(const LanguagePair &languages, std::u16string text, int entry = -1);
    // The answer to the lookup under way is no longer wanted.
    void cancelLookUp();
    // The units holding text (concordance), newest first, answered in concordanceReady unless
    // another search comes first.
    void search(const LanguagePair &languages, std::u16string text);
    // The unit's last-used time becomes now.
    void markUsed(MemoryUnit unit);
    // The units' last-used times become now, in one transaction on the add worker, so that a
    // memory another program holds locked never holds up the window.
    void markUsed(std::vector<MemoryUnit> units);

    // DocumentListener: what goes into the memory on a save is the document's translated
    // entries that changed since the last save, or all of them at the first save after New or
    // Open. New and Open also drop the lookup under way.
    void linesReplaced() override;
    void linesChanged(const std::vector<int> &entries, LineChangeCause cause) override;
    // Hands the entries due to the add worker, answered in added. No entry is judged and no
    // text is copied here at a first save: the worker reads the saved files itself.
    void saved(const std::string &path) override;

    // Tries now to send the units kept while the team memory was away, and the adds kept after
    // a failure (the retry timer does it every RetryAfter while any wait), answered in queueSent.
    void sendQueued();

    // Whether the index of the document's own entries is complete (it is made a slice at a time
    // after New and Open).
    bool ownEntriesIndexed() const { return m_ownEntries.built(); }
    // Whether the retry timer runs: units or adds wait.
    bool retrying() const { return m_retry.isActive(); }

signals:
    // One signal for each answer, on the window's thread.
    void suggestionsReady(const verbalis::MemorySession::SuggestionsAnswer &answer);
    void concordanceReady(const verbalis::MemorySession::ConcordanceAnswer &answer);
    // What a save's add did.
    void added(const verbalis::MemorySession::AddAnswer &answer);
    // What sending the kept units and trying the kept adds again did.
    void queueSent(const verbalis::MemorySession::AddAnswer &answer);

private:
    // The retry timer follows what an add or a send found.
    void noteAddAnswer(const AddAnswer &answer);
    // The document's own suggestions for text, entry left out.
    std::vector<Suggestion> ownSuggestions(const LanguagePair &languages,
                                           const std::u16string &text, int entry) const;

    Document &m_document; // not owned
    SessionHost &m_host;
    // The document's own entries, indexed a slice at a time by m_build after New and Open.
    DocumentMemory m_ownEntries;
    QTimer m_build;
    std::uint64_t m_lookup = 0; // the latest lookup's number
    std::uint64_t m_search = 0;
    std::unordered_set<int> m_changed; // entries changed since the last save
    bool m_allDue = true;              // nothing handed over since New or Open
    // Set by the lookup worker once it has seen a unit in the store.
    std::shared_ptr<std::atomic<bool>> m_hasUnits;
    std::shared_ptr<MemoryChoice> m_away;     // shared by both workers and the window
    std::shared_ptr<TeamMemoryQueue> m_queue; // used on the add worker only
    std::shared_ptr<KeptAdds> m_kept;         // used on the add worker only
    // How the workers' answers reach this session, and none once it is gone.
    std::shared_ptr<SessionMailbox> m_mailbox;
    QTimer m_retry;
    // Last, so that the workers end before what their jobs use.
    std::unique_ptr<MemoryWorker> m_lookups;
    std::unique_ptr<MemoryWorker> m_adds;
};

} // namespace verbalis

Q_DECLARE_METATYPE(verbalis::MemorySession::SuggestionsAnswer)
Q_DECLARE_METATYPE(verbalis::MemorySession::ConcordanceAnswer)
Q_DECLARE_METATYPE(verbalis::MemorySession::AddAnswer)
