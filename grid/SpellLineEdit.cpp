// The cell editor's spelling marks and its context menu.
#include "grid/SpellLineEdit.h"

#include "grid/SpellingPaint.h"
#include "qttext/QtText.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPointer>
#include <QTextCharFormat>

namespace verbalis
{

// Keeps a line editor's misspelled words underlined while its text changes, and offers
// replacements for them. Each textChanged runs updateMarks, which asks the marks for the words and
// stores them in m_marks; showMarks then turns them into text formats, and contextMenuEvent looks
// up the clicked word in the same list. While an input method is composing, m_composing holds the
// drawing back, and inputMethodEvent catches up when composing ends.
SpellLineEdit::SpellLineEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &SpellLineEdit::updateMarks);
}

void SpellLineEdit::setSpelling(SpellingMarks *marks, const QString &source)
{
    m_spelling = marks;
    m_source = source;
    updateMarks();
}

void SpellLineEdit::updateMarks()
{
    const QString shown = text();
    m_marks = m_spelling ? m_spelling->misspelled(u16View(shown), u16View(m_source))
                         : std::vector<MarkedWord>{};
    showMarks();
}

void SpellLineEdit::showMarks()
{
    if (m_composing)
        return;
    // The line editor draws the formats an input method gives, relative to the cursor; an
    // event without text changes nothing else.
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(QColor::fromRgb(SpellingMarkColor));
    QList<QInputMethodEvent::Attribute> attributes;
    const int cursor = cursorPosition();
    for (const MarkedWord &mark : m_marks) {
        // Starts count from the cursor and may be negative: a word at 3 with the cursor at 8 gets
        // -5.
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                   mark.start - cursor, mark.length, wavy);
    }
    QInputMethodEvent event(QString(), attributes);
    QLineEdit::inputMethodEvent(&event);
}

void SpellLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Committed text fires textChanged in here while m_composing is still true, so updateMarks
    // only stores the new marks; the showMarks call below draws them.
    QLineEdit::inputMethodEvent(event);
    const bool composing = !event->preeditString().isEmpty();
    if (m_composing && !composing) {
        m_composing = false;
        showMarks();
    }
    m_composing = composing;
}

void SpellLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QPointer<QMenu> menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int position = cursorPositionAt(event->pos());
    if (const MarkedWord *mark = m_spelling ? markedWordAt(m_marks, position) : nullptr) {
        // A copy, because popup returns at once and m_marks may be replaced while the menu is
        // open.
        const MarkedWord word = *mark;
        addSpellingEntries(*menu, *m_spelling, text().mid(word.start, word.length),
                           {[this, word](const QString &suggestion) {
                                // One step of the editor's own undo, as typing over a selection is.
                                setSelection(word.start, word.length);
                                // The insert fires textChanged, so the marks are asked again
                                // without a call here.
                                insert(suggestion);
                            },
                            [this] {
                                updateMarks();
                                emit spellingChanged();
                            },
                            [this](const QString &text) { emit spellingFailed(text); }});
    }
    menu->popup(event->globalPos());
}

} // namespace verbalis
