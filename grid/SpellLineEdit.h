// The Destination Language cell's editor: a line editor that marks misspelled words as the
// text changes and offers suggestions for them on a right click.
#pragma once

#include "grid/SpellingMenu.h"

#include <QLineEdit>

#include <vector>

namespace verbalis
{

class SpellLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SpellLineEdit(QWidget *parent = nullptr);

    // The marks to ask (not owned; nullptr: nothing is marked) and the entry's source text,
    // whose words are never marked.
    void setSpelling(SpellingMarks *marks, const QString &source);
    // Asks the marks again for the text as it is.
    void updateMarks();
    const std::vector<MarkedWord> &marks() const { return m_marks; }

signals:
    // Add to Dictionary failed.
    void spellingFailed(const QString &text);
    // Ignore or Add to Dictionary changed what is marked, here and elsewhere.
    void spellingChanged();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void showMarks();

    SpellingMarks *m_spelling = nullptr; // not owned
    QString m_source;
    std::vector<MarkedWord> m_marks;
    // An input method is composing: its text must not be disturbed.
    bool m_composing = false;
};

} // namespace verbalis
