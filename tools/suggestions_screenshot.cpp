// Takes the documentation's picture of the Suggestions panel.
//
//   suggestions_screenshot SAMPLES_FOLDER OUT.png
//
// Makes the main window on the offscreen platform over a copy of the sample document (English.kvl,
// English.comment, German.kvl from SAMPLES_FOLDER) with a memory of a few units in a private data
// folder, opens German.kvl, moves to an untranslated message, waits for its suggestions, runs a
// search of the memory and writes the window.
#include "ShotSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/MemoryPanel.h"
#include "app/window/MemorySession.h"
#include "grid/TStrGridW.h"
#include "memory/SqliteMemoryStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace verbalis;
using namespace verbalis::shot;

namespace
{

// The entry shown: "The file "%s" is not a Quillstone notebook."
constexpr int Entry = 254;

std::vector<MemoryUnit> memoryUnits()
{
    const std::int64_t day = 24 * 3600;
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    auto unit = [](const char16_t *source, const char16_t *translation, const char *file, int index,
                   std::int64_t when) {
        return MemoryUnit{"en-US", "de-DE", source, translation, file, index, when, when};
    };
    return {
        unit(u"The file \"%s\" is not a notebook.", u"Die Datei \u201e%s\u201c ist kein Notizbuch.",
             "German-3.2.kvl", 231, now - 200 * day),
        unit(u"The folder \"%s\" is not a Quillstone notebook.",
             u"Der Ordner \u201e%s\u201c ist kein Quillstone-Notizbuch.", "German-3.3.kvl", 240,
             now - 90 * day),
        unit(u"The file \"%1\" is not a valid notebook.",
             u"Die Datei \u201e%1\u201c ist kein g\u00fcltiges Notizbuch.", "Deutsch.kvl", 77,
             now - 30 * day),
        unit(u"Open the notebook", u"Notizbuch \u00f6ffnen", "German-3.3.kvl", 103, now - 90 * day),
        unit(u"The notebook is read-only.", u"Das Notizbuch ist schreibgesch\u00fctzt.",
             "German-3.3.kvl", 251, now - 20 * day),
    };
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toolName = "suggestions_screenshot";
    if (argc != 3)
        return fail("usage: suggestions_screenshot SAMPLES_FOLDER OUT.png");
    QTemporaryDir folder;
    // Nothing of the user's: the settings and the memory stay in the copy.
    if (!prepareSamples(argv[1], folder))
        return fail("a sample file is missing");
    openUserMemory()->add(memoryUnits());
    auto dialogs = std::make_shared<ShotDialogs>();
    dialogs->destination = folder.filePath("German.kvl");

    TMainForm form(MainFormOptions{folder.path(), dialogs});
    form.show();
    // Larger than the offscreen screen the window is first placed on, with room for the panel.
    form.setGeometry(0, 0, 1200, 680);
    if (auto *dock = form.findChild<QDockWidget *>("SuggestionsDock"))
        form.resizeDocks({dock}, {250}, Qt::Vertical);
    form.miOpen->trigger();
    TStrGridW &grid = *form.Grid;
    const int row = grid.RowOfLine(Entry);
    if (row < 0)
        return fail("the entry is not shown");
    const QModelIndex cell = grid.model()->index(row, DestinationColumn);
    grid.setCurrentIndex(cell);
    grid.scrollTo(cell, QAbstractItemView::PositionAtCenter);
    MemoryPanel &panel = *form.SuggestionsPanel;
    if (!waitFor([&] { return panel.lstSuggestions->topLevelItemCount() >= 3; }))
        return fail("no suggestions came");
    panel.edtSearch->setText(QStringLiteral("notebook"));
    panel.btnSearch->click();
    if (!waitFor([&] { return panel.lstConcordance->topLevelItemCount() > 0; }))
        return fail("the search found nothing");
    panel.lstSuggestions->setCurrentItem(panel.lstSuggestions->topLevelItem(0));
    // Every column in sight: the number, the score, both texts and where a unit came from.
    const std::pair<QTreeWidget *, std::vector<int>> widths[] = {
        {panel.lstSuggestions, {24, 90, 250, 240, 110}}, {panel.lstConcordance, {230, 230}}};
    for (const auto &[list, columns] : widths) {
        for (std::size_t column = 0; column < columns.size(); ++column)
            list->setColumnWidth(int(column), columns[column]);
    }
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return fail("cannot write the picture");
    return 0;
}
