// The Replace dialog: Find next, Replace and Replace All over the Destination Language cells.
#include "search/ReplaceUnit.h"

#include "search/DialogLayout.h"

#include "document/Error.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace verbalis
{

namespace
{

// Wraps the characters without copying them, so the result is valid only as long as the text
// behind it. For a cell that means until the grid next changes.
QStringView viewOf(std::u16string_view text)
{
    return {text.data(), qsizetype(text.size())};
}

// Where the search goes on after a replacement: behind it, and past the place of an empty
// match, so that one place is never replaced twice.
qsizetype resumeAfter(const ReplacedText &replaced, const TextSpan &match)
{
    // replaceOne() records exactly one piece, placed in the new text. Replacing "cat" at 4 with
    // "horse" gives the piece (4, 5), so the search resumes at 9; an empty match at 0 replaced
    // with "x" resumes at 2.
    const TextSpan &piece = replaced.after.front();
    return piece.end() + (match.length == 0 ? 1 : 0);
}

} // namespace

TReplaceForm::TReplaceForm(ReplaceTarget *target, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_target(target)
{
    setUpFixedDialog(this, "ReplaceForm", "Replace", {419, 216}, "Arial Unicode MS", 15);
    setModal(false);

    m_lblFindWhat = makeControl<QLabel>(this, "Label1", {8, 20, 90, 20});
    m_lblFindWhat->setText(QStringLiteral("Find what"));
    fitLabelToText(m_lblFindWhat, this);
    m_edtFindWhat = makeControl<QLineEdit>(this, "edtFindWhat", {104, 16, 205, 28});
    m_lblFindWhat->setBuddy(m_edtFindWhat);

    m_lblReplaceWith = makeControl<QLabel>(this, "Label2", {8, 56, 90, 20});
    m_lblReplaceWith->setText(QStringLiteral("Replace with"));
    fitLabelToText(m_lblReplaceWith, this);
    m_edtReplaceWith = makeControl<QLineEdit>(this, "edtReplaceWith", {104, 52, 205, 28});
    m_lblReplaceWith->setBuddy(m_edtReplaceWith);

    m_cbMatchCase = makeControl<QCheckBox>(this, "cbMatchCase", {8, 92, 301, 17});
    m_cbMatchCase->setText(QStringLiteral("Match case"));
    m_cbWholeWords = makeControl<QCheckBox>(this, "cbWholeWords", {8, 116, 301, 17});
    m_cbWholeWords->setText(QStringLiteral("Whole words"));
    m_cbRegularExpression = makeControl<QCheckBox>(this, "cbRegularExpression", {8, 140, 301, 17});
    m_cbRegularExpression->setText(QStringLiteral("Regular expression"));

    m_lblStatus = makeControl<QLabel>(this, "lblStatus", {8, 164, 301, 44});
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_btnFindNext = makeControl<QPushButton>(this, "btnFindNext", {320, 16, 91, 25});
    m_btnFindNext->setText(QStringLiteral("Find next"));
    // Enter in a text field thus runs Find next, the action that replaces nothing.
    m_btnFindNext->setDefault(true);
    m_btnReplace = makeControl<QPushButton>(this, "btnReplace", {320, 48, 91, 25});
    m_btnReplace->setText(QStringLiteral("Replace"));
    m_btnReplaceAll = makeControl<QPushButton>(this, "btnReplaceAll", {320, 80, 91, 25});
    m_btnReplaceAll->setText(QStringLiteral("Replace All"));
    m_btnClose = makeControl<QPushButton>(this, "btnClose", {320, 112, 91, 25});
    m_btnClose->setText(QStringLiteral("Close"));

    setTabOrder(m_edtFindWhat, m_edtReplaceWith);
    setTabOrder(m_edtReplaceWith, m_cbMatchCase);
    setTabOrder(m_cbMatchCase, m_cbWholeWords);
    setTabOrder(m_cbWholeWords, m_cbRegularExpression);
    setTabOrder(m_cbRegularExpression, m_btnFindNext);
    setTabOrder(m_btnFindNext, m_btnReplace);
    setTabOrder(m_btnReplace, m_btnReplaceAll);
    setTabOrder(m_btnReplaceAll, m_btnClose);

    connect(m_btnFindNext, &QPushButton::clicked, this, &TReplaceForm::btnFindNextClick);
    connect(m_btnReplace, &QPushButton::clicked, this, &TReplaceForm::btnReplaceClick);
    connect(m_btnReplaceAll, &QPushButton::clicked, this, &TReplaceForm::btnReplaceAllClick);
    connect(m_btnClose, &QPushButton::clicked, this, &TReplaceForm::btnCloseClick);
    // Editing "Replace with" also drops the match on show, so the next Replace first searches
    // again from the start of the current row.
    for (QLineEdit *edit : {m_edtFindWhat, m_edtReplaceWith})
        connect(edit, &QLineEdit::textChanged, this, &TReplaceForm::updateState);
    for (QCheckBox *box : {m_cbMatchCase, m_cbWholeWords, m_cbRegularExpression})
        connect(box, &QCheckBox::toggled, this, &TReplaceForm::updateState);
    // The fields have sent no signal yet, so the buttons get their first state here. This must
    // come after all the controls exist, since it reads and sets them.
    updateState();
}

void TReplaceForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TReplaceForm::FormShow()
{
    // With the old text selected, typing replaces it and Enter searches for it again.
    m_edtFindWhat->selectAll();
    m_edtFindWhat->setFocus();
}

TextReplacer TReplaceForm::makeReplacer() const
{
    // Built anew from the fields for every check and click, so no replacer can lag behind what is
    // typed. The braces fill the options by position, so their order is tied to the declaration of
    // ReplaceOptions.
    return TextReplacer(m_edtFindWhat->text(), m_edtReplaceWith->text(),
                        {m_cbMatchCase->isChecked(), m_cbWholeWords->isChecked(),
                         m_cbRegularExpression->isChecked()});
}

void TReplaceForm::updateState()
{
    m_match = {}; // another search: the match shown is no longer its own
    const TextReplacer replacer = makeReplacer();
    const bool valid = replacer.isValid();
    for (QPushButton *button : {m_btnFindNext, m_btnReplace, m_btnReplaceAll})
        button->setEnabled(valid);
    // An empty "Find what" only disables the buttons; there is nothing to explain.
    showStatus(valid || m_edtFindWhat->text().isEmpty() ? QString() : replacer.error(), true);
}

void TReplaceForm::showStatus(const QString &text, bool isError)
{
    m_lblStatus->setText(text);
    m_lblStatus->setStyleSheet(isError ? QStringLiteral("color: #C00000") : QString());
}

std::u16string_view TReplaceForm::destinationText(int row)
{
    // The view dies with the next change of the grid; use it or copy it before calling store().
    return m_target->CellText(DestinationColumn, row);
}

bool TReplaceForm::matchIsCurrent()
{
    const int row = m_match.row;
    // The range is tested first because rows may have gone since the match was found. An equal
    // revision means that no cell of the row has changed, so the span still fits its text.
    return row >= 0 && row < m_target->DataRowCount() && row == m_target->CurrentDataRow() &&
           m_target->RowRevision(row) == m_match.revision;
}

void TReplaceForm::findFrom(const TextReplacer &replacer, int row, qsizetype from)
{
    // The starting row is visited twice, hence n <= rows: with 3 rows, row 1 and from 5 the order
    // is row 1 from 5, row 2, row 0, then row 1 from 0. A lone match is therefore found again.
    // With no rows the body never runs, which also keeps the modulo from dividing by zero.
    const int rows = m_target->DataRowCount();
    // The rest of the first row, the rows after it, then from the top around to it.
    for (int n = 0; n <= rows && rows > 0; ++n) {
        const int at = (row + n) % rows;
        const std::optional<TextSpan> span =
            replacer.find(viewOf(destinationText(at)), n == 0 ? from : 0);
        if (span) {
            // matchIsCurrent() wants the match's row to be the current one, so the row is selected
            // as well as remembered.
            m_target->SelectDataRow(at);
            m_match = {at, m_target->RowRevision(at), *span};
            showStatus(QStringLiteral("Line %1").arg(m_target->CellInt(IndexColumn, at)));
            return;
        }
    }
    m_match = {};
    showStatus(QString());
    m_target->ShowMessage(QStringLiteral("Nothing found!"));
}

void TReplaceForm::btnFindNextClick()
{
    // Comes before any cell or revision is read; text still being typed would otherwise be missed,
    // or would make the match stale afterwards.
    m_target->EndCellEdit();
    const TextReplacer replacer = makeReplacer();
    if (!replacer.isValid())
        return updateState();
    // A match still on show is continued from behind its end, plus one if it is empty, since the
    // same place would match again. Otherwise the search begins at the start of the current row,
    // or at row 0 when there is none.
    if (matchIsCurrent()) {
        const TextSpan &span = m_match.span;
        findFrom(replacer, m_match.row, span.end() + (span.length == 0 ? 1 : 0));
    } else {
        findFrom(replacer, std::max(m_target->CurrentDataRow(), 0), 0);
    }
}

void TReplaceForm::btnReplaceClick()
{
    m_target->EndCellEdit();
    const TextReplacer replacer = makeReplacer();
    if (!replacer.isValid())
        return updateState();
    // Without a match on show, Replace first finds one, so that the user sees what it changes.
    if (!matchIsCurrent())
        return btnFindNextClick();
    // Copied, because store() and findFrom() both overwrite m_match.
    const int row = m_match.row;
    const TextSpan match = m_match.span;
    const std::optional<ReplacedText> replaced =
        replacer.replaceOne(viewOf(destinationText(row)), match);
    // Used when replaceOne() gives nothing, for example when the replacement equals the match. The
    // text is then unchanged, so the old position still holds.
    qsizetype resume = match.end() + (match.length == 0 ? 1 : 0);
    if (replaced) {
        // Stops here on failure, as findFrom() would overwrite the error in the status label.
        if (!store({{row, replaced->text}}))
            return;
        resume = resumeAfter(*replaced, match);
    }
    findFrom(replacer, row, resume);
}

void TReplaceForm::btnReplaceAllClick()
{
    m_target->EndCellEdit();
    const TextReplacer replacer = makeReplacer();
    if (!replacer.isValid())
        return updateState();
    // All rows are worked out before anything is stored, so answering No leaves the grid
    // untouched. Rows without a match, or whose text would stay the same, are in neither list.
    std::vector<ReplacePreviewEntry> entries;
    std::vector<RowText> texts;
    const int rows = m_target->DataRowCount();
    for (int row = 0; row < rows; ++row) {
        const std::u16string_view text = destinationText(row);
        std::optional<ReplacedText> replaced = replacer.replaceAll(viewOf(text));
        if (!replaced)
            continue;
        // The text is copied here before the next statement moves it away. The old text is copied
        // too, so the preview doesn't depend on the grid's view.
        texts.push_back({row, replaced->text});
        entries.push_back({m_target->CellInt(IndexColumn, row), viewOf(text).toString(),
                           std::move(replaced->text), std::move(replaced->before),
                           std::move(replaced->after)});
    }
    m_match = {};
    if (entries.empty()) {
        // No entries can mean no match, or matches that change nothing, such as "cat" replaced
        // with "cat". A second pass tells the two apart for the message.
        bool found = false;
        for (int row = 0; row < rows && !found; ++row)
            found = replacer.find(viewOf(destinationText(row))).has_value();
        if (!found) {
            showStatus(QString());
            m_target->ShowMessage(QStringLiteral("Nothing found!"));
        } else {
            showStatus(QStringLiteral("Every match already reads as its replacement."));
        }
        return;
    }
    if (!m_target->ConfirmReplace(entries))
        return showStatus(QString());
    if (store(texts)) {
        // Counts lines, not matches: three matches in one line read as "Replaced in 1 line."
        showStatus(texts.size() == 1 ? QStringLiteral("Replaced in 1 line.")
                                     : QStringLiteral("Replaced in %1 lines.").arg(texts.size()));
    }
}

bool TReplaceForm::store(const std::vector<RowText> &texts)
{
    // Called from button slots, and an exception must not pass through Qt's signal delivery, so it
    // ends here as red text in the dialog. The match is dropped too, so the next Replace searches
    // afresh.
    try {
        m_target->ReplaceTexts(texts);
        return true;
    } catch (...) {
        showStatus(QString::fromStdString(exceptionText(std::current_exception())), true);
    }
    m_match = {};
    return false;
}

void TReplaceForm::btnCloseClick()
{
    // The same path as Escape in a QDialog.
    reject();
}

} // namespace verbalis
