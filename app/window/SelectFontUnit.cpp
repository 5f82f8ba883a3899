// The Select font dialog: the standard font picker above a colour button.
#include "app/window/SelectFontUnit.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace verbalis
{

namespace
{

// The standard picker as part of another dialog. A QFontDialog is a dialog of its own: Escape
// would reject it and Enter in its lists accept it, either hiding it inside ours. Its keys go on
// to the dialog around it (Escape cancels, Enter presses the default button), and whatever else
// would end the picker ends that dialog instead.
class EmbeddedFontPicker : public QFontDialog
{
public:
    EmbeddedFontPicker(const QFont &initial, QDialog *owner)
        : QFontDialog(initial, owner), m_owner(owner)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override { event->ignore(); }

    void done(int result) override
    {
        if (result == QDialog::Accepted)
            m_owner->accept();
        else
            m_owner->reject();
    }

private:
    QDialog *m_owner;
};

} // namespace

TSelectFontForm::TSelectFontForm(const FontChoice &initial, QWidget *parent) : QDialog(parent)
{
    setObjectName("SelectFontForm");
    setWindowTitle("Font");

    // The standard picker, used as a widget inside this dialog; its effects group offers
    // underline and strike-out.
    m_fontPicker = new EmbeddedFontPicker(initial.font, this);
    m_fontPicker->setObjectName("fontPicker");
    m_fontPicker->setWindowFlags(Qt::Widget);
    m_fontPicker->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);

    auto *colorLabel = new QLabel("Color:", this);
    m_btnColor = new QPushButton(this);
    m_btnColor->setObjectName("btnColor");
    m_btnColor->setIconSize(QSize(48, 14));
    colorLabel->setBuddy(m_btnColor);
    connect(m_btnColor, &QPushButton::clicked, this, &TSelectFontForm::btnColorClick);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Set here, because the button box leaves the default to the picker's own hidden OK.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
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
    if (chosen.isValid())
        SetColor(chosen);
}

} // namespace verbalis
