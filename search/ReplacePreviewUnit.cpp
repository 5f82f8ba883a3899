// The preview of Replace All, with the changed parts of each text highlighted.
#include "search/ReplacePreviewUnit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPoint>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>

namespace verbalis
{

namespace
{

// The values double as the model's column numbers and the header's section numbers, so their order
// is the order on screen, and PreviewColumnCount must stay last to equal the number of columns.
enum PreviewColumn { LineColumn, BeforeColumn, AfterColumn, PreviewColumnCount };

// Draws a text cell with the parts its model names highlighted: the matches in Before in red,
// their replacements in After in green.
class HighlightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws the cell without its text, then a text layout draws
    // the text with the marked parts.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariant spans = index.data(ReplacePreviewModel::SpansRole);
        // The Line column has no spans and is drawn the usual way. An empty list of spans is still
        // a valid variant, so a text without marks takes the path below.
        if (!spans.isValid())
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        // Cleared after the copy is taken and before the style draws; otherwise the style would
        // draw the text too, under the layout's.
        item.text.clear();
        // An option may come without a widget; the application's style then stands in.
        QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        QTextCharFormat marked;
        marked.setBackground(index.column() == BeforeColumn ? QColor(0xFF, 0xC0, 0xC0)
                                                            : QColor(0xB8, 0xEC, 0xB8));
        // Marked parts keep black text on their pale background even in a selected row, where the
        // rest takes the highlighted text colour.
        marked.setForeground(QColor(Qt::black));
        QList<QTextLayout::FormatRange> formats;
        // Each point carries a start in x and a length in y: (2, 3) marks the three units from 2
        // to 4.
        for (const QPoint &span : spans.value<QList<QPoint>>())
            formats.append({span.x(), span.y(), marked});
        QTextLayout layout(text, item.font);
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // The line may hold as many characters as the text has, so it is not wrapped at the cell's
        // width; the clip rectangle below cuts off what does not fit.
        line.setNumColumns(int(text.size()));
        layout.endLayout();

        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        // The view uses one painter for many cells, so the clip and the pen set here must be
        // undone before returning.
        painter->save();
        painter->setClipRect(area);
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter,
                    QPointF(area.left() + 3, area.top() + (area.height() - line.height()) / 2));
        painter->restore();
    }
};

// Packs spans as points, start in x and length in y, so that they can travel in a QVariant. The
// delegate must ask for exactly this list type, or it gets an empty list.
QList<QPoint> spanList(const std::vector<TextSpan> &spans)
{
    QList<QPoint> list;
    list.reserve(qsizetype(spans.size()));
    for (const TextSpan &span : spans)
        list.append(QPoint(int(span.start), int(span.length)));
    return list;
}

} // namespace

// Only a count of 1 takes the singular; 0 gives "Replace in 0 lines?".
QString replaceQuestion(std::size_t lineCount)
{
    return lineCount == 1 ? QStringLiteral("Replace in 1 line?")
                          : QStringLiteral("Replace in %1 lines?").arg(lineCount);
}

ReplacePreviewModel::ReplacePreviewModel(const std::vector<ReplacePreviewEntry> &entries,
                                         QObject *parent)
    : QAbstractTableModel(parent), m_entries(entries)
{
}

int ReplacePreviewModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent must report no rows; only the invisible root has
    // the entries.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ReplacePreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PreviewColumnCount;
}

QVariant ReplacePreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReplacePreviewEntry &entry = m_entries[std::size_t(index.row())];
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        if (column == LineColumn)
            return entry.line;
        return column == BeforeColumn ? entry.before : entry.after;
    }
    // The offsets must count in the same text that the cell shows. Replacing "cat" with "tiger" in
    // "a cat sat" gives (2, 3) for Before and (2, 5) for After.
    if (role == SpansRole && column != LineColumn)
        return QVariant::fromValue(
            spanList(column == BeforeColumn ? entry.beforeSpans : entry.afterSpans));
    if (role == Qt::TextAlignmentRole && column == LineColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ReplacePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other roles and the vertical header are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LineColumn:
        return QStringLiteral("Line");
    case BeforeColumn:
        return QStringLiteral("Before");
    case AfterColumn:
        return QStringLiteral("After");
    default:
        return {};
    }
}

TReplacePreviewForm::TReplacePreviewForm(const std::vector<ReplacePreviewEntry> &entries,
                                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplacePreviewForm"));
    setWindowTitle(QStringLiteral("Replace All"));
    resize(760, 420);

    // Counts the entries, so the number in the question equals the number of rows in the table.
    m_lblQuestion = new QLabel(replaceQuestion(entries.size()), this);
    m_lblQuestion->setObjectName(QStringLiteral("lblQuestion"));

    m_lvChanges = new QTableView(this);
    m_lvChanges->setObjectName(QStringLiteral("lvChanges"));
    // The model and the delegate are children of the view and are deleted with it. The model must
    // be set before the column widths below, since a header has no sections to resize without one.
    m_lvChanges->setModel(new ReplacePreviewModel(entries, m_lvChanges));
    m_lvChanges->setItemDelegate(new HighlightDelegate(m_lvChanges));
    m_lvChanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvChanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvChanges->setWordWrap(false);
    m_lvChanges->verticalHeader()->hide();
    // Every row as high as one line of text, without measuring a hundred thousand of them.
    m_lvChanges->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The 6 extra pixels leave room around the text: a font 16 high gives rows of 22.
    m_lvChanges->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_lvChanges->horizontalHeader()->resizeSection(LineColumn, 70);
    m_lvChanges->horizontalHeader()->resizeSection(BeforeColumn, 330);
    // The After column takes whatever width the 70 and 330 of the others leave, and follows when
    // the dialog is resized.
    m_lvChanges->horizontalHeader()->setStretchLastSection(true);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    // Enter therefore confirms the replacement, while Escape rejects the dialog just as No does.
    m_buttons->button(QDialogButtonBox::Yes)->setDefault(true);
    // The form changes no text itself; the answer reaches the caller only as the dialog's result.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Passing the dialog installs the layout on it. The table takes the spare height, and the
    // question and buttons stay below it.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lvChanges);
    layout->addWidget(m_lblQuestion);
    layout->addWidget(m_buttons);
}

} // namespace verbalis
