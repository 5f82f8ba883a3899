// The Go-to dialog and its action over the grid's Index column.
#include "search/GotoUnit.h"

#include "search/DialogLayout.h"

#include "search/SearchTarget.h"
#include "search/TSpinEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace verbalis
{

TGotoForm::TGotoForm(SearchTarget *target, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_target(target)
{
    setUpFixedDialog(this, "GotoForm", "Goto", {209, 65}, "MS Sans Serif", 11);

    m_lblLineNumber = new QLabel(QStringLiteral("Enter the line number you want to  jump:"), this);
    m_lblLineNumber->setObjectName(QStringLiteral("Label1"));
    m_lblLineNumber->setGeometry(8, 8, 189, 13);
    m_lblLineNumber->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fitLabelToText(m_lblLineNumber, this);

    m_btnGoto = new QPushButton(QStringLiteral("Goto"), this);
    m_btnGoto->setObjectName(QStringLiteral("btnGoto"));
    m_btnGoto->setGeometry(120, 32, 75, 25);
    m_btnGoto->setDefault(true);

    m_lineNumber = new TSpinEdit(this);
    m_lineNumber->setObjectName(QStringLiteral("LineNumber"));
    m_lineNumber->setGeometry(24, 32, 81, 22);
    m_lineNumber->installEventFilter(this);
    m_lblLineNumber->setBuddy(m_lineNumber);

    setTabOrder(m_btnGoto, m_lineNumber);

    connect(m_btnGoto, &QPushButton::clicked, this, &TGotoForm::btnGotoClick);
}

void TGotoForm::showEvent(QShowEvent *event)
{
    // Centred over the main window at every showing, not only the first.
    setAttribute(Qt::WA_Moved, false);
    QDialog::showEvent(event);
    FormShow();
}

void TGotoForm::FormShow()
{
    // An empty grid has no last row; the field then has no range at all.
    const int rowCount = m_target->DataRowCount();
    m_lineNumber->SetMaxValue(rowCount > 0 ? m_target->CellInt(IndexColumn, rowCount - 1) : 0);
    m_lineNumber->selectAll();
    m_lineNumber->setFocus();
}

void TGotoForm::btnGotoClick()
{
    setResult(QDialog::Accepted);
    const int line = m_lineNumber->Value();
    const int row = m_target->RowOfLine(line);
    if (row >= 0) {
        m_target->SelectDataRow(row);
        m_target->FlashRow(row);
    }
    done(QDialog::Accepted);
}

bool TGotoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineNumber && event->type() == QEvent::KeyPress)
        return LineNumberKeyDown(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

bool TGotoForm::LineNumberKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Taken here, the key never reaches the default button: one Enter, one jump.
    event->accept();
    btnGotoClick();
    return true;
}

} // namespace verbalis
