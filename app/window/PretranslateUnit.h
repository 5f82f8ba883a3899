// The Pre-translate dialog: the lowest score a memory match may have to fill an entry, and
// whether exact matches are filled for review too.
#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace verbalis
{

struct PretranslateChoice {
    int minScore = 100;
    bool reviewExact = false;
};

class TPretranslateForm : public QDialog
{
    Q_OBJECT

public:
    // Scores from MinimumScore to 100; below 100 the entries filled need review.
    static constexpr int MinimumScore = 60;
    static constexpr int DefaultScore = 100;

    explicit TPretranslateForm(QWidget *parent = nullptr);

    int MinScore() const;
    bool ReviewExact() const;

private:
    QSpinBox *m_seMinScore = nullptr;
    QCheckBox *m_cbReviewExact = nullptr;
};

} // namespace verbalis
