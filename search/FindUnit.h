// The Find dialog: Find from the top, Find next from the row after the grid's current row.
#pragma once

#include "search/core/RowSearch.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace verbalis
{

class SearchTarget;

// Created once and kept hidden between uses; the pattern and the column choices stay as the
// user left them. Find next may run while the dialog is hidden (the main window's F3).
class TFindForm : public QDialog
{
    Q_OBJECT

public:
    TFindForm(SearchTarget *target, QWidget *parent = nullptr);

    // Searches from the row after the grid's current row, without wrapping around.
    void FindNext();
    // The dialog's own Find next button; the menu item is the main window's.
    void SetFindNextEnabled(bool enabled);
    bool FindNextEnabled() const;

public slots:
    void FormShow();
    void btnFindClick();
    void btnFindNextClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The first matching row from firstRow on, or -1.
    int findFrom(int firstRow);
    void showRow(int row);

    SearchTarget *m_target; // not owned
    RowSearch m_search;

    QLabel *m_lblPattern;
    QLineEdit *m_edtPattern;
    QPushButton *m_btnFind;
    QGroupBox *m_grpSearchIn;
    QCheckBox *m_cbComment;
    QCheckBox *m_cbSource;
    QCheckBox *m_cbDestination;
    QPushButton *m_btnCancel;
    QPushButton *m_btnFindNext;
};

} // namespace verbalis
