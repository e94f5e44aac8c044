# Drives Qt Creator's gdb bridge headless, as Qt Creator drives it: its
# dumpers loaded, the subject stopped in corvane_stop_here(), gdb's own
# printers turned off (Qt Creator's default) or imported one by one (its
# "Load system GDB pretty printers"), then one fetchVariables call with the
# options Qt Creator sends, the events, the argument and the registry
# expanded. Prints each item as "iname: type = value",
# its children indented, the values decoded.
# Run by gdb -x, with CORVANE_CREATOR_BRIDGE (Qt Creator's debugger folder),
# CORVANE_SYSTEM_PRINTERS (on or off) and, where Qt Creator is pointed at an
# extra helper file, CORVANE_EXTRA_HELPERS in the environment.

import contextlib
import io
import os
import sys

import gdb

sys.path.insert(1, os.environ["CORVANE_CREATOR_BRIDGE"])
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
             "expanded": ["local", "local.alarm", "local.unnamed", "local.registry"]}
output = io.StringIO()
with contextlib.redirect_stdout(output):
    theDumper.fetchVariables(arguments)


def parse(text, at=0):
    """(value, end) of the GDB/MI value at text[at:]: a string, a list or a tuple."""
    if text[at] == '"':
        end, value = at + 1, []
        while text[end] != '"':
            if text[end] == "\\":
                end += 1
            value.append(text[end])
            end += 1
        return "".join(value), end + 1
    closing = "]" if text[at] == "[" else "}"
    items, at = [], at + 1
    while text[at] != closing:
        key = None
        if text[at] not in '"[{':
            equals = text.index("=", at)
            key, at = text[at:equals], equals + 1
        value, at = parse(text, at)
        items.append((key, value))
        if text[at] == ",":
            at += 1
    return items, at + 1


def field(item, key):
    found = [value for name, value in item if name == key]
    return found[-1] if found else ""


def shown(item):
    value = field(item, "value")
    if field(item, "valueencoded").startswith("utf8"):
        value = bytes.fromhex(value).decode("utf-8")
    return value


text = output.getvalue()
result, _ = parse(text, text.index("result=") + len("result="))
print("@@@ printed")
for _, item in field(result, "data"):
    print("%s: %s = %s" % (field(item, "iname"), field(item, "type"), shown(item)))
    for _, child in field(item, "children") or []:
        print("  %s = %s" % (field(child, "name"), shown(child)))
print("@@@ end")
gdb.execute("kill")
