#!/usr/bin/env python3
"""Prints the locale key of a new French text: "x." + the first 8 hex digits of the SHA-1 of its
UTF-8 bytes. Use it once, when the text is added to core/locales/*.json; the key stays the same
when the French wording is edited later.

    tools/i18n_key.py "Connexion en cours…"      ->  x.<8 hex digits>
"""
import hashlib
import sys


def key_for(french_text: str) -> str:
    return "x." + hashlib.sha1(french_text.encode("utf-8")).hexdigest()[:8]


def main(argv: list[str]) -> int:
    if len(argv) < 2:
        print('usage: i18n_key.py "Texte français" [...]', file=sys.stderr)
        return 2
    for text in argv[1:]:
        print(key_for(text))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
