#!/usr/bin/env python3
"""The layer check's own test: planted violations in small trees, and one in a
copy of the real src/, must fail naming the file; allowed uses must pass."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_layers.py")
REPO = os.path.dirname(HERE)

# Headers every small tree has: the screen services and an SDL host header.
BASE = {
    "src/screen/screen.h": "#pragma once\n// screenState lives here\nstruct ScreenState {};\nextern ScreenState screenState;\n",
    "src/screen/sdl/sdl_host.h": "#pragma once\n#include <SDL.h>\n",
    "src/screen/sdl/window.cpp": '#include "screen/sdl/sdl_host.h"\n#include <chrono>\n#include <thread>\n',
    "src/screen/headless/host.cpp": '#include "screen/screen.h"\n#include <ctime>\nint T() { return (int)time(0); }\n',
}


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**BASE, **files}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return p.returncode, p.stderr


class PlantedViolations(unittest.TestCase):
    def test_each_violation_fails_naming_the_file_and_what_to_use(self):
        cases = [
            # (file, text, what the report must say)
            ("src/experiment/board.cpp", "#include <SDL.h>\n", ["src/experiment/board.cpp", "SDL", "screen/screen.h"]),
            ("src/saver/a.cpp", "#include <SDL2/SDL_timer.h>\n", ["src/saver/a.cpp", "SDL"]),
            (
                "src/presentation/title.h",
                '#include "screen/sdl/sdl_host.h"\n',
                ["src/presentation/title.h", "through src/screen/sdl/sdl_host.h", "SDL"],
            ),
            ("src/saver/model.cpp", "#include <chrono>\n", ["src/saver/model.cpp", "<chrono>", "TimerSeconds"]),
            ("src/saver/model.cpp", "#include <thread>\n", ["<thread>", "SleepSeconds"]),
            ("src/experiment/drop.cpp", "#include <ctime>\n", ["src/experiment/drop.cpp", "<ctime>"]),
            (
                "src/experiment/program.cpp",
                'const char* Home() { return std::getenv("HOME"); }\n',
                ["src/experiment/program.cpp", "calls getenv", "main"],
            ),
            (
                "src/saver/animation.cpp",
                '#include "screen/screen.h"\nint M() { return screenState.mode; }\n',
                ["src/saver/animation.cpp:2", "touches screenState", "screen/screen.h"],
            ),
            ("src/screen/drawing.cpp", "#include <SDL.h>\n", ["src/screen/drawing.cpp", "SDL"]),
            ("src/screen/scale/scaler.cpp", '#include "../sdl/sdl_host.h"\n', ["src/screen/scale/scaler.cpp", "SDL"]),
        ]
        for rel, text, says in cases:
            with self.subTest(rel=rel, text=text):
                status, report = run_check({rel: text})
                self.assertEqual(status, 1, report)
                for s in says:
                    self.assertIn(s, report)

    def test_a_header_that_gets_sdl_taints_every_includer(self):
        status, report = run_check(
            {
                "src/screen/keys.h": '#pragma once\n#include "screen/sdl/sdl_host.h"\n',
                "src/experiment/experiment.h": '#pragma once\n#include "screen/keys.h"\n',
                "src/experiment/board.cpp": '#include "experiment/experiment.h"\n',
            }
        )
        self.assertEqual(status, 1)
        self.assertIn("src/experiment/board.cpp: reaches SDL", report)
        self.assertIn("src/screen/keys.h -> src/screen/sdl/sdl_host.h", report)
        self.assertIn("src/screen/keys.h: reaches SDL", report)

    def test_getenv_in_a_reached_header_counts(self):
        status, report = run_check(
            {
                "src/screen/env.h": '#pragma once\ninline const char* E() { return getenv("X"); }\n',
                "src/saver/saver.h": '#pragma once\n#include "screen/env.h"\n',
            }
        )
        self.assertEqual(status, 1)
        self.assertIn("src/saver/saver.h: calls getenv (through src/screen/env.h) at src/screen/env.h:2", report)


class AllowedUses(unittest.TestCase):
    def test_words_in_comments_and_strings_and_the_hosts_pass(self):
        status, report = run_check(
            {
                "src/experiment/board.cpp": (
                    '#include "screen/screen.h"\n'
                    "// screenState and getenv are named here only; <SDL.h> too\n"
                    "/* std::getenv(\"HOME\")\n   screenState.mode */\n"
                    'const char* kText = "getenv screenState SDL";\n'
                    "const char kQuote = '\"';\n"
                    'const char* kRaw = R"x(getenv(")" screenState)x";\n'
                    "int screenStates = 0;  // another name\n"
                ),
                "src/screen/text.cpp": '#include "screen/screen.h"\n#include <chrono>\nint T() { return screenState.x; }\n',
                "src/screen/convert.h": "#pragma once\n// the pixel format of SDL's ARGB8888\n",
            }
        )
        self.assertEqual(status, 0, report)

    def test_include_cycles_end(self):
        status, report = run_check(
            {
                "src/saver/a.h": '#pragma once\n#include "saver/b.h"\n',
                "src/saver/b.h": '#pragma once\n#include "saver/a.h"\n#include <thread>\n',
            }
        )
        self.assertEqual(status, 1)
        self.assertIn("src/saver/a.h: includes <thread> (through src/saver/b.h)", report)


class RealTree(unittest.TestCase):
    def test_the_tree_passes_and_a_planted_include_fails(self):
        with tempfile.TemporaryDirectory() as root:
            shutil.copytree(os.path.join(REPO, "src"), os.path.join(root, "src"))
            clean = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
            self.assertEqual(clean.returncode, 0, clean.stderr)
            with open(os.path.join(root, "src/saver/saver.h"), "a") as f:
                f.write('#include "screen/sdl/sdl_host.h"\n')
            planted = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
            self.assertEqual(planted.returncode, 1)
            self.assertIn("src/saver/saver.h: reaches SDL", planted.stderr)
            # Every file of the saver includes its header, so each is named.
            self.assertIn("src/saver/animation.cpp: reaches SDL", planted.stderr)


if __name__ == "__main__":
    unittest.main()
