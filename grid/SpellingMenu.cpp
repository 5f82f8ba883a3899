// The spelling entries of a context menu.
#include "grid/SpellingMenu.h"

#include "document/Error.h"
#include "qttext/QtText.h"

#include <QAction>
#include <QMenu>

namespace verbalis
{

// Builds the spelling entries first as a list in display order, then inserts them as a block ahead
// of what the menu held. The entries run after this function has returned, so they hold copies of
// the word and the callbacks but only a reference to marks, which must outlive the menu.
void addSpellingEntries(QMenu &menu, SpellingMarks &marks, const QString &word,
                        const SpellingMenuActions &actions)
{
    QAction *first = menu.actions().isEmpty() ? nullptr : menu.actions().front();
    QList<QAction *> entries;
    auto entry = [&](const QString &caption, const char *name, std::function<void()> run) {
        // The menu owns the action, so it goes when the menu does.
        auto *action = new QAction(caption, &menu);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, &menu, std::move(run));
        entries << action;
        return action;
    };
    const std::u16string text(u16View(word));
    const std::vector<std::u16string> suggestions = marks.suggestions(text);
    for (const std::u16string &suggestion : suggestions) {
        const QString replacement = toQString(suggestion);
        entry(replacement, "spellingSuggestion",
              [actions, replacement] { actions.replace(replacement); });
    }
    if (suggestions.empty())
        entry("(no suggestions)", "spellingNoSuggestions", [] {})->setEnabled(false);
    // A null entry stands for a separator in the insertion loop below.
    entries << nullptr;
    entry("Ignore", "spellingIgnore", [&marks, text, actions] {
        marks.ignore(text);
        actions.marksChanged();
    });
    entry("Add to Dictionary", "spellingAdd", [&marks, text, actions] {
        try {
            marks.addToDictionary(text);
        } catch (const Error &error) {
            // A failed add leaves the marks as they were, so marksChanged is not called.
            actions.failed(QString::fromStdString(error.text()));
            return;
        }
        actions.marksChanged();
    });
    if (first)
        entries << nullptr;
    // Inserting each entry before the same action keeps the list's order; with first null, Qt
    // appends instead.
    for (QAction *action : entries) {
        if (action)
            menu.insertAction(first, action);
        else
            menu.insertSeparator(first);
    }
}

} // namespace verbalis
