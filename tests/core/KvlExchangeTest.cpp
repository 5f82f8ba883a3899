// kvl export and kvl import from the outside: files, exit statuses and messages.
#include "TestFiles.h"

#include "document/Error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using verbalis::systemErrorText;
using verbalis::test::CommandRun;
using verbalis::test::readFile;
using verbalis::test::runCommand;
using verbalis::test::TempDir;
using verbalis::test::utf16le;
using verbalis::test::writeFile;

namespace
{

CommandRun kvl(const std::string &arguments)
{
    // The arguments go into the command line as they are, without quoting. A path with a blank in
    // it would be split into two.
    return runCommand(std::string(VERBALIS_KVL) + " " + arguments);
}

std::string sample(const std::string &name)
{
    return std::string(VERBALIS_SOURCE_DIR) + "/resources/samples/" + name;
}

void replaceOnce(std::string &text, const std::string &from, const std::string &to)
{
    // The fatal assertion leaves only this helper, not the test that called it: if the text is not
    // found, the test goes on with it unchanged. Just the first match is replaced, so the callers
    // pass enough context to hit the right entry.
    std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// A small source with comments and an ANSI destination in code page 1252.
struct AnsiDocument {
    TempDir dir;
    AnsiDocument()
    {
        std::u16string source, comments;
        for (int i = 0; i < 10; ++i) {
            source += u"Ahead\u2028";
            comments += u"\u2028";
        }
        source += u"AOpen\u2028ASave";
        comments += u"the File menu\u2028";
        writeFile(dir.file("English.kvl"), utf16le(source));
        writeFile(dir.file("English.comment"), utf16le(comments));
        std::string dest;
        for (int i = 0; i < 10; ++i)
            dest += "Akopf\r\n";
        // The literal is split because "ff" would be read as further hex digits of the escape.
        dest += "A\xD6"
                "ffnen\r\n";
        writeFile(dir.file("German.kvl"), dest);
    }
    std::string files() const
    {
        // The blank at the end lets callers append the next argument directly.
        return dir.file("English.kvl") + " " + dir.file("German.kvl") + " ";
    }
    // Exports the document to German.po; returns that file's path.
    std::string exportPo() const
    {
        const std::string po = dir.file("German.po");
        const CommandRun run = kvl("export --format po " + files() + po);
        // A fatal assertion cannot be used here, as it returns without a value and this function
        // has one to return.
        EXPECT_EQ(run.status, 0) << run.out;
        return po;
    }
};

} // namespace

TEST(KvlExchange, SampleExportsAreAcceptedAndImportToTheSameBytes)
{
    TempDir dir;
    const std::string schema =
        std::string(VERBALIS_SOURCE_DIR) + "/tests/xliff/xliff-core-1.2-transitional.xsd";
    const std::string files = sample("English.kvl") + " " + sample("German.kvl") + " ";
    for (const std::string format : {"xliff", "po"}) {
        SCOPED_TRACE(format);
        const std::string exported = dir.file("German." + format);
        CommandRun run = kvl("export --format " + format + " --target-lang de " + files + exported);
        ASSERT_EQ(run.status, 0) << run.out;
        // The comment file beside the source gives the notes.
        EXPECT_NE(readFile(exported).find("Name of the language, in English"), std::string::npos);

        // Each format is checked by a tool of its own, apart from the importer, so that a mistake
        // shared by export and import would still show. --nonet keeps xmllint from fetching
        // anything over the network.
        CommandRun check =
            format == "po"
                ? runCommand("msgfmt --check -o /dev/null " + exported)
                : runCommand("xmllint --noout --nonet --schema " + schema + " " + exported);
        EXPECT_EQ(check.status, 0) << check.out;
        if (format == "po") {
            // msgfmt may print warnings and still exit with 0, so its output has to be empty as
            // well. xmllint reports success in words, so only its status counts.
            EXPECT_EQ(check.out, "");
        }

        run = kvl("import --format " + format + " " + exported + " " + files + dir.file("out.kvl"));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, "");
        // The comparison is by bytes, so encoding, line ends and markers must survive the way
        // through the exchange file too.
        EXPECT_EQ(readFile(dir.file("out.kvl")), readFile(sample("German.kvl")));
    }
}

