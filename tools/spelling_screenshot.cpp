// Takes the documentation's picture of a misspelled word and its menu.
//
//   spelling_screenshot SAMPLES_FOLDER OUT.png
//
// Makes the main window on the offscreen platform over a copy of the sample document (English.kvl,
// English.comment, German.kvl from SAMPLES_FOLDER), opens German.kvl, types a translation with a
// misspelled word, waits for its mark, right-clicks the word and writes the window with the open
// menu drawn just below the word.
#include "ShotSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/SpellingSession.h"
#include "grid/TStrGridW.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

using namespace verbalis;
using namespace verbalis::shot;

namespace
{

// The entry typed into, and its misspelled translation.
constexpr int Entry = 25;
const char16_t *const Typed = u"&Eigenschaftn";

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toolName = "spelling_screenshot";
    if (argc != 3)
        return fail("usage: spelling_screenshot SAMPLES_FOLDER OUT.png");
    QTemporaryDir folder;
    // Nothing of the user's: the settings, recovery files and personal words stay in the copy.
    if (!prepareSamples(argv[1], folder))
        return fail("a sample file is missing");
    auto dialogs = std::make_shared<ShotDialogs>();
    dialogs->destination = folder.filePath("German.kvl");

    TMainForm form(MainFormOptions{folder.path(), dialogs});
    form.setGeometry(0, 0, 900, 520);
    form.show();
    form.miOpen->trigger();
    if (form.spelling().activeDictionary().empty())
        return fail("no German dictionary is installed");
    form.document().setDestinationText(Entry, Typed);
    TStrGridW &grid = *form.Grid;
    const int row = grid.RowOfLine(Entry);
    grid.scrollTo(grid.model()->index(row, DestinationColumn), QAbstractItemView::PositionAtCenter);
    if (!waitFor([&] {
            return form.spelling().checkComplete() && !grid.SpellingMarksOfRow(row).empty();
        }))
        return fail("the word was never marked");

    // The right click: on the middle of the marked word.
    const MarkedWord word = grid.SpellingMarksOfRow(row).front();
    const QRect cell = grid.visualRect(grid.model()->index(row, DestinationColumn));
    const QString text = grid.CellText(DestinationColumn, row);
    const QFontMetrics metrics(grid.font());
    const QPoint at(cell.left() + 4 + metrics.horizontalAdvance(text.left(word.start)) +
                        metrics.horizontalAdvance(text.mid(word.start, word.length)) / 2,
                    cell.center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return fail("no menu opened on the word");
    QApplication::processEvents();

    QImage shot = form.grab().toImage();
    QPainter painter(&shot);
    // Drawn a little lower than it opened, so that the word and its line stay in sight.
    const QPoint menuAt =
        form.mapFromGlobal(grid.viewport()->mapToGlobal(QPoint(at.x(), cell.bottom() + 3)));
    painter.drawPixmap(menuAt, menu->grab());
    painter.end();
    menu->close();
    if (!shot.save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return fail("cannot write the picture");
    return 0;
}
