// Tests of the main window's settings: the bounds each stored value is kept in, the code page of
// its text, and what a close writes.
#include "app/settings/WindowSettings.h"
#include "TestFiles.h"
#include "app/settings/IniFile.h"
#include "document/CodePage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using verbalis::IniFile;
using verbalis::WindowSettings;
using verbalis::test::TempDir;

namespace
{

WindowSettings readFrom(const TempDir &dir, const std::string &content)
{
    verbalis::test::writeFile(dir.file("Verbalis.ini"), content);
    return WindowSettings::read(IniFile(dir.file("Verbalis.ini")));
}

std::vector<int> numbersOf(const WindowSettings &settings)
{
    return {settings.left,     settings.top,          settings.width,       settings.height,
            settings.fontSize, settings.commentWidth, settings.sourceWidth, settings.destWidth};
}

} // namespace

TEST(WindowSettingsTest, AMissingFileGivesEveryDefault)
{
    TempDir dir;
    const WindowSettings settings = readFrom(dir, "");
    EXPECT_EQ(numbersOf(settings), (std::vector<int>{10, 10, 640, 450, 8, 120, 300, 300}));
    EXPECT_EQ(settings.fontName, u"Arial Unicode MS");
    EXPECT_EQ(settings.sourceLanguageFile, "");
    EXPECT_EQ(settings.codePage, verbalis::codePageFromEnvironment());
    EXPECT_EQ(numbersOf(WindowSettings()), numbersOf(settings));
}

TEST(WindowSettingsTest, EachValueIsKeptWithinItsBounds)
{
    struct Case {
        const char *form;
        std::vector<int> numbers; // Left, Top, Width, Height, FontSize, comment, source, dest
    };
    const Case cases[] = {
        // Below the lowest: the default. Above the highest: the highest.
        {"FontSize=3\ncomment=-1\nsource=-2147483648\ndest=8193\n",
         {10, 10, 640, 450, 8, 120, 300, 8192}},
        {"FontSize=73\ncomment=2147483647\nWidth=0\nHeight=-1\n",
         {10, 10, 640, 450, 72, 8192, 300, 300}},
        // At the bounds: kept.
        {"FontSize=4\ncomment=0\nsource=8192\nWidth=1\nHeight=1\n",
         {10, 10, 1, 1, 4, 0, 8192, 300}},
        {"FontSize=72\n", {10, 10, 640, 450, 72, 120, 300, 300}},
        // The position and a large size are left to the screen.
        {"Left=-2147483648\nTop=2147483647\nWidth=2147483647\nHeight=100000\n",
         {INT_MIN, INT_MAX, INT_MAX, 100000, 8, 120, 300, 300}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(numbersOf(readFrom(dir, std::string("[Form]\n") + c.form)), c.numbers);
    }
}

TEST(WindowSettingsTest, TextIsInTheSettingsCodePageAndTheFontNameIsCut)
{
    TempDir dir;
    // "Łódź" in code page 1250, then 30 more letters: 34 characters, cut to 31.
    const std::string name = "\xA3\xF3\x64\x9F" + std::string(30, 'x');
    const std::string content =
        "[General]\nCodePage=1250\nSourceLanguageFile=/t/\xA3\n[Form]\nFontName=" + name + "\n";
    WindowSettings settings = readFrom(dir, content);
    EXPECT_EQ(settings.codePage, 1250);
    EXPECT_EQ(settings.fontName, u"\u0141\u00F3d\u017A" + std::u16string(27, u'x'));
    EXPECT_EQ(settings.sourceLanguageFile, "/t/\xA3"); // a path is bytes, never decoded

    // Written back in the same code page; CodePage itself is never written.
    verbalis::test::writeFile(dir.file("Verbalis.ini"), "");
    IniFile file(dir.file("Verbalis.ini"));
    settings.write(file);
    file.save();
    EXPECT_EQ(verbalis::test::readFile(dir.file("Verbalis.ini")),
              "[Form]\nLeft=10\nTop=10\nWidth=640\nHeight=450\nFontName=" + name.substr(0, 31) +
                  "\nFontSize=8\ncomment=120\nsource=300\ndest=300\n\n[General]\n"
                  "SourceLanguageFile=/t/\xA3\n");
}

TEST(WindowSettingsTest, AnUnsupportedCodePageIsTheLocales)
{
    TempDir dir;
    EXPECT_EQ(readFrom(dir, "[General]\nCodePage=1200\n").codePage,
              verbalis::codePageFromEnvironment());
}
