# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Drives Qt Creator's LLDB bridge headless, as its own dumper test does
# (its Tester class): its dumpers and the helpers' file (Extra Debugging
# Helpers) loaded, the subject launched and stopped in corvane_stop_here(),
# then one fetchVariables call with the options Qt Creator sends. Prints
# what the Locals view would show (creator_view.py). Run inside lldb
# (script exec(...)), with CORVANE_CREATOR_BRIDGE, CORVANE_TEST_DIR,
# CORVANE_EXTRA_HELPERS and CORVANE_SUBJECT in the environment.

import inspect
import os
import sys
import threading

import lldb

# Nothing written into the source tree (or Qt Creator's folder).
sys.dont_write_bytecode = True
sys.path.insert(1, os.environ["CORVANE_CREATOR_BRIDGE"])
sys.path.insert(1, os.environ["CORVANE_TEST_DIR"])
import lldbbridge  # noqa: E402
from creator_view import expanded, print_items, watchers  # noqa: E402


class Stopper(lldbbridge.Tester):
    """The bridge's Tester, stopped at a breakpoint of ours, its reports kept."""

    def __init__(self, binary, arguments):
        lldbbridge.Dumper.__init__(self)
        lldb.theDumper = self
        self.reports = []
        self.addDumperModule({"path": os.environ["CORVANE_EXTRA_HELPERS"]})
        self.loadDumpers({"token": 1})
        error = lldb.SBError()
        self.target = self.debugger.CreateTarget(binary, None, None, True, error)
        self.target.BreakpointCreateByName("corvane_stop_here")
        self.report = self.reports.append
        worker = threading.Thread(target=self.testLoop, args=[arguments, 0])
        worker.start()
        worker.join(60)


arguments = {"token": 2, "fancy": 1, "autoderef": 1, "dyntype": 1, "qobjectnames": 1, "passexceptions": 0,
             "stringcutoff": 10000, "displaystringlimit": 100, "partialvar": "",
             "expanded": expanded(["local", "local.alarm", "local.unnamed", "local.registry"]), "watchers": watchers}
# Qt Creator 9's test loop (it takes the arguments alone) waits for the stop
# on the debugger's own listener, which never hears of it from this thread:
# it would report nothing.
if len(inspect.signature(lldbbridge.Tester.testLoop).parameters) < 3:
    print("@@@ skipped: Qt Creator 9's LLDB bridge cannot be driven headless (its test loop never sees the stop)")
    sys.exit(0)
stopper = Stopper(os.environ["CORVANE_SUBJECT"], arguments)
print_items("".join(report for report in stopper.reports if "result={token=\"2\"" in report))
