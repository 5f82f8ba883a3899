// Writing a translation as XLIFF 1.2 through libxml2's output buffer.
//
// The markup of a unit is the same for every entry, so it is written as it stands; what varies
// (texts, notes, the header's attribute values) goes through libxml2's escaping. libxml2 hands
// its buffer on in pieces of a few kilobytes, gathered here into large ones for the sink.
#include "exchange/RawOutput.h"
#include "exchange/Xliff.h"
#include "exchange/XmlOutput.h"

#include <charconv>
#include <string>

namespace verbalis
{

namespace
{

// Text with what XML cannot hold as <ph> placeholders that import reads back.
void inlineText(XmlOutput &out, std::u16string_view line)
{
    if (!mayHoldForbidden(line)) {
        out.escapedText(line);
        return;
    }
    std::size_t runStart = 0;
    int placeholder = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!isForbiddenInXml(line, i))
            continue;
        out.escapedText(line.substr(runStart, i - runStart));
        char tag[96];
        char *to = putText(tag, "<ph id=\"u");
        to = std::to_chars(to, tag + sizeof tag, ++placeholder).ptr;
        to = putText(to, "\" ctype=\"");
        to = putText(to, CodeUnitType);
        to = putText(to, "\">");
        to = putHex4(to, line[i]);
        to = putText(to, "</ph>");
        out.markup(std::string_view(tag, std::size_t(to - tag)));
        runStart = i + 1;
    }
    out.escapedText(line.substr(runStart));
}

} // namespace

void writeXliff(const ExportLists &lists, const XliffHeader &header,
                const std::function<void(std::string_view)> &sink)
{
    OutputBuffer buffer(sink);
    XmlOutput out(buffer);

    out.markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" xmlns=\"");
    out.markup(XliffNamespace);
    out.markup("\" xmlns:vb=\"");
    out.markup(VerbalisNamespace);
    out.markup("\">\n  <file original=\"" + xmlAttributeValue(header.original) +
               "\" source-language=\"" + xmlAttributeValue(header.sourceLanguage) +
               "\" target-language=\"" + xmlAttributeValue(header.targetLanguage) +
               "\" datatype=\"plaintext\">\n    <body>");

    forEachExportEntry(lists, [&out](const ExportEntry &entry) {
        char tag[192];
        char id[16];
        const std::string_view idText(
            id, std::size_t(std::to_chars(id, id + 16, entry.index).ptr - id));
        char *to = putText(tag, "\n      <trans-unit id=\"");
        to = putText(to, idText);
        to = putText(to, "\" resname=\"");
        to = putText(to, idText);
        if (entry.translated)
            to = putText(to, "\" approved=\"yes");
        to = putText(to, "\" xml:space=\"preserve\" vb:source-marker=\"");
        to = putHex4(to, entry.markers.source);
        if (entry.markers.destination) {
            to = putText(to, "\" vb:target-marker=\"");
            to = putHex4(to, *entry.markers.destination);
        }
        to = putText(to, "\">\n        <source>");
        out.markup(std::string_view(tag, std::size_t(to - tag)));
        inlineText(out, entry.source);
        out.markup("</source>");
        if (!entry.destination.empty()) {
            out.markup(entry.translated ? "\n        <target state=\"translated\">"
                                        : "\n        <target state=\"needs-review-translation\">");
            inlineText(out, entry.destination);
            out.markup("</target>");
        }
        if (!entry.note.empty()) {
            out.markup("\n        <note>");
            out.readableText(entry.note);
            out.markup("</note>");
        }
        out.markup("\n      </trans-unit>");
    });

    out.markup("\n    </body>\n  </file>\n</xliff>\n");
    out.finish();
    buffer.flush();
}

} // namespace verbalis
