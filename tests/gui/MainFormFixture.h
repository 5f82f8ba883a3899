// The fixture of the main window's tests: a temporary program folder with scripted dialogs,
// the window made in it, and the steps the tests share (language files, typing, opening).
#pragma once

#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace verbalis::test
{

// Fourteen source lines, marker X: line 3 and 11 empty, line 5 the marker alone, line 12 Xhello.
// Without empty lines the grid shows 11 rows, and the row of line 12 is row 9.
QStringList defaultSourceText();
// "comment 0" to "comment 13".
QStringList defaultCommentText();
// The system's text for a missing file, in the language the program runs in.
QString missingFileMessage();

// A test class derives from this one; Qt Test runs init() and cleanup() around each of its test
// functions. Every test gets a fresh program folder (m_dir), in which the settings file and the
// default source live, and fresh scripted dialogs (m_dialogs); XDG_CONFIG_HOME and XDG_DATA_HOME
// point into the folder, so nothing reaches the user's own. cleanup() deletes the window and
// fails the test when a dialog was shown that the test did not script.
class MainFormFixture : public QObject
{
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    // A file in the program folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // English.kvl and English.comment in the program folder: defaultSourceText() and
    // defaultCommentText().
    void writeDefaultSource();
    // The window, made as the program makes it, over the program folder.
    TMainForm *createForm();
    // A window whose recovery file is written as soon as the event loop runs after an edit.
    TMainForm *createEagerForm();
    // The window's recovery file for its document.
    QString recoveryPath() const;
    // Shows the window and waits until it is active.
    void showForm();
    // Opens the Destination Language cell of the row with the given Index and types into it;
    // finish: presses Enter and checks that the edit ended.
    void typeInto(int index, const QString &text, bool finish = true);
    // Keys as the user presses them, to whatever has the focus: shortcuts included.
    void press(const QKeySequence &keys);
    // The Index of every row the grid shows, in order.
    QStringList rowsShown() const;
    // Writes lines as a language file and opens it through File > Open.
    void openDestination(const QString &file, const QStringList &lines);
    // A value of the program folder's "Verbalis.ini" as it is on disk; "<missing>" without one.
    QString iniValue(const char *section, const char *key) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    QPointer<TMainForm> m_form;
};

} // namespace verbalis::test
