// Export and import, whichever the format.
#include "exchange/Exchange.h"

#include "document/AtomicFile.h"

#include "exchange/Po.h"
#include "exchange/Xliff.h"

namespace verbalis
{

std::optional<ExchangeFormat> exchangeFormatNamed(std::string_view name)
{
    if (name == "xliff")
        return ExchangeFormat::Xliff;
    if (name == "po")
        return ExchangeFormat::Po;
    return std::nullopt;
}

void exportTranslation(const ExportLists &lists, const ExportSettings &settings,
                       const std::function<void(std::string_view)> &sink)
{
    if (settings.format == ExchangeFormat::Xliff) {
        XliffHeader header;
        header.original = settings.destinationName;
        header.sourceLanguage = settings.sourceLanguage;
        header.targetLanguage = settings.targetLanguage;
        writeXliff(lists, header, sink);
    } else {
        PoHeader header;
        header.project = settings.sourceName;
        header.revisionDate = settings.revisionDate;
        header.language = settings.targetLanguage;
        writePo(lists, header, sink);
    }
}

void exportTranslationToFile(const ExportLists &lists, const ExportSettings &settings,
                             const std::string &path)
{
    AtomicFile out(path);
    exportTranslation(lists, settings, [&out](std::string_view bytes) { out.write(bytes); });
    out.commit();
}

std::vector<SkippedUnit> importTranslation(ExchangeFormat format, std::string_view bytes,
                                           const std::string &fileName, const LineList &source,
                                           LineList &destination,
                                           std::vector<std::string> *warnings)
{
    std::vector<SkippedUnit> skipped;
    ImportMerge merge(source, destination);
    UnitSink sink = [&](const ImportedUnit &unit) {
        UnitOutcome outcome = merge.apply(unit);
        if (outcome == UnitOutcome::StoredTranslated) {
            if (warnings)
                warnings->push_back(fileName + ":" + std::to_string(unit.fileLine) +
                                    ": warning: entry " + unit.id + " " + outcomeText(outcome));
        } else if (outcome != UnitOutcome::Stored) {
            skipped.push_back({unit.id, outcome});
        }
    };
    if (format == ExchangeFormat::Xliff)
        readXliff(bytes, fileName, sink);
    else
        readPo(bytes, fileName, sink);
    return skipped;
}

} // namespace verbalis
