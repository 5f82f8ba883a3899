#!/usr/bin/env python3
"""Writes the sample document shipped beside the program: English.kvl, English.comment and a
partly translated German.kvl, for an imaginary note-taking application "Quillstone Notes".

Usage: gen_samples.py [output folder]   (default: resources/samples beside this script's folder)

Every file is UTF-16 little-endian with the byte-order mark FF FE, lines separated by one
U+2028 LINE SEPARATOR and nothing after the last line. A language line starts with a
one-character marker: "A" for most texts, "B" for texts reworded in the latest version.
"""

import os
import sys

# Each entry: (marker, English text, remark for translators, German text or None).
# None in the English column is an empty line (length 0); "" is a marker-only line.
ENTRIES = []


def line(marker, english, remark="", german=None):
    ENTRIES.append((marker, english, remark, german))


def a(english, remark="", german=None):
    line("A", english, remark, german)


def b(english, remark="", german=None):
    line("B", english, remark, german)


def gap():
    """An empty line (length 0) between groups."""
    line("", None)


def heading(remark):
    """A marker-only line that opens a group; the remark names the group."""
    line("A", "", remark)


# Lines 0-9: what the program and the translator need to know about the file.
a("English", "Name of the language, in English", "German")
a("English", "Name of the language, in the language itself", "Deutsch")
a("en-US", "Language code of the translation", "de-DE")
a("1.20", "Version of the file format, do not translate", "1.20")
a("Quillstone Notes 3.4", "Program and version this file belongs to; do not translate",
  "Quillstone Notes 3.4")
a("Quillstone Team", "Your name, as the translator", "Jana Richter")
a("2024-03-18", "Date of the translation (YYYY-MM-DD)", "2024-04-02")
a("Segoe UI", "Font of the user interface; change only when your script needs another",
  "Segoe UI")
a("1252", "ANSI code page of the language", "1252")
a("0", "1 for languages written from right to left, else 0", "0")

heading("File menu")
a("&File", "Menu", "&Datei")
a("&New note", "Menu item", "&Neue Notiz")
a("New &notebook…", "Menu item; opens a dialog", "Neues &Notizbuch…")
a("&Open…", "Menu item; opens a dialog", "Ö&ffnen…")
a("Open &recent", "Submenu with the last opened notebooks", "&Zuletzt geöffnet")
a("&Clear list", "Item at the end of the Open recent submenu", "&Liste leeren")
a("&Save", "Menu item", "&Speichern")
a("Save &as…", "Menu item; opens a dialog", "Speichern &unter…")
a("Save a&ll", "Menu item", "&Alle speichern")
a("&Import…", "Menu item", "&Importieren…")
b("&Export…", "Menu item; the dialog now offers PDF as well", "&Exportieren…")
a("Page set&up…", "Menu item", "Seite ein&richten…")
a("&Print…", "Menu item", "&Drucken…")
a("Print pre&view", "Menu item", "Seiten&ansicht")
a("&Properties", "Menu item; shows the properties of the notebook", "&Eigenschaften")
a("&Close notebook", "Menu item", "Notizbuch s&chließen")
a("E&xit", "Menu item", "&Beenden")
gap()

heading("Edit menu")
a("&Edit", "Menu", "&Bearbeiten")
a("&Undo", "Menu item", "&Rückgängig")
a("&Redo", "Menu item", "&Wiederherstellen")
a("Cu&t", "Menu item", "&Ausschneiden")
a("&Copy", "Menu item", "&Kopieren")
a("&Paste", "Menu item", "&Einfügen")
a("Paste as plain &text", "Menu item", "Als &Nur-Text einfügen")
a("&Delete", "Menu item", "&Löschen")
a("Select &all", "Menu item", "&Alles auswählen")
a("&Find…", "Menu item", "&Suchen…")
a("Find &next", "Menu item", "&Weitersuchen")
a("Find &previous", "Menu item", "&Rückwärts suchen")
a("R&eplace…", "Menu item", "Erse&tzen…")
a("&Go to note…", "Menu item", "&Gehe zu Notiz…")
a("Insert &date and time", "Menu item", "&Datum und Uhrzeit einfügen")
gap()

