#!/usr/bin/env python3
"""compare_pretranslate.py: pre-translation by kvl against Translate Toolkit's pretranslate.

Both fill the same untranslated texts from the same memory, a TMX of the first --tm-units units
of the benchmarks' corpus (tools/memory_corpus.py). The texts, --entries of them, are half
sources the memory holds as they are, a quarter variations of such sources (a word added, or
the case changed) and a quarter made-up words that nothing matches; no text twice.

Translate Toolkit:  pretranslate --tm MEMORY.tmx -s MIN -t TEMPLATE.po IN.po OUT.po, where
                    TEMPLATE.po and IN.po hold every text untranslated.
kvl:                kvl memory import MEMORY.tmx into a memory of its own (XDG_DATA_HOME in the
                    work folder), timed apart, then kvl pretranslate --min MIN SOURCE DEST OUT
                    over language files holding the same texts (English.kvl, German.kvl with
                    every entry empty). When the kvl given has no pretranslate (or no memory)
                    command, it says so and times Translate Toolkit alone.

Translate Toolkit compares each text with every unit of about its length, so a memory of
1,000,000 units takes it hours; the default is the corpus's first 100,000 units.

The corpus is the one bench_memory keeps ($XDG_CACHE_HOME/verbalis-bench/memory). The work goes
to a folder of its own under $TMPDIR, removed at the end; --out DIR names a new or empty folder
instead, which is kept.

Usage: compare_pretranslate.py [--kvl PATH] [--tm-units N] [--entries N] [--min N] [--out DIR]
"""

import argparse
import html
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
import memory_corpus  # noqa: E402

CORPUS = memory_corpus.default_folder()
SEGMENT = re.compile(r'<tuv xml:lang="en"><seg>(.*?)</seg>')


def memory_subset(count, path):
    """The first count units of the corpus as a TMX of their own; their source texts."""
    command = [sys.executable, os.path.join(SOURCE_DIR, "tools", "memory_corpus.py"),
               "--out", CORPUS]
    if subprocess.run(command).returncode != 0:
        sys.exit("%s failed" % " ".join(command))
    sources = []
    with open(os.path.join(CORPUS, "corpus-1000000.tmx"), encoding="utf-8") as corpus, \
            open(path, "w", encoding="utf-8") as out:
        for line in corpus:
            if not line.startswith("<tu "):
                if not line.startswith("</"):
                    out.write(line)  # the declaration, <tmx> with its header, <body>
            elif len(sources) < count:
                sources.append(html.unescape(SEGMENT.search(line).group(1)))
                out.write(line)
        out.write("</body>\n</tmx>\n")
    return sources


def pick_texts(sources, count):
    rng = random.Random(18)
    texts, seen = [], set()

    def keep(text):
        text = text.strip()
        if text and text not in seen:
            seen.add(text)
            texts.append(text)

    while len(texts) < count // 2:
        keep(rng.choice(sources))
    while len(texts) < count * 3 // 4:
        text = rng.choice(sources)
        keep(text.lower() if rng.random() < 0.5 else text + " now")
    while len(texts) < count:
        keep(" ".join("".join(rng.choice("bcdfghjklmnpqrstvwxz") + rng.choice("aeiouy")
                              for _ in range(rng.randint(2, 4)))
                      for _ in range(rng.randint(2, 7))).capitalize())
    return texts


def po_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_po(path, texts):
    with open(path, "w", encoding="utf-8") as out:
        out.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
                  '"Language: de\\n"\n\n')
        for text in texts:
            out.write("msgid %s\nmsgstr \"\"\n\n" % po_quote(text))


def write_language_file(path, lines):
    with open(path, "wb") as out:
        out.write(b"\xff\xfe")
        out.write("\u2028".join(lines).encode("utf-16-le"))


def header(name, tag):
    return ["A" + name, "A" + name, "A" + tag, "A1.20", "AMemory comparison 1", "Anobody",
            "A2026-01-01", "ASegoe UI", "A1252", "A0"]


def translated_entries(po_path):
    filled = fuzzy = 0
    fuzzy_next = False
    with open(po_path, encoding="utf-8") as po:
        for line in po:
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy_next = True
            elif line.startswith('msgstr "') and line.strip() != 'msgstr ""':
                filled += 1
                fuzzy += fuzzy_next
                fuzzy_next = False
            elif line.startswith("msgstr"):
                fuzzy_next = False
    return filled - 1, fuzzy  # the header is no entry


def timed(command, env=None):
    start = time.monotonic()
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        sys.exit("%s failed:\n%s%s" % (" ".join(command), result.stdout, result.stderr))
    return seconds, result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kvl", default=os.path.join(SOURCE_DIR, "build", "app", "kvl", "kvl"))
    parser.add_argument("--tm-units", type=int, default=100000)
    parser.add_argument("--entries", type=int, default=10000)
    parser.add_argument("--min", type=int, default=75)
    parser.add_argument("--out", help="a new or empty folder for the files, kept at the end")
    args = parser.parse_args()
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        if os.listdir(args.out):
            sys.exit("compare_pretranslate.py: %s is not empty" % args.out)
        return compare(args)
    args.out = tempfile.mkdtemp(prefix="verbalis-bench-pretranslate-")
    try:
        return compare(args)
    finally:
        shutil.rmtree(args.out, ignore_errors=True)


def compare(args):
    tmx = os.path.join(args.out, "memory.tmx")
    sources = memory_subset(args.tm_units, tmx)
    texts = pick_texts(sources, args.entries)
    template, in_po, out_po = (os.path.join(args.out, name)
                               for name in ("template.po", "in.po", "out.po"))
    write_po(template, texts)
    write_po(in_po, texts)
    print("memory: %d units (%s); texts: %d; minimum score %d%%"
          % (len(sources), tmx, len(texts), args.min))

    seconds, _ = timed(["pretranslate", "--progress=none", "--tm", tmx, "-s", str(args.min),
                        "-t", template, in_po, out_po])
    filled, fuzzy = translated_entries(out_po)
    print("Translate Toolkit pretranslate: %.2f s, filled %d (fuzzy %d)" % (seconds, filled, fuzzy))

    usage = ""
    if os.access(args.kvl, os.X_OK):
        usage = subprocess.run([args.kvl, "--help"], capture_output=True, text=True).stdout
    missing = [command for command in ("memory", "pretranslate")
               if not re.search(r"\bkvl %s\b" % command, usage)]
    if missing:
        print("kvl: %s has no %s command; build it to compare" % (args.kvl, " or ".join(missing)))
        return 0
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(args.out, "xdg"))
    os.makedirs(env["XDG_DATA_HOME"])
    seconds, output = timed([args.kvl, "memory", "import", tmx], env)
    print("kvl memory import: %.2f s (%s)" % (seconds, output.strip().replace("\n", "; ")))
    source, dest, out = (os.path.join(args.out, name)
                         for name in ("English.kvl", "German.kvl", "out.kvl"))
    write_language_file(source, header("English", "en") + ["A" + text for text in texts])
    write_language_file(dest, header("German", "de") + [""] * len(texts))
    seconds, output = timed([args.kvl, "pretranslate", "--min", str(args.min), source, dest, out],
                            env)
    print("kvl pretranslate: %.2f s, %s" % (seconds, output.strip().replace("\n", "; ")))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except OSError as error:
        sys.exit("compare_pretranslate.py: %s" % error)
