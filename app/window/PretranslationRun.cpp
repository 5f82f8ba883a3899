// The worker of a pre-translation.
#include "app/window/PretranslationRun.h"

#include "document/Error.h"
#include "memory/MemoryUnreachable.h"
#include "memory/ServingPairs.h"

#include <QMetaObject>

namespace verbalis
{

PretranslationRun::PretranslationRun(std::shared_ptr<MemoryChoice> memory,
                                     std::vector<PretranslationEntry> entries, const CodePage *page,
                                     LanguagePair languages, PretranslationOptions options,
                                     QObject *parent)
    : QObject(parent), m_memory(std::move(memory)), m_entries(std::move(entries)),
      m_total(m_entries.size()), m_options(std::move(options)),
      m_worker([this, page, languages = std::move(languages)] { work(page, languages); })
{
}

PretranslationRun::~PretranslationRun()
{
    m_cancel = true;
    m_worker.join();
}

void PretranslationRun::work(const CodePage *page, LanguagePair languages)
{
    try {
        m_store = m_memory->open();
        m_result = pretranslate(m_entries, page, *m_store, languages, m_options,
                                [this](std::size_t done, std::size_t) {
                                    m_done = done;
                                    return !m_cancel;
                                });
        if (m_result.lines.empty() && !m_result.cancelled)
            m_languagesNote = verbalis::languagesNote(languages, m_store->stats());
        m_memory->back();
    } catch (const MemoryUnreachable &away) {
        m_error = away.text();
        m_memory->wentAway(m_error);
    } catch (...) {
        m_error = exceptionText(std::current_exception());
    }
    // Posted to this object: dropped with it when the run is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

} // namespace verbalis
