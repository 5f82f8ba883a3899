// The Pre-translate dialog: a score field and a check box above OK and Cancel.
#include "app/window/PretranslateUnit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace verbalis
{

// Builds the dialog once, in the constructor, and keeps the user's choice nowhere but in the spin
// box and the check box. MinScore and ReviewExact read those widgets directly, so they also answer
// after the dialog has closed, as long as the object exists.
TPretranslateForm::TPretranslateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName("PretranslateForm");
    setWindowTitle("Pre-translate");

    auto *explanation = new QLabel("Fills every untranslated entry without text from the "
                                   "translation memory. A match of 100 counts as translated, "
                                   "unless other matches of 100 translate it otherwise; a "
                                   "lesser one is marked as needing review.",
                                   this);
    explanation->setWordWrap(true);

    m_seMinScore = new QSpinBox(this);
    m_seMinScore->setObjectName("seMinScore");
    // Set before the value: a new spin box ends at 99, so a DefaultScore of 100 set first would be
    // cut to 99.
    m_seMinScore->setRange(MinimumScore, 100);
    m_seMinScore->setValue(DefaultScore);

    m_cbReviewExact = new QCheckBox("Mark &exact matches as needing review too", this);
    m_cbReviewExact->setObjectName("cbReviewExact");

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter in the score field then accepts the dialog.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *fields = new QFormLayout;
    // The form layout makes the field the label's buddy, so Alt+M moves to it.
    fields->addRow("&Minimum score:", m_seMinScore);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(fields);
    layout->addWidget(m_cbReviewExact);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

int TPretranslateForm::MinScore() const
{
    // Within 60 to 100 even while a number is being typed, since the spin box holds its value to
    // the range.
    return m_seMinScore->value();
}

bool TPretranslateForm::ReviewExact() const
{
    return m_cbReviewExact->isChecked();
}

} // namespace verbalis
