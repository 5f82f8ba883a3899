#!/usr/bin/env python3
"""Generates document/generated/CodePageTables.cpp from the Windows best-fit tables.

Reads tools/data/WindowsBestFit/bestfitNNN.txt (one file per supported code page), checks each
file against its known SHA-256, and writes compact lookup tables for both directions:

- bytes to UTF-16: a 256-entry table of what each single byte reads as, and for double-byte
  code pages one 256-entry trail table per lead byte;
- UTF-16 to bytes: a two-level table, 256 block numbers indexed by the high byte of the code
  unit, and the distinct 256-entry blocks indexed by the low byte. Block 0 holds only the
  default character; code units absent from WCTABLE read from it. A best fit onto a byte below
  0x20 (a line break or another control byte) is dropped: such a unit is written as the default
  character instead, so that a saved line never splits or changes its neighbours. On
  single-byte pages, a unit the page lacks but that has an equivalent form (below), or is a
  combining mark, has 0x100 set in its value (otherwise its best fit or the default character);
- equivalent forms: for every code unit the page cannot hold exactly, the canonically equivalent
  sequence of the page's own characters that a save writes instead, if there is one. The forms
  come from the Unicode 3.0 data (tools/data/UnicodeData-3.0.0.txt, read by
  gen_normalization.py): first the unit's full canonical decomposition with its starter composed
  with as many of its marks as the page holds in one character, the other marks apart; then a
  character of the page whose normal form is the unit's (such as U+212B for U+00C5).

Usage: gen_codepages.py [--data DIR] [--unicode FILE] [--output FILE] [--check]
With --check nothing is written: the exit status is 1 when the output file differs from what
would be generated.
"""

import argparse
import hashlib
import itertools
import os
import sys

import gen_normalization

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DATA = os.path.join(ROOT, 'tools', 'data', 'WindowsBestFit')
DEFAULT_UNICODE = gen_normalization.DEFAULT_INPUT
DEFAULT_OUTPUT = os.path.join(ROOT, 'document', 'generated', 'CodePageTables.cpp')
SCRIPT_NAME = 'tools/gen_codepages.py'
UNICODE_SHA256 = 'f41d967bc458ee106f0c3948bfad71cd0860d96c49304e3fd02eaf2bbae4b6d9'

# The published checksums of the inputs; a table that differs is not the one we were built for.
EXPECTED_SHA256 = {
    874: '663f43ca662e037c4534cb16298b560f29ce29c27b49b3589601ec3d97dd89fd',
    1250: 'cef9f171e67b09445bcb3f9ffccdc89418250ff825f1bd2d29a92d2074d7a53b',
    1251: '59ec85612ff908d9da0e877893c935941e56b13a2882b4fb9c9599be3d1ce4e7',
    1252: '72ea23c939c5b26fae7aded0207b327e2f3902d7d3c168d7087f5cfc38ee76a9',
    1253: 'ea80c442aff7f09b36da6335f85f8e527f51c146beeb9825ec00d1b6ca99a99e',
    1254: '3d02512087634dc493b720992b590277736ffb2d5b0b665d69b6b9727e2c361a',
    1255: 'fdd4bdda74f6571d89171b0070ac052cd3714c395dc3d1799bcd5e4a4da6f83a',
    1256: '745c447ada04a838da8bea406c13f446c7453b6371e8c6c7863a632443d56007',
    1257: 'b8c5d7f3b8c25c3d5625d44dd3d6ee7a06e652ddf77373d050282c1cb7517366',
    1258: '5d52a9357b7d6b5b5014ed5a51be0ff9809b0c33625793d2a4feaf502e0682f1',
    932: '2614cfea35c3c86c41d33198793a84ca44edee3cf0ee0013a61a43fba4ece331',
    936: 'e5070a2d6ad26619f5872ddbe64d3381c11620af5adbb04cda0f0abb1a91fdae',
    949: '50e13b60ea8fda66a8223ecc85270e0f182303222244e2345d3d57f3e839d20a',
    950: 'cf8c23389a42a226ea707f7ec32c665556d1fc3364db25bd765ce64d54eaee2a',
}

