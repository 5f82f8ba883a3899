// The main window's settings: one table of keys, defaults and bounds, read and written in its
// order.
#include "app/settings/WindowSettings.h"

#include "app/settings/IniFile.h"
#include "document/CodePage.h"

#include <climits>
#include <variant>

namespace verbalis
{

namespace
{

// A whole number with its default and bounds.
struct Number {
    // A pointer to member lets one table entry serve both reading into and writing from a
    // WindowSettings object.
    int WindowSettings::*member;
    int fallback;
    int lowest;
    int highest;
};

// Text in the settings' ANSI code page, held as UTF-16 and cut to a length.
struct AnsiText {
    std::u16string WindowSettings::*member;
    const char *fallback;
    std::size_t longest;
};

// Bytes kept as they are: a path in the file system's own spelling.
struct Bytes {
    std::string WindowSettings::*member;
    const char *fallback;
};

// The type held in value decides how readKeys and write() treat the key.
struct Key {
    const char *section;
    const char *name;
    std::variant<Number, AnsiText, Bytes> value;
};

const char *const Form = "Form";
const char *const General = "General";
using S = WindowSettings;

// Read only, before the others: the code page of the text values.
const char *const CodePageKey = "CodePage";

// The ten keys as the file shows them, in the order they are written.
const Key Keys[] = {
    {Form, "Left", Number{&S::left, 10, INT_MIN, INT_MAX}},
    {Form, "Top", Number{&S::top, 10, INT_MIN, INT_MAX}},
    {Form, "Width", Number{&S::width, 640, S::LowestWindowSize, INT_MAX}},
    {Form, "Height", Number{&S::height, 450, S::LowestWindowSize, INT_MAX}},
    {Form, "FontName", AnsiText{&S::fontName, "Arial Unicode MS", S::LongestFontName}},
    {Form, "FontSize", Number{&S::fontSize, 8, S::LowestFontSize, S::HighestFontSize}},
    {Form, "comment", Number{&S::commentWidth, 120, 0, S::HighestColumnWidth}},
    {Form, "source", Number{&S::sourceWidth, 300, 0, S::HighestColumnWidth}},
    {Form, "dest", Number{&S::destWidth, 300, 0, S::HighestColumnWidth}},
    {General, "SourceLanguageFile", Bytes{&S::sourceLanguageFile, ""}},
};

// Joins several lambdas into one object with an overload for each, from which std::visit picks by
// the type held. A type added to the variant does not compile until both visits handle it.
template <typename... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <typename... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

// Falls back to 1252 when codePage, a public field, holds an unsupported number.
const CodePage &pageOf(const WindowSettings &settings)
{
    const CodePage *page = CodePage::find(settings.codePage);
    return page ? *page : *CodePage::find(1252);
}

// Reads every key from file; without one, every default.
void readKeys(WindowSettings &settings, const IniFile *file)
{
    // Looked up once before the loop, so codePage must be set before readKeys is called.
    const CodePage &page = pageOf(settings);
    for (const Key &key : Keys) {
        std::visit(Overloaded{
                       [&](const Number &number) {
                           int value =
                               file ? file->readInteger(key.section, key.name, number.fallback)
                                    : number.fallback;
                           // The two bounds act differently: a stored FontSize of 2 becomes the
                           // default 8, while 100 becomes the highest, 72.
                           if (value < number.lowest)
                               value = number.fallback;
                           else if (value > number.highest)
                               value = number.highest;
                           settings.*number.member = value;
                       },
                       [&](const AnsiText &text) {
                           const std::string bytes =
                               file ? file->readString(key.section, key.name, text.fallback)
                                    : text.fallback;
                           // The cut comes after decoding because the limit counts UTF-16 units,
                           // not bytes of the code page. The default text passes through the same
                           // conversion.
                           std::u16string value = page.toUtf16(bytes);
                           if (value.size() > text.longest)
                               value.resize(text.longest);
                           settings.*text.member = std::move(value);
                       },
                       [&](const Bytes &bytes) {
                           settings.*bytes.member =
                               file ? file->readString(key.section, key.name, bytes.fallback)
                                    : bytes.fallback;
                       },
                   },
                   key.value);
    }
}

} // namespace

// codePage is set in the initializer list because readKeys already needs it to decode the default
// font name.
WindowSettings::WindowSettings() : codePage(codePageFromEnvironment())
{
    readKeys(*this, nullptr);
}

WindowSettings WindowSettings::read(const IniFile &file)
{
    WindowSettings settings;
    const int stored = file.readInteger(General, CodePageKey, 0);
    if (CodePage::find(stored))
        settings.codePage = stored;
    readKeys(settings, &file);
    return settings;
}

void WindowSettings::write(IniFile &file) const
{
    // Encodes with the page that reading decodes with, so the font name comes back the same as
    // long as the page has its characters and the code page setting does not change.
    const CodePage &page = pageOf(*this);
    for (const Key &key : Keys) {
        std::visit(Overloaded{
                       [&](const Number &number) {
                           // Values go out as they are; bounds are applied only on reading.
                           file.writeInteger(key.section, key.name, this->*number.member);
                       },
                       [&](const AnsiText &text) {
                           file.writeString(key.section, key.name,
                                            page.fromUtf16(this->*text.member));
                       },
                       [&](const Bytes &bytes) {
                           // The path's bytes skip the code page conversion, which could change a
                           // name the file system has to match.
                           file.writeString(key.section, key.name, this->*bytes.member);
                       },
                   },
                   key.value);
    }
}

} // namespace verbalis
