// Editing Destination Language cells of the translation grid and the OnChange and OnEditFailed
// reports of an edit.
#include "grid/AppendedRows.h"
#include "grid/GridModel.h"
#include "grid/TStrGridW.h"

#include "document/Error.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <new>
#include <stdexcept>

using namespace verbalis;

namespace
{

// Gives the line edit now shown in a cell, or null when no cell is open. The editor belongs to the
// grid and goes away when the edit ends, so a caller must not keep the pointer beyond that.
QLineEdit *openEditor(const TStrGridW &grid)
{
    const auto editors = grid.viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors) {
        // Qt's item views place cell editors in the viewport and may delete a closed one a little
        // later. Skipping hidden ones keeps such a leftover from passing for an open cell.
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Rows whose write-back refuses every edit, as a document does that cannot store the line.
class RefusingRows : public AppendedRows
{
public:
    // Passed around as int, because the data-driven test below carries it in an int column.
    enum Failure { WithError, WithAnotherException, OutOfMemory };
    explicit RefusingRows(int failure) : m_failure(failure) {}

    // Throws in all cases and does not call the base class, so the rows keep their old text
    // whatever the failure is.
    void setDestinationText(int, std::u16string_view) override
    {
        if (m_failure == WithError)
            throw Error("Die Zeile kann nicht gespeichert werden.");
        if (m_failure == OutOfMemory)
            throw std::bad_alloc();
        throw std::length_error("line too long");
    }

private:
    int m_failure;
};

// Rows that store an edit and then throw, as a document does when a part told of the change
// fails after the line was stored.
class FailingAfterStoreRows : public AppendedRows
{
public:
    void setDestinationText(int entry, std::u16string_view text) override
    {
        // The order matters: the text is stored first and the exception follows, so the caller
        // sees a failure although the rows already hold the new text.
        AppendedRows::setDestinationText(entry, text);
        throw Error("told too late");
    }
};

} // namespace

class TestGridEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enterReportsAChangedTextOnce_data();
    void enterReportsAChangedTextOnce();
    void movingTheCurrentCellEndsTheEdit_data();
    void movingTheCurrentCellEndsTheEdit();
    void endEditWithoutEditorDoesNothing();
    void clearRowsDiscardsTheOpenEdit();
    void storedTextLosesOneTrailingLineBreak_data();
    void storedTextLosesOneTrailingLineBreak();
    void editorStartsOnlyInTheDestinationColumn_data();
    void editorStartsOnlyInTheDestinationColumn();
    void editorUsesTheGridFont();
    void typingInAReadOnlyCellDoesNothing_data();
    void typingInAReadOnlyCellDoesNothing();
    void failedWriteBackReachesTheConnectedSlot_data();
    void failedWriteBackReachesTheConnectedSlot();
    void aWriteBackThatFailsAfterStoringShowsWhatIsStored();

private:
    // Made in init() and deleted in cleanup(), so each test function and each data row gets a grid
    // of its own.
    TStrGridW *m_grid = nullptr;
};

void TestGridEdit::init()
{
    // The first argument is the number shown in column 0 and differs from the row: row 1 shows 12.
    // Row 1 is also the one with an empty Destination Language cell, which the tests use for edits
    // that start from nothing.
    m_grid = new TStrGridW;
    m_grid->AppendRow(3, u"c0", u"one", u"eins");
    m_grid->AppendRow(12, u"c1", u"two", u"");
    m_grid->AppendRow(40, u"c2", u"three", u"drei");
    m_grid->resize(900, 300);
    m_grid->show();
    m_grid->activateWindow();
    // Keys and focus depend on an active window, so no test starts before the window system has
    // made it so.
    QVERIFY(QTest::qWaitForWindowActive(m_grid));
}

void TestGridEdit::cleanup()
{
    delete m_grid;
    // Keeps the pointer from referring to the deleted grid until the next init().
    m_grid = nullptr;
}

