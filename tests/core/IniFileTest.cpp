// Tests of the INI layer: what reads return, and that a save touches nothing but its own lines.
#include "app/settings/IniFile.h"
#include "document/Error.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using verbalis::IniFile;

namespace
{

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "verbalis-ini-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the writable buffer, and m_folder may
        // be set only afterwards. If it fails, the fatal assertion in SetUp keeps the test body
        // from running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string pathOf(const std::string &name) const { return (m_folder / name).string(); }

    std::string writeFile(const std::string &name, const std::string &bytes) const
    {
        // The unnamed stream is closed at the end of the statement, so the bytes are in the file
        // before its path is returned. Binary mode keeps \r\n as given, and an existing file is
        // replaced.
        std::ofstream(pathOf(name), std::ios::binary) << bytes;
        return pathOf(name);
    }

    static std::string readFile(const std::string &path)
    {
        // A file that cannot be opened reads as an empty string, the same as an empty file. Tests
        // that care about the difference ask fs::exists.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The iteration order is not specified, so the result is only fit for comparing with an empty
    // folder or a single name.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_folder;
};

// The path mixes a UTF-8 character with a lone byte \xDC, so it is valid in no single one of the
// two encodings and has to pass through as plain bytes. The literal is split after \xDC because
// the following "be" would be taken as more hex digits of the escape.
const char *const SampleIni = "; written by hand\n"
                              "[Form]\n"
                              "Left=5\n"
                              "  Top  =  7  \t\n"
                              "Empty=\n"
                              "Blanks=   \n"
                              "NoEquals\n"
                              "Quoted=\"  spaced  \"\n"
                              "Single='x'\n"
                              "Mismatched=\"abc'\n"
                              "LoneQuote=\"\n"
                              "Inner=a\"b\"c\n"
                              "Equation=a=b\n"
                              "Dup=first\n"
                              "Dup=second\n"
                              "; Commented=1\n"
                              "[ form ]\n"
                              "Later=1\n"
                              "[General]\n"
                              "SourceLanguageFile=/home/j\xC3\xBCrgen/\xDC"
                              "bersetzung/English.kvl\n"
                              "[Empty]\n";

TEST_F(IniFileTest, ReadStringMatchesNamesWithoutCaseAndTrimsAsTheSystemDoes)
{
    const IniFile ini(writeFile("a.ini", SampleIni));
    struct Case {
        const char *section;
        const char *key;
        std::string expected;
    };
    // "<def>" tells a missing key from an empty one: "Empty=" and "Blanks=   " give "", while
    // "NoEquals" counts as no key at all. Blanks around a value go first, then one matching pair
    // of quotes, so the blanks inside "  spaced  " survive. A lone quote, a mismatched pair and
    // quotes in the middle of a value stay. The value starts after the first equals sign, hence
    // "a=b" for Equation, and the first of two equal keys wins.
    const Case cases[] = {
        {"Form", "Left", "5"},
        {"FORM", "left", "5"},
        {"form", "TOP", "7"},
        {"Form", "Empty", ""},
        {"Form", "Blanks", ""},
        {"Form", "NoEquals", "<def>"},
        {"Form", "Quoted", "  spaced  "},
        {"Form", "Single", "x"},
        {"Form", "Mismatched", "\"abc'"},
        {"Form", "LoneQuote", "\""},
        {"Form", "Inner", "a\"b\"c"},
        {"Form", "Equation", "a=b"},
        {"Form", "Dup", "first"},
        {"Form", "Commented", "<def>"},
        {"Form", "Later", "<def>"}, // only the first section of a name is searched
        {"Form", "Missing", "<def>"},
        {"Missing", "Left", "<def>"},
        {"Empty", "Left", "<def>"},
        {"General", "SourceLanguageFile",
         "/home/j\xC3\xBCrgen/\xDC"
         "bersetzung/English.kvl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(c.section, c.key, "<def>"), c.expected);
    }
}

TEST_F(IniFileTest, MissingFileOrFolderGivesDefaults)
{
    const IniFile missingFile(pathOf("none.ini"));
    EXPECT_EQ(missingFile.readString("Form", "FontName", "Arial Unicode MS"), "Arial Unicode MS");
    EXPECT_EQ(missingFile.readInteger("Form", "Width", 640), 640);

    // A folder as the path can be opened by name but not read as a file; it has to give defaults
    // like a missing file, without an error from the constructor.
    const IniFile folder(m_folder.string());
    EXPECT_EQ(folder.readInteger("Form", "Left", 10), 10);
    EXPECT_TRUE(folderEntries().empty()) << "reading must not create the file";
}

TEST_F(IniFileTest, LongValuesAreCutTo2047Bytes)
{
    const std::string longText(3000, 'x');
    // The quoted value has 3002 bytes with its quotes, yet 2047 x are expected and no quote in
    // front: the quotes are taken off before the cut. "Exact" sits on the limit and must come back
    // whole.
    const IniFile ini(writeFile("long.ini", "[S]\nPlain=" + longText + "\nQuoted=\"" + longText +
                                                "\"\nExact=" + std::string(2047, 'y') + "\n"));
    EXPECT_EQ(ini.readString("S", "Plain", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.readString("S", "Quoted", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.readString("S", "Exact", ""), std::string(2047, 'y'));
}

TEST_F(IniFileTest, ReadIntegerAcceptsDecimalAndHexFormsOnly)
{
    struct Case {
        const char *text;
        int expected;
    };
    const int def = -99;
    // No text here stands for -99, so that result can only be the default. Decimal numbers must
    // fit a signed int, while hex ones may fill 32 bits and are taken as a bit pattern: $FFFFFFFF
    // is -1, and $100000000 needs a 33rd bit and is refused. Leading zeros do not count towards
    // that limit. A sign is allowed before decimal digits only, and blanks or quotes around the
    // number are gone before it is parsed.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"+7", 7},
        {"-5", -5},
        {"  12  ", 12},
        {"\"12\"", 12},
        {"0x20", 32},
        {"0X1f", 31},
        {"$20", 32},
        {"$7fffffff", INT_MAX},
        {"$FFFFFFFF", -1},
        {"0x0000000000000010", 16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", def},
        {"-2147483649", def},
        {"99999999999999999999", def},
        {"$100000000", def},
        {"", def},
        {"abc", def},
        {"12abc", def},
        {"4 2", def},
        {"1.5", def},
        {"-", def},
        {"+", def},
        {"0x", def},
        {"$", def},
        {"0xg", def},
        {"-0x20", def},
        {"0x-1", def},
        {"x20", def},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.text + "\"");
        // The file is written before the object is made, and each case gets a new object, so no
        // value of the case before can be seen.
        const IniFile ini(writeFile("int.ini", std::string("[Form]\nLeft=") + c.text + "\n"));
        EXPECT_EQ(ini.readInteger("form", "left", def), c.expected);
    }
}

TEST_F(IniFileTest, WritesReplaceOnlyTheirOwnLine)
{
    // Left stands in [Other] too and twice in [Form]; only the first one in [Form] may change. The
    // last line has no line end, and a save must not add one.
    const std::string before = "; Verbalis settings\r\n"
                               "[Other]\r\n"
                               "Left=1\r\n"
                               "\r\n"
                               "[Form]\r\n"
                               "  left = 5 ; old\r\n"
                               "Top=7\n" // a line with another ending keeps it
                               "Left=6\r\n"
                               "\r\n"
                               "[Plugins]\r\n"
                               "x=y";
    const std::string path = writeFile("a.ini", before);
    IniFile ini(path);
    ini.writeInteger("Form", "Left", -20);
    ini.writeString("FORM", "top", "\xC3\xA9t\xE9");
    ini.save();
    // The changed line keeps its indent, the spelling of its key and its line ending. Everything
    // from the blank before the equals sign onwards is replaced, so "  left = 5 ; old" becomes "
    // left=-20" and the trailing text goes with the old value.
    EXPECT_EQ(readFile(path), "; Verbalis settings\r\n"
                              "[Other]\r\n"
                              "Left=1\r\n"
                              "\r\n"
                              "[Form]\r\n"
                              "  left=-20\r\n"
                              "Top=\xC3\xA9t\xE9\n"
                              "Left=6\r\n"
                              "\r\n"
                              "[Plugins]\r\n"
                              "x=y");
    EXPECT_EQ(ini.readInteger("Form", "Left", 0), -20);
    EXPECT_EQ(ini.readString("Form", "Top", ""), "\xC3\xA9t\xE9");
    EXPECT_EQ(ini.readInteger("Other", "Left", 0), 1);
}

TEST_F(IniFileTest, WritesAddMissingKeysAndSectionsWithTheFileLineEnding)
{
    struct Case {
        const char *name;
        std::string before;
        const char *section;
        std::string after;
    };
    // A new key goes below the last line of its section that is not blank, which keeps the gap
    // before the next section. A new section is set off by one blank line, unless the file is
    // empty or already ends with one. Lines added take the ending the file uses, or \n where it
    // has none, and a last line without an end gets one first.
    const Case cases[] = {
        {"no file", "", "Form", "[Form]\nWidth=800\n"},
        {"empty file", "", "Form", "[Form]\nWidth=800\n"},
        {"key at end of its section, before the blank line", "[Form]\nLeft=1\n\n[General]\nA=b\n",
         "Form", "[Form]\nLeft=1\nWidth=800\n\n[General]\nA=b\n"},
        {"key into an empty section", "[Form]\n[General]\n", "form",
         "[Form]\nWidth=800\n[General]\n"},
        {"key into the last section without a final line end", "[A]\r\nx=1\r\n[Form]\r\nLeft=1",
         "Form", "[A]\r\nx=1\r\n[Form]\r\nLeft=1\r\nWidth=800\r\n"},
        {"section at the end of the file", "[Other]\nx=1\n", "Form",
         "[Other]\nx=1\n\n[Form]\nWidth=800\n"},
        {"section after a final blank line", "[Other]\r\nx=1\r\n\r\n", "Form",
         "[Other]\r\nx=1\r\n\r\n[Form]\r\nWidth=800\r\n"},
        {"section after a last line without line end", "; only a comment", "Form",
         "; only a comment\n\n[Form]\nWidth=800\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathOf("w.ini");
        // All cases share one path, so the file of the case before must go; otherwise "no file"
        // would find one.
        fs::remove(path);
        if (std::string(c.name) != "no file")
            writeFile("w.ini", c.before);
        IniFile ini(path);
        ini.writeInteger(c.section, "Width", 800);
        ini.save();
        EXPECT_EQ(readFile(path), c.after);
    }
}

TEST_F(IniFileTest, AllSettingsRoundTripThroughANewFile)
{
    // These bytes are not valid UTF-8 and must return unchanged. The quotes stay because the value
    // does not begin with one, so no pair encloses it.
    const std::string sourcePath = "/data/\xFC\xDC\x80\xFF/English \"old\".kvl";
    {
        IniFile ini(pathOf("Verbalis.ini"));
        const char *const keys[] = {"Left", "Top", "Width", "Height"};
        // The four values are -10, 290, 590 and 890, which is where the 890 read back for Height
        // comes from.
        for (int i = 0; i < 4; ++i)
            ini.writeInteger("Form", keys[i], -10 + 300 * i);
        ini.writeString("Form", "FontName", "Arial Unicode MS");
        ini.writeInteger("Form", "FontSize", 8);
        ini.writeInteger("Form", "comment", 0);
        ini.writeInteger("Form", "source", 300);
        ini.writeInteger("Form", "dest", INT_MIN);
        ini.writeString("General", "SourceLanguageFile", sourcePath);
        ini.save();
    }
    // The writing object is gone by now, so these values can only come from the file.
    const IniFile ini(pathOf("Verbalis.ini"));
    EXPECT_EQ(ini.readInteger("Form", "Left", 1), -10);
    EXPECT_EQ(ini.readInteger("Form", "Height", 1), 890);
    EXPECT_EQ(ini.readString("Form", "FontName", ""), "Arial Unicode MS");
    EXPECT_EQ(ini.readInteger("Form", "comment", 1), 0);
    EXPECT_EQ(ini.readInteger("Form", "dest", 1), INT_MIN);
    EXPECT_EQ(ini.readString("General", "SourceLanguageFile", ""), sourcePath);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Verbalis.ini"})
        << "no temporary file may be left behind";
}

TEST_F(IniFileTest, ValuesReachTheDiskInOneSaveOverTheFileAsItIsThen)
{
    const std::string path = writeFile("s.ini", "[Form]\nLeft=1\n");
    IniFile ini(path);
    // Top is noted twice and is not in the file yet. The later value must win and make a single
    // line, not one for each call.
    ini.writeInteger("Form", "Top", 2);
    ini.writeInteger("Form", "Left", 3);
    ini.writeInteger("Form", "Top", 4);
    EXPECT_EQ(ini.readInteger("Form", "Top", 0), 4) << "reads see noted values";
    EXPECT_EQ(readFile(path), "[Form]\nLeft=1\n") << "nothing is written before save";

    // Someone changed the file after it was read: their lines stay, ours are set in order.
    writeFile("s.ini", "; by hand\n[Form]\nLeft=1\nExtra=x\n");
    // The save reads the file again and applies the noted values to that text, so "Extra=x"
    // survives and Top is added below it. Afterwards the object answers from the new text too,
    // which is why Extra can be read.
    ini.save();
    EXPECT_EQ(readFile(path), "; by hand\n[Form]\nLeft=3\nExtra=x\nTop=4\n");
    EXPECT_EQ(ini.readString("Form", "Extra", ""), "x");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"s.ini"});

    // A save with nothing noted leaves the file alone, even one that is gone.
    fs::remove(path);
    // The save before has used up the noted values. Were they still held, this call would create
    // the file again.
    ini.save();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(IniFileTest, FailedSaveKeepsTheValuesForALaterTry)
{
    // A folder in the place of the file makes the save fail, whatever rights the user running the
    // test has. It is empty, so fs::remove can take it away for the second try.
    fs::create_directory(pathOf("Verbalis.ini"));
    IniFile ini(pathOf("Verbalis.ini"));
    ini.writeInteger("Form", "Left", 7);
    EXPECT_THROW(ini.save(), verbalis::Error);
    fs::remove(pathOf("Verbalis.ini"));
    ini.save();
    EXPECT_EQ(readFile(pathOf("Verbalis.ini")), "[Form]\nLeft=7\n");
}

TEST_F(IniFileTest, AValueIsCutAtItsFirstLineBreak)
{
    IniFile ini(pathOf("a.ini"));
    // Written whole, this text would add a second [Form] header and a Left line of its own to the
    // file.
    ini.writeString("Form", "FontName", "Arial\n[Form]\nLeft=99");
    ini.save();
    EXPECT_EQ(readFile(ini.path()), "[Form]\nFontName=Arial\n");
}

TEST_F(IniFileTest, WritingKeepsPermissionsAndFollowsSymbolicLinks)
{
    const std::string target = writeFile("real.ini", "[Form]\nLeft=1\n");
    // The mode is set explicitly because the one a new file gets depends on the umask.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // The link's target is relative, so it is resolved from the folder of the link and not from
    // the working directory of the test.
    fs::create_symlink("real.ini", pathOf("link.ini"));

    IniFile ini(pathOf("link.ini"));
    ini.writeInteger("Form", "Left", 2);
    ini.save();

    // Putting a new file in the place of the path as given would turn the link into a plain file
    // and leave the target with its old text.
    EXPECT_TRUE(fs::is_symlink(pathOf("link.ini")));
    EXPECT_EQ(readFile(target), "[Form]\nLeft=2\n");
    struct stat status {
    };
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type, which st_mode holds in its upper bits, and keeps the
    // permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, UnwritableTargetRaisesErrorNamingTheFile)
{
    fs::create_directory(pathOf("folder.ini"));
    // Two ways to fail: the parent folder is missing, or the path itself is a folder. Both must
    // give the same message with the path as the caller wrote it.
    const std::string paths[] = {pathOf("no such folder/Verbalis.ini"), pathOf("folder.ini")};
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        IniFile ini(path);
        try {
            ini.writeInteger("Form", "Left", 1);
            ini.save();
            // This is not fatal, so the second path is still tried if the first raises no error.
            ADD_FAILURE() << "no error raised";
        } catch (const verbalis::Error &error) {
            EXPECT_NE(error.text().find("Datei \"" + path + "\" kann nicht erstellt werden."),
                      std::string::npos)
                << error.text();
        }
    }
    // A failed save must leave no trace: the folder is still there with no temporary file in it,
    // and the missing parent was not created.
    EXPECT_TRUE(fs::is_directory(pathOf("folder.ini")));
    EXPECT_TRUE(fs::is_empty(pathOf("folder.ini")));
    EXPECT_FALSE(fs::exists(pathOf("no such folder")));
}

} // namespace
