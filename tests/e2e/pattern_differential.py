#!/usr/bin/env python3
"""replace-regex and keep-lines of linebench against Python's re, on random patterns from
the syntax the two share (literals, classes, quantifiers, groups, alternatives, anchors),
over random UTF-8 rows, letter case ignored or not.

    pattern_differential.py LINEBENCH [ROUNDS] [SEED]
"""
import os
import random
import re
import signal
import subprocess
import sys
import tempfile

# Characters whose letter cases both engines pair alike (Python also pairs i with the
# dotless ı, and I with İ, which are left out).
ROW_CHARS = "abcAB1 -xé\u00c9\u017f\u212a\u00b5\u039c"
ATOMS = ["a", "b", "c", "A", "B", "1", " ", "-", "é", "É", ".", "[ab]", "[^a]", "[a-c]",
         "\\d", "\\w", "\\s", "[[:alpha:]]"]
PY_ATOMS = {"[[:alpha:]]": "[^\\W\\d_]"}  # the POSIX class in Python's terms
QUANTIFIERS = ["", "", "", "*", "+", "?", "{1,2}", "*?", "+?", "{2}"]


def random_pattern(rng, depth=0):
    """A pattern in PCRE2's syntax and the same in Python's, and its group count."""
    pcre, python, groups = [], [], 0
    for _ in range(rng.randint(1, 3)):
        if depth < 2 and rng.random() < 0.25:
            inner, inner_py, inner_groups = random_pattern(rng, depth + 1)
            if rng.random() < 0.4:
                other, other_py, other_groups = random_pattern(rng, depth + 1)
                inner, inner_py = inner + "|" + other, inner_py + "|" + other_py
                inner_groups += other_groups
            atom, atom_py = "(" + inner + ")", "(" + inner_py + ")"
            groups += 1 + inner_groups
        else:
            atom = rng.choice(ATOMS)
            atom_py = PY_ATOMS.get(atom, atom)
        quantifier = rng.choice(QUANTIFIERS)
        pcre.append(atom + quantifier)
        python.append(atom_py + quantifier)
    pattern, pattern_py = "".join(pcre), "".join(python)
    if depth == 0:
        if rng.random() < 0.2:
            pattern, pattern_py = "^" + pattern, "^" + pattern_py
        if rng.random() < 0.2:
            pattern, pattern_py = pattern + "$", pattern_py + "$"
    return pattern, pattern_py, groups


def random_replacement(rng, groups):
    """A replacement in PCRE2's terms, and the pieces it stands for: texts and group numbers."""
    text, pieces = "", []
    for _ in range(rng.randint(0, 3)):
        if rng.random() < 0.5:
            group = rng.randint(0, groups)
            text += "${%d}" % group
            pieces.append(group)
        else:
            literal = rng.choice(["<", ">", "x", "é", "$$", "\\\\"])
            text += literal
            pieces.append({"$$": "$", "\\\\": "\\"}.get(literal, literal))
    return text, pieces


def expand(pieces, match):
    return "".join(p if isinstance(p, str) else (match.group(p) or "") for p in pieces)


class TooSlow(Exception):
    pass


def too_slow(signum, frame):
    raise TooSlow()


def run(linebench, rows_path, out_path, *command):
    """The rows linebench writes, or None where the pattern reached the engine's limits."""
    result = subprocess.run([linebench, "--encoding", "utf-8", rows_path, out_path, *command],
                            capture_output=True)
    if result.returncode == 2 and b"needs more than the engine allows" in result.stderr:
        return None
    if result.returncode != 0:
        raise AssertionError("linebench %s failed: %s" % (command, result.stderr.decode()))
    with open(out_path, "rb") as f:
        text = f.read().decode("utf-8")
    return text.split("\n")[:-1] if text else []


def main():
    linebench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 2026
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory() as folder:
        rows_path = os.path.join(folder, "rows.txt")
        out_path = os.path.join(folder, "out.txt")
        failures = 0
        for round_number in range(rounds):
            rows = ["".join(rng.choice(ROW_CHARS) for _ in range(rng.randint(0, 10)))
                    for _ in range(40)] + ["end"]
            with open(rows_path, "wb") as f:
                f.write(("\n".join(rows) + "\n").encode("utf-8"))
            pattern, pattern_py, groups = random_pattern(rng)
            replacement, pieces = random_replacement(rng, groups)
            ignore = rng.random() < 0.5
            flags = re.IGNORECASE if ignore else 0
            case = "ignore-case" if ignore else "match-case"
            try:
                compiled = re.compile(pattern_py, flags)
            except re.error:
                continue
            # Nested quantifiers can take Python's backtracking ages where PCRE2 gives up.
            signal.signal(signal.SIGALRM, too_slow)
            signal.alarm(2)
            try:
                expected = [compiled.sub(lambda m: expand(pieces, m), row) for row in rows]
                kept = [row for row in rows if compiled.search(row)]
            except TooSlow:
                continue
            finally:
                signal.alarm(0)
            got = run(linebench, rows_path, out_path, "replace-regex", pattern, replacement, case)
            got_kept = run(linebench, rows_path, out_path, "keep-lines", "regex", pattern, case)
            for name, want, have in (("replace-regex", expected, got),
                                     ("keep-lines", kept, got_kept)):
                if have is not None and want != have:
                    failures += 1
                    print("round %d: %s /%s/ -> %r %s" % (round_number, name, pattern,
                                                         replacement, case))
                    for w, h in zip(want, have):
                        if w != h:
                            print("  want %r\n  have %r" % (w, h))
                            break
                    else:
                        print("  want %d rows, have %d" % (len(want), len(have)))
        if failures:
            sys.exit(1)
        print("%d rounds agree" % rounds)


if __name__ == "__main__":
    main()