// What counts is the text before and after, not whether keys were pressed: typing "eins" over
// "eins" reports nothing, and neither does leaving the empty cell empty.
void TestGridEdit::enterReportsAChangedTextOnce_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("reported");
    QTest::newRow("text into an empty cell") << 1 << "abc" << true;
    QTest::newRow("text replaced") << 0 << "Eins!" << true;
    QTest::newRow("cell emptied") << 2 << "" << true;
    QTest::newRow("same text typed again") << 0 << "eins" << false;
    QTest::newRow("empty cell left empty") << 1 << "" << false;
}

void TestGridEdit::enterReportsAChangedTextOnce()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(bool, reported);
    // Read before the edit, because the signal must deliver this old text as its third argument.
    const QString before = m_grid->CellText(3, row);
    QSignalSpy changes(m_grid, &TStrGridW::OnChange);

    m_grid->setCurrentIndex(m_grid->model()->index(row, 3));
    QTest::keyClick(m_grid, Qt::Key_F2);
    QVERIFY(m_grid->IsEditing());
    QLineEdit *editor = openEditor(*m_grid);
    QVERIFY(editor);
    QCOMPARE(editor->text(), before);
    // The old text is removed by hand since F2 opens the cell with its text in place. In the cases
    // with an empty text no further key follows, so the Delete key alone empties the cell.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    QVERIFY(!m_grid->IsEditing());
    QCOMPARE(m_grid->CellText(3, row), typed);
    QCOMPARE(changes.count(), reported ? 1 : 0);
    if (reported) {
        // The arguments are column, row and the text before the edit, in that order. The new text
        // is not passed; a handler reads it from the grid.
        QCOMPARE(changes.at(0).at(0).toInt(), 3);
        QCOMPARE(changes.at(0).at(1).toInt(), row);
        QCOMPARE(changes.at(0).at(2).toString(), before);
    }
    // Nothing is reported later for the same edit.
    m_grid->SelectDataRow(row == 0 ? 1 : 0);
    QCOMPARE(changes.count(), reported ? 1 : 0);
}

// All cases start in row 1, column 3. Tab runs on into column 0 of row 2, Shift+Tab steps back to
// column 2, SelectDataRow changes the row and keeps the column, and EndEdit moves nothing.
void TestGridEdit::movingTheCurrentCellEndsTheEdit_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("currentColumn");
    QTest::newRow("Tab") << "tab" << 2 << 0;
    QTest::newRow("Shift+Tab") << "backtab" << 1 << 2;
    QTest::newRow("SelectDataRow") << "select" << 0 << 3;
    QTest::newRow("EndEdit") << "endedit" << 1 << 3;
    QTest::newRow("click on another cell") << "click" << 2 << 1;
}

void TestGridEdit::movingTheCurrentCellEndsTheEdit()
{
    QFETCH(QString, how);
    QFETCH(int, currentRow);
    QFETCH(int, currentColumn);
    QSignalSpy changes(m_grid, &TStrGridW::OnChange);
    // The handler may read the grid while the edit is being ended.
    QString seenInHandler;
    // The new text must be stored before the signal is sent. If the order were reversed, the
    // handler would read an empty cell here instead of "xyz".
    connect(m_grid, &TStrGridW::OnChange, this,
            [&](int x, int y, const QString &) { seenInHandler = m_grid->CellText(x, y); });

    const QModelIndex cell = m_grid->model()->index(1, 3);
    m_grid->setCurrentIndex(cell);
    // The first key opens the editor and is also its first letter, so with "yz" added the text is
    // "xyz". Until the edit ends nothing is reported.
    QTest::keyClick(m_grid, Qt::Key_X);
    QLineEdit *editor = openEditor(*m_grid);
    QVERIFY(editor);
    QTest::keyClicks(editor, "yz");
    QCOMPARE(changes.count(), 0);

    if (how == "tab") {
        QTest::keyClick(editor, Qt::Key_Tab);
    } else if (how == "backtab") {
        // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with Shift still held.
        QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == "select") {
        m_grid->SelectDataRow(0);
    } else if (how == "endedit") {
        QVERIFY(m_grid->IsEditing());
        m_grid->EndEdit();
    } else {
        const QRect target = m_grid->visualRect(m_grid->model()->index(2, 1));
        // Item views take mouse events on the viewport, and visualRect() gives its coordinates, so
        // the click goes there and not to the grid widget.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, target.center());
    }
    QCoreApplication::processEvents();

    // Leaving the cell both closes the editor and changes the current cell. Whatever the way, that
    // must come to a single report.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(1).toInt(), 1);
    QCOMPARE(changes.at(0).at(2).toString(), QString());
    QCOMPARE(m_grid->CellText(3, 1), QStringLiteral("xyz"));
    QCOMPARE(seenInHandler, QStringLiteral("xyz"));
    QVERIFY(!m_grid->IsEditing());
    QCOMPARE(m_grid->CurrentDataRow(), currentRow);
    QCOMPARE(m_grid->currentIndex().column(), currentColumn);
}

