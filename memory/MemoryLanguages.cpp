// A document's language pair for the memory.
#include "memory/MemoryLanguages.h"

#include "document/LanguageTag.h"

namespace verbalis
{

namespace
{

// Finds the languages of a document's two files, each on its own, so that one may come from its
// file and the other from the fallback.
std::string fileLanguage(const LineList &lines, const std::string &path,
                         const std::string &fallback)
{
    // A file too short to have the header line passes an empty view instead of reading past its
    // end.
    std::string language = destinationLanguage(
        lines.count() > LanguageHeaderLine ? lines.line(LanguageHeaderLine) : std::u16string_view(),
        path);
    return canonicalLanguage(language.empty() ? fallback : language);
}

} // namespace

LanguagePair documentLanguages(const LineList &source, const std::string &sourcePath,
                               const LineList &dest, const std::string &destPath,
                               const LanguagePair &fallback)
{
    return {fileLanguage(source, sourcePath, fallback.source),
            fileLanguage(dest, destPath, fallback.target)};
}

} // namespace verbalis
