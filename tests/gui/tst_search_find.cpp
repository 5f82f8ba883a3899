// Tests of the Find dialog: the order and columns of the search, its messages and its states.
#include "document/CodePage.h"
#include "qttext/QtText.h"
#include "search/FindUnit.h"
#include "search/SearchTarget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <array>
#include <functional>

using namespace verbalis;

namespace
{

// A grid of rows that records what the dialog does to it.
class FakeGrid : public SearchTarget
{
public:
    int DataRowCount() override { return int(rows.size()); }
    // The view points into the stored string, so it holds only until that row changes. Each call
    // is counted, which lets a test prove that a search read no cell, and at() throws on a bad row
    // or column instead of reading past the end.
    std::u16string_view CellText(int column, int row) override
    {
        ++cellReads;
        return rows.at(std::size_t(row)).at(std::size_t(column));
    }
    int CellInt(int column, int row) override
    {
        return toQString(rows.at(std::size_t(row)).at(std::size_t(column))).toInt();
    }
    // qFatal ends the test run, so an unexpected call cannot pass unnoticed.
    int RowOfLine(int) override { qFatal("not used by Find"); }
    int CurrentDataRow() override { return current; }
    // The request is logged even when the row is out of range, but the current row moves only to a
    // row that exists.
    void SelectDataRow(int row) override
    {
        log << QStringLiteral("select %1").arg(row);
        if (row >= 0 && row < DataRowCount())
            current = row;
    }
    // The entry is logged before onAction runs, so that the callback can add to the last entry.
    // ShowMessage keeps the same order.
    void FlashRow(int row) override
    {
        log << QStringLiteral("flash %1").arg(row);
        if (onAction)
            onAction();
    }
    // The number changes whenever setCell changes the row, which lets a caller that keeps cell
    // texts notice that they are out of date.
    std::uint64_t RowRevision(int row) override { return revisions.at(std::size_t(row)); }
    const CodePage &AnsiCodePage() override { return *CodePage::find(1252); }
    void SetMenuFindNextEnabled(bool enabled) override { menuFindNext = enabled; }
    void ShowMessage(const QString &text) override
    {
        log << QStringLiteral("message ") + text;
        if (onAction)
            onAction();
    }

    // The Index text is the row's number, taken before the row is added: the first row gets "0". A
    // revision is added along with the row, so rows and revisions stay equally long.
    void addRow(std::u16string comment, std::u16string source, std::u16string destination)
    {
        const std::u16string index = QString::number(rows.size()).toStdU16String();
        rows.push_back({index, std::move(comment), std::move(source), std::move(destination)});
        revisions.push_back(nextRevision++);
    }
    // The new revision comes from a counter that only goes up, so it differs from every number
    // given out before, including those of other rows.
    void setCell(int column, int row, std::u16string text)
    {
        rows.at(std::size_t(row)).at(std::size_t(column)) = std::move(text);
        revisions.at(std::size_t(row)) = nextRevision++;
    }

