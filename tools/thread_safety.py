#!/usr/bin/env python3
"""Clang's thread-safety analysis over the module and its tests.

Usage: tools/thread_safety.py BUILD_DIR [FILE_SUBSTRING...]

Reads BUILD_DIR/compile_commands.json (any configured build whose generated
headers exist) and runs `clang++ -fsyntax-only` with the thread-safety
warnings as errors over each C++ source of the checkout that includes the
annotations (framework/Thread_Safety.h, through any of the checkout's
headers); the others can break no lock contract.  The analysis runs in the
front end, so no object code is made.  Exits non-zero when a source fails,
after printing its diagnostics.  With FILE_SUBSTRINGs only the matching
sources run.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

CLANG = os.environ.get("NRV_CLANG", "clang++")
FLAGS = ["-fsyntax-only", "-Wthread-safety", "-Wthread-safety-beta", "-Werror=thread-safety",
         "-Werror=thread-safety-beta", "-Wno-unknown-warning-option", "-ferror-limit=0"]
# Flags of the GCC build that clang does not take or that only matter for code generation.
DROPPED_PREFIXES = ("-fsanitize", "-fno-sanitize", "-Wno-maybe-uninitialized", "-O", "-g", "-o", "-c",
                    "-Werror", "-fno-omit-frame-pointer")


def clang_command(entry, top):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = [CLANG]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c"):
            skip = arg == "-o"
            continue
        if arg == entry["file"] or arg.startswith(DROPPED_PREFIXES):
            continue
        out.append(arg)
    return out + FLAGS + [entry["file"]]


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANNOTATIONS = "framework/Thread_Safety.h"


def annotated(path, roots, seen):
    """Whether `path` includes the annotations, directly or through the
    checkout's own headers: only such sources can break a lock contract."""
    if path in seen:
        return seen[path]
    seen[path] = False
    try:
        with open(path, errors="replace") as f:
            names = INCLUDE.findall(f.read())
    except OSError:
        return False
    for name in names:
        if name == ANNOTATIONS:
            seen[path] = True
            return True
        for root in [os.path.dirname(path)] + roots:
            candidate = os.path.join(root, name)
            if os.path.isfile(candidate):
                if annotated(candidate, roots, seen):
                    seen[path] = True
                    return True
                break
    return False


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:]
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    entries = [e for e in entries
               if e["file"].startswith(top + os.sep) and not e["file"].startswith(build + os.sep)
               and e["file"].endswith(".cpp")
               and (not wanted or any(w in e["file"] for w in wanted))]
    seen = {}
    roots = [top, os.path.join(build, "generated")]
    # A source built into several targets is read once.
    entries = list({e["file"]: e for e in entries if annotated(e["file"], roots, seen)}.values())
    if not entries:
        print("thread safety: no sources selected", file=sys.stderr)
        return 1

    def check(entry):
        run = subprocess.run(clang_command(entry, top), cwd=entry["directory"], capture_output=True, text=True)
        return entry["file"], run.returncode, run.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for name, code, err in pool.map(check, entries):
            if code != 0:
                failed += 1
                sys.stderr.write(err)
    print(f"thread safety: {len(entries)} sources, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
