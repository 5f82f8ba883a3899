// libxml2's push parser fed in slices, each counted for attributes before the parser sees it.
#include "exchange/SaxPush.h"

#include "document/Error.h"
#include "document/EscapedText.h"

#include <libxml/parserInternals.h>

#include <algorithm>

namespace verbalis
{

// Feeds XML to libxml2 in slices and turns whatever goes wrong first into an exception. feed()
// hands bytes to parse(), which runs each slice through the counter before the parser gets it; the
// counter keeps its state between slices, so a tag may be split anywhere. The parser calls back
// into the same SaxPush, where enter() and leave() track depth and namespaces, and fail() keeps an
// error and stops the parser. Nothing is thrown from inside a callback: feed() throws after the
// parser has returned.
long AttributeCounter::scan(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '\n')
            ++m_line;
        if (byte == '<') {
            m_state = State::Opened;
            m_tagAt = m_line;
            m_count = 0;
            continue;
        }
        switch (m_state) {
        case State::Content: {
            // Text is skipped in one jump to the next '<'. The byte at i has had its newline
            // counted above, so the count starts one byte later: from i = 5 with '<' at 9, bytes 6
            // to 8 are counted.
            const void *next = std::memchr(bytes.data() + i, '<', bytes.size() - i);
            const std::size_t to =
                next ? std::size_t(static_cast<const char *>(next) - bytes.data()) : bytes.size();
            if (to > i + 1)
                m_line +=
                    long(std::count(bytes.begin() + long(i) + 1, bytes.begin() + long(to), '\n'));
            // The loop's ++i then lands on the '<' itself, or past the end when there is none.
            i = to - 1;
            break;
        }
        case State::Opened:
            // Not an end tag, a comment, a CDATA section, a declaration or an instruction.
            m_state = byte == '/' || byte == '!' || byte == '?' ? State::Content : State::Tag;
            if (m_state == State::Tag) {
                if (byte == '\n')
                    --m_line; // counted again as the tag's
                // At i = 0, when the '<' ended the slice before, this wraps around and the loop's
                // ++i brings it back to 0.
                --i;          // the name's first byte is the tag's too
            }
            break;
        case State::Tag:
            if (byte == '>') {
                m_state = State::Content;
            } else if (byte == '"' || byte == '\'') {
                m_quote = byte;
                // A '=' or '>' inside a value neither counts as an attribute nor ends the tag;
                // only the same quote character leaves this state.
                m_state = State::Quoted;
            } else if (byte == '=' && ++m_count > MaxXmlAttributes) {
                return m_tagAt;
            }
            break;
        case State::Quoted:
            if (byte == m_quote)
                m_state = State::Tag;
            break;
        }
    }
    return 0;
}

namespace
{

// The callbacks' context is the SaxPush.
SaxPush &pushOf(void *context)
{
    return *static_cast<SaxPush *>(context);
}

void onReference(void *context, const xmlChar *)
{
    pushOf(context).fail("entity references other than the five predefined ones are not supported");
}

void onEntityDeclaration(void *context, const xmlChar *, int, const xmlChar *, const xmlChar *,
                         xmlChar *)
{
    pushOf(context).fail("entity declarations are not accepted");
}

void onAttributeDeclaration(void *context, const xmlChar *, const xmlChar *, int, int,
                            const xmlChar *, xmlEnumerationPtr values)
{
    // The callback owns the list of an enumerated type.
    if (values)
        xmlFreeEnumeration(values);
    pushOf(context).fail("attribute-list declarations are not accepted");
}

// Warnings do not stop the parser. A line of 0 makes fail() use the line where the parser stands.
void onError(void *context, xmlErrorPtr error)
{
    if (!error || error->level == XML_ERR_WARNING)
        return;
    std::string_view message = error->message ? error->message : "malformed XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    // The parser's messages quote names and text of the file.
    pushOf(context).parserFailed(shownText(message), error->line > 0 ? error->line : 0);
}

} // namespace

SaxPush::SaxPush(void *reader, const std::string &fileName, std::size_t maxDepth)
    : m_reader(reader), m_fileName(fileName), m_maxDepth(maxDepth)
{
    xmlInitParser();
    // libxml2 calls the namespace-aware element callbacks and serror only when this value is set.
    m_handler.initialized = XML_SAX2_MAGIC;
    m_handler.reference = onReference;
    m_handler.entityDecl = onEntityDeclaration;
    m_handler.attributeDecl = onAttributeDeclaration;
    m_handler.serror = onError;
}

SaxPush::~SaxPush()
{
    if (!m_parser)
        return;
    // A document type makes the parser keep a document of its own for the declarations.
    if (m_parser->myDoc)
        xmlFreeDoc(m_parser->myDoc);
    xmlFreeParserCtxt(m_parser);
}

