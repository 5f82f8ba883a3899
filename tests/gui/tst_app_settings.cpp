// Tests of the main window's settings: what start-up reads, what closing writes, and the
// bounds a stored value is kept in.
#include "MainFormFixture.h"
#include "app/settings/WindowSettings.h"
#include "app/window/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <cstring>

using namespace verbalis;
using namespace verbalis::test;

// Each test sets up a scratch folder with a source file and usually a Verbalis.ini, builds the
// main window over it, and compares the result with what the stored values should give. Files and
// queued dialog answers must be in place before createForm(), because start-up reads them there.
// Tests that check writing close the window and read the file back, so the values pass through
// reading, bounding, showing and writing in one run. The last test needs no window: it calls the
// placement function directly with made-up screens.
class TestSettings : public MainFormFixture
{
    Q_OBJECT

private slots:
    void firstRunOpensAtDefaultBoundsFontAndWidths();
    // Qt Test runs a slot ending in _data first, then calls its namesake once for each row it
    // added.
    void storedValuesAreReadAsNumbersOrDefaults_data();
    void storedValuesAreReadAsNumbersOrDefaults();
    void sourceDialogAtFirstRunChoosesOrEndsTheProgram_data();
    void sourceDialogAtFirstRunChoosesOrEndsTheProgram();
    void missingStoredSourceIsReportedAndKeptAtClose();
    void closingWritesAllTenValuesAndKeepsOtherKeys();
    void codePageSettingDecodesAnsiDestinationFiles_data();
    void codePageSettingDecodesAnsiDestinationFiles();
    void unwritableSettingsAreReportedAndTheWindowStillCloses();
    void settingsLiveInTheUserFolderWhenTheProgramFolderIsNotWritable();

    // Hostile values
    void windowLandsOnTheScreenAndThatIsWhatIsWritten_data();
    void windowLandsOnTheScreenAndThatIsWhatIsWritten();
    void columnWidthsAndFontSizeStayWithinBounds_data();
    void columnWidthsAndFontSizeStayWithinBounds();
    void placementChoosesTheScreenTheWindowCoversMost_data();
    void placementChoosesTheScreenTheWindowCoversMost();

private:
    // The Form values of the settings file as written at close.
    QStringList writtenForm() const;
};

// Gives "key=value" strings in a fixed order that callers slice by position: 0 to 3 are the
// bounds, 4 the font name, 5 the font size, 6 to 8 the column widths. Reordering the keys breaks
// those callers.
QStringList TestSettings::writtenForm() const
{
    QStringList values;
    for (const char *key :
         {"Left", "Top", "Width", "Height", "FontName", "FontSize", "comment", "source", "dest"})
        values << QStringLiteral("%1=%2").arg(key, iniValue("Form", key));
    return values;
}

void TestSettings::firstRunOpensAtDefaultBoundsFontAndWidths()
{
    // Without this file beside the program, start-up would ask for a source file and the log would
    // not be empty.
    writeDefaultSource();
    createForm();
    // English.kvl beside the program is taken without a dialog.
    QVERIFY(m_dialogs->log.isEmpty());
    QCOMPARE(QString::fromStdString(m_form->document().sourcePath()),
             QFileInfo(path("English.kvl")).absoluteFilePath());
    QCOMPARE(m_form->Grid->font().family(), QStringLiteral("Arial Unicode MS"));
    QCOMPARE(m_form->Grid->font().pointSize(), 8);
    QCOMPARE(m_form->Grid->DataRowCount(), 11);

    // The font is set once the form is built, but position and size are checked after showing,
    // since a window has no frame to measure until then.
    showForm();
    // Left and Top are the corner of the window's frame, while Width and Height are the area
    // inside it, hence frameGeometry() here and size() on the next line.
    QCOMPARE(m_form->frameGeometry().topLeft(), QPoint(10, 10));
    QCOMPARE(m_form->size(), QSize(640, 450));
    QCOMPARE(m_form->Grid->ColWidths(1), 50);
    QCOMPARE(m_form->Grid->ColWidths(2), 120);
    // The stored widths should hold until the grid is next resized.
    QCOMPARE(m_form->Grid->ColWidths(3), 300);
    QCOMPARE(m_form->Grid->ColWidths(4), 300);
}

