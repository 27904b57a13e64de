#!/usr/bin/env python3
"""Sort, trim and duplicate commands of linebench against a model of their rules, on random
lines in UTF-8 and Windows-1252. Usage: lines_order_model.py LINEBENCH"""
import decimal
import os
import random
import re
import subprocess
import sys
import tempfile

BENCH = sys.argv[1]
WORK = tempfile.mkdtemp()
decimal.getcontext().prec = 1000

# Unicode's White_Space characters.
WHITE_SPACE = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F,
               0x205F, 0x3000} | set(range(0x2000, 0x200B))
# Simple case folding where it differs from a one-character lower case.
FOLD_SPECIAL = {'\u03c2': '\u03c3', '\u017f': 's'}

UTF8_PIECES = ['a', 'b', 'B', 'Z', 'z', '0', '1', '2', '9', '10', '007', ' ', '\t', '-', '+', '.',
               ',', '::', '_', 'é', 'É', 'ß', 'ẞ', '\u212a', 'Σ', 'σ', 'ς', 'ſ', 'İ', '—', '😀',
               '\xa0', '\u2003', '\u3000', '\u200b', '\x0b']
CP1252_PIECES = [b'a', b'b', b'B', b'z', b'0', b'1', b'9', b'10', b'007', b' ', b'\t', b'-', b'+',
                 b'.', b',', b'::', b'_', b'\xe9', b'\xc9', b'\xdf', b'\xff', b'\x9f', b'\xa0',
                 b'\xb5', b'\x9a', b'\x8a', b'\xe0', b'\xc0', b'\xf7', b'\xd7', b'\x85']


def chars(text, encoding):
    """A line's characters as numbers: code points, a stray byte 0x110000 + byte; bytes in
    Windows-1252."""
    if encoding == 'windows-1252':
        return list(text)
    out = []
    for c in text.decode('utf-8', errors='surrogateescape'):
        n = ord(c)
        out.append(0x110000 + n - 0xDC00 if 0xDC80 <= n <= 0xDCFF else n)
    return out


def cp1252_upper(byte):
    try:
        up = bytes([byte]).decode('cp1252').upper()
        return up.encode('cp1252')[0] if len(up) == 1 else byte
    except UnicodeError:
        return byte


def fold(c, encoding):
    if encoding == 'windows-1252':
        return cp1252_upper(c)
    if c >= 0x110000:
        return c
    ch = chr(c)
    if ch in FOLD_SPECIAL:
        return ord(FOLD_SPECIAL[ch])
    low = ch.lower()
    return ord(low) if len(low) == 1 else c


def is_blank(c, encoding):
    if encoding == 'windows-1252':
        return c in (0x20, 0x09, 0xA0)
    return c in WHITE_SPACE


def trim(cs, ends, encoding):
    start, end = 0, len(cs)
    if ends != 'trailing':
        while start < end and is_blank(cs[start], encoding):
            start += 1
    if ends != 'leading':
        while end > start and is_blank(cs[end - 1], encoding):
            end -= 1
    return cs[start:end]


def natural_key(cs, encoding):
    key, i = [], 0
    while i < len(cs):
        if 0x30 <= cs[i] <= 0x39:
            j = i
            while j < len(cs) and 0x30 <= cs[j] <= 0x39:
                j += 1
            key.append((0x30, int(''.join(chr(d) for d in cs[i:j]))))
            i = j
        else:
            key.append((fold(cs[i], encoding),))
            i += 1
    return key


NUMBER = re.compile(rb'[ \t]*([+-]?)([0-9]*)(?:\.([0-9]*))?')


def numeric_key(text):
    m = NUMBER.match(text)
    whole, fraction = m.group(2), m.group(3) or b''
    if not whole and not fraction:
        return (0,)
    value = decimal.Decimal((whole or b'0').decode() + '.' + (fraction or b'0').decode())
    return (1, -value if m.group(1) == b'-' else value)


def sort_key(order, encoding):
    if order == 'text':
        return lambda k: k
    if order == 'text-nocase':
        return lambda k: [fold(c, encoding) for c in chars(k, encoding)]
    if order == 'natural':
        return lambda k: natural_key(chars(k, encoding), encoding)
    return numeric_key


def field(line, n, separator):
    parts = line.split(separator)
    return parts[n - 1] if n <= len(parts) else b''


def identity(line, ignore_case, ignore_blanks, encoding):
    cs = chars(line, encoding)
    if ignore_blanks:
        cs = trim(cs, 'both', encoding)
    return tuple(fold(c, encoding) if ignore_case else c for c in cs)