void TestGridEdit::endEditWithoutEditorDoesNothing()
{
    QSignalSpy changes(m_grid, &TStrGridW::OnChange);
    // A change made through the model is stored without an OnChange, as that signal stands for
    // edits made in the cell editor.
    m_grid->model()->setData(m_grid->model()->index(0, 3), QStringLiteral("set directly"));
    m_grid->setCurrentIndex(m_grid->model()->index(0, 3));
    QVERIFY(!m_grid->IsEditing());
    m_grid->EndEdit();
    // An unchanged edit after it does not report the earlier change either.
    QTest::keyClick(m_grid, Qt::Key_F2);
    m_grid->EndEdit();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_grid->CurrentDataRow(), 0);
}

// The open editor holds an uncommitted "q" when its row disappears. That text must be dropped: the
// row appended afterwards takes row 0, and a late write would land in a row it was not typed for.
void TestGridEdit::clearRowsDiscardsTheOpenEdit()
{
    QSignalSpy changes(m_grid, &TStrGridW::OnChange);
    m_grid->setCurrentIndex(m_grid->model()->index(2, 3));
    QTest::keyClick(m_grid, Qt::Key_Q);
    QVERIFY(m_grid->IsEditing());
    m_grid->ClearRows();
    // Lets work that the closing of the editor has queued run before the grid is checked for a
    // leftover editor.
    QCoreApplication::processEvents();
    QVERIFY(!m_grid->IsEditing());
    QVERIFY(!openEditor(*m_grid));
    m_grid->AppendRow(40, u"c2", u"three", u"drei");
    m_grid->EndEdit();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_grid->CellText(3, 0), QStringLiteral("drei"));
}

// A single CR LF is cut, and only at the very end: "abc\r\n\r\n" keeps one of its two, and a lone
// LF is left as it is.
void TestGridEdit::storedTextLosesOneTrailingLineBreak_data()
{
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("CR LF at the end") << "abc\r\n"
                                      << "abc";
    QTest::newRow("only one of two") << "abc\r\n\r\n"
                                     << "abc\r\n";
    QTest::newRow("LF alone stays") << "abc\n"
                                    << "abc\n";
    QTest::newRow("CR LF inside stays") << "a\r\nb"
                                        << "a\r\nb";
    QTest::newRow("CR LF alone") << "\r\n"
                                 << "";
}

void TestGridEdit::storedTextLosesOneTrailingLineBreak()
{
    QFETCH(QString, committed);
    QFETCH(QString, stored);
    QSignalSpy changes(m_grid, &TStrGridW::OnChange);
    m_grid->setCurrentIndex(m_grid->model()->index(1, 3));
    QTest::keyClick(m_grid, Qt::Key_F2);
    QLineEdit *editor = openEditor(*m_grid);
    QVERIFY(editor);
    // The text is set directly because line breaks cannot be typed into a line edit. The check
    // after it makes sure that the editor kept them, so the cut that follows happens on commit.
    editor->setText(committed);
    QCOMPARE(editor->text(), committed);
    m_grid->EndEdit();
    QCOMPARE(m_grid->CellText(3, 1), stored);
    // A lone CR LF is stored as an empty text. Row 1 was empty before, so this equals the old text
    // and nothing is reported; the other cases each give one report.
    QCOMPARE(changes.count(), stored.isEmpty() ? 0 : 1);
}

