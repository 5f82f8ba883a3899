// The Suggestions panel: plain widgets, every item with its plain text; the memory's source is
// drawn as rich text from a role of its own.
#include "app/window/MemoryPanel.h"

#include "memory/DocumentUnits.h"
#include "memory/MemoryTokens.h"
#include "memory/ServingPairs.h"
#include "memory/UnitFile.h"
#include "qttext/QtText.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace verbalis
{

namespace
{

// The role that holds an item's rich text, drawn in place of its plain text.
constexpr int RichTextRole = Qt::UserRole + 1;

// These values are used as column indexes, so their order must match the header list passed to
// makeList for lstSuggestions; a column added here needs its header at the same place there.
enum SuggestionColumn {
    NumberColumn,
    ScoreColumn,
    MemorySourceColumn,
    TranslationColumn,
    FromColumn
};
// The column indexes of lstConcordance, in the order of the headers given to makeList for it.
enum ConcordanceColumn { UnitSourceColumn, UnitTranslationColumn, UnitFileColumn, UnitDateColumn };

// Goes into the style attribute of a span as it stands, so it must hold no double quotes.
const char *const HighlightStyle = "background-color:#ffd966;";

// Draws a cell from its RichTextRole when it has one and leaves other cells to the base class. The
// size hint is not overridden, so the cell is still measured by its plain text; an item needs
// both.
class RichTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // An item without the role gives an invalid variant, hence an empty string, and is painted
        // the ordinary way.
        const QString html = index.data(RichTextRole).toString();
        if (html.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // With the text gone, the style draws only the cell's background, selection and focus;
        // otherwise the plain text would show beneath the rich text.
        item.text.clear();
        // The option may come without a widget; then no background is drawn and the whole cell is
        // taken as the text's rectangle.
        QStyle *style = item.widget ? item.widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        document.setDefaultFont(item.font);
        // The document's default margin would shift the text and add to the height used for
        // centring below.
        document.setDocumentMargin(0);
        document.setHtml(html);
        const QRect text =
            style ? style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget)
                  : item.rect;
        painter->save();
        // Moves the origin to where the document starts: 2 pixels in from the left and centred in
        // height. A document 16 high in a rectangle 20 high starts 2 below its top.
        painter->translate(text.left() + 2,
                           text.top() + (text.height() - document.size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = item.palette;
        // The document knows nothing of the selection, so unstyled text must be given the selected
        // colour here to stay readable on the selected background.
        if (item.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
        // In the document's coordinates, since the painter is already translated; the width is 2
        // less because of the left inset. The document has no text width set, so it does not wrap,
        // and a long source is cut at the column's edge instead of elided.
        context.clip = QRectF(0, 0, text.width() - 2, text.height());
        painter->setClipRect(context.clip);
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

// A unit's text as one line of a cell: each line break (CR LF as one) shown as U+21B5.
QString cellText(QString text)
{
    const QChar shown(0x21B5);
    // Must come before the single characters: otherwise the CR and the LF of one break would each
    // become a mark.
    text.replace(QStringLiteral("\r\n"), shown);
    for (const char16_t lineBreak : {u'\r', u'\n', u'\u0085', u'\u2028', u'\u2029'})
        text.replace(QChar(lineBreak), shown);
    return text;
}

// A tooltip that shows text as it is, with its line breaks; Qt would take text that looks like
// HTML for rich text and hide its tags.
QString plainToolTip(QString text)
{
    // An empty text stays empty, so that no tooltip appears; wrapped in the paragraph it would no
    // longer count as empty.
    if (text.isEmpty())
        return text;
    // CR LF goes first, so that "a\r\nb" becomes two lines and not three with a blank one between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    // Escaping keeps tags in the text visible, and pre-wrap keeps its line breaks and runs of
    // spaces, which HTML would otherwise fold into one space.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// Takes seconds since 1970 and gives the day in local time, as year-month-day. Zero and below
// count as no date and give an empty text, rather than a day around 1970-01-01.
QString dateText(std::int64_t seconds)
{
    if (seconds <= 0)
        return QString();
    return QDateTime::fromSecsSinceEpoch(seconds).date().toString(Qt::ISODate);
}

// The name of the file a unit came from; its whole path is in the tooltip (originToolTip).
QString fileNameText(const MemoryUnit &unit)
{
    return QString::fromStdString(std::string(unitFileName(unit.file)));
}

QString originToolTip(const MemoryUnit &unit)
{
    return plainToolTip(QString::fromStdString(unit.file));
}

// The From column: the file a unit came from and when; the open document's own entries by its
// file's name and "(this file)".
QString originText(const Suggestion &suggestion)
{
    const MemoryUnit &unit = suggestion.unit;
    // The document's own entries return here, so they show no date.
    if (suggestion.fromThisFile) {
        const QString name = QString::fromStdString(std::string(unitFileName(unit.file)));
        return name.isEmpty() ? QStringLiteral("(this file)")
                              : QStringLiteral("%1 (this file)").arg(name);
    }
    // Joining a list puts the comma only between parts that exist: a unit with only a file or only
    // a date shows that alone, and one with neither leaves the cell empty.
    QStringList parts;
    if (!unit.file.empty())
        parts << fileNameText(unit);
    if (const QString date = dateText(unit.added); !date.isEmpty())
        parts << date;
    return parts.join(QStringLiteral(", "));
}

// A message line takes room only while it says something.
void setMessage(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Makes a flat list owned by parent. Callers fill it with top-level items only and address its
// cells by the column enums above.
QTreeWidget *makeList(const QString &name, const QStringList &headers, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    // Qt then measures one row and uses its height for all, which holds because cellText keeps
    // each text on one line.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setTextElideMode(Qt::ElideRight);
    list->header()->setStretchLastSection(false);
    // The panel may be dragged as low as a line or two; the grid above it keeps the room.
    list->setMinimumHeight(36);
    return list;
}

QLabel *makeLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Without this Qt would guess the format, and an entry's text that looks like HTML would lose
    // its tags.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Compares the two texts token by token through a table of common subsequence lengths, walks the
// table to find the tokens to mark, then copies the memory's source into HTML piece by piece. Time
// and space grow with the product of the two token counts.
QString highlightedSource(std::u16string_view memorySource, std::u16string_view current)
{
    const std::vector<Token> a = memoryTokens(memorySource);
    const std::vector<Token> b = memoryTokens(current);
    // The longest common subsequence of the two token lists, by the tokens' texts.
    const std::size_t n = a.size(), m = b.size();
    // The cell at (i, j) holds the longest common length of a from i on and b from j on. The extra
    // row and column stand for an empty rest and stay 0. With 3 and 2 tokens there are 4 * 3 = 12
    // cells, and (1, 2) is at 1 * 3 + 2 = 5.
    std::vector<std::size_t> length((n + 1) * (m + 1), 0);
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    // Runs from the ends backwards, since each cell needs those at i + 1 and j + 1. Testing before
    // decrementing ends the unsigned loops at 0 without wrapping.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            length[at(i, j)] = a[i].text == b[j].text
                                   ? length[at(i + 1, j + 1)] + 1
                                   : std::max(length[at(i + 1, j)], length[at(i, j + 1)]);
        }
    }
    // Tokens start as differing and are cleared only on a match, so those left over when current
    // runs out stay marked.
    std::vector<bool> differs(n, true);
    // Follows the longer remainder from the start, on a tie skipping a token of a. With the tokens
    // the, red, car against the, blue, car: "the" matches, red and blue tie at 1 so red is
    // skipped, then blue is skipped because 0 < 1, and "car" matches. Only red stays marked.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (a[i].text == b[j].text) {
            differs[i] = false;
            ++i;
            ++j;
        } else if (length[at(i + 1, j)] >= length[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    QString html;
    // The offset up to which memorySource has been copied. Text between tokens and unmarked tokens
    // go in with the next piece, which relies on the tokens being in order and not overlapping, or
    // the subtraction below would wrap.
    std::size_t done = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!differs[i])
            continue;
        // Each piece is escaped on its own, so that the spans added here are the only markup in
        // the result.
        html += cellText(toQString(memorySource.substr(done, a[i].start - done))).toHtmlEscaped();
        html += QStringLiteral("<span style=\"%1\">").arg(QLatin1String(HighlightStyle));
        html += cellText(toQString(memorySource.substr(a[i].start, a[i].end - a[i].start)))
                    .toHtmlEscaped();
        html += QStringLiteral("</span>");
        done = a[i].end;
    }
    // The rest after the last marked token; the whole text when none differs. An empty source
    // gives an empty result, which the delegate paints as plain text.
    html += cellText(toQString(memorySource.substr(done))).toHtmlEscaped();
    return html;
}

MemoryPanel::MemoryPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName("MemoryPanel");
    auto *split = new QSplitter(Qt::Horizontal, this);
    // Keeps either side from being dragged shut.
    split->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // Left: the entry and its suggestions.
    auto *entry = new QWidget(split);
    auto *entryLayout = new QVBoxLayout(entry);
    entryLayout->setContentsMargins(4, 2, 4, 2);
    entryLayout->setSpacing(2);
    lblComment = makeLabel("lblComment", entry);
    lblSource = makeLabel("lblSource", entry);
    lblMessage = makeLabel("lblMessage", entry);
    lstSuggestions =
        makeList("lstSuggestions",
                 {QStringLiteral("#"), QStringLiteral("Score"), QStringLiteral("Memory source"),
                  QStringLiteral("Translation"), QStringLiteral("From")},
                 entry);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted.
    lstSuggestions->setItemDelegateForColumn(MemorySourceColumn,
                                             new RichTextDelegate(lstSuggestions));
    lstSuggestions->setColumnWidth(NumberColumn, 28);
    lstSuggestions->setColumnWidth(ScoreColumn, 120);
    lstSuggestions->setColumnWidth(MemorySourceColumn, 200);
    lstSuggestions->setColumnWidth(TranslationColumn, 200);
    entryLayout->addWidget(lblComment);
    entryLayout->addWidget(lblSource);
    entryLayout->addWidget(lblMessage);
    entryLayout->addWidget(lstSuggestions, 1);
    // The rows are added in the order of m_suggestions, so the row's index is also the index into
    // suggestions().
    connect(lstSuggestions, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        emit suggestionActivated(lstSuggestions->indexOfTopLevelItem(item));
    });

    // Right: the search.
    auto *search = new QWidget(split);
    auto *searchLayout = new QVBoxLayout(search);
    searchLayout->setContentsMargins(4, 2, 4, 2);
    searchLayout->setSpacing(2);
    auto *searchRow = new QHBoxLayout;
    edtSearch = new QLineEdit(search);
    edtSearch->setObjectName("edtSearch");
    edtSearch->setPlaceholderText(QStringLiteral("Search memory"));
    edtSearch->setAccessibleName(QStringLiteral("Search memory"));
    edtSearch->setClearButtonEnabled(true);
    btnSearch = new QPushButton(QStringLiteral("Search"), search);
    btnSearch->setObjectName("btnSearch");
    searchRow->addWidget(edtSearch, 1);
    searchRow->addWidget(btnSearch);
    lblSearchMessage = makeLabel("lblSearchMessage", search);
    lstConcordance = makeList("lstConcordance",
                              {QStringLiteral("Source"), QStringLiteral("Translation"),
                               QStringLiteral("File"), QStringLiteral("Date")},
                              search);
    lstConcordance->setColumnWidth(UnitSourceColumn, 160);
    lstConcordance->setColumnWidth(UnitTranslationColumn, 160);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(lblSearchMessage);
    searchLayout->addWidget(lstConcordance, 1);
    // Shared by Enter and the button. A text of blanks only is ignored, but what is sent is the
    // text as typed, not trimmed.
    auto requestSearch = [this] {
        if (!edtSearch->text().trimmed().isEmpty())
            emit searchRequested(edtSearch->text());
    };
    connect(edtSearch, &QLineEdit::returnPressed, this, requestSearch);
    connect(btnSearch, &QPushButton::clicked, this, requestSearch);

    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // Brings the labels to their empty state, with comment and message hidden; it uses the widgets
    // made above, so it must come after them.
    showEntry(QString(), QString());
}

void MemoryPanel::showEntry(const QString &comment, const QString &source)
{
    lblComment->setText(comment.isEmpty() ? QString() : QStringLiteral("Comment: ") + comment);
    lblComment->setVisible(!comment.isEmpty());
    lblSource->setText(QStringLiteral("Source: ") + source);
    // Cleared together with the list, so that a row's index never points at a suggestion of the
    // previous entry.
    m_suggestions.clear();
    lstSuggestions->clear();
    setMessage(lblMessage, QString());
}

// Fills the list and keeps a copy of the suggestions for suggestions(). The view current is read
// only during the call, to mark where each source differs from it.
void MemoryPanel::showSuggestions(const std::vector<Suggestion> &suggestions,
                                  std::u16string_view current, const LanguagePair &languages)
{
    m_suggestions = suggestions;
    lstSuggestions->clear();
    setMessage(lblMessage, suggestions.empty() ? QStringLiteral("No suggestions.") : QString());
    // Counts from 1 for the user, both in the first column and in the shortcut its tooltip names;
    // the index in m_suggestions is one less.
    int number = 0;
    for (const Suggestion &suggestion : suggestions) {
        ++number;
        auto *item = new QTreeWidgetItem(lstSuggestions);
        item->setText(NumberColumn, QString::number(number));
        item->setToolTip(NumberColumn, QStringLiteral("Ctrl+%1").arg(number));
        // Built up in parts: a score of 85 reads "85", "85 adapted" when adapted, and with a
        // region label X "85 adapted (X)".
        QString score = suggestion.adapted ? QStringLiteral("%1 adapted").arg(suggestion.score)
                                           : QString::number(suggestion.score);
        // The default, empty languages leave the region out.
        if (!languages.target.empty())
            if (const std::string region = regionLabel(suggestion.unit, languages); !region.empty())
                score += QStringLiteral(" (%1)").arg(QString::fromStdString(region));
        item->setText(ScoreColumn, score);
        // Not drawn while the rich text below is there, but the cell's size is measured from it.
        item->setText(MemorySourceColumn, cellText(toQString(suggestion.unit.source)));
        item->setData(MemorySourceColumn, RichTextRole,
                      highlightedSource(suggestion.unit.source, current));
        item->setToolTip(MemorySourceColumn, plainToolTip(toQString(suggestion.unit.source)));
        item->setText(TranslationColumn, cellText(toQString(suggestion.text)));
        item->setToolTip(TranslationColumn, plainToolTip(toQString(suggestion.text)));
        item->setText(FromColumn, originText(suggestion));
        item->setToolTip(FromColumn, originToolTip(suggestion.unit));
    }
}

// Takes the place of the suggestions: the kept copy goes with the rows, so suggestions() is empty
// afterwards.
void MemoryPanel::showMessage(const QString &text)
{
    m_suggestions.clear();
    lstSuggestions->clear();
    setMessage(lblMessage, text);
}

// Must follow showSuggestions, not precede it, since that sets or hides the same line itself.
void MemoryPanel::showNote(const QString &text)
{
    setMessage(lblMessage, text);
}

// Replaces the earlier results. Unlike the suggestions, the units are not kept; the rows hold only
// their texts.
void MemoryPanel::showConcordance(const std::vector<MemoryUnit> &units)
{
    lstConcordance->clear();
    setMessage(lblSearchMessage, units.empty() ? QStringLiteral("Nothing found.")
                                               : QStringLiteral("%1 found.").arg(units.size()));
    for (const MemoryUnit &unit : units) {
        auto *item = new QTreeWidgetItem(lstConcordance);
        item->setText(UnitSourceColumn, cellText(toQString(unit.source)));
        item->setText(UnitTranslationColumn, cellText(toQString(unit.translation)));
        item->setText(UnitFileColumn, fileNameText(unit));
        item->setToolTip(UnitFileColumn, originToolTip(unit));
        item->setText(UnitDateColumn, dateText(unit.added));
        item->setToolTip(UnitSourceColumn, plainToolTip(toQString(unit.source)));
        item->setToolTip(UnitTranslationColumn, plainToolTip(toQString(unit.translation)));
    }
}

// Removes the earlier results, so that they do not stand under a message about another search; an
// empty text hides the line.
void MemoryPanel::showConcordanceMessage(const QString &text)
{
    lstConcordance->clear();
    setMessage(lblSearchMessage, text);
}

} // namespace verbalis
