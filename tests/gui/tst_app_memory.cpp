// The window's translation memory: the Suggestions panel for the current row, Ctrl+1 … Ctrl+5
// and a double click, a stale answer dropped, the search, View > Suggestions remembered, a
// damaged memory, and the entries a save adds. Each test's memory lives in its own data folder.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/MemoryPanel.h"
#include "app/window/MemorySession.h"
#include "grid/TStrGridW.h"
#include "memory/SqliteMemoryStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

const LanguagePair EnglishGerman{"en", "de"};

// Ten header lines, then the entries the tests translate; entry 13 has no source text.
QStringList memorySource()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << "XOpen the file"    // 10
          << "XSave 3 files"     // 11
          << "XClose the window" // 12
          << "X"                 // 13
          << "XQuit"             // 14
          << "XHelp";            // 15
    return lines;
}

QStringList memoryComments()
{
    QStringList lines;
    for (int i = 0; i < 16; ++i)
        lines << QStringLiteral("comment %1").arg(i);
    return lines;
}

// German.kvl: entry 12 translated, entry 14 marked as needing review, the rest empty.
QStringList germanDestination()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << ""
          << "" << QStringLiteral("XFenster schlie\u00dfen") << ""
          << "WBeenden"
          << "";
    return lines;
}

MemoryUnit unit(const char16_t *source, const char16_t *translation, std::int64_t added)
{
    return {"en", "de", source, translation, "Old.kvl", 7, added, added};
}

} // namespace

class TestMemory : public MainFormFixture
{
    Q_OBJECT

private slots:
    void sourceHighlightsTheTokensThatDiffer_data();
    void sourceHighlightsTheTokensThatDiffer();
    void cellsShowLineBreaksAsArrowsAndTooltipsThePlainText();
    void fromShowsTheFileNameAndDateWithTheFullPathInTheTooltip();
    void currentRowShowsSuggestionsAndCtrl1IsOneUndoableEdit();
    void exactMatchesOfThisFoldersFilesComeFirst();
    void doubleClickUsesASuggestionAndAnAdaptedOneIsSaidSo();
    void onlyTheLatestRowsAnswerIsShown();
    void headerLinesAndEmptySourcesAskNothing();
    void searchListsTheUnitsHoldingTheText();
    void viewSuggestionsHidesThePanelAndIsRemembered();
    void emptyMemorySaysSo();
    void damagedMemoryIsReportedInThePanelAndEditingGoesOn();
    void memoryInAFolderOthersMayWriteIsRefusedAndLeftAlone();
    void saveAddsTranslatedEntriesChangedSinceTheLastSave();
    void translationTypedNowIsSuggestedOnTheNextRowBeforeASave();
    void thisFilesSuggestionsStayWhenTheMemoryCannotBeUsed();

private:
    // The user's memory for this test, with the units in it.
    void prepareMemory(const std::vector<MemoryUnit> &units);
    // The program folder's source, the window, German.kvl opened and the window shown.
    void openGerman();
    // The same, but entries 10 and 11 have one source text: "Submit Bug Report".
    void openWithOneTextTwice();
    // Makes the row of the entry current, as a click on its Destination Language cell does.
    void goTo(int entry);
    MemoryPanel &panel() { return *m_form->SuggestionsPanel; }
    QString memoryPath() const { return path("data/Verbalis/memory.sqlite"); }
    // The units of the user's memory whose source is exactly source.
    std::vector<MemoryUnit> unitsWithSource(const std::u16string &source);
};

void TestMemory::prepareMemory(const std::vector<MemoryUnit> &units)
{
    std::unique_ptr<MemoryStore> store = openUserMemory();
    store->add(units);
}

void TestMemory::openGerman()
{
    writeFile(path("English.kvl"), kvl(memorySource()));
    writeFile(path("English.comment"), kvl(memoryComments()));
    createForm();
    openDestination(path("German.kvl"), germanDestination());
    showForm();
}

