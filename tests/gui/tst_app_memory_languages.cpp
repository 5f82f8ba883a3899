// The Suggestions panel for a document whose languages the memory holds in other regions: the
// units of other regions offered and labelled with theirs, and when the memory holds only other
// languages, the panel and its search say so.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/MemoryPanel.h"
#include "app/window/MemorySession.h"
#include "grid/TStrGridW.h"
#include "memory/SqliteMemoryStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Ten header lines, then the entries; the files' names give their languages, "en" and "de".
QStringList englishSource()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    // Entries count from 0, so these are entries 10 to 12. Entries 10 and 12 share a source text,
    // which lets a translation of one be suggested for the other while it is still empty.
    lines << "XOpen the file"
          << "XQuit"
          << "XOpen the file";
    return lines;
}

// Entry 10 translated when translated is true, the rest empty.
QStringList germanDestination(bool translated = false)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << (translated ? QStringLiteral("XDatei \u00f6ffnen") : QString()) << ""
          << "";
    return lines;
}

// Every unit made here has the same source text, so the units differ only in languages,
// translation and date. The one date given fills both of the unit's last two fields.
MemoryUnit unit(std::string source, std::string target, const char16_t *translation,
                std::int64_t used)
{
    return {std::move(source),
            std::move(target),
            u"Open the file",
            translation,
            "Old.kvl",
            7,
            used,
            used};
}

} // namespace

class TestMemoryLanguages : public MainFormFixture
{
    Q_OBJECT

private slots:
    void unitsOfOtherRegionsAreOfferedAfterTheOwnAndSaySo();
    void aMemoryOfOtherLanguagesSaysWhatItHolds();
    void theDocumentsOwnSuggestionsAreShownOverTheNote();

private:
    void openGerman(bool translated = false);
    void goTo(int entry);
    MemoryPanel &panel() { return *m_form->SuggestionsPanel; }
};

void TestMemoryLanguages::openGerman(bool translated)
{
    writeFile(path("English.kvl"), kvl(englishSource()));
    createForm();
    openDestination(path("German.kvl"), germanDestination(translated));
    showForm();
}

void TestMemoryLanguages::goTo(int entry)
{
    TStrGridW *grid = m_form->Grid;
    const int row = rowOfIndex(*grid, entry);
    QVERIFY(row >= 0);
    // Making the cell current is what starts the lookup; its answer comes later through the event
    // loop, so the callers wait for it.
    grid->setCurrentIndex(grid->model()->index(row, DestinationColumn));
}

void TestMemoryLanguages::unitsOfOtherRegionsAreOfferedAfterTheOwnAndSaySo()
{
    // The document's own pair, en and de, has the oldest date, 1000, and must still come first.
    // The sr-Latn unit has the newest, 4000, and must be missing, since its target is another
    // language and not another region.
    openUserMemory()->add({unit("en", "de-AT", u"Datei aufmachen", 3000),
                           unit("en-GB", "de-CH", u"Datei \u00f6ffnen (CH)", 2000),
                           unit("en", "de", u"Datei \u00f6ffnen", 1000),
                           unit("en", "sr-Latn", u"Otvori datoteku", 4000)});
    openGerman();
    goTo(10);
    QTRY_COMPARE(panel().lstSuggestions->topLevelItemCount(), 3);
    // A unit of exactly the document's pair shows the bare score. With only the target region
    // differing, just the target is named; when the source differs too, both are.
    QCOMPARE(column(panel().lstSuggestions, 1),
             QStringList({"100", "100 (de-AT)", "100 (en-GB \u2192 de-CH)"}));
    QCOMPARE(column(panel().lstSuggestions, 3),
             QStringList({"Datei \u00f6ffnen", "Datei aufmachen", "Datei \u00f6ffnen (CH)"}));
}

void TestMemoryLanguages::aMemoryOfOtherLanguagesSaysWhatItHolds()
{
    // The second unit is written out because unit() fixes the source text. With it the note has to
    // count 2 units, neither of them for German.
    openUserMemory()->add({unit("en", "fr", u"Ouvrir le fichier", 1000),
                           {"en", "fr", u"Quit", u"Quitter", "", -1, 1000, 1000}});
    openGerman();
    const QString note =
        QStringLiteral("en \u2192 de: none; the memory holds en \u2192 fr: 2 units");
    // The spy is set up before the move so that the answer can't be missed. An empty list proves
    // something only after that answer.
    QSignalSpy suggested(&m_form->memory(), &MemorySession::suggestionsReady);
    goTo(10);
    QTRY_COMPARE(suggested.count(), 1);
    QCOMPARE(panel().lstSuggestions->topLevelItemCount(), 0);
    QCOMPARE(panel().lblMessage->text(), note);

    QSignalSpy searched(&m_form->memory(), &MemorySession::concordanceReady);
    // The word occurs in the source of a French unit, yet the search has to give the note instead
    // of that unit.
    panel().edtSearch->setText(QStringLiteral("file"));
    panel().btnSearch->click();
    QTRY_COMPARE(searched.count(), 1);
    QCOMPARE(panel().lblSearchMessage->text(), note);

    m_dialogs->scoreAnswers << 60;
    m_form->miPretranslate->trigger();
    QTRY_VERIFY(!m_form->PretranslationRunning());
    QCOMPARE(m_form->statusBar()->currentMessage(), "Nothing to pre-translate: " + note);
}

void TestMemoryLanguages::theDocumentsOwnSuggestionsAreShownOverTheNote()
{
    openUserMemory()->add({unit("en", "fr", u"Ouvrir le fichier", 1000)});
    openGerman(true);
    QSignalSpy suggested(&m_form->memory(), &MemorySession::suggestionsReady);
    goTo(12);
    // The document's own at once, then again with the memory's answer, which had none.
    QTRY_COMPARE(suggested.count(), 2);
    // Checked after the second signal, to show that the memory's empty answer doesn't clear the
    // document's own row.
    QCOMPARE(column(panel().lstSuggestions, 3), QStringList({"Datei \u00f6ffnen"}));
}

QTEST_MAIN(TestMemoryLanguages)
#include "tst_app_memory_languages.moc"
