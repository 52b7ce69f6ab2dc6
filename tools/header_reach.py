#!/usr/bin/env python3
"""How many translation units (.cpp files) of the tree reach each named header through their
quoted includes. Usage: tools/header_reach.py platform/machine/machine.h ..."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["platform", "fonts", "setup", "capture", "tools", "fuzz"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def includes(path, cache={}):
    if path not in cache:
        names = []
        full = os.path.join(ROOT, path)
        if os.path.isfile(full):
            with open(full, encoding="utf-8", errors="replace") as f:
                names = [m.group(1) for m in map(INCLUDE.match, f) if m]
        cache[path] = names
    return cache[path]


def reach(source):
    seen, todo = set(), [source]
    while todo:
        for name in includes(todo.pop()):
            if name not in seen:
                seen.add(name)
                todo.append(name)
    return seen


units = [os.path.relpath(os.path.join(d, f), ROOT)
         for top in FOLDERS for d, _, files in os.walk(os.path.join(ROOT, top))
         for f in files if f.endswith(".cpp")]
closures = [reach(u) for u in units]
for header in sys.argv[1:]:
    count = sum(header in c for c in closures)
    print(f"{header}: {count} of {len(units)} translation units")
