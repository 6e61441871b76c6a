"""The manual's links, and the checker on small manuals with one fault each.

usage: test_manual_links.py DATA_DIR   (the folder that holds Tessaly_Manual.html)
"""

import os
import sys
import tempfile
import unittest

import manual_links

DATA_DIR = None

CLEAN = """<html><body>
<nav id="contents"><a href="#a">A</a></nav>
<h2 id="a">A</h2><img src="manual/a.png"><a href="Sample/x.txt">x</a>
<a href="https://example.net/#nowhere">web</a><a href="mailto:noc@example.net">mail</a>
<p><a href="#contents">Back to contents</a></p>
</body></html>"""


class ShippedManual(unittest.TestCase):
    def test_every_link_resolves(self):
        self.assertEqual(manual_links.problems(os.path.join(DATA_DIR, "Tessaly_Manual.html")), [])


class CheckerFindsFaults(unittest.TestCase):
    # Each case plants one fault in the clean manual and names what must be reported.
    CASES = [
        ("link to a missing id", ('href="#a"', 'href="#b"'), 'link "#b" names no element'),
        ("id given twice", ('<h2 id="a">', '<h2 id="a"><span id="a"></span>'), 'id "a" is given twice'),
        ("missing picture", ('<img src="manual/a.png">', '<img src="manual/a.png"><img src="manual/b.png">'),
         'linked file "manual/b.png" is missing'),
        ("missing local file", ('Sample/x.txt', 'Sample/y.txt'), 'linked file "Sample/y.txt" is missing'),
        ("picture linked nowhere", ('<img src="manual/a.png">', ''), 'picture "manual/a.png" is linked nowhere'),
    ]

    def check(self, text):
        with tempfile.TemporaryDirectory() as folder:
            for relative in ("manual/a.png", "Sample/x.txt"):
                os.makedirs(os.path.join(folder, os.path.dirname(relative)), exist_ok=True)
                open(os.path.join(folder, relative), "wb").close()
            manual = os.path.join(folder, "Tessaly_Manual.html")
            with open(manual, "w", encoding="utf-8") as out:
                out.write(text)
            return manual_links.problems(manual)

    def test_clean_manual_passes(self):
        self.assertEqual(self.check(CLEAN), [])

    def test_each_fault_is_reported(self):
        for name, (old, new), expected in self.CASES:
            with self.subTest(name):
                self.assertIn(old, CLEAN)
                self.assertEqual(self.check(CLEAN.replace(old, new, 1)), [expected])


if __name__ == "__main__":
    DATA_DIR = sys.argv.pop(1)
    unittest.main()