// Once something has failed, further calls parse nothing and throw the same failure again. After
// the last piece, later bytes are not parsed either.
void SaxPush::feed(std::string_view bytes, bool last)
{
    if (!failed() && !m_ended)
        parse(bytes, last);
    throwFailure();
    if (last && !(m_parser && m_parser->wellFormed))
        throw Error(m_fileName + ": malformed XML");
}

void SaxPush::parse(std::string_view bytes, bool last)
{
    m_ended = last;
    if (!m_parser) {
        // The parser tells the encoding from the first four bytes.
        const std::size_t take = std::min(bytes.size(), 4 - m_start.size());
        // Short pieces add up here: pieces of 1, 2 and 5 bytes give 1, 2 and 1 byte, and the other
        // 4 go through the slices below.
        m_start.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (m_start.size() < 4 && !last)
            return;
        m_counter.scan(m_start); // too short to hold an attribute
        m_parser = xmlCreatePushParserCtxt(&m_handler, this, m_start.data(), int(m_start.size()),
                                           m_fileName.c_str());
        if (!m_parser)
            throw Error(m_fileName + ": cannot be read as XML");
        xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    }
    // In slices, so that no size limit of the parser's own applies.
    constexpr std::size_t Slice = 1 << 18;
    do {
        const std::size_t size = std::min(Slice, bytes.size());
        // The slice with the offending tag is never handed to the parser, though slices before it
        // have been.
        if (const long tagLine = m_counter.scan(bytes.substr(0, size))) {
            fail("an element carries more than " + std::to_string(MaxXmlAttributes) + " attributes",
                 tagLine);
            return;
        }
        // The return code is not needed, as errors arrive through onError() and show in failed().
        xmlParseChunk(m_parser, bytes.data(), int(size), 0);
        bytes.remove_prefix(size);
    } while (!bytes.empty() && !failed());
    // The end on its own, so that an error then is one of the document's ending.
    if (last && !failed()) {
        // Must be set before the call, because parserFailed() reads it while the parser is still
        // running.
        m_ending = true;
        xmlParseChunk(m_parser, nullptr, 0, 1);
    }
}

// A callback's exception goes first and keeps its own type; an error kept as text becomes an Error
// with file name and line.
void SaxPush::throwFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (!m_error.empty())
        throw Error(m_fileName + ":" + std::to_string(m_errorLine) + ": " + m_error);
}

void SaxPush::fail(const std::string &message, long line)
{
    if (failed())
        return;
    // Kept before the parser is stopped, so that anything reported afterwards finds failed() true
    // and is dropped. failed() goes by this text, so a message must not be empty.
    m_error = message;
    m_errorLine = line ? line : this->line();
    stop();
}

void SaxPush::parserFailed(const std::string &message, long line)
{
    // For a document that ends after "<a><b>", the depth is 2 and the message names b, the
    // innermost element, with the line it was opened on.
    if (m_ending && m_depth > 0) {
        const OpenElement &inner = m_open[m_depth - 1];
        fail("the file ends too early, inside <" + shownText(inner.name) + "> (opened on line " +
             std::to_string(inner.line) + ")");
        return;
    }
    fail(message, line);
}

long SaxPush::line() const
{
    return m_parser ? xmlSAX2GetLineNumber(m_parser) : 0;
}

void SaxPush::stop()
{
    if (m_parser)
        xmlStopParser(m_parser);
}

bool SaxPush::enter(const xmlChar *name, const xmlChar *prefix, int namespaceCount)
{
    // Entries outlive their elements, so the list grows only when an element lies deeper than any
    // before it.
    if (m_depth == m_open.size())
        m_open.emplace_back();
    OpenElement &element = m_open[m_depth++];
    element.name.clear();
    if (prefix)
        element.name.append(xmlText(prefix)).append(1, ':');
    element.name.append(xmlText(name));
    element.line = line();
    element.namespaceCount = namespaceCount;
    m_namespacesInScope += std::size_t(namespaceCount);
    // The element is already counted in: with a limit of 256, the 257th level fails. The reader's
    // start() is called only when this method returns true.
    if (m_depth > m_maxDepth) {
        fail("elements nest deeper than " + std::to_string(m_maxDepth) + " levels");
        return false;
    }
    if (m_namespacesInScope <= MaxXmlNamespacesInScope)
        return true;
    fail("an element and those around it declare more than " +
         std::to_string(MaxXmlNamespacesInScope) + " namespaces");
    return false;
}

// Runs for end tags even after a failure, before the reader's end(). The entry stays in the list
// for reuse; only the depth and the namespace total go down.
void SaxPush::leave()
{
    if (m_depth == 0)
        return;
    m_namespacesInScope -= std::size_t(m_open[--m_depth].namespaceCount);
}

} // namespace verbalis