// Every row gives the body of the [Form] section; a key it leaves out is expected at its first-run
// value.
void TestSettings::storedValuesAreReadAsNumbersOrDefaults_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("commentWidth");

    const QString unicode = QStringLiteral("Arial Unicode MS");
    // 0x20 is 2 * 16 = 32. Top is not stored, so it stays 10.
    QTest::newRow("hexadecimal Left")
        << QByteArray("Left=0x20\n") << QPoint(32, 10) << QSize(640, 450) << unicode << 8 << 120;
    // A value that is no number falls back to its own default, 640, without spoiling its
    // neighbour: $1F4 is 256 + 240 + 4 = 500.
    QTest::newRow("Width not a number") << QByteArray("Width=abc\nHeight=$1F4\n") << QPoint(10, 10)
                                        << QSize(640, 500) << unicode << 8 << 120;
    // An empty name is not the same as a missing one: a missing key gives Arial Unicode MS, an
    // empty one Arial.
    QTest::newRow("empty FontName keeps the design face")
        << QByteArray("FontName=\nFontSize=11\n") << QPoint(10, 10) << QSize(640, 450)
        << QStringLiteral("Arial") << 11 << 120;
    // The stored name has 26 capitals and 10 small letters; 31 characters leave the capitals and
    // "abcde".
    QTest::newRow("long FontName is cut to 31 characters")
        << QByteArray("FontName=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij\n") << QPoint(10, 10)
        << QSize(640, 450) << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde") << 8 << 120;
    QTest::newRow("all stored") << QByteArray("Left=20\nTop=30\nWidth=700\nHeight=480\n"
                                              "FontName=Courier New\nFontSize=12\ncomment=90\n")
                                << QPoint(20, 30) << QSize(700, 480)
                                << QStringLiteral("Courier New") << 12 << 90;
}

void TestSettings::storedValuesAreReadAsNumbersOrDefaults()
{
    QFETCH(QByteArray, form);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(int, commentWidth);

    writeDefaultSource();
    writeFile(path("Verbalis.ini"), "[Form]\n" + form);
    createForm();
    QCOMPARE(m_form->Grid->font().family(), family);
    QCOMPARE(m_form->Grid->font().pointSize(), pointSize);
    showForm();
    QCOMPARE(m_form->frameGeometry().topLeft(), position);
    QCOMPARE(m_form->size(), size);
    QCOMPARE(m_form->Grid->ColWidths(2), commentWidth);
}

void TestSettings::sourceDialogAtFirstRunChoosesOrEndsTheProgram_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("file chosen") << true;
    QTest::newRow("dialog cancelled") << false;
}

// No default source is written here, which is what makes start-up open the dialog.
void TestSettings::sourceDialogAtFirstRunChoosesOrEndsTheProgram()
{
    QFETCH(bool, choose);
    QVERIFY(QDir(m_dir->path()).mkdir("lang"));
    const QString chosen = path("lang/French.kvl");
    writeFile(chosen, kvl({"Xun", "Xdeux"}));
    // Answers are queued before the form is built because the dialog opens during its
    // construction; nullopt stands for Cancel.
    if (choose)
        m_dialogs->openAnswers << chosen;
    else
        m_dialogs->openAnswers << std::nullopt;

    createForm();
    QCOMPARE(m_dialogs->log, QStringList({"openFile|Select source language file|"}));
    QCOMPARE(m_form->StartupCancelled(), !choose);
    if (!choose) {
        // The form is destroyed without having been shown or closed, and a cancelled first run
        // must leave no settings file behind.
        delete m_form;
        QVERIFY(!QFile::exists(path("Verbalis.ini")));
        return;
    }
    // The chosen file holds two lines, and the grid shows a row for each.
    QCOMPARE(m_form->Grid->DataRowCount(), 2);
    showForm();
    QVERIFY(m_form->close());
    QCOMPARE(iniValue("General", "SourceLanguageFile"), chosen);
}