void TestMemory::openWithOneTextTwice()
{
    QStringList source = memorySource();
    source[10] = "XSubmit Bug Report";
    source[11] = "XSubmit Bug Report";
    writeFile(path("English.kvl"), kvl(source));
    writeFile(path("English.comment"), kvl(memoryComments()));
    createForm();
    openDestination(path("German.kvl"), germanDestination());
    showForm();
}

void TestMemory::goTo(int entry)
{
    TStrGridW *grid = m_form->Grid;
    const int row = rowOfIndex(*grid, entry);
    QVERIFY(row >= 0);
    grid->setCurrentIndex(grid->model()->index(row, DestinationColumn));
}

std::vector<MemoryUnit> TestMemory::unitsWithSource(const std::u16string &source)
{
    SqliteMemoryStore store(QFile::encodeName(memoryPath()).toStdString());
    std::vector<MemoryUnit> found = store.concordance(EnglishGerman, source, 50);
    std::erase_if(found, [&](const MemoryUnit &unit) { return unit.source != source; });
    return found;
}

void TestMemory::sourceHighlightsTheTokensThatDiffer_data()
{
    QTest::addColumn<QString>("memory");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("html");
    const QString on = QStringLiteral("<span style=\"background-color:#ffd966;\">");
    const QString off = QStringLiteral("</span>");
    QTest::newRow("identical") << "Open the file"
                               << "Open the file"
                               << "Open the file";
    QTest::newRow("a number") << "Save 5 files"
                              << "Save 3 files"
                              << "Save " + on + "5" + off + " files";
    QTest::newRow("an extra word") << "Open the new file"
                                   << "Open the file"
                                   << "Open the " + on + "new" + off + " file";
    QTest::newRow("reordered") << "file open"
                               << "open file" << on + "file" + off + " open";
    QTest::newRow("case differs") << "open"
                                  << "Open" << on + "open" + off;
    QTest::newRow("accelerator kept, not marked") << "&Open <b>"
                                                  << "Open <b>"
                                                  << "&amp;Open &lt;b&gt;";
    QTest::newRow("marks escaped") << "A < B"
                                   << "A B"
                                   << "A " + on + "&lt;" + off + " B";
    QTest::newRow("line breaks shown") << "Open\r\nthe\nnew\u2028file"
                                       << "Open the file"
                                       << "Open\u21b5the\u21b5" + on + "new" + off + "\u21b5file";
}

void TestMemory::sourceHighlightsTheTokensThatDiffer()
{
    QFETCH(QString, memory);
    QFETCH(QString, current);
    QFETCH(QString, html);
    QCOMPARE(highlightedSource(u16View(memory), u16View(current)), html);
}

// A unit's texts stay on one line in the cells, each line break an arrow; the tooltips show the
// texts as they are, markup included.
void TestMemory::cellsShowLineBreaksAsArrowsAndTooltipsThePlainText()
{
    const MemoryUnit memory =
        unit(u"Open <b>the</b>\nfile", u"<i>Datei</i>\r\n\u00f6ffnen &amp;  mehr", 1000);
    Suggestion suggestion;
    suggestion.score = 80;
    suggestion.unit = memory;
    suggestion.text = memory.translation;
    MemoryPanel panel;
    panel.showSuggestions({suggestion}, u"Open the file");
    panel.showConcordance({memory});
    const QString source = QStringLiteral("Open <b>the</b>\u21b5file");
    const QString translation = QStringLiteral("<i>Datei</i>\u21b5\u00f6ffnen &amp;  mehr");
    const struct {
        QTreeWidgetItem *item;
        int column;
        QString cell;
        QString tip; // the tooltip's text as it shows
    } cases[] = {
        {panel.lstSuggestions->topLevelItem(0), 2, source, "Open <b>the</b>\nfile"},
        {panel.lstSuggestions->topLevelItem(0), 3, translation,
         "<i>Datei</i>\n\u00f6ffnen &amp;  mehr"},
        {panel.lstConcordance->topLevelItem(0), 0, source, "Open <b>the</b>\nfile"},
        {panel.lstConcordance->topLevelItem(0), 1, translation,
         "<i>Datei</i>\n\u00f6ffnen &amp;  mehr"},
    };
    for (const auto &c : cases) {
        QVERIFY(c.item);
        QCOMPARE(c.item->text(c.column), c.cell);
        // A tooltip is shown as rich text when it looks like it, as these do.
        const QString tip = c.item->toolTip(c.column);
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), c.tip);
    }
}

