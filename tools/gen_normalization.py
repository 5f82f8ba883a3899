#!/usr/bin/env python3
"""Generates document/generated/NormalizationTables.cpp from UnicodeData-3.0.0.txt.

The tables hold, per UTF-16 code unit: the canonical combining class, the full canonical
decomposition (Hangul syllables are left to arithmetic), the pairs a starter composes with,
and a bitmap of the code units that may change under Normalization Form C.

Usage: gen_normalization.py [--input FILE] [--output FILE] [--check]
"""

import argparse
import hashlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_INPUT = os.path.join(ROOT, 'tools', 'data', 'UnicodeData-3.0.0.txt')
DEFAULT_OUTPUT = os.path.join(ROOT, 'document', 'generated', 'NormalizationTables.cpp')
SCRIPT_NAME = 'tools/gen_normalization.py'

BLOCK_SHIFT = 6
BLOCK_SIZE = 1 << BLOCK_SHIFT
UNITS = 0x10000

# Script-specific composition exclusions of Unicode 3.0 (U+FB1D is not one of them there).
EXCLUSION_RANGES = [
    (0x0958, 0x095F), (0x09DC, 0x09DD), (0x09DF, 0x09DF), (0x0A33, 0x0A33),
    (0x0A36, 0x0A36), (0x0A59, 0x0A5B), (0x0A5E, 0x0A5E), (0x0B5C, 0x0B5D),
    (0x0F43, 0x0F43), (0x0F4D, 0x0F4D), (0x0F52, 0x0F52), (0x0F57, 0x0F57),
    (0x0F5C, 0x0F5C), (0x0F69, 0x0F69), (0x0F76, 0x0F76), (0x0F78, 0x0F78),
    (0x0F93, 0x0F93), (0x0F9D, 0x0F9D), (0x0FA2, 0x0FA2), (0x0FA7, 0x0FA7),
    (0x0FAC, 0x0FAC), (0x0FB9, 0x0FB9), (0xFB1F, 0xFB1F), (0xFB2A, 0xFB36),
    (0xFB38, 0xFB3C), (0xFB3E, 0xFB3E), (0xFB40, 0xFB41), (0xFB43, 0xFB44),
    (0xFB46, 0xFB4E),
]
EXCLUSIONS = {c for first, last in EXCLUSION_RANGES for c in range(first, last + 1)}
assert len(EXCLUSIONS) == 66

S_BASE, L_BASE, V_BASE, T_BASE = 0xAC00, 0x1100, 0x1161, 0x11A7
L_COUNT, V_COUNT, T_COUNT = 19, 21, 28
N_COUNT = V_COUNT * T_COUNT
S_COUNT = L_COUNT * N_COUNT


def readData(path):
    """Returns (classes, decompositions) for the code units <= U+FFFF."""
    classes = [0] * UNITS
    decompositions = {}
    with open(path, encoding='ascii') as f:
        for line in f:
            fields = line.rstrip('\n').split(';')
            if len(fields) < 6:
                continue
            code = int(fields[0], 16)
            if code >= UNITS:
                continue
            # Range markers carry no decomposition and class 0, as every unit in the range.
            if fields[1].endswith(', First>') or fields[1].endswith(', Last>'):
                continue
            classes[code] = int(fields[3])
            mapping = fields[5].strip()
            if mapping and not mapping.startswith('<'):
                decompositions[code] = [int(part, 16) for part in mapping.split()]
    return classes, decompositions


