// The window's translation memory on its worker threads.
#include "app/MemorySession.h"

#include "app/MemoryWorker.h"
#include "document/Document.h"
#include "document/Error.h"
#include "memory/DocumentUnits.h"

#include <chrono>

namespace verbalis
{

namespace
{

// The lookup worker keeps one lookup and one search waiting at most.
constexpr int LookupSlot = 0;
constexpr int SearchSlot = 1;
// Units handed to the store at a time when a whole document goes in.
constexpr std::size_t AddChunk = 4096;

// Whole seconds of the system clock, the time used for the origin of added units and for markUsed.
std::int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The text of whatever a job caught.
std::string errorText(const std::exception_ptr &caught)
{
    // Rethrowing is the way to get at the type behind an exception_ptr, which must not be null.
    // bad_alloc has to be caught before std::exception, its base class.
    try {
        std::rethrow_exception(caught);
    } catch (const Error &error) {
        return error.text();
    } catch (const std::bad_alloc &) {
        return "Nicht gen\u00fcgend Arbeitsspeicher";
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

// Runs question on the store, or notes in error why it could not: the store's opening error or
// what question threw.
void ask(MemoryStore *store, const std::string &openError, std::string &error,
         const std::function<void(MemoryStore &)> &question)
{
    // Without a store question does not run, and the answer keeps its default values beside the
    // error.
    if (!store) {
        error = openError;
        return;
    }
    // Nothing thrown by question leaves the job, so the answer is still delivered, with the error
    // in it.
    try {
        question(*store);
    } catch (...) {
        error = errorText(std::current_exception());
    }
}

bool storeHasUnits(MemoryStore &store)
{
    for (const PairCount &pair : store.stats()) {
        if (pair.units > 0)
            return true;
    }
    return false;
}

// Every translated entry of the saved files, added in one transaction.
AddCounts addWholeDocument(MemoryStore &store, const std::string &sourcePath,
                           const std::string &destPath, int codePage, const UnitOrigin &origin)
{
    // Reads the files from disk instead of the open document, which the user may be editing while
    // this runs on the worker.
    LineList source(codePage), dest(codePage);
    source.loadFromFile(sourcePath);
    dest.loadFromFile(destPath);
    AddCounts counts;
    MemoryTransaction transaction(store);
    std::vector<MemoryUnit> chunk;
    MemoryUnit unit;
    // Hands over a chunk and sums its counts. 10000 units go in as 4096, 4096 and a rest of 1808,
    // which the call after the loop adds.
    auto flush = [&] {
        const AddCounts done = store.add(chunk);
        counts.added += done.added;
        counts.updated += done.updated;
        chunk.clear();
    };
    for (int index = 0; index < source.count(); ++index) {
        if (translatedUnit(source, dest, index, origin, unit)) {
            // The unit is moved out here and reused, so translatedUnit has to fill it anew for the
            // next entry.
            chunk.push_back(std::move(unit));
            if (chunk.size() == AddChunk)
                flush();
        }
    }
    if (!chunk.empty())
        flush();
    // Reached only when every chunk went in; an exception before it skips the commit for the whole
    // document.
    transaction.commit();
    return counts;
}

} // namespace

// Two workers, so that adding a large document does not hold up lookups and searches. The flag for
// a filled memory is shared by pointer because jobs on both set it.
MemorySession::MemorySession(Hooks hooks, Opener open, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)),
      m_hasUnits(std::make_shared<std::atomic<bool>>(false)),
      m_lookups(std::make_unique<MemoryWorker>(open)),
      m_adds(std::make_unique<MemoryWorker>(open))
{
}

// The jobs use this to deliver their answers, so the workers go first, while the object is still
// complete.
MemorySession::~MemorySession()
{
    m_lookups.reset();
    m_adds.reset();
}

// Posts the question to the lookup worker and delivers the answer on this object's thread. The
// number taken here tells an outdated answer from the current one.
void MemorySession::lookUp(const LanguagePair &languages, std::u16string text)
{
    const std::uint64_t number = ++m_lookup;
    m_lookups->post(
        [this, number, languages, text = std::move(text), hasUnits = m_hasUnits](
            MemoryStore *store, const std::string &openError) {
            // Shared because the worker fills it and the queued function reads it later, after
            // this job has returned.
            auto answer = std::make_shared<SuggestionsAnswer>();
            answer->text = text;
            ask(store, openError, answer->error, [&](MemoryStore &memory) {
                answer->suggestions = suggestions(memory, languages, text);
                // Once units have been seen the flag stays true, so the store's statistics are
                // read only while the memory may still be empty.
                if (!answer->suggestions.empty())
                    *hasUnits = true;
                else if (!*hasUnits)
                    *hasUnits = storeHasUnits(memory);
                answer->memoryEmpty = !*hasUnits;
            });
            // The queued call moves the rest to this object's thread, so m_lookup and the hooks
            // are not touched from the worker.
            QMetaObject::invokeMethod(
                this,
                [this, number, answer] {
                    if (number != m_lookup)
                        return; // a newer lookup was asked for
                    if (m_hooks.suggestions)
                        m_hooks.suggestions(*answer);
                    emit suggestionsDelivered();
                },
                Qt::QueuedConnection);
        },
        LookupSlot);
}

// A job already posted may still run, but its number no longer matches and its answer is dropped.
void MemorySession::cancelLookUp()
{
    ++m_lookup;
}

// Works like lookUp with a counter and a slot of its own, so moving to another entry does not
// discard a running search.
void MemorySession::search(const LanguagePair &languages, std::u16string text)
{
    const std::uint64_t number = ++m_search;
    m_lookups->post(
        [this, number, languages, text = std::move(text)](MemoryStore *store,
                                                          const std::string &openError) {
            auto answer = std::make_shared<ConcordanceAnswer>();
            ask(store, openError, answer->error, [&](MemoryStore &memory) {
                answer->units = memory.concordance(languages, text, ConcordanceLimit);
            });
            QMetaObject::invokeMethod(
                this,
                [this, number, answer] {
                    if (number != m_search)
                        return;
                    if (m_hooks.concordance)
                        m_hooks.concordance(*answer);
                    emit concordanceDelivered();
                },
                Qt::QueuedConnection);
        },
        SearchSlot);
}

void MemorySession::markUsed(MemoryUnit unit)
{
    // Taken now, not when the job runs, so a wait behind a long add does not shift the time of
    // use.
    const std::int64_t now = secondsNow();
    m_adds->post([unit = std::move(unit), now](MemoryStore *store, const std::string &) {
        if (!store)
            return;
        try {
            store->markUsed(unit, now);
        } catch (...) {
            // Only the unit's order among equal scores is lost.
        }
    });
}

// Marks the whole document for the next save. Single changes mean nothing from here on, and
// linesChanged ignores them until then.
void MemorySession::documentReplaced()
{
    m_changed.clear();
    m_allDue = true;
}

void MemorySession::linesChanged(const std::vector<int> &entries)
{
    if (!m_allDue)
        m_changed.insert(entries.begin(), entries.end());
}

// Sends the changed entries, or all after documentReplaced, to the store, and returns how many
// were looked at, not how many were sent: 3 changed entries with 2 translated return 3 and post 2.
std::size_t MemorySession::documentSaved(const Document &document, const std::string &path,
                                         const LanguagePair &languages)
{
    const UnitOrigin origin{languages, unitFileName(path), secondsNow()};
    const bool whole = m_allDue;
    const std::size_t looked = whole ? std::size_t(document.sourceLines().count()) : m_changed.size();
    std::vector<MemoryUnit> units;
    // Changed entries are read here, before the user can edit them again; the job gets finished
    // units.
    if (!whole) {
        MemoryUnit unit;
        for (int entry : m_changed) {
            if (translatedUnit(document.sourceLines(), document.destLines(), entry, origin, unit))
                units.push_back(std::move(unit));
        }
    }
    // Both marks are reset on every save, also when the next check posts nothing. That is why
    // whole was copied first.
    m_changed.clear();
    m_allDue = false;
    // On this return no job is posted, so neither the added hook nor addFinished follows.
    if (languages.source.empty() || languages.target.empty() || (!whole && units.empty()))
        return looked;

    // Paths, code page and units are captured by value, so the job does not reach into the
    // document.
    m_adds->post([this, whole, units = std::move(units), origin, sourcePath = document.sourcePath(),
                  destPath = path, codePage = document.destLines().codePage(),
                  hasUnits = m_hasUnits](MemoryStore *store, const std::string &openError) {
        auto answer = std::make_shared<AddAnswer>();
        ask(store, openError, answer->error, [&](MemoryStore &memory) {
            if (whole) {
                answer->counts = addWholeDocument(memory, sourcePath, destPath, codePage, origin);
            } else {
                MemoryTransaction transaction(memory);
                answer->counts = memory.add(units);
                transaction.commit();
            }
            // Lets later lookups skip the check of the statistics. It comes after the commit, so a
            // failed add does not set it.
            if (answer->counts.added > 0)
                *hasUnits = true;
        });
        QMetaObject::invokeMethod(
            this,
            [this, answer] {
                if (m_hooks.added)
                    m_hooks.added(*answer);
                emit addFinished();
            },
            Qt::QueuedConnection);
    });
    return looked;
}

} // namespace verbalis
