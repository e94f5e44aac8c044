#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Checks that every link of an HTML reference leads somewhere: each href and
src that names a file of the reference names one that exists, and each
#anchor names an id or name that its page has. Links that leave the
reference (http:, https:, qthelp:, mailto:) are not followed.
    check_links.py FOLDER...
"""

import html.parser
import os
import sys
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.anchors = set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("id", "name") and value:
                self.anchors.add(value)
            elif name in ("href", "src") and value:
                self.links.append(value)


def read(path, pages):
    if path not in pages:
        page = Page()
        with open(path, encoding="utf-8", errors="replace") as file:
            page.feed(file.read())
        pages[path] = page
    return pages[path]


def check(folder):
    pages, dead = {}, []
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith(".html"):
                continue
            path = os.path.join(root, name)
            for link in read(path, pages).links:
                parts = urllib.parse.urlsplit(link)
                if parts.scheme or parts.netloc:
                    continue
                target = os.path.normpath(os.path.join(root, urllib.parse.unquote(parts.path))) if parts.path else path
                if not os.path.isfile(target):
                    dead.append("%s: %s (no such file)" % (os.path.relpath(path, folder), link))
                elif parts.fragment and target.endswith(".html") and parts.fragment not in read(target, pages).anchors:
                    dead.append("%s: %s (no such anchor)" % (os.path.relpath(path, folder), link))
    return len(pages), dead


def main():
    status = 0
    for folder in sys.argv[1:]:
        count, dead = check(folder)
        if not count:
            print("%s: no HTML pages" % folder)
            status = 1
        for line in dead:
            print("%s: dead link: %s" % (folder, line))
        if dead:
            status = 1
        else:
            print("%s: %d pages, every link leads somewhere" % (folder, count))
    return status


if __name__ == "__main__":
    sys.exit(main())