// Crosses the four columns with three ways to open a cell, twelve cases, of which the three in
// column 3 must open an editor.
void TestGridEdit::editorStartsOnlyInTheDestinationColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("trigger");
    for (int column = 0; column < 4; ++column) {
        const QByteArray name = QByteArray::number(column);
        QTest::newRow(name + " typing") << column << "type";
        QTest::newRow(name + " F2") << column << "f2";
        QTest::newRow(name + " double-click") << column << "doubleclick";
    }
}

void TestGridEdit::editorStartsOnlyInTheDestinationColumn()
{
    QFETCH(int, column);
    QFETCH(QString, trigger);
    const QModelIndex cell = m_grid->model()->index(2, column);
    m_grid->setCurrentIndex(cell);
    if (trigger == "type") {
        QTest::keyClick(m_grid, Qt::Key_K);
    } else if (trigger == "f2") {
        QTest::keyClick(m_grid, Qt::Key_F2);
    } else {
        const QPoint centre = m_grid->visualRect(cell).center();
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, centre);
    }
    QCOMPARE(m_grid->IsEditing(), column == 3);
    QLineEdit *editor = openEditor(*m_grid);
    QCOMPARE(editor != nullptr, column == 3);
    // A typed key replaces the old text, so the editor shows "k" and not "dreik". F2 and a
    // double-click keep "drei".
    if (editor && trigger == "type")
        QCOMPARE(editor->text(), QStringLiteral("k"));
    m_grid->EndEdit();
    // Ending the edit stores "k" in the one case where a key was typed in column 3. Elsewhere the
    // cell was read-only or was opened and left unchanged.
    const QString expected = column == 3 && trigger == "type" ? "k" : "drei";
    QCOMPARE(m_grid->CellText(3, 2), expected);
}

void TestGridEdit::editorUsesTheGridFont()
{
    QFont font("Serif", 17);
    font.setItalic(true);
    // Set before the cell is opened, so the editor has to pick up the font when it is created.
    m_grid->setFont(font);
    m_grid->setCurrentIndex(m_grid->model()->index(0, 3));
    QTest::keyClick(m_grid, Qt::Key_F2);
    QLineEdit *editor = openEditor(*m_grid);
    QVERIFY(editor);
    QCOMPARE(editor->font().pointSize(), 17);
    QVERIFY(editor->font().italic());
    // The row keeps its height of 20 although the font has grown to 17 points: the font does not
    // change the row height.
    QCOMPARE(m_grid->rowHeight(0), 20);
}

void TestGridEdit::typingInAReadOnlyCellDoesNothing_data()
{
    // Each typed text begins the cell of another row in that column ("12", "c1", "two"): a
    // keyboard search would jump there.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Index") << 0 << "1";
    QTest::newRow("Comment") << 1 << "c";
    QTest::newRow("Source Language") << 2 << "t";
}

void TestGridEdit::typingInAReadOnlyCellDoesNothing()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QSignalSpy changes(m_grid, &TStrGridW::OnChange);
    m_grid->setCurrentIndex(m_grid->model()->index(0, column));
    QTest::keyClicks(m_grid, typed);
    // The current cell must stay in row 0 and in its column, so the key is neither taken as a
    // search nor passed on to the editable column.
    QCOMPARE(m_grid->CurrentDataRow(), 0);
    QCOMPARE(m_grid->currentIndex().column(), column);
    QVERIFY(!m_grid->IsEditing());
    QCOMPARE(changes.count(), 0);
}

