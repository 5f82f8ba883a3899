// Tests of Replace: the replacement of one text with its options, the Replace dialog over a grid
// of rows, and the preview of Replace All.
#include "document/CodePage.h"
#include "document/Error.h"
#include "qttext/QtText.h"
#include "search/ReplacePreviewUnit.h"
#include "search/ReplaceUnit.h"
#include "search/TextReplace.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <new>

using namespace verbalis;

namespace
{

// Rows of Destination Language texts; records what the dialog does to them.
class FakeTarget : public ReplaceTarget
{
public:
    // Gives each row a revision of its own, counted from 1: three texts get revisions 1, 2 and 3,
    // and nextRevision is left at 4 for the first later change.
    explicit FakeTarget(const QStringList &texts)
    {
        for (const QString &text : texts) {
            destinations.push_back(text.toStdU16String());
            revisions.push_back(nextRevision++);
        }
    }

    int DataRowCount() override { return int(destinations.size()); }
    std::u16string_view CellText(int column, int row) override
    {
        // Ends the run at once if the dialog asks for another column, so a wrong read cannot pass
        // as a missing match.
        if (column != DestinationColumn)
            qFatal("Replace reads only the Destination Language column");
        // The view points into the stored string, so it must not be used after ReplaceTexts has
        // given that row a new text.
        return destinations.at(std::size_t(row));
    }
    // Row r shows line 10 + r.
    int CellInt(int, int row) override { return 10 + row; }
    // qFatal does not return, which is why this needs no return value; a call ends the test run.
    int RowOfLine(int) override { qFatal("not used by Replace"); }
    int CurrentDataRow() override { return current; }
    void SelectDataRow(int row) override
    {
        log << QStringLiteral("select %1").arg(row);
        // Keeps the choice, so CurrentDataRow gives this row at the dialog's next question. Tests
        // also set current directly to act as a user who moves to another row.
        current = row;
    }
    void FlashRow(int row) override { log << QStringLiteral("flash %1").arg(row); }
    std::uint64_t RowRevision(int row) override { return revisions.at(std::size_t(row)); }
    const CodePage &AnsiCodePage() override { return *CodePage::find(1252); }
    void SetMenuFindNextEnabled(bool) override { qFatal("Replace has no menu item to switch"); }
    void ShowMessage(const QString &text) override { log << QStringLiteral("message ") + text; }
    // Counted instead of logged, so the exact comparisons of log do not depend on how often the
    // dialog ends an edit.
    void EndCellEdit() override { ++editsEnded; }
    // Stores all the given rows as one step. Both failures are thrown before the first row is
    // touched, so after a failed store the texts, the revisions and the log are as before. One
    // call makes one log entry, which is how a test tells a joint store from several single ones.
    void ReplaceTexts(const std::vector<RowText> &texts) override
    {
        if (failWith)
            throw Error(failWith);
        if (outOfMemory)
            throw std::bad_alloc();
        QStringList step;
        for (const RowText &text : texts) {
            destinations.at(std::size_t(text.row)) = text.text.toStdU16String();
            // A changed row takes a number no row has had before, so a revision remembered from
            // before the store no longer matches.
            revisions.at(std::size_t(text.row)) = nextRevision++;
            step << QStringLiteral("%1=%2").arg(text.row).arg(text.text);
        }
        // Rows 0 and 2 stored together read as "store 0=Datei|2=a Datei".
        log << QStringLiteral("store ") + step.join(u'|');
    }
    bool ConfirmReplace(const std::vector<ReplacePreviewEntry> &entries) override
    {
        log << QStringLiteral("confirm %1").arg(entries.size());
        // Copies the entries, so a test can look at them after the click that led here has
        // returned.
        previewed = entries;
        return answer;
    }

    QString text(int row) const { return toQString(destinations.at(std::size_t(row))); }

