// TMX, the exchange format of translation memories: reading 1.4b, 1.4 and 1.3 as a stream of
// units, writing 1.4b.
#pragma once

#include "memory/MemoryUnit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// What a read found besides the units it handed on.
struct TmxCounts {
    long units = 0; // handed to the sink, one per target language of a <tu>
    // <tu> whose segments hold inline codes (<bpt>, <ept>, <ph>, <it>, <ut>): a line has no
    // place for them.
    long skippedInlineCodes = 0;
    // <tu> with no segment in its source language, or one with an empty text.
    long skippedIncomplete = 0;
    // The languages of the segments read, as written, at most MaxLanguagesSeen of them: what a
    // reader that kept nothing can tell the user it found.
    std::vector<std::string> languagesSeen;
    static constexpr std::size_t MaxLanguagesSeen = 16;

    // The counts alike; the languages seen are what the counts came from.
    bool operator==(const TmxCounts &other) const
    {
        return units == other.units && skippedInlineCodes == other.skippedInlineCodes &&
               skippedIncomplete == other.skippedIncomplete;
    }
};

// Gets each unit read; the unit is only valid during the call, as the reader reuses it.
using MemoryUnitSink = std::function<void(const MemoryUnit &)>;

// Reads a TMX document given in pieces of any size, keeping no more of it than the unit being
// read. The source language of a <tu> is its srclang, else the header's; with "*all*" its first
// <tuv> is the source. Each other <tuv> of the unit makes one unit. The text of <hi> is kept.
// A unit's file and index come from our own <prop>s, its dates from creationdate and changedate.
// feed() and finish() throw Error "fileName:LINE: message" for a document that is not TMX or
// not well-formed; the sink may have had units by then, so callers read in one transaction.
class TmxReader
{
public:
    TmxReader(const std::string &fileName, const MemoryUnitSink &sink);
    ~TmxReader();
    TmxReader(const TmxReader &) = delete;
    TmxReader &operator=(const TmxReader &) = delete;

    void feed(std::string_view bytes);
    // The document ends here.
    TmxCounts finish();

private:
    class Parser;
    std::unique_ptr<Parser> m_parser;
};

// A whole document in memory.
TmxCounts readTmx(std::string_view bytes, const std::string &fileName, const MemoryUnitSink &sink);

// The file at path, read a slice at a time; errors name the path.
TmxCounts readTmxFile(const std::string &path, const MemoryUnitSink &sink);

// The names of our <prop>s.
inline constexpr const char *TmxFileProperty = "x-verbalis-file";
inline constexpr const char *TmxIndexProperty = "x-verbalis-index";

// A time as TMX writes it, "YYYYMMDDThhmmssZ" (UTC), and back; nullopt for anything else.
std::string tmxDate(std::int64_t secondsSinceEpoch);
std::optional<std::int64_t> parseTmxDate(std::string_view text);

struct TmxHeader {
    // The header's srclang: the source language of every unit, or "*all*" when they have
    // several.
    std::string sourceLanguage = "*all*";
    std::int64_t created = 0; // the header's creationdate; 0: none
};

// Writes TMX 1.4b unit by unit, UTF-8, to sink in large pieces. Throws Error when sink does.
class TmxWriter
{
public:
    TmxWriter(const TmxHeader &header, const std::function<void(std::string_view)> &sink);
    ~TmxWriter();
    TmxWriter(const TmxWriter &) = delete;
    TmxWriter &operator=(const TmxWriter &) = delete;

    // False, writing nothing, for a unit whose texts hold what XML cannot: most controls,
    // U+FFFE, U+FFFF and a surrogate without its partner. A unit's dates are written when known
    // (creationdate: added, changedate: last used), and so are its file and index.
    bool write(const MemoryUnit &unit);
    // Ends the document and hands all of it on.
    void finish();

private:
    class Output;
    std::unique_ptr<Output> m_output;
};

} // namespace verbalis
