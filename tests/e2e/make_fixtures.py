#!/usr/bin/env python3
"""Writes the small document that the end-to-end test drives the program on.

English.kvl, English.comment and German.kvl: UTF-16 LE with FF FE, U+2028 between lines,
nothing after the last line.  Line 10 of the source is a marker alone, so the grid hides it
and grid row r shows line r + 1 from row 10 on.  "Quokka" occurs in one source line only.
"""
import os
import sys

SOURCE = [
    "English", "English", "en-US", "1.20", "Sample Tool 2.0", "Translator",
    "2024-01-01", "Sans", "1252", "0",
    None,  # a marker without text: no grid row
    "&File", "&Open...", "&Save", "Save &As...", "E&xit",
    "&Edit", "Find &next", "About Quokka", "&Help",
]
COMMENT = [
    "Language name", "Language name, native", "Language code", "File format version",
    "Program", "Your name", "Date", "Font", "Code page", "Right to left",
    "", "Menu", "Menu item", "Menu item", "Menu item", "Menu item",
    "Menu", "Menu item", "Dialog title", "Menu",
]
DEST = [
    "German", "Deutsch", "de-DE", "1.20", "Sample Tool 2.0", "E2E",
    "2024-01-02", "Sans", "1252", "0",
    None, "&Datei", "Ö&ffnen...", None, "Speichern &unter...", None,
    "&Bearbeiten", None, None, "&Hilfe",
]


def lines(texts, marker):
    return [marker if t is None else (marker + t if marker else t) for t in texts]


def write(path, texts):
    data = b"\xff\xfe" + "\u2028".join(texts).encode("utf-16-le")
    with open(path, "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "e2e")
    os.makedirs(out, exist_ok=True)
    assert len(SOURCE) == len(COMMENT) == len(DEST) == 20
    write(os.path.join(out, "English.kvl"), lines(SOURCE, "A"))
    write(os.path.join(out, "English.comment"), COMMENT)
    write(os.path.join(out, "German.kvl"), lines(DEST, "A"))


if __name__ == "__main__":
    main()
