// The Select font dialog: preset to the values in force, colour chosen beside the font.
#include "app/window/SelectFontUnit.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace verbalis;

class TestSelectFont : public QObject
{
    Q_OBJECT

private slots:
    void presetsTheCurrentFontEffectsAndColour();
    void colourButtonChangesOnlyWhenTheColourDialogIsAccepted_data();
    void colourButtonChangesOnlyWhenTheColourDialogIsAccepted();
    void escapeAndEnterInThePickerCloseTheWholeDialog_data();
    void escapeAndEnterInThePickerCloseTheWholeDialog();
};

void TestSelectFont::presetsTheCurrentFontEffectsAndColour()
{
    QFont font("Serif", 13);
    font.setUnderline(true);
    font.setStrikeOut(true);
    TSelectFontForm form({font, QColor(Qt::blue)});
    const FontChoice choice = form.Choice();
    QCOMPARE(choice.font.pointSize(), 13);
    QVERIFY(choice.font.underline());
    QVERIFY(choice.font.strikeOut());
    QCOMPARE(choice.color, QColor(Qt::blue));
    // The picker is part of this dialog, not a window of its own.
    auto *picker = form.findChild<QFontDialog *>("fontPicker");
    QVERIFY(picker);
    QVERIFY(!picker->isWindow());
}

void TestSelectFont::colourButtonChangesOnlyWhenTheColourDialogIsAccepted_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestSelectFont::colourButtonChangesOnlyWhenTheColourDialogIsAccepted()
{
    QFETCH(bool, accept);
    TSelectFontForm form({QFont("Serif", 10), QColor(Qt::black)});
    form.show();
    QColor offered;
    QTimer::singleShot(0, &form, [&] {
        auto *colors = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(colors);
        offered = colors->currentColor();
        colors->setCurrentColor(QColor(Qt::red));
        if (accept)
            colors->accept();
        else
            colors->reject();
    });
    form.findChild<QPushButton *>("btnColor")->click();
    QCOMPARE(offered, QColor(Qt::black));
    QCOMPARE(form.Choice().color, accept ? QColor(Qt::red) : QColor(Qt::black));
}

void TestSelectFont::escapeAndEnterInThePickerCloseTheWholeDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Return is OK") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter is OK") << int(Qt::Key_Enter) << int(QDialog::Accepted);
}

// The key goes to each list and line edit of the picker in turn, as the user's focus would have
// it: the dialog closes with the answer, and the picker never hides itself inside it.
void TestSelectFont::escapeAndEnterInThePickerCloseTheWholeDialog()
{
    QFETCH(int, key);
    QFETCH(int, result);
    const auto inputsOf = [](TSelectFontForm &form) {
        auto *picker = form.findChild<QFontDialog *>("fontPicker");
        QList<QWidget *> inputs;
        for (QListView *list : picker->findChildren<QListView *>())
            inputs << list;
        for (QLineEdit *edit : picker->findChildren<QLineEdit *>())
            inputs << edit;
        inputs.removeIf([&](QWidget *input) { return !input->isVisibleTo(&form); });
        return inputs;
    };
    const QFont initial("Serif", 12); // a size in the picker's list
    int inputCount = 0;
    {
        TSelectFontForm form({initial, QColor(Qt::black)});
        inputCount = int(inputsOf(form).size());
    }
    QVERIFY(inputCount >= 4); // the family, style and size lists and the size field at least
    for (int i = 0; i < inputCount; ++i) {
        TSelectFontForm form({initial, QColor(Qt::black)});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget *input = inputsOf(form).at(i);
        input->setFocus();
        const QString what = input->metaObject()->className() + QString::number(i);
        QTest::keyClick(input, Qt::Key(key));
        QVERIFY2(!form.isVisible(), qPrintable(what));
        QCOMPARE(form.result(), result);
        QVERIFY2(form.findChild<QFontDialog *>("fontPicker")->isVisibleTo(&form), qPrintable(what));
        QCOMPARE(form.Choice().font.pointSize(), 12);
    }
}

QTEST_MAIN(TestSelectFont)
#include "tst_app_selectfont.moc"
