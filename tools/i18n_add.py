#!/usr/bin/env python3
"""Adds translated texts to the five locale tables in one step, keeping them sorted and equal.

    tools/i18n_add.py new_keys.json

new_keys.json maps each key to its five texts:
    {"nav.season": {"fr": "Saison", "en": "Season", "es": "Temporada", "it": "Stagione", "tr": "Sezon"}}
A key "x." is checked against the French text (tools/i18n_key.py). Existing keys are replaced.
The tables are rewritten under a lock, so two people adding keys at once do not lose each other's.
"""
import fcntl
import json
import os
import sys

from i18n_key import key_for

LANGS = ("fr", "en", "es", "it", "tr")
HERE = os.path.dirname(os.path.abspath(__file__))
LOCALES = os.path.join(HERE, "..", "core", "locales")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        entries = json.load(f)
    for key, texts in entries.items():
        missing = [l for l in LANGS if not texts.get(l)]
        if missing:
            print(f"{key}: missing {', '.join(missing)}", file=sys.stderr)
            return 1
        if key.startswith("x.") and key != key_for(texts["fr"]):
            print(f"{key}: the French text hashes to {key_for(texts['fr'])}", file=sys.stderr)
            return 1
    with open(os.path.join(LOCALES, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for lang in LANGS:
            path = os.path.join(LOCALES, f"{lang}.json")
            with open(path, encoding="utf-8") as f:
                table = json.load(f)
            for key, texts in entries.items():
                table[key] = texts[lang]
            tmp = path + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(dict(sorted(table.items())), f, ensure_ascii=False, indent=2)
                f.write("\n")
            os.replace(tmp, path)
    print(f"added {len(entries)} key(s) to {', '.join(LANGS)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