// A unit saved from a document, one imported from a TMX file, one stored before units kept their
// folder (a name only) and one that says nothing of where it came from.
void TestMemory::fromShowsTheFileNameAndDateWithTheFullPathInTheTooltip()
{
    const struct {
        std::string file;
        std::int64_t added;
        QString from;  // the suggestion's From
        QString named; // the search's file column
        QString tip;   // the tooltip of both, as it shows
    } cases[] = {
        {"/home/ana/kde/po/German.kvl", 86400 * 365 + 43200, "German.kvl, 1971-01-01", "German.kvl",
         "/home/ana/kde/po/German.kvl"},
        {"/home/ana/imports/kde <de>.tmx", 0, "kde <de>.tmx", "kde <de>.tmx",
         "/home/ana/imports/kde <de>.tmx"},
        {"Old.kvl", 1000, "Old.kvl, 1970-01-01", "Old.kvl", "Old.kvl"},
        {"", 1000, "1970-01-01", "", ""},
    };
    for (const auto &c : cases) {
        MemoryUnit memory = unit(u"Open the file", u"Datei \u00f6ffnen", c.added);
        memory.file = c.file;
        Suggestion suggestion;
        suggestion.score = 100;
        suggestion.unit = memory;
        suggestion.text = memory.translation;
        MemoryPanel panel;
        panel.showSuggestions({suggestion}, u"Open the file");
        panel.showConcordance({memory});
        QTreeWidgetItem *suggested = panel.lstSuggestions->topLevelItem(0);
        QTreeWidgetItem *found = panel.lstConcordance->topLevelItem(0);
        QVERIFY(suggested && found);
        QCOMPARE(suggested->text(4), c.from);
        QCOMPARE(found->text(2), c.named);
        for (const QString &tip : {suggested->toolTip(4), found->toolTip(2)}) {
            QTextDocument shown;
            shown.setHtml(tip);
            QCOMPARE(shown.toPlainText(), c.tip);
        }
    }
}

void TestMemory::currentRowShowsSuggestionsAndCtrl1IsOneUndoableEdit()
{
    prepareMemory({unit(u"Open the file", u"Datei \u00f6ffnen", 1000),
                   unit(u"Open the folder", u"Ordner \u00f6ffnen", 2000),
                   unit(u"Close the window", u"Fenster schlie\u00dfen", 3000)});
    openGerman();
    goTo(10);
    QCOMPARE(panel().lblComment->text(), QStringLiteral("Comment: comment 10"));
    QCOMPARE(panel().lblSource->text(), QStringLiteral("Source: Open the file"));
    QTRY_COMPARE(panel().lstSuggestions->topLevelItemCount(), 2);
    QCOMPARE(column(panel().lstSuggestions, 1), QStringList({"100", "66"}));
    QCOMPARE(column(panel().lstSuggestions, 2), QStringList({"Open the file", "Open the folder"}));
    QCOMPARE(column(panel().lstSuggestions, 3),
             QStringList({"Datei \u00f6ffnen", "Ordner \u00f6ffnen"}));
    QCOMPARE(column(panel().lstSuggestions, 4),
             QStringList({"Old.kvl, 1970-01-01", "Old.kvl, 1970-01-01"}));
    QVERIFY(m_form->miUseSuggestion[1]->isEnabled());
    QVERIFY(!m_form->miUseSuggestion[2]->isEnabled());

    // Ctrl+1 from an open cell: what was typed is written back first, then the suggestion.
    typeInto(10, "typed", false);
    press(QKeySequence(Qt::CTRL | Qt::Key_1));
    QVERIFY(!m_form->Grid->IsEditing());
    QCOMPARE(dest(*m_form, 10), QStringLiteral("XDatei \u00f6ffnen"));
    QCOMPARE(m_form->Grid->CellText(DestinationColumn, rowOfIndex(*m_form->Grid, 10)),
             QStringLiteral("Datei \u00f6ffnen"));
    QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo edit of line 10"));
    m_form->miUndo->trigger();
    QCOMPARE(dest(*m_form, 10), QStringLiteral("Xtyped"));
    m_form->miUndo->trigger();
    QCOMPARE(dest(*m_form, 10), QString());
    // The panel still offers the same suggestions: undo moves to the row it already showed.
    QCOMPARE(panel().lstSuggestions->topLevelItemCount(), 2);
    QVERIFY(m_dialogs->log.size() == 1); // the open dialog only
}