heading("View menu")
a("&View", "Menu", "&Ansicht")
a("&Toolbar", "Menu item with a check mark", "&Symbolleiste")
a("&Status bar", "Menu item with a check mark", "S&tatusleiste")
a("&Notebook list", "Menu item with a check mark", "&Notizbuchliste")
a("&Tag list", "Menu item with a check mark", "&Schlagwortliste")
a("&Word wrap", "Menu item with a check mark", "&Zeilenumbruch")
a("Zoom &in", "Menu item", "Ver&größern")
a("Zoom &out", "Menu item", "Ver&kleinern")
a("&Actual size", "Menu item", "&Originalgröße")
a("&Full screen", "Menu item", "&Vollbild")
b("&Dark theme", "Menu item with a check mark; new in 3.4", "&Dunkles Design")
a("Sort notes by", "Submenu", "Notizen sortieren nach")
a("&Title", "Item of the Sort notes by submenu", "&Titel")
a("Date &created", "Item of the Sort notes by submenu", "&Erstelldatum")
a("Date &modified", "Item of the Sort notes by submenu", "&Änderungsdatum")
gap()

heading("Format menu")
a("F&ormat")
a("&Font…")
a("&Bold")
a("&Italic")
a("&Underline")
a("Stri&kethrough")
a("&Heading 1")
a("H&eading 2")
a("Headin&g 3")
a("&Bulleted list")
a("&Numbered list")
a("&Checklist")
a("Increase &indent")
a("&Decrease indent")
a("&Clear formatting")
gap()

heading("Insert menu")
a("&Insert")
a("&Picture…")
a("&Table…")
a("&Link…")
a("&Attachment…")
a("Horizontal &line")
a("&Special character…")
gap()

heading("Tools and Help menus")
a("&Tools", "Menu", "E&xtras")
a("&Synchronize now", "Menu item", "Jetzt &synchronisieren")
a("&Spelling…", "Menu item", "&Rechtschreibung…")
a("&Word count", "Menu item", "&Wörter zählen")
a("&Options…", "Menu item", "&Optionen…")
a("&Help", "Menu", "&Hilfe")
a("&Contents", "Menu item", "&Inhalt")
a("&Keyboard shortcuts", "Menu item", "&Tastenkombinationen")
a("Check for &updates…", "Menu item", "Nach &Updates suchen…")
a("&About Quillstone Notes…", "Menu item; keep the program name",
  "&Über Quillstone Notes…")
gap()

heading("Toolbar tooltips")
a("New note (Ctrl+N)", "Tooltip; keep the key name as on the keyboard",
  "Neue Notiz (Strg+N)")
a("Open a notebook (Ctrl+O)", "Tooltip", "Notizbuch öffnen (Strg+O)")
a("Save the notebook (Ctrl+S)", "Tooltip", "Notizbuch speichern (Strg+S)")
a("Print the note (Ctrl+P)", "Tooltip", "Notiz drucken (Strg+P)")
a("Undo the last change (Ctrl+Z)", "Tooltip", "Letzte Änderung rückgängig machen (Strg+Z)")
a("Find text in the notebook (Ctrl+F)", "Tooltip", "Text im Notizbuch suchen (Strg+F)")
a("Insert a picture", "Tooltip", "Bild einfügen")
a("Insert a checklist", "Tooltip", "Checkliste einfügen")
b("Synchronize with the server", "Tooltip; \"server\" replaced \"cloud\" in 3.4",
  "Mit dem Server synchronisieren")
a("Show or hide the notebook list", "Tooltip", "Notizbuchliste ein- oder ausblenden")
a("Pin this note to the top", "Tooltip", "Diese Notiz oben anheften")
a("Add a tag", "Tooltip", "Schlagwort hinzufügen")
gap()

heading("Status bar")
a("Ready", "Status bar, when nothing is happening", "Bereit")
a("Saving…", "Status bar", "Wird gespeichert…")
a("Saved", "Status bar", "Gespeichert")
a("Synchronizing…", "Status bar", "Wird synchronisiert…")
a("Last synchronized: %s", "Status bar; %s is a date and time", "Zuletzt synchronisiert: %s")
a("Offline", "Status bar, when there is no connection")
a("%d notes", "Status bar; %d is a number of 2 or more", "%d Notizen")
a("1 note", "Status bar", "1 Notiz")
a("%d words, %d characters", "Status bar; the first %d counts words, the second characters",
  "%d Wörter, %d Zeichen")
a("Line %d, column %d", "Status bar")
a("Read only", "Status bar")
gap()

heading("New notebook dialog")
a("New Notebook", "Dialog title")
a("&Name:", "Label")
a("&Location:", "Label")
a("&Browse…", "Button caption, keep short")
a("&Colour:", "Label; colour of the notebook in the list")
a("Encrypt this notebook", "Check box")
a("&Password:", "Label")
a("&Confirm password:", "Label")
a("The passwords do not match.", "Shown below the password fields")
a("OK", "Button caption, keep short", "OK")
a("Cancel", "Button caption, keep short", "Abbrechen")
a("Help", "Button caption, keep short", "Hilfe")
gap()

