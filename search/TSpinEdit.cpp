// The integer spin field of the Go-to dialog.
#include "search/TSpinEdit.h"

#include "document/IntegerText.h"
#include "qttext/QtText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cstdint>

namespace verbalis
{

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
}

void TSpinEdit::SetMinValue(int minValue)
{
    m_minValue = minValue;
}

void TSpinEdit::SetMaxValue(int maxValue)
{
    m_maxValue = maxValue;
}

int TSpinEdit::Value() const
{
    const QString current = text();
    return parseInteger(u16View(current), IntegerSyntax{.sign = true, .leadingBlanks = true})
        .value_or(m_minValue);
}

void TSpinEdit::setText(const QString &text)
{
    lineEdit()->setText(text);
}

void TSpinEdit::stepBy(int steps)
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    long long value = static_cast<long long>(Value()) + steps;
    if (rangeApplies())
        value = checkValue(value);
    else
        value = static_cast<int>(static_cast<std::uint32_t>(value)); // wraps as 32-bit
    setText(QString::number(value));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    // The arrows stay usable at the bounds; a step there just writes the bound back.
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        event->accept();
        return;
    case Qt::Key_Down:
        stepBy(-1);
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Only the arrows step; these keys do nothing in the field.
        event->ignore();
        return;
    default:
        break;
    }

    const QString typed = event->text();
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !typed.isEmpty()) {
        for (const QChar character : typed) {
            const bool printable = character.unicode() >= 0x20 && character.unicode() != 0x7F;
            if (printable && !isAcceptedCharacter(character)) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    // Only a move of the focus inside the window counts as leaving the field; switching to
    // another window or hiding this one keeps the text as it is.
    const Qt::FocusReason reason = event->reason();
    if (rangeApplies() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        const int value = Value();
        if (checkValue(value) != value)
            setText(QString::number(checkValue(value)));
    }
    QAbstractSpinBox::focusOutEvent(event);
}

long long TSpinEdit::checkValue(long long value) const
{
    if (!rangeApplies())
        return value;
    if (value < m_minValue)
        return m_minValue;
    if (value > m_maxValue)
        return m_maxValue;
    return value;
}

bool TSpinEdit::isAcceptedCharacter(QChar character) const
{
    if (character.isDigit() && character.unicode() < 0x80)
        return true;
    if (character == u'+' || character == u'-')
        return true;
    return QLocale().decimalPoint().contains(character);
}

} // namespace verbalis
