// The spelling part of kvl check.
#include "app/kvl/SpellingCheck.h"

#include "document/Error.h"
#include "document/LanguageTag.h"
#include "document/LineList.h"
#include "spelling/Dictionaries.h"
#include "spelling/PersonalDictionary.h"

namespace verbalis
{

std::unique_ptr<DocumentSpelling>
openDocumentSpelling(const LineList &dest, const std::string &destPath,
                     const std::string &dictionaryName,
                     std::unique_ptr<PersonalDictionary> &personal)
{
    const std::string language =
        !dictionaryName.empty()
            ? dictionaryName
            : destinationLanguage(dest.count() > 2 ? dest.line(2) : std::u16string_view(),
                                  destPath);
    if (language.empty())
        throw Error("The language of \"" + destPath +
                    "\" is unknown: neither header line 2 nor the file name names it. "
                    "Give one with --dictionary.");
    const std::optional<Dictionary> dictionary =
        dictionaryFor(language, installedDictionaries(dictionaryFolders()));
    if (!dictionary)
        throw Error("No dictionary for " + language);
    personal = std::make_unique<PersonalDictionary>(personalDictionaryPath(dictionary->name));
    personal->load();
    return std::make_unique<DocumentSpelling>(*dictionary, personal.get());
}

void checkWholeDocument(DocumentSpelling &spelling, const LineList &source, const LineList &dest,
                        TranslationProgress &progress)
{
    spelling.checkDocument(0, -1);
    for (;;) {
        const DocumentSpelling::Pass pass = spelling.continueCheck(source, dest, progress, 1 << 16);
        if (pass == DocumentSpelling::Pass::Done)
            return;
        if (pass == DocumentSpelling::Pass::Waiting)
            spelling.waitForVerdicts();
    }
}

} // namespace verbalis
