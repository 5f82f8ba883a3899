// The platform's Yes/No question: only its buttons answer it, so that the save question never
// loses the work to Escape or the box's close button.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormDialogs.h"
#include "app/window/MainFormUnit.h"
#include "qttext/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

class TestSaveQuestion : public MainFormFixture
{
    Q_OBJECT

private slots:
    void escapeAndTheCloseButtonLeaveTheWorkAlone();
};

void TestSaveQuestion::escapeAndTheCloseButtonLeaveTheWorkAlone()
{
    writeDefaultSource();
    m_form = new TMainForm(MainFormOptions{m_dir->path(), std::make_shared<QtDialogs>()});
    showForm();
    typeInto(12, "abc");
    const QString typed = toQString(m_form->document().destLines().line(12));
    QVERIFY(m_form->document().modified());

    bool asked = false;
    QTimer::singleShot(0, m_form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Save changes of Destination Language?"));
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(box->isVisible());
        box->close();
        QApplication::processEvents();
        QVERIFY(box->isVisible());
        // Still asking, and the document as it was.
        QVERIFY(m_form->document().modified());
        QCOMPARE(toQString(m_form->document().destLines().line(12)), typed);
        asked = true;
        box->button(QMessageBox::No)->click();
    });
    m_form->miNew->trigger();
    QVERIFY(asked);
    QVERIFY(!m_form->document().modified()); // No, clicked, answered it
}

QTEST_MAIN(TestSaveQuestion)
#include "tst_app_savequestion.moc"