// Two translations of "Quit": the one from a file beside German.kvl comes before the one used
// later elsewhere.
void TestMemory::exactMatchesOfThisFoldersFilesComeFirst()
{
    MemoryUnit here = unit(u"Quit", u"Beenden", 1000),
               elsewhere = unit(u"Quit", u"Verlassen", 5000);
    here.file = QFile::encodeName(path("German.kvl")).toStdString();
    elsewhere.file = "/elsewhere/German.kvl";
    prepareMemory({here, elsewhere});
    openGerman();
    goTo(14);
    QTRY_COMPARE(panel().lstSuggestions->topLevelItemCount(), 2);
    QCOMPARE(column(panel().lstSuggestions, 1), QStringList({"100", "100"}));
    QCOMPARE(column(panel().lstSuggestions, 3), QStringList({"Beenden", "Verlassen"}));
}

void TestMemory::doubleClickUsesASuggestionAndAnAdaptedOneIsSaidSo()
{
    prepareMemory({unit(u"Save 5 files", u"5 Dateien speichern", 1000)});
    openGerman();
    goTo(11);
    QTRY_COMPARE(panel().lstSuggestions->topLevelItemCount(), 1);
    QCOMPARE(column(panel().lstSuggestions, 1), QStringList({"66 adapted"}));
    QCOMPARE(column(panel().lstSuggestions, 3), QStringList({"3 Dateien speichern"}));
    QTreeWidget *list = panel().lstSuggestions;
    const QRect cell = list->visualItemRect(list->topLevelItem(0));
    // The press of the first click picks the item the double click acts on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(dest(*m_form, 11), QStringLiteral("X3 Dateien speichern"));
    QVERIFY(m_form->miUndo->isEnabled());
}

void TestMemory::onlyTheLatestRowsAnswerIsShown()
{
    prepareMemory({unit(u"Open the file", u"Datei \u00f6ffnen", 1000),
                   unit(u"Close the window", u"Fenster schlie\u00dfen", 1000)});
    openGerman();
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    // Two moves before any answer can come: the first row's answer is never shown.
    goTo(10);
    goTo(12);
    QTRY_COMPARE(delivered.count(), 1);
    QCOMPARE(column(panel().lstSuggestions, 3), QStringList({"Fenster schlie\u00dfen"}));
    QCOMPARE(panel().lblSource->text(), QStringLiteral("Source: Close the window"));
    // Ctrl+1 puts the shown suggestion into the row shown.
    press(QKeySequence(Qt::CTRL | Qt::Key_1));
    QCOMPARE(dest(*m_form, 12), QStringLiteral("XFenster schlie\u00dfen"));
    QCOMPARE(dest(*m_form, 10), QString());
}

