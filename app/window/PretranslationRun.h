// A pre-translation's lookups on a worker thread, which opens the store first (a team memory's
// server may take seconds to answer): the window stays responsive while they run, shows how far
// they got and may cancel them. A team memory found away is noted in the window's MemoryChoice,
// so that the panel and the saves leave it alone too.
#pragma once

#include "app/window/MemoryChoice.h"
#include "memory/Pretranslation.h"

#include <QObject>

#include <cstddef>
#include <memory>
#include <string>

namespace verbalis
{

class PretranslationRun : public QObject
{
    Q_OBJECT

public:
    // Starts the worker at once: it opens a store of memory, looks up, and closes the store
    // before finished is emitted.
    PretranslationRun(std::shared_ptr<MemoryChoice> memory,
                      std::vector<PretranslationEntry> entries, const CodePage *page,
                      LanguagePair languages, PretranslationOptions options,
                      QObject *parent = nullptr);
    // Cancels the lookups and returns at once: the worker, which holds what it uses itself,
    // ends on its own after the lookup under way (one waiting for another program's lock
    // included), unless the process ends first.
    ~PretranslationRun() override;

    void cancel();
    std::size_t done() const;
    std::size_t total() const { return m_total; }
    int minScore() const { return m_options.minScore; }

    // Read once finished has been emitted.
    const PretranslationResult &result() const;
    const std::string &error() const; // empty when the lookups succeeded
    // Nothing filled, and the memory holds only other languages: what it holds (languagesNote).
    const std::string &languagesNote() const;

    struct Work;

signals:
    // On the thread the run was made on, once the worker is done.
    void finished();

private:
    const std::size_t m_total;
    const PretranslationOptions m_options;
    std::shared_ptr<Work> m_work;
};

} // namespace verbalis
