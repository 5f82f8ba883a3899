// The window's keys: each reaches the one item it names, no two items share one, and pressed
// to the window they run their commands.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/MemoryPanel.h"
#include "grid/TStrGridW.h"
#include "search/GotoUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

class TestKeys : public MainFormFixture
{
    Q_OBJECT

private slots:
    void eachKeyNamesItsItem_data();
    void eachKeyNamesItsItem();
    void noTwoActionsShareAKey();
    void pressedKeysRunTheirCommands();
};

namespace
{

// The window's actions that answer keys.
QList<QAction *> actionsOf(TMainForm *form, const QKeySequence &keys)
{
    QList<QAction *> found;
    for (QAction *action : form->findChildren<QAction *>())
        if (action->shortcuts().contains(keys))
            found << action;
    return found;
}

} // namespace

void TestKeys::eachKeyNamesItsItem_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("item");
    const auto row = [](const char *keys, const char *item) {
        QTest::newRow(keys) << QKeySequence(QString::fromLatin1(keys)) << QString::fromLatin1(item);
    };
    row("Ctrl+N", "miNew");
    row("Ctrl+O", "miOpen");
    row("Ctrl+S", "miSave");
    row("Ctrl+Shift+S", "miSaveAs");
    row("Ctrl+Q", "miExit");
    row("Ctrl+G", "miGoto");
    row("Ctrl+Shift+P", "miPretranslate");
    row("Ctrl+Shift+F", "acSearchMemory");
    // The keys that were there before stay where they were.
    row("Ctrl+F", "miFind");
    row("F3", "miFindnext");
    row("Ctrl+H", "miReplace");
    row("F8", "miNextProblem");
    row("Shift+F8", "miPreviousProblem");
    row("Ctrl+J", "miNextUntranslated");
    row("Ctrl+Shift+J", "miPreviousUntranslated");
    row("Ctrl+U", "miNeedsReview");
    row("Ctrl+B", "miCopySource");
    row("Ctrl+Shift+U", "miUntranslatedOnly");
    row("Ctrl+Z", "miUndo");
    row("Ctrl+Y", "miRedo");
    row("Ctrl+Shift+Z", "miRedo");
    row("Ctrl+1", "miUseSuggestion1");
    row("Ctrl+5", "miUseSuggestion5");
}

void TestKeys::eachKeyNamesItsItem()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, item);
    writeDefaultSource();
    createForm();
    const QList<QAction *> found = actionsOf(m_form, keys);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.front()->objectName(), item);
    // Reachable: in a menu or on the window itself, so that the key works wherever the focus is.
    QVERIFY(!found.front()->associatedObjects().isEmpty());
}

void TestKeys::noTwoActionsShareAKey()
{
    writeDefaultSource();
    createForm();
    QHash<QKeySequence, QString> owner;
    for (QAction *action : m_form->findChildren<QAction *>()) {
        for (const QKeySequence &keys : action->shortcuts()) {
            const QString text = keys.toString();
            QVERIFY2(!owner.contains(keys), qPrintable(text + " is taken twice: " + owner[keys] +
                                                       ", " + action->objectName()));
            owner.insert(keys, action->objectName());
        }
    }
}

void TestKeys::pressedKeysRunTheirCommands()
{
    writeDefaultSource();
    createForm();
    GotoForm = new TGotoForm(&m_form->searchTarget(), m_form);
    showForm();
    TStrGridW *grid = m_form->Grid;
    grid->setFocus();

    // Ctrl+G shows the Go to dialog.
    bool gotoShown = false;
    QTimer::singleShot(0, this, [&] {
        gotoShown = GotoForm->isVisible();
        GotoForm->reject();
    });
    press(QKeySequence(Qt::CTRL | Qt::Key_G));
    QVERIFY(gotoShown);
    QVERIFY(m_dialogs->log.isEmpty());

    // Ctrl+Shift+P asks for Pre-translate's score (cancelled here).
    m_form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_form.data());
    grid->setFocus();
    m_dialogs->scoreAnswers << std::nullopt;
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    QCOMPARE(m_dialogs->log, QStringList({"pretranslateMinScore"}));

    // Ctrl+Shift+F puts the focus into the memory search, showing the panel when it is hidden.
    QLineEdit *search = m_form->SuggestionsPanel->edtSearch;
    m_form->miSuggestions->trigger();
    QVERIFY(!search->isVisible());
    grid->setFocus();
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    QVERIFY(search->isVisible());
    QVERIFY(m_form->miSuggestions->isChecked());
    QCOMPARE(QApplication::focusWidget(), search);
}

QTEST_MAIN(TestKeys)
#include "tst_app_keys.moc"
