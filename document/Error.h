// The one error type of the program: every failure the user may see carries its text here, and
// every text of the system's own (German, as the program has always said them) is made here.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace verbalis
{

// An error with the exact text shown to the user (UTF-8).
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string &text) : std::runtime_error(text) {}
    std::string text() const { return what(); }
};

// "Systemfehler.  Code: N." CR LF and the system's message for N; for code 0 the text
// "Ein Aufruf einer Betriebssystemfunktion ist fehlgeschlagen".
std::string systemErrorText(int code);

// The system's own message for an errno value.
std::string systemMessage(int code);

// "Listenindex überschreitet das Maximum (N)".
std::string listIndexErrorText(long long index);

// Datei "<path>" kann nicht erstellt werden. <message>
std::string cannotCreateErrorText(const std::string &fullPath, int code);

// "Stream-Schreibfehler".
std::string streamWriteErrorText();

// Die vorige Fassung der Datei liegt in "<path>". — where a failed save left the file's old
// content.
std::string previousVersionText(const std::string &backupPath);

// "Die Datei hat mehr als N Zeilen und kann nicht geladen werden".
std::string tooManyLinesErrorText(std::uint64_t limit);

// "Zeile N der Datei hat mehr als M Zeichen und kann nicht geladen werden".
std::string lineTooLongErrorText(std::uint64_t line, std::uint64_t limit);

// '<text>' ist kein gültiger Integerwert — a cell that should hold a whole number.
std::string invalidIntegerText(const std::string &text);

// "Nicht genügend Arbeitsspeicher": memory ran out.
std::string outOfMemoryText();

// The text the user is shown for a caught exception: an Error's own text, outOfMemoryText() for
// std::bad_alloc, systemErrorText() for a system error, else what the exception says. The window,
// kvl and the workers show every failure through this one function.
std::string exceptionText(const std::exception_ptr &caught);

} // namespace verbalis
