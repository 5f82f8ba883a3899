// A pre-translation's lookups on a worker thread, which opens the store first (a team memory's
// server may take seconds to answer): the window stays responsive while they run, shows how far
// they got and may cancel them. A team memory found away is noted in the window's MemoryChoice,
// so that the panel and the saves leave it alone too.
#pragma once

#include "app/window/MemoryChoice.h"
#include "memory/Pretranslation.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace verbalis
{

class PretranslationRun : public QObject
{
    Q_OBJECT

public:
    // Starts the worker at once: it opens a store of memory, then looks up. The store is the
    // run's until finished is emitted.
    PretranslationRun(std::shared_ptr<MemoryChoice> memory,
                      std::vector<PretranslationEntry> entries, const CodePage *page,
                      LanguagePair languages, PretranslationOptions options,
                      QObject *parent = nullptr);
    // Cancels the lookups and waits for the worker.
    ~PretranslationRun() override;

    void cancel() { m_cancel = true; }
    std::size_t done() const { return m_done; }
    std::size_t total() const { return m_total; }
    int minScore() const { return m_options.minScore; }

    // Read once finished has been emitted.
    const PretranslationResult &result() const { return m_result; }
    const std::string &error() const { return m_error; } // empty when the lookups succeeded
    // Nothing filled, and the memory holds only other languages: what it holds (languagesNote).
    const std::string &languagesNote() const { return m_languagesNote; }

signals:
    // On the thread the run was made on, once the worker is done.
    void finished();

private:
    void work(const CodePage *page, LanguagePair languages);

    const std::shared_ptr<MemoryChoice> m_memory;
    std::unique_ptr<MemoryStore> m_store;
    std::vector<PretranslationEntry> m_entries;
    std::atomic<std::size_t> m_done{0};
    const std::size_t m_total;
    const PretranslationOptions m_options;
    std::atomic<bool> m_cancel{false};
    PretranslationResult m_result;
    std::string m_error;
    std::string m_languagesNote;
    std::thread m_worker; // last: it starts once everything it reads is made
};

} // namespace verbalis
