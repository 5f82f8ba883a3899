// The system's own texts of its errors, and the text of any caught exception.
#include "document/Error.h"

#include <cstring>
#include <new>
#include <system_error>

namespace verbalis
{

std::string systemMessage(int code)
{
    // The message may lie in this local buffer, so it has to be copied into a std::string before
    // the function returns.
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char *message = strerror_r(code, buffer, sizeof buffer);
    return message ? std::string(message) : std::string();
}

std::string systemErrorText(int code)
{
    // Zero is no error number to look up; exceptionText passes it for an exception it can read
    // nothing from.
    if (code == 0)
        return "Ein Aufruf einer Betriebssystemfunktion ist fehlgeschlagen";
    return "Systemfehler.  Code: " + std::to_string(code) + ".\r\n" + systemMessage(code);
}

std::string listIndexErrorText(long long index)
{
    // The literal is split because a hex escape takes in every hex digit after it: the b of the
    // next word would become part of \xBC.
    return "Listenindex \xC3\xBC"
           "berschreitet das Maximum (" +
           std::to_string(index) + ")";
}

std::string cannotCreateErrorText(const std::string &fullPath, int code)
{
    return "Datei \"" + fullPath + "\" kann nicht erstellt werden. " + systemMessage(code);
}

std::string streamWriteErrorText()
{
    return "Stream-Schreibfehler";
}

std::string previousVersionText(const std::string &backupPath)
{
    return "Die vorige Fassung der Datei liegt in \"" + backupPath + "\".";
}

std::string tooManyLinesErrorText(std::uint64_t limit)
{
    return "Die Datei hat mehr als " + std::to_string(limit) +
           " Zeilen und kann nicht geladen werden";
}

std::string lineTooLongErrorText(std::uint64_t line, std::uint64_t limit)
{
    return "Zeile " + std::to_string(line) + " der Datei hat mehr als " + std::to_string(limit) +
           " Zeichen und kann nicht geladen werden";
}

std::string invalidIntegerText(const std::string &text)
{
    return "'" + text +
           "' ist kein g\xC3\xBC"
           "ltiger Integerwert";
}

std::string outOfMemoryText()
{
    return "Nicht gen\xC3\xBCgend Arbeitsspeicher";
}

std::string exceptionText(const std::exception_ptr &caught)
{
    try {
        // Rethrowing lets the handlers pick by type. The pointer must not be null, and the handler
        // for std::exception has to stay behind those for its derived classes, or it would take
        // their errors first.
        std::rethrow_exception(caught);
    } catch (const Error &error) {
        return error.text();
    } catch (const std::bad_alloc &) {
        return outOfMemoryText();
    } catch (const std::system_error &error) {
        // Only codes of these two categories are errno values that strerror_r can explain; the
        // number of another category would get an unrelated message.
        if (error.code().category() == std::system_category() ||
            error.code().category() == std::generic_category())
            return systemErrorText(error.code().value());
        return error.what();
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return systemErrorText(0);
    }
}

} // namespace verbalis
