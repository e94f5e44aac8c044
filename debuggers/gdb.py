# ---- gdb ------------------------------------------------------------------
# The printers as gdb loads them by itself for the installed library (from
# its auto-load folder); for a build tree:
#   (gdb) source <build>/debuggers/corvaneevent-gdb.py

import os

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

    def encoding(self):
        return gdb.host_charset()

    def symbol_at(self, address):
        match = re.match(r"(.+?) \+ \d+ in section", gdb.execute("info symbol %#x" % address, to_string=True))
        return match.group(1) if match else None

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


class ArgumentPrinter:
    """CorvaneEventArg: "name" = value."""

    def __init__(self, address):
        self.address = address

    def to_string(self):
        return _part(_argument_text, self.address)


class EventPrinter:
    """CorvaneEvent: its type by name and number, its cursor, and its arguments in order."""

    def __init__(self, address):
        self.address = address

    def to_string(self):
        return _part(_event_text, self.address)

    def children(self):
        # One more than gdb shows, so that it knows to end with "...". An
        # argument list that cannot be read has no children; to_string()
        # says why.
        try:
            argument = gdb.lookup_type("CorvaneEventArg").pointer()
            addresses = _event_arguments(self.address, _limit() + 1)
        except Exception:
            return
        for index, address in enumerate(addresses):
            yield "[%d]" % index, gdb.Value(address).cast(argument).dereference()

    def display_hint(self):
        return "array"


class RegistryPrinter:
    """EventHelper: each event type by name, with its listeners in registration order."""

    def __init__(self, address):
        self.address = address

    def to_string(self):
        return _registry_summary(self.address)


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
        self._printers = {"CorvaneEvent": EventPrinter, "CorvaneEventArg": ArgumentPrinter, "EventHelper": RegistryPrinter}
        super().__init__("corvaneevent", [_Subprinter(name, self) for name in self._printers])

    def _enabled(self, name):
        return any(sub.enabled for sub in self.subprinters if sub.name == name)

    def __call__(self, value):
        if not self.enabled:
            return None
        try:
            type_ = value.type.strip_typedefs()
            if type_.code != gdb.TYPE_CODE_STRUCT or value.address is None:
                return None
            tag = type_.unqualified().tag
            address = int(value.address)
            # An event handler's QEvent that is a CorvaneEvent, told by its
            # vtable, prints as the event.
            if tag == "QEvent" and self._enabled("CorvaneEvent") and class_of(address) == "CorvaneEvent":
                tag = "CorvaneEvent"
            if tag in self._printers and self._enabled(tag):
                return self._printers[tag](address)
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
