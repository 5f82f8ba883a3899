// A text becomes the same destination line whichever way it arrives: typed into a cell, imported
// from an exchange file, or put into a cell by Replace.
#include "document/Document.h"
#include "document/LineList.h"
#include "document/TranslationRules.h"
#include "document/TypedLine.h"
#include "exchange/ImportMerge.h"
#include "qttext/QtText.h"
#include "search/TextReplace.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace verbalis;

namespace
{

// Answers no question: the test only edits.
class SilentPrompts : public DocumentPrompts
{
public:
    bool askSaveChanges() override { return false; }
    bool askSaveLossy(std::size_t, int) override { return false; }
    std::optional<std::string> chooseDestinationFile(const std::string &) override { return {}; }
    std::optional<std::string> chooseSaveAsFile(const std::string &) override { return {}; }
    bool askRestoreRecovery(std::chrono::system_clock::time_point) override { return false; }
    void reportRecoveryProblem(const std::string &, RecoveryFileStatus) override {}
};

constexpr int Entry = 11;

QString units(std::u16string_view text)
{
    return toQString(text);
}

} // namespace

class TestTypedLine : public QObject
{
    Q_OBJECT

private slots:
    void everyRoadStoresTheSameLine_data();
    void everyRoadStoresTheSameLine();
};

void TestTypedLine::everyRoadStoresTheSameLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // the line's visible text

    QTest::newRow("plain") << units(u"Speichern") << units(u"Speichern");
    QTest::newRow("CR LF is one space") << units(u"Spei\r\nchern") << units(u"Spei chern");
    QTest::newRow("LF CR are two") << units(u"Spei\n\rchern") << units(u"Spei  chern");
    QTest::newRow("each break alone")
        << units(u"a\rb\nc\u000Bd\u000Ce\u2028f\u2029g") << units(u"a b c d e f g");
    QTest::newRow("U+0000") << units(std::u16string_view(u"a\0b", 3)) << units(u"a b");
    QTest::newRow("at both ends") << units(u"\r\nSichern\r\r\n") << units(u" Sichern  ");
    QTest::newRow("normal form") << units(u"Cafe\u0301\r\nMen\u00FC")
                                 << units(u"Caf\u00E9 Men\u00FC");
}

void TestTypedLine::everyRoadStoresTheSameLine()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const std::u16string_view typed = u16View(text);
    const std::u16string expected = u'A' + stored.toStdU16String();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LineList sourceFile(1252);
    for (int i = 0; i <= Entry; ++i)
        sourceFile.append(i == Entry ? u"ASave" : u"\u0001Header");
    const std::string sourcePath = dir.filePath(QStringLiteral("English.kvl")).toStdString();
    sourceFile.saveToFile(sourcePath);

    // Typed into the grid.
    SilentPrompts prompts;
    Document document(prompts, 1252);
    document.setRecoveryFolder(dir.filePath(QStringLiteral("recovery")).toStdString());
    document.setSourcePath(sourcePath);
    document.newDocument();
    document.setDestinationText(Entry, typed);
    QCOMPARE(units(document.destLines().line(Entry)), units(expected));

    // Imported from an exchange file.
    LineList imported(1252);
    ImportMerge merge(document.sourceLines(), imported);
    ImportedUnit unit;
    unit.id = std::to_string(Entry);
    unit.source = u"Save";
    unit.destination = std::u16string(typed);
    QCOMPARE(merge.apply(unit), UnitOutcome::Stored);
    QCOMPARE(units(imported.line(Entry)), units(expected));

    // Put into a cell by Replace, as a literal text and as a regular expression's replacement.
    for (const bool expression : {false, true}) {
        ReplaceOptions options;
        options.regularExpression = expression;
        const TextReplacer replacer(QStringLiteral("Sichern"), text, options);
        QVERIFY(replacer.isValid());
        const std::optional<ReplacedText> replaced = replacer.replaceAll(u"Sichern");
        QVERIFY(replaced);
        QCOMPARE(replaced->text, stored);
        // The window stores the cell's new text as a typed line: it stays as it is.
        QCOMPARE(units(typedLine(document.sourceLines().line(Entry), u16View(replaced->text))),
                 units(expected));
    }
}

QTEST_GUILESS_MAIN(TestTypedLine)
#include "tst_search_typedline.moc"