    // The four texts of a row stand in grid column order: Index, comment, source, destination.
    std::vector<std::array<std::u16string, 4>> rows;
    std::vector<std::uint64_t> revisions;
    std::uint64_t nextRevision = 1;
    // -1 means that no row is current, as in a grid where nothing was selected yet.
    int current = -1;
    int cellReads = 0;
    bool menuFindNext = false;
    // One entry for each select, flash or message, in the order of the calls, so that a single
    // comparison checks both what happened and when.
    QStringList log;
    std::function<void()> onAction; // runs inside FlashRow and ShowMessage
};

// Rows 1 and 3 hold "open" in more than one column; row 4 holds nothing of it.
void fillSample(FakeGrid &grid)
{
    // "Open" is found in the source of row 1, the comment of row 2, and both the comment and the
    // destination of row 3. "Datei" is in the destinations of rows 0 and 1. The expected rows in
    // the tests below depend on these places.
    grid.addRow(u"Menu caption", u"File", u"Datei");
    grid.addRow(u"", u"Open a file", u"Eine Datei \u00F6ffnen");
    grid.addRow(u"shown on OPEN", u"Save", u"Speichern");
    grid.addRow(u"open twice", u"Close", u"open as well");
    grid.addRow(u"", u"Exit", u"Beenden");
}

// The search also covers nested children, so the check boxes inside the group box are found from
// the form. A wrong name or type ends the run here rather than handing back a null pointer.
template <typename T> T *child(QWidget &parent, const char *name)
{
    T *widget = parent.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace

class FindFormTest : public QObject
{
    Q_OBJECT

private:
    // The letters c, s and d name the boxes to check. All three boxes are set on each call, so an
    // empty string unchecks them all.
    void setColumns(TFindForm &form, const QString &columns)
    {
        child<QCheckBox>(form, "cbComment")->setChecked(columns.contains(u'c'));
        child<QCheckBox>(form, "cbSource")->setChecked(columns.contains(u's'));
        child<QCheckBox>(form, "cbDestination")->setChecked(columns.contains(u'd'));
    }

private slots:
    void hasTheDesignedLayout()
    {
        FakeGrid grid;
        QWidget mainWindow;
        TFindForm form(&grid, &mainWindow);
        QCOMPARE(form.windowTitle(), QStringLiteral("FindForm"));
        QCOMPARE(form.size(), QSize(317, 245));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // family() returns the name that was asked for, even where the system substitutes another
        // font.
        QCOMPARE(form.font().family(), QStringLiteral("Arial Unicode MS"));
        QCOMPARE(form.font().pixelSize(), 15);

        struct Control {
            const char *name;
            const char *parent;
            QString text;
            QRect geometry;
        };
        // Positions are relative to the parent in the second field, so those of the three check
        // boxes count from the corner of the group box.
        const Control controls[] = {
            {"Label1", "FindForm", "Find what", {8, 28, 63, 20}},
            {"edtPattern", "FindForm", "", {88, 24, 217, 28}},
            {"btnFind", "FindForm", "Find", {16, 208, 91, 25}},
            {"GroupBox1", "FindForm", "Search in", {8, 72, 297, 121}},
            {"cbComment", "GroupBox1", "Comment", {16, 32, 97, 17}},
            {"cbSource", "GroupBox1", "Source Language", {16, 56, 265, 17}},
            {"cbDestination", "GroupBox1", "Destination Language", {16, 80, 265, 17}},
            {"Button2", "FindForm", "Cancel", {216, 208, 91, 25}},
            {"btnFindNext", "FindForm", "Find next", {117, 208, 91, 25}},
        };
        for (const Control &control : controls) {
            QWidget *widget = child<QWidget>(form, control.name);
            QCOMPARE(widget->parentWidget()->objectName(), QLatin1String(control.parent));
            if (qobject_cast<QLabel *>(widget)) {
                // A label grows to fit its text in whatever font the system substitutes.
                QCOMPARE(widget->pos(), control.geometry.topLeft());
                QVERIFY(widget->width() >=
                        std::max(control.geometry.width(), widget->sizeHint().width()));
            } else {
                QCOMPARE(widget->geometry(), control.geometry);
            }
            // The text is read by property name because the controls have no common text() method.
            // A group box has no such property and gives an empty string, so its title is taken
            // instead.
            QString text = widget->property("text").toString();
            if (auto *box = qobject_cast<QGroupBox *>(widget))
                text = box->title();
            QCOMPARE(text, control.text);
        }
        for (const char *name : {"cbComment", "cbSource", "cbDestination"})
            QVERIFY(child<QCheckBox>(form, name)->isChecked());
        QVERIFY(child<QPushButton>(form, "btnFind")->isDefault());
        QVERIFY(!child<QPushButton>(form, "btnFindNext")->isEnabled());
        QVERIFY(!form.FindNextEnabled());

        QStringList tabOrder;
        QWidget *widget = child<QWidget>(form, "edtPattern");
        // The focus chain is a ring, so the walk ends when it is back at the pattern field.
        // Widgets that Tab does not stop at, such as the label, are passed over. Cancel comes
        // before Find next here, although it stands to the right of it.
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                tabOrder << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != child<QWidget>(form, "edtPattern"));
        QCOMPARE(tabOrder, QStringList({"edtPattern", "btnFind", "cbComment", "cbSource",
                                        "cbDestination", "Button2", "btnFindNext"}));
    }

    void findSearchesFromTheTop_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("expected");
        const QStringList nothing = {"message Nothing found!"};
        QTest::newRow("first matching row") << "open"
                                            << "csd" << -1 << QStringList{"select 1", "flash 1"};
        // Row 3 is current and matches too, yet Find begins at row 0 and lands on row 1.
        QTest::newRow("starts at row 0 wherever the grid is")
            << "open"
            << "csd" << 3 << QStringList{"select 1", "flash 1"};
        QTest::newRow("comment only") << "open"
                                      << "c" << -1 << QStringList{"select 2", "flash 2"};
        // Row 3 is the first whose destination holds the word; the hits in rows 1 and 2 are in
        // other columns.
        QTest::newRow("destination only") << "OPEN"
                                          << "d" << -1 << QStringList{"select 3", "flash 3"};
        QTest::newRow("letters fold") << "DaTeI"
                                      << "d" << -1 << QStringList{"select 0", "flash 0"};
        QTest::newRow("accents keep their case") << "\u00D6FFNEN"
                                                 << "d" << -1 << nothing;
        QTest::newRow("unchecked column not searched") << "datei"
                                                       << "cs" << -1 << nothing;
        // Row 4 has "4" as its Index text, so a search of that column would hit.
        QTest::newRow("index column never searched") << "4"
                                                     << "csd" << -1 << nothing;
        // An empty pattern matches no row, although as a substring it would be part of each cell.
        QTest::newRow("empty pattern") << ""
                                       << "csd" << -1 << nothing;
        QTest::newRow("no column chosen") << "open"
                                          << "" << -1 << nothing;
    }

