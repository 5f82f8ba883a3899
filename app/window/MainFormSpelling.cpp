// The main window's spelling: the session over the document, View > Spelling Language and the
// status bar's notice.
#include "app/window/MainFormUnit.h"

#include "app/window/SpellingSession.h"
#include "grid/DocumentRows.h"
#include "grid/TStrGridW.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStatusBar>

namespace verbalis
{

namespace
{

// How long the status bar shows a spelling notice.
constexpr int NoticeMs = 10000;

} // namespace

// Needs the document, its rows, the grid and the Spelling Language menu, so FormCreate calls it
// after createMenus and after making m_documentRows.
void TMainForm::createSpelling()
{
    m_spelling = std::make_unique<SpellingSession>(*m_document, *this);
    connect(m_spelling.get(), &SpellingSession::marksChanged, this,
            [this](const std::vector<int> &entries) {
                // An empty list stands for all rows: the whole grid is told and the loop below has
                // nothing to do.
                if (entries.empty())
                    Grid->SpellingChanged();
                for (int entry : entries) {
                    // An entry the grid shows no row for gives a negative row and is passed over.
                    if (const int row = rowOfEntry(entry); row >= 0)
                        Grid->SpellingChangedInRow(row);
                }
                updateProgress();
            });
    connect(m_spelling.get(), &SpellingSession::problemsChanged, this, [this] {
        updateProgress();
        Grid->viewport()->update(); // the Index cells' problem signs
    });
    connect(m_spelling.get(), &SpellingSession::noticeChanged, this,
            [this](const QString &text) { statusBar()->showMessage(text, NoticeMs); });
    // The rows and the grid are both handed the session's bare pointer; the destructor sets both
    // to null before it resets m_spelling.
    m_documentRows->setSpellingMarks(m_spelling.get());
    Grid->SetSpellingMarks(m_spelling.get());
    connect(Grid, &TStrGridW::OnSpellingFailed, this, &TMainForm::ShowErrorBox);
    // Filled anew at each opening, so the list and its check mark follow the dictionaries
    // installed and the one active at that moment.
    connect(miSpellingLanguage, &QMenu::aboutToShow, this, &TMainForm::fillSpellingMenu);
    fillSpellingMenu();
}

void TMainForm::fillSpellingMenu()
{
    miSpellingLanguage->clear();
    // The choices are children of the group, not of the menu, so clear() only takes them out and
    // deleting the group is what frees them.
    delete m_spellingChoices;
    m_spellingChoices = new QActionGroup(miSpellingLanguage);
    const std::string active = m_spelling->activeDictionary();
    auto choice = [this, &active](const std::string &name) {
        auto *action = new QAction(QString::fromStdString(name), m_spellingChoices);
        action->setObjectName(QStringLiteral("spellingLanguage_") + QString::fromStdString(name));
        action->setCheckable(true);
        // With no active dictionary the NoSpellingLanguage item gets the check mark, so the menu
        // shows a state also when spelling is off.
        action->setChecked(active.empty() ? name == NoSpellingLanguage : name == active);
        // The name is captured by copy because the action outlives this call; active is only used
        // while the menu is being filled.
        connect(action, &QAction::triggered, this, [this, name] {
            endCellEdit();
            m_spelling->choose(name);
        });
        miSpellingLanguage->addAction(action);
    };
    choice(NoSpellingLanguage);
    miSpellingLanguage->addSeparator();
    for (const Dictionary &dictionary : m_spelling->installedDictionaries())
        choice(dictionary.name);
}

} // namespace verbalis
