// Export and import, whichever the format.
#include "exchange/Exchange.h"

#include "document/AtomicFile.h"
#include "document/Utf8.h"

#include "exchange/Po.h"
#include "exchange/Xliff.h"

#include <algorithm>

namespace verbalis
{

// Chooses between XLIFF and PO and connects each format's reader or writer to the rest. Export
// fills the header of the chosen format and streams the text to a sink, which for a file is an
// AtomicFile committed at the end. Import runs the other way: the reader calls back with each
// unit, ImportMerge applies it to the destination, and the outcome decides whether it is reported
// as skipped, as a warning or not at all.
std::optional<ExchangeFormat> exchangeFormatNamed(std::string_view name)
{
    if (name == "xliff")
        return ExchangeFormat::Xliff;
    if (name == "po")
        return ExchangeFormat::Po;
    return std::nullopt;
}

namespace
{

// Whether an exchange file can carry c in its text: XML 1.0 has no way to write most controls,
// U+FFFE or U+FFFF, and a PO header drops the controls.
bool isWritable(char32_t c)
{
    return (c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D) && c != 0xFFFE && c != 0xFFFF;
}

} // namespace

std::string writableFileName(std::string_view name)
{
    std::u16string text;
    // A name that passes whole is returned as it is, "%" included: "50%.txt" stays "50%.txt".
    // Escaping starts only when something else in the name needs it.
    if (appendUtf16(text, name) && std::all_of(text.begin(), text.end(), isWritable))
        return std::string(name);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        // The UTF-8 sequence at this byte, if there is one.
        std::size_t length = 0;
        // Tries 1 to 4 bytes and keeps the first size that decodes; length stays 0 when no whole
        // sequence starts here.
        for (std::size_t size = 1; size <= 4 && at + size <= name.size() && length == 0; ++size) {
            std::u16string unit;
            if (appendUtf16(unit, name.substr(at, size)) && !unit.empty())
                length = size;
        }
        // A "%" is escaped too once any escaping is done, so that it cannot be taken for the start
        // of an escape.
        if (length > 0 && name[at] != '%') {
            std::u16string unit;
            appendUtf16(unit, name.substr(at, length));
            // Two units are a surrogate pair, a character above U+FFFF, which isWritable has no
            // reason to refuse.
            if (unit.size() == 2 || isWritable(unit.front())) {
                out.append(name.substr(at, length));
                at += length;
                continue;
            }
        }
        // Escapes the whole sequence, or one byte when none was found, so the loop always
        // advances. "a%" followed by byte 0x01 becomes "a%25%01", and a stray byte 0xFF becomes
        // "%FF".
        for (std::size_t end = at + std::max<std::size_t>(length, 1); at < end; ++at) {
            const auto byte = static_cast<unsigned char>(name[at]);
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    return out;
}

void exportTranslation(const ExportLists &lists, const ExportSettings &settings,
                       const std::function<void(std::string_view)> &sink)
{
    if (settings.format == ExchangeFormat::Xliff) {
        XliffHeader header;
        header.original = writableFileName(settings.destinationName);
        header.sourceLanguage = settings.sourceLanguage;
        header.targetLanguage = settings.targetLanguage;
        writeXliff(lists, header, sink);
    } else {
        PoHeader header;
        header.project = writableFileName(settings.sourceName);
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
    // Reached only when the export did not throw, so a partial export is never committed.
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
        // Such a unit was stored, so it may give a warning but never counts as skipped.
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
