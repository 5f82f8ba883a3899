// The Pre-translate dialog: the lowest score a memory match may have to fill an entry.
#pragma once

#include <QDialog>

class QSpinBox;

namespace verbalis
{

class TPretranslateForm : public QDialog
{
    Q_OBJECT

public:
    // Scores from MinimumScore to 100; below 100 the entries filled need review.
    static constexpr int MinimumScore = 60;
    static constexpr int DefaultScore = 100;

    explicit TPretranslateForm(QWidget *parent = nullptr);

    int MinScore() const;

private:
    QSpinBox *m_seMinScore = nullptr;
};

} // namespace verbalis
