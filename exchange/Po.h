// gettext PO export and import of a translation.
#pragma once

#include "exchange/ExchangeUnit.h"

#include <string>
#include <string_view>

namespace verbalis
{

// The extracted comment that keeps an entry's markers: "verbalis-markers: SSSS DDDD", the
// destination marker "-" for an empty line, and " escaped" appended when the entry's strings
// carry \uXXXX escapes for lone surrogates (a backslash is then written doubled).
inline constexpr std::string_view MarkersComment = "verbalis-markers: ";

struct PoHeader {
    std::string project;      // Project-Id-Version: the source file's name
    std::string revisionDate; // PO-Revision-Date, "YYYY-MM-DD HH:MM+ZZZZ"
    std::string language = "x-unknown";
};

void writePo(const ExportLists &lists, const PoHeader &header,
             const std::function<void(std::string_view)> &sink);

// Reads the entries of a PO file; the header entry is checked, not passed on. Throws Error
// "fileName:LINE: message" on a syntax error or a charset other than UTF-8.
void readPo(std::string_view bytes, const std::string &fileName, const UnitSink &sink);

} // namespace verbalis
