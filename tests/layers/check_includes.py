#!/usr/bin/env python3
"""Checks that includes point down the library stack (docs/LAYERS.md).

Usage: check_includes.py <src folder>. Prints the include arrows between the program's folders, then
one line per offending include, and exits 1 when there is any."""

import re
import sys
from pathlib import Path

PROGRAM = ["app", "board", "puzzles", "openings", "games"]
BELOW_PROGRAM = ["l10n", "settings", "ui", "chess", "runtime", "text"]

# Folder -> the folders its files may include (its own always allowed).
MAY_INCLUDE = {
    "text": [],
    "chess": ["text"],
    "runtime": ["text"],
    "ui": ["runtime", "text"],
    "settings": ["runtime", "text"],
    "l10n": ["settings", "runtime", "text"],
    "ui/qt": ["ui", "runtime", "text"],
    **{folder: PROGRAM + BELOW_PROGRAM for folder in PROGRAM},
}
# The executable's entry point joins the program to the Qt renderer.
MAY_INCLUDE_FILE = {"app/main.cpp": PROGRAM + BELOW_PROGRAM + ["ui/qt"]}

# The program's folders from the bottom up: the order their includes are meant to follow.
PROGRAM_ORDER = ["board", "openings", "puzzles", "games", "app"]

# The subsystems never call the root update.
SUBSYSTEMS = {"board", "puzzles", "openings", "games"}
ROOT_UPDATE = "app/update.h"

QT_FOLDERS = {"ui/qt"}
QT_FILES = {"app/main.cpp"}

# The headers every part of the program includes stay free of the JSON library.
LIGHT_HEADERS = ["app/message.h", "app/app.h"]

# A handler: a function that takes the whole state or gives a task.
HANDLER = re.compile(r"\bApp\s*&|^\s*(?:runtime::)?Task(?:<\w+>)?\s+\w+\s*\(", re.M)

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)


def folder_of(relative: str) -> str:
    parts = relative.split("/")
    if parts[:2] == ["ui", "qt"]:
        return "ui/qt"
    return parts[0]


def print_program_arrows(arrows: dict) -> None:
    """One line per pair of program folders with includes between them, and how many run upwards."""
    upwards = 0
    for (source, target), count in sorted(arrows.items(), key=lambda item: (-item[1], item[0])):
        against = PROGRAM_ORDER.index(target) > PROGRAM_ORDER.index(source)
        upwards += count if against else 0
        print(f"{source} -> {target}: {count}{'  (upwards)' if against else ''}")
    print(f"{sum(arrows.values())} includes between program folders, {upwards} of them upwards")


def main() -> int:
    src = Path(sys.argv[1])
    problems = []
    arrows = {}
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp") and "tools" not in p.parts)
    for path in files:
        relative = path.relative_to(src).as_posix()
        folder = folder_of(relative)
        if folder not in MAY_INCLUDE:
            problems.append(f"{relative}: folder {folder} has no place in the layers")
            continue
        allowed = set(MAY_INCLUDE_FILE.get(relative, MAY_INCLUDE[folder])) | {folder}
        text = path.read_text(encoding="utf-8")
        if folder in SUBSYSTEMS and ROOT_UPDATE in QUOTED.findall(text):
            problems.append(f"{relative}: includes {ROOT_UPDATE}; a subsystem returns its follow-up instead")
        for included in QUOTED.findall(text):
            if (src / included).exists() and folder_of(included) not in allowed:
                problems.append(f"{relative}: includes {included}, which lies above it")
            target = folder_of(included)
            if folder in PROGRAM and target in PROGRAM and target != folder and (src / included).exists():
                arrows[(folder, target)] = arrows.get((folder, target), 0) + 1
        qt_allowed = folder in QT_FOLDERS or relative in QT_FILES
        for included in ANGLED.findall(text):
            if re.match(r"Q[A-Za-z]", included) and not qt_allowed:
                problems.append(f"{relative}: includes <{included}>, but only ui/qt and main.cpp use Qt")

    # message.h and app.h include records only: no header they pull in declares a handler, and the
    # records never include the state or the message back.
    for header in LIGHT_HEADERS:
        seen, stack = set(), [header]
        while stack:
            current = stack.pop()
            if current in seen or not (src / current).exists():
                continue
            seen.add(current)
            text = (src / current).read_text(encoding="utf-8")
            for included in ANGLED.findall(text):
                if included.startswith("nlohmann/"):
                    problems.append(f"{header}: pulls in <{included}> through {current}")
            if current not in LIGHT_HEADERS and folder_of(current) in PROGRAM:
                if HANDLER.search(text):
                    problems.append(f"{header}: pulls in {current}, which declares handlers")
                for included in QUOTED.findall(text):
                    if included in LIGHT_HEADERS:
                        problems.append(f"{header}: pulls in {current}, which includes {included}")
            stack.extend(QUOTED.findall(text))

    print_program_arrows(arrows)
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
