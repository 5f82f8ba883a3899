// The Select font dialog: the standard font picker above a colour button.
#include "app/SelectFontUnit.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace verbalis
{

// Builds a modal-style dialog around an embedded font picker and a colour button, and hands both
// choices back as one FontChoice. The picker itself holds the current font, while the colour lives
// in m_color and changes through SetColor alone, which keeps the button's swatch in step. Choice
// can be read at any time; whether it counts depends on the dialog's accept or reject.
TSelectFontForm::TSelectFontForm(const FontChoice &initial, QWidget *parent) : QDialog(parent)
{
    setObjectName("SelectFontForm");
    setWindowTitle("Font");

    // The standard picker, used as a widget inside this dialog; its effects group offers
    // underline and strike-out.
    m_fontPicker = new QFontDialog(initial.font, this);
    m_fontPicker->setObjectName("fontPicker");
    // A QFontDialog is a window by default even with a parent; this flag makes it lie in the
    // layout.
    m_fontPicker->setWindowFlags(Qt::Widget);
    // Without NoButtons the picker would show its own OK and Cancel beside this dialog's. A native
    // dialog could not be embedded.
    m_fontPicker->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);

    auto *colorLabel = new QLabel("Color:", this);
    m_btnColor = new QPushButton(this);
    m_btnColor->setObjectName("btnColor");
    m_btnColor->setIconSize(QSize(48, 14));
    colorLabel->setBuddy(m_btnColor);
    connect(m_btnColor, &QPushButton::clicked, this, &TSelectFontForm::btnColorClick);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_btnColor);
    colorRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fontPicker);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    // Comes after the button is made, because SetColor draws on it.
    SetColor(initial.color);
}

FontChoice TSelectFontForm::Choice() const
{
    return {m_fontPicker->currentFont(), m_color};
}

void TSelectFontForm::SetColor(const QColor &color)
{
    m_color = color;
    QPixmap swatch(m_btnColor->iconSize());
    swatch.fill(color);
    m_btnColor->setIcon(QIcon(swatch));
    m_btnColor->setToolTip(color.name());
}

void TSelectFontForm::btnColorClick()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, "Color");
    // Cancelling the colour dialog returns an invalid colour, which leaves the old one in place.
    if (chosen.isValid())
        SetColor(chosen);
}

} // namespace verbalis
