// libxml2's SAX2 push parser with the limits every XML reader of ours keeps: no network, and no
// declarations of a document type (entities are refused, and so are attribute lists, whose
// defaults would give elements attributes the file does not show); a bounded number of
// attributes on an element and of namespaces in scope. The bytes may come in pieces of any size.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// The most attributes (namespace declarations included) one element may carry; documents of
// translation tools carry a handful.
inline constexpr std::size_t MaxXmlAttributes = 256;
inline constexpr std::size_t MaxXmlNamespacesInScope = MaxXmlAttributes;
// How deep elements may nest unless a reader asks for less.
inline constexpr std::size_t MaxXmlDepth = 256;

inline const char *xmlText(const xmlChar *text)
{
    return reinterpret_cast<const char *>(text);
}

// Most names differ from the expected one in their first letter: that test comes first.
inline bool xmlNameIs(const xmlChar *text, const char *expected)
{
    return text && text[0] == static_cast<unsigned char>(expected[0]) &&
           std::strcmp(xmlText(text), expected) == 0;
}

// The attribute's value from SAX2's five pointers per attribute; ns nullptr: no namespace.
// The value lies in the parser's buffer: valid during the callback only.
inline std::optional<std::string_view> xmlAttribute(int count, const xmlChar **attributes,
                                                    const char *name, const char *ns = nullptr)
{
    for (int i = 0; i < count; ++i) {
        const xmlChar **a = attributes + 5 * i;
        if (!xmlNameIs(a[0], name))
            continue;
        if (ns ? !xmlNameIs(a[2], ns) : a[2] != nullptr)
            continue;
        return std::string_view(xmlText(a[3]), static_cast<std::size_t>(a[4] - a[3]));
    }
    return std::nullopt;
}

// The attribute's value as text. Unless it replaces entities, the parser hands on each '&' of a
// value as "&#38;" (for the tree it would build, which reads the value again); so every "&#38;"
// there stands for one '&'.
inline std::optional<std::string> xmlAttributeText(int count, const xmlChar **attributes,
                                                   const char *name, const char *ns = nullptr)
{
    const std::optional<std::string_view> value = xmlAttribute(count, attributes, name, ns);
    if (!value)
        return std::nullopt;
    std::string text;
    for (std::size_t at = 0; at < value->size();) {
        const std::size_t amp = value->find("&#38;", at);
        text.append(value->substr(at, amp == std::string_view::npos ? amp : amp - at));
        if (amp == std::string_view::npos)
            break;
        text += '&';
        at = amp + 5;
    }
    return text;
}

// Counts the attributes of each start tag in the bytes before the parser is given them. The
// parser checks an element's attributes against one another, in time that grows with the square
// of their number, before a callback could stop it; so a tag with too many is found here first.
// A start tag's attribute values hold no '<': every '<' that may open one begins a count anew, of
// each '=' outside quotes until its '>'. A comment or CDATA section that holds such a tag is
// counted too, which no real document notices.
class AttributeCounter
{
public:
    // The line (from 1) of the '<' of the first tag in the next bytes that carries more than
    // MaxXmlAttributes; 0 when there is none.
    long scan(std::string_view bytes);

private:
    enum class State { Content, Opened, Tag, Quoted };
    State m_state = State::Content;
    char m_quote = '"';
    std::size_t m_count = 0;
    long m_line = 1;  // the line the scan has reached
    long m_tagAt = 1; // the line of the last '<'
};