LEAD_BYTE_MARK = 0xFFFF  # in the single-byte table: this byte starts a pair
NO_PAIR = 0xFFFF         # in a trail table: this pair has no mapping
MAX_COLUMNS = 99
MAX_FORM_PARTS = 4       # the longest full canonical decomposition of a code unit
FIRST_PRINTABLE = 0x20   # best fits below this byte are dropped
# On single-byte pages, set in the value of a unit that the page lacks but that has an equivalent
# form, or is a mark that may belong to one, so that a save looks no further for the other units.
ATTENTION_FLAG = 0x100


class TableError(Exception):
    pass


class CodePageTable:
    def __init__(self):
        self.number = None
        self.char_size = None
        self.default_bytes = None
        self.default_unicode = None
        self.single = {}       # byte -> code unit
        self.lead_bytes = []   # in file order
        self.pairs = {}        # lead byte -> {trail byte -> code unit}
        self.units = {}        # code unit -> byte value (two bytes as lead * 256 + trail)


def parse_number(text, where):
    try:
        return int(text, 0)
    except ValueError:
        raise TableError(f'{where}: not a number: {text!r}')


def records(raw, name):
    """Yields (line number, fields) for every line that holds something, up to ENDCODEPAGE."""
    # Anything after ENDCODEPAGE, such as a closing 0x1a, is never looked at.
    text = raw.decode('latin-1')
    for number, line in enumerate(text.split('\n'), 1):
        fields = line.split(';', 1)[0].split()
        if not fields:
            continue
        where = f'{name}:{number}'
        if fields[0].upper() == 'ENDCODEPAGE':
            return
        yield where, fields
    raise TableError(f'{name}: no ENDCODEPAGE')


def parse(raw, name):
    table = CodePageTable()
    # Each section tells how many records follow; "pending" counts them down.
    section = None
    pending = 0
    ranges_left = 0
    range_leads = []
    current_lead = None
    for where, fields in records(raw, name):
        tag = fields[0].upper()
        if pending == 0 and not tag.startswith('0X'):
            if tag == 'CODEPAGE':
                table.number = parse_number(fields[1], where)
            elif tag == 'CPINFO':
                table.char_size = parse_number(fields[1], where)
                table.default_bytes = parse_number(fields[2], where)
                table.default_unicode = parse_number(fields[3], where)
            elif tag in ('MBTABLE', 'WCTABLE'):
                section = tag
                pending = parse_number(fields[1], where)
            elif tag == 'DBCSRANGE':
                ranges_left = parse_number(fields[1], where)
            elif tag in ('DBCSTABLE', 'DBSCTABLE'):
                if not range_leads:
                    raise TableError(f'{where}: trail table without a lead byte left')
                current_lead = range_leads.pop(0)
                table.lead_bytes.append(current_lead)
                table.pairs[current_lead] = {}
                section = 'DBCSTABLE'
                pending = parse_number(fields[1], where)
            else:
                raise TableError(f'{where}: unknown tag {fields[0]}')
            continue
        if len(fields) != 2:
            raise TableError(f'{where}: expected two fields')
        first = parse_number(fields[0], where)
        second = parse_number(fields[1], where)
        if pending == 0 and ranges_left > 0 and not range_leads:
            ranges_left -= 1
            range_leads = list(range(first, second + 1))
            continue
        if pending == 0:
            raise TableError(f'{where}: record outside a section')
        pending -= 1
        if section == 'MBTABLE':
            target = table.single
        elif section == 'DBCSTABLE':
            target = table.pairs[current_lead]
        else:
            target = table.units
        if first in target:
            raise TableError(f'{where}: {fields[0]} mapped twice')
        target[first] = second
    if pending or ranges_left or range_leads:
        raise TableError(f'{name}: a section ends early')
    return table