void TestSettings::missingStoredSourceIsReportedAndKeptAtClose()
{
    writeDefaultSource(); // present, but the stored setting wins
    const QString missing = path("gone/Missing.kvl");
    writeFile(path("Verbalis.ini"), "[General]\nSourceLanguageFile=" + missing.toUtf8() + "\n");

    createForm();
    QCOMPARE(m_dialogs->log, QStringList({QStringLiteral("error|%1|Systemfehler.  Code: 2.\r\n%2.")
                                              .arg(ApplicationTitle(), missingFileMessage())}));
    // The form is still built when its source cannot be read, but with an empty grid and nothing
    // to save.
    QCOMPARE(m_form->Grid->DataRowCount(), 0);
    QVERIFY(!m_form->miSave->isEnabled());
    QVERIFY(!m_form->tbSave->isEnabled());
    // New failed, so start-up skipped Show Index.
    QVERIFY(!m_form->miShowIndex->isChecked());

    showForm();
    QVERIFY(m_form->close());
    // The missing path is written back, not that of English.kvl, so the next start looks for the
    // same file again.
    QCOMPARE(iniValue("General", "SourceLanguageFile"), missing);
}

void TestSettings::closingWritesAllTenValuesAndKeepsOtherKeys()
{
    writeDefaultSource();
    // The file starts with a comment, a foreign section and an unknown key in [Form], all of which
    // must survive. Left=0x20 is there to be replaced by the decimal 30.
    writeFile(path("Verbalis.ini"),
              "; kept as it is\n[Other]\nkeep=me\n[Form]\nExtra=1\nLeft=0x20\n");
    createForm();
    showForm();
    m_form->move(30, 40);
    m_form->resize(700, 500);
    // The window system may apply a move or resize later, so the test waits for both; closing
    // sooner could write the old bounds.
    QTRY_COMPARE(m_form->pos(), QPoint(30, 40));
    QTRY_COMPARE(m_form->size(), QSize(700, 500));
    m_dialogs->fontAnswers << QFont("Courier New", 12);
    m_form->Selectfont1->trigger();
    m_form->Grid->SetColWidths(2, 77); // a dragged border holds until the next share-out
    // The resize shares the width out anew among the text columns, so their widths depend on the
    // platform and are read here instead of being spelled out.
    const int source = m_form->Grid->ColWidths(3);
    const int destination = m_form->Grid->ColWidths(4);

    QVERIFY(m_form->close());
    const QList<QPair<const char *, QString>> expected = {
        {"Left", "30"},
        {"Top", "40"},
        {"Width", "700"},
        {"Height", "500"},
        {"FontName", "Courier New"},
        {"FontSize", "12"},
        {"comment", "77"},
        {"source", QString::number(source)},
        {"dest", QString::number(destination)},
    };
    for (const auto &[key, value] : expected)
        QCOMPARE(iniValue("Form", key), value);
    // This is the tenth value; the nine above are in [Form].
    QCOMPARE(iniValue("General", "SourceLanguageFile"),
             QFileInfo(path("English.kvl")).absoluteFilePath());
    QCOMPARE(iniValue("Form", "Extra"), QStringLiteral("1"));
    QCOMPARE(iniValue("Other", "keep"), QStringLiteral("me"));
    // Comparing raw bytes also proves that the comment and the order of the sections are kept,
    // which reading single keys would not show.
    QVERIFY(readBytes(path("Verbalis.ini")).startsWith("; kept as it is\n[Other]\nkeep=me\n"));
}

void TestSettings::codePageSettingDecodesAnsiDestinationFiles_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("shown");
    // The same byte, 0xB3, is a crossed l in code page 1250 and a superscript three in 1252, so a
    // row passes only if the setting was used.
    QTest::newRow("1250") << 1250 << QStringLiteral("a\u0142");
    QTest::newRow("1252") << 1252 << QStringLiteral("a\u00B3");
}

