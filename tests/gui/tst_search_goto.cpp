// Tests of the Go-to dialog: the row it lands on, Enter and the button, and the field's range.
#include "search/GotoUnit.h"
#include "search/SearchTarget.h"
#include "search/TSpinEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace verbalis;

namespace
{

// A grid that holds only an Index column and records what the dialog does to it.
class FakeGrid : public SearchTarget
{
public:
    explicit FakeGrid(QList<int> indexes) : indexes(std::move(indexes)) {}

    int DataRowCount() override { return int(indexes.size()); }
    std::u16string_view CellText(int, int) override { return {}; }
    // Reading a column other than 0 ends the run, so the test also proves that the dialog needs no
    // cell text.
    int CellInt(int column, int row) override
    {
        if (column != 0)
            qFatal("only the Index column is read");
        return indexes.at(row);
    }
    int RowOfLine(int line) override
    {
        const auto found = std::find_if(indexes.begin(), indexes.end(),
                                        [line](int index) { return index >= line; });
        return found == indexes.end() ? -1 : int(found - indexes.begin());
    }
    int CurrentDataRow() override { return current; }
    void SelectDataRow(int row) override
    {
        log << QStringLiteral("select %1").arg(row);
        current = row;
    }
    void FlashRow(int row) override { log << QStringLiteral("flash %1").arg(row); }
    std::uint64_t RowRevision(int row) override { return std::uint64_t(row); }
    const CodePage &AnsiCodePage() override { qFatal("not used by Go to line"); }
    void SetMenuFindNextEnabled(bool) override {}
    void ShowMessage(const QString &text) override { log << QStringLiteral("message ") + text; }

    // Tests change this list between showings to see whether the dialog reads the last Index
    // afresh.
    QList<int> indexes;
    int current = -1;
    QStringList log;
};

// Lines 3, 4, 6 and 8 and 9 are hidden; the last row shows line 10.
const QList<int> sampleIndexes = {0, 1, 2, 5, 7, 10};

// The log of a successful jump: the row is selected first and then flashed, once each.
QStringList landedOn(int row)
{
    return {QStringLiteral("select %1").arg(row), QStringLiteral("flash %1").arg(row)};
}

template <typename T> T *child(QWidget &parent, const char *name)
{
    T *widget = parent.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace

class GotoFormTest : public QObject
{
    Q_OBJECT

private:
    // Shows the dialog modally, runs the script inside it and returns the dialog's result.
    int runShown(TGotoForm &form, const std::function<void()> &script)
    {
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&form));
            script();
            // A script that leaves the dialog open would block exec() for good. One that has
            // closed it must keep its result, which a second reject() would overwrite.
            if (form.isVisible())
                form.reject();
        });
        return form.exec();
    }