TEST(KvlExchange, ImportReportsSkippedUnitsAndStoresTheRest)
{
    AnsiDocument document;
    const std::string po = document.exportPo();
    std::string text = readFile(po);
    // Three entries for three outcomes: 10 no longer matches the source and is skipped, 11 gets
    // its first translation, and 99 is an id the source does not have.
    replaceOnce(text, "msgid \"Open\"", "msgid \"Open file\"");
    replaceOnce(text, "msgid \"Save\"\nmsgstr \"\"", "msgid \"Save\"\nmsgstr \"Sichern\"");
    text += "\nmsgctxt \"99\"\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n";
    writeFile(po, text);

    const std::string out = document.dir.file("out.kvl");
    CommandRun run = kvl("import --format po " + po + " " + document.files() + out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "10\tsource changed\n99\tunknown id\n");
    EXPECT_EQ(readFile(out), readFile(document.dir.file("German.kvl")) + "ASichern\r\n");
}

TEST(KvlExchange, WhatGettextMarksFuzzyComesBackForReview)
{
    AnsiDocument document;
    const std::string po = document.dir.file("German.po");
    const std::string out = document.dir.file("out.kvl");
    ASSERT_EQ(kvl("export --format po " + document.files() + po).status, 0);
    const std::string dest = readFile(document.dir.file("German.kvl"));

    // Every entry set fuzzy: the translated one keeps its text below the source's marker 'A'.
    const std::string fuzzy = document.dir.file("fuzzy.po");
    // The entry for "Save" is set fuzzy as well but has no text, so the import must not add a line
    // for it.
    ASSERT_EQ(runCommand("msgattrib --set-fuzzy -o " + fuzzy + " " + po).status, 0);
    CommandRun run = kvl("import --format po " + fuzzy + " " + document.files() + out);
    EXPECT_EQ(run.status, 0) << run.out;
    std::string expected = dest;
    // A fuzzy text is stored with the marker '@', the character just below 'A'. The octal escape
    // ends after three digits, so this literal needs no split before "ff".
    replaceOnce(expected, "\r\nA\326ffnen", "\r\n@\326ffnen");
    EXPECT_EQ(readFile(out), expected);

    // Two translators' files joined: msgcat writes the conflict as one fuzzy text.
    std::string alice = readFile(po), bob = alice;
    // Only the entry for "Save" differs between the two files, so msgcat finds one conflict and
    // leaves "Open" as it is.
    replaceOnce(alice, "msgid \"Save\"\nmsgstr \"\"", "msgid \"Save\"\nmsgstr \"Sichern\"");
    replaceOnce(bob, "msgid \"Save\"\nmsgstr \"\"", "msgid \"Save\"\nmsgstr \"Speichern\"");
    writeFile(document.dir.file("alice.po"), alice);
    writeFile(document.dir.file("bob.po"), bob);
    const std::string joined = document.dir.file("joined.po");
    ASSERT_EQ(runCommand("msgcat -o " + joined + " " + document.dir.file("alice.po") + " " +
                         document.dir.file("bob.po"))
                  .status,
              0);
    run = kvl("import --format po " + joined + " " + document.files() + out);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string merged = readFile(out);
    ASSERT_EQ(merged.rfind(dest, 0), 0u);
    const std::string entry11 = merged.substr(dest.size());
    // The eleven characters are the marker '@', the nine of msgcat's "#-#-#-#-#" and a blank. The
    // second search shows that the later translator's text is kept in the same entry.
    EXPECT_EQ(entry11.substr(0, 11), "@#-#-#-#-# ") << entry11;
    EXPECT_NE(entry11.find("Speichern"), std::string::npos) << entry11;
}

