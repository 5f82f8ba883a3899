// The window's spelling: marks in the cells and the editor, the context menus, the language
// chosen and remembered, the notice for a missing dictionary, and Next Problem. Uses the English
// and German dictionaries the install script puts in /usr/share/hunspell.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/SpellingSession.h"
#include "grid/SpellLineEdit.h"
#include "grid/TStrGridW.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Ten header lines and three entries; the destination's header line 2 names its language.
QStringList spellingSource()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << "XOpen the file"
          << "XSave %1 files"
          << "XHello Qwertz";
    return lines;
}

QStringList spellingDestination(const QString &language)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines[2] = "X" + language;
    lines[5] = "Xmispeled header"; // header lines are never checked
    // "teh" and "filez" are misspelled; %1 and the source's own word "Qwertz" are not checked.
    lines << "Xopen teh file"
          << "XSave %1 filez"
          << "XHello Qwertz";
    return lines;
}

// The words marked in the Destination Language cell of the row with the given Index.
QStringList markedWords(TStrGridW &grid, int index)
{
    const int row = rowOfIndex(grid, index);
    const QString text = grid.CellText(DestinationColumn, row);
    QStringList words;
    for (const MarkedWord &mark : grid.SpellingMarksOfRow(row))
        words << text.mid(mark.start, mark.length);
    return words;
}

bool isMarkRed(QRgb pixel)
{
    // Not the header rows' light red, nor text drawn over it.
    return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90 &&
           qRed(pixel) - qGreen(pixel) > 100;
}

// The leftmost and rightmost column of red pixels in the image's rectangle; (-1, -1) for none.
QPair<int, int> redExtent(const QImage &image, const QRect &cell)
{
    const QRect rect = cell & image.rect();
    int left = -1, right = -1;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            if (isMarkRed(image.pixel(x, y))) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

// Whether a black-on-white image has any red in it (the editor draws its line thin).
bool hasReddish(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) - qGreen(pixel) > 40 && qRed(pixel) - qBlue(pixel) > 40)
                return true;
        }
    }
    return false;
}

// The open popup menu's action of the given object name or caption.
QAction *popupAction(const QString &name)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name || action->text() == name)
            return action;
    }
    return nullptr;
}

QStringList popupCaptions()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu ? describe(menu->actions()) : QStringList{"<no menu>"};
}

// Everything a widget paints from the moment it is made: the union of its paint events.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget *widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

class TestSpelling : public MainFormFixture
{
    Q_OBJECT

private:
    // The window over spellingSource(), with the destination opened from file.
    void openSpelling(const QString &file, const QString &language)
    {
        writeFile(path("English.kvl"), kvl(spellingSource()));
        createForm();
        openDestination(path(file), spellingDestination(language));
    }
    void waitForCheck()
    {
        QTRY_VERIFY(m_form->spelling().checkComplete());
        QTRY_COMPARE(markedWords(*m_form->Grid, 10), QStringList{"teh"});
    }
    QString progressText() const { return m_form->lblProgress->text(); }
    // Right-clicks the cell of the row with the given Index at x inside the cell.
    void rightClickCell(int index, int xInCell)
    {
        TStrGridW &grid = *m_form->Grid;
        const QRect cell = grid.visualRect(grid.model()->index(rowOfIndex(grid, index), 3));
        const QPoint at(cell.left() + xInCell, cell.center().y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &event);
    }
    // The x inside its cell where the row's misspelled word is drawn, found from the red line.
    int markX(int index)
    {
        TStrGridW &grid = *m_form->Grid;
        const QRect cell = grid.visualRect(grid.model()->index(rowOfIndex(grid, index), 3));
        const QImage image = grid.viewport()->grab().toImage();
        const auto [left, right] = redExtent(image, cell);
        return left < 0 ? -1 : (left + right) / 2 - cell.left();
    }

private slots:
    void cellsMarkTheMisspelledWordsAndF8ReachesThem();
    void theLanguageComesFromTheHeaderOrTheFileName_data();
    void theLanguageComesFromTheHeaderOrTheFileName();
    void aChosenLanguageIsRememberedForTheFile();
    void aSuggestionFromTheCellIsOneUndoStep();
    void ignoreAndAddToDictionaryUnmarkAtOnce();
    void aFailedAddToDictionaryIsReported();
    void theEditorMarksAsYouTypeAndReplacesFromItsMenu();
    void aFinishedEditShowsTheCountsOnceAndRepaintsItsRowAlone();
    void aDictionaryThatFailsAtOpenLeavesTheCountsTrue();
};