private slots:
    void hasTheDesignedLayout()
    {
        FakeGrid grid(sampleIndexes);
        TGotoForm form(&grid);
        QCOMPARE(form.windowTitle(), QStringLiteral("Goto"));
        // Wider than designed only where the label's text needs it in the substituted font.
        QCOMPARE(form.height(), 65);
        // The form may grow with the label, but it may not be narrower than designed.
        QVERIFY(form.width() >= 209);
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form.font().pixelSize(), 11);

        QLabel *label = child<QLabel>(form, "Label1");
        QCOMPARE(label->text(), QStringLiteral("Enter the line number you want to  jump:"));
        QCOMPARE(label->pos(), QPoint(8, 8));
        QVERIFY(label->width() >= std::max(189, label->sizeHint().width()));
        QVERIFY(label->geometry().right() < form.width());
        QPushButton *button = child<QPushButton>(form, "btnGoto");
        QCOMPARE(button->text(), QStringLiteral("Goto"));
        QCOMPARE(button->geometry(), QRect(120, 32, 75, 25));
        QVERIFY(button->isDefault());
        TSpinEdit *field = child<TSpinEdit>(form, "LineNumber");
        QCOMPARE(field->geometry(), QRect(24, 32, 81, 22));
        // The dialog has not been shown yet, so the range is still 0 to 0 despite the rows in the
        // grid.
        QCOMPARE(field->text(), QStringLiteral("0"));
        QCOMPARE(field->MinValue(), 0);
        QCOMPARE(field->MaxValue(), 0);
        QCOMPARE(button->nextInFocusChain(), static_cast<QWidget *>(field));
    }

    void gotoLandsOnTheFirstRowAtOrAfterTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first line") << "0" << landedOn(0);
        QTest::newRow("shown line") << "5" << landedOn(3);
        QTest::newRow("hidden line goes to the next shown") << "3" << landedOn(3);
        QTest::newRow("hidden line before the last") << "8" << landedOn(5);
        QTest::newRow("last line") << "10" << landedOn(5);
        // No Index reaches 11, so nothing is selected or flashed. The number is pulled into range
        // only when the field loses focus, which does not happen in a direct call.
        QTest::newRow("above the last line, no focus loss") << "11" << QStringList{};
        QTest::newRow("leading blanks and sign") << "  +7" << landedOn(4);
        QTest::newRow("negative") << "-5" << landedOn(0);
        // Text that is not a whole number counts as 0 and leads to the first row. "5.0" below is
        // such a text: it is not cut to 5, which would give row 3.
        QTest::newRow("empty") << "" << landedOn(0);
        QTest::newRow("minus alone") << "-" << landedOn(0);
        QTest::newRow("decimal separator") << "5.0" << landedOn(0);
        // One more than the largest signed 32-bit number. It counts as 0 as well; taken as a large
        // line number, it would match no row.
        QTest::newRow("above 32 bits") << "2147483648" << landedOn(0);
        QTest::newRow("far above 32 bits") << "99999999999999999999" << landedOn(0);
    }

    void gotoLandsOnTheFirstRowAtOrAfterTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        FakeGrid grid(sampleIndexes);
        TGotoForm form(&grid);
        // Called by hand because the dialog is not shown here; it sets the maximum from the grid.
        form.FormShow();
        child<TSpinEdit>(form, "LineNumber")->setText(text);
        form.btnGotoClick();
        QCOMPARE(grid.log, expected);
        QVERIFY(!form.isVisible());
    }

    void enterInTheFieldRunsGotoExactlyOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("shown line") << "7" << landedOn(4);
        // Return leaves the focus in the field, so 50 is not lowered to 10 and no row matches.
        QTest::newRow("above the maximum matches nothing") << "50" << QStringList{};
    }

    void enterInTheFieldRunsGotoExactlyOnce()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        FakeGrid grid(sampleIndexes);
        TGotoForm form(&grid);
        TSpinEdit *field = child<TSpinEdit>(form, "LineNumber");
        const int result = runShown(form, [&] {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
            // The keys replace the "0" in the field, which is selected when the dialog opens. The
            // last check would otherwise see that digit beside the typed text.
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(!form.isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(grid.log, expected);
        QCOMPARE(field->text(), text);
    }

    void clickingGotoFirstPullsTheNumberIntoRange_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("textAfter");
        // The click takes the focus from the field, which lowers 50 to the maximum of 10 before
        // the handler reads it. The jump then lands on row 5.
        QTest::newRow("above the maximum") << sampleIndexes << "50" << landedOn(5) << "10";
        QTest::newRow("within range") << sampleIndexes << "6" << landedOn(4) << "6";
        // A last Index of 0 makes minimum and maximum equal, which means no limit. The 5 stays as
        // typed and no row matches it. An empty grid also has maximum 0 and ends the same way.
        QTest::newRow("last Index 0 gives no range")
            << QList<int>{0} << "5" << QStringList{} << "5";
        QTest::newRow("empty grid") << QList<int>{} << "3" << QStringList{} << "3";
    }

    void clickingGotoFirstPullsTheNumberIntoRange()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QString, textAfter);
        FakeGrid grid(indexes);
        TGotoForm form(&grid);
        TSpinEdit *field = child<TSpinEdit>(form, "LineNumber");
        const int result = runShown(form, [&] {
            QTest::keyClicks(field, text);
            QTest::mouseClick(child<QPushButton>(form, "btnGoto"), Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(grid.log, expected);
        QCOMPARE(field->text(), textAfter);
    }

    void showingAgainKeepsTheTextWhollySelectedWithAFreshMaximum()
    {
        FakeGrid grid(sampleIndexes);
        QWidget mainWindow;
        TGotoForm form(&grid, &mainWindow);
        TSpinEdit *field = child<TSpinEdit>(form, "LineNumber");
        runShown(form, [&] {
            QTest::keyClicks(field, QStringLiteral("12"));
            form.reject(); // the close box: no action, no range applied
        });
        // Closing without the button leaves 12 in the field although the maximum is 10.
        QCOMPARE(field->text(), QStringLiteral("12"));
        QCOMPARE(field->MaxValue(), 10);

        // The last Index is now 20, and the next showing must take that as the new maximum.
        grid.indexes << 14 << 20;
        QString selected;
        runShown(form, [&] {
            // The selection belongs to the line edit inside the field, so it is read from there.
            selected = field->findChild<QLineEdit *>()->selectedText();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        });
        QCOMPARE(selected, QStringLiteral("12"));
        QCOMPARE(field->MaxValue(), 20);
        QVERIFY(grid.log.isEmpty());

        grid.indexes.clear();
        form.FormShow();
        // With no rows left, the maximum goes back to 0 instead of staying at 20, and the text is
        // kept.
        QCOMPARE(field->MaxValue(), 0);
        QCOMPARE(field->text(), QStringLiteral("12"));
    }
};

QTEST_MAIN(GotoFormTest)
#include "tst_search_goto.moc"
