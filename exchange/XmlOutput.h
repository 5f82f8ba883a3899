// XML written through libxml2's output buffer into an OutputBuffer: markup as it stands, what
// varies (texts, attribute values) through libxml2's escaping.
#pragma once

#include "exchange/OutputBuffer.h"

#include <libxml/xmlIO.h>

#include <exception>
#include <string>
#include <string_view>

namespace verbalis
{

// XML 1.0 has no way to write text[at], not even as a character reference: most controls,
// U+FFFE, U+FFFF and a surrogate without its partner.
bool isForbiddenInXml(std::u16string_view text, std::size_t at);

// Whether text may hold a unit isForbiddenInXml() refuses; without an early exit, so that the
// compiler can check many units at once.
bool mayHoldForbidden(std::u16string_view text);

// The value of an attribute (UTF-8) escaped as libxml2 escapes attribute values of a UTF-8
// document.
std::string xmlAttributeValue(const std::string &value);

class XmlOutput
{
public:
    // libxml2 hands its buffer on in pieces of a few kilobytes; buffer gathers them.
    explicit XmlOutput(OutputBuffer &buffer);
    ~XmlOutput();
    XmlOutput(const XmlOutput &) = delete;
    XmlOutput &operator=(const XmlOutput &) = delete;

    // Markup as it stands.
    void markup(std::string_view text);

    // Text free of what XML cannot hold, UTF-8 and escaped by libxml2 (&, <, > and CR).
    void escapedText(std::u16string_view text);

    // Text with what XML cannot hold shown as \uXXXX, for reading only.
    void readableText(std::u16string_view text);

    // Hands on what libxml2 still holds and closes its buffer.
    void finish();

private:
    static int writeToSink(void *context, const char *buffer, int length);
    void check(int result);

    OutputBuffer &m_buffer;
    std::exception_ptr m_failure; // thrown by the sink
    xmlOutputBufferPtr m_out = nullptr;
    std::string m_utf8;        // a text's UTF-8, kept for its capacity
    std::u16string m_readable; // a text with its \uXXXX, kept for its capacity
};

} // namespace verbalis
