// The Replace dialog: finds and replaces in the Destination Language cells of the rows shown.
#pragma once

#include "search/ReplaceTarget.h"
#include "search/TextReplace.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace verbalis
{

// Stays open beside the grid (not modal) until Close; the texts and options stay as the user
// left them. Only the Destination Language cells are searched, each from after its marker.
class TReplaceForm : public QDialog
{
    Q_OBJECT

public:
    TReplaceForm(ReplaceTarget *target, QWidget *parent = nullptr);

    // The row and place of the match Find next last showed; row -1 for none.
    int MatchRow() const { return m_match.row; }
    TextSpan MatchSpan() const { return m_match.span; }

public slots:
    void FormShow();
    void btnFindNextClick();
    void btnReplaceClick();
    void btnReplaceAllClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Match {
        int row = -1;
        std::uint64_t revision = 0; // the row's, when the match was found
        TextSpan span;
    };

    TextReplacer makeReplacer() const;
    // Checks the texts and options as they are typed: an invalid search disables the buttons
    // and says why.
    void updateState();
    // The match shown last, when its row is still current and unchanged.
    bool matchIsCurrent();
    // Searches from row's position from on, then the rows after it and from the top around to
    // row; shows the match or "Nothing found!".
    void findFrom(const TextReplacer &replacer, int row, qsizetype from);
    std::u16string_view destinationText(int row);
    // Stores texts; a failure is shown in the dialog and leaves the lines as they were.
    bool store(const std::vector<RowText> &texts);
    void showStatus(const QString &text, bool isError = false);

    ReplaceTarget *m_target; // not owned
    Match m_match;

    QLabel *m_lblFindWhat;
    QLineEdit *m_edtFindWhat;
    QLabel *m_lblReplaceWith;
    QLineEdit *m_edtReplaceWith;
    QCheckBox *m_cbMatchCase;
    QCheckBox *m_cbWholeWords;
    QCheckBox *m_cbRegularExpression;
    QLabel *m_lblStatus;
    QPushButton *m_btnFindNext;
    QPushButton *m_btnReplace;
    QPushButton *m_btnReplaceAll;
    QPushButton *m_btnClose;
};

} // namespace verbalis
