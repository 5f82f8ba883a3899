// The main window: its layout, its commands and the settings it keeps.
#include "app/window/MainFormUnit.h"

#include "app/settings/SettingsLocation.h"
#include "app/window/GridSearchTarget.h"
#include "app/window/MemorySession.h"
#include "app/window/PretranslationRun.h"
#include "app/window/SpellingSession.h"
#include "app/window/TerminationSignals.h"
#include "app/window/WindowPlacement.h"
#include "document/CodePage.h"
#include "document/Error.h"
#include "document/GridColumn.h"
#include "document/RecoveryFile.h"
#include "document/UserFolders.h"
#include "grid/DocumentRows.h"
#include "grid/FlashRow.h"
#include "grid/GridFill.h"
#include "grid/TStrGridW.h"
#include "qttext/QtText.h"
#include "search/FindUnit.h"
#include "search/GotoUnit.h"
#include "search/ReplaceUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QSessionManager>
#include <QToolBar>

verbalis::TMainForm *MainForm = nullptr;
verbalis::TGotoForm *GotoForm = nullptr;
verbalis::TFindForm *FindForm = nullptr;

namespace verbalis
{

namespace
{

const char *const DefaultSourceFileName = "English.kvl";
const char *const DefaultFontName = "Arial Unicode MS";
constexpr int IndexColumnWidth = 50;

std::string toNative(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}
QString fromNative(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

QString ApplicationTitle()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    return name.left(1) + name.mid(1).toLower();
}

TMainForm::TMainForm(MainFormOptions options, QWidget *parent)
    : QMainWindow(parent), m_options(std::move(options)), m_dialogs(m_options.dialogs)
{
    if (!m_dialogs)
        m_dialogs = std::make_shared<QtDialogs>();
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = QCoreApplication::applicationDirPath();

    setObjectName("MainForm");
    setWindowTitle(QString::fromLatin1(MainFormCaption));
    setGeometry(145, 360, 1088, 750);
    QFont windowFont(QString::fromLatin1(DefaultFontName));
    windowFont.setPixelSize(13);
    setFont(windowFont);

    Grid = new TStrGridW(this);
    Grid->setObjectName("Grid");
    QFont gridFont("Arial");
    gridFont.setPixelSize(11);
    Grid->setFont(gridFont);
    setCentralWidget(Grid);
    connect(Grid, &TStrGridW::OnChange, this, &TMainForm::GridChange);
    connect(Grid, &TStrGridW::OnColumnClick, this, &TMainForm::GridColumnClick);
    connect(Grid, &TStrGridW::OnEditFailed, this, &TMainForm::ShowErrorBox);

    createActions();
    createWorkflowActions();
    createReviewActions();
    createPretranslateAction();
    createMemoryActions();
    assignShortcuts();
    createMenus();
    createToolBar();
    createStatusBar();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Hiding the grid while it is torn down can still end an open edit, after the document
    // is gone: no edit may reach it then, and the grid must not read the freed lines.
    disconnect(Grid, nullptr, this, nullptr);
    Grid->ClearRows();
    Grid->SetSpellingMarks(nullptr);
    m_documentRows->setSpellingMarks(nullptr);
    // Each part stops listening as it goes, while the document is still there.
    m_spelling.reset();
    m_memory.reset();
    m_session.reset();
    if (m_document)
        m_document->removeListener(this);
}

void TMainForm::createActions()
{
    auto action = [this](QAction *&target, const char *name, const QString &caption,
                         const char *icon, void (TMainForm::*handler)()) {
        target = new QAction(caption, this);
        target->setObjectName(name);
        target->setToolTip(caption);
        target->setStatusTip(caption);
        if (icon)
            target->setIcon(QIcon(QString::fromLatin1(icon)));
        connect(target, &QAction::triggered, this, handler);
    };
    action(miNew, "miNew", "New", ":/images/new.png", &TMainForm::miNewClick);
    action(miOpen, "miOpen", "Open", ":/images/open.png", &TMainForm::miOpenClick);
    action(miSave, "miSave", "Save", ":/images/save.png", &TMainForm::miSaveClick);
    action(miSaveAs, "miSaveAs", "Save As...", nullptr, &TMainForm::miSaveAsClick);
    action(miExit, "miExit", "Exit", nullptr, &TMainForm::miExitClick);
    action(miFind, "miFind", "Find ...", ":/images/find.png", &TMainForm::miFindClick);
    action(miFindnext, "miFindnext", "Find next", nullptr, &TMainForm::miFindnextClick);
    action(miGoto, "miGoto", "Goto ...", ":/images/goto.png", &TMainForm::miGotoClick);
    action(miReplace, "miReplace", "Replace ...", nullptr, &TMainForm::miReplaceClick);
    action(Selectfont1, "Selectfont1", "Select font...", nullptr, &TMainForm::Selectfont1Click);
    action(miShowIndex, "miShowIndex", "Show Index", nullptr, &TMainForm::miShowIndexClick);
    action(ShowEmptyLines, "ShowEmptyLines", "Show Empty Lines", nullptr,
           &TMainForm::ShowEmptyLinesClick);
    tbSave = miSave; // one action: the menu item and the toolbar button are switched as one

    miFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    miFindnext->setShortcut(QKeySequence(Qt::Key_F3));
    miReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    miFindnext->setEnabled(false);
    miShowIndex->setCheckable(true);
    ShowEmptyLines->setCheckable(true);
    // The check marks flip in the handlers, so that running one from code behaves the same.
    for (QAction *checkable : {miShowIndex, ShowEmptyLines}) {
        disconnect(checkable, &QAction::triggered, this, nullptr);
        connect(checkable, &QAction::triggered, this, [this, checkable](bool checked) {
            checkable->setChecked(!checked); // undo Qt's own toggle; the handler flips it
            if (checkable == miShowIndex)
                miShowIndexClick();
            else
                ShowEmptyLinesClick();
        });
    }
}

void TMainForm::assignShortcuts()
{
    // Qt's standard keys, so that they follow the desktop's conventions; where the platform
    // has none for a key (Save As and Quit on some), the usual one.
    auto standard = [](QAction *action, QKeySequence::StandardKey key, QKeySequence usual) {
        const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
        if (keys.isEmpty())
            action->setShortcut(usual);
        else
            action->setShortcuts(keys);
    };
    standard(miNew, QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N));
    standard(miOpen, QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
    standard(miSave, QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
    standard(miSaveAs, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    standard(miExit, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    miGoto->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    miPretranslate->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));

    acSearchMemory = new QAction(QStringLiteral("Search memory"), this);
    acSearchMemory->setObjectName("acSearchMemory");
    acSearchMemory->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(acSearchMemory, &QAction::triggered, this, &TMainForm::acSearchMemoryClick);
    addAction(acSearchMemory);
}

void TMainForm::createMenus()
{
    QMenu *file = menuBar()->addMenu("File");
    file->setObjectName("File1");
    file->addAction(miNew);
    file->addSeparator();
    file->addAction(miOpen);
    file->addAction(miSave);
    file->addAction(miSaveAs);
    file->addSeparator();
    file->addAction(miExit);

    QMenu *edit = menuBar()->addMenu("Edit");
    edit->setObjectName("Edit1");
    edit->addAction(miUndo);
    edit->addAction(miRedo);
    edit->addSeparator();
    edit->addAction(miFind);
    edit->addAction(miFindnext);
    edit->addAction(miReplace);
    edit->addSeparator();
    edit->addAction(miGoto);
    edit->addSeparator();
    edit->addAction(miNextUntranslated);
    edit->addAction(miPreviousUntranslated);
    edit->addAction(miNextProblem);
    edit->addAction(miPreviousProblem);
    edit->addSeparator();
    edit->addAction(miNeedsReview);
    edit->addAction(miCopySource);
    edit->addAction(miPretranslate);
    QMenu *useSuggestion = edit->addMenu("Use Suggestion");
    useSuggestion->setObjectName("miUseSuggestion");
    for (QAction *action : miUseSuggestion)
        useSuggestion->addAction(action);
    edit->addSeparator();
    edit->addAction(Selectfont1);

    QMenu *view = menuBar()->addMenu("View");
    view->setObjectName("View1");
    view->addAction(miShowIndex);
    view->addAction(ShowEmptyLines);
    view->addAction(miUntranslatedOnly);
    view->addAction(miSuggestions);
    miSpellingLanguage = view->addMenu("Spelling Language");
    miSpellingLanguage->setObjectName("miSpellingLanguage");
}

void TMainForm::createToolBar()
{
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(29);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    auto button = [this](QAction *action, const char *name) {
        ToolBar1->addAction(action);
        if (QWidget *widget = ToolBar1->widgetForAction(action))
            widget->setObjectName(name);
    };
    button(miNew, "ToolButton1");
    ToolBar1->addSeparator()->setObjectName("ToolButton2");
    button(miOpen, "ToolButton3");
    button(tbSave, "tbSaveButton");
    ToolBar1->addSeparator()->setObjectName("ToolButton5");
    button(miFind, "ToolButton6");
    button(miGoto, "ToolButton7");
}

QMenu *TMainForm::createPopupMenu()
{
    return nullptr;
}

void TMainForm::FormCreate()
{
    // 1. Settings, read once here; FormShow and FormClose use this copy.
    m_settingsLocation = settingsLocation(toNative(m_options.programFolder), userConfigFolder());
    m_settings = std::make_unique<IniFile>(m_settingsLocation.path);
    m_windowSettings = WindowSettings::read(*m_settings);
    // 2. Nothing is modified yet
    miSave->setEnabled(false);
    // 3. The document and its lists, in the ANSI code page the settings name (else the
    // locale's). The parts that follow it add themselves to its listeners as they are made:
    // the spell check, the memory, the recovery file's keeper, and the window last. They
    // answer the window in their signals, connected here, and ask it only through
    // SessionHost (an edit to end, the save question, the settings, the entries in view, the
    // languages of a save).
    m_document = std::make_unique<Document>(*this, m_windowSettings.codePage);
    m_document->setRecoveryFolder(recoveryFolderIn(userDataFolder()));
    m_documentRows = std::make_unique<DocumentRows>(*m_document);
    createSpelling();
    createMemory();
    m_searchTarget = std::make_unique<GridSearchTarget>(
        *Grid, *miFindnext, [this]() -> const CodePage & { return AnsiCodePage(); },
        [this](const QString &text) { ShowMessage(text); }, *m_document,
        [this](const std::vector<ReplacePreviewEntry> &entries) {
            return m_dialogs->replacePreview(this, entries);
        });
    m_session = std::make_unique<SessionKeeper>(*m_document, *this, m_options.recoveryQuietMs,
                                                m_options.recoveryLongestMs);
    connect(m_session.get(), &SessionKeeper::recoveryFailed, this, &TMainForm::ShowErrorBox);
    connect(m_session.get(), &SessionKeeper::ending, this, &TMainForm::closeNow);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, m_session.get(),
                &SessionKeeper::commitDataRequest, Qt::DirectConnection);
    }
    if (m_options.termination) {
        connect(m_options.termination, &TerminationSignals::received, this,
                [this] { Terminate(); });
    }
    m_document->addListener(this);
    // 4. Window bounds, on a screen
    const WindowSettings &stored = m_windowSettings;
    placeOnScreen(*this, stored.left, stored.top, stored.width, stored.height);
    // 5. Grid font
    QFont gridFont = Grid->font();
    if (!stored.fontName.empty())
        gridFont.setFamily(toQString(stored.fontName));
    gridFont.setPointSize(stored.fontSize);
    Grid->setFont(gridFont);
    // 6. The source file
    std::string sourcePath = stored.sourceLanguageFile;
    if (sourcePath.empty()) {
        QString fallback = QDir(m_options.programFolder).filePath(DefaultSourceFileName);
        if (QFileInfo::exists(fallback)) {
            sourcePath = toNative(QFileInfo(fallback).absoluteFilePath());
        } else if (!terminationPending()) {
            std::optional<QString> chosen =
                m_dialogs->openFile(this, "Select source language file", QString());
            if (!chosen) {
                m_startupCancelled = true;
                return;
            }
            sourcePath = toNative(*chosen);
        }
    }
    m_document->setSourcePath(sourcePath);
    // A signal that came while the window was being made ends the run here, before New can
    // ask a question nobody would answer.
    if (terminationPending())
        return;
    // 7. New, and 8. the Index column, unless New failed
    const bool created = guarded([this] { m_document->newDocument(); });
    if (m_session->terminated())
        return;
    if (created)
        miShowIndexClick();
}

bool TMainForm::terminationPending()
{
    return m_options.termination && m_options.termination->pending();
}

void TMainForm::FormShow()
{
    // All of the frame goes on the screen, also once a window manager has told it later.
    keepFrameOnScreen(*this, x(), y(), width(), height());
    Grid->Columns(CommentColumn).SetWidth(m_windowSettings.commentWidth);
    Grid->Columns(SourceColumn).SetWidth(m_windowSettings.sourceWidth);
    Grid->Columns(DestinationColumn).SetWidth(m_windowSettings.destWidth);
}

bool TMainForm::confirmSaveChanges()
{
    bool mayClose = false;
    guarded([&] { mayClose = m_document->confirmSaveChanges(); });
    return mayClose;
}

void TMainForm::closeNow()
{
    if (m_closing)
        return;
    m_closing = true;
    if (!m_shownOnce)
        FormShow(); // the stored column widths, so that they are written back as read
    FormClose();
}

std::pair<int, int> TMainForm::shownEntries()
{
    const int rows = Grid->DataRowCount();
    if (rows == 0)
        return {0, -1};
    int first = Grid->rowAt(0);
    int last = Grid->rowAt(Grid->viewport()->height() - 1);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = rows - 1;
    return {entryOfRow(first), entryOfRow(last)};
}

bool TMainForm::FormCloseQuery()
{
    endCellEdit();
    if (m_session->changesSettled())
        return true;
    return confirmSaveChanges();
}

void TMainForm::FormClose()
{
    if (m_session) {
        m_session->closing();
        // A No to the save question drops the recovery file now; changes neither saved nor
        // declined (a cancelled Save As) stay in it.
        if (!m_session->terminated())
            guarded([this] { m_document->closeDocument(); });
    }
    if (!m_settings)
        return;
    // What the window used, which the stored values were bounded to.
    WindowSettings used = m_windowSettings;
    used.left = x();
    used.top = y();
    used.width = width();
    used.height = height();
    const QFont gridFont = Grid->font();
    const QString family = gridFont.family();
    used.fontName = std::u16string(u16View(family));
    used.fontSize = gridFont.pointSize();
    if (used.fontSize <= 0)
        used.fontSize = qRound(gridFont.pixelSize() * 72.0 / 96.0);
    used.commentWidth = Grid->ColWidths(CommentColumn + 1);
    used.sourceWidth = Grid->ColWidths(SourceColumn + 1);
    used.destWidth = Grid->ColWidths(DestinationColumn + 1);
    used.sourceLanguageFile = m_document->sourcePath();
    // All ten values in one write. A settings file that cannot be written is reported, but never
    // keeps the window open.
    guarded([&] {
        used.write(*m_settings);
        if (m_settingsLocation.userFolder) {
            const std::string &file = m_settingsLocation.path;
            createFolders(file.substr(0, file.rfind('/')), 0700);
        }
        m_settings->save();
    });
    m_settings.reset();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    FormClose();
    event->accept();
}

bool TMainForm::guarded(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (...) {
        ShowErrorBox(QString::fromStdString(exceptionText(std::current_exception())));
    }
    return false;
}

void TMainForm::ShowErrorBox(const QString &text)
{
    QString shown = text;
    if (!shown.isEmpty() && shown.back() > QChar('.'))
        shown += '.';
    if (m_session && m_session->terminated()) {
        qWarning("%s", qPrintable(shown)); // nobody is there to press OK
        return;
    }
    m_dialogs->error(this, ApplicationTitle(), shown);
}

void TMainForm::endCellEdit()
{
    Grid->EndEdit();
}

void TMainForm::FillGrid()
{
    verbalis::FillGrid(*Grid, *m_documentRows, ShowEmptyLines->isChecked(),
                       miUntranslatedOnly->isChecked());
    GridCurrentChanged();
}

void TMainForm::linesReplaced()
{
    m_memoryEntry = -1; // the memory dropped its lookup: the panel asks anew
    SetFindNextEnabled(false);
    FillGrid();
    updateStatusBar();
}

// File commands

void TMainForm::miNewClick()
{
    endCellEdit();
    guarded([this] { m_document->newDocument(); });
}

void TMainForm::miOpenClick()
{
    endCellEdit();
    guarded([this] { m_document->open(); });
}

void TMainForm::OpenFile(const QString &path)
{
    endCellEdit();
    const std::string file = toNative(QFileInfo(path).absoluteFilePath());
    guarded([&] { m_document->openFile(file); });
}

void TMainForm::miSaveClick()
{
    endCellEdit();
    guarded([this] { m_document->save(); });
}

void TMainForm::miSaveAsClick()
{
    endCellEdit();
    guarded([this] { m_document->saveAs(); });
}

void TMainForm::miExitClick()
{
    close();
}

// Search commands

void TMainForm::miFindClick()
{
    endCellEdit();
    if (FindForm) {
        FindForm->exec();
        activateWindow(); // keyboard shortcuts work at once, also without a window manager
    }
}

void TMainForm::miFindnextClick()
{
    endCellEdit();
    if (FindForm)
        guarded([] { FindForm->FindNext(); });
}

void TMainForm::miReplaceClick()
{
    endCellEdit();
    // Made at its first use and kept, beside the grid, until the window goes.
    if (!m_replaceForm)
        m_replaceForm = new TReplaceForm(m_searchTarget.get(), this);
    m_replaceForm->show();
    m_replaceForm->raise();
    m_replaceForm->activateWindow();
}

void TMainForm::miGotoClick()
{
    endCellEdit();
    if (GotoForm) {
        GotoForm->exec();
        activateWindow();
    }
}

// View commands

void TMainForm::Selectfont1Click()
{
    endCellEdit();
    const FontChoice current{Grid->font(), Grid->FontColor()};
    if (const std::optional<FontChoice> chosen = m_dialogs->fontAndColor(this, current)) {
        Grid->setFont(chosen->font);
        Grid->SetFontColor(chosen->color);
    }
}

void TMainForm::miShowIndexClick()
{
    miShowIndex->setChecked(!miShowIndex->isChecked());
    Grid->Columns(IndexColumn).SetWidth(miShowIndex->isChecked() ? IndexColumnWidth : 0);
    // Off and on again, so that the width is shared out anew even when auto-size was on.
    for (int column : {SourceColumn, DestinationColumn}) {
        Grid->Columns(column).SetAutoSize(false);
        Grid->Columns(column).SetAutoSize(true);
    }
}

void TMainForm::ShowEmptyLinesClick()
{
    endCellEdit();
    ShowEmptyLines->setChecked(!ShowEmptyLines->isChecked());
    guarded([this] { FillGrid(); });
}

void TMainForm::GridColumnClick(int)
{
    setWindowTitle(QString::number(Grid->ColWidths(DestinationColumn + 1)));
}

void TMainForm::GridChange(int, int, const QString &)
{
    // The grid has already written the edit into the document, which made it a step of the
    // history, and the row's colour follows from the lines when it is drawn.
}

// The end of the run

void TMainForm::Terminate()
{
    if (m_session)
        m_session->terminate();
}

void TMainForm::SessionCommitData(bool interactionAllowed)
{
    if (m_session)
        m_session->commitData(interactionAllowed);
}

// DocumentPrompts

bool TMainForm::askSaveChanges()
{
    return m_dialogs->question(this, MessageTitle, "Save changes of Destination Language?");
}

bool TMainForm::askSaveLossy(std::size_t count, int codePage)
{
    return m_dialogs->question(this, MessageTitle,
                               QString("%1 characters cannot be stored in code page %2 and will "
                                       "be replaced. Save anyway?")
                                   .arg(count)
                                   .arg(codePage));
}

std::optional<std::string> TMainForm::chooseDestinationFile(const std::string &initial)
{
    std::optional<QString> chosen =
        m_dialogs->openFile(this, "Select destination source file", fromNative(initial));
    if (!chosen)
        return std::nullopt;
    return toNative(*chosen);
}

std::optional<std::string> TMainForm::chooseSaveAsFile(const std::string &initial)
{
    std::optional<QString> chosen = m_dialogs->saveFile(this, fromNative(initial));
    if (!chosen)
        return std::nullopt;
    return toNative(*chosen);
}

bool TMainForm::askRestoreRecovery(std::chrono::system_clock::time_point savedAt)
{
    const auto msecs =
        std::chrono::duration_cast<std::chrono::milliseconds>(savedAt.time_since_epoch());
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(msecs.count());
    return m_dialogs->question(this, MessageTitle,
                               QStringLiteral("Restore unsaved changes from %1?")
                                   .arg(QLocale().toString(when, QLocale::ShortFormat)));
}

void TMainForm::reportRecoveryProblem(const std::string &path, RecoveryFileStatus problem)
{
    const QString file = fromNative(path);
    QString text;
    switch (problem) {
    case RecoveryFileStatus::Missing:
    case RecoveryFileStatus::Found:
    case RecoveryFileStatus::Damaged:
        text = QStringLiteral("The recovery file \"%1\" is damaged.").arg(file);
        break;
    case RecoveryFileStatus::Unreadable:
        text = QStringLiteral("The recovery file \"%1\" cannot be read.").arg(file);
        break;
    case RecoveryFileStatus::NotRegular:
        text = QStringLiteral("The recovery file \"%1\" is not a regular file.").arg(file);
        break;
    case RecoveryFileStatus::TooLarge:
        text = QStringLiteral("The recovery file \"%1\" is larger than this document's "
                              "changes can be.")
                   .arg(file);
        break;
    case RecoveryFileStatus::ForeignOwner:
        text = QStringLiteral("The recovery file \"%1\" belongs to another user.").arg(file);
        break;
    }
    m_dialogs->message(this, MessageTitle,
                       text + QStringLiteral(" Its changes were not restored."));
}

void TMainForm::SetFindNextEnabled(bool enabled)
{
    miFindnext->setEnabled(enabled);
    if (FindForm)
        FindForm->SetFindNextEnabled(enabled);
}

// Search

SearchTarget &TMainForm::searchTarget()
{
    return *m_searchTarget;
}

const CodePage &TMainForm::AnsiCodePage()
{
    const CodePage *codePage = CodePage::find(m_document->codePage());
    return codePage ? *codePage : *CodePage::find(1252);
}

void TMainForm::ShowMessage(const QString &text)
{
    m_dialogs->message(this, MessageTitle, text);
}

} // namespace verbalis
