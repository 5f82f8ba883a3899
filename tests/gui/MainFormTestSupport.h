// What the main window's tests share: scripted dialogs, language files in and out, and looks at
// the grid and the menus.
#pragma once

#include "app/window/MainFormDialogs.h"
#include "app/window/MainFormUnit.h"
#include "grid/TStrGridW.h"
#include "qttext/QtText.h"
#include "search/ReplacePreviewUnit.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <optional>

// AddressSanitizer's operator new ends the process on an allocation it cannot make, where the
// regular build throws std::bad_alloc: the tests of running out of memory run in that build only.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_NEW_CANNOT_FAIL()                                                               \
    QSKIP("under AddressSanitizer a failed allocation ends the process instead of throwing")
#else
#define SKIP_WHERE_NEW_CANNOT_FAIL()
#endif

namespace verbalis::test
{

// Answers the window's questions and dialogs from queues and records every one of them.
class ScriptedDialogs : public MainFormDialogs
{
public:
    QStringList log;
    QList<bool> answers;
    QList<std::optional<QString>> openAnswers;
    QList<std::optional<QString>> saveAnswers;
    QList<std::optional<QFont>> fontAnswers;
    QFont offeredFont;
    int unscripted = 0;
    std::function<void()> duringQuestion; // runs while a question is open

    bool question(QWidget *, const QString &title, const QString &text) override
    {
        log << QStringLiteral("question|%1|%2").arg(title, text);
        if (duringQuestion)
            duringQuestion();
        return take(answers, false);
    }
    void message(QWidget *, const QString &title, const QString &text) override
    {
        log << QStringLiteral("message|%1|%2").arg(title, text);
    }
    void error(QWidget *, const QString &title, const QString &text) override
    {
        log << QStringLiteral("error|%1|%2").arg(title, text);
    }
    std::optional<QString> openFile(QWidget *, const QString &title,
                                    const QString &initial) override
    {
        log << QStringLiteral("openFile|%1|%2").arg(title, initial);
        return take(openAnswers, std::optional<QString>());
    }
    std::optional<QString> saveFile(QWidget *, const QString &initial) override
    {
        log << QStringLiteral("saveFile|%1").arg(initial);
        return take(saveAnswers, std::optional<QString>());
    }
    std::optional<QFont> font(QWidget *, const QFont &initial) override
    {
        log << QStringLiteral("font");
        offeredFont = initial;
        return take(fontAnswers, std::optional<QFont>());
    }
    // Scripted font and colour answers first; without them, the font dialog alone.
    std::optional<FontChoice> fontAndColor(QWidget *parent, const FontChoice &initial) override
    {
        if (fontChoiceAnswers.isEmpty())
            return MainFormDialogs::fontAndColor(parent, initial);
        log << QStringLiteral("fontAndColor");
        offeredChoice = initial;
        return fontChoiceAnswers.takeFirst();
    }
    QList<std::optional<FontChoice>> fontChoiceAnswers;
    FontChoice offeredChoice;
    // Replace All's preview: logged with its question, kept, and answered from answers.
    bool replacePreview(QWidget *, const std::vector<ReplacePreviewEntry> &entries) override
    {
        log << QStringLiteral("replacePreview|") + replaceQuestion(entries.size());
        previewed = entries;
        return take(answers, false);
    }
    std::vector<ReplacePreviewEntry> previewed;
    // Pre-translate's score: logged and answered from scoreAnswers (nullopt: cancelled), with
    // reviewExact for the check box.
    std::optional<PretranslateChoice> pretranslateChoice(QWidget *) override
    {
        log << QStringLiteral("pretranslateMinScore");
        const std::optional<int> score = take(scoreAnswers, std::optional<int>());
        if (!score)
            return std::nullopt;
        return PretranslateChoice{*score, reviewExact};
    }
    QList<std::optional<int>> scoreAnswers;
    bool reviewExact = false;

private:
    template <typename T> T take(QList<T> &queue, T fallback)
    {
        if (queue.isEmpty()) {
            ++unscripted;
            return fallback;
        }
        return queue.takeFirst();
    }
};

// A language file as the program writes it: FF FE, UTF-16 LE, U+2028 between lines.
inline QByteArray kvl(const QStringList &lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    const QString text = lines.join(QChar(0x2028));
    for (QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes;
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList readKvl(const QString &path)
{
    const QByteArray bytes = readBytes(path);
    if (!bytes.startsWith("\xFF\xFE"))
        return {};
    const std::u16string_view units(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                    std::size_t(bytes.size() - 2) / 2);
    return toQString(units).split(QChar(0x2028));
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The document's destination line of an entry, marker included.
inline QString dest(TMainForm &form, int index)
{
    return toQString(form.document().destLines().line(index));
}

inline int rowOfIndex(TStrGridW &grid, int index)
{
    for (int row = 0; row < grid.DataRowCount(); ++row) {
        if (grid.CellInt(0, row) == index)
            return row;
    }
    return -1;
}

inline QLineEdit *openEditor(const TStrGridW &grid)
{
    const auto editors = grid.viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Describes a menu or toolbar item: caption, shortcuts, image, enabled and check state.
inline QString describe(const QAction *action)
{
    if (action->isSeparator())
        return QStringLiteral("-");
    QString text = action->text();
    QStringList shortcuts;
    for (const QKeySequence &shortcut : action->shortcuts())
        shortcuts << shortcut.toString(QKeySequence::PortableText);
    if (!shortcuts.isEmpty())
        text += QLatin1Char('\t') + shortcuts.join(QStringLiteral(", "));
    if (!action->icon().isNull())
        text += QStringLiteral(" [image]");
    if (!action->isEnabled())
        text += QStringLiteral(" (disabled)");
    if (action->isCheckable())
        text += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
    return text;
}

inline QStringList describe(const QList<QAction *> &actions)
{
    QStringList items;
    for (const QAction *action : actions)
        items << describe(action);
    return items;
}

// The texts of a list's column, top to bottom.
inline QStringList column(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace verbalis::test