TEST(KvlExchange, AnsiDestinationRefusesToLoseCharactersUnlessAsked)
{
    AnsiDocument document;
    const std::string po = document.exportPo();
    const std::string out = document.dir.file("out.kvl");
    std::string text = readFile(po);
    // The text holds two Cyrillic letters and an emoji, none of which code page 1252 has, hence 3
    // characters. In UTF-16 the emoji takes two units, so counting units would give 4 and write
    // one question mark too many.
    replaceOnce(text, "msgctxt \"11\"\nmsgid \"Save\"\nmsgstr \"\"",
                "msgctxt \"11\"\nmsgid \"Save\"\nmsgstr \"\xD0\x96\xD0\x96 sichern "
                "\xF0\x9F\x98\x80\"");
    writeFile(po, text);

    // The emoji is one character: counted once and written as one default character.
    CommandRun run = kvl("import --format po " + po + " " + document.files() + out);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("3 characters cannot be stored in code page 1252"), std::string::npos)
        << run.out;
    // The refusal has to come before the output file is created, not after part of it is written.
    EXPECT_FALSE(std::filesystem::exists(out));

    run = kvl("import --format po --replace-unstorable " + po + " " + document.files() + out);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(readFile(out), readFile(document.dir.file("German.kvl")) + "A?? sichern ?\r\n");
}

TEST(KvlExchange, MalformedFileIsNamedWithItsLineAndChangesNothing)
{
    AnsiDocument document;
    const std::string out = document.dir.file("out.kvl");
    // With a file already at the output path, the test can show that a failed import leaves the
    // old content in place.
    writeFile(out, "previous");
    struct Case {
        std::string format, content, line;
    };
    const Case cases[] = {
        {"xliff",
         "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
         "<file><body><trans-unit id=\"10\"><source>Open</source>\n"
         "<target>Auf</targt></trans-unit></body></file></xliff>\n",
         "4"},
        {"po", "msgctxt \"10\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n\nmsgctxt \"11\"\nmsgid Save\n",
         "6"},
        // A line break as the marker would have split the line and shifted all after it.
        {"po",
         "msgctxt \"10\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n\n#. verbalis-markers: 0041 2028\n"
         "msgctxt \"11\"\nmsgid \"Save\"\nmsgstr \"Sichern\"\n",
         "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        const std::string file = document.dir.file("in." + c.format);
        writeFile(file, c.content);
        CommandRun run =
            kvl("import --format " + c.format + " " + file + " " + document.files() + out);
        EXPECT_EQ(run.status, 1);
        // Only the start of the message, with file and line, is compared. The wording after it is
        // left open.
        EXPECT_EQ(run.out.rfind(file + ":" + c.line + ": ", 0), 0u) << run.out;
        EXPECT_EQ(readFile(out), "previous");
    }
}

TEST(KvlExchange, UsageErrorsExitWithTwo)
{
    AnsiDocument document;
    const std::string out = document.dir.file("out");
    // In order: no format, an unknown format, no output path, three paths where import needs four,
    // a language tag with an underscore for XLIFF, and an option without its value.
    for (const std::string &arguments :
         {"export " + document.files() + out, "export --format xml " + document.files() + out,
          "export --format po " + document.files(), "import --format po " + document.files() + out,
          "export --format xliff --target-lang de_DE " + document.files() + out,
          std::string("export --format po --target-lang")}) {
        SCOPED_TRACE(arguments);
        CommandRun run = kvl(arguments);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.out.find("usage:"), std::string::npos);
    }
}