heading("Export dialog")
a("Export Notes", "Dialog title")
a("Export", "Group box")
a("&Current note", "Radio button")
a("&Selected notes", "Radio button")
a("&Whole notebook", "Radio button")
a("&Format:", "Label")
a("Plain text (*.txt)", "File type; keep the pattern in brackets")
a("Web page (*.html)", "File type; keep the pattern in brackets")
b("PDF document (*.pdf)", "File type; new in 3.4")
a("Markdown (*.md)", "File type; keep the pattern in brackets")
a("Include &attachments", "Check box")
a("Include &tags", "Check box")
a("&Export", "Button caption, keep short")
gap()

heading("Options dialog: General")
a("Options", "Dialog title", "Optionen")
a("General", "Tab", "Allgemein")
a("Editor", "Tab", "Editor")
a("Synchronization", "Tab", "Synchronisierung")
a("Advanced", "Tab", "Erweitert")
a("&Language:", "Label")
a("Start with &Windows")
a("Open the last notebook at start")
a("Show the &tray icon")
a("Minimize to the tray when closed")
a("Save &automatically every", "Label, followed by a number and \"minutes\"")
a("minutes", "Label after the number of minutes")
a("Keep &backup copies")
a("Number of copies:", "Label")
gap()

heading("Options dialog: Editor")
a("&Default font:", "Label")
a("&Size:", "Label; font size")
a("Spell check while typing")
a("Replace \"straight\" quotes with “typographic” ones", "Check box; use the quotes of your "
  "language in the second pair")
a("Convert ... to …", "Check box; the three dots and the ellipsis character")
a("Highlight the current line")
a("Show &line numbers")
a("&Tab width:", "Label")
a("Insert spaces instead of tabs")
a("Paste pictures as attachments")
gap()

heading("Options dialog: Synchronization")
a("&Server address:", "Label")
a("&User name:", "Label")
a("&Password:", "Label")
a("Test &connection", "Button caption")
a("Connection succeeded.", "Message after Test connection")
a("Synchronize every", "Label, followed by a number and \"minutes\"")
a("Synchronize only over Wi-Fi")
b("Resolve conflicts:", "Label; the choices follow")
a("Keep both versions", "Choice")
a("Keep the newer version", "Choice")
a("Ask each time", "Choice")
gap()

heading("Options dialog: Advanced")
a("Data &folder:", "Label")
a("Move data…", "Button caption")
a("Send anonymous usage statistics")
a("Enable hardware acceleration")
a("Reset all settings", "Button caption")
a("Log level:", "Label")
a("Errors only", "Choice of Log level")
a("Detailed", "Choice of Log level")
gap()

heading("Find and Replace dialog")
a("Find and Replace", "Dialog title", "Suchen und Ersetzen")
a("Fi&nd what:", "Label", "&Suchen nach:")
a("Re&place with:", "Label", "&Ersetzen durch:")
a("Match &case", "Check box", "&Groß-/Kleinschreibung beachten")
a("Whole &words only", "Check box", "Nur ganze &Wörter")
a("Search in all notes", "Check box", "In allen Notizen suchen")
a("&Find Next", "Button caption, keep short", "&Weitersuchen")
a("&Replace", "Button caption, keep short", "&Ersetzen")
a("Replace &All", "Button caption, keep short", "&Alle ersetzen")
a("Close", "Button caption, keep short", "Schließen")
a("\"%s\" was not found.", "Message; %s is the text searched for",
  "„%s“ wurde nicht gefunden.")
a("%d occurrences were replaced.", "Message; %d is a number of 2 or more",
  "%d Vorkommen wurden ersetzt.")
gap()

heading("Synchronization dialog")
a("Synchronization", "Dialog title", "Synchronisierung")
a("Connecting to %s…", "Progress; %s is the server address", "Verbindung zu %s wird hergestellt…")
a("Sending %d of %d notes…", "Progress; first %d is the current note, second the total",
  "%d von %d Notizen werden gesendet…")
a("Receiving changes…", "Progress", "Änderungen werden empfangen…")
a("Synchronization finished.", "Progress", "Synchronisierung abgeschlossen.")
a("Conflict in \"%s\"", "Heading; %s is the title of the note")
a("This note was changed on this computer and on the server.", "Explanation of a conflict")
a("Keep &mine", "Button caption, keep short")
a("Keep &server's", "Button caption, keep short")
a("Keep &both", "Button caption, keep short")
gap()

heading("Messages")
a("Save changes to \"%s\"?", "Question; %s is the notebook's name",
  "Änderungen an „%s“ speichern?")
