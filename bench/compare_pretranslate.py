#!/usr/bin/env python3
"""compare_pretranslate.py: pre-translation by kvl against Translate Toolkit's pretranslate.

With --real the texts and the memory are real translations, and the fills are judged: see
REAL below. Without it, both fill the same untranslated texts from the same memory, a TMX of the first --tm-units units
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

REAL (--real): the English->German catalogues installed under /usr/share/locale/de/LC_MESSAGES
(read as tools/memory_corpus.py reads them) are shuffled by a fixed seed and split: the first
ones give the texts to translate, --entries distinct sources with their real translations, and
the others the memory (every unit of each catalogue, as a TMX of many catalogues holds them). The texts are filled at --min by
kvl pretranslate (and by --kvl-before, another build, when given), by Translate Toolkit's
pretranslate, and by OmegaT 3.6 in console mode (omegat --mode=console-translate, the TMX in
the project's tm/auto/, which fills exact matches only) when it is installed. For each tool and
for the first 2,000 texts and all of them: the time, the entries filled, as exact and as fuzzy
(kvl: needing review; of those, how many were exact matches), and the mean character
similarity (difflib's ratio) of the fills to the real translations, on the texts every tool
filled and on the texts each tool filled.

Usage: compare_pretranslate.py [--kvl PATH] [--tm-units N] [--entries N] [--min N] [--out DIR]
       compare_pretranslate.py --real [--kvl PATH] [--kvl-before PATH] [--no-omegat]
                               [--entries N] [--min N] [--out DIR]
"""

import argparse
import difflib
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
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t") + '"'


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
    parser.add_argument("--real", action="store_true",
                        help="real texts and memory, the fills judged against real translations")
    parser.add_argument("--kvl-before", help="(with --real) another kvl build to compare")
    parser.add_argument("--no-omegat", action="store_true", help="(with --real) leave OmegaT out")
    args = parser.parse_args()
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        if os.listdir(args.out):
            sys.exit("compare_pretranslate.py: %s is not empty" % args.out)
        return (compare_real if args.real else compare)(args)
    args.out = tempfile.mkdtemp(prefix="verbalis-bench-pretranslate-")
    try:
        return (compare_real if args.real else compare)(args)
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


def real_split(count):
    """Texts to translate (source, real translation), count of them, and the memory's units,
    from catalogues apart."""
    files = memory_corpus.catalogues("/usr/share/locale", "de")
    random.Random(26).shuffle(files)
    texts, seen, memory, pairs = [], set(), [], set()
    for path in files:
        catalogue = [(memory_corpus.clean(source), memory_corpus.clean(translation))
                     for source, translation in memory_corpus.read_catalogue(path)]
        catalogue = [(s, t) for s, t in catalogue
                     if s and t and not {"\u2028", "\u2029"} & set(s + t)]
        if len(texts) < count:
            for source, translation in catalogue:
                if len(texts) < count and source not in seen:
                    seen.add(source)
                    texts.append((source, translation))
            continue
        # Every catalogue's units, as a TMX of many catalogues holds them: a translation many
        # catalogues share is there many times, and the memory's dates tell it.
        for index, (source, translation) in enumerate(catalogue):
            if (source, translation, path) not in pairs:
                pairs.add((source, translation, path))
                memory.append((source, translation, os.path.basename(path), index))
    return texts, memory


def read_po(path):
    """msgid -> (msgstr, fuzzy) of a PO file."""
    entries, fields, key, fuzzy = {}, {}, None, False

    def flush():
        if "msgid" in fields and fields["msgid"] != ['msgid ""']:
            entries[memory_corpus.po_string(fields["msgid"])] = (
                memory_corpus.po_string(fields.get("msgstr", ['""'])), fuzzy)

    with open(path, encoding="utf-8") as po:
        for line in po.read().splitlines() + [""]:
            if not line.strip():
                flush()
                fields, key, fuzzy = {}, None, False
            elif line.startswith("#,"):
                fuzzy = fuzzy or "fuzzy" in line
            elif line.startswith("#"):
                continue
            elif line.startswith('"'):
                if key:
                    fields[key].append(line)
            else:
                key = line.split(" ", 1)[0]
                fields[key] = [line]
    return entries


