// Tests of the integer spin field: what typing admits, how the text reads, steps and range.
#include "search/TSpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <climits>

using namespace verbalis;

namespace
{

// Exposes the style option so that a test can find the arrow buttons.
class ProbedSpinEdit : public TSpinEdit
{
public:
    // initStyleOption() is protected, hence the derived class. The point is in the field's own
    // coordinates, as QTest::mouseClick() expects, and follows the current style instead of fixed
    // numbers.
    QPoint arrowCentre(QStyle::SubControl arrow) const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this).center();
    }
};

// A window with the field and a second control to take the focus from it.
struct FieldWindow {
    // The layout makes both controls children of window, which deletes them with itself. The two
    // pointers therefore hold as long as this struct. Activation is only requested here; a test
    // that needs focus has to wait until the window is active.
    FieldWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        field = new ProbedSpinEdit;
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
    }

    QWidget window;
    ProbedSpinEdit *field;
    QLineEdit *other;
};

// Types each character as a key press of its own, also characters beyond ASCII.
void typeText(QWidget *widget, const QString &text)
{
    // The character travels as the text of the key event; the key code says nothing. The loop goes
    // by UTF-16 units, so a character above U+FFFF would arrive as two events.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
}

} // namespace

class SpinEditTest : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the decimal separator to a point, whatever the locale of the machine running the
    // tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void startsAtZeroWithoutRange()
    {
        TSpinEdit field;
        QCOMPARE(field.text(), QStringLiteral("0"));
        QCOMPARE(field.Value(), 0);
        // Both bounds at 0 mean no range, not a range of the single value 0: the tests of the
        // steps go from 50 to 51 with them.
        QCOMPARE(field.MinValue(), 0);
        QCOMPARE(field.MaxValue(), 0);
    }

    void typingAdmitsOnlyNumberCharacters_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << "C"
                                << "0123456789"
                                << "0123456789";
        // Characters are judged one by one and not as a number: "+-5" can be typed, although
        // Value() does not read it.
        QTest::newRow("signs") << "C"
                               << "+-5"
                               << "+-5";
        QTest::newRow("letters refused") << "C"
                                         << "1a2B"
                                         << "12";
        QTest::newRow("blank refused") << "C"
                                       << "1 2"
                                       << "12";
        QTest::newRow("decimal point of the locale") << "C"
                                                     << "1.5"
                                                     << "1.5";
        QTest::newRow("comma is no separator in C") << "C"
                                                    << "1,5"
                                                    << "15";
        QTest::newRow("comma in German") << "de_DE"
                                         << "1,5"
                                         << "1,5";
        QTest::newRow("point refused in German") << "de_DE"
                                                 << "1.5"
                                                 << "15";
        // U+0663 is a digit in Unicode but not one of 0 to 9, so a test with QChar::isDigit()
        // alone would let it in.
        QTest::newRow("other digits refused") << "C"
                                              << "1\u0663"
                                              << "1";
    }

    void typingAdmitsOnlyNumberCharacters()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        // Set before the field is made, so that the field has the locale from its construction on.
        QLocale::setDefault(QLocale(locale));
        TSpinEdit field;
        // A new field holds "0", which would otherwise mix with the typed text.
        field.setText(QString());
        typeText(&field, typed);
        // Restored before the comparison, because a failing QCOMPARE leaves the function at once
        // and the following tests would run in the wrong locale.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(field.text(), text);
    }

    void pastedTextIsNotFiltered()
    {
        TSpinEdit field;
        field.setText(QString());
        QApplication::clipboard()->setText(QStringLiteral("ab 1.5"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("ab 1.5"));
        // The pasted text is no integer, so Value() gives the minimum, here 0.
        QCOMPARE(field.Value(), 0);
    }

    void valueReadsDecimalTextOrTheMinimum_data()
    {
        // The test sets a minimum of 3, so an unreadable text shows as 3 and cannot be mistaken
        // for a plain 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("plus sign") << "+8" << 8;
        // Value() does not apply the range 3 to 10 to a text it can read; only steps and leaving
        // the field do that.
        QTest::newRow("negative, no range applied") << "-12" << -12;
        QTest::newRow("leading blanks skipped") << "   9" << 9;
        QTest::newRow("above maximum, no range applied") << "500" << 500;
        QTest::newRow("smallest 32-bit") << "-2147483648" << INT_MIN;
        QTest::newRow("largest 32-bit") << "2147483647" << INT_MAX;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("blanks only") << "  " << 3;
        QTest::newRow("sign alone") << "-" << 3;
        // Blanks are skipped in front but not behind.
        QTest::newRow("trailing blank") << "9 " << 3;
        QTest::newRow("blank after sign") << "- 9" << 3;
        QTest::newRow("two signs") << "+-9" << 3;
        QTest::newRow("decimal separator") << "1.0" << 3;
        QTest::newRow("hexadecimal") << "0x10" << 3;
        // One past the largest int counts as unreadable and gives the minimum; it neither wraps
        // nor stops at INT_MAX.
        QTest::newRow("just above 32-bit") << "2147483648" << 3;
        QTest::newRow("just below 32-bit") << "-2147483649" << 3;
        QTest::newRow("huge") << "123456789012345678901234567890" << 3;
    }

    void valueReadsDecimalTextOrTheMinimum()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        TSpinEdit field;
        field.SetMinValue(3);
        field.SetMaxValue(10);
        field.setText(text);
        QCOMPARE(field.Value(), value);
        // Reading the value leaves the text alone, even if it is unreadable.
        QCOMPARE(field.text(), text);
    }

    void stepsWriteTheValueBackWithinTheRange_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("up") << 0 << 10 << "5" << int(Qt::Key_Up) << "6";
        QTest::newRow("down") << 0 << 10 << "5" << int(Qt::Key_Down) << "4";
        QTest::newRow("up at the maximum") << 0 << 10 << "10" << int(Qt::Key_Up) << "10";
        QTest::newRow("down at the minimum") << 0 << 10 << "0" << int(Qt::Key_Down) << "0";
        // The step is taken first and the bound applied after: 50 - 1 = 49, which is cut to 10.
        QTest::newRow("down from far above") << 0 << 10 << "50" << int(Qt::Key_Down) << "10";
        QTest::newRow("up from far below") << 0 << 10 << "-7" << int(Qt::Key_Up) << "0";
        // "x" reads as the minimum 2, and the step up from there gives 3.
        QTest::newRow("unreadable reads as the minimum")
            << 2 << 10 << "x" << int(Qt::Key_Up) << "3";
        QTest::newRow("blanks and sign rewritten") << 0 << 10 << " +4" << int(Qt::Key_Up) << "5";
        QTest::newRow("no range above") << 0 << 0 << "50" << int(Qt::Key_Up) << "51";
        QTest::newRow("no range below") << 0 << 0 << "0" << int(Qt::Key_Down) << "-1";
        // Without a range a step past INT_MAX continues at INT_MIN. Signed overflow is undefined
        // in C++, so the step must not rely on a plain int addition.
        QTest::newRow("no range wraps at 32 bits")
            << 0 << 0 << "2147483647" << int(Qt::Key_Up) << "-2147483648";
        QTest::newRow("page keys do not step") << 0 << 10 << "5" << int(Qt::Key_PageUp) << "5";
    }

    void stepsWriteTheValueBackWithinTheRange()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(QString, after);
        TSpinEdit field;
        field.SetMinValue(minimum);
        field.SetMaxValue(maximum);
        field.setText(text);
        // The key event goes straight to the field, so it needs neither a shown window nor the
        // focus.
        QTest::keyClick(&field, Qt::Key(key));
        QCOMPARE(field.text(), after);
    }

    void arrowButtonsStepByOne()
    {
        FieldWindow shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        shown.field->SetMaxValue(10);
        shown.field->setText(QStringLiteral("9"));
        const QPoint up = shown.field->arrowCentre(QStyle::SC_SpinBoxUp);
        const QPoint down = shown.field->arrowCentre(QStyle::SC_SpinBoxDown);
        QTest::mouseClick(shown.field, Qt::LeftButton, {}, up);
        QCOMPARE(shown.field->text(), QStringLiteral("10"));
        QTest::mouseClick(shown.field, Qt::LeftButton, {}, up);
        // The second click at the maximum changes nothing, and the click down then gives 9, so no
        // surplus step is kept.
        QCOMPARE(shown.field->text(), QStringLiteral("10"));
        QTest::mouseClick(shown.field, Qt::LeftButton, {}, down);
        QCOMPARE(shown.field->text(), QStringLiteral("9"));
    }

    void leavingTheFieldPullsTheTextToTheNearerBound_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("above") << 10 << "50"
                               << "10";
        QTest::newRow("below") << 10 << "-4"
                               << "0";
        // A value inside the range keeps its spelling here, whereas a step would rewrite it.
        QTest::newRow("inside stays as typed") << 10 << "+05"
                                               << "+05";
        QTest::newRow("unreadable stays") << 10 << "1.5"
                                          << "1.5";
        QTest::newRow("no range") << 0 << "50"
                                  << "50";
    }

    void leavingTheFieldPullsTheTextToTheNearerBound()
    {
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(QString, after);
        FieldWindow shown;
        // hasFocus() is true only in the active window, so without this wait the checks of the
        // focus could fail.
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        shown.field->SetMaxValue(maximum);
        shown.field->setFocus();
        QVERIFY(shown.field->hasFocus());
        shown.field->setText(text);
        // Giving the focus to the other control is what makes the field correct its text;
        // setText() alone leaves "50" standing.
        shown.other->setFocus();
        QVERIFY(!shown.field->hasFocus());
        QCOMPARE(shown.field->text(), after);
    }

    void hidingTheWindowKeepsTheText()
    {
        FieldWindow shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        shown.field->SetMaxValue(10);
        shown.field->setFocus();
        shown.field->setText(QStringLiteral("50"));
        // Hiding the window takes the focus from the field as well, but that must not count as
        // leaving it: "50" stays although the maximum is 10.
        shown.window.hide();
        QCOMPARE(shown.field->text(), QStringLiteral("50"));
    }
};

QTEST_MAIN(SpinEditTest)
#include "tst_search_spinedit.moc"