void TestMemory::headerLinesAndEmptySourcesAskNothing()
{
    prepareMemory({unit(u"header", u"Kopf", 1000)});
    openGerman();
    // The delivered answer of the last move ends the wait; the moves before it asked nothing.
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    goTo(3);
    QCOMPARE(panel().lblSource->text(), QStringLiteral("Source: header 3"));
    m_form->ShowEmptyLines->trigger();
    goTo(13);
    QCOMPARE(panel().lblSource->text(), QStringLiteral("Source: "));
    goTo(14);
    QTRY_COMPARE(delivered.count(), 1);
    QCOMPARE(panel().lblMessage->text(), QStringLiteral("No suggestions."));
    QVERIFY(!m_form->miUseSuggestion[0]->isEnabled());
    press(QKeySequence(Qt::CTRL | Qt::Key_1));
    QCOMPARE(dest(*m_form, 14), QStringLiteral("WBeenden"));
}

void TestMemory::searchListsTheUnitsHoldingTheText()
{
    prepareMemory({unit(u"Open the file", u"Datei \u00f6ffnen", 1000),
                   unit(u"Save 5 files", u"5 Dateien speichern", 3000),
                   unit(u"Close the window", u"Fenster schlie\u00dfen", 2000),
                   {"en", "fr", u"Open the file", u"Ouvrir le fichier", "", -1, 4000, 4000}});
    openGerman();
    QSignalSpy delivered(&m_form->memory(), &MemorySession::concordanceReady);
    panel().edtSearch->setFocus();
    QTest::keyClicks(panel().edtSearch, "FILE");
    QTest::keyClick(panel().edtSearch, Qt::Key_Return);
    QTRY_COMPARE(delivered.count(), 1);
    // Either text may hold it, in any case; the newest first; only the document's languages.
    QCOMPARE(column(panel().lstConcordance, 0), QStringList({"Save 5 files", "Open the file"}));
    QCOMPARE(column(panel().lstConcordance, 1),
             QStringList({"5 Dateien speichern", "Datei \u00f6ffnen"}));
    QCOMPARE(column(panel().lstConcordance, 2), QStringList({"Old.kvl", "Old.kvl"}));
    QCOMPARE(panel().lblSearchMessage->text(), QStringLiteral("2 found."));

    panel().edtSearch->setText(QStringLiteral("schlie\u00dfen"));
    panel().btnSearch->click();
    QTRY_COMPARE(delivered.count(), 2);
    QCOMPARE(column(panel().lstConcordance, 0), QStringList({"Close the window"}));

    panel().edtSearch->setText(QStringLiteral("nowhere"));
    panel().btnSearch->click();
    QTRY_COMPARE(delivered.count(), 3);
    QCOMPARE(panel().lstConcordance->topLevelItemCount(), 0);
    QCOMPARE(panel().lblSearchMessage->text(), QStringLiteral("Nothing found."));
}

void TestMemory::viewSuggestionsHidesThePanelAndIsRemembered()
{
    prepareMemory({unit(u"Open the file", u"Datei \u00f6ffnen", 1000)});
    openGerman();
    QVERIFY(m_form->miSuggestions->isChecked());
    QVERIFY(panel().isVisible());
    m_form->miSuggestions->trigger();
    QVERIFY(!m_form->miSuggestions->isChecked());
    QVERIFY(!panel().isVisible());
    // Hidden, it follows no row and asks nothing.
    goTo(10);
    QCOMPARE(panel().lblSource->text(), QStringLiteral("Source: "));
    QVERIFY(!m_form->miUseSuggestion[0]->isEnabled());
    m_form->close();
    QCOMPARE(iniValue("Translation Memory", "Suggestions"), QStringLiteral("0"));
    delete m_form;

    createForm();
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    showForm();
    QVERIFY(!m_form->miSuggestions->isChecked());
    QVERIFY(!panel().isVisible());
    goTo(10);
    // Shown again, it looks up the current row at once.
    m_form->miSuggestions->trigger();
    QVERIFY(panel().isVisible());
    QCOMPARE(panel().lblSource->text(), QStringLiteral("Source: Open the file"));
    QTRY_COMPARE(panel().lstSuggestions->topLevelItemCount(), 1);
    m_form->close();
    QCOMPARE(iniValue("Translation Memory", "Suggestions"), QStringLiteral("1"));
}

