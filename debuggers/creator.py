# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# ---- Qt Creator -------------------------------------------------------------
# Debugging helpers for Qt Creator's Locals view, written against its Dumper
# API, which its gdb and LLDB bridges share: an event's summary as its
# value and its arguments as children by name, an argument as "name" =
# value, and the registry's event types as children with their listeners.
# gdb's auto-load file of the library carries them and hands them to Qt
# Creator's gdb bridge when it is loaded, so Qt Creator's defaults show
# events. For the LLDB engine, or remote debugging without the auto-load
# file, point Preferences > Debugger > Locals & Expressions > Extra
# Debugging Helpers at <share>/<package>/qtcreator/corvaneevent_creator.py.

import contextlib
import sys

try:
    from dumper import Children, UnnamedSubItem  # Qt Creator's Dumper API
except ImportError:  # not in Qt Creator: its helpers stay unused
    Children = UnnamedSubItem = None


class CreatorBackend(Backend):
    """The memory and symbols of the process that Qt Creator's dumper reads."""

    def __init__(self, d):
        self.d = d
        self.pointer_size = d.ptrSize()
        self.little_endian = not getattr(d, "isBigEndian", False)

    def read(self, address, count):
        return self.d.readRawMemory(address, count)

    def limit(self):
        """Qt Creator's own limit for the item's children: the count it
        asks for where it sends one for each expanded item (Qt Creator 10
        and later), else the most its own container helpers show."""
        expanded = getattr(self.d, "expandedINames", None)
        if isinstance(expanded, dict) and isinstance(expanded.get(self.d.currentIName), int):
            return expanded[self.d.currentIName]
        return 10000

    def text_limit(self):
        """Qt Creator's own limit for a text it shows."""
        return getattr(self.d, "displayStringLimit", 100)

    def data_symbol(self, name):
        target = getattr(self.d, "target", None)
        if target is not None:  # the LLDB bridge: the symbol, also of a stripped library
            for context in target.FindSymbols(name):
                address = context.GetSymbol().GetStartAddress().GetLoadAddress(target)
                if address != (1 << 64) - 1:
                    return address
            return None
        return self.d.findSymbol(name) or None  # the gdb bridge: 0 for an unknown symbol

    def symbol_at(self, address):
        target = getattr(self.d, "target", None)
        if target is not None:
            symbol = target.ResolveLoadAddress(address).GetSymbol()
            return symbol.GetName() if symbol.IsValid() else None
        import gdb
        return gdb_symbol_at(gdb, address)


@contextlib.contextmanager
def _reading_through(d):
    """The printers read through Qt Creator's dumper d within the block, and
    through the debugger's own front again after it."""
    global backend
    outer = backend
    backend = CreatorBackend(d)
    try:
        yield
    finally:
        backend = outer


def _creator_dump(d, value, dump):
    """dump(address) with the printers reading through Qt Creator's dumper d;
    whatever the memory holds, an item with a value and no exception."""
    with _reading_through(d):
        try:
            dump(int(value.address()))
        except Exception as error:  # the item says why, instead of Qt Creator's "<not accessible>"
            _creator_item(d, _unreadable(error), None)


def _creator_item(d, text, type_name, children=(), count=None):
    """The current item: text as its value, children (name, value text)
    below, of count in all: where there are more than those, Qt Creator
    ends them with its own marker of a cut list."""
    count = len(children) if count is None else count
    d.putValue(d.hexencode(text), "utf8:1:0")
    if type_name:
        d.putType(type_name)
    d.putNumChild(count)
    if children and d.isExpanded():
        with Children(d, count, maxNumChild=len(children)):
            for index, (name, child) in enumerate(children):
                # Named as the argument, whatever its text; kept apart by
                # its place.
                with UnnamedSubItem(d, str(index)):
                    d.putName(_escape(name))
                    _creator_item(d, child, None)


def _creator_event(d, address):
    value_offset = _argument_layout()[0]
    try:
        arguments = _event_arguments(address, _limit())
        count = _qlist_count(address + _event_layout()[1])[1]
    except Exception:  # the summary says why
        arguments, count = [], 0
    children = [(_part(lambda: _qstring(argument)[0]), _part(_qvariant, argument + value_offset)) for argument in arguments]
    _creator_item(d, _part(_event_text, address), "CorvaneEvent", children, count)


def _creator_registry(d, address):
    try:
        shown, count = _registry_entries(address)
    except Exception as error:  # the summary says why
        _creator_item(d, "EventHelper " + _unreadable(error), "EventHelper")
        return
    _creator_item(d, _registry_heading(len(shown), count), "EventHelper", _registry_lines(shown), count)


def qdump__CorvaneEvent(d, value):
    _creator_dump(d, value, lambda address: _creator_event(d, address))


def qdump__CorvaneEventArg(d, value):
    _creator_dump(d, value, lambda address: _creator_item(d, _part(_argument_text, address), "CorvaneEventArg"))


def qdump__EventHelper(d, value):
    _creator_dump(d, value, lambda address: _creator_registry(d, address))


def qdump__QEvent(d, value):
    """A QEvent that is a CorvaneEvent, told by its vtable, as the event;
    any other as Qt Creator's own helper shows it."""
    with _reading_through(d):
        try:
            ours = class_of(int(value.address())) == "CorvaneEvent"
        except Exception:  # not ours to describe
            ours = False
    if ours:
        qdump__CorvaneEvent(d, value)
        return
    qt_helper = getattr(sys.modules.get("qttypes"), "qdump__QEvent", None)
    if qt_helper is not None:
        qt_helper(d, value)
    else:
        d.putPlainChildren(value)


# Handed at once to Qt Creator's bridge where it is loaded: gdb's auto-load
# file comes after it, when the library is loaded. Straight into its table,
# as its own registration cannot read a helper's arguments on Python 3.11
# (Qt Creator 9, Debian 12).
for _bridge in (sys.modules.get("gdbbridge"), sys.modules.get("lldbbridge")):
    _dumper = getattr(_bridge, "theDumper", None)
    if Children is not None and _dumper is not None:
        for _type_name in ("CorvaneEvent", "CorvaneEventArg", "EventHelper", "QEvent"):
            _dumper.qqDumpers[_type_name] = globals()["qdump__" + _type_name]
            _dumper.qqFormats.setdefault(_type_name, [])
