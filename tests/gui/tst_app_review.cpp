// Tests of Edit > Needs Review and Edit > Copy Source: the lines they make, their undo steps,
// the check mark, the status bar and the commands that look for untranslated rows.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "grid/GridColors.h"
#include "grid/TStrGridW.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Sixteen source lines, marker X, but line 13's is U+0001, the lowest. Line 12 is empty and
// gets no row, so from row 12 on row r shows line r + 1.
QStringList sourceText()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << "XOpen"
          << "X&Save" << QString() << QStringLiteral("\u0001Done") << "XQuit"
          << "XName:";
    return lines;
}

// Lines 10, 13 and 15 translated, 11 empty, 14 with a marker below the source's: it needs
// review. Header line 2 has a text.
QStringList germanText()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QString();
    lines[2] = "Xkopf";
    lines << QStringLiteral("X\u00D6ffnen") << QString() << QString()
          << QStringLiteral("\u0001Fertig") << "WEnde"
          << "XName:";
    return lines;
}

constexpr int RowOfLine10 = 10, RowOfLine11 = 11, RowOfLine13 = 12, RowOfLine14 = 13;

const QKeySequence NeedsReviewKeys(Qt::CTRL | Qt::Key_U);
const QKeySequence CopySourceKeys(Qt::CTRL | Qt::Key_B);

} // namespace

class TestReview : public MainFormFixture
{
    Q_OBJECT

private slots:
    void init();

    void needsReviewMarksTheTextAndUnmarksIt();
    void needsReviewIsDisabledWhereNoMarkCanBeGiven_data();
    void needsReviewIsDisabledWhereNoMarkCanBeGiven();
    void rowsThatNeedReviewAreUntranslatedRows();
    void needsReviewInAnOpenCellMarksWhatWasTyped();
    void copySourceIsATypedEditOfTheDestination();
    void copySourceOnAHeaderLineDoesNothing();

private:
    void openGerman();
    void makeCurrent(int row);
    QString progressText() const;
    QStringList destinationLines() const;
};

void TestReview::init()
{
    MainFormFixture::init();
    writeFile(path("English.kvl"), kvl(sourceText()));
    writeFile(path("German.kvl"), kvl(germanText()));
}

void TestReview::openGerman()
{
    createForm();
    showForm();
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    m_dialogs->log.clear();
    m_form->Grid->setFocus();
}

void TestReview::makeCurrent(int row)
{
    TStrGridW *grid = m_form->Grid;
    grid->setCurrentIndex(row < 0 ? QModelIndex() : grid->model()->index(row, 3));
}

QString TestReview::progressText() const
{
    return m_form->findChild<QLabel *>("lblProgress")->text();
}

QStringList TestReview::destinationLines() const
{
    QStringList lines;
    for (int index = 0; index < m_form->document().destLines().count(); ++index)
        lines << dest(*m_form, index);
    return lines;
}

