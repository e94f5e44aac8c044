# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Drives Qt Creator's gdb bridge headless, as Qt Creator drives it: its
# dumpers loaded, the subject stopped in corvane_stop_here(), gdb's own
# printers turned off (Qt Creator's default) or imported one by one (its
# "Load system GDB pretty printers"), then one fetchVariables call with the
# options Qt Creator sends, the events, the argument and the registry
# expanded. Prints what the Locals view would show (creator_view.py).
# Run by gdb -x, with CORVANE_CREATOR_BRIDGE (Qt Creator's debugger folder),
# CORVANE_SYSTEM_PRINTERS (on or off) and, where Qt Creator is pointed at an
# extra helper file, CORVANE_EXTRA_HELPERS in the environment.

import contextlib
import io
import os
import sys

import gdb

# Nothing written into the source tree (or Qt Creator's folder).
sys.dont_write_bytecode = True
sys.path.insert(1, os.environ["CORVANE_CREATOR_BRIDGE"])
sys.path.insert(1, os.environ["CORVANE_TEST_DIR"])
from creator_view import expanded, print_items, watchers  # noqa: E402
from gdbbridge import importPlainDumpers, theDumper  # noqa: E402

# Preferences > Debugger > Locals & Expressions > Extra Debugging Helpers.
extra = os.environ.get("CORVANE_EXTRA_HELPERS")
if extra:
    theDumper.addDumperModule({"path": extra})
with contextlib.redirect_stdout(io.StringIO()):
    theDumper.loadDumpers({"token": 1})
gdb.execute("break corvane_stop_here")
gdb.execute("run")
importPlainDumpers(os.environ["CORVANE_SYSTEM_PRINTERS"])

arguments = {"token": 2, "fancy": 1, "autoderef": 1, "dyntype": 1, "qobjectnames": 1, "passexceptions": 0,
             "stringcutoff": 10000, "displaystringlimit": 100, "partialvar": "",
             "expanded": expanded(["local", "local.alarm", "local.unnamed", "local.registry"]), "watchers": watchers}
output = io.StringIO()
with contextlib.redirect_stdout(output):
    theDumper.fetchVariables(arguments)


print_items(output.getvalue())
# gdb's own print after the bridge's, with a small limit: the printers read
# through gdb again, within its limit (where they are on).
gdb.execute("set print elements 4")
print("@@@ console")
print(gdb.execute("print *alarm", to_string=True).strip())
gdb.execute("kill")
