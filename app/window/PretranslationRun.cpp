// The worker of a pre-translation.
#include "app/window/PretranslationRun.h"

#include "document/Error.h"

#include <QMetaObject>

namespace verbalis
{

PretranslationRun::PretranslationRun(Opener open, std::vector<PretranslationEntry> entries,
                                     const CodePage *page, LanguagePair languages, int minScore,
                                     QObject *parent)
    : QObject(parent), m_entries(std::move(entries)), m_total(m_entries.size()),
      m_minScore(minScore),
      m_worker([this, open = std::move(open), page, languages = std::move(languages)] {
          work(open, page, languages);
      })
{
}

PretranslationRun::~PretranslationRun()
{
    m_cancel = true;
    m_worker.join();
}

void PretranslationRun::work(const Opener &open, const CodePage *page, LanguagePair languages)
{
    try {
        m_store = open();
        m_result = pretranslate(m_entries, page, *m_store, languages, m_minScore,
                                [this](std::size_t done, std::size_t) {
                                    m_done = done;
                                    return !m_cancel;
                                });
    } catch (...) {
        m_error = exceptionText(std::current_exception());
    }
    // Posted to this object: dropped with it when the run is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

} // namespace verbalis
