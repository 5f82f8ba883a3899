// The Select font dialog: preset to the values in force, colour chosen beside the font.
#include "app/SelectFontUnit.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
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

QTEST_MAIN(TestSelectFont)
#include "tst_app_selectfont.moc"
