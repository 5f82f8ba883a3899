// kvl check --spelling: the whole document's spelling, as the editor's background pass finds it.
#pragma once

#include "document/TranslationProgress.h"
#include "spelling/DocumentSpelling.h"
#include "spelling/PersonalDictionary.h"

#include <memory>
#include <string>

namespace verbalis
{

class LineList;

// The dictionary for the destination: the one named (a name such as "de_DE", or a language
// tag), else the one for the language of the destination's header line 2 or file name, with the
// user's personal dictionary. Throws Error naming the language when none is installed.
std::unique_ptr<DocumentSpelling>
openDocumentSpelling(const LineList &dest, const std::string &destPath,
                     const std::string &dictionaryName,
                     std::unique_ptr<PersonalDictionary> &personal);

// Runs the pass over every entry to its end, waiting for the dictionary's verdicts; the flags
// are left in progress.
void checkWholeDocument(DocumentSpelling &spelling, const LineList &source, const LineList &dest,
                        TranslationProgress &progress);

} // namespace verbalis