void TestGridEdit::failedWriteBackReachesTheConnectedSlot_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("reported");
    QTest::newRow("the rows' Error")
        << int(RefusingRows::WithError) << "Die Zeile kann nicht gespeichert werden.";
    QTest::newRow("another exception")
        << int(RefusingRows::WithAnotherException)
        << QString::fromLocal8Bit(std::length_error("line too long").what());
    // Out of memory reads as it does everywhere else.
    QTest::newRow("out of memory")
        << int(RefusingRows::OutOfMemory) << QString::fromStdString(outOfMemoryText());
}

void TestGridEdit::failedWriteBackReachesTheConnectedSlot()
{
    QFETCH(int, failure);
    QFETCH(QString, reported);
    RefusingRows rows(failure);
    rows.append(3, u"c0", u"one", u"eins");
    // Shows entry 0 of these rows as the single grid row 0. The rows are a local object that the
    // grid refers to from here on, so they must be taken off the grid before this function ends.
    m_grid->ShowRows(rows, {0});
    // Noted before the edit, because a refused edit must not count as a change of the row.
    const std::uint64_t revision = m_grid->RowRevision(0);
    QSignalSpy changes(m_grid, &TStrGridW::OnChange);
    // The slot sees the error's text while the cell still shows what the rows hold.
    QStringList failures;
    connect(m_grid, &TStrGridW::OnEditFailed, this, [&](const QString &text) {
        // Puts the report and the cell's text at that moment into one string, such as "line too
        // long|eins". One comparison then checks the wording, the old text in the cell and that
        // the slot ran once.
        failures << text + QLatin1Char('|') + m_grid->CellText(3, 0);
    });

    m_grid->setCurrentIndex(m_grid->model()->index(0, 3));
    QTest::keyClick(m_grid, Qt::Key_F2);
    QLineEdit *editor = openEditor(*m_grid);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "zwei");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    QCOMPARE(failures, QStringList(reported + QStringLiteral("|eins")));
    QCOMPARE(changes.count(), 0);
    QVERIFY(!m_grid->IsEditing());
    QCOMPARE(m_grid->CellText(3, 0), QStringLiteral("eins"));
    QCOMPARE(m_grid->RowRevision(0), revision);

    // A write-back that code tries through the model is the caller's to handle: setData says no
    // and the model reports it, but the grid's editor did not fail.
    QSignalSpy modelFailures(m_grid->gridModel(), &GridModel::editFailed);
    // The same refusal now comes without an editor. The model's own signal fires once and setData
    // returns false, but the grid does not pass it on as OnEditFailed, so the list of failures
    // stays at one.
    QVERIFY(!m_grid->model()->setData(m_grid->model()->index(0, 3), QStringLiteral("drei")));
    QCOMPARE(modelFailures.count(), 1);
    QCOMPARE(modelFailures.at(0).at(0).toString(), reported);
    QCOMPARE(failures.size(), 1);
    // Takes the grid off the local rows while they still exist; the grid itself lives on until
    // cleanup().
    m_grid->ClearRows();
}

// A false from setData does not prove that the old text is still there. The rows hold "zwei" by
// the time they throw, so the model has to report the failure and announce the cell as changed as
// well.
void TestGridEdit::aWriteBackThatFailsAfterStoringShowsWhatIsStored()
{
    FailingAfterStoreRows rows;
    rows.append(3, u"c0", u"one", u"eins");
    m_grid->ShowRows(rows, {0});
    QSignalSpy failures(m_grid->gridModel(), &GridModel::editFailed);
    QSignalSpy repaints(m_grid->model(), &QAbstractItemModel::dataChanged);
    QVERIFY(!m_grid->model()->setData(m_grid->model()->index(0, 3), QStringLiteral("zwei")));
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("told too late"));
    QCOMPARE(m_grid->CellText(3, 0), QStringLiteral("zwei"));
    // Without this dataChanged the view would have no reason to paint the cell again and could go
    // on showing "eins" while the rows hold "zwei".
    QCOMPARE(repaints.count(), 1);
    m_grid->ClearRows();
}

QTEST_MAIN(TestGridEdit)
#include "tst_grid_edit.moc"