void TestSettings::codePageSettingDecodesAnsiDestinationFiles()
{
    QFETCH(int, codePage);
    QFETCH(QString, shown);
    writeDefaultSource();
    writeFile(path("Verbalis.ini"), "[General]\nCodePage=" + QByteArray::number(codePage) + "\n");
    // 0xB3 straight after an ASCII letter is not valid UTF-8, so the file cannot be taken for that
    // encoding.
    writeFile(path("Polish.kvl"), "Xa\xB3");
    createForm();
    m_dialogs->openAnswers << path("Polish.kvl");
    m_form->miOpen->trigger();
    // The document's line keeps its leading X; the grid cell shows the text without it.
    QCOMPARE(dest(*m_form, 0), QStringLiteral("X") + shown);
    QCOMPARE(m_form->Grid->CellText(3, 0), shown);
}

void TestSettings::unwritableSettingsAreReportedAndTheWindowStillCloses()
{
    writeDefaultSource();
    // A folder with the settings file's name cannot be opened for writing, not even by root, whom
    // permission bits would not stop.
    QVERIFY(QDir(m_dir->path()).mkdir("Verbalis.ini"));
    createForm();
    showForm();
    // Start-up falls back without a message; the failure is reported when closing tries to write.
    QVERIFY(m_dialogs->log.isEmpty());

    m_form->close();
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_dialogs->log.size(), 1);
    const QString prefix = QStringLiteral("error|%1|").arg(ApplicationTitle());
    // Just the kind of message, its title and the path are checked, leaving the wording of the
    // reason open.
    QVERIFY2(m_dialogs->log.at(0).startsWith(prefix), qPrintable(m_dialogs->log.at(0)));
    QVERIFY(m_dialogs->log.at(0).contains(path("Verbalis.ini")));
}

void TestSettings::settingsLiveInTheUserFolderWhenTheProgramFolderIsNotWritable()
{
    writeDefaultSource();
    // A program folder that cannot be written (one that does not exist also works as root).
    const MainFormOptions installed{path("usr/bin"), m_dialogs};
    // English.kvl lies in the scratch folder, not beside this program folder, so start-up has to
    // ask for it.
    m_dialogs->openAnswers << path("English.kvl");
    m_form = new TMainForm(installed);
    QCOMPARE(m_dialogs->log, QStringList({"openFile|Select source language file|"}));
    showForm();
    QVERIFY(m_form->close());
    delete m_form;

    const QString settings = path("config/Verbalis/Verbalis.ini");
    QVERIFY(QFile::exists(settings));
    // The mask keeps the owner, user, group and other bits. Equality therefore means full access
    // for the owner and none for group or others, mode 0700.
    QCOMPARE(QFile::permissions(path("config/Verbalis")) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                 QFile::WriteUser | QFile::ExeUser);
    QVERIFY(!QFile::exists(path("Verbalis.ini")));

    // The next start remembers the source file from there.
    m_dialogs->log.clear();
    // No answer is queued this time and the log is empty, so a dialog at this start would show up
    // in the next check.
    m_form = new TMainForm(installed);
    QVERIFY(m_dialogs->log.isEmpty());
    QCOMPARE(m_form->Grid->DataRowCount(), 11);
}

// Hostile values

