#!/usr/bin/env python3
"""memory_corpus.py: the corpus of the translation memory's benchmarks.

Reads the English→German message catalogues installed on this machine (msgunfmt of every .mo
file under /usr/share/locale/de/LC_MESSAGES/), keeps each msgid with its msgstr (the singular
and plural forms as two pairs), then makes variations of those pairs (a word dropped, added or
swapped with its neighbour, numbers changed or added, case changed, two texts joined) until
there are as many distinct units as asked. The same installed catalogues always give the same
units: the order is fixed and the variations come from one seeded generator.

Writes into the output folder (default $XDG_CACHE_HOME/verbalis-bench/memory, ~/.cache without
XDG_CACHE_HOME, where bench_memory keeps it too):
  corpus-N.tmx       TMX 1.4b (en → de) of the first N units, for every N of --sizes; each unit
                     has a creation date one second after the one before it (the newest last),
                     and the catalogue and entry it came from as the x-verbalis-file and
                     x-verbalis-index properties
  queries.tsv        the sample the benchmarks look up: kind<TAB>text a line, kind one of
                     exact (a unit's source as it is), real (a catalogue's text), variation (a
                     new variation of one) and none (words that are in no catalogue)
  corpus.fingerprint what the files were made from: this script, the sizes, the seed and every
                     catalogue's path, size and time. When it is unchanged the files are kept as
                     they are; the benchmarks compare it with the one their database was built
                     from and build it again when it differs.

With few catalogues (or no msgunfmt) it works with what there is, beginning from a short list of
its own texts.

Usage: memory_corpus.py [--out FOLDER] [--sizes 100000,1000000] [--locale-dir DIR] [--lang de]
"""

import argparse
import glob
import hashlib
import os
import random
import re
import subprocess
import sys
import time
from xml.sax.saxutils import escape

SEED = 18
QUERY_COUNTS = {"exact": 10, "real": 20, "variation": 20, "none": 10}

# Used when the machine has (almost) no catalogues.
FALLBACK_PAIRS = [
    ("&Open...", "Ö&ffnen..."),
    ("Save changes?", "Änderungen speichern?"),
    ("&File", "&Datei"),
    ("Close", "Schließen"),
    ("Cannot open file %s", "Datei %s kann nicht geöffnet werden"),
    ("%d files selected", "%d Dateien ausgewählt"),
    ("Print the document", "Das Dokument drucken"),
    ("Delete the selected items?", "Die ausgewählten Einträge löschen?"),
    ("Find next", "Weitersuchen"),
    ("Replace all", "Alle ersetzen"),
    ("About this program", "Über dieses Programm"),
    ("The file has been changed on disk.", "Die Datei wurde auf der Festplatte geändert."),
    ("Show hidden files", "Versteckte Dateien anzeigen"),
    ("Page %1 of %2", "Seite %1 von %2"),
    ("Connection timed out after 30 seconds", "Zeitüberschreitung der Verbindung nach 30 Sekunden"),
    ("Undo", "Rückgängig"),
    ("Redo", "Wiederholen"),
    ("Preferences", "Einstellungen"),
    ("Quit the application", "Die Anwendung beenden"),
    ("Unknown error", "Unbekannter Fehler"),
]

# Characters XML 1.0 cannot hold, and line breaks (a line of a language file holds none).
UNWANTED = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff\ud800-\udfff]")


def default_folder():
    """The benchmarks' cache of the corpus: $XDG_CACHE_HOME/verbalis-bench/memory."""
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "verbalis-bench", "memory")


def catalogues(locale_dir, lang):
    return sorted(glob.glob(os.path.join(locale_dir, lang, "LC_MESSAGES", "*.mo")))


def fingerprint(files, sizes):
    digest = hashlib.sha256()
    with open(__file__, "rb") as script:
        digest.update(script.read())
    digest.update(("%s %d\n" % (",".join(map(str, sizes)), SEED)).encode())
    for path in files:
        info = os.stat(path)
        digest.update(("%s %d %d\n" % (path, info.st_size, info.st_mtime_ns)).encode())
    return digest.hexdigest()


