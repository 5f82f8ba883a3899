// Export of a translation to an exchange format and import back: the formats side by side.
#pragma once

#include "exchange/ImportMerge.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verbalis
{

enum class ExchangeFormat { Xliff, Po };

// "xliff" or "po".
std::optional<ExchangeFormat> exchangeFormatNamed(std::string_view name);

struct ExportSettings {
    ExchangeFormat format = ExchangeFormat::Xliff;
    std::string sourceName;      // the source file's name (PO project)
    std::string destinationName; // the destination file's name (XLIFF original)
    std::string sourceLanguage = "en";
    std::string targetLanguage = "x-unknown";
    std::string revisionDate; // PO-Revision-Date, "YYYY-MM-DD HH:MM+ZZZZ"
};

// A file name as an exchange file can carry it. Names are bytes: one that is not UTF-8, or that
// holds a character the file cannot carry, is written with those bytes and "%" as %XX.
std::string writableFileName(std::string_view name);

void exportTranslation(const ExportLists &lists, const ExportSettings &settings,
                       const std::function<void(std::string_view)> &sink);

// The export written to path as kvl export writes it: the file is replaced only once the new
// content is complete and on disk. Throws Error; the previous file is then unchanged.
void exportTranslationToFile(const ExportLists &lists, const ExportSettings &settings,
                             const std::string &path);

struct SkippedUnit {
    std::string id;
    UnitOutcome outcome;
};

// Reads every unit of bytes and merges it into destination. Throws Error on malformed input;
// destination may then hold part of the units, so callers merge into a copy they can drop.
// Units stored otherwise than the file says go to warnings, when given, as
// "fileName:LINE: warning: ...".
std::vector<SkippedUnit> importTranslation(ExchangeFormat format, std::string_view bytes,
                                           const std::string &fileName, const LineList &source,
                                           LineList &destination,
                                           std::vector<std::string> *warnings = nullptr);

} // namespace verbalis
