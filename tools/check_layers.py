#!/usr/bin/env python3
"""The layer check: the program above the screen services stays away from the
outside world, and only the hosts talk to SDL.

    tools/check_layers.py [--root DIR]

Reads every .h and .cpp under DIR/src (default: the checkout this script is
in), follows its #include lines through the project's own headers, and fails
(exit status 1, one line per finding) when

  - a file under src/experiment/, src/presentation/ or src/saver/ reaches SDL,
    <chrono>, <thread> or <ctime>, calls getenv, or touches screenState;
  - a file under src/screen/ outside the hosts reaches SDL.

"Reaches" counts the headers it includes, and the headers they include: a
header that includes SDL makes every includer reach SDL. getenv counts in the
file and in the project headers it reaches; screenState counts in the file
itself (the screen services' own headers declare it). Comments and string
literals are not code.
"""

import argparse
import os
import re
import sys

PROGRAM_DIRS = ("src/experiment", "src/presentation", "src/saver")
SCREEN_DIR = "src/screen"
HOST_DIRS = ("src/screen/sdl", "src/screen/headless", "src/screen/web")
INCLUDE_ROOTS = ("src", "tests")

SDL_HEADER = re.compile(r"^SDL[0-9]*(/.*|_.*\.h|\.h)$")
TIME_HEADERS = {
    "chrono": "TimerSeconds() and the program clock of the screen services (screen/screen.h)",
    "ctime": "TimerSeconds() and the program clock of the screen services (screen/screen.h)",
    "time.h": "TimerSeconds() and the program clock of the screen services (screen/screen.h)",
    "thread": "SleepSeconds() or PollKey() of the screen services (screen/screen.h)",
}
USE_FOR_SDL = "the screen services (screen/screen.h); only the hosts under src/screen/sdl talk to SDL"
USE_FOR_GETENV = "a setting passed in by the executable's main (src/app), which reads its environment"
USE_FOR_STATE = "the functions of the screen services (screen/screen.h), which own screenState"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
GETENV = re.compile(r"\b(secure_)?getenv\b")
SCREEN_STATE = re.compile(r"\bscreenState\b")


def strip_comments_and_strings(text):
    """The code of a C++ file with comments and string and character literals
    blanked out (newlines kept, so line numbers stay)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Tree:
    def __init__(self, root):
        self.root = root
        self.cache = {}

    def rel(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    def read(self, rel):
        if rel not in self.cache:
            with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as f:
                raw = f.read()
            code = strip_comments_and_strings(raw)
            # Includes are read from the raw text: stripping blanks their names.
            includes = [(m.group(1), m.group(2), raw.count("\n", 0, m.start()) + 1) for m in INCLUDE.finditer(raw)]
            self.cache[rel] = (code, includes)
        return self.cache[rel]

    def resolve(self, including, name):
        """The project file a quoted include names, or None for a system header."""
        for base in [os.path.dirname(including)] + list(INCLUDE_ROOTS):
            candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def reach(self, start):
        """Every (system header, chain) and (project file, chain) the file
        reaches; a chain is the list of files from start to the includer."""
        systems, files = [], []
        seen = {start}
        stack = [(start, [start])]
        while stack:
            rel, chain = stack.pop()
            for kind, name, _line in self.read(rel)[1]:
                target = self.resolve(rel, name) if kind == '"' else None
                if target is None:
                    systems.append((name, chain))
                elif target not in seen:
                    seen.add(target)
                    files.append((target, chain + [target]))
                    stack.append((target, chain + [target]))
        return systems, files


def via(chain):
    return "" if len(chain) == 1 else " (through " + " -> ".join(chain[1:]) + ")"


def first_line(code, pattern):
    m = pattern.search(code)
    return code.count("\n", 0, m.start()) + 1 if m else 0


def check(root):
    tree = Tree(root)
    findings = []
    sources = []
    for top, _dirs, names in os.walk(os.path.join(root, "src")):
        for name in names:
            if name.endswith((".h", ".cpp")):
                sources.append(tree.rel(os.path.join(top, name)))
    for rel in sorted(sources):
        in_program = rel.startswith(tuple(d + "/" for d in PROGRAM_DIRS))
        in_screen = rel.startswith(SCREEN_DIR + "/") and not rel.startswith(tuple(d + "/" for d in HOST_DIRS))
        if not in_program and not in_screen:
            continue
        systems, files = tree.reach(rel)
        for name, chain in systems:
            if SDL_HEADER.match(name):
                findings.append(f"{rel}: reaches SDL (<{name}>){via(chain)}; use {USE_FOR_SDL}")
            elif in_program and name in TIME_HEADERS:
                findings.append(f"{rel}: includes <{name}>{via(chain)}; use {TIME_HEADERS[name]}")
        if not in_program:
            continue
        code = tree.read(rel)[0]
        if line := first_line(code, SCREEN_STATE):
            findings.append(f"{rel}:{line}: touches screenState; use {USE_FOR_STATE}")
        for target, chain in [(rel, [rel])] + files:
            if line := first_line(tree.read(target)[0], GETENV):
                findings.append(f"{rel}: calls getenv{via(chain)} at {target}:{line}; use {USE_FOR_GETENV}")
    return findings


def main():
    parser = argparse.ArgumentParser(description="The layer check of src/.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    if not os.path.isdir(os.path.join(args.root, "src")):
        print(f"check_layers: no src/ under {args.root}", file=sys.stderr)
        return 2
    findings = check(args.root)
    for f in findings:
        print(f"layer check: {f}", file=sys.stderr)
    if findings:
        return 1
    print("Layers: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