void TestSettings::windowLandsOnTheScreenAndThatIsWhatIsWritten_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QRect>("frame"); // the window's frame on the screen

    // The frame the platform puts around a window.
    QWidget probe;
    probe.show();
    // Until the window is exposed its frame may be unknown, and the margins below would come out
    // as zero.
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    const QRect outer = probe.frameGeometry(), inner = probe.geometry();
    const QSize margins = outer.size() - inner.size();
    const auto framed = [margins](int left, int top, int width, int height) {
        return QRect(QPoint(left, top), QSize(width, height) + margins);
    };

    // The screen's edges are computed as left + width and top + height, one past the last pixel,
    // because QRect::right() and bottom() give the last pixel itself.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = screen.left() + screen.width(), bottom = screen.top() + screen.height();
    const QSize size = QSize(640, 450) + margins;
    QTest::newRow("largest size") << QByteArray("Width=2147483647\nHeight=2147483647\n") << screen;
    // The window is pushed back just until its frame touches the edge: on a screen 1920 wide
    // starting at 0, a frame 640 wide lands at 1280.
    QTest::newRow("right of every screen")
        << QByteArray("Left=100000\n") << QRect(QPoint(right - size.width(), 10), size);
    QTest::newRow("below every screen")
        << QByteArray("Top=100000\n") << QRect(QPoint(10, bottom - size.height()), size);
    QTest::newRow("smallest position")
        << QByteArray("Left=-2147483648\nTop=-2147483648\n") << QRect(screen.topLeft(), size);
    // Only the horizontal values change: the frame takes the screen's full width, while Top and
    // Height fit and are kept.
    QTest::newRow("wider than the screen, partly off it")
        << QByteArray("Left=-50\nTop=20\nWidth=100000\nHeight=300\n")
        << QRect(screen.left(), 20, screen.width(), 300 + margins.height());
    // Zero and negative sizes count as not stored, so the default size is used instead of a tiny
    // window.
    QTest::newRow("no size is the default size")
        << QByteArray("Width=0\nHeight=-450\n") << framed(10, 10, 640, 450);
}

void TestSettings::windowLandsOnTheScreenAndThatIsWhatIsWritten()
{
    QFETCH(QByteArray, form);
    QFETCH(QRect, frame);
    writeDefaultSource();
    writeFile(path("Verbalis.ini"), "[Form]\n" + form);
    createForm();
    showForm();
    QCOMPARE(m_form->frameGeometry(), frame);

    QVERIFY(m_form->close());
    // What is written is the corrected placement, not the stored numbers, so an unusable value is
    // gone after one run.
    QCOMPARE(writtenForm().mid(0, 4),
             QStringList({QStringLiteral("Left=%1").arg(frame.left()),
                          QStringLiteral("Top=%1").arg(frame.top()),
                          QStringLiteral("Width=%1").arg(m_form->width()),
                          QStringLiteral("Height=%1").arg(m_form->height())}));
}

void TestSettings::columnWidthsAndFontSizeStayWithinBounds_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QList<int>>("widths"); // comment, source, dest

    const int widest = WindowSettings::HighestColumnWidth;
    QTest::newRow("negative widths are the defaults")
        << QByteArray("comment=-5\nsource=-1\ndest=-2147483648\n") << 8
        << QList<int>{120, 300, 300};
    // 8193 is one above the bound, the closest value that must be cut.
    QTest::newRow("widths above the bound are the bound")
        << QByteArray("comment=2147483647\nsource=8193\ndest=100000\n") << 8
        << QList<int>{widest, widest, widest};
    // Zero is a valid width and hides the column; just negative widths fall back to the defaults.
    QTest::newRow("widths at the bounds are kept")
        << QByteArray("comment=0\nsource=8192\ndest=1\n") << 8 << QList<int>{0, widest, 1};
    QTest::newRow("font size above the bound is the bound")
        << QByteArray("FontSize=5000\n") << 72 << QList<int>{120, 300, 300};
    QTest::newRow("font sizes at the bounds are kept")
        << QByteArray("FontSize=4\n") << 4 << QList<int>{120, 300, 300};
    // The two ends differ: a size above 72 becomes 72, but one below 4 becomes the default 8, not
    // 4.
    QTest::newRow("font size below the bound is the default")
        << QByteArray("FontSize=3\n") << 8 << QList<int>{120, 300, 300};
    QTest::newRow("no font size is the default")
        << QByteArray("FontSize=-2147483648\n") << 8 << QList<int>{120, 300, 300};
}

