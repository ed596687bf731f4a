#!/usr/bin/env python3
"""Runs tools/check_includes.py on a small tree with one broken edge per rule beside allowed ones."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

TREE = {
    "base/json.h": '#include <string>\n#include "base/result.h"\n#include "core/core.h"\n',
    "base/result.h": "",
    "core/core.h": "",
    "core/cloud/client.h": "",
    "core/page.cc": '#include "core/club/season.h"\n#include "roster/roster_module.h"\n',
    "core/club/season.h": "",
    "roster/CMakeLists.txt": "# troka_library(troka_roster_notes SOURCES notes.cc)\n"
                             "troka_library(troka_roster_rules\n  SOURCES positions.cc\n"
                             "  DEPS troka_base)\n"
                             "target_sources(troka_roster_rules PRIVATE photo.cc)\n"
                             "troka_library(troka_roster SOURCES roster_module.cc)\n",
    "roster/positions.cc": '#include "roster/positions.h"\n#include "roster/roster_view.h"\n',
    "roster/positions.h": "#include <sqlite3.h>\n",
    "roster/photo.cc": '#include "base/json.h"\n\n#include "core/cloud/client.h"\n',
    "roster/renumber_rules.cc": '#include "../core/core.h"\n',
    "roster/roster_module.cc": '#include "core/core.h"\n#include "roster/roster_view.h"\n'
                               '#include "core/cloud/client.h"\n',
    "roster/roster_module.h": "",
    "roster/roster_view.h": "",
    "roster/notes.cc": '#include "roster/roster_view.h"\n',
    "roster/identity/identity.cc": '#include "web/web_host.h"\n',
    "web/web_host.h": "",
    "build/core/generated.cc": '#include "roster/roster_module.h"\n',
}


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.root = self.scratch.name
        for path, text in TREE.items():
            os.makedirs(os.path.join(self.root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(self.root, path), "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.scratch.cleanup()

    def test_reports_each_broken_edge_with_its_place(self):
        report = check_includes.check(self.root, set())

        places = sorted(line.split(": ")[0] for line in report)
        self.assertEqual(places, [
            "base/json.h:3",
            "core/page.cc:2",
            "roster/identity/identity.cc:1",
            "roster/photo.cc:3",
            "roster/positions.cc:2",
            "roster/positions.h:1",
            "roster/renumber_rules.cc:1",
        ], "\n".join(report))
        self.assertIn('core/page.cc:2: #include "roster/roster_module.h" — core/ includes no subsystem',
                      report)

    def test_allowed_edges_pass_and_stale_ones_are_reported(self):
        allowed = {("core/page.cc", "roster/roster_module.h"), ("core/page.cc", "roster/gone.h")}

        report = check_includes.check(self.root, allowed)

        self.assertNotIn("core/page.cc:2", [line.split(": ")[0] for line in report])
        self.assertIn("core/page.cc: no longer includes roster/gone.h: remove it from EDGES_TO_REMOVE",
                      report)


if __name__ == "__main__":
    unittest.main()
