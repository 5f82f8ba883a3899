// The window's translation memory on its worker threads.
#include "app/window/MemorySession.h"

#include "app/window/MemoryWorker.h"
#include "app/window/SessionHost.h"
#include "document/Document.h"
#include "document/Error.h"
#include "memory/AnyRegionMemory.h"
#include "memory/DocumentUnits.h"
#include "memory/MemoryBusy.h"
#include "memory/MemoryUnreachable.h"
#include "memory/Pretranslation.h"
#include "memory/ProjectUnits.h"
#include "memory/ServingPairs.h"
#include "memory/SqliteMemoryStore.h"
#include "memory/TeamMemoryQueue.h"

#include <chrono>
#include <filesystem>
#include <iterator>
#include <mutex>

namespace verbalis
{

namespace
{

// The lookup worker keeps one lookup and one search waiting at most.
constexpr int LookupSlot = 0;
constexpr int SearchSlot = 1;
// Entries of the document's own index made at a time (a few milliseconds each), between the
// window's events.
constexpr std::size_t BuildSlice = 4096;
// What the add worker's memory file keeps of its pages: its adds write in bulk, and a cache the
// size of the lookups' would add its whole size to the editor's memory at a large first save.
constexpr std::size_t AddCacheKib = 16 * 1024;
// What its adds hold back before writing (SqliteMemoryStore::setHeldBack): kvl's postings, and
// three quarters of its texts for the trigrams, so that the first save of a large document
// takes the editor less memory (less still makes that add much slower).
constexpr std::size_t AddPostings = std::size_t(1) << 20;
constexpr std::size_t AddGramCharacters = (std::size_t(1) << 19) + (std::size_t(1) << 18);

// The store of the add worker.
std::unique_ptr<MemoryStore> openForAdds(const MemoryChoice &memory)
{
    std::unique_ptr<MemoryStore> store = memory.open();
    MemoryStore *inner = store.get();
    if (auto *wrapper = dynamic_cast<AnyRegionMemory *>(inner))
        inner = &wrapper->wrapped();
    if (auto *file = dynamic_cast<SqliteMemoryStore *>(inner)) {
        file->setCacheSize(AddCacheKib);
        file->setHeldBack(AddPostings, AddGramCharacters);
    }
    return store;
}

std::int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Why a question could not be answered.
struct Failure {
    std::string error;        // empty when it was answered
    bool unreachable = false; // the team memory's server is away
    bool busy = false;        // another program holds the memory locked
};

// Runs question on the worker's store, opened when needed, or notes in failure why it could
// not: what opening it or question threw. True when question ran through.
bool ask(MemoryWorker::Access &access, Failure &failure,
         const std::function<void(MemoryStore &)> &question)
{
    try {
        question(access.store());
        return true;
    } catch (const MemoryUnreachable &away) {
        failure.error = away.text();
        failure.unreachable = true;
    } catch (const MemoryBusy &busy) {
        failure.error = busy.text();
        failure.busy = true;
    } catch (...) {
        failure.error = exceptionText(std::current_exception());
    }
    return false;
}

// A save's add: the units of the entries that changed, or every translated entry of the saved
// files, read from them as they go in.
struct SaveAdd {
    bool whole = false;
    std::vector<MemoryUnit> units;
    std::string sourcePath, destPath;
    int codePage = 0;
    UnitOrigin origin;

    AddCounts addTo(MemoryStore &memory) const
    {
        if (whole)
            return addSavedDocument(memory, sourcePath, destPath, codePage, origin);
        return addCommitted(memory, units);
    }
};

} // namespace

// The adds that failed, to be tried again: the units of changed entries, and the saved
// documents that were to go in whole (the latest add of each file only: the file holds what
// it would add).
struct KeptAdds {
    std::vector<MemoryUnit> units;
    std::vector<SaveAdd> documents;

    bool empty() const { return units.empty() && documents.empty(); }

    void keep(SaveAdd add)
    {
        if (!add.whole) {
            std::move(add.units.begin(), add.units.end(), std::back_inserter(units));
            return;
        }
        std::erase_if(documents,
                      [&](const SaveAdd &kept) { return kept.destPath == add.destPath; });
        documents.push_back(std::move(add));
    }