void TestSpelling::cellsMarkTheMisspelledWordsAndF8ReachesThem()
{
    openSpelling("dest.kvl", "en-US");
    QCOMPARE(m_form->spelling().activeDictionary(), std::string("en_US"));
    showForm();
    waitForCheck();
    TStrGridW &grid = *m_form->Grid;
    QCOMPARE(markedWords(grid, 11), QStringList{"filez"});
    QCOMPARE(markedWords(grid, 12), QStringList{});
    QCOMPARE(markedWords(grid, 5), QStringList{});
    QVERIFY2(progressText().endsWith("Problems: 2"), qPrintable(progressText()));
    // The Index cell's tooltip names the words.
    const QString tooltip =
        grid.model()->index(rowOfIndex(grid, 11), IndexColumn).data(Qt::ToolTipRole).toString();
    QVERIFY2(tooltip.endsWith("Misspelled words: filez"), qPrintable(tooltip));

    // The red line lies under "teh": after "open " and no wider than the word.
    const QRect cell = grid.visualRect(grid.model()->index(rowOfIndex(grid, 10), 3));
    const auto [left, right] = redExtent(grid.viewport()->grab().toImage(), cell);
    const QFontMetrics metrics(grid.font());
    const int wordLeft = cell.left() + metrics.horizontalAdvance("open ");
    QVERIFY2(left >= wordLeft - 1 && left <= wordLeft + 8, qPrintable(QString::number(left)));
    QVERIFY(right > left && right - left <= metrics.horizontalAdvance("teh") + 2);
    // The row's colour stays what its lines give: the header row has no red line either.
    const QRect header = grid.visualRect(grid.model()->index(rowOfIndex(grid, 5), 3));
    QCOMPARE(redExtent(grid.viewport()->grab().toImage(), header).first, -1);

    grid.setCurrentIndex(grid.model()->index(rowOfIndex(grid, 12), 3));
    m_form->miNextProblem->trigger();
    QCOMPARE(grid.CellInt(0, grid.CurrentDataRow()), 10);
    m_form->miNextProblem->trigger();
    QCOMPARE(grid.CellInt(0, grid.CurrentDataRow()), 11);
    // Shift+F8 goes back the same way, around from the first to the last.
    m_form->miPreviousProblem->trigger();
    QCOMPARE(grid.CellInt(0, grid.CurrentDataRow()), 10);
    m_form->miPreviousProblem->trigger();
    QCOMPARE(grid.CellInt(0, grid.CurrentDataRow()), 11);

    // None: nothing is marked, nothing counts, F8 finds nothing.
    m_form->miSpellingLanguage->findChild<QAction *>("spellingLanguage_None")->trigger();
    QCOMPARE(markedWords(grid, 10), QStringList{});
    QVERIFY2(progressText().endsWith("Problems: 0"), qPrintable(progressText()));
    m_form->miNextProblem->trigger();
    QCOMPARE(m_dialogs->log.last(), QStringLiteral("message|Kestrova Verbalis|No problems found!"));
}

void TestSpelling::theLanguageComesFromTheHeaderOrTheFileName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("dictionary"); // a prefix of the one in use; "" for none
    QTest::addColumn<QString>("notice");
    QTest::newRow("tag with hyphen") << "dest.kvl"
                                     << "de-DE"
                                     << "de_DE"
                                     << "";
    QTest::newRow("tag with underscore") << "dest.kvl"
                                         << "en_US"
                                         << "en_US"
                                         << "";
    QTest::newRow("tag before file name") << "German.kvl"
                                          << "en-US"
                                          << "en_US"
                                          << "";
    QTest::newRow("file name") << "German.kvl"
                               << "Deutsch"
                               << "de_"
                               << "";
    QTest::newRow("language alone, any region") << "dest.kvl"
                                                << "de"
                                                << "de_"
                                                << "";
    QTest::newRow("no dictionary") << "dest.kvl"
                                   << "fr-FR"
                                   << ""
                                   << "No dictionary for fr-FR";
    QTest::newRow("never another region's language") << "dest.kvl"
                                                     << "pt-BR"
                                                     << ""
                                                     << "No dictionary for pt-BR";
    QTest::newRow("no language") << "dest.kvl"
                                 << "Deutsch"
                                 << ""
                                 << "";
}