void TestSettings::columnWidthsAndFontSizeStayWithinBounds()
{
    QFETCH(QByteArray, form);
    QFETCH(int, fontSize);
    QFETCH(QList<int>, widths);
    writeDefaultSource();
    writeFile(path("Verbalis.ini"), "[Form]\n" + form);
    createForm();
    QCOMPARE(m_form->Grid->font().pointSize(), fontSize);
    showForm();
    TStrGridW *grid = m_form->Grid;
    QCOMPARE(QList<int>({grid->ColWidths(2), grid->ColWidths(3), grid->ColWidths(4)}), widths);

    QVERIFY(m_form->close());
    const QStringList written = writtenForm();
    QCOMPARE(written.at(5), QStringLiteral("FontSize=%1").arg(fontSize));
    QCOMPARE(written.mid(6), QStringList({QStringLiteral("comment=%1").arg(widths[0]),
                                          QStringLiteral("source=%1").arg(widths[1]),
                                          QStringLiteral("dest=%1").arg(widths[2])}));
}

void TestSettings::placementChoosesTheScreenTheWindowCoversMost_data()
{
    // As stored: a QRect could not hold the far rows' right edge.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QMargins>("frame");
    // The expected corner is that of the frame, but the expected size is the area inside it,
    // matching what is stored.
    QTest::addColumn<QRect>("placed");

    // A primary screen with a panel at its foot, one to its right, one to its left.
    const QMargins none;
    // This frame adds 4 + 4 = 8 to the width and 30 + 4 = 34 to the height.
    const QMargins decorated(4, 30, 4, 4);
    QTest::newRow("on the primary screen")
        << 100 << 100 << 800 << 600 << none << QRect(100, 100, 800, 600);
    QTest::newRow("on the right screen")
        << 2000 << 100 << 800 << 600 << none << QRect(2000, 100, 800, 600);
    QTest::newRow("on the left screen")
        << -1000 << 50 << 640 << 450 << none << QRect(-1000, 50, 640, 450);
    // Of the 800 columns from 1800 on, 120 lie on the primary screen and 680 on the right one, so
    // the window moves wholly onto the right one.
    QTest::newRow("across two, mostly the right one")
        << 1800 << 100 << 800 << 600 << none << QRect(1920, 100, 800, 600);
    QTest::newRow("over the panel")
        << 100 << 900 << 800 << 600 << none << QRect(100, 440, 800, 600);
    // The frame is 600 + 34 = 634 high, and 1040 - 634 = 406; without the frame the window would
    // have stayed at 420.
    QTest::newRow("the frame over the panel")
        << 100 << 420 << 800 << 600 << decorated << QRect(100, 406, 800, 600);
    QTest::newRow("off every screen: the primary")
        << 100000 << 100 << 800 << 600 << none << QRect(1120, 100, 800, 600);
    // The frame fills the 1280 by 1024 screen, leaving 1280 - 8 = 1272 by 1024 - 34 = 990 inside.
    QTest::newRow("filling a screen: the frame inside it, the client area smaller")
        << -1280 << 20 << 1280 << 1024 << decorated << QRect(-1280, 0, 1272, 990);
    QTest::newRow("larger than the screen it is on")
        << 2000 << 0 << 1500 << 1100 << none << QRect(1920, 0, 1280, 1024);
    // Adding the position or the frame to INT_MAX overflows an int, so the edges need wider
    // arithmetic. The primary screen is covered by 1910 * 1030 pixels, more than the right one's
    // 1280 * 1014.
    QTest::newRow("reaching past every screen: all of the primary one")
        << 10 << 10 << INT_MAX << INT_MAX << decorated << QRect(0, 0, 1912, 1006);
    QTest::newRow("from the far corner")
        << INT_MIN << INT_MAX << 640 << 450 << none << QRect(0, 1040 - 450, 640, 450);
}

void TestSettings::placementChoosesTheScreenTheWindowCoversMost()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QMargins, frame);
    QFETCH(QRect, placed);
    // The order matters: the first area is the primary screen, used when the window touches none
    // of them.
    const QList<QRect> areas = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024),
                                QRect(-1280, 0, 1280, 1024)};
    // The areas are passed in, so layouts of three screens can be tested on a machine with one.
    QCOMPARE(placeOnScreen(left, top, width, height, frame, areas), placed);
}

QTEST_MAIN(TestSettings)
#include "tst_app_settings.moc"
