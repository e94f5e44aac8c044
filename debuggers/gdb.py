# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# ---- gdb ------------------------------------------------------------------
# The printers as gdb loads them by itself for the installed library (from
# its auto-load folder); for a build tree:
#   (gdb) source <build>/debuggers/corvaneevent-gdb.py

import os
import sys

import gdb
import gdb.printing


class GdbBackend(Backend):
    """The memory and symbols of gdb's selected inferior."""

    def __init__(self):
        self._target = None

    def forget(self, *_):
        self._target = None

    def _facts(self):
        """(pointer size, little-endian) of the target, asked once."""
        if self._target is None:
            self._target = gdb.lookup_type("void").pointer().sizeof, "little" in gdb.execute("show endian", to_string=True)
        return self._target

    @property
    def pointer_size(self):
        return self._facts()[0]

    @property
    def little_endian(self):
        return self._facts()[1]

    def read(self, address, count):
        return gdb.selected_inferior().read_memory(address, count)

    def limit(self):
        limit = gdb.parameter("print elements")
        return 0 if limit is None else limit

    def text_limit(self):
        # gdb 14 and later have a limit of their own for characters, which
        # follows print elements unless set.
        try:
            limit = gdb.parameter("print characters")
        except RuntimeError:  # gdb 13
            return self.limit()
        if limit == "elements":
            return self.limit()
        return 0 if limit is None else limit

    def encoding(self):
        return gdb.host_charset()

    def symbol_at(self, address):
        return gdb_symbol_at(gdb, address)

    def data_symbol(self, name):
        symbol = gdb.lookup_static_symbol(name)
        if symbol is not None:
            return int(symbol.value().address)
        return int(gdb.parse_and_eval("(long) &'%s'" % name))


backend = GdbBackend()

for _event in ("new_objfile", "clear_objfiles", "exited"):
    if hasattr(gdb.events, _event):
        getattr(gdb.events, _event).connect(forget)
        getattr(gdb.events, _event).connect(backend.forget)


def _arguments(addresses):
    """Each argument as a child, named after the argument (see
    _argument_labels; "summary" is the name of the text's child, where there
    is one)."""
    argument = gdb.lookup_type("CorvaneEventArg")
    for label, address in _argument_labels(addresses, {"summary"}):
        yield label, _child(address, argument)


# Every child is a pointer to its object, volatile, and not in the
# program's memory, which these printers show as the object's text, or as
# <unreadable: ...> where its bytes cannot be read: gdb would read the
# bytes of a child that is the object itself before any printer sees them,
# and stop the whole print there. Its type stays the same whatever the
# memory holds, so that an IDE's variable object can be updated after a
# step. (A Python string would come to an IDE as a char array, "[41]" with
# a child per character.) No program keeps these objects volatile.
_TEXT_ONLY = "volatile "


def _child(address, type_):
    return gdb.Value(address).cast(type_.unqualified().volatile().pointer())


class _TextPrinter:
    def __init__(self, text):
        self.text = text

    def to_string(self):
        return self.text


def _driven_by_mi():
    """Whether gdb runs as an IDE's back end, started with its MI
    interpreter (--interpreter=mi, -i mi, as VS Code, CLion and Qt Creator
    start it), as its command line tells."""
    try:
        with open("/proc/self/cmdline", "rb") as command_line:
            arguments = command_line.read().split(b"\0")
    except OSError:  # not Linux: as a console
        return False
    for index, argument in enumerate(arguments):
        option, _, value = argument.partition(b"=")
        if option in (b"-i", b"--interpreter", b"-interpreter") and not value and index + 1 < len(arguments):
            value = arguments[index + 1]
        if option in (b"-i", b"--interpreter", b"-interpreter") and value.startswith(b"mi"):
            return True
    return False


# In an IDE's variables view, a pointer to an event or to the registry
# expands to what it points at, and a type's listeners to each listener; in
# gdb's console, a pointer stays an address (else every frame line that
# takes one would print the object) and listeners a list.
_MI = _driven_by_mi()
# gdb 13's MI never asks a value with children for its text (it shows
# {...}), gdb 16's does: only there do listeners come as children too.
_MI_ASKS_TEXT = int(gdb.VERSION.split(".")[0]) >= 16


class _Printer:
    """A printer of the object at address, of type type_ (or one that
    stands for it); of a pointer to it where pointer is set."""

    told = False
    pointer = None

    def __init__(self, address, type_):
        self.address = address
        self.type = type_.unqualified()

    def to_string(self):
        self.told = True
        return self.text() if self.pointer is None else "%#x %s" % (self.pointer, self.text())