void TestSpelling::theLanguageComesFromTheHeaderOrTheFileName()
{
    QFETCH(QString, file);
    QFETCH(QString, header);
    QFETCH(QString, dictionary);
    QFETCH(QString, notice);
    openSpelling(file, header);
    const QString active = QString::fromStdString(m_form->spelling().activeDictionary());
    QVERIFY2(dictionary.isEmpty() ? active.isEmpty() : active.startsWith(dictionary),
             qPrintable(active));
    QCOMPARE(m_form->statusBar()->currentMessage(), notice);
    // The menu checks the dictionary in use, or None.
    emit m_form->miSpellingLanguage->aboutToShow();
    const QString checked = active.isEmpty() ? QStringLiteral("None") : active;
    for (QAction *action : m_form->miSpellingLanguage->actions()) {
        if (!action->isSeparator())
            QCOMPARE(action->isChecked(), action->text() == checked);
    }
    if (active.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(markedWords(*m_form->Grid, 10), QStringList{});
        QVERIFY(progressText().endsWith("Problems: 0"));
    }
}

void TestSpelling::aChosenLanguageIsRememberedForTheFile()
{
    openSpelling("dest.kvl", "de-DE");
    QCOMPARE(m_form->spelling().activeDictionary(), std::string("de_DE"));
    m_form->miSpellingLanguage->findChild<QAction *>("spellingLanguage_en_US")->trigger();
    QCOMPARE(m_form->spelling().activeDictionary(), std::string("en_US"));
    QTRY_COMPARE(markedWords(*m_form->Grid, 10), QStringList{"teh"});

    // Another file keeps going by its own header.
    openDestination(path("other.kvl"), spellingDestination("de-DE"));
    QCOMPARE(m_form->spelling().activeDictionary(), std::string("de_DE"));
    m_form->miSpellingLanguage->findChild<QAction *>("spellingLanguage_None")->trigger();
    m_form->close();
    QCOMPARE(iniValue("Spelling Language", QFile::encodeName(path("dest.kvl"))), "en_US");
    QCOMPARE(iniValue("Spelling Language", QFile::encodeName(path("other.kvl"))), "None");

    delete m_form;
    createForm();
    openDestination(path("dest.kvl"), spellingDestination("de-DE"));
    QCOMPARE(m_form->spelling().activeDictionary(), std::string("en_US"));
    openDestination(path("other.kvl"), spellingDestination("de-DE"));
    QCOMPARE(m_form->spelling().activeDictionary(), std::string());
    QCOMPARE(m_form->statusBar()->currentMessage(), QString());
}

void TestSpelling::aSuggestionFromTheCellIsOneUndoStep()
{
    openSpelling("dest.kvl", "en-US");
    showForm();
    waitForCheck();
    const int x = markX(10);
    QVERIFY(x >= 0);
    // Beside the word there is no spelling menu.
    rightClickCell(10, 2);
    QVERIFY(!qobject_cast<QMenu *>(QApplication::activePopupWidget()));

    rightClickCell(10, x);
    QAction *the = popupAction("the");
    QVERIFY2(the, qPrintable(popupCaptions().join(", ")));
    const QStringList captions = popupCaptions();
    QVERIFY(captions.size() <= 5 + 3);
    QCOMPARE(captions.mid(captions.size() - 3), QStringList({"-", "Ignore", "Add to Dictionary"}));
    the->trigger();
    QApplication::activePopupWidget()->close();
    QCOMPARE(dest(*m_form, 10), QStringLiteral("Xopen the file"));
    QCOMPARE(markedWords(*m_form->Grid, 10), QStringList{});
    QTRY_VERIFY(progressText().endsWith("Problems: 1"));
    QVERIFY(m_form->miSave->isEnabled());

    m_form->miUndo->trigger();
    QCOMPARE(dest(*m_form, 10), QStringLiteral("Xopen teh file"));
    QVERIFY(!m_form->miUndo->isEnabled());
    QTRY_VERIFY(progressText().endsWith("Problems: 2"));
}

