// The Find dialog and the Find and Find next actions over the grid's cells.
#include "search/FindUnit.h"

#include "search/DialogLayout.h"

#include "search/SearchTarget.h"
#include "search/core/TextMatch.h"

#include "qttext/QtText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace verbalis
{

namespace
{

// The grid as the row search reads it.
class TargetRows : public RowSource
{
public:
    // Holds a reference only, so the target must outlive the adapter; findFrom builds one on the
    // stack for each search.
    explicit TargetRows(SearchTarget &target) : m_target(target) {}

    int rowCount() override { return m_target.DataRowCount(); }
    std::u16string_view cellText(int column, int row) override
    {
        return m_target.CellText(column, row);
    }
    std::uint64_t rowRevision(int row) override { return m_target.RowRevision(row); }

private:
    SearchTarget &m_target;
};

} // namespace

TFindForm::TFindForm(SearchTarget *target, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_target(target)
{
    setUpFixedDialog(this, "FindForm", "FindForm", {317, 245}, "Arial Unicode MS", 15);

    m_lblPattern = makeControl<QLabel>(this, "Label1", {8, 28, 63, 20});
    m_lblPattern->setText(QStringLiteral("Find what"));
    m_lblPattern->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label starts at x 8, so with equal margins it needs its width plus 16; only a text wider
    // than 301 would push the dialog beyond its 317.
    fitLabelToText(m_lblPattern, this);

    m_edtPattern = makeControl<QLineEdit>(this, "edtPattern", {88, 24, 217, 28});
    m_lblPattern->setBuddy(m_edtPattern);

    m_btnFind = makeControl<QPushButton>(this, "btnFind", {16, 208, 91, 25});
    m_btnFind->setText(QStringLiteral("Find"));
    m_btnFind->setDefault(true);

    m_grpSearchIn = makeControl<QGroupBox>(this, "GroupBox1", {8, 72, 297, 121});
    m_grpSearchIn->setTitle(QStringLiteral("Search in"));
    // The boxes are children of the group box and placed relative to it: (16, 32) here is (24,
    // 104) in the dialog.
    m_cbComment = makeControl<QCheckBox>(m_grpSearchIn, "cbComment", {16, 32, 97, 17});
    m_cbComment->setText(QStringLiteral("Comment"));
    m_cbSource = makeControl<QCheckBox>(m_grpSearchIn, "cbSource", {16, 56, 265, 17});
    m_cbSource->setText(QStringLiteral("Source Language"));
    m_cbDestination = makeControl<QCheckBox>(m_grpSearchIn, "cbDestination", {16, 80, 265, 17});
    m_cbDestination->setText(QStringLiteral("Destination Language"));
    for (QCheckBox *box : {m_cbComment, m_cbSource, m_cbDestination})
        box->setChecked(true);

    m_btnCancel = makeControl<QPushButton>(this, "Button2", {216, 208, 91, 25});
    m_btnCancel->setText(QStringLiteral("Cancel"));

    m_btnFindNext = makeControl<QPushButton>(this, "btnFindNext", {117, 208, 91, 25});
    m_btnFindNext->setText(QStringLiteral("Find next"));
    // Stays disabled until the first Find, or until SetFindNextEnabled is called from outside.
    m_btnFindNext->setEnabled(false);

    // Each call places its second control right after its first, so the chain must be built in
    // this order. Find next comes last for the Tab key although it sits between Find and Cancel.
    setTabOrder(m_edtPattern, m_btnFind);
    setTabOrder(m_btnFind, m_cbComment);
    setTabOrder(m_cbComment, m_cbSource);
    setTabOrder(m_cbSource, m_cbDestination);
    setTabOrder(m_cbDestination, m_btnCancel);
    setTabOrder(m_btnCancel, m_btnFindNext);

    connect(m_btnFind, &QPushButton::clicked, this, &TFindForm::btnFindClick);
    connect(m_btnFindNext, &QPushButton::clicked, this, &TFindForm::btnFindNextClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFindForm::SetFindNextEnabled(bool enabled)
{
    m_btnFindNext->setEnabled(enabled);
}

bool TFindForm::FindNextEnabled() const
{
    return m_btnFindNext->isEnabled();
}

void TFindForm::showEvent(QShowEvent *event)
{
    // Centred over the main window at every showing, not only the first.
    setAttribute(Qt::WA_Moved, false);
    // The base class centres the dialog only while WA_Moved is clear, so the flag has to be reset
    // before this call.
    QDialog::showEvent(event);
    FormShow();
}

void TFindForm::FormShow()
{
    // The last pattern is kept but selected: typing replaces it, and Enter searches for it again.
    m_edtPattern->selectAll();
    m_edtPattern->setFocus();
}

void TFindForm::btnFindClick()
{
    // The result is set first: the dialog stays up, modal, while the row blinks or the message
    // is shown, and closes afterwards.
    setResult(QDialog::Accepted);
    // Both Find next controls are enabled before the search, so they stay enabled even when
    // nothing is found.
    m_target->SetMenuFindNextEnabled(true);
    SetFindNextEnabled(true);
    // Starts at the first data row, wherever the grid's current row is.
    const int row = findFrom(0);
    if (row >= 0)
        showRow(row);
    else
        m_target->ShowMessage(QStringLiteral("Nothing found!"));
    done(QDialog::Accepted);
}

void TFindForm::btnFindNextClick()
{
    // Set before the search for the same reason as in btnFindClick; FindNext itself never touches
    // the dialog's result, so it can also run while the dialog is hidden.
    setResult(QDialog::Accepted);
    FindNext();
    done(QDialog::Accepted);
}

void TFindForm::FindNext()
{
    const int firstRow = m_target->CurrentDataRow() + 1;
    // With 10 rows and row 9 current, firstRow is 10, beyond the last index 9, so the search is
    // skipped and the result is -1.
    const int row = firstRow > m_target->DataRowCount() - 1 ? -1 : findFrom(firstRow);
    if (row >= 0)
        showRow(row);
    else
        m_target->ShowMessage(QStringLiteral("Nothing more found!"));
}

// The pattern and the boxes are read afresh at each call, so a change made after Find already
// counts for the next Find next.
int TFindForm::findFrom(int firstRow)
{
    // A named string is needed because u16View refuses temporaries: its view is valid only while
    // this string lives unchanged.
    const QString patternText = m_edtPattern->text();
    const FoldedPattern pattern(m_target->AnsiCodePage(), u16View(patternText));
    // Stays empty when no box is ticked, which leaves the search no column to look in.
    std::vector<int> columns;
    if (m_cbComment->isChecked())
        columns.push_back(CommentColumn);
    if (m_cbSource->isChecked())
        columns.push_back(SourceColumn);
    if (m_cbDestination->isChecked())
        columns.push_back(DestinationColumn);
    // This adapter is gone when the function returns while m_search lives on, so the search must
    // not keep a reference to it.
    TargetRows rows(*m_target);
    return m_search.findRow(rows, pattern, columns, firstRow);
}

// The row must be a real data row; both callers handle -1 themselves before coming here.
void TFindForm::showRow(int row)
{
    m_target->SelectDataRow(row);
    m_target->FlashRow(row);
}

} // namespace verbalis
