// The Suggestions panel below the grid: the current entry's comment and source text, the
// memory's suggestions for it, and a search of the memory (concordance).
#pragma once

#include "memory/MemorySuggestions.h"

#include <QWidget>

#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace verbalis
{

// The memory's source as rich text, the tokens that differ from current's highlighted (those
// outside the longest common run of tokens of the two).
QString highlightedSource(std::u16string_view memorySource, std::u16string_view current);

class MemoryPanel : public QWidget
{
    Q_OBJECT

public:
    explicit MemoryPanel(QWidget *parent = nullptr);

    // A new current entry: its texts shown, the suggestions cleared. An empty source asks for
    // no suggestions.
    void showEntry(const QString &comment, const QString &source);
    // The suggestions for the current entry's source, or a message instead of them; a unit of
    // other regions than the document's languages says which (regionLabel, ServingPairs.h).
    void showSuggestions(const std::vector<Suggestion> &suggestions, std::u16string_view current,
                         const LanguagePair &languages = {});
    void showMessage(const QString &text);
    // A line above the suggestions shown, which stay.
    void showNote(const QString &text);
    const std::vector<Suggestion> &suggestions() const { return m_suggestions; }

    void showConcordance(const std::vector<MemoryUnit> &units);
    void showConcordanceMessage(const QString &text);

    QLabel *lblComment = nullptr, *lblSource = nullptr, *lblMessage = nullptr,
           *lblSearchMessage = nullptr;
    QTreeWidget *lstSuggestions = nullptr, *lstConcordance = nullptr;
    QLineEdit *edtSearch = nullptr;
    QPushButton *btnSearch = nullptr;

signals:
    // The user double-clicked the suggestion at index.
    void suggestionActivated(int index);
    // Enter in the search field, or its button.
    void searchRequested(const QString &text);

private:
    std::vector<Suggestion> m_suggestions;
};

} // namespace verbalis