OMEGAT_PROJECT = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<omegat><project version="1.0">
<source_dir>source</source_dir><source_dir_excludes/><target_dir>target</target_dir>
<tm_dir>tm</tm_dir><glossary_dir>glossary</glossary_dir>
<glossary_file>glossary/glossary.txt</glossary_file><dictionary_dir>dictionary</dictionary_dir>
<source_lang>en</source_lang><target_lang>de</target_lang>
<source_tok>org.omegat.tokenizer.LuceneEnglishTokenizer</source_tok>
<target_tok>org.omegat.tokenizer.LuceneGermanTokenizer</target_tok>
<sentence_seg>false</sentence_seg><support_default_translations>true</support_default_translations>
<remove_tags>false</remove_tags>
</project></omegat>
"""


def run_translate_toolkit(folder, tmx, texts, minimum):
    template, in_po, out_po = (os.path.join(folder, name)
                               for name in ("template.po", "in.po", "out.po"))
    write_po(template, texts)
    write_po(in_po, texts)
    seconds, _ = timed(["pretranslate", "--progress=none", "--tm", tmx, "-s", str(minimum),
                        "-t", template, in_po, out_po])
    fills = {}
    for source, (target, fuzzy) in read_po(out_po).items():
        if target:
            fills[source] = (target, "fuzzy" if fuzzy else "exact")
    return seconds, fills, ""


def run_omegat(folder, tmx, texts):
    for name in ("source", "target", "tm/auto", "glossary", "dictionary", "omegat", "config"):
        os.makedirs(os.path.join(folder, name))
    with open(os.path.join(folder, "omegat.project"), "w", encoding="utf-8") as out:
        out.write(OMEGAT_PROJECT)
    shutil.copy(tmx, os.path.join(folder, "tm", "auto", "memory.tmx"))
    write_po(os.path.join(folder, "source", "in.po"), texts)
    seconds, _ = timed(["omegat", "--mode=console-translate", "--no-team", "--quiet",
                        "--disable-project-locking",
                        "--config-dir=" + os.path.join(folder, "config"), folder])
    fills = {}
    for source, (target, fuzzy) in read_po(os.path.join(folder, "target", "in.po")).items():
        if target:
            fills[source] = (target, "fuzzy" if fuzzy else "exact")
    return seconds, fills, ""


def run_kvl(kvl, folder, tmx, texts, minimum):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "xdg"))
    os.makedirs(env["XDG_DATA_HOME"])
    import_seconds, _ = timed([kvl, "memory", "import", tmx], env)
    source, dest, out = (os.path.join(folder, name)
                         for name in ("English.kvl", "German.kvl", "out.kvl"))
    write_language_file(source, header("English", "en") + ["A" + text for text in texts])
    write_language_file(dest, header("German", "de") + [""] * len(texts))
    seconds, output = timed([kvl, "pretranslate", "--min", str(minimum), source, dest, out], env)
    with open(out, "rb") as lines:
        written = lines.read()[2:].decode("utf-16-le").split("\u2028")[10:]
    fills = {}
    for text, line in zip(texts, written):
        if line[1:]:
            fills[text] = (line[1:], "exact" if line[0] == "A" else "fuzzy")
    exact_review = re.search(r"of them exact: (\d+)", output)
    note = "import %.1f s" % import_seconds
    if exact_review:
        note += "; %s of the fuzzy are exact matches for review" % exact_review.group(1)
    return seconds, fills, note


def similarity(fills, real, texts):
    if not texts:
        return float("nan")
    return sum(difflib.SequenceMatcher(None, fills[t][0], real[t]).ratio()
               for t in texts) / len(texts)


def compare_real(args):
    pairs, memory = real_split(args.entries)
    real = dict(pairs)
    tmx = os.path.join(args.out, "memory.tmx")
    memory_corpus.write_tmx(tmx, memory)
    print("texts: %d from held-out catalogues; memory: %d units of the others; minimum score %d"
          % (len(pairs), len(memory), args.min))
    tools = []
    if os.access(args.kvl, os.X_OK):
        tools.append(("kvl", lambda f, t: run_kvl(args.kvl, f, tmx, t, args.min)))
    if args.kvl_before:
        tools.append(("kvl before", lambda f, t: run_kvl(args.kvl_before, f, tmx, t, args.min)))
    tools.append(("Translate Toolkit",
                  lambda f, t: run_translate_toolkit(f, tmx, t, args.min)))
    if not args.no_omegat:
        if shutil.which("omegat"):
            tools.append(("OmegaT", lambda f, t: run_omegat(f, tmx, t)))
        else:
            print("OmegaT: not installed (apt-get install omegat), left out")
    sizes = sorted({min(2000, len(pairs)), len(pairs)})
    for size in sizes:
        texts = [source for source, _ in pairs[:size]]
        results = {}
        for name, run in tools:
            folder = os.path.join(args.out, "%s-%d" % (name.replace(" ", "-"), size))
            os.makedirs(folder)
            results[name] = run(folder, texts)
        # OmegaT fills exact matches only: the texts the others all filled tell their fuzzy fills.
        everyone, fuzzy_tools = set(texts), set(texts)
        for name, (_, fills, _) in results.items():
            everyone &= set(fills)
            if name != "OmegaT":
                fuzzy_tools &= set(fills)
        print("\n%d texts; filled by every tool: %d; by every tool but OmegaT: %d"
              % (size, len(everyone), len(fuzzy_tools)))
        for name, (seconds, fills, note) in results.items():
            kinds = [kind for _, kind in fills.values()]
            print("  %-18s %7.2f s  filled %5d (exact %5d, fuzzy %5d)  similarity: all filled "
                  "%.3f, all but OmegaT filled %s, own fills %.3f%s"
                  % (name, seconds, len(fills), kinds.count("exact"), kinds.count("fuzzy"),
                     similarity(fills, real, everyone),
                     "-" if name == "OmegaT" else "%.3f" % similarity(fills, real, fuzzy_tools),
                     similarity(fills, real, list(fills)), "  (" + note + ")" if note else ""))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except OSError as error:
        sys.exit("compare_pretranslate.py: %s" % error)