class Nfc:
    """Reference Normalization Form C over the data, used to derive the tables."""

    def __init__(self, classes, decompositions):
        self.classes = classes
        self.decompositions = decompositions
        self.full = {c: self._fullDecomposition(c) for c in decompositions}
        self.pairs = {}
        for code, parts in decompositions.items():
            if len(parts) == 2 and code not in EXCLUSIONS and classes[parts[0]] == 0:
                self.pairs[(parts[0], parts[1])] = code

    def _fullDecomposition(self, code):
        parts = self.decompositions.get(code)
        if parts is None:
            return [code]
        result = []
        for part in parts:
            result.extend(self._fullDecomposition(part))
        return result

    def decompose(self, text):
        result = []
        for c in text:
            if S_BASE <= c < S_BASE + S_COUNT:
                index = c - S_BASE
                result.append(L_BASE + index // N_COUNT)
                result.append(V_BASE + index % N_COUNT // T_COUNT)
                if index % T_COUNT:
                    result.append(T_BASE + index % T_COUNT)
            else:
                result.extend(self.full.get(c, [c]))
        # Stable sort of every run of non-starters by class.
        i = 0
        while i < len(result):
            if self.classes[result[i]] == 0:
                i += 1
                continue
            j = i
            while j < len(result) and self.classes[result[j]] != 0:
                j += 1
            result[i:j] = sorted(result[i:j], key=lambda u: self.classes[u])
            i = j
        return result

    def composePair(self, first, second):
        if L_BASE <= first < L_BASE + L_COUNT and V_BASE <= second < V_BASE + V_COUNT:
            return S_BASE + ((first - L_BASE) * V_COUNT + second - V_BASE) * T_COUNT
        if (S_BASE <= first < S_BASE + S_COUNT and (first - S_BASE) % T_COUNT == 0
                and T_BASE < second < T_BASE + T_COUNT):
            return first + second - T_BASE
        return self.pairs.get((first, second))

    def normalize(self, text):
        units = self.decompose(text)
        if not units:
            return units
        starterPos = 0
        lastClass = self.classes[units[0]]
        if lastClass != 0:
            lastClass = 256
        out = [units[0]]
        for c in units[1:]:
            cls = self.classes[c]
            composite = self.composePair(out[starterPos], c)
            if composite is not None and (lastClass < cls or lastClass == 0):
                out[starterPos] = composite
                continue
            if cls == 0:
                starterPos = len(out)
            lastClass = cls
            out.append(c)
        return out


def mayChangeFlags(nfc):
    """A code unit is flagged when a text holding it may change under NFC.

    Unflagged units are starters that are normal on their own and whose decomposition begins with
    a starter that composes with nothing before it, so a text splits at them into pieces that
    normalise independently, and a text of unflagged units only is normal.
    """
    seconds = {second for (_, second) in nfc.pairs}
    seconds.update(range(V_BASE, V_BASE + V_COUNT))
    seconds.update(range(T_BASE + 1, T_BASE + T_COUNT))
    flags = [False] * UNITS
    for c in range(UNITS):
        if 0xD800 <= c <= 0xDFFF:
            continue
        first = nfc.decompose([c])[0]
        flags[c] = (nfc.classes[c] != 0 or first in seconds or nfc.classes[first] != 0
                    or nfc.normalize([c]) != [c])
    return flags


def twoStage(values):
    """Splits values into blocks of BLOCK_SIZE; returns (index, unique blocks)."""
    blocks = []
    seen = {}
    index = []
    for start in range(0, UNITS, BLOCK_SIZE):
        block = tuple(values[start:start + BLOCK_SIZE])
        if block not in seen:
            seen[block] = len(blocks)
            blocks.append(block)
        index.append(seen[block])
    return index, blocks


def cType(maxValue):
    if maxValue < 0x100:
        return 'std::uint8_t'
    if maxValue < 0x10000:
        return 'std::uint16_t'
    return 'std::uint32_t'


def formatNumbers(values, width, perLine, indent='    '):
    lines = []
    for start in range(0, len(values), perLine):
        chunk = values[start:start + perLine]
        lines.append(indent + ', '.join(format(v, width) for v in chunk) + ',')
    return '\n'.join(lines)


def generate(inputPath):
    with open(inputPath, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    classes, decompositions = readData(inputPath)
    nfc = Nfc(classes, decompositions)

    # Decomposition pool: [length, units...] per decomposable unit; offset 0 means none.
    pool = [0]
    decompOffsets = [0] * UNITS
    for c in sorted(nfc.full):
        units = nfc.full[c]
        assert all(u < UNITS for u in units)
        decompOffsets[c] = len(pool)
        pool.append(len(units))
        pool.extend(units)
    maxDecomposition = max(len(units) for units in nfc.full.values())

    # Composition list: per first unit, (second, composite) pairs ending with a 0 second.
    byFirst = {}
    for (first, second), composite in nfc.pairs.items():
        byFirst.setdefault(first, []).append((second, composite))
    pairList = [0, 0]
    composeOffsets = [0] * UNITS
    for first in sorted(byFirst):
        composeOffsets[first] = len(pairList) // 2
        for second, composite in sorted(byFirst[first]):
            pairList.extend([second, composite])
        pairList.extend([0, 0])

    flags = mayChangeFlags(nfc)
    firstFlagged = flags.index(True)
    flagWords = []
    for start in range(0, UNITS, 64):
        word = 0
        for bit in range(64):
            if flags[start + bit]:
                word |= 1 << bit
        flagWords.append(word)
    flagIndex, flagBlocks = [], []
    seenWords = {}
    for word in flagWords:
        if word not in seenWords:
            seenWords[word] = len(flagBlocks)
            flagBlocks.append(word)
        flagIndex.append(seenWords[word])

    classIndex, classBlocks = twoStage(classes)
    decompIndex, decompBlocks = twoStage(decompOffsets)
    composeIndex, composeBlocks = twoStage(composeOffsets)

    out = []
    out.append('// Normalisation tables of the Unicode 3.0 data (generated, do not edit).')
    out.append('// Generated by %s from UnicodeData-3.0.0.txt' % SCRIPT_NAME)
    out.append('// Input SHA-256: %s' % digest)
    out.append('#include "document/generated/NormalizationData.h"')
    out.append('')
    out.append('namespace verbalis::nfdata {')
    out.append('')
    out.append('static_assert(kBlockShift == %d);' % BLOCK_SHIFT)
    out.append('static_assert(kFirstMayChange == 0x%04X);' % firstFlagged)
    out.append('static_assert(kMaxDecomposition == %d);' % maxDecomposition)
    out.append('')

    def emitTwoStage(name, index, blocks, valueType):
        indexType = cType(len(blocks) - 1)
        assert indexType == 'std::uint8_t', name
        out.append('const std::uint8_t %sIndex[kUnitCount >> kBlockShift] = {' % name)
        out.append(formatNumbers(index, '3d', 16))
        out.append('};')
        out.append('')
        out.append('const %s %sBlocks[][kBlockSize] = {' % (valueType, name))
        for block in blocks:
            out.append('    {')
            wide = valueType != 'std::uint8_t'
            out.append(formatNumbers(list(block), '5d' if wide else '3d', 12 if wide else 16,
                                     '        '))
            out.append('    },')
        out.append('};')
        out.append('')

    out.append('const std::uint8_t kMayChangeIndex[kUnitCount >> 6] = {')
    out.append(formatNumbers(flagIndex, '3d', 16))
    out.append('};')
    out.append('')
    out.append('const std::uint64_t kMayChangeWords[] = {')
    for word in flagBlocks:
        out.append('    0x%016XULL,' % word)
    out.append('};')
    out.append('')
    emitTwoStage('kClass', classIndex, classBlocks, 'std::uint8_t')
    emitTwoStage('kDecomposition', decompIndex, decompBlocks, 'std::uint16_t')
    emitTwoStage('kCompose', composeIndex, composeBlocks, 'std::uint16_t')
    assert len(pool) < 0x10000 and len(pairList) // 2 < 0x10000
    out.append('const char16_t kDecompositionPool[] = {')
    out.append(formatNumbers(pool, '#06x', 10))
    out.append('};')
    out.append('')
    out.append('const char16_t kComposePairs[] = {')
    out.append(formatNumbers(pairList, '#06x', 10))
    out.append('};')
    out.append('')
    out.append('} // namespace verbalis::nfdata')
    return '\n'.join(out) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--input', default=DEFAULT_INPUT)
    parser.add_argument('--output', default=DEFAULT_OUTPUT)
    parser.add_argument('--check', action='store_true',
                        help='exit 1 when the output file differs from what would be generated')
    args = parser.parse_args()
    text = generate(args.input)
    if args.check:
        try:
            with open(args.output, encoding='utf-8') as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print('%s is out of date; run %s' % (args.output, SCRIPT_NAME), file=sys.stderr)
            return 1
        return 0
    with open(args.output, 'w', encoding='utf-8') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