def model(lines, command, encoding):
    name, args = command[0], command[1:]
    if name in ('sort', 'sort-field'):
        if name == 'sort':
            keyed = lambda line: line
        else:
            n, separator = int(args[0]), args[1].replace('\\t', '\t').encode()
            keyed = lambda line: field(line, n, separator)
            args = args[2:]
        key = sort_key(args[0], encoding)
        return sorted(lines, key=lambda line: key(keyed(line)), reverse=args[1] == 'descending')
    if name == 'reverse':
        return lines[::-1]
    if name == 'trim':
        if encoding == 'windows-1252':
            return [bytes(trim(list(line), args[0], encoding)) for line in lines]
        out = []
        for line in lines:
            text = line.decode('utf-8', errors='surrogateescape')
            cs = trim([ord(c) for c in text], args[0], encoding)
            out.append(''.join(map(chr, cs)).encode('utf-8', errors='surrogateescape'))
        return out
    if name == 'count-duplicates':
        counts = {}
        for line in lines:
            counts[line] = counts.get(line, 0) + 1
        seen, out = set(), []
        for line in lines:
            if line not in seen:
                seen.add(line)
                out.append(b'%7d %s' % (counts[line], line))
        return out
    keep, ignore_case, ignore_blanks = args[0], args[1] == 'ignore-case', args[2] == 'ignore-blanks'
    ids = [identity(line, ignore_case, ignore_blanks, encoding) for line in lines]
    if keep == 'adjacent':
        return [line for i, line in enumerate(lines) if i == 0 or ids[i] != ids[i - 1]]
    first, last, count = {}, {}, {}
    for i, k in enumerate(ids):
        first.setdefault(k, i)
        last[k] = i
        count[k] = count.get(k, 0) + 1
    chosen = {'first': lambda i, k: first[k] == i, 'last': lambda i, k: last[k] == i,
              'unique': lambda i, k: count[k] == 1}[keep]
    return [line for i, line in enumerate(lines) if chosen(i, ids[i])]


def random_lines(rng, encoding, count):
    pieces = CP1252_PIECES if encoding == 'windows-1252' else [p.encode() for p in UTF8_PIECES] + [b'\xff']
    # Few distinct lines, so that equal keys and duplicates are common.
    stock = [b''.join(rng.choice(pieces) for _ in range(rng.randrange(6))) for _ in range(count // 3)]
    return [rng.choice(stock) for _ in range(count)]


def run(lines, command, encoding):
    source = os.path.join(WORK, 'in.txt')
    result = os.path.join(WORK, 'out.txt')
    with open(source, 'wb') as f:
        f.write(b''.join(line + b'\n' for line in lines))
    done = subprocess.run([BENCH, '--encoding', encoding, source, result] + command,
                          stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        return 'status %d: %s' % (done.returncode, done.stderr.decode(errors='replace'))
    with open(result, 'rb') as f:
        text = f.read()
    return text.split(b'\n')[:-1]


def commands():
    for order in ('text', 'text-nocase', 'natural', 'numeric'):
        for direction in ('ascending', 'descending'):
            yield ['sort', order, direction]
            for separator in (',', '::', '\\t'):
                yield ['sort-field', '2', separator, order, direction]
    for ends in ('both', 'leading', 'trailing'):
        yield ['trim', ends]
    for keep in ('first', 'last', 'unique', 'adjacent'):
        for case in ('ignore-case', 'match-case'):
            for blanks in ('ignore-blanks', 'keep-blanks'):
                yield ['dedupe-new', keep, case, blanks]
    yield ['count-duplicates']
    yield ['reverse']


def bad_arguments():
    """Bad arguments end with status 2 and leave OUTPUT as it was."""
    failed = 0
    source = os.path.join(WORK, 'in.txt')
    result = os.path.join(WORK, 'kept.txt')
    with open(source, 'wb') as f:
        f.write(b'b\na\n')
    for command in (['sort', 'alphabetic', 'ascending'], ['sort', 'text', 'up'],
                    ['sort-field', '0', ',', 'text', 'ascending'],
                    ['sort-field', 'two', ',', 'text', 'ascending'],
                    ['sort-field', '1', '', 'text', 'ascending'], ['shuffle', '-1'],
                    ['shuffle', 'x'], ['trim', 'middle'],
                    ['dedupe-new', 'all', 'match-case', 'keep-blanks'],
                    ['dedupe-new', 'first', 'case', 'keep-blanks'],
                    ['dedupe-new', 'first', 'match-case', 'blanks']):
        with open(result, 'wb') as f:
            f.write(b'before')
        done = subprocess.run([BENCH, source, result] + command, stderr=subprocess.PIPE,
                              check=False)
        with open(result, 'rb') as f:
            kept = f.read()
        if done.returncode != 2 or kept != b'before' or not done.stderr:
            print('FAIL', command, 'status', done.returncode, kept, done.stderr)
            failed += 1
    return failed


def main():
    failed = bad_arguments()
    for seed in range(1, 7):
        for encoding in ('utf-8', 'windows-1252'):
            rng = random.Random(seed * 2 + (encoding == 'utf-8'))
            lines = random_lines(rng, encoding, 400)
            for command in commands():
                got = run(lines, command, encoding)
                expected = model(lines, command, encoding)
                if got != expected:
                    failed += 1
                    print('FAIL seed', seed, encoding, ' '.join(command))
                    if isinstance(got, str):
                        print(got)
                    else:
                        for i, (g, e) in enumerate(zip(got, expected)):
                            if g != e:
                                print('  row', i, 'got', g, 'expected', e)
                                break
                        if len(got) != len(expected):
                            print('  rows', len(got), 'expected', len(expected))
    # A shuffle keeps every row, and the same seed gives the same order.
    rng = random.Random(99)
    lines = random_lines(rng, 'utf-8', 400)
    first = run(lines, ['shuffle', '12'], 'utf-8')
    again = run(lines, ['shuffle', '12'], 'utf-8')
    if sorted(first) != sorted(lines) or first == lines or again != first:
        print('FAIL shuffle 12')
        failed += 1
    print('failed' if failed else 'passed', failed)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
