// The window's translation memory on its worker threads.
#include "app/window/MemorySession.h"

#include "app/window/MemoryWorker.h"
#include "app/window/SessionHost.h"
#include "document/Document.h"
#include "document/Error.h"
#include "memory/DocumentUnits.h"
#include "memory/MemoryUnreachable.h"
#include "memory/Pretranslation.h"
#include "memory/ProjectUnits.h"
#include "memory/ServingPairs.h"
#include "memory/TeamMemoryQueue.h"

#include <chrono>
#include <filesystem>

namespace verbalis
{

namespace
{

// The lookup worker keeps one lookup and one search waiting at most.
constexpr int LookupSlot = 0;
constexpr int SearchSlot = 1;
// Units handed to the store at a time when a whole document goes in.
constexpr std::size_t AddChunk = 4096;
// Entries of the document's own index made at a time (a few milliseconds each), between the
// window's events.
constexpr std::size_t BuildSlice = 4096;

std::int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs question on the worker's store, opened when needed, or notes in error why it could not:
// what opening it or question threw; unreachable when that says the team memory is away.
// True when question ran through.
bool ask(MemoryWorker::Access &access, std::string &error, bool &unreachable,
         const std::function<void(MemoryStore &)> &question)
{
    try {
        question(access.store());
        return true;
    } catch (const MemoryUnreachable &away) {
        error = away.text();
        unreachable = true;
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    return false;
}

// Every translated entry of the saved files, added a chunk a transaction, so that another
// editor or kvl writing to the memory meanwhile waits for one chunk at most, not for the whole
// document.
AddCounts addWholeDocument(MemoryStore &store, const std::string &sourcePath,
                           const std::string &destPath, int codePage, const UnitOrigin &origin)
{
    LineList source(codePage), dest(codePage);
    source.loadFromFile(sourcePath);
    dest.loadFromFile(destPath);
    AddCounts counts;
    std::vector<MemoryUnit> chunk;
    MemoryUnit unit;
    auto flush = [&] {
        counts += addCommitted(store, chunk);
        chunk.clear();
    };
    for (int index = 0; index < source.count(); ++index) {
        if (translatedUnit(source, dest, index, origin, unit)) {
            chunk.push_back(std::move(unit));
            if (chunk.size() == AddChunk)
                flush();
        }
    }
    if (!chunk.empty())
        flush();
    return counts;
}

} // namespace

MemorySession::MemorySession(Document &document, SessionHost &host,
                             std::shared_ptr<MemoryChoice> memory, Options options, QObject *parent)
    : QObject(parent), m_document(document), m_host(host), m_ownEntries(document),
      m_hasUnits(std::make_shared<std::atomic<bool>>(false)), m_away(memory),
      m_queue(std::make_shared<TeamMemoryQueue>(
          options.queuePath.empty() ? userTeamQueuePath() : options.queuePath, memory->location())),
      m_lookups(std::make_unique<MemoryWorker>([memory] { return memory->open(); })),
      m_adds(std::make_unique<MemoryWorker>([memory] { return memory->open(); }))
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
        answer.suggestions = std::move(own);
        emit suggestionsReady(answer);
    }
    m_lookups->post(
        [this, number, languages, entry, text = std::move(text), hasUnits = m_hasUnits,
         away = m_away,
         project = projectFolderOf(m_document.destinationPath())](MemoryWorker::Access &access) {
            auto answer = std::make_shared<SuggestionsAnswer>();
            answer->text = text;
            answer->languages = languages;
            answer->error = away->leftAlone();
            answer->unreachable = !answer->error.empty();
            if (!answer->unreachable) {
                ask(access, answer->error, answer->unreachable, [&](MemoryStore &memory) {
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
                if (answer->unreachable)
                    away->wentAway(answer->error);
            }
            QMetaObject::invokeMethod(
                this,
                [this, number, answer, languages, entry] {
                    if (number != m_lookup)
                        return; // a newer lookup was asked for
                    // The document's own, as they are now, ranked with the store's.
                    if (std::vector<Suggestion> own =
                            ownSuggestions(languages, answer->text, entry);
                        !own.empty()) {
                        answer->suggestions =
                            mergeSuggestions(answer->suggestions, own, matchText(answer->text));
                        answer->memoryEmpty = false;
                    }
                    emit suggestionsReady(*answer);
                },
                Qt::QueuedConnection);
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
        [this, number, languages, text = std::move(text),
         away = m_away](MemoryWorker::Access &access) {
            auto answer = std::make_shared<ConcordanceAnswer>();
            answer->error = away->leftAlone();
            answer->unreachable = !answer->error.empty();
            if (!answer->unreachable) {
                ask(access, answer->error, answer->unreachable, [&](MemoryStore &memory) {
                    answer->units = memory.concordance(languages, text, ConcordanceLimit);
                    if (answer->units.empty())
                        answer->languagesNote = languagesNote(languages, memory.stats());
                });
                if (answer->unreachable)
                    away->wentAway(answer->error);
            }
            QMetaObject::invokeMethod(
                this,
                [this, number, answer] {
                    if (number != m_search)
                        return;
                    emit concordanceReady(*answer);
                },
                Qt::QueuedConnection);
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
    const UnitOrigin origin{languages, unitFilePath(path), secondsNow()};
    const bool whole = m_allDue;
    std::vector<MemoryUnit> units;
    if (!whole) {
        MemoryUnit unit;
        for (int entry : m_changed) {
            if (translatedUnit(document.sourceLines(), document.destLines(), entry, origin, unit))
                units.push_back(std::move(unit));
        }
    }
    m_changed.clear();
    m_allDue = false;
    if (languages.source.empty() || languages.target.empty() || (!whole && units.empty()))
        return;

    m_adds->post([this, whole, units = std::move(units), origin, sourcePath = document.sourcePath(),
                  destPath = path, codePage = document.destLines().codePage(),
                  hasUnits = m_hasUnits, away = m_away,
                  queue = m_queue](MemoryWorker::Access &access) {
        auto answer = std::make_shared<AddAnswer>();
        const auto addTo = [&](MemoryStore &memory) {
            if (whole)
                return addWholeDocument(memory, sourcePath, destPath, codePage, origin);
            return addCommitted(memory, units);
        };
        answer->error = away->leftAlone();
        answer->unreachable = !answer->error.empty();
        if (!answer->unreachable) {
            ask(access, answer->error, answer->unreachable, [&](MemoryStore &memory) {
                // What waits goes first, so that the memory gets the units in their order.
                if (queue->hasUnits())
                    answer->sent = queue->sendTo(memory);
                answer->counts = addTo(memory);
                away->back();
                if (answer->counts.added > 0)
                    *hasUnits = true;
            });
            if (answer->unreachable)
                away->wentAway(answer->error);
        }
        if (answer->unreachable) {
            // Kept for later: the save is done, and what it would add is not lost.
            try {
                const AddCounts kept = addTo(queue->store());
                answer->kept = kept.added + kept.updated;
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
        QMetaObject::invokeMethod(
            this,
            [this, answer] {
                noteAddAnswer(*answer);
                emit added(*answer);
            },
            Qt::QueuedConnection);
    });
}

void MemorySession::sendQueued()
{
    m_adds->post([this, away = m_away, queue = m_queue](MemoryWorker::Access &access) {
        auto answer = std::make_shared<AddAnswer>();
        try {
            if (queue->hasUnits()) {
                ask(access, answer->error, answer->unreachable, [&](MemoryStore &memory) {
                    answer->sent = queue->sendTo(memory);
                    away->back();
                });
                if (answer->unreachable)
                    away->wentAway(answer->error);
            }
        } catch (...) {
            answer->error = exceptionText(std::current_exception());
        }
        QMetaObject::invokeMethod(
            this,
            [this, answer] {
                noteAddAnswer(*answer);
                emit queueSent(*answer);
            },
            Qt::QueuedConnection);
    });
}

void MemorySession::noteAddAnswer(const AddAnswer &answer)
{
    // The retry runs while units wait for the team memory.
    if (answer.kept > 0 || (answer.unreachable && !m_retry.isActive()))
        m_retry.start();
    else if (!answer.unreachable && answer.error.empty())
        m_retry.stop();
}

} // namespace verbalis
