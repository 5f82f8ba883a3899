// The fixture of the main window's tests.
#include "MainFormFixture.h"

#include <cerrno>
#include <cstring>

#include "app/settings/IniFile.h"
#include "search/FindUnit.h"
#include "search/GotoUnit.h"

#include <QFile>
#include <QLineEdit>
#include <QtTest>

namespace verbalis::test
{

QStringList defaultSourceText()
{
    QStringList lines;
    for (int i = 0; i < 14; ++i)
        lines << QStringLiteral("Xsource %1").arg(i);
    // The loop has already filled fourteen slots, so these assignments replace lines in place and
    // leave the numbers of the others unchanged.
    lines[3] = QString();
    lines[5] = QStringLiteral("Y");
    lines[11] = QString();
    lines[12] = QStringLiteral("Xhello");
    return lines;
}

QString missingFileMessage()
{
    return QString::fromStdString(std::strerror(ENOENT));
}

QStringList defaultCommentText()
{
    QStringList lines;
    for (int i = 0; i < 14; ++i)
        lines << QStringLiteral("comment %1").arg(i);
    return lines;
}

void MainFormFixture::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_shared<ScriptedDialogs>();
    // Nothing a test does may reach the user's own folders.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
}

void MainFormFixture::cleanup()
{
    delete m_form; // the search dialogs are its children
    // These globals do not notice that the window's destruction took the dialogs with it. Cleared
    // here, they cannot carry a dangling pointer into the next test.
    FindForm = nullptr;
    GotoForm = nullptr;
    // A mismatch returns from cleanup() at once, so the window has to be gone before it. The two
    // pointers below then keep their objects until the next init() replaces them.
    QCOMPARE(m_dialogs->unscripted, 0);
    m_dialogs.reset();
    m_dir.reset();
}

void MainFormFixture::writeDefaultSource()
{
    writeFile(path("English.kvl"), kvl(defaultSourceText()));
    writeFile(path("English.comment"), kvl(defaultCommentText()));
}

TMainForm *MainFormFixture::createForm()
{
    m_form = new TMainForm(MainFormOptions{m_dir->path(), m_dialogs});
    return m_form;
}

TMainForm *MainFormFixture::createEagerForm()
{
    MainFormOptions options{m_dir->path(), m_dialogs};
    options.recoveryQuietMs = 0;
    m_form = new TMainForm(options);
    return m_form;
}

QString MainFormFixture::recoveryPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_form->document().recoveryPath()));
}

void MainFormFixture::showForm()
{
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void MainFormFixture::typeInto(int index, const QString &text, bool finish)
{
    TStrGridW *grid = m_form->Grid;
    const int row = rowOfIndex(*grid, index);
    // A hidden empty line has no row and gives -1. A failure here leaves only this helper; the
    // calling test runs on with the failure recorded.
    QVERIFY(row >= 0);
    grid->setFocus();
    // Model columns count from 0 at Index, so 3 is the destination. ColWidths() numbers the same
    // column 4.
    grid->setCurrentIndex(grid->model()->index(row, 3));
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    // One unit outside 0x20 to 0x7E sends the whole text through insert(), because keyClicks()
    // simulates keys and suits plain ASCII only. "abc" is typed key by key, "a\r\nb" is inserted
    // in one piece.
    bool plain = true;
    for (QChar unit : text)
        plain = plain && unit.unicode() >= 0x20 && unit.unicode() < 0x7F;
    if (plain)
        QTest::keyClicks(editor, text);
    else
        editor->insert(text);
    if (finish) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate ends the edit through a queued call
        QVERIFY(!grid->IsEditing());
    }
}

void MainFormFixture::press(const QKeySequence &keys)
{
    // Without a focused widget the keys go to the window itself, so its shortcuts can still be
    // reached.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_form.data();
    QTest::keySequence(target, keys);
}

QStringList MainFormFixture::rowsShown() const
{
    QStringList rows;
    for (int row = 0; row < m_form->Grid->DataRowCount(); ++row)
        rows << QString::number(m_form->Grid->CellInt(0, row));
    return rows;
}

void MainFormFixture::openDestination(const QString &file, const QStringList &lines)
{
    writeFile(file, kvl(lines));
    // The answer must be queued before the trigger: the dialog is asked while trigger() runs, and
    // an empty queue would count as unscripted.
    m_dialogs->openAnswers << file;
    m_form->miOpen->trigger();
}

QString MainFormFixture::iniValue(const char *section, const char *key) const
{
    const IniFile settings(QFile::encodeName(path("Verbalis.ini")).toStdString());
    return QString::fromStdString(settings.readString(section, key, "<missing>"));
}

} // namespace verbalis::test