void TestSpelling::ignoreAndAddToDictionaryUnmarkAtOnce()
{
    openSpelling("dest.kvl", "en-US");
    showForm();
    waitForCheck();
    rightClickCell(11, markX(11));
    QVERIFY(popupAction("spellingIgnore"));
    popupAction("spellingIgnore")->trigger();
    QApplication::activePopupWidget()->close();
    QCOMPARE(markedWords(*m_form->Grid, 11), QStringList{});
    QTRY_VERIFY(progressText().endsWith("Problems: 1"));
    QVERIFY(!m_form->miSave->isEnabled()); // not an edit

    rightClickCell(10, markX(10));
    QVERIFY(popupAction("spellingAdd"));
    popupAction("spellingAdd")->trigger();
    QApplication::activePopupWidget()->close();
    QCOMPARE(markedWords(*m_form->Grid, 10), QStringList{});
    QTRY_VERIFY(progressText().endsWith("Problems: 0"));
    const QString personal = path("data/Verbalis/dictionary/en_US.dic");
    QCOMPARE(readBytes(personal), QByteArray("teh\n"));

    // Ignore lasts for the run; the personal dictionary for good.
    delete m_form;
    createForm();
    openDestination(path("dest.kvl"), spellingDestination("en-US"));
    QTRY_VERIFY(m_form->spelling().checkComplete());
    QTRY_COMPARE(markedWords(*m_form->Grid, 11), QStringList{"filez"});
    QCOMPARE(markedWords(*m_form->Grid, 10), QStringList{});
}

void TestSpelling::aFailedAddToDictionaryIsReported()
{
    // A file where the dictionary's folder would be.
    QVERIFY(QDir().mkpath(path("data/Verbalis")));
    writeFile(path("data/Verbalis/dictionary"), "not a folder");
    openSpelling("dest.kvl", "en-US");
    QVERIFY2(m_form->statusBar()->currentMessage().contains("dictionary"),
             qPrintable(m_form->statusBar()->currentMessage()));
    showForm();
    waitForCheck();
    rightClickCell(10, markX(10));
    popupAction("spellingAdd")->trigger();
    QApplication::activePopupWidget()->close();
    QVERIFY2(m_dialogs->log.last().startsWith("error|"), qPrintable(m_dialogs->log.last()));
    QVERIFY(m_dialogs->log.last().contains("dictionary"));
    QCOMPARE(markedWords(*m_form->Grid, 10), QStringList{"teh"});
}

void TestSpelling::theEditorMarksAsYouTypeAndReplacesFromItsMenu()
{
    openSpelling("dest.kvl", "en-US");
    showForm();
    waitForCheck();
    typeInto(12, "Hello wrold Qwertz", false);
    auto *editor = qobject_cast<SpellLineEdit *>(openEditor(*m_form->Grid));
    QVERIFY(editor);
    auto words = [editor] {
        QStringList marked;
        for (const MarkedWord &mark : editor->marks())
            marked << editor->text().mid(mark.start, mark.length);
        return marked;
    };
    QTRY_COMPARE(words(), QStringList{"wrold"});
    // Drawn in red under the word.
    QTRY_VERIFY(hasReddish(editor->grab().toImage()));
    // Showing the marks again leaves the user's selection and the cursor alone.
    editor->setSelection(0, 5);
    editor->updateMarks();
    QCOMPARE(editor->selectedText(), QStringLiteral("Hello"));
    QCOMPARE(editor->text(), QStringLiteral("Hello wrold Qwertz"));
    editor->deselect();

    int x = 0;
    while (x < editor->width() && editor->cursorPositionAt(QPoint(x, 5)) < 8)
        ++x;
    const QPoint at(x, editor->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor->mapToGlobal(at));
    QApplication::sendEvent(editor, &event);
    QAction *world = popupAction("world");
    QVERIFY2(world, qPrintable(popupCaptions().join(", ")));
    QVERIFY(popupAction("spellingIgnore"));
    world->trigger();
    QApplication::activePopupWidget()->close();
    QCOMPARE(editor->text(), QStringLiteral("Hello world Qwertz"));
    QCOMPARE(words(), QStringList{});
    // One step of the editor's undo takes it back.
    editor->undo();
    QCOMPARE(editor->text(), QStringLiteral("Hello wrold Qwertz"));
    editor->redo();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(dest(*m_form, 12), QStringLiteral("XHello world Qwertz"));
}