void TestMemory::emptyMemorySaysSo()
{
    openGerman();
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    goTo(10);
    QTRY_COMPARE(delivered.count(), 1);
    QCOMPARE(panel().lblMessage->text(), QStringLiteral("The translation memory is empty."));
}

// Someone else could have put the file there, or swap it: it is neither read nor written.
void TestMemory::memoryInAFolderOthersMayWriteIsRefusedAndLeftAlone()
{
    prepareMemory({unit(u"Open the file", u"Datei \u00f6ffnen", 1000)});
    const QByteArray before = readBytes(memoryPath());
    QVERIFY(QFile::setPermissions(path("data/Verbalis"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                      QFileDevice::ExeOther));
    openGerman();
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    goTo(10);
    QTRY_COMPARE(delivered.count(), 1);
    QCOMPARE(panel().lblMessage->text(),
             "The translation memory cannot be used: The folder \"" + path("data/Verbalis") +
                 "\" is not safe for private files: others may write into it. It must be a "
                 "folder of your own that no one else may write into.");
    QCOMPARE(panel().lstSuggestions->topLevelItemCount(), 0);

    QSignalSpy added(&m_form->memory(), &MemorySession::added);
    typeInto(11, "Speichern");
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 1);
    QVERIFY2(m_form->statusBar()->currentMessage().contains("others may write into it"),
             qPrintable(m_form->statusBar()->currentMessage()));
    QCOMPARE(readBytes(memoryPath()), before);
}

void TestMemory::damagedMemoryIsReportedInThePanelAndEditingGoesOn()
{
    QDir().mkpath(path("data/Verbalis"));
    writeFile(memoryPath(), QByteArray(4096, 'x'));
    openGerman();
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    goTo(10);
    QTRY_COMPARE(delivered.count(), 1);
    QVERIFY2(panel().lblMessage->text().startsWith("The translation memory cannot be used: "),
             qPrintable(panel().lblMessage->text()));
    goTo(11);
    QTRY_COMPARE(delivered.count(), 2);
    QVERIFY(panel().lblMessage->text().startsWith("The translation memory cannot be used: "));

    QSignalSpy added(&m_form->memory(), &MemorySession::added);
    typeInto(11, "Speichern");
    m_form->miSave->trigger();
    QCOMPARE(readKvl(path("German.kvl")).at(11), QStringLiteral("XSpeichern"));
    QTRY_COMPARE(added.count(), 1);
    QVERIFY2(
        m_form->statusBar()->currentMessage().startsWith("Not added to the translation memory: "),
        qPrintable(m_form->statusBar()->currentMessage()));
    QCOMPARE(readBytes(memoryPath()), QByteArray(4096, 'x'));
    QCOMPARE(m_dialogs->log.size(), 1); // the open dialog: no message box for the memory
}

void TestMemory::saveAddsTranslatedEntriesChangedSinceTheLastSave()
{
    openGerman();
    QSignalSpy added(&m_form->memory(), &MemorySession::added);
    typeInto(10, "Datei \u00f6ffnen");
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 1);
    // The first save: every translated entry (12 was already), not the one needing review.
    const std::vector<MemoryUnit> open = unitsWithSource(u"Open the file");
    QCOMPARE(open.size(), std::size_t(1));
    QCOMPARE(open[0].translation, std::u16string(u"Datei \u00f6ffnen"));
    QCOMPARE(open[0].file, path("German.kvl").toStdString());
    QCOMPARE(open[0].index, 10);
    QVERIFY(open[0].added > 0);
    QCOMPARE(open[0].lastUsed, open[0].added);
    QCOMPARE(unitsWithSource(u"Close the window").size(), std::size_t(1));
    QCOMPARE(unitsWithSource(u"Quit").size(), std::size_t(0));
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("2 new units in the translation memory"));

    // A save without changes hands nothing over; the next one only what changed since, and of
    // that only what counts as translated.
    m_form->miSaveClick();
    typeInto(11, "3 Dateien speichern");
    typeInto(15, "Hilfe");
    QVERIFY(m_form->document().setNeedsReview(15, true));
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 2);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("1 new units in the translation memory"));
    QCOMPARE(unitsWithSource(u"Save 3 files").size(), std::size_t(1));
    QCOMPARE(unitsWithSource(u"Help").size(), std::size_t(0));
    SqliteMemoryStore store(QFile::encodeName(memoryPath()).toStdString());
    QCOMPARE(store.stats(), std::vector<PairCount>({{EnglishGerman, 3}}));
}