// The parser, fed in pieces, and what went wrong first: the parser's own error, a limit, one of
// the reader's or an exception of the work of a callback.
class SaxPush
{
public:
    // The parser hands reader each start tag, once its namespace declarations are counted in
    // (start(name, uri, attributeCount, attributes), the attributes as SAX2's five pointers
    // each), each end tag (end()) and the text in between (characters(text, length)), as UTF-8.
    // fileName names the document in messages. An element nested deeper than maxDepth stops
    // the parser at its start tag.
    template <typename Reader>
    SaxPush(Reader &reader, const std::string &fileName, std::size_t maxDepth = MaxXmlDepth)
        : SaxPush(&reader, fileName, maxDepth)
    {
        m_handler.startElementNs = [](void *context, const xmlChar *name, const xmlChar *prefix,
                                      const xmlChar *uri, int namespaceCount, const xmlChar **,
                                      int attributeCount, int, const xmlChar **attributes) {
            SaxPush &push = of(context);
            push.guarded([&] {
                if (push.enter(name, prefix, namespaceCount))
                    push.reader<Reader>().start(name, uri, attributeCount, attributes);
            });
        };
        m_handler.endElementNs = [](void *context, const xmlChar *, const xmlChar *,
                                    const xmlChar *) {
            SaxPush &push = of(context);
            push.leave();
            push.guarded([&] { push.reader<Reader>().end(); });
        };
        m_handler.characters = [](void *context, const xmlChar *text, int length) {
            SaxPush &push = of(context);
            push.guarded([&] { push.reader<Reader>().characters(text, length); });
        };
        m_handler.ignorableWhitespace = m_handler.characters;
        m_handler.cdataBlock = m_handler.characters;
    }
    ~SaxPush();
    SaxPush(const SaxPush &) = delete;
    SaxPush &operator=(const SaxPush &) = delete;

    // Gives the parser the next bytes; last: the document ends with them. A tag with more than
    // MaxXmlAttributes stops the parser before it sees the tag. Throws what went wrong first:
    // the exception of a callback's work, else Error "fileName:LINE: message"; at the end also
    // Error "fileName: malformed XML" for a document the parser found not well-formed. A document
    // that ends inside an element says so, naming the innermost one and the line of its start.
    void feed(std::string_view bytes, bool last);

    // Keeps the first error and stops the parser; line 0: where the parser stands.
    void fail(const std::string &message, long line = 0);
    // The parser's own error: at the end of the document, one inside an open element is taken
    // for the document's having ended too early.
    void parserFailed(const std::string &message, long line);
    bool failed() const { return m_failure || !m_error.empty(); }

    // The line the parser has reached, for messages.
    long line() const;

private:
    // Sets the callbacks for entities, declarations and errors.
    SaxPush(void *reader, const std::string &fileName, std::size_t maxDepth);

    static SaxPush &of(void *context) { return *static_cast<SaxPush *>(context); }
    template <typename Reader> Reader &reader() { return *static_cast<Reader *>(m_reader); }

    // Runs a callback's work so that no exception crosses the parser's C frames: it is kept and
    // thrown again by feed() once the parser has returned.
    template <typename Work> void guarded(Work work)
    {
        if (failed())
            return;
        try {
            work();
        } catch (...) {
            m_failure = std::current_exception();
            stop();
        }
    }

    // Notes a start tag and counts its namespace declarations into those in scope: false,
    // failing, when the element lies deeper than the limit or there are then more than
    // MaxXmlNamespacesInScope. leave() takes the innermost element's away.
    bool enter(const xmlChar *name, const xmlChar *prefix, int namespaceCount);
    void leave();

    void parse(std::string_view bytes, bool last);
    void stop();
    void throwFailure() const;

    xmlSAXHandler m_handler{};
    void *m_reader;
    std::string m_fileName;
    xmlParserCtxtPtr m_parser = nullptr;
    std::string m_start; // the first bytes, which tell the parser the encoding
    AttributeCounter m_counter;
    bool m_ended = false;
    std::string m_error;
    long m_errorLine = 0;
    std::exception_ptr m_failure; // thrown by the work of a callback
    // The open elements, the innermost last: their names, start lines and namespaces declared.
    // The entries are kept for the next elements as deep, so that their names' room is reused.
    struct OpenElement {
        std::string name;
        long line = 0;
        int namespaceCount = 0;
    };
    std::vector<OpenElement> m_open;
    std::size_t m_depth = 0;
    std::size_t m_maxDepth;
    std::size_t m_namespacesInScope = 0;
    bool m_ending = false; // the parser is told the document ends
};

} // namespace verbalis