void TestSpelling::aFinishedEditShowsTheCountsOnceAndRepaintsItsRowAlone()
{
    openSpelling("dest.kvl", "en-US");
    showForm();
    waitForCheck();
    TStrGridW &grid = *m_form->Grid;
    // A word the check has judged already ("teh"; the source's own words are never asked
    // about), put in at once, so that no verdict is to come.
    const int row = rowOfIndex(grid, 12);
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(row, DestinationColumn));
    QTest::keyClick(&grid, Qt::Key_F2);
    QVERIFY(openEditor(grid));
    openEditor(grid)->setText("Hello teh");
    QApplication::processEvents();
    QSignalSpy progress(m_form.data(), &TMainForm::progressShown);
    PaintedRegion painted(grid.viewport());
    QTest::keyClick(openEditor(grid), Qt::Key_Return);
    QTRY_VERIFY(!grid.IsEditing());
    QCOMPARE(dest(*m_form, 12), QStringLiteral("XHello teh"));
    QCOMPARE(grid.CurrentDataRow(), row);
    // The row and the grid lines around it.
    const QRect rowRect(0, grid.rowViewportPosition(row) - 1, grid.viewport()->width(),
                        grid.rowHeight(row) + 2);
    QTRY_VERIFY(painted.region.intersects(rowRect));
    QApplication::processEvents();
    QApplication::processEvents();
    QCOMPARE(progress.count(), 1);
    QVERIFY2(rowRect.contains(painted.region.boundingRect()),
             qPrintable(QStringLiteral("painted %1,%2 %3x%4 beyond the row at y %5")
                            .arg(painted.region.boundingRect().x())
                            .arg(painted.region.boundingRect().y())
                            .arg(painted.region.boundingRect().width())
                            .arg(painted.region.boundingRect().height())
                            .arg(rowRect.y())));
    QVERIFY2(progressText().endsWith("Problems: 3"), qPrintable(progressText()));

    // A new word is judged when its verdict comes: the counts once more, the row alone again.
    QSignalSpy later(m_form.data(), &TMainForm::progressShown);
    PaintedRegion repainted(grid.viewport());
    m_form->document().changeLines("replace", {{11, u"XSave %1 fiels"}});
    QCOMPARE(later.count(), 1);
    QTRY_VERIFY2(progressText().endsWith("Problems: 3") && later.count() == 2,
                 qPrintable(progressText()));
    QApplication::processEvents();
    QCOMPARE(later.count(), 2);
    const int changedRow = rowOfIndex(grid, 11);
    const QRect changedRect(0, grid.rowViewportPosition(changedRow) - 1, grid.viewport()->width(),
                            grid.rowHeight(changedRow) + 2);
    QVERIFY(repainted.region.intersects(changedRect));
    QVERIFY(changedRect.contains(repainted.region.boundingRect()));
    QCOMPARE(markedWords(grid, 11), QStringList{"fiels"});
}

void TestSpelling::aDictionaryThatFailsAtOpenLeavesTheCountsTrue()
{
    SKIP_WHERE_NEW_CANNOT_FAIL();
    // A dictionary of the user's own that asks for more memory than there is.
    QVERIFY(QDir().mkpath(path("data/hunspell")));
    writeFile(path("data/hunspell/nl_NL.aff"), "SET UTF-8\nREP 1000000000\n");
    writeFile(path("data/hunspell/nl_NL.dic"), "1\nopen\n");
    QStringList source, destination;
    for (int i = 0; i < 10; ++i)
        source << QStringLiteral("Xheader %1").arg(i);
    destination = source;
    destination[2] = "Xnl-NL";
    for (int entry = 0; entry < 247; ++entry) {
        source << QStringLiteral("Xtext %1").arg(entry);
        destination << (entry < 123 ? QStringLiteral("Xtekst %1").arg(entry) : QString());
    }
    writeFile(path("English.kvl"), kvl(source));
    createForm();
    QVERIFY2(progressText().startsWith("Translated: 0 of 247"), qPrintable(progressText()));
    openDestination(path("dest.kvl"), destination);
    QCOMPARE(
        m_dialogs->log.last(),
        QStringLiteral("error|%1|Nicht gen\u00fcgend Arbeitsspeicher.").arg(ApplicationTitle()));
    QVERIFY2(progressText().startsWith("Translated: 123 of 247"), qPrintable(progressText()));
    QCOMPARE(m_form->Grid->DataRowCount(), 257);
    QCOMPARE(m_form->spelling().activeDictionary(), std::string());
    QVERIFY(!m_form->miSave->isEnabled());
}
QTEST_MAIN(TestSpelling)
#include "tst_app_spelling.moc"
