// The window's translation memory: lookups, searches and adds run on worker threads, each with a
// store of its own, and their answers come back to the window's thread. Of the lookups (and of
// the searches) only the answer to the latest is delivered. Adds have a worker of their own, so
// that a large one never holds up the suggestions.
//
// A team memory whose server is away is not asked again for RetryAfter (MemoryChoice knows,
// for the whole window): lookups and searches answer "Team memory not reachable" at once meanwhile,
// and what a save would add is kept in a local queue (TeamMemoryQueue), sent before the next add
// that reaches the server, or by a retry every RetryAfter while units wait.
#pragma once

#include "app/window/MemoryChoice.h"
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

class Document;
class MemoryWorker;
class TeamMemoryQueue;

class MemorySession : public QObject
{
    Q_OBJECT

public:
    struct SuggestionsAnswer {
        std::u16string text; // what was looked up
        std::vector<Suggestion> suggestions;
        std::string error;        // why the memory could not answer; empty when it did
        bool unreachable = false; // error says the team memory's server is away
        bool memoryEmpty = false; // no suggestions, and the memory holds no unit at all
    };
    struct ConcordanceAnswer {
        std::vector<MemoryUnit> units;
        std::string error;
        bool unreachable = false;
    };
    // What a save's add, or a retry of the queue, did.
    struct AddAnswer {
        AddCounts counts;
        std::string error;        // why nothing could be added or kept
        bool unreachable = false; // the team memory is away: the units were kept instead
        std::size_t kept = 0;     // units kept in the queue for the team memory
        std::size_t sent = 0;     // units of the queue that went to the team memory
    };
    struct Hooks {
        std::function<void(const SuggestionsAnswer &)> suggestions;
        std::function<void(const ConcordanceAnswer &)> concordance;
        std::function<void(const AddAnswer &)> added;
    };

    // At most this many units in a concordance.
    static constexpr std::size_t ConcordanceLimit = 50;
    // How long a team memory that is away is left alone.
    static constexpr std::chrono::seconds RetryAfter = MemoryChoice::RetryAfter;

    struct Options {
        std::string queuePath; // userTeamQueuePath() when empty
    };

    // The stores of memory are opened on each worker when a job first needs one; what the
    // workers find (the server away, or back) is noted in memory for everyone who asks it.
    MemorySession(Hooks hooks, std::shared_ptr<MemoryChoice> memory, Options options = {},
                  QObject *parent = nullptr);
    // Waits for the adds already handed over; drops lookups and searches.
    ~MemorySession() override;

    // The suggestions for text, delivered to hooks.suggestions unless another lookUp or
    // cancelLookUp comes first.
    void lookUp(const LanguagePair &languages, std::u16string text);
    // The answer to the lookup under way is no longer wanted.
    void cancelLookUp();
    // The units holding text (concordance), newest first, delivered to hooks.concordance unless
    // another search comes first.
    void search(const LanguagePair &languages, std::u16string text);
    // The unit's last-used time becomes now.
    void markUsed(MemoryUnit unit);

    // What goes into the memory on a save: the document's translated entries that changed since
    // the last save, or all of them at the first save after New or Open.
    void documentReplaced();
    void linesChanged(const std::vector<int> &entries);
    // The document was saved to path: hands the entries due to the add worker and returns how
    // many entries were looked at (the whole document at a first save). No entry is judged
    // and no text is copied here at a first save: the worker reads the saved files itself.
    std::size_t documentSaved(const Document &document, const std::string &path,
                              const LanguagePair &languages);
    // Tries now to send the units kept while the team memory was away (the retry timer does it
    // every RetryAfter while units wait). Delivered to hooks.added, then queueSent.
    void sendQueued();

signals:
    // An answer was delivered to the hooks (for tests and tools that wait on it).
    void suggestionsDelivered();
    void concordanceDelivered();
    void addFinished();
    void queueSent();

private:
    void delivered(const AddAnswer &answer);

    Hooks m_hooks;
    std::uint64_t m_lookup = 0; // the latest lookup's number
    std::uint64_t m_search = 0;
    std::unordered_set<int> m_changed; // entries changed since the last save
    bool m_allDue = true;              // nothing handed over since New or Open
    // Set by the lookup worker once it has seen a unit in the store.
    std::shared_ptr<std::atomic<bool>> m_hasUnits;
    std::shared_ptr<MemoryChoice> m_away;     // shared by both workers and the window
    std::shared_ptr<TeamMemoryQueue> m_queue; // used on the add worker only
    QTimer m_retry;
    // Last, so that the workers end before what their jobs use.
    std::unique_ptr<MemoryWorker> m_lookups;
    std::unique_ptr<MemoryWorker> m_adds;
};

} // namespace verbalis