// What the translator typed a moment ago is suggested on the next row of the same text, labelled
// as from this file and ranked with the memory's units; a unit the memory holds too shows once.
void TestMemory::translationTypedNowIsSuggestedOnTheNextRowBeforeASave()
{
    prepareMemory({unit(u"Submit Bug Report", u"Fehler melden", 1000),
                   unit(u"Submit a Bug Report", u"Einen Fehler melden", 1000)});
    openWithOneTextTwice();

    goTo(10);
    QTRY_COMPARE(column(panel().lstSuggestions, 3),
                 QStringList({"Fehler melden", "Einen Fehler melden"}));
    typeInto(10, "Fehlerbericht senden");
    goTo(11);
    QTRY_COMPARE(
        column(panel().lstSuggestions, 4),
        QStringList({"German.kvl (this file)", "Old.kvl, 1970-01-01", "Old.kvl, 1970-01-01"}));
    QCOMPARE(column(panel().lstSuggestions, 1), QStringList({"100", "100", "75"}));
    QCOMPARE(column(panel().lstSuggestions, 3),
             QStringList({"Fehlerbericht senden", "Fehler melden", "Einen Fehler melden"}));

    // Typed again, as the memory holds it: one suggestion of it, this file's.
    typeInto(10, "Fehler melden");
    goTo(11);
    QTRY_COMPARE(column(panel().lstSuggestions, 4),
                 QStringList({"German.kvl (this file)", "Old.kvl, 1970-01-01"}));
    QCOMPARE(column(panel().lstSuggestions, 3),
             QStringList({"Fehler melden", "Einen Fehler melden"}));
    press(QKeySequence(Qt::CTRL | Qt::Key_1));
    QCOMPARE(dest(*m_form, 11), QStringLiteral("XFehler melden"));
    // Nothing was saved: the memory holds what it held.
    QVERIFY(m_form->document().modified());
    QCOMPARE(unitsWithSource(u"Submit Bug Report").size(), std::size_t(1));
    QCOMPARE(unitsWithSource(u"Submit Bug Report")[0].file, std::string("Old.kvl"));
}

// A memory that cannot be used says so above this file's suggestions, which stay.
void TestMemory::thisFilesSuggestionsStayWhenTheMemoryCannotBeUsed()
{
    QDir().mkpath(path("data/Verbalis"));
    writeFile(memoryPath(), QByteArray(4096, 'x'));
    openWithOneTextTwice();
    typeInto(10, "Fehler melden");
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    goTo(11);
    // This file's answer at once, then the memory's failure with it.
    QCOMPARE(delivered.count(), 1);
    QCOMPARE(column(panel().lstSuggestions, 4), QStringList({"German.kvl (this file)"}));
    QTRY_COMPARE(delivered.count(), 2);
    QCOMPARE(column(panel().lstSuggestions, 3), QStringList({"Fehler melden"}));
    QVERIFY2(panel().lblMessage->text().startsWith("The translation memory cannot be used: "),
             qPrintable(panel().lblMessage->text()));
    QVERIFY(m_form->miUseSuggestion[0]->isEnabled());
}

QTEST_MAIN(TestMemory)
#include "tst_app_memory.moc"