    // Adds what is kept, each part in a transaction of its own, forgetting each once it is in.
    // Throws what the memory throws; what had not gone in stays kept.
    AddCounts addTo(MemoryStore &memory)
    {
        AddCounts counts;
        if (!units.empty()) {
            counts += addCommitted(memory, units);
            units.clear();
        }
        while (!documents.empty()) {
            // A file removed since has nothing left to add.
            const SaveAdd &document = documents.front();
            std::error_code error;
            if (std::filesystem::exists(document.destPath, error) &&
                std::filesystem::exists(document.sourcePath, error))
                counts += document.addTo(memory);
            documents.erase(documents.begin());
        }
        return counts;
    }
};

// The session the workers' answers go to; none once it is gone, so that a worker still running
// after the window closed posts nothing.
struct SessionMailbox {
    std::mutex mutex;
    MemorySession *session;

    explicit SessionMailbox(MemorySession *to) : session(to) {}

    // Runs deliver(session) on the session's thread, unless the session goes first (Qt drops
    // the events posted to an object that is deleted).
    template <class Deliver> void post(Deliver deliver)
    {
        std::lock_guard lock(mutex);
        if (session)
            QMetaObject::invokeMethod(
                session, [to = session, deliver = std::move(deliver)] { deliver(to); },
                Qt::QueuedConnection);
    }
    void close()
    {
        std::lock_guard lock(mutex);
        session = nullptr;
    }
};

MemorySession::MemorySession(Document &document, SessionHost &host,
                             std::shared_ptr<MemoryChoice> memory, Options options, QObject *parent)
    : QObject(parent), m_document(document), m_host(host), m_ownEntries(document),
      m_hasUnits(std::make_shared<std::atomic<bool>>(false)), m_away(memory),
      m_queue(std::make_shared<TeamMemoryQueue>(
          options.queuePath.empty() ? userTeamQueuePath() : options.queuePath, memory->location())),
      m_kept(std::make_shared<KeptAdds>()), m_mailbox(std::make_shared<SessionMailbox>(this)),
      m_lookups(std::make_unique<MemoryWorker>([memory] { return memory->open(); })),
      m_adds(std::make_unique<MemoryWorker>([memory] { return openForAdds(*memory); }))
{
    m_retry.setInterval(std::chrono::milliseconds(RetryAfter));
    connect(&m_retry, &QTimer::timeout, this, &MemorySession::sendQueued);
    // Units left waiting by an earlier run go as soon as the server answers (the worker looks
    // whether this memory's queue holds any).
    if (memory->isTeamMemory() && std::filesystem::exists(m_queue->firstPath()))
        m_retry.start();
    m_build.setSingleShot(true);
    m_build.setInterval(0);
    connect(&m_build, &QTimer::timeout, this, [this] {
        if (!m_ownEntries.buildSome(BuildSlice))
            m_build.start();
    });
    m_build.start();
    m_document.addListener(this);
}

MemorySession::~MemorySession()
{
    m_document.removeListener(this);
    m_mailbox->close();
    m_lookups.reset();
    m_adds.reset();
}

std::vector<Suggestion> MemorySession::ownSuggestions(const LanguagePair &languages,
                                                      const std::u16string &text, int entry) const
{
    return m_ownEntries.suggestions(languages, matchText(text), entry, secondsNow());
}

void MemorySession::lookUp(const LanguagePair &languages, std::u16string text, int entry)
{
    const std::uint64_t number = ++m_lookup;
    if (std::vector<Suggestion> own = ownSuggestions(languages, text, entry); !own.empty()) {
        SuggestionsAnswer answer;
        answer.text = text;
        answer.languages = languages;
        answer.suggestions = std::move(own);
        emit suggestionsReady(answer);
    }
    m_lookups->post(
        [mailbox = m_mailbox, number, languages, entry, text = std::move(text),
         hasUnits = m_hasUnits, away = m_away,
         project = projectFolderOf(m_document.destinationPath())](MemoryWorker::Access &access) {
            auto answer = std::make_shared<SuggestionsAnswer>();
            answer->text = text;
            answer->languages = languages;
            answer->error = away->leftAlone();
            answer->unreachable = !answer->error.empty();
            if (!answer->unreachable) {
                Failure failure;
                ask(access, failure, [&](MemoryStore &memory) {
                    answer->suggestions = suggestions(memory, languages, text, DefaultMinScore,
                                                      DefaultSuggestionCount, project);
                    if (!answer->suggestions.empty())
                        *hasUnits = true;
                    else if (!*hasUnits)
                        *hasUnits = holdsUnits(memory);
                    answer->memoryEmpty = !*hasUnits;
                    if (answer->suggestions.empty() && *hasUnits)
                        answer->languagesNote = languagesNote(languages, memory.stats());
                });
                answer->error = failure.error;
                answer->unreachable = failure.unreachable;
                if (answer->unreachable)
                    away->wentAway(answer->error);
            }
            mailbox->post([number, answer, languages, entry, project](MemorySession *session) {
                if (number != session->m_lookup)
                    return; // a newer lookup was asked for
                // The document's own, as they are now, ranked with the store's.
                if (std::vector<Suggestion> own =
                        session->ownSuggestions(languages, answer->text, entry);
                    !own.empty()) {
                    answer->suggestions = mergeSuggestions(
                        answer->suggestions, own, matchText(answer->text), languages,
                        DefaultMinScore, DefaultSuggestionCount, project);
                    answer->memoryEmpty = false;
                    answer->languagesNote.clear(); // something was found after all
                }
                emit session->suggestionsReady(*answer);
            });
        },
        LookupSlot);
}

void MemorySession::cancelLookUp()
{
    ++m_lookup;
}

void MemorySession::search(const LanguagePair &languages, std::u16string text)
{
    const std::uint64_t number = ++m_search;
    m_lookups->post(
        [mailbox = m_mailbox, number, languages, text = std::move(text),
         away = m_away](MemoryWorker::Access &access) {
            auto answer = std::make_shared<ConcordanceAnswer>();
            answer->error = away->leftAlone();
            answer->unreachable = !answer->error.empty();
            if (!answer->unreachable) {
                Failure failure;
                ask(access, failure, [&](MemoryStore &memory) {
                    answer->units = memory.concordance(languages, text, ConcordanceLimit);
                    if (answer->units.empty())
                        answer->languagesNote = languagesNote(languages, memory.stats());
                });
                answer->error = failure.error;
                answer->unreachable = failure.unreachable;
                if (answer->unreachable)
                    away->wentAway(answer->error);
            }
            mailbox->post([number, answer](MemorySession *session) {
                if (number != session->m_search)
                    return;
                emit session->concordanceReady(*answer);
            });
        },
        SearchSlot);
}

void MemorySession::markUsed(MemoryUnit unit)
{
    const std::int64_t now = secondsNow();
    m_adds->post([unit = std::move(unit), now, away = m_away](MemoryWorker::Access &access) {
        if (!away->leftAlone().empty())
            return; // only the unit's order among equal scores is lost
        try {
            access.store().markUsed(unit, now);
        } catch (...) {
            // Only the unit's order among equal scores is lost.
        }
    });
}

void MemorySession::markUsed(std::vector<MemoryUnit> units)
{
    if (units.empty())
        return;
    const std::int64_t now = secondsNow();
    m_adds->post([units = std::move(units), now, away = m_away](MemoryWorker::Access &access) {
        if (!away->leftAlone().empty())
            return; // only the units' order among equal scores is lost
        try {
            markUnitsUsed(access.store(), units, now);
        } catch (...) {
            // Only the units' order among equal scores is lost.
        }
    });
}

void MemorySession::linesReplaced()
{
    cancelLookUp();
    m_build.start(); // the document's own index starts over
    m_changed.clear();
    m_allDue = true;
}

void MemorySession::linesChanged(const std::vector<int> &entries, LineChangeCause)
{
    if (!m_allDue)
        m_changed.insert(entries.begin(), entries.end());
}

void MemorySession::saved(const std::string &path)
{
    const Document &document = m_document;
    const LanguagePair languages = m_host.memoryLanguages(path);
    SaveAdd add;
    add.origin = UnitOrigin{languages, unitFilePath(path), secondsNow()};
    add.whole = m_allDue;
    if (!add.whole) {
        MemoryUnit unit;
        for (int entry : m_changed) {
            if (translatedUnit(document.sourceLines(), document.destLines(), entry, add.origin,
                               unit))
                add.units.push_back(std::move(unit));
        }
    }
    m_changed.clear();
    m_allDue = false;
    if (languages.source.empty() || languages.target.empty() || (!add.whole && add.units.empty()))
        return;
    add.sourcePath = document.sourcePath();
    add.destPath = path;
    add.codePage = document.destLines().codePage();

    m_adds->post([mailbox = m_mailbox, add = std::move(add), hasUnits = m_hasUnits, away = m_away,
                  queue = m_queue, kept = m_kept](MemoryWorker::Access &access) mutable {
        auto answer = std::make_shared<AddAnswer>();
        Failure failure;
        failure.error = away->leftAlone();
        failure.unreachable = !failure.error.empty();
        if (!failure.unreachable) {
            ask(access, failure, [&](MemoryStore &memory) {
                // What waits goes first, so that the memory gets the units in their order.
                if (queue->hasUnits())
                    answer->sent = queue->sendTo(memory);
                if (!kept->empty())
                    answer->retried = kept->addTo(memory);
                answer->counts = add.addTo(memory);
                away->back();
                if (answer->counts.added + answer->retried.added > 0)
                    *hasUnits = true;
            });
            if (failure.unreachable)
                away->wentAway(failure.error);
        }
        answer->error = failure.error;
        answer->unreachable = failure.unreachable;
        answer->busy = failure.busy;
        if (answer->unreachable) {
            // Kept for later: the save is done, and what it would add is not lost.
            try {
                const AddCounts inQueue = add.addTo(queue->store());
                answer->kept = inQueue.added + inQueue.updated;
            } catch (...) {
                const std::string why = exceptionText(std::current_exception());
                // The queue's name again, unless finding it is what failed (a folder or file
                // that is not the user's own).
                std::string where = queue->firstPath();
                try {
                    where = queue->path();
                } catch (...) {
                }
                answer->error += " (" + why + " in the queue \"" + where + "\")";
                answer->unreachable = false;
            }
        }
        if (!answer->error.empty() && !answer->unreachable) {
            // Tried again before the next add, and by the retry meanwhile.
            kept->keep(std::move(add));
            answer->willRetry = true;
        }
        mailbox->post([answer](MemorySession *session) {
            session->noteAddAnswer(*answer);
            emit session->added(*answer);
        });
    });
}

void MemorySession::sendQueued()
{
    m_adds->post([mailbox = m_mailbox, away = m_away, queue = m_queue,
                  kept = m_kept](MemoryWorker::Access &access) {
        auto answer = std::make_shared<AddAnswer>();
        Failure failure;
        try {
            if (!kept->empty() && away->leftAlone().empty()) {
                ask(access, failure, [&](MemoryStore &memory) {
                    answer->retried = kept->addTo(memory);
                    away->back();
                });
            }
            answer->willRetry = !kept->empty();
            if (failure.error.empty() && queue->hasUnits()) {
                ask(access, failure, [&](MemoryStore &memory) {
                    answer->sent = queue->sendTo(memory);
                    away->back();
                });
            }
            if (failure.unreachable)
                away->wentAway(failure.error);
            answer->error = failure.error;
            answer->unreachable = failure.unreachable;
            answer->busy = failure.busy;
        } catch (...) {
            answer->error = exceptionText(std::current_exception());
        }
        mailbox->post([answer](MemorySession *session) {
            session->noteAddAnswer(*answer);
            emit session->queueSent(*answer);
        });
    });
}

void MemorySession::noteAddAnswer(const AddAnswer &answer)
{
    // The retry runs while units wait for the team memory, or adds to be tried again.
    if (answer.kept > 0 || answer.willRetry || (answer.unreachable && !m_retry.isActive()))
        m_retry.start();
    else if (!answer.unreachable && answer.error.empty())
        m_retry.stop();
}

} // namespace verbalis
