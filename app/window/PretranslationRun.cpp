// The worker of a pre-translation.
#include "app/window/PretranslationRun.h"

#include "app/window/MemoryWorker.h"
#include "document/Error.h"
#include "memory/MemoryUnreachable.h"
#include "memory/ServingPairs.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>
#include <thread>

namespace verbalis
{

// What the worker uses, shared with the run, so that a worker left to finish after the run
// went has it all.
struct PretranslationRun::Work {
    std::shared_ptr<MemoryChoice> memory;
    std::vector<PretranslationEntry> entries;
    std::atomic<std::size_t> done{0};
    std::atomic<bool> cancel{false};
    PretranslationResult result;
    std::string error;
    std::string languagesNote;
    std::mutex mutex;
    PretranslationRun *run = nullptr; // told when finished; none once it is gone
    bool finished = false;            // the worker is done

    void perform(const CodePage *page, const LanguagePair &languages,
                 const PretranslationOptions &options)
    {
        try {
            std::unique_ptr<MemoryStore> store = memory->open();
            result = pretranslate(entries, page, *store, languages, options,
                                  [this](std::size_t count, std::size_t) {
                                      done = count;
                                      return !cancel;
                                  });
            if (result.lines.empty() && !result.cancelled)
                languagesNote = verbalis::languagesNote(languages, store->stats());
            memory->back();
        } catch (const MemoryUnreachable &away) {
            error = away.text();
            memory->wentAway(error);
        } catch (...) {
            error = exceptionText(std::current_exception());
        }
        std::lock_guard lock(mutex);
        finished = true;
        if (run) {
            // Posted to the run: dropped with it when it is destroyed first.
            QMetaObject::invokeMethod(
                run, [to = run] { emit to->finished(); }, Qt::QueuedConnection);
        } else {
            MemoryWorker::noteLeftEnded(); // the run went first and counted this thread
        }
    }
};

PretranslationRun::PretranslationRun(std::shared_ptr<MemoryChoice> memory,
                                     std::vector<PretranslationEntry> entries, const CodePage *page,
                                     LanguagePair languages, PretranslationOptions options,
                                     QObject *parent)
    : QObject(parent), m_total(entries.size()), m_options(std::move(options)),
      m_work(std::make_shared<Work>())
{
    m_work->memory = std::move(memory);
    m_work->entries = std::move(entries);
    m_work->run = this;
    std::thread([work = m_work, page, languages = std::move(languages), options = m_options] {
        work->perform(page, languages, options);
    }).detach();
}

PretranslationRun::~PretranslationRun()
{
    m_work->cancel = true;
    std::lock_guard lock(m_work->mutex);
    m_work->run = nullptr;
    if (!m_work->finished)
        MemoryWorker::noteLeftRunning(); // until the worker says it has ended
}

void PretranslationRun::cancel()
{
    m_work->cancel = true;
}

std::size_t PretranslationRun::done() const
{
    return m_work->done;
}

const PretranslationResult &PretranslationRun::result() const
{
    return m_work->result;
}

const std::string &PretranslationRun::error() const
{
    return m_work->error;
}

const std::string &PretranslationRun::languagesNote() const
{
    return m_work->languagesNote;
}

} // namespace verbalis