def validate(table, number):
    name = f'bestfit{number}.txt'
    if table.number != number:
        raise TableError(f'{name}: says CODEPAGE {table.number}')
    if table.char_size not in (1, 2) or (table.char_size == 2) != bool(table.lead_bytes):
        raise TableError(f'{name}: character size and lead bytes disagree')
    if table.char_size == 1 and len(table.single) != 256:
        raise TableError(f'{name}: a single-byte table must map every byte')
    for byte, unit in table.single.items():
        if not 0 <= byte <= 0xFF or not 0 <= unit <= 0xFFFF or unit == LEAD_BYTE_MARK:
            raise TableError(f'{name}: bad byte mapping {byte:#x} -> {unit:#x}')
        if byte in table.pairs:
            raise TableError(f'{name}: {byte:#x} is both a character and a lead byte')
    for lead, trails in table.pairs.items():
        for trail, unit in trails.items():
            if not 0 <= trail <= 0xFF or not 0 <= unit <= 0xFFFF or unit == NO_PAIR:
                raise TableError(f'{name}: bad pair mapping {lead:#x} {trail:#x}')
    limit = 0xFF if table.char_size == 1 else 0xFFFE
    for unit, value in list(table.units.items()) + [(None, table.default_bytes)]:
        if not 0 <= value <= limit or (unit is not None and not 0 <= unit <= 0xFFFF):
            raise TableError(f'{name}: bad unit mapping to {value:#x}')
    # Code units absent from WCTABLE are written as the default bytes. The generated table
    # stores those bytes in place of "absent", which is only sound if the default bytes
    # themselves round-trip: then an absent unit still counts as lossy.
    default_reads_as = read_back(table, table.default_bytes)
    if table.units.get(default_reads_as) != table.default_bytes:
        raise TableError(f'{name}: the default bytes do not round-trip')


def read_back(table, value):
    """What the bytes of a WCTABLE value read as, or None when they read as more than one unit."""
    if value <= 0xFF:
        if value in table.pairs:
            return None
        return table.single.get(value, table.default_unicode)
    lead, trail = value >> 8, value & 0xFF
    if lead in table.pairs and trail in table.pairs[lead]:
        return table.pairs[lead][trail]
    return None


def drop_control_best_fits(table):
    """Removes the best fits that would write a byte below 0x20 for another character.

    Loading splits lines at several of these bytes (0x0a-0x0d) and ends the text at 0x00, so such
    a best fit would move every later line; the others are no better. The unit then falls back to
    the default character, and a save counts it as replaced.
    """
    for unit, value in list(table.units.items()):
        if value < FIRST_PRINTABLE and read_back(table, value) != unit:
            del table.units[unit]


def check_no_control_best_fits(table, number):
    for unit, value in table.units.items():
        if value < FIRST_PRINTABLE and read_back(table, value) != unit:
            raise TableError(f'bestfit{number}.txt: U+{unit:04X} would be written as the '
                             f'control byte {value:#04x}')


def exact_units(table):
    """The code units whose bytes read back as the unit itself."""
    return {unit for unit, value in table.units.items()
            if read_back(table, value) == unit and not 0xD800 <= unit <= 0xDFFF}


class Equivalence:
    """Canonical equivalence over the Unicode 3.0 data, shared by every code page."""

    def __init__(self, path):
        classes, decompositions = gen_normalization.readData(path)
        self.nfc = gen_normalization.Nfc(classes, decompositions)
        # Full canonical decomposition, canonically ordered, of every unit.
        self.decomposed = [tuple(self.nfc.decompose([unit])) for unit in range(0x10000)]
        self.normal = [tuple(self.nfc.normalize([unit])) for unit in range(0x10000)]

    def decompose(self, units):
        return tuple(self.nfc.decompose(list(units)))


def equivalent_forms(table, equivalence):
    """{unit: parts} for the units the page cannot hold exactly but can hold as an equivalent
    sequence of units it does hold exactly.

    In this order: the unit's full canonical decomposition, with its first unit composed with as
    many of the marks as one character of the page can hold (earlier marks first) and the other
    marks written apart; then a character of the page whose normal form is the unit's.
    """
    exact = exact_units(table)
    # Characters of the page that normalisation leaves alone, by their decomposition, and the
    # others (singletons such as U+212B) by their normal form.
    composed = {}
    by_normal_form = {}
    for unit in sorted(exact):
        normal = equivalence.normal[unit]
        if normal == (unit,):
            composed[equivalence.decomposed[unit]] = unit
        else:
            by_normal_form.setdefault(normal, unit)
    forms = {}
    for unit in range(0x10000):
        if unit in exact or 0xD800 <= unit <= 0xDFFF:
            continue
        form = composed_form(equivalence.decomposed[unit], exact, composed, equivalence)
        if form is None:
            other = by_normal_form.get(equivalence.normal[unit])
            form = (other,) if other is not None else None
        if form is not None:
            if len(form) > MAX_FORM_PARTS:
                raise TableError(f'U+{unit:04X}: an equivalent form of {len(form)} parts')
            forms[unit] = form
    return forms


