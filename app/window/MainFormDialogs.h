// The dialogs and message boxes the main window shows, behind an interface that tests replace.
#pragma once

#include "app/window/PretranslateUnit.h"
#include "app/window/SelectFontUnit.h"
#include "search/ReplaceTarget.h"

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace verbalis
{

class MainFormDialogs
{
public:
    virtual ~MainFormDialogs() = default;

    // Yes/No with the question icon; true for Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    // OK only, no icon.
    virtual void message(QWidget *parent, const QString &title, const QString &text) = 0;
    // OK only, stop icon.
    virtual void error(QWidget *parent, const QString &title, const QString &text) = 0;
    // A file that must exist; nullopt when cancelled.
    virtual std::optional<QString> openFile(QWidget *parent, const QString &title,
                                            const QString &initial) = 0;
    // A file to write (no question when it exists); nullopt when cancelled.
    virtual std::optional<QString> saveFile(QWidget *parent, const QString &initial) = 0;
    virtual std::optional<QFont> font(QWidget *parent, const QFont &initial) = 0;
    // The font with its effects and the text colour; nullopt when cancelled. Unless replaced,
    // the font dialog alone, keeping the colour.
    virtual std::optional<FontChoice> fontAndColor(QWidget *parent, const FontChoice &initial);
    // The lines Replace All would change, and "Replace in N lines?"; true for Yes. Unless
    // replaced, the preview dialog.
    virtual bool replacePreview(QWidget *parent, const std::vector<ReplacePreviewEntry> &entries);
    // Pre-translate's minimum score and whether every exact fill needs review; nullopt when
    // cancelled. Unless replaced, its dialog.
    virtual std::optional<PretranslateChoice> pretranslateChoice(QWidget *parent);
};

// The real dialogs of the platform.
class QtDialogs : public MainFormDialogs
{
public:
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    void message(QWidget *parent, const QString &title, const QString &text) override;
    void error(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<QString> openFile(QWidget *parent, const QString &title,
                                    const QString &initial) override;
    std::optional<QString> saveFile(QWidget *parent, const QString &initial) override;
    std::optional<QFont> font(QWidget *parent, const QFont &initial) override;
    std::optional<FontChoice> fontAndColor(QWidget *parent, const FontChoice &initial) override;
};

// The file dialogs' filter and default extension.
inline const char *const LanguageFileFilter = "Kestrova Language File (*.kvl)";
inline const char *const LanguageFileExtension = "kvl";

} // namespace verbalis