    std::vector<std::u16string> destinations;
    std::vector<std::uint64_t> revisions;
    std::uint64_t nextRevision = 1;
    // -1 stands for no current row; the dialog must then find its own place to start.
    int current = -1;
    int editsEnded = 0;
    bool answer = true;
    // Null lets a store succeed. Otherwise it is the UTF-8 text of the Error that ReplaceTexts
    // throws, and it goes before outOfMemory if both are set.
    const char *failWith = nullptr;
    bool outOfMemory = false;
    std::vector<ReplacePreviewEntry> previewed;
    QStringList log;
};

// Finds a control by object name and type, at any depth below parent. A missing one ends the run
// here, so callers use the result without a null check.
template <typename T> T *child(QWidget &parent, const char *name)
{
    T *widget = parent.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Fills the dialog: options is any of "c" (match case), "w" (whole words), "r" (expression).
void setSearch(TReplaceForm &form, const QString &findWhat, const QString &replaceWith,
               const QString &options = QString())
{
    child<QLineEdit>(form, "edtFindWhat")->setText(findWhat);
    child<QLineEdit>(form, "edtReplaceWith")->setText(replaceWith);
    // The three boxes are set on each call, so a call without options also clears what an earlier
    // call had ticked.
    child<QCheckBox>(form, "cbMatchCase")->setChecked(options.contains(u'c'));
    child<QCheckBox>(form, "cbWholeWords")->setChecked(options.contains(u'w'));
    child<QCheckBox>(form, "cbRegularExpression")->setChecked(options.contains(u'r'));
}

void click(TReplaceForm &form, const char *button)
{
    // QPushButton::click does nothing on a disabled button, so the search must be valid before a
    // test clicks one of the search buttons.
    child<QPushButton>(form, button)->click();
}

QString status(TReplaceForm &form)
{
    return child<QLabel>(form, "lblStatus")->text();
}

ReplaceOptions optionsFrom(const QString &options)
{
    // The values go in by position: the order c, w, r must stay that of the members of
    // ReplaceOptions.
    return {options.contains(u'c'), options.contains(u'w'), options.contains(u'r')};
}

// Turns spans into points with x as the start and y as the length, a type QCOMPARE can compare and
// print. A span of 4 characters from 2 becomes (2, 4).
QList<QPoint> points(const std::vector<TextSpan> &spans)
{
    QList<QPoint> list;
    for (const TextSpan &span : spans)
        list << QPoint(int(span.start), int(span.length));
    return list;
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds a slot from the one with the
// same name and _data, once for each row. Targets, forms and replacers are local to their slots,
// so no test depends on what another left behind.
class ReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    // The text after Replace All of one cell; "<unchanged>" when nothing is to be stored.
    void replacesInOneText_data()
    {
        // Rows must give their values in the order of these columns, and names and types must
        // match the QFETCH lines of the test.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("findWhat");
        QTest::addColumn<QString>("replaceWith");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("expected");
        const QString unchanged = QStringLiteral("<unchanged>");
        // Both spellings are found, and the replacement goes in as typed: it does not take over
        // the capitals of FILE.
        QTest::newRow("plain ignores case") << "Open the FILE file"
                                            << "file"
                                            << "Datei"
                                            << ""
                                            << "Open the Datei Datei";
        QTest::newRow("plain ignores the case of any letter") << "\u00D6FFNEN"
                                                              << "\u00F6ffnen"
                                                              << "open"
                                                              << ""
                                                              << "open";
        QTest::newRow("match case") << "Open the FILE file"
                                    << "file"
                                    << "Datei"
                                    << "c"
                                    << "Open the FILE Datei";
        // Read as an expression, the dot would match all three characters and give "!!!"; as plain
        // text it matches just the middle one.
        QTest::newRow("plain takes signs as they are") << "a.b"
                                                       << "."
                                                       << "!"
                                                       << ""
                                                       << "a!b";
        // The replacement is a backslash and a 1. Without the expression option it names no group,
        // so both characters are stored.
        QTest::newRow("plain replacement keeps backslashes") << "a"
                                                             << "a"
                                                             << "\\1"
                                                             << ""
                                                             << "\\1";
        // A letter after "file" rules out "files" and one before it rules out "profile", while the
        // full stop is no part of a word, so the last one counts.
        QTest::newRow("whole words") << "file files profile file."
                                     << "file"
                                     << "Datei"
                                     << "w"
                                     << "Datei files profile Datei.";
        QTest::newRow("whole words know letters beyond ASCII") << "\u00E4gro\u00DF gro\u00DF"
                                                               << "gro\u00DF"
                                                               << "X"
                                                               << "w"
                                                               << "\u00E4gro\u00DF X";
        // A plain \b after the search text would get both places wrong: between "+" and a space
        // there is no word boundary, but between "+" and "x" there is one. The rule has to look at
        // the neighbouring characters instead.
        QTest::newRow("whole words around signs") << "C++ and C++x"
                                                  << "C++"
                                                  << "C#"
                                                  << "w"
                                                  << "C# and C++x";
        // \1 is "Save", \2 is "file" and \0 is the whole match.
        QTest::newRow("expression with groups") << "Save file"
                                                << "(\\w+) (\\w+)"
                                                << "\\2 \\1 (\\0)"
                                                << "r"
                                                << "file Save (Save file)";
        QTest::newRow("expression: \\\\ is one backslash") << "ab"
                                                           << "b"
                                                           << "\\\\"
                                                           << "r"
                                                           << "a\\";
        QTest::newRow("expression ignores case unless asked") << "ABC"
                                                              << "b+"
                                                              << "-"
                                                              << "r"
                                                              << "A-C";
        // Whole words limits where a match may begin and end, not what it covers: \w* takes in the
        // rest of "catalog", so that match ends at a word's end too.
        QTest::newRow("expression with whole words") << "cat catalog"
                                                     << "cat\\w*"
                                                     << "X"
                                                     << "rw"
                                                     << "X X";
        // x* matches nothing at 0, 1 and 2, before a, before b and at the end, so three dashes go
        // in. The search has to step on after an empty match or it would stay at 0.
        QTest::newRow("empty matches, once at each place") << "ab"
                                                           << "x*"
                                                           << "-"
                                                           << "r"
                                                           << "-a-b-";
        // The match is empty and lies at 0. The & is stored as a plain character, since groups are
        // named with a backslash.
        QTest::newRow("start of the text") << "Datei"
                                           << "^"
                                           << "&"
                                           << "r"
                                           << "&Datei";
        QTest::newRow("an empty text matches ^$") << ""
                                                  << "^$"
                                                  << "neu"
                                                  << "r"
                                                  << "neu";
        // CR LF counts as one break and gives one space, so the five letters end up with four
        // single spaces. The U+0000 is added as a QChar because inside the literal it would end
        // the string early.
        QTest::newRow("line breaks and U+0000 become spaces")
            << "x"
            << "x" << QString("a\r\nb\nc") + QChar(0) + "d\u2028e"
            << ""
            << "a b c d e";
        QTest::newRow("found and stored in normal form") << "caf\u00E9"
                                                         << "cafe\u0301"
                                                         << "Cafe\u0301!"
                                                         << ""
                                                         << "Caf\u00E9!";
        // Three matches are found, but the result equals the text, so replaceAll returns nothing,
        // just as it does when there is no match.
        QTest::newRow("a replacement that changes nothing") << "aaa"
                                                            << "a"
                                                            << "a"
                                                            << "" << unchanged;
        QTest::newRow("nothing found") << "Datei"
                                       << "file"
                                       << "x"
                                       << "" << unchanged;
    }
    void replacesInOneText()
    {
        QFETCH(QString, text);
        QFETCH(QString, findWhat);
        QFETCH(QString, replaceWith);
        QFETCH(QString, options);
        QFETCH(QString, expected);
        const TextReplacer replacer(findWhat, replaceWith, optionsFrom(options));
        // Checked first because a replacer with an error also returns nothing from replaceAll,
        // which would read as "<unchanged>" below.
        QCOMPARE(replacer.error(), QString());
        const std::optional<ReplacedText> replaced = replacer.replaceAll(text);
        QCOMPARE(replaced ? replaced->text : QStringLiteral("<unchanged>"), expected);
    }

    void reportsWhatIsWrongWithASearch_data()
    {
        QTest::addColumn<QString>("findWhat");
        QTest::addColumn<QString>("replaceWith");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("error");
        // Places count from 1. The fault shows at the end of the four characters typed, hence
        // character 5.
        QTest::newRow("unclosed group")
            << "(abc"
            << ""
            << "r"
            << "Invalid expression: missing closing parenthesis (at character 5).";
        // The place refers to the expression as typed: "a[" has two characters, so its end is
        // character 3. The whole words option must not shift it.
        QTest::newRow("error place within whole words")
            << "a["
            << ""
            << "rw"
            << "Invalid expression: missing terminating ] for character class (at character 3).";
        // Found when the replacer is built, before there is a text to search: (a) has one group,
        // so \2 can never be filled.
        QTest::newRow("a group the expression lacks")
            << "(a)"
            << "\\2"
            << "r"
            << "The replacement names group \\2; the expression has one group.";
        QTest::newRow("nothing to find") << ""
                                         << "x"
                                         << ""
                                         << "Nothing to find.";
        // The find and replacement texts that fail above are accepted without the expression
        // option, because neither is then parsed.
        QTest::newRow("plain text is never an invalid expression") << "(abc"
                                                                   << "\\2"
                                                                   << ""
                                                                   << "";
    }
    void reportsWhatIsWrongWithASearch()
    {
        QFETCH(QString, findWhat);
        QFETCH(QString, replaceWith);
        QFETCH(QString, options);
        QFETCH(QString, error);
        const TextReplacer replacer(findWhat, replaceWith, optionsFrom(options));
        QCOMPARE(replacer.error(), error);
        // A replacer with an error must find nothing. The text holds "(abc" literally, so a
        // fallback to plain search in the first row would show up here.
        if (!error.isEmpty()) {
            QVERIFY(!replacer.find(u"(abc a"));
            QVERIFY(!replacer.replaceAll(u"(abc a"));
        }
    }

    void givesThePartsItChanges()
    {
        const TextReplacer replacer("file", "Datei", {});
        const std::optional<ReplacedText> replaced = replacer.replaceAll(u"file and FILE");
        QVERIFY(replaced);
        // The before spans count in the old text and the after spans in the new one. "Datei" is
        // one character longer than "file", so the second match moves from 9 to 10.
        QCOMPARE(points(replaced->before), QList<QPoint>({{0, 4}, {9, 4}}));
        QCOMPARE(points(replaced->after), QList<QPoint>({{0, 5}, {10, 5}}));

        // One match replaced where it was found; a stale place replaces nothing.
        const std::optional<TextSpan> second = replacer.find(u"file and FILE", 1);
        // Starting at 1 passes over the match at 0.
        QCOMPARE(second, TextSpan({9, 4}));
        const std::optional<ReplacedText> one = replacer.replaceOne(u"file and FILE", *second);
        QVERIFY(one);
        QCOMPARE(one->text, QStringLiteral("file and Datei"));
        QCOMPARE(points(one->after), QList<QPoint>({{9, 5}}));
        // The four characters from 8 are a space and "FIL", which is no match, so the place is
        // refused.
        QVERIFY(!replacer.replaceOne(u"file and FILE", {8, 4}));
        // No match starts at 10 or later. The replacer does not go back to the start of a text;
        // going around is left to the dialog.
        QVERIFY(!replacer.find(u"file and FILE", 10));
    }

    void dialogHasItsControlsAndChecksTheSearchAsTyped()
    {
        FakeTarget target({});
        // The form works on the target through this pointer, so the target is declared first and
        // is destroyed after the form.
        TReplaceForm form(&target);
        QCOMPARE(form.windowTitle(), QStringLiteral("Replace"));
        QVERIFY(!form.isModal());
        const QList<QPair<const char *, QString>> texts = {
            {"Label1", "Find what"},
            {"Label2", "Replace with"},
            {"cbMatchCase", "Match case"},
            {"cbWholeWords", "Whole words"},
            {"cbRegularExpression", "Regular expression"},
            {"btnFindNext", "Find next"},
            {"btnReplace", "Replace"},
            {"btnReplaceAll", "Replace All"},
            {"btnClose", "Close"}};
        // Labels, check boxes and buttons all have a text property, so one lookup as QWidget
        // serves the three kinds.
        for (const auto &[name, text] : texts)
            QCOMPARE(child<QWidget>(form, name)->property("text").toString(), text);
        const char *const buttons[] = {"btnFindNext", "btnReplace", "btnReplaceAll"};
        // Nothing has been typed yet, and an empty search is an error, so the three search buttons
        // start out disabled.
        for (const char *button : buttons)
            QVERIFY(!child<QPushButton>(form, button)->isEnabled());

        setSearch(form, "(abc", "", "r");
        QCOMPARE(
            status(form),
            QStringLiteral("Invalid expression: missing closing parenthesis (at character 5)."));
        for (const char *button : buttons)
            QVERIFY(!child<QPushButton>(form, button)->isEnabled());
        // Turning the option off makes "(abc" plain text and so valid. The status and the buttons
        // must follow the check box without an edit of the text.
        child<QCheckBox>(form, "cbRegularExpression")->setChecked(false);
        QCOMPARE(status(form), QString());
        for (const char *button : buttons)
            QVERIFY(child<QPushButton>(form, button)->isEnabled());
    }

    void findNextGoesThroughTheMatchesAndAround()
    {
        FakeTarget target({"a file", "nothing", "file, FILE"});
        TReplaceForm form(&target);
        setSearch(form, "file", "Datei");
        QList<QPair<int, TextSpan>> seen;
        // There are three matches, one in row 0 and two in row 2, so the fourth click has to come
        // around to the first again.
        for (int n = 0; n < 4; ++n) {
            click(form, "btnFindNext");
            seen << qMakePair(form.MatchRow(), form.MatchSpan());
        }
        QCOMPARE(seen,
                 (QList<QPair<int, TextSpan>>{{0, {2, 4}}, {2, {0, 4}}, {2, {6, 4}}, {0, {2, 4}}}));
        QCOMPARE(status(form), QStringLiteral("Line 10"));
        QVERIFY(target.editsEnded >= 4);

        // Moving to another row starts there.
        target.current = 1;
        // Row 1 has no match, so a search from there goes on to row 2.
        click(form, "btnFindNext");
        QCOMPARE(form.MatchRow(), 2);

        setSearch(form, "absent", "");
        target.log.clear();
        click(form, "btnFindNext");
        // A search without result leaves the selection alone: the log has no "select" entry, and
        // the match row goes to -1.
        QCOMPARE(target.log, QStringList({"message Nothing found!"}));
        QCOMPARE(form.MatchRow(), -1);
    }

    void replaceStoresTheMatchShownAndMovesToTheNext()
    {
        FakeTarget target({"a file", "nothing", "file, FILE"});
        TReplaceForm form(&target);
        setSearch(form, "file", "Datei");
        // The first Replace only shows what it would replace.
        click(form, "btnReplace");
        QCOMPARE(target.log, QStringList({"select 0"}));
        click(form, "btnReplace");
        click(form, "btnReplace");
        // From the second click on, each click stores the match shown and then selects the row of
        // the next one. Row 2 is selected twice because it holds two matches.
        QCOMPARE(target.log, QStringList({"select 0", "store 0=a Datei", "select 2",
                                          "store 2=Datei, FILE", "select 2"}));
        // FILE stood at 6 in "file, FILE"; the longer "Datei" before it moves it to 7. The next
        // match has to be sought in the new text, not at the old place.
        QCOMPARE(form.MatchSpan(), TextSpan({7, 4}));
        click(form, "btnReplace");
        QCOMPARE(target.text(2), QStringLiteral("Datei, Datei"));
        // Every match is gone: the search goes around once and says so.
        QCOMPARE(target.log.last(), QStringLiteral("message Nothing found!"));

        // A row changed behind the dialog's back is searched afresh, not replaced blindly.
        setSearch(form, "Datei", "file");
        click(form, "btnFindNext");
        QCOMPARE(form.MatchRow(), 2);
        target.destinations[2] = u"x Datei";
        // Text and revision change together, as in ReplaceTexts, so that RowRevision shows the
        // dialog that the match it holds is out of date.
        target.revisions[2] = target.nextRevision++;
        target.log.clear();
        click(form, "btnReplace");
        // The click stores nothing; it searches the row again and shows the match at its new
        // place, 2, for the next click to replace.
        QCOMPARE(target.log, QStringList({"select 2"}));
        QCOMPARE(form.MatchSpan(), TextSpan({2, 5}));
    }

    void replaceOfEmptyMatchesEnds()
    {
        FakeTarget target({"ab"});
        TReplaceForm form(&target);
        setSearch(form, "x*", "-", "r");
        click(form, "btnReplace"); // shows the match at 0
        QStringList texts;
        // After each store the search has to go past the inserted dash and one character of the
        // old text. Starting right behind the dash, it would find the same empty place again and
        // add dashes before a without end. The third click fills the end of the text, giving the
        // result of Replace All.
        for (int n = 0; n < 3; ++n) {
            click(form, "btnReplace");
            texts << target.text(0);
        }
        QCOMPARE(texts, QStringList({"-ab", "-a-b", "-a-b-"}));
    }

    void replaceAllShowsEveryChangeAndStoresThemAsOne()
    {
        FakeTarget target({"file", "nothing", "a file, FILE", "file"});
        target.current = 1;
        TReplaceForm form(&target);
        setSearch(form, "file", "Datei");
        click(form, "btnReplaceAll");
        // One question and one store cover the three rows, and there is no "select" entry.
        QCOMPARE(target.log, QStringList({"confirm 3", "store 0=Datei|2=a Datei, Datei|3=Datei"}));
        QCOMPARE(target.current, 1); // the current row stays
        // Counts lines, not matches: there are four matches in three rows.
        QCOMPARE(status(form), QStringLiteral("Replaced in 3 lines."));

        QCOMPARE(target.previewed.size(), std::size_t(3));
        const ReplacePreviewEntry &entry = target.previewed[1];
        QCOMPARE(entry.line, 12);
        QCOMPARE(entry.before, QStringLiteral("a file, FILE"));
        QCOMPARE(entry.after, QStringLiteral("a Datei, Datei"));
        // The second match starts at 8 before and at 9 after, moved by the one character the first
        // replacement adds.
        QCOMPARE(points(entry.beforeSpans), QList<QPoint>({{2, 4}, {8, 4}}));
        QCOMPARE(points(entry.afterSpans), QList<QPoint>({{2, 5}, {9, 5}}));
    }

    void replaceAllAnsweredNoOrWithNothingToDoChangesNothing()
    {
        FakeTarget target({"file", "Datei"});
        TReplaceForm form(&target);
        target.answer = false;
        setSearch(form, "file", "Datei");
        click(form, "btnReplaceAll");
        // Row 1 has no "file", so one entry is put to the user; after a No, no store follows.
        QCOMPARE(target.log, QStringList({"confirm 1"}));
        QCOMPARE(target.text(0), QStringLiteral("file"));

        target.log.clear();
        setSearch(form, "absent", "x");
        click(form, "btnReplaceAll");
        QCOMPARE(target.log, QStringList({"message Nothing found!"}));

        // Found, but every match already reads as its replacement.
        target.log.clear();
        setSearch(form, "Datei", "Datei");
        click(form, "btnReplaceAll");
        // With nothing to store there is neither a question nor the message that nothing was
        // found; the status line alone tells the user.
        QVERIFY(target.log.isEmpty());
        QCOMPARE(status(form), QStringLiteral("Every match already reads as its replacement."));
    }

    void aFailedStoreIsShownInTheDialog()
    {
        FakeTarget target({"file"});
        // The literal is split because a hex escape takes in all hex digits that follow: the b and
        // e of the next word would become part of \xBC.
        target.failWith = "Listenindex \xC3\xBC"
                          "berschreitet das Maximum (7)";
        TReplaceForm form(&target);
        setSearch(form, "file", "Datei");
        click(form, "btnReplaceAll");
        // The dialog catches what ReplaceTexts throws and shows its text, read as UTF-8, in the
        // status line.
        QCOMPARE(status(form), QStringLiteral("Listenindex \u00FCberschreitet das Maximum (7)"));
        QCOMPARE(target.text(0), QStringLiteral("file"));

        // Out of memory reads as it does everywhere else.
        FakeTarget full({"file"});
        full.outOfMemory = true;
        TReplaceForm fullForm(&full);
        setSearch(fullForm, "file", "Datei");
        click(fullForm, "btnReplaceAll");
        // Compared with the shared function and not with fixed words, so a new wording there does
        // not break this test.
        QCOMPARE(status(fullForm), QString::fromStdString(outOfMemoryText()));
        QCOMPARE(full.text(0), QStringLiteral("file"));
    }

    void previewListsTheLinesAndAsks()
    {
        // Each entry holds the line, the text before and after, and the spans changed in each. In
        // "file file" the matches start at 0 and 5; in "x x" the replacements start at 0 and 2.
        const std::vector<ReplacePreviewEntry> entries = {
            {12, "a file", "a Datei", {{2, 4}}, {{2, 5}}},
            {40, "file file", "x x", {{0, 4}, {5, 4}}, {{0, 1}, {2, 1}}}};
        TReplacePreviewForm form(entries);
        QCOMPARE(child<QLabel>(form, "lblQuestion")->text(), QStringLiteral("Replace in 2 lines?"));
        QAbstractItemModel *model = child<QTableView>(form, "lvChanges")->model();
        QCOMPARE(model->rowCount(), 2);
        QStringList headers, cells;
        for (int column = 0; column < model->columnCount(); ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Line", "Before", "After"}));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                cells << model->index(row, column).data().toString();
        QCOMPARE(cells, QStringList({"12", "a file", "a Datei", "40", "file file", "x x"}));
        // The spans come through a role of their own, as start and length in a QPoint, beside the
        // plain text of the same cell.
        QCOMPARE(model->index(1, 1).data(ReplacePreviewModel::SpansRole).value<QList<QPoint>>(),
                 QList<QPoint>({{0, 4}, {5, 4}}));
        QCOMPARE(model->index(1, 2).data(ReplacePreviewModel::SpansRole).value<QList<QPoint>>(),
                 QList<QPoint>({{0, 1}, {2, 1}}));
        QCOMPARE(replaceQuestion(1), QStringLiteral("Replace in 1 line?"));

        // Drawn with its highlights without trouble.
        form.show();
        // Waits until the window system has shown the window; grab then paints the form, running
        // the drawing of the cells. The picture itself is not compared.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.grab();

        auto *buttons = child<QDialogButtonBox>(form, "buttons");
        buttons->button(QDialogButtonBox::No)->click();
        // result gives an int, so the enum value is cast for QCOMPARE, which wants the same type
        // on both sides.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // The No has closed the dialog, so it is shown again before the other answer is tried.
        form.show();
        buttons->button(QDialogButtonBox::Yes)->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

// Makes a QApplication, which the widgets here need. The include after it brings in the moc code
// for the Q_OBJECT class defined in this source file.
QTEST_MAIN(ReplaceTest)
#include "tst_search_replace.moc"