def composed_form(decomposition, exact, composed, equivalence):
    first, marks = decomposition[0], decomposition[1:]
    for size in range(len(marks), -1, -1):
        for taken in itertools.combinations(range(len(marks)), size):
            if taken:
                head = composed.get((first,) + tuple(marks[i] for i in taken))
            else:
                head = first if first in exact else None
            if head is None:
                continue
            rest = tuple(marks[i] for i in range(len(marks)) if i not in taken)
            if not all(mark in exact for mark in rest):
                continue
            # Marks of one class may not pass each other; the whole must stay equivalent.
            if equivalence.decompose((head,) + rest) == decomposition:
                return (head,) + rest
    return None


def sha256(path):
    with open(path, 'rb') as handle:
        return hashlib.sha256(handle.read()).hexdigest()


def hex_list(values, width):
    return [f'0x{value:0{width}x}' for value in values]


def wrap(items, indent='    '):
    lines = []
    line = indent
    for item in items:
        piece = item + ','
        if len(line) + len(piece) + 1 > MAX_COLUMNS and line.strip():
            lines.append(line.rstrip())
            line = indent
        line += piece + ' '
    if line.strip():
        lines.append(line.rstrip())
    return lines


def blocks(table, flagged):
    """The two-level tables: (unit index, unit blocks, pair index, pair blocks).

    flagged: units whose value gets ATTENTION_FLAG (single-byte pages only)."""
    unit_blocks = [tuple([table.default_bytes] * 256)]
    unit_index = [0] * 256
    seen = {unit_blocks[0]: 0}
    for high in range(256):
        row = []
        for low in range(256):
            unit = high * 256 + low
            value = table.units.get(unit, table.default_bytes)
            row.append(value | ATTENTION_FLAG if unit in flagged else value)
        row = tuple(row)
        if row not in seen:
            seen[row] = len(unit_blocks)
            unit_blocks.append(row)
        unit_index[high] = seen[row]
    pair_blocks = [tuple([NO_PAIR] * 256)]
    pair_index = [0] * 256
    seen = {pair_blocks[0]: 0}
    for lead in table.lead_bytes:
        row = tuple(table.pairs[lead].get(trail, NO_PAIR) for trail in range(256))
        if row not in seen:
            seen[row] = len(pair_blocks)
            pair_blocks.append(row)
        pair_index[lead] = seen[row]
    return unit_index, unit_blocks, pair_index, pair_blocks


def emit_array(out, ctype, name, values, width):
    out.append(f'const {ctype} {name}[] = {{')
    out.extend(wrap(hex_list(values, width)))
    out.append('};')
    out.append('')


def emit_forms(out, number, table, forms):
    out.append(f'const EquivalentForm equivalents{number}[] = {{')
    width = 2 if table.char_size == 1 else 4
    for unit in sorted(forms):
        parts = [table.units[part] for part in forms[unit]]
        parts += [0] * (MAX_FORM_PARTS - len(parts))
        values = ', '.join(f'0x{value:0{width}x}' for value in parts)
        out.append(f'    {{0x{unit:04x}, {len(forms[unit])}, {{{values}}}}},')
    out.append('};')
    out.append('')