a("&Save", "Button caption, keep short", "&Speichern")
a("Do&n't save", "Button caption, keep short", "&Nicht speichern")
a("Delete the note \"%s\"?", "Question; %s is the title of the note",
  "Notiz „%s“ löschen?")
a("Delete %d notes?", "Question; %d is a number of 2 or more", "%d Notizen löschen?")
a("Deleted notes are moved to the Trash.", "Shown below the question",
  "Gelöschte Notizen werden in den Papierkorb verschoben.")
a("Empty the Trash? This cannot be undone.", "Question",
  "Papierkorb leeren? Dies kann nicht rückgängig gemacht werden.")
a("A notebook named \"%s\" already exists.", "Message; %s is the name",
  "Ein Notizbuch mit dem Namen „%s“ ist bereits vorhanden.")
a("The note is empty and was not saved.", "Message")
a("Remember my choice", "Check box under a question")
b("A new version (%s) is available. Download it now?", "Question; %s is a version number")
a("You are using the latest version.", "Message")
a("Quillstone Notes must be restarted for the change to take effect.", "Message")
a("Restart &now", "Button caption, keep short")
a("&Later", "Button caption, keep short")
gap()

heading("Errors")
a("The file \"%s\" could not be opened.", "Error; %s is the file name",
  "Die Datei „%s“ konnte nicht geöffnet werden.")
a("The file \"%s\" could not be saved.", "Error; %s is the file name",
  "Die Datei „%s“ konnte nicht gespeichert werden.")
a("The file \"%s\" is not a Quillstone notebook.", "Error; %s is the file name")
a("The notebook was made by a newer version of Quillstone Notes.", "Error")
a("The password is wrong.", "Error", "Das Passwort ist falsch.")
a("The server %s cannot be reached.", "Error; %s is the server address")
a("The user name or password was not accepted.", "Error")
a("The disk is full.", "Error", "Der Datenträger ist voll.")
a("The picture is too large (%d MB). The limit is %d MB.",
  "Error; the first %d is the picture's size, the second the limit")
a("An unexpected error occurred: %s", "Error; %s is a technical description in English",
  "Ein unerwarteter Fehler ist aufgetreten: %s")
gap()

heading("Print")
a("Print", "Dialog title", "Drucken")
a("Header", "Label")
a("Footer", "Label")
a("Page %d of %d", "Footer text; first %d is the page, second the number of pages",
  "Seite %d von %d")
a("Print the title of each note", "Check box")
a("Start each note on a new page", "Check box")
a("Printed with Quillstone Notes", "Footer text")
gap()

heading("Note list context menu")
a("Open in new &window")
a("&Pin to top")
a("&Unpin")
a("&Move to notebook…")
a("&Copy link to note")
a("&Duplicate")
a("Show &history…")
a("Move to &Trash")
a("&Restore", "Context menu item; shown for notes in the Trash")
gap()

heading("Tag list")
a("Tags", "Heading of the tag list")
a("All notes")
a("Untagged")
a("Pinned")
a("Trash")
a("Rename tag…", "Context menu item")
a("Delete tag", "Context menu item")
a("Tag \"%s\" is used by %d notes.", "Message; %s is the tag, %d a number of 2 or more")
gap()

heading("About dialog")
a("About Quillstone Notes", "Dialog title", "Über Quillstone Notes")
a("Version %s", "%s is the version number", "Version %s")
a("© 2014–2024 Quillstone Software", "Copyright line; do not translate the name",
  "© 2014–2024 Quillstone Software")
a("Thanks to René Lefèvre for the icons.", "Keep the name exactly as written",
  "Dank an René Lefèvre für die Symbole.")
a("Licence…", "Button caption, keep short", "Lizenz…")
a("Visit the website", "Link", "Website besuchen")


def encode(lines):
    return b"\xff\xfe" + "\u2028".join(lines).encode("utf-16-le")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources",
                                                                 "samples")
    english, comments, german = [], [], []
    for marker, text, remark, translation in ENTRIES:
        if text is None:
            english.append("")
        else:
            english.append(marker + text)
        comments.append(remark)
        german.append("" if translation is None else marker + translation)
    outputs = {"English.kvl": english, "English.comment": comments, "German.kvl": german}
    for name, lines in outputs.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(encode(lines))
    translated = sum(1 for _, text, _, de in ENTRIES[10:] if text and de is not None)
    texts = sum(1 for _, text, _, _ in ENTRIES[10:] if text)
    print(f"{len(ENTRIES)} lines, {translated} of {texts} texts after the header translated")


if __name__ == "__main__":
    main()
