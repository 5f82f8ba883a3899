// Tests of Edit > Replace in the main window: what Replace and Replace All store in the
// destination lines, the preview's question, and the one step Undo takes back.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "grid/TStrGridW.h"
#include "search/ReplaceUnit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Beside the default source (marker X): headers 0 and 1 (1 empty), texts at 2, 4 and 12 (line 2
// with a marker of its own), untranslated rows 6 to 10, and lines 3, 5 and 11 without a row.
QStringList destinationText()
{
    QStringList lines(14);
    lines[0] = "Xfile header";
    lines[1] = "X";
    lines[2] = "ZOpen file";
    lines[4] = "Xfile, FILE";
    lines[12] = "Xprofile";
    lines[13] = "XDatei";
    return lines;
}

} // namespace

// Each test opens the sample, fills in the Replace form, clicks its buttons and compares the
// stored lines, markers included. Questions and messages end up in m_dialogs. An answer has to be
// queued before the click that asks for it, because click() runs the whole command before it
// returns.
class TestReplace : public MainFormFixture
{
    Q_OBJECT

private:
    // Returns null when the command made no form, so callers check the result first. Both fields
    // are emptied so that nothing filled in on opening reaches a test; the check boxes are left to
    // setSearch.
    TReplaceForm *openReplace()
    {
        m_form->miReplace->trigger();
        auto *form = m_form->findChild<TReplaceForm *>();
        if (form) {
            form->findChild<QLineEdit *>("edtFindWhat")->setText(QString());
            form->findChild<QLineEdit *>("edtReplaceWith")->setText(QString());
        }
        return form;
    }
    // In options, c is match case, w whole words and r regular expression. A letter left out
    // unchecks its box, so one call sets the whole state and nothing carries over from an earlier
    // search.
    void setSearch(TReplaceForm &form, const QString &findWhat, const QString &replaceWith,
                   const QString &options = QString())
    {
        form.findChild<QLineEdit *>("edtFindWhat")->setText(findWhat);
        form.findChild<QLineEdit *>("edtReplaceWith")->setText(replaceWith);
        form.findChild<QCheckBox *>("cbMatchCase")->setChecked(options.contains(u'c'));
        form.findChild<QCheckBox *>("cbWholeWords")->setChecked(options.contains(u'w'));
        form.findChild<QCheckBox *>("cbRegularExpression")->setChecked(options.contains(u'r'));
    }
    void click(TReplaceForm &form, const char *button)
    {
        form.findChild<QPushButton *>(button)->click();
    }
    QString destinationLines()
    {
        QStringList lines;
        for (int i = 0; i < 14; ++i)
            lines << dest(*m_form, i);
        return lines.join(u'|');
    }
    void openSample()
    {
        writeDefaultSource();
        createForm();
        openDestination(path("German.kvl"), destinationText());
        QCOMPARE(dest(*m_form, 4), QStringLiteral("Xfile, FILE"));
        m_dialogs->log.clear();
    }

private slots:
    void replaceAllStoresTypedLines_data()
    {
        QTest::addColumn<QString>("findWhat");
        QTest::addColumn<QString>("replaceWith");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("untranslated"); // line 10 before
        QTest::newRow("plain, any case, in headers too, with the source's marker")
            << "file"
            << "Datei"
            << ""
            << "XDatei header|X|XOpen Datei||XDatei, Datei||||||||XproDatei|XDatei" << 1;
        QTest::newRow("match case and whole words")
            << "file"
            << "Datei"
            << "cw"
            << "XDatei header|X|XOpen Datei||XDatei, FILE||||||||Xprofile|XDatei" << 1;
        QTest::newRow("empty texts of the rows shown, untranslated and header")
            << "^$"
            << "neu"
            << "r"
            << "Xfile header|Xneu|ZOpen file||Xfile, "
               "FILE||Xneu|Xneu|Xneu|Xneu|Xneu||Xprofile|XDatei"
            << 0;
        // Two words with nothing but a space between them are swapped. "file, FILE" has a comma
        // there and stays as it was.
        QTest::newRow("groups") << "(\\w+) (\\w+)"
                                << "\\2 \\1"
                                << "r"
                                << "Xheader file|X|Xfile Open||Xfile, FILE||||||||Xprofile|XDatei"
                                << 1;
        QTest::newRow("line breaks as spaces, in normal form")
            << "datei"
            << "Caf\r\ne\u0301\nneu"
            << ""
            << "Xfile header|X|ZOpen file||Xfile, FILE||||||||Xprofile|XCaf \u00E9 neu" << 1;
    }
    void replaceAllStoresTypedLines()
    {
        QFETCH(QString, findWhat);
        QFETCH(QString, replaceWith);
        QFETCH(QString, options);
        QFETCH(QString, expected);
        QFETCH(int, untranslated);
        openSample();
        TReplaceForm *form = openReplace();
        QVERIFY(form);
        setSearch(*form, findWhat, replaceWith, options);
        m_dialogs->answers << true;
        click(*form, "btnReplaceAll");
        QCOMPARE(destinationLines(), expected);
        QVERIFY(m_form->miSave->isEnabled());
        // A replaced text counts as typed: an empty line given text is translated.
        QCOMPARE(m_form->document().progress().untranslatedCount(), untranslated);
    }

