// What the window's sessions (the recovery file's keeper, the spell check and the translation
// memory) ask of the window. They follow the document themselves and tell the window everything
// else in their Qt signals; this is only for what needs the window's answer there and then.
#pragma once

#include "memory/MemoryStore.h"

#include <string>
#include <utility>

namespace verbalis
{

class IniFile;

class SessionHost
{
public:
    virtual ~SessionHost() = default;

    // Ends a cell edit in progress as Enter would, so that its text reaches the document.
    virtual void finishEdit() = 0;
    // Asks "Save changes of Destination Language?" and saves on Yes; false when what asked must
    // stop (a declined lossy save, a failed save).
    virtual bool confirmSaveChanges() = 0;
    // The settings file, read once; nullptr once it has been written at the close.
    virtual IniFile *settings() = 0;
    // The first and last entry in view; {0, -1} when the grid shows none.
    virtual std::pair<int, int> shownEntries() = 0;
    // The pair of languages the memory files the document under, saved as destinationPath.
    virtual LanguagePair memoryLanguages(const std::string &destinationPath) = 0;
};

} // namespace verbalis