class _Container(_Printer):
    """A printer with children, whose text, in an IDE's variables view, also
    comes as its first child where gdb's MI does not ask for it: gdb 13
    gives a variable with children the value {...} and never calls
    to_string(), gdb 16 calls it first, as gdb's own print always does."""

    def children(self):
        if not self.told:
            yield "summary", _child(self.address, self.type)
        # Where the contents cannot be read, the text says why.
        try:
            yield from self.contents()
        except Exception:
            return


class ArgumentPrinter(_Printer):
    """CorvaneEventArg: "name" = value."""

    def text(self):
        return _part(_argument_text, self.address)


class EventPrinter(_Container):
    """CorvaneEvent: its type by name and number, its cursor, and its arguments in order."""

    def text(self):
        return _part(_event_text, self.address)

    def contents(self):
        # As many as gdb shows: it ends with "..." after as many as its
        # limit, and an IDE asks for more where it wants them.
        return _arguments(_event_arguments(self.address, _limit()))

    def display_hint(self):
        return "array"


class ArgumentsPrinter(EventPrinter):
    """QList<CorvaneEventArg>: its count, and the arguments in order."""

    def text(self):
        return _arguments_text(self.address)

    def contents(self):
        return _arguments(_qlist_of(self.address, _argument_layout()[1], _limit()))


class RegistryPrinter(_Container):
    """EventHelper: each event type by name, with its listeners in registration order."""

    def text(self):
        return _registry_title(self.address)

    def contents(self):
        shown, count = _registry_entries(self.address)
        names = _event_names(number for number, _, _ in shown)
        # The table's value type, QVector<QObject*>.
        vector = self.type["_listeners"].type.strip_typedefs().template_argument(1)
        for index, (number, listeners, listed) in enumerate(shown):
            # Its listeners print on their own, within the registry's
            # budget. Where the print stops after them, short of gdb's
            # limit (which ends it with "..." itself), they end with it.
            last = index == len(shown) - 1
            _listed[listeners] = listed, last and len(shown) < min(count, _limit())
            yield _labelled(number, names), _child(listeners, vector)


# How many listeners of each list the last print of a registry showed, and
# whether the print stopped after them, by the list's address.
_listed = {}


def _listeners_shown(address):
    """One event type's listeners in the registry: braces, as gdb shows a
    list, where there are two or more; "..." after them where the registry's
    print stopped there."""
    listed, last = _listed.get(address, (None, False))
    text = _part(_listeners_text, address, listed)
    text = "{%s}" % text if ", " in text else text
    return text + "..." if last and not text.endswith("...}") else text


class ListenersPrinter(_TextPrinter):
    """One event type's listeners, in MI: their text, and each listener as
    a child."""

    def __init__(self, address, vector):
        super().__init__(_listeners_shown(address))
        self.address = address
        self.listener = vector.template_argument(0).target()

    def children(self):
        try:
            listeners, _ = _qvector_of_pointers(self.address, _listed.get(self.address, (None, False))[0])
        except Exception:  # the text says why
            return
        for index, listener in enumerate(listeners):
            yield "[%d]" % index, _child(listener, self.listener)


class _Subprinter(gdb.printing.SubPrettyPrinter):
    """One type's printer, which tools that take gdb's printers one by one
    (Qt Creator, with its system printers on) call through gen_printer()."""

    def __init__(self, name, collection):
        super().__init__(name)
        self.collection = collection

    def gen_printer(self, value):
        return self.collection(value) if self.enabled else None

    invoke = gen_printer


