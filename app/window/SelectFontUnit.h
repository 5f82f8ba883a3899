// The Select font dialog: the standard font choice with its effects, and the text colour.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

namespace verbalis
{

// The grid's font (underline and strike-out included) and the text colour of rows without a
// colour of their own.
struct FontChoice {
    QFont font;
    QColor color;
};

// The platform's font dialog has no colour, so this dialog puts the standard font picker and a
// colour button together, both preset to the current values.
class TSelectFontForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectFontForm(const FontChoice &initial, QWidget *parent = nullptr);

    FontChoice Choice() const;
    void SetColor(const QColor &color);

private slots:
    void btnColorClick();

private:
    QFontDialog *m_fontPicker = nullptr;
    QPushButton *m_btnColor = nullptr;
    QColor m_color;
};

} // namespace verbalis