// A file that cannot be read is named before the system's text, whichever file it is and
// whichever command reads it; nothing is written.
TEST(KvlExchange, FilesThatCannotBeReadAreNamed)
{
    AnsiDocument document;
    const TempDir &dir = document.dir;
    const std::string po = document.exportPo();
    const std::string source = dir.file("English.kvl") + " ";
    const std::string dest = dir.file("German.kvl") + " ";
    const std::string missing = dir.file("missing.kvl");
    const std::string out = dir.file("out");
    // Each case puts one unreadable path in a different position. A folder can be opened on Linux
    // but fails on reading, hence EISDIR. /dev/zero has no end, so it must be turned down and not
    // read until memory runs out.
    const struct {
        std::string arguments;
        std::string named;
        int code;
    } cases[] = {
        {"export --format po " + missing + " " + dest + out, missing, ENOENT},
        {"export --format xliff " + source + missing + " " + out, missing, ENOENT},
        {"import --format po " + po + " " + missing + " " + dest + out, missing, ENOENT},
        {"import --format po " + po + " " + source + missing + " " + out, missing, ENOENT},
        {"import --format po " + po + " " + source + dir.path() + " " + out, dir.path(), EISDIR},
        {"import --format po " + missing + " " + document.files() + out, missing, ENOENT},
        {"import --format xliff " + dir.path() + " " + document.files() + out, dir.path(), EISDIR},
        {"import --format po /dev/zero " + document.files() + out, "/dev/zero", EINVAL},
        {"stats " + source + "/dev/zero", "/dev/zero", EINVAL},
        {"dump " + missing, missing, ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        CommandRun run = kvl(c.arguments);
        EXPECT_EQ(run.status, 1);
        // The whole output is compared, so there may be no second message. The system's text is
        // fetched by its code, as its wording is not fixed.
        EXPECT_EQ(run.out, c.named + ": " + systemErrorText(c.code) + "\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// An exchange file may come through a pipe (/dev/stdin, a shell's <(...)): it is read to its end,
// beyond what one read of a pipe gives.
TEST(KvlExchange, ImportReadsAPipeToItsEnd)
{
    AnsiDocument document;
    const std::string po = document.exportPo();
    const std::string out = document.dir.file("out.kvl");
    std::string text = readFile(po);
    replaceOnce(text, "msgid \"Save\"\nmsgstr \"\"", "msgid \"Save\"\nmsgstr \"Sichern\"");
    // A long comment line and 300000 empty lines push the entries more than 320000 bytes into the
    // stream, well beyond the 64 KiB a Linux pipe holds by default. A reader that stops early
    // would miss "Sichern".
    writeFile(po, std::string(20000, '#') + "\n" + std::string(300000, '\n') + text);

    // The shell returns the status of the last command in a pipeline, so run.status is that of kvl
    // and not of cat.
    CommandRun run = runCommand("cat " + po + " | " + VERBALIS_KVL + " import --format po " +
                                "/dev/stdin " + document.files() + out);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(readFile(out), readFile(document.dir.file("German.kvl")) + "ASichern\r\n");
}

// What the XLIFF reader refuses before it costs more than a pass over the bytes: declarations of
// a document type, and an element that carries more attributes than any document needs.
TEST(KvlExchange, XliffRefusesEntitiesAndElementsWithTooManyAttributes)
{
    AnsiDocument document;
    const std::string out = document.dir.file("out.kvl");
    const std::string xliff = document.dir.file("in.xlf");
    // Each attribute starts with a blank, so the result can be put straight behind a name or
    // another attribute. The numbers keep the names distinct, as XML does not allow the same
    // attribute twice.
    auto attributes = [](int count, const std::string &prefix) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " " + prefix + std::to_string(i) + "=\"v\"";
        return text;
    };
    // The unit starts on the second line after root, which is the ":2:" in the messages about
    // attributes.
    auto unit = [](const std::string &attributes) {
        return "<file><body>\n<trans-unit id=\"11\"" + attributes +
               "><source>Save</source><target>Sichern</target></trans-unit>\n"
               "</body></file></xliff>\n";
    };
    const std::string root = "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">";
    const struct {
        std::string content;
        std::string message; // empty: the unit is stored
    } cases[] = {
        {"<!DOCTYPE xliff [\n<!ENTITY % p \"\">\n]>\n" + root + unit(""),
         ":2: entity declarations are not accepted"},
        {"<!DOCTYPE xliff [\n<!ATTLIST target state CDATA \"final\">\n]>\n" + root + unit(""),
         ":2: attribute-list declarations are not accepted"},
        // With its id, the unit carries 256 attributes, then 257.
        {root + unit(attributes(255, "a")), ""},
        {root + unit(attributes(256, "a")), ":2: an element carries more than 256 attributes"},
        {root + unit(attributes(300, "xmlns:p")),
         ":2: an element carries more than 256 attributes"},
        {root + unit(" a='>'" + attributes(300, "b")),
         ":2: an element carries more than 256 attributes"},
        // Namespaces declared around an element count with its own.
        {root + "<file><body>\n<group" + attributes(200, "xmlns:p") + ">\n<group" +
             attributes(57, "xmlns:q") + "></group></group></body></file></xliff>\n",
         ":3: an element and those around it declare more than 256 namespaces"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // An output file left by an accepted case would make the check for its absence fail in the
        // next one.
        std::filesystem::remove(out);
        writeFile(xliff, c.content);
        CommandRun run = kvl("import --format xliff " + xliff + " " + document.files() + out);
        if (c.message.empty()) {
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_EQ(readFile(out), readFile(document.dir.file("German.kvl")) + "ASichern\r\n");
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, xliff + c.message + "\n");
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

// Ids and other texts of the file reach standard error as kvl dump shows a line: control
// characters escaped, so that no text can move the cursor or pass for a line of its own, and
// cut when long.
TEST(KvlExchange, TextsOfTheFileAreShownEscapedAndCut)
{
    AnsiDocument document;
    const std::string out = document.dir.file("out.kvl");
    const std::string longId(1000, 'x');
    // A long text is cut to 200 characters, followed by an ellipsis, here as its UTF-8 bytes, and
    // the full length.
    const std::string shortened = std::string(200, 'x') + "\xE2\x80\xA6 (1000 characters)";
    const std::string po = document.dir.file("in.po");
    const std::string xliff = document.dir.file("in.xlf");
    const std::string root =
        "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file><body>\n";
    const struct {
        std::string format;
        std::string content;
        std::string message;
    } cases[] = {
        {"po",
         "msgctxt \"\\033[2J10\\tsource changed\"\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
         "msgctxt \"" +
             longId + "\"\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n",
         "\\u001B[2J10\\u0009source changed\tunknown id\n" + shortened + "\tunknown id\n"},
        {"xliff",
         root + "<trans-unit id=\"&#10;10&#9;source changed\xC2\x9B\"><source>Quit</source>"
                "</trans-unit>\n</body></file></xliff>\n",
         "\\u000A10\\u0009source changed\\u009B\tunknown id\n"},
        {"xliff",
         root + "<trans-unit id=\"" + longId + "\"></trans-unit>\n</body></file></xliff>\n",
         xliff + ":2: the unit \"" + shortened + "\" has no <source>\n"},
        {"po", "msgctxt \"10\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n\x1B[2J" + longId + " \"x\"\n",
         po + ":4: unexpected \"\\u001B[2J" + std::string(196, 'x') +
             "\xE2\x80\xA6 (1004 characters)\"\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const std::string &file = c.format == "po" ? po : xliff;
        writeFile(file, c.content);
        CommandRun run =
            kvl("import --format " + c.format + " " + file + " " + document.files() + out);
        EXPECT_EQ(run.status, 1);
        // The comparison is exact, so a control character that got through unescaped, or a line
        // too many, fails the case.
        EXPECT_EQ(run.out, c.message);
    }
}