    void findSearchesFromTheTop()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, columns);
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        FakeGrid grid;
        fillSample(grid);
        grid.current = current;
        TFindForm form(&grid);
        child<QLineEdit>(form, "edtPattern")->setText(pattern);
        setColumns(form, columns);
        // The handler is called directly, without showing the dialog, so the log depends on the
        // search alone.
        form.btnFindClick();
        QCOMPARE(grid.log, expected);
    }

    void findNextContinuesBelowTheCurrentRow_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("expected");
        const QStringList nothingMore = {"message Nothing more found!"};
        // The search starts at the row after the current one, so -1 leads to row 0 and the first
        // row is not skipped.
        QTest::newRow("no current row") << "open" << -1 << QStringList{"select 1", "flash 1"};
        QTest::newRow("after a hit") << "open" << 1 << QStringList{"select 2", "flash 2"};
        // Row 3 matches in its comment and its destination, but it is selected and flashed once: a
        // hit is a row, not a cell.
        QTest::newRow("row matching in two columns")
            << "open" << 2 << QStringList{"select 3", "flash 3"};
        // Only row 4 is left below row 3, and the hits in rows 1 and 2 are not tried again.
        QTest::newRow("no wrap to the top") << "open" << 3 << nothingMore;
        QTest::newRow("last row current") << "open" << 4 << nothingMore;
        QTest::newRow("empty pattern") << "" << -1 << nothingMore;
    }

    void findNextContinuesBelowTheCurrentRow()
    {
        QFETCH(QString, pattern);
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        FakeGrid grid;
        fillSample(grid);
        grid.current = current;
        TFindForm form(&grid);
        child<QLineEdit>(form, "edtPattern")->setText(pattern);
        form.FindNext();
        QCOMPARE(grid.log, expected);
        // FindNext() works while its button is still disabled, and it does not enable the button
        // or the menu item. That is left to Find.
        QVERIFY(!grid.menuFindNext);
        QVERIFY(!form.FindNextEnabled());
    }

    void findNextWalksDownFromTheHandSelectedRow()
    {
        FakeGrid grid;
        // The needle is in rows 0, 5 and 10.
        for (int row = 0; row < 12; ++row)
            grid.addRow(u"", row % 5 == 0 ? u"needle" : u"hay", u"");
        TFindForm form(&grid);
        child<QLineEdit>(form, "edtPattern")->setText(QStringLiteral("NEEDLE"));
        form.btnFindClick();
        form.FindNext();
        // The next search starts from the grid's current row, not from the last hit, so row 5 is
        // found a second time before row 10.
        grid.current = 3; // the user clicks row 3
        form.FindNext();
        form.FindNext();
        form.FindNext();
        QCOMPARE(grid.log,
                 QStringList({"select 0", "flash 0", "select 5", "flash 5", "select 5", "flash 5",
                              "select 10", "flash 10", "message Nothing more found!"}));
    }

    void emptyGridFindsNothing()
    {
        FakeGrid grid;
        TFindForm form(&grid);
        child<QLineEdit>(form, "edtPattern")->setText(QStringLiteral("x"));
        form.btnFindClick();
        form.FindNext();
        QCOMPARE(grid.log, QStringList({"message Nothing found!", "message Nothing more found!"}));
    }

    void findNextAtTheLastRowExaminesNothing()
    {
        FakeGrid grid;
        fillSample(grid);
        grid.current = 4;
        TFindForm form(&grid);
        // Row 4 itself contains an "e", so a search that began at the current row instead of below
        // it would find something.
        child<QLineEdit>(form, "edtPattern")->setText(QStringLiteral("e"));
        form.FindNext();
        QCOMPARE(grid.cellReads, 0);
        QCOMPARE(grid.log, QStringList{"message Nothing more found!"});
    }

    void findEnablesFindNextInBothPlacesEvenWithoutAHit()
    {
        FakeGrid grid;
        fillSample(grid);
        TFindForm form(&grid);
        child<QLineEdit>(form, "edtPattern")->setText(QStringLiteral("absent"));
        form.btnFindClick();
        QCOMPARE(grid.log, QStringList{"message Nothing found!"});
        // Find reaches the menu item through the grid and the button through the form, and it does
        // so even when the search has no hit.
        QVERIFY(grid.menuFindNext);
        QVERIFY(form.FindNextEnabled());
        QVERIFY(child<QPushButton>(form, "btnFindNext")->isEnabled());

        form.SetFindNextEnabled(false); // New or Open in the main window
        QVERIFY(!child<QPushButton>(form, "btnFindNext")->isEnabled());
        QVERIFY(!form.FindNextEnabled());
    }

    void searchesCellsAsTheyNowRead()
    {
        FakeGrid grid;
        fillSample(grid);
        TFindForm form(&grid);
        child<QLineEdit>(form, "edtPattern")->setText(QStringLiteral("zebra"));
        form.btnFindClick();
        // Each change must show up in the next search. If the texts of the first search were still
        // used, this one would find nothing; later, row 4 must no longer match and the changed
        // comment of row 2 must.
        grid.setCell(3, 4, u"Zebra");
        form.btnFindClick();
        grid.setCell(3, 4, u"Pferd");
        grid.addRow(u"", u"", u"");
        grid.setCell(1, 2, u"a zebra");
        form.btnFindClick();
        QCOMPARE(grid.log, QStringList({"message Nothing found!", "select 4", "flash 4", "select 2",
                                        "flash 2"}));
    }

    void staysUpUntilTheActionEndsThenClosesWithItsResult_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("expected");
        // The word "shown" is added by the callback while the action runs. Selecting a row does
        // not run the callback, so that entry stays bare.
        QTest::newRow("Find hit") << "btnFind"
                                  << "open" << int(QDialog::Accepted)
                                  << QStringList{"select 1", "flash 1 shown"};
        // A search without a hit closes the dialog with Accepted too; only Cancel gives Rejected.
        QTest::newRow("Find nothing")
            << "btnFind"
            << "absent" << int(QDialog::Accepted) << QStringList{"message Nothing found! shown"};
        QTest::newRow("Find next")
            << "btnFindNext"
            << "open" << int(QDialog::Accepted) << QStringList{"select 1", "flash 1 shown"};
        QTest::newRow("Cancel") << "Button2"
                                << "open" << int(QDialog::Rejected) << QStringList{};
    }

    void staysUpUntilTheActionEndsThenClosesWithItsResult()
    {
        QFETCH(QString, button);
        QFETCH(QString, pattern);
        QFETCH(int, result);
        QFETCH(QStringList, expected);
        FakeGrid grid;
        fillSample(grid);
        QWidget mainWindow;
        TFindForm form(&grid, &mainWindow);
        // Find next starts out disabled, and a disabled button ignores the click, so exec() would
        // not return in that case.
        form.SetFindNextEnabled(true);
        grid.onAction = [&] { grid.log.last() += form.isVisible() ? " shown" : " hidden"; };
        // exec() blocks until the dialog closes, so the clicks are queued beforehand and run once
        // its event loop has started.
        QTimer::singleShot(0, &form, [&] {
            child<QLineEdit>(form, "edtPattern")->setText(pattern);
            QTest::mouseClick(child<QPushButton>(form, qPrintable(button)), Qt::LeftButton);
        });
        QCOMPARE(form.exec(), result);
        QVERIFY(!form.isVisible());
        QCOMPARE(grid.log, expected);
    }

    void enterInThePatternRunsFindOnce()
    {
        FakeGrid grid;
        fillSample(grid);
        TFindForm form(&grid);
        QTimer::singleShot(0, &form, [&] {
            QLineEdit *edit = child<QLineEdit>(form, "edtPattern");
            QTest::keyClicks(edit, QStringLiteral("close"));
            // Return in the field could reach Find by more than one path, such as the field itself
            // and the default button. A second run would add two more entries to the log.
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(grid.log, QStringList({"select 3", "flash 3"}));
    }

    void showingAgainKeepsThePatternWhollySelected()
    {
        FakeGrid grid;
        fillSample(grid);
        TFindForm form(&grid);
        QString selectedOnShow[2];
        bool focusedOnShow[2] = {false, false};
        for (int showing = 0; showing < 2; ++showing) {
            QTimer::singleShot(0, &form, [&, showing] {
                QLineEdit *edit = child<QLineEdit>(form, "edtPattern");
                selectedOnShow[showing] = edit->selectedText();
                focusedOnShow[showing] = form.focusWidget() == edit;
                // Moving the cursor drops any selection, so the whole text can be selected at the
                // second showing only if showing the dialog does it.
                if (showing == 0) {
                    QTest::keyClicks(edit, QStringLiteral("save"));
                    edit->setCursorPosition(1);
                }
                QTest::mouseClick(child<QPushButton>(form, "btnFind"), Qt::LeftButton);
            });
            form.exec();
        }
        QCOMPARE(selectedOnShow[0], QString());
        QCOMPARE(selectedOnShow[1], QStringLiteral("save"));
        QVERIFY(focusedOnShow[0]);
        // The click on Find can leave the focus on that button, so showing the dialog again has to
        // bring it back to the field.
        QVERIFY(focusedOnShow[1]);
        QCOMPARE(grid.log, QStringList({"select 2", "flash 2", "select 2", "flash 2"}));
    }

    void isCentredOverItsParent()
    {
        FakeGrid grid;
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 900, 700);
        TFindForm form(&grid, &mainWindow);
        QPoint centre;
        QTimer::singleShot(0, &form, [&] {
            // The position is read while the dialog is up, since it is placed when it is shown.
            // reject() then lets exec() return.
            centre = form.geometry().center();
            form.reject();
        });
        form.exec();
        // The parent's centre is (549, 429). Some distance is allowed because window frames can
        // shift the dialog a little.
        QVERIFY((centre - mainWindow.geometry().center()).manhattanLength() <= 40);
    }
};

QTEST_MAIN(FindFormTest)
#include "tst_search_find.moc"
