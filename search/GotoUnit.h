// The Go-to dialog: shows the row of a line number, or of the next shown line after it.
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace verbalis
{

class SearchTarget;
class TSpinEdit;

// Created once and kept hidden between uses; the number field keeps its text.
class TGotoForm : public QDialog
{
    Q_OBJECT

public:
    TGotoForm(SearchTarget *target, QWidget *parent = nullptr);

public slots:
    void FormShow();
    // Selects and flashes the first row whose Index is at least the field's value, then closes.
    void btnGotoClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the key has been dealt with and must go no further.
    bool LineNumberKeyDown(QKeyEvent *event);

    SearchTarget *m_target; // not owned

    QLabel *m_lblLineNumber;
    QPushButton *m_btnGoto;
    TSpinEdit *m_lineNumber;
};

} // namespace verbalis
