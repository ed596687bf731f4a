#!/usr/bin/env python3
"""Checks that the project's includes point the way its folders depend on each other:

  - core/ is the runtime the subsystems install themselves into: no file under it includes a
    subsystem's folder (its own folders, core/club/ and the like, are named "core/...");
  - rules files (pure logic on plain structs) include no view (*_view.h), not the core itself
    (core/core.h), not a host (web/, shell/), not the cloud client (core/cloud/) and not SQLite;
  - base/ includes nothing else of the project.

Rules files are the sources of the CMake libraries whose name ends in "_rules" (troka_library(),
add_library() and target_sources() calls), the headers beside them, every *_rules.cc/.h and the
folder roster/identity/. Prints "file:line: #include ... — reason" for each edge that breaks a rule
and exits 1 if there is any.

    tools/check_includes.py [PROJECT_ROOT]
"""
import os
import re
import sys

SUBSYSTEMS = {"roster", "match", "stats", "calendar", "trainings", "playbook", "video", "messaging",
              "home", "scouting", "club"}
RULES_FOLDERS = ["roster/identity"]
SOURCE_EXTENSIONS = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp")

# Edges that break a rule and are on their way out, as ("file", "include") pairs. An entry that is
# no longer in the tree is reported too, so this list only shrinks.
EDGES_TO_REMOVE = set()

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
CMAKE_CALL = re.compile(r"\b(troka_library|add_library|target_sources)\s*\(([^)]*)\)")


def skipped(name, top_level):
    return name.startswith(".") or name == "node_modules" or (top_level and name.startswith("build"))


def project_files(root):
    """Yields every file of the project as a path relative to root, with '/' separators."""
    for folder, subfolders, files in os.walk(root):
        top_level = os.path.samefile(folder, root)
        subfolders[:] = sorted(d for d in subfolders if not skipped(d, top_level))
        for name in sorted(files):
            yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def rules_files(root, files):
    """The files the rules apply to, as paths relative to root."""
    found = set()
    for path in files:
        stem, ext = os.path.splitext(path)
        if ext in SOURCE_EXTENSIONS and (stem.endswith("_rules") or
                                         any(path.startswith(f + "/") for f in RULES_FOLDERS)):
            found.add(path)
        if os.path.basename(path) != "CMakeLists.txt":
            continue
        folder = os.path.dirname(path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for _, args in CMAKE_CALL.findall(text):
            words = args.split()
            if not words or not words[0].endswith("_rules"):
                continue
            for word in words[1:]:
                if word.endswith(SOURCE_EXTENSIONS) and "$" not in word:
                    found.add(os.path.normpath(os.path.join(folder, word)).replace(os.sep, "/"))
    for path in list(found):
        stem, ext = os.path.splitext(path)
        if ext in (".c", ".cc", ".cpp"):
            found.update(stem + h for h in (".h", ".hh", ".hpp") if stem + h in files)
    return found


def includes(root, path):
    """Yields (line number, include as written, include as a path from root) of a source file."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            written = match.group(2)
            resolved = written
            if match.group(1) == '"' and not os.path.exists(os.path.join(root, written)):
                beside = os.path.normpath(os.path.join(os.path.dirname(path), written))
                if os.path.exists(os.path.join(root, beside)):
                    resolved = beside.replace(os.sep, "/")
            yield number, match.group(0).strip(), resolved


def broken_rule(path, include, is_rules, project_folders):
    """The rule the edge path → include breaks, or None."""
    first = include.split("/")[0] if "/" in include else ""
    if path.startswith("core/") and first in SUBSYSTEMS:
        return "core/ includes no subsystem"
    if path.startswith("base/") and first in project_folders and first != "base":
        return "base/ includes nothing else of the project"
    if is_rules:
        name = os.path.basename(include)
        if name.endswith("_view.h"):
            return "a rules file includes no view"
        if include == "core/core.h":
            return "a rules file does not include the core"
        if first in ("web", "shell"):
            return "a rules file does not include a host"
        if include.startswith("core/cloud/"):
            return "a rules file does not include the cloud client"
        if name == "sqlite3.h":
            return "a rules file does not include SQLite"
    return None


def check(root, allowed):
    """Returns the report lines: each include breaking a rule outside `allowed` (a set of (file,
    include) pairs), and each allowed pair no longer in the tree."""
    files = list(project_files(root))
    file_set = set(files)
    rules = rules_files(root, file_set)
    project_folders = {name for name in os.listdir(root)
                       if os.path.isdir(os.path.join(root, name)) and not skipped(name, True)} | SUBSYSTEMS
    report = []
    seen = set()
    for path in files:
        if not path.endswith(SOURCE_EXTENSIONS):
            continue
        for number, line, include in includes(root, path):
            reason = broken_rule(path, include, path in rules, project_folders)
            if not reason:
                continue
            if (path, include) in allowed:
                seen.add((path, include))
                continue
            report.append(f"{path}:{number}: {line} — {reason}")
    for path, include in sorted(allowed - seen):
        report.append(f"{path}: no longer includes {include}: remove it from EDGES_TO_REMOVE")
    return report


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    report = check(os.path.abspath(root), EDGES_TO_REMOVE)
    for line in report:
        print(line)
    return 1 if report else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