class Printers(gdb.printing.PrettyPrinter):
    """The printers of CorvaneEvent, CorvaneEventArg and EventHelper, one
    subprinter each, named after its type, so that each can be listed,
    disabled and enabled on its own (info/disable/enable pretty-printer),
    and IDEs that import gdb's printers by subprinter can take them."""

    def __init__(self):
        self._printers = {"CorvaneEvent": EventPrinter, "CorvaneEventArg": ArgumentPrinter, "EventHelper": RegistryPrinter,
                          "QList<CorvaneEventArg>": ArgumentsPrinter}
        super().__init__("corvaneevent", [_Subprinter(name, self) for name in self._printers])

    # Qt Creator's gdb bridge, with "Load system GDB pretty printers" on,
    # takes gdb's printers one by one in place of its helpers for the same
    # types, the library's own among them (creator.py), which show more: it
    # finds none here, so that it shows what its defaults show.
    @property
    def subprinters(self):
        return [] if "gdbbridge" in sys.modules else self._subprinters

    @subprinters.setter
    def subprinters(self, subprinters):
        self._subprinters = subprinters

    def _enabled(self, name):
        return any(sub.enabled for sub in self._subprinters if sub.name == name)

    def _printer(self, type_, address):
        if type_.code != gdb.TYPE_CODE_STRUCT:
            return None
        tag = type_.unqualified().tag
        # An event handler's QEvent that is a CorvaneEvent, told by its
        # vtable, prints as the event.
        if tag == "QEvent" and self._enabled("CorvaneEvent") and class_of(address) == "CorvaneEvent":
            tag = "CorvaneEvent"
        text_only = str(type_).startswith(_TEXT_ONLY)
        if tag in self._printers and self._enabled(tag):
            printer = self._printers[tag](address, type_)
            return _TextPrinter(printer.text()) if text_only else printer
        # QVector is QList on Qt 6.
        if tag in ("QVector<QObject*>", "QList<QObject*>") and text_only:
            return ListenersPrinter(address, type_) if _MI and _MI_ASKS_TEXT else _TextPrinter(_listeners_shown(address))
        return None

    def _pointer_printer(self, value):
        """In MI, the printer of a pointer to an event or to the registry:
        its address and the object's text, and the object's children; or
        None."""
        target = value.type.strip_typedefs().target()
        address = int(value)
        if not address or target.code != gdb.TYPE_CODE_STRUCT or target.unqualified().tag not in ("CorvaneEvent", "QEvent", "EventHelper"):
            return None
        printer = self._printer(target.unqualified(), address)
        if printer is not None:
            printer.pointer = address
        return printer

    def _child_printer(self, value):
        """The printer of a child that _child() made."""
        target = value.type.target()
        address = int(value)
        if target.unqualified().tag == "QObject":  # a listener, shown by its address
            return _TextPrinter(_listener_text(address))
        try:
            _bytes(address, target.sizeof)
        except Exception as error:
            return _TextPrinter(_unreadable(error))
        return self._printer(target, address)

    def __call__(self, value):
        if not self.enabled:
            return None
        try:
            type_ = value.type.strip_typedefs()
            if type_.code == gdb.TYPE_CODE_PTR:
                if value.address is None and str(type_.target()).startswith(_TEXT_ONLY):
                    return self._child_printer(value)
                return self._pointer_printer(value) if _MI else None
            if value.address is not None:
                return self._printer(type_, int(value.address))
        except Exception:  # no printer, rather than an error in gdb's own print
            pass
        return None


class Registry(gdb.Function):
    """$corvane_registry(): the EventHelper instance, read from memory (also from a core file).

    print $corvane_registry() shows the registry, or 0x0 when there is none."""

    def __init__(self):
        super().__init__("corvane_registry")

    def invoke(self):
        instance = gdb.parse_and_eval("*(void **) &'EventHelper::_eventHelper'")
        if not int(instance):
            return instance
        return instance.cast(gdb.lookup_type("EventHelper").pointer()).dereference()


def _complete_types(library):
    """Where gdb knows the library's classes by name only (the library is
    stripped, and its -dbgsym package not installed), loads their debug
    information from the object file installed beside it, above every
    address a program uses, so that none of its values takes the name of a
    symbol of that file."""
    try:
        gdb.lookup_type("CorvaneEvent")
        return
    except gdb.error:
        pass
    types = os.path.join(os.path.dirname(library.filename), PACKAGE, "debug-types.o")
    if not os.path.isfile(types):
        return
    offset = 0xFFFF800000000000 if gdb.lookup_type("void").pointer().sizeof == 8 else 0xFFF00000
    confirm = gdb.parameter("confirm")
    gdb.execute("set confirm off")
    try:
        gdb.execute("add-symbol-file %s -o %#x" % (types, offset), to_string=True)
    except gdb.error:  # printers still print; only the types stay incomplete
        pass
    finally:
        gdb.execute("set confirm %s" % ("on" if confirm else "off"))


# For the library's objfile when gdb auto-loads this file, for every program
# when it is sourced.
gdb.printing.register_pretty_printer(gdb.current_objfile(), Printers(), replace=True)
Registry()
if gdb.current_objfile() is not None:
    _complete_types(gdb.current_objfile())