def generate(data_dir, unicode_path):
    numbers = sorted(EXPECTED_SHA256)
    unicode_digest = sha256(unicode_path)
    if unicode_digest != UNICODE_SHA256:
        raise TableError(f'{unicode_path}: SHA-256 {unicode_digest} is not the expected '
                         f'{UNICODE_SHA256}')
    equivalence = Equivalence(unicode_path)
    out = [
        '// Code page tables generated from the Windows best-fit tables and the Unicode 3.0 data;',
        '// do not edit.',
        f'// Generated by {SCRIPT_NAME} from tools/data/WindowsBestFit:',
    ]
    tables = {}
    for number in numbers:
        path = os.path.join(data_dir, f'bestfit{number}.txt')
        digest = sha256(path)
        if digest != EXPECTED_SHA256[number]:
            raise TableError(f'{path}: SHA-256 {digest} is not the expected '
                             f'{EXPECTED_SHA256[number]}')
        out.append(f'//   bestfit{number}.txt SHA-256 {digest}')
        with open(path, 'rb') as handle:
            table = parse(handle.read(), os.path.basename(path))
        validate(table, number)
        drop_control_best_fits(table)
        check_no_control_best_fits(table, number)
        tables[number] = table
    out.append('// and from tools/data/UnicodeData-3.0.0.txt:')
    out.append(f'//   UnicodeData-3.0.0.txt SHA-256 {unicode_digest}')
    out += [
        '',
        '#include "document/generated/CodePageData.h"',
        '',
        'namespace verbalis {',
        '',
        'namespace {',
        '',
    ]
    for number in numbers:
        table = tables[number]
        single = [LEAD_BYTE_MARK if byte in table.pairs
                  else table.single.get(byte, table.default_unicode) for byte in range(256)]
        forms = equivalent_forms(table, equivalence)
        flagged = set()
        if table.char_size == 1:
            exact = exact_units(table)
            flagged = {unit for unit in range(0x10000) if unit not in exact and
                       (unit in forms or equivalence.nfc.classes[unit] != 0)}
        unit_index, unit_blocks, pair_index, pair_blocks = blocks(table, flagged)
        out.append(f'// Code page {number}.')
        emit_array(out, 'char16_t', f'bytes{number}', single, 4)
        emit_array(out, 'std::uint16_t', f'unitIndex{number}', unit_index, 2)
        flat = [value for block in unit_blocks for value in block]
        emit_array(out, 'std::uint16_t', f'unitBlocks{number}', flat,
                   2 if table.char_size == 1 else 4)
        if table.char_size == 2:
            emit_array(out, 'std::uint16_t', f'pairIndex{number}', pair_index, 2)
            flat = [value for block in pair_blocks for value in block]
            emit_array(out, 'char16_t', f'pairBlocks{number}', flat, 4)
        emit_forms(out, number, table, forms)
        double = table.char_size == 2
        out.append(f'const CodePageData codePage{number} = {{')
        out.append(f'    {number}, {"true" if double else "false"}, '
                   f'0x{table.default_unicode:04x}, 0x{table.default_bytes:02x},')
        out.append(f'    bytes{number}, unitIndex{number}, unitBlocks{number},')
        if double:
            out.append(f'    pairIndex{number}, pairBlocks{number},')
        else:
            out.append('    nullptr, nullptr,')
        out.append(f'    equivalents{number}, {len(forms)},')
        out.append('};')
        out.append('')
    out.append('} // namespace')
    out.append('')
    out.append('const CodePageData *const codePageTables[] = {')
    out.extend(wrap([f'&codePage{number}' for number in numbers]))
    out.append('};')
    out.append('')
    out.append(f'const std::size_t codePageTableCount = {len(numbers)};')
    out.append('')
    out.append('} // namespace verbalis')
    return '\n'.join(out) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--data', default=DEFAULT_DATA, help='folder of bestfitNNN.txt')
    parser.add_argument('--unicode', default=DEFAULT_UNICODE, help='UnicodeData-3.0.0.txt')
    parser.add_argument('--output', default=DEFAULT_OUTPUT, help='the C++ file to write')
    parser.add_argument('--check', action='store_true',
                        help='only compare the output file with what would be generated')
    args = parser.parse_args()
    try:
        text = generate(args.data, args.unicode)
    except (OSError, TableError) as error:
        print(f'gen_codepages.py: {error}', file=sys.stderr)
        return 1
    if args.check:
        try:
            with open(args.output, encoding='utf-8', newline='') as handle:
                current = handle.read()
        except OSError:
            current = None
        if current != text:
            print(f'gen_codepages.py: {args.output} is out of date; '
                  f'run python3 {SCRIPT_NAME}', file=sys.stderr)
            return 1
        return 0
    with open(args.output, 'w', encoding='utf-8', newline='') as handle:
        handle.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