    // A replaced entry that needed review still does: only its text changes. One marked
    // translated (above the source's marker) takes the source's, as a typed edit does.
    void replaceAllKeepsWhatNeedsReview()
    {
        writeDefaultSource();
        createForm();
        QStringList lines = destinationText();
        lines[10] = "Afile to check"; // below the source's marker X: needs review
        openDestination(path("German.kvl"), lines);
        m_dialogs->log.clear();
        QCOMPARE(m_form->document().progress().needsReviewCount(), 1);
        TReplaceForm *form = openReplace();
        QVERIFY(form);
        setSearch(*form, "file", "Datei", "w");
        m_dialogs->answers << true;
        click(*form, "btnReplaceAll");
        QCOMPARE(dest(*m_form, 10), QStringLiteral("ADatei to check"));
        QCOMPARE(dest(*m_form, 2), QStringLiteral("XOpen Datei"));
        QCOMPARE(m_form->document().progress().needsReviewCount(), 1);
        m_form->miUndo->trigger();
        QCOMPARE(dest(*m_form, 10), QStringLiteral("Afile to check"));
    }

    void ctrlHReplaceAllIsOneStepThatUndoTakesBack()
    {
        openSample();
        showForm();
        const QString before = destinationLines();
        TStrGridW *grid = m_form->Grid;
        grid->setFocus();
        const int currentRow = rowOfIndex(*grid, 13);
        grid->setCurrentIndex(grid->model()->index(currentRow, 3));

        // A key press tests the shortcut as well as the command; it needs the window shown and the
        // focus set above.
        QTest::keyClick(grid, Qt::Key_H, Qt::ControlModifier);
        auto *form = m_form->findChild<TReplaceForm *>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        setSearch(*form, "file", "Datei", "w");

        // No: nothing changes.
        m_dialogs->answers << false;
        click(*form, "btnReplaceAll");
        QCOMPARE(m_dialogs->log, QStringList({"replacePreview|Replace in 3 lines?"}));
        QCOMPARE(destinationLines(), before);
        QVERIFY(!m_form->miUndo->isEnabled());

        // Yes: one step over the three lines; the current row stays where it was.
        m_dialogs->answers << true;
        click(*form, "btnReplaceAll");
        QCOMPARE(m_dialogs->previewed.size(), std::size_t(3));
        QCOMPARE(m_dialogs->previewed[1].line, 2);
        QCOMPARE(m_dialogs->previewed[1].before, QStringLiteral("Open file"));
        QCOMPARE(m_dialogs->previewed[1].after, QStringLiteral("Open Datei"));
        QCOMPARE(dest(*m_form, 4), QStringLiteral("XDatei, Datei"));
        QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo replace in 3 lines"));
        QCOMPARE(grid->CurrentDataRow(), currentRow);
        QVERIFY(m_form->miSave->isEnabled());
        QCOMPARE(grid->CellText(3, rowOfIndex(*grid, 2)), QStringLiteral("Open Datei"));

        // Ctrl+Z in the main window takes all of it back.
        form->close();
        // A shortcut is handled in the active window, so the main window must be active again
        // before Ctrl+Z is sent.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(destinationLines(), before);
        QVERIFY(!m_form->miSave->isEnabled());
        QCOMPARE(m_form->miRedo->text(), QStringLiteral("Redo replace in 3 lines"));
    }

    // When the current row has no match, Replace takes two clicks: the first goes to a match and
    // stores nothing, the second replaces it and searches on. No answer is queued because Replace
    // asks nothing.
    void replaceStoresOneLineAndMovesOn()
    {
        openSample();
        TReplaceForm *form = openReplace();
        QVERIFY(form);
        TStrGridW *grid = m_form->Grid;
        grid->setCurrentIndex(grid->model()->index(rowOfIndex(*grid, 1), 3));
        // With match case on, just the second word of "file, FILE" matches, so the result must
        // still begin with "file".
        setSearch(*form, "FILE", "Datei", "c");
        click(*form, "btnReplace"); // shows the first match
        QCOMPARE(grid->CellInt(0, grid->CurrentDataRow()), 4);
        QCOMPARE(dest(*m_form, 4), QStringLiteral("Xfile, FILE"));
        click(*form, "btnReplace");
        QCOMPARE(dest(*m_form, 4), QStringLiteral("Xfile, Datei"));
        QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo replace of line 4"));
        // No match is left: it says so once it has gone around.
        QCOMPARE(m_dialogs->log, QStringList({"message|Kestrova Verbalis|Nothing found!"}));
        QCOMPARE(grid->CellInt(0, grid->CurrentDataRow()), 4);
    }

    // Without a match Replace All shows no preview: the log holds the message alone, once for each
    // button, and there is no undo step.
    void nothingFoundIsTheMessageFindShows()
    {
        openSample();
        TReplaceForm *form = openReplace();
        QVERIFY(form);
        setSearch(*form, "absent", "x");
        click(*form, "btnReplaceAll");
        click(*form, "btnFindNext");
        QCOMPARE(m_dialogs->log, QStringList({"message|Kestrova Verbalis|Nothing found!",
                                              "message|Kestrova Verbalis|Nothing found!"}));
        QVERIFY(!m_form->miUndo->isEnabled());
    }
};

// The test class has Q_OBJECT in a .cpp file, so the moc output for it has to be included after
// the class.
QTEST_MAIN(TestReplace)
#include "tst_app_replace.moc"
