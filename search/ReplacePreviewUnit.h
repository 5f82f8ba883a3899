// The preview of Replace All: every line it would change, before and after, and the question.
#pragma once

#include "search/ReplaceTarget.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QLabel;
class QTableView;

namespace verbalis
{

// "Replace in 12 lines?"
QString replaceQuestion(std::size_t lineCount);

// The lines as a table: Line, Before, After. The text columns also give their changed parts.
class ReplacePreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The changed parts of a Before or After cell: a QList<QPoint> of (start, length).
    static constexpr int SpansRole = Qt::UserRole + 1;

    explicit ReplacePreviewModel(const std::vector<ReplacePreviewEntry> &entries,
                                 QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<ReplacePreviewEntry> &m_entries; // not owned; outlives the model
};

// Modal; Yes accepts, No and closing reject. The entries must outlive the dialog.
class TReplacePreviewForm : public QDialog
{
    Q_OBJECT

public:
    TReplacePreviewForm(const std::vector<ReplacePreviewEntry> &entries, QWidget *parent = nullptr);

    QTableView *Changes() const { return m_lvChanges; }

private:
    QLabel *m_lblQuestion;
    QTableView *m_lvChanges;
    QDialogButtonBox *m_buttons;
};

} // namespace verbalis
