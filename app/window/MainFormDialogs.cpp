// The platform's dialogs and message boxes for the main window.
#include "app/window/MainFormDialogs.h"

#include "app/window/PretranslateUnit.h"
#include "search/ReplacePreviewUnit.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMessageBox>

namespace verbalis
{

namespace
{

// A box that only its buttons answer: Escape and the title bar's close button do nothing, so
// that a key meant for something else never answers No to "Save changes…?" and loses the work.
class ButtonsOnlyBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    // Matching the Cancel sequence covers whatever keys the platform gives it, not Escape alone.
    // Accepting the event keeps it from travelling on to the parent widget; other keys keep their
    // usual effect, so Enter still presses the default button.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // clickedButton() is null until a button has been pressed, so only a close that comes
        // before an answer is refused.
        if (!clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

} // namespace

bool QtDialogs::question(QWidget *parent, const QString &title, const QString &text)
{
    ButtonsOnlyBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                       parent);
    box.setDefaultButton(QMessageBox::Yes);
    // With standard buttons exec() returns the button's own value, not Accepted or Rejected.
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::message(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::error(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.exec();
}

namespace
{

// Shows a file dialog for language files and returns the chosen file.
std::optional<QString> chooseFile(QFileDialog &dialog, const QString &initial)
{
    dialog.setNameFilter(QString::fromLatin1(LanguageFileFilter));
    // Completes a typed name that has no suffix: "draft" becomes "draft.kvl", while "draft.txt"
    // stays as it is.
    dialog.setDefaultSuffix(QString::fromLatin1(LanguageFileExtension));
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    // An accepted dialog with nothing selected counts as cancelled, which also keeps constFirst()
    // from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtDialogs::openFile(QWidget *parent, const QString &title,
                                           const QString &initial)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to a single file that is already there, so chooseFile can take the first
    // selected name as the whole answer.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chooseFile(dialog, initial);
}

std::optional<QString> QtDialogs::saveFile(QWidget *parent, const QString &initial)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog would otherwise ask before accepting an existing file. With its question off, a
    // caller that wants one has to ask it before writing.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return chooseFile(dialog, initial);
}

std::optional<QFont> QtDialogs::font(QWidget *parent, const QFont &initial)
{
    bool ok = false;
    // On cancel getFont hands back the initial font, so only ok tells a cancelled dialog from one
    // where the same font was confirmed.
    QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

// Unlike the base version, which passes the colour through, this dialog returns its own choice of
// font and colour together.
std::optional<FontChoice> QtDialogs::fontAndColor(QWidget *parent, const FontChoice &initial)
{
    TSelectFontForm dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

std::optional<FontChoice> MainFormDialogs::fontAndColor(QWidget *parent, const FontChoice &initial)
{
    // font() is virtual, so a class that overrides only that one also decides the font here.
    const std::optional<QFont> chosen = font(parent, initial.font);
    if (!chosen)
        return std::nullopt;
    return FontChoice{*chosen, initial.color};
}

bool MainFormDialogs::replacePreview(QWidget *parent,
                                     const std::vector<ReplacePreviewEntry> &entries)
{
    TReplacePreviewForm dialog(entries, parent);
    // Closing the preview in any way other than accepting it counts as No.
    return dialog.exec() == QDialog::Accepted;
}

std::optional<PretranslateChoice> MainFormDialogs::pretranslateChoice(QWidget *parent)
{
    TPretranslateForm dialog(parent);
    // The score and the review flag are read only from an accepted dialog, so a cancelled one
    // yields no half-made choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return PretranslateChoice{dialog.MinScore(), dialog.ReviewExact()};
}

} // namespace verbalis