void TestReview::needsReviewMarksTheTextAndUnmarksIt()
{
    openGerman();
    QAction *review = m_form->miNeedsReview;
    TStrGridW *grid = m_form->Grid;
    // Work: lines 10, 11, 13, 14 and 15; line 14 needs review.
    QCOMPARE(progressText(), QStringLiteral("Translated: 3 of 5 (60%) \u00B7 Untranslated: 2 "
                                            "\u00B7 Needs review: 1 \u00B7 Problems: 0"));

    // A translated entry: checking keeps the text under the unit below the source marker.
    makeCurrent(RowOfLine10);
    QVERIFY(review->isEnabled());
    QVERIFY(!review->isChecked());
    press(NeedsReviewKeys);
    QCOMPARE(dest(*m_form, 10), QStringLiteral("W\u00D6ffnen"));
    QCOMPARE(grid->CellText(3, RowOfLine10), QStringLiteral("\u00D6ffnen"));
    QVERIFY(review->isChecked());
    QCOMPARE(grid->RowColor(RowOfLine10), grid->RowColor(RowOfLine11));
    QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo review mark of line 10"));
    QCOMPARE(progressText(), QStringLiteral("Translated: 2 of 5 (40%) \u00B7 Untranslated: 3 "
                                            "\u00B7 Needs review: 2 \u00B7 Problems: 0"));

    // A line read with a marker below the source's starts checked; unchecking gives it the
    // source marker.
    makeCurrent(RowOfLine14);
    QVERIFY(review->isChecked());
    m_form->miNeedsReview->trigger();
    QCOMPARE(dest(*m_form, 14), QStringLiteral("XEnde"));
    QVERIFY(!review->isChecked());
    QCOMPARE(grid->RowColor(RowOfLine14), ColorTranslated);

    // Undo and redo take the check mark with them, on the entry they show.
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(dest(*m_form, 14), QStringLiteral("WEnde"));
    QVERIFY(review->isChecked());
    makeCurrent(RowOfLine13);
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(grid->CurrentDataRow(), RowOfLine10);
    QCOMPARE(dest(*m_form, 10), QStringLiteral("X\u00D6ffnen"));
    QVERIFY(!review->isChecked());
    QCOMPARE(grid->RowColor(RowOfLine10), ColorTranslated);
    QVERIFY(!m_form->document().modified());
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(review->isChecked());
    QCOMPARE(progressText(), QStringLiteral("Translated: 2 of 5 (40%) \u00B7 Untranslated: 3 "
                                            "\u00B7 Needs review: 2 \u00B7 Problems: 0"));

    // The marked line is saved with its marker.
    m_form->miSave->trigger();
    QStringList expected = germanText();
    expected[10] = QStringLiteral("W\u00D6ffnen");
    QCOMPARE(readKvl(path("German.kvl")), expected);
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestReview::needsReviewIsDisabledWhereNoMarkCanBeGiven_data()
{
    QTest::addColumn<int>("row"); // -1: no current cell
    QTest::newRow("header line with text") << 2;
    QTest::newRow("no destination text") << RowOfLine11;
    QTest::newRow("lowest source marker") << RowOfLine13;
    QTest::newRow("no current cell") << -1;
}

void TestReview::needsReviewIsDisabledWhereNoMarkCanBeGiven()
{
    QFETCH(int, row);
    openGerman();
    makeCurrent(RowOfLine10);
    QVERIFY(m_form->miNeedsReview->isEnabled());
    makeCurrent(row);
    QVERIFY(!m_form->miNeedsReview->isEnabled());
    QVERIFY(!m_form->miNeedsReview->isChecked());
    press(NeedsReviewKeys);
    m_form->miNeedsReviewClick(); // also when run all the same
    QCOMPARE(destinationLines(), germanText());
    QVERIFY(!m_form->miUndo->isEnabled());
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestReview::rowsThatNeedReviewAreUntranslatedRows()
{
    openGerman();
    TStrGridW *grid = m_form->Grid;
    makeCurrent(RowOfLine11);
    m_form->miNextUntranslated->trigger();
    QCOMPARE(grid->CurrentDataRow(), RowOfLine14);
    m_form->miNextUntranslated->trigger();
    QCOMPARE(grid->CurrentDataRow(), RowOfLine11);

    // Marked now: found, and shown by Untranslated Only.
    makeCurrent(RowOfLine10);
    press(NeedsReviewKeys);
    makeCurrent(RowOfLine14);
    m_form->miPreviousUntranslated->trigger();
    QCOMPARE(grid->CurrentDataRow(), RowOfLine11);
    m_form->miPreviousUntranslated->trigger();
    QCOMPARE(grid->CurrentDataRow(), RowOfLine10);
    m_form->miUntranslatedOnly->trigger();
    QCOMPARE(rowsShown(), QStringList({"10", "11", "14"}));

    // Unmarked while the view is on, the row stays until the view is rebuilt.
    makeCurrent(0);
    press(NeedsReviewKeys);
    QCOMPARE(dest(*m_form, 10), QStringLiteral("X\u00D6ffnen"));
    QCOMPARE(rowsShown(), QStringList({"10", "11", "14"}));
    QCOMPARE(grid->RowColor(0), ColorTranslated);
    m_form->miUntranslatedOnly->trigger();
    m_form->miUntranslatedOnly->trigger();
    QCOMPARE(rowsShown(), QStringList({"11", "14"}));
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestReview::needsReviewInAnOpenCellMarksWhatWasTyped()
{
    openGerman();
    // Into a translated cell, and into one that had no text: either way the edit is written
    // back first and the mark goes on it.
    for (const int line : {10, 11}) {
        typeInto(line, QStringLiteral("Sichern"), false);
        QVERIFY(m_form->Grid->IsEditing());
        QVERIFY(m_form->miNeedsReview->isEnabled());
        press(NeedsReviewKeys);
        QVERIFY(!m_form->Grid->IsEditing());
        QCOMPARE(dest(*m_form, line), QStringLiteral("WSichern"));
        QVERIFY(m_form->miNeedsReview->isChecked());
        QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo review mark of line %1").arg(line));
        m_form->miUndo->trigger();
        QCOMPARE(dest(*m_form, line), QStringLiteral("XSichern"));
        QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo edit of line %1").arg(line));
    }
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestReview::copySourceIsATypedEditOfTheDestination()
{
    openGerman();
    TStrGridW *grid = m_form->Grid;
    makeCurrent(RowOfLine11);
    press(CopySourceKeys);
    QCOMPARE(dest(*m_form, 11), QStringLiteral("X&Save"));
    QCOMPARE(grid->CellText(3, RowOfLine11), QStringLiteral("&Save"));
    QCOMPARE(grid->RowColor(RowOfLine11), ColorTranslated);
    QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo edit of line 11"));
    QCOMPARE(progressText(), QStringLiteral("Translated: 4 of 5 (80%) \u00B7 Untranslated: 1 "
                                            "\u00B7 Needs review: 1 \u00B7 Problems: 0"));
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(dest(*m_form, 11), QString());
    QCOMPARE(grid->CellText(3, RowOfLine11), QString());
    QVERIFY(!m_form->document().modified());

    // A text that needs review is replaced, and takes the source marker as typing does.
    makeCurrent(RowOfLine14);
    m_form->miCopySource->trigger();
    QCOMPARE(dest(*m_form, 14), QStringLiteral("XQuit"));
    QVERIFY(!m_form->miNeedsReview->isChecked());

    // In an open cell, what was typed is written back before the source replaces it.
    typeInto(11, QStringLiteral("Sichern"), false);
    press(CopySourceKeys);
    QVERIFY(!grid->IsEditing());
    QCOMPARE(dest(*m_form, 11), QStringLiteral("X&Save"));
    m_form->miUndo->trigger();
    QCOMPARE(dest(*m_form, 11), QStringLiteral("XSichern"));
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestReview::copySourceOnAHeaderLineDoesNothing()
{
    openGerman();
    for (const int row : {0, 2, -1}) {
        makeCurrent(row);
        press(CopySourceKeys);
    }
    // A source line without text (shown with Show Empty Lines) has nothing to copy.
    m_form->ShowEmptyLines->trigger();
    makeCurrent(12);
    QCOMPARE(m_form->Grid->CellInt(0, 12), 12);
    press(CopySourceKeys);
    QCOMPARE(destinationLines(), germanText());
    QVERIFY(!m_form->miUndo->isEnabled());
    QVERIFY(m_dialogs->log.isEmpty());
}

QTEST_MAIN(TestReview)
#include "tst_app_review.moc"
