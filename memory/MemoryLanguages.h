// The pair of languages a document's entries go into the memory under.
#pragma once

#include "document/LineList.h"
#include "memory/MemoryStore.h"

#include <string>

namespace verbalis
{

// Each file's language as its header line 2 or its file name tells it, else the fallback's
// (the settings, or kvl's --source-lang and --target-lang); every tag canonical
// (canonicalLanguage). A language that is still unknown stays "".
LanguagePair documentLanguages(const LineList &source, const std::string &sourcePath,
                               const LineList &dest, const std::string &destPath,
                               const LanguagePair &fallback);

} // namespace verbalis
