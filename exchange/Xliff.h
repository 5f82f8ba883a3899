// XLIFF 1.2 export and import of a translation, through libxml2.
#pragma once

#include "exchange/ExchangeUnit.h"

#include <string>
#include <string_view>

namespace verbalis
{

// The namespace of the attributes that keep an entry's markers.
inline constexpr const char *VerbalisNamespace = "urn:x-verbalis:kvl:1";
inline constexpr const char *XliffNamespace = "urn:oasis:names:tc:xliff:document:1.2";
// The ctype of a <ph> that stands for one code unit XML cannot carry; its content is the
// unit in four hexadecimal digits.
inline constexpr const char *CodeUnitType = "x-verbalis-unit";

struct XliffHeader {
    std::string original; // the destination file's name
    std::string sourceLanguage = "en";
    std::string targetLanguage = "x-unknown";
};

// Writes the whole document, UTF-8, to sink in chunks. Throws Error when sink does.
void writeXliff(const ExportLists &lists, const XliffHeader &header,
                const std::function<void(std::string_view)> &sink);

// Reads the units of an XLIFF 1.2 document. fileName is only for messages. Throws Error
// "fileName:LINE: message" when the document is malformed or not XLIFF 1.2.
void readXliff(std::string_view bytes, const std::string &fileName, const UnitSink &sink);

} // namespace verbalis
