// Labels that grow to fit their text, as the dialogs' labels always did, whatever font the
// system substitutes for the designed one.
#pragma once

#include <QDialog>
#include <QLabel>

namespace verbalis {

// Widens label to its text where the design width is too narrow, and the dialog with it so the
// label stays inside by the margin it had on the left.
inline void fitLabelToText(QLabel *label, QDialog *dialog)
{
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()),
                  std::max(label->height(), needed.height()));
    const int right = label->geometry().right() + 1 + label->x();
    if (right > dialog->width())
        dialog->setFixedWidth(right);
}

} // namespace verbalis
