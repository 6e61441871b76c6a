"""Checks the links of the user manual: every "#id" names an element of the
manual, no id is given twice, and every picture or other local file it links
exists beside it. Pictures in the manual's picture folder that no page links
are reported too, as they would be shipped for nothing."""

import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

PICTURE_FOLDER = "manual"


class _Links(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = []
        self.fragments = []
        self.files = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name == "id" and value is not None:
                self.ids.append(value)
            elif name in ("href", "src") and value:
                target = urlsplit(value)
                if target.scheme or target.netloc:
                    continue  # web pages and mail addresses are not files of ours
                if target.path:
                    self.files.append(unquote(target.path))
                elif target.fragment:
                    self.fragments.append(target.fragment)


def problems(manual_path):
    with open(manual_path, encoding="utf-8") as manual:
        links = _Links()
        links.feed(manual.read())
    folder = os.path.dirname(os.path.abspath(manual_path))
    found = []
    seen = set()
    for element_id in links.ids:
        if element_id in seen:
            found.append(f'id "{element_id}" is given twice')
        seen.add(element_id)
    for fragment in links.fragments:
        if fragment not in seen:
            found.append(f'link "#{fragment}" names no element')
    for path in sorted(set(links.files)):
        if not os.path.isfile(os.path.join(folder, path)):
            found.append(f'linked file "{path}" is missing')
    pictures = os.path.join(folder, PICTURE_FOLDER)
    if os.path.isdir(pictures):
        linked = {os.path.normpath(path) for path in links.files}
        for name in sorted(os.listdir(pictures)):
            if os.path.normpath(os.path.join(PICTURE_FOLDER, name)) not in linked:
                found.append(f'picture "{PICTURE_FOLDER}/{name}" is linked nowhere')
    return found


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} MANUAL.html")
    reported = problems(sys.argv[1])
    for problem in reported:
        print(problem)
    sys.exit(1 if reported else 0)
