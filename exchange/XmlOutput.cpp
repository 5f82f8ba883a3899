// libxml2's output buffer and its escaping, over our OutputBuffer.
#include "exchange/XmlOutput.h"

#include "document/Error.h"
#include "document/Utf8.h"

#include <libxml/tree.h>

namespace verbalis
{

// Turns UTF-16 text and ready markup into XML bytes: each write goes into libxml2's buffer, which
// calls writeToSink() to pass pieces to the OutputBuffer. An exception there is parked in
// m_failure and thrown again by check() once libxml2 has returned. finish() must come last, as it
// reports errors of the final flush, which the destructor drops.
bool isForbiddenInXml(std::u16string_view text, std::size_t at)
{
    char16_t c = text[at];
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
           isLoneSurrogate(text, at);
}

bool mayHoldForbidden(std::u16string_view text)
{
    unsigned found = 0;
    // Tests each unit without its neighbours, so a valid surrogate pair or a tab also counts; true
    // only means that isForbiddenInXml() must look closer.
    for (char16_t c : text)
        found |= unsigned(c < 0x20) | unsigned(c >= 0xFFFE) | unsigned(isSurrogate(c));
    return found != 0;
}

std::string xmlAttributeValue(const std::string &value)
{
    xmlDocPtr document = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    xmlBufferPtr buffer = xmlBufferCreate();
    // Without an encoding on the document, libxml2 would write non-ASCII characters as numeric
    // references.
    if (document)
        document->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>("UTF-8"));
    if (!document || !document->encoding || !buffer) {
        xmlFreeDoc(document);
        xmlBufferFree(buffer);
        throw Error("XML writer cannot be created");
    }
    xmlAttrSerializeTxtContent(buffer, document, nullptr,
                               reinterpret_cast<const xmlChar *>(value.c_str()));
    std::string escaped(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                        static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    xmlFreeDoc(document);
    return escaped;
}

XmlOutput::XmlOutput(OutputBuffer &buffer) : m_buffer(buffer)
{
    m_out = xmlOutputBufferCreateIO(writeToSink, nullptr, this, nullptr);
    if (!m_out)
        throw Error("XML writer cannot be created");
}

XmlOutput::~XmlOutput()
{
    if (m_out)
        xmlOutputBufferClose(m_out);
}

int XmlOutput::writeToSink(void *context, const char *buffer, int length)
{
    auto *self = static_cast<XmlOutput *>(context);
    try {
        self->m_buffer.append(std::string_view(buffer, static_cast<std::size_t>(length)));
        return length;
    } catch (...) {
        // An exception must not unwind through libxml2's C frames, so it is kept and -1 reports
        // the failure.
        self->m_failure = std::current_exception();
        return -1;
    }
}

void XmlOutput::markup(std::string_view text)
{
    check(xmlOutputBufferWrite(m_out, static_cast<int>(text.size()), text.data()));
}

void XmlOutput::escapedText(std::u16string_view text)
{
    if (text.empty())
        return;
    // One unit takes at most three UTF-8 bytes, and a surrogate pair four for its two; the extra
    // byte is for the terminator.
    if (m_utf8.size() < 3 * text.size() + 1)
        m_utf8.resize(3 * text.size() + 1);
    char *end = putUtf8(m_utf8.data(), text);
    *end = '\0'; // text holds no U+0000: XML cannot
    check(xmlOutputBufferWriteEscape(m_out, reinterpret_cast<const xmlChar *>(m_utf8.data()),
                                     nullptr));
}

void XmlOutput::readableText(std::u16string_view text)
{
    if (!mayHoldForbidden(text)) {
        escapedText(text);
        return;
    }
    m_readable.clear();
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isForbiddenInXml(text, i))
            continue;
        m_readable.append(text.substr(runStart, i - runStart));
        m_readable += u"\\u";
        char digits[4];
        putHex4(digits, text[i]);
        m_readable.append(digits, digits + 4);
        runStart = i + 1;
    }
    m_readable.append(text.substr(runStart));
    escapedText(m_readable);
}

void XmlOutput::finish()
{
    check(xmlOutputBufferFlush(m_out));
    xmlOutputBufferPtr out = m_out;
    // Cleared before the close, so that the destructor does not close the buffer again if check()
    // throws.
    m_out = nullptr;
    check(xmlOutputBufferClose(out));
}

void XmlOutput::check(int result)
{
    if (result < 0) {
        // The sink's own exception says more than libxml2's error code, so it goes first.
        if (m_failure)
            std::rethrow_exception(m_failure);
        throw Error("XML writer failed");
    }
}

} // namespace verbalis