def po_string(lines):
    """The text of a PO string's quoted pieces."""
    text = "".join(line[line.index('"') + 1 : line.rindex('"')] for line in lines)
    out, i = [], 0
    escapes = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a", "b": "\b",
               "f": "\f", "v": "\v"}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(escapes.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_catalogue(path):
    """The (msgid, msgstr) pairs of one .mo file, through msgunfmt."""
    try:
        po = subprocess.run(["msgunfmt", path], capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return []
    entries, fields, key = [], {}, None
    for line in po.decode("utf-8", "replace").splitlines() + [""]:
        if not line.strip():
            if fields:
                entries.append({k: po_string(v) for k, v in fields.items()})
            fields, key = {}, None
        elif line.startswith("#"):
            continue
        elif line.startswith('"'):
            if key:
                fields[key].append(line)
        else:
            key = line.split(" ", 1)[0]
            fields[key] = [line]
    pairs = []
    for entry in entries:
        msgid = entry.get("msgid", "")
        if not msgid:
            continue  # the header
        if "msgid_plural" in entry:
            pairs.append((msgid, entry.get("msgstr[0]", "")))
            pairs.append((entry["msgid_plural"], entry.get("msgstr[1]", "")))
        else:
            pairs.append((msgid, entry.get("msgstr", "")))
    return pairs


def clean(text):
    return UNWANTED.sub("", text.replace("\r\n", " ").replace("\n", " ").replace("\r", " ")).strip()


NUMBER = re.compile(r"\d+")


def vary(rng, source, translation, pairs, words):
    """One variation of a pair: one or two of the changes below."""
    for _ in range(rng.randint(1, 2)):
        s_words = source.split(" ")
        change = rng.randrange(7)
        if change == 0 and len(s_words) > 1:  # a word dropped
            del s_words[rng.randrange(len(s_words))]
            source = " ".join(s_words)
        elif change == 1:  # a word added
            s_words.insert(rng.randrange(len(s_words) + 1), rng.choice(words))
            source = " ".join(s_words)
        elif change == 2 and len(s_words) > 1:  # two neighbours swapped
            i = rng.randrange(len(s_words) - 1)
            s_words[i], s_words[i + 1] = s_words[i + 1], s_words[i]
            source = " ".join(s_words)
        elif change == 3:  # numbers changed, in both texts; one added where there is none
            value = str(rng.randrange(1, 10000))
            if NUMBER.search(source):
                old = NUMBER.search(source).group()
                source = source.replace(old, value)
                translation = translation.replace(old, value)
            else:
                source = "%s (%s)" % (source, value)
                translation = "%s (%s)" % (translation, value)
        elif change == 4:  # case changed
            how = rng.randrange(3)
            source = source.upper() if how == 0 else source.lower() if how == 1 else source.title()
        elif change == 5:  # two texts joined
            other_source, other_translation = rng.choice(pairs)
            source = source + " " + other_source
            translation = translation + " " + other_translation
        else:  # the last word replaced
            s_words[-1] = rng.choice(words)
            source = " ".join(s_words)
    return source.strip(), translation.strip()


def build_units(files, count):
    """The real pairs (with the catalogue and entry each came from), then variations."""
    units, seen = [], set()

    def keep(source, translation, origin, index):
        source, translation = clean(source), clean(translation)
        if not source or not translation or (source, translation) in seen:
            return False
        seen.add((source, translation))
        units.append((source, translation, origin, index))
        return True

    for path in files:
        name = os.path.basename(path)
        for index, (source, translation) in enumerate(read_catalogue(path)):
            keep(source, translation, name, index)
            if len(units) >= count:
                return units, len(units)
    real = len(units)
    if real < len(FALLBACK_PAIRS):
        for index, (source, translation) in enumerate(FALLBACK_PAIRS):
            keep(source, translation, "fallback", index)
    base = [(u[0], u[1]) for u in units]
    words = sorted({w for s, _ in base for w in s.split(" ") if w.isalpha()}) or ["word"]
    rng = random.Random(SEED)
    misses = 0
    while len(units) < count and misses < 1000 * count:
        i = rng.randrange(len(base))
        source, translation = vary(rng, base[i][0], base[i][1], base, words)
        if not keep(source, translation, "variation", i):
            misses += 1
    return units, real


def write_tmx(path, units):
    created = 1767225600  # 2026-01-01T00:00:00Z; one second more for every unit
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<tmx version="1.4"><header creationtool="memory_corpus.py" '
                  'creationtoolversion="1" segtype="sentence" o-tmf="none" adminlang="en" '
                  'srclang="en" datatype="plaintext"/>\n<body>\n')
        for number, (source, translation, origin, index) in enumerate(units):
            seconds = created + number
            date = "%04d%02d%02dT%02d%02d%02dZ" % tuple(time.gmtime(seconds)[:6])
            out.write('<tu creationdate="%s"><prop type="x-verbalis-file">%s</prop>'
                      '<prop type="x-verbalis-index">%d</prop>'
                      '<tuv xml:lang="en"><seg>%s</seg></tuv>'
                      '<tuv xml:lang="de"><seg>%s</seg></tuv></tu>\n'
                      % (date, escape(origin), index, escape(source), escape(translation)))
        out.write("</body>\n</tmx>\n")
    os.replace(temporary, path)


def write_queries(path, units, real, files_words):
    rng = random.Random(SEED + 1)
    single = [u for u in units[:real] if "\t" not in u[0] and "\\" not in u[0]] or units
    lines = []
    for unit in rng.sample(single, min(QUERY_COUNTS["exact"], len(single))):
        lines.append(("exact", unit[0]))
    for unit in rng.sample(single, min(QUERY_COUNTS["real"], len(single))):
        lines.append(("real", unit[0].lower() if rng.random() < 0.3 else unit[0] + " now"))
    pairs = [(u[0], u[1]) for u in single]
    for _ in range(QUERY_COUNTS["variation"]):
        source, _ = vary(rng, *rng.choice(pairs), pairs, files_words)
        lines.append(("variation", source))
    for _ in range(QUERY_COUNTS["none"]):
        made_up = " ".join("".join(rng.choice("bcdfghjklmnpqrstvwxz") + rng.choice("aeiouy")
                                   for _ in range(rng.randint(2, 4)))
                           for _ in range(rng.randint(2, 7)))
        lines.append(("none", made_up.capitalize()))
    with open(path, "w", encoding="utf-8") as out:
        for kind, text in lines:
            out.write("%s\t%s\n" % (kind, clean(text).replace("\t", " ")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=default_folder())
    parser.add_argument("--sizes", default="100000,1000000")
    parser.add_argument("--locale-dir", default="/usr/share/locale")
    parser.add_argument("--lang", default="de")
    args = parser.parse_args()
    sizes = sorted({int(size) for size in args.sizes.split(",")})
    files = catalogues(args.locale_dir, args.lang)
    os.makedirs(args.out, exist_ok=True)
    stamp = fingerprint(files, sizes)
    stamp_path = os.path.join(args.out, "corpus.fingerprint")
    wanted = [os.path.join(args.out, "corpus-%d.tmx" % size) for size in sizes]
    wanted.append(os.path.join(args.out, "queries.tsv"))
    try:
        with open(stamp_path) as existing:
            if existing.read().strip() == stamp and all(map(os.path.exists, wanted)):
                return 0
    except OSError:
        pass
    units, real = build_units(files, sizes[-1])
    words = sorted({w for u in units[:real] for w in u[0].split(" ") if w.isalpha()}) or ["word"]
    for size in sizes:
        write_tmx(os.path.join(args.out, "corpus-%d.tmx" % size), units[:size])
    write_queries(os.path.join(args.out, "queries.tsv"), units, real, words)
    with open(stamp_path, "w") as out:
        out.write(stamp + "\n")
    print("memory_corpus.py: %d catalogues, %d real pairs, %d units" % (len(files), real, len(units)),
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except OSError as error:
        sys.exit("memory_corpus.py: %s" % error)
