# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# ---- LLDB -----------------------------------------------------------------
# The summaries and children of CorvaneEvent, CorvaneEventArg, EventHelper,
# QList<CorvaneEventArg> and a QEvent that is a CorvaneEvent, in the type
# category "corvaneevent". LLDB loads them when told, in ~/.lldbinit for
# instance:
#   command script import <share>/<package>/lldb/<package>_lldb.py
# They read memory only, so they need no debug information of the library.
# Pointers are left to LLDB, as gdb's printers leave them to gdb: a summary
# of one would be printed in every frame line that takes it. The command
# corvane_registry prints the registry.
#
# The Qt 5 and the Qt 6 build each install this file, with their own
# layouts, under their own module name; with both imported, each value goes
# to the module of the library that its process loaded, whichever was
# imported last (and so registered the formatters last).

import os
import sys

import lldb

LIBRARY = "lib%s.so" % PACKAGE


class LldbBackend(Backend):
    """The memory and symbols of the process that LLDB shows a value of."""

    def __init__(self, target):
        self.target = target
        self.process = target.GetProcess()
        self.pointer_size = self.target.GetAddressByteSize()
        self.little_endian = self.target.GetByteOrder() != lldb.eByteOrderBig

    def read(self, address, count):
        error = lldb.SBError()
        data = self.process.ReadMemory(address, count, error)
        if error.Fail() or data is None:
            raise Unreadable(error.GetCString() or "memory at %#x" % address)
        return data

    def limit(self):
        debugger = self.target.GetDebugger()
        setting = lldb.SBDebugger.GetInternalVariableValue("target.max-children-count", debugger.GetInstanceName())
        return int(setting.GetStringAtIndex(0)) if setting and setting.GetSize() else 256

    def symbol_at(self, address):
        symbol = self.target.ResolveLoadAddress(address).GetSymbol()
        return symbol.GetName() if symbol.IsValid() else None

    def data_symbol(self, name):
        for context in self.target.FindSymbols(name):
            address = context.GetSymbol().GetStartAddress().GetLoadAddress(self.target)
            if address != lldb.LLDB_INVALID_ADDRESS:
                return address
        variables = self.target.FindGlobalVariables(name, 1)
        if variables.GetSize():
            return variables.GetValueAtIndex(0).GetLoadAddress()
        return None


_process = None


def _library(target):
    """This build's library as target loaded it, or None."""
    for module in target.module_iter():
        name = module.GetFileSpec().GetFilename() or ""
        if name == LIBRARY or name.startswith(LIBRARY + "."):
            return module
    return None


def _use(target):
    """Points the printers at the process of target."""
    global backend, _process
    backend = LldbBackend(target)
    # What the printers keep is forgotten for another process, and when a
    # module was loaded or unloaded.
    key = (backend.process.GetUniqueID(), target.GetNumModules())
    if key != _process:
        forget()
        _process = key


def _complete_types(target):
    """Where LLDB knows the library's classes by name only (the library is
    stripped, and its -dbgsym package not installed), adds the object file
    installed beside it that describes them, loaded at no address, so that
    expressions can use them."""
    library = _library(target)
    if library is None:
        return
    types = os.path.join(library.GetFileSpec().GetDirectory() or "", PACKAGE, "debug-types.o")
    if not os.path.isfile(types) or any(module.GetFileSpec().fullpath == types for module in target.module_iter()):
        return
    if not target.FindFirstType("CorvaneEvent").IsTypeComplete():
        target.AddModule(types, None, None)


class StopHook:
    """At each stop, before any command needs them, completes the classes
    of the library that the process loaded (_complete_types)."""

    def __init__(self, target, extra_args, internal_dict):
        pass

    def handle_stop(self, exe_ctx, stream):
        try:
            target = exe_ctx.GetTarget()
            _front(target)._complete_types(target)
        except Exception:  # the classes stay as they are
            pass
        return True


def _front(target):
    """The module of the front whose library target loaded: this one, or
    the other Qt's where that one was imported too and its library is the
    one loaded."""
    here = sys.modules[__name__]
    if _library(target) is not None:
        return here
    for module in list(sys.modules.values()):
        if module is not here and getattr(module, "LLDB_FRONT", False) and module._library(target) is not None:
            return module
    return here


LLDB_FRONT = True


def _address_of(value):
    """Points the printers at value's process, and gives the address of the
    object that value is, or refers to."""
    _use(value.GetTarget())
    type_ = value.GetType()
    if type_.IsPointerType() or type_.IsReferenceType():
        return value.GetValueAsUnsigned()
    return value.GetLoadAddress()


def _summary(text_of):
    def summary(value, internal_dict):
        try:
            return _part(text_of, _address_of(value.GetNonSyntheticValue()))
        except Exception as error:  # whatever happens, a summary, never a traceback
            return _unreadable(error)
    return summary


_event_summary = _summary(_event_text)
_argument_summary = _summary(_argument_text)
_registry_summary_line = _summary(_registry_title)
_arguments_summary = _summary(_arguments_text)


def _qevent_summary(value, internal_dict):
    """A QEvent that is a CorvaneEvent, told by its vtable, as the event;
    any other without a summary."""
    try:
        address = _address_of(value.GetNonSyntheticValue())
        return _part(_event_text, address) if class_of(address) == "CorvaneEvent" else ""
    except Exception:  # not ours to describe
        return ""


def _dispatched(name):
    """The summary function called name, of the front of value's library."""
    def summary(value, internal_dict):
        return getattr(_front(value.GetTarget()), name)(value, internal_dict)
    return summary


event_summary = _dispatched("_event_summary")
argument_summary = _dispatched("_argument_summary")
registry_summary = _dispatched("_registry_summary_line")
arguments_summary = _dispatched("_arguments_summary")
qevent_summary = _dispatched("_qevent_summary")


def registry_command(debugger, command, result, internal_dict):
    """corvane_registry: prints the EventHelper instance, read from memory
    (also from a core file, and without the library's debug information)."""
    target = debugger.GetSelectedTarget()
    _front(target)._print_registry(target, result)


def _print_registry(target, result):
    try:
        _use(target)
        address = backend.data_symbol("EventHelper::_eventHelper")
        instance = _word(address) if address is not None else 0
        result.AppendMessage(_registry_summary(instance) if instance else "no registry")
    except Exception as error:  # a message, never a traceback
        result.AppendMessage(_unreadable(error))


class _Children:
    """Children made by the front of the value's library, up to lldb's
    limit and one more where there are more, so that lldb writes its own
    "..." after the last it shows."""

    def __init__(self, value):
        self.value = value
        self.children = []
        self.indices = {}

    def update(self):
        try:
            _use(self.value.GetTarget())
            self.children = list(self.make(_address_of(self.value), _limit() + 1))
        except Exception:  # a value that cannot be read has no children; its summary says why
            self.children = []
        self.indices = {child[0]: index for index, child in enumerate(self.children)}
        return False

    def num_children(self):
        return len(self.children)

    def get_child_index(self, name):
        return self.indices.get(name, -1)

    def get_child_at_index(self, index):
        if not 0 <= index < len(self.children):
            return None
        try:
            return self.child(*self.children[index])
        except Exception:  # no child, rather than a traceback
            return None

    def has_children(self):
        return True

    def _argument_children(self, addresses):
        argument = self.value.GetTarget().FindFirstType("CorvaneEventArg")
        if argument.IsValid():
            yield from ((label, address, argument) for label, address in _argument_labels(addresses))

    def child(self, label, address, type_):
        return self.value.CreateValueFromAddress(label, address, type_)


class _EventChildren(_Children):
    """An event's arguments, in order, named as gdb names them."""

    def make(self, address, most):
        return self._argument_children(_event_arguments(address, most))


class _QEventChildren(_EventChildren):
    """A QEvent's arguments where it is a CorvaneEvent; otherwise its own
    members, as LLDB shows them."""

    def update(self):
        try:
            _use(self.value.GetTarget())
            ours = class_of(_address_of(self.value)) == "CorvaneEvent"
        except Exception:  # not ours to describe
            ours = False
        self.members = None if ours else self.value.GetNonSyntheticValue()
        return super().update() if ours else False

    def num_children(self):
        return super().num_children() if self.members is None else self.members.GetNumChildren()

    def get_child_index(self, name):
        return super().get_child_index(name) if self.members is None else self.members.GetIndexOfChildWithName(name)

    def get_child_at_index(self, index):
        return super().get_child_at_index(index) if self.members is None else self.members.GetChildAtIndex(index)


class _ArgumentsChildren(_Children):
    """A QList<CorvaneEventArg>'s arguments, as an event's."""

    def make(self, address, most):
        return self._argument_children(_qlist_of(address, _argument_layout()[1], most))


class _RegistryChildren(_Children):
    """The registry's event types, each with its listeners as its text,
    within one budget for both (_registry_entries)."""

    def make(self, address, most):
        # The budget is lldb's limit, with no child more.
        for label, text in _registry_lines(_registry_entries(address)[0]):
            yield label, text, None

    def child(self, label, text, _):
        # The text, as a string of its own: no type of the program's holds it.
        text = text.encode("utf-8") + b"\0"
        data = lldb.SBData()
        data.SetData(lldb.SBError(), text, lldb.eByteOrderLittle, backend.pointer_size)
        char = self.value.GetTarget().GetBasicType(lldb.eBasicTypeChar)
        return self.value.CreateValueFromData(label, data, char.GetArrayType(len(text)))


def _dispatched_children(name):
    """A synthetic children provider that hands its calls to the class
    called name of the front of the value's library."""

    class Children:
        def __init__(self, value, internal_dict):
            self.impl = getattr(_front(value.GetTarget()), name)(value)

        def update(self):
            return self.impl.update()

        def num_children(self):
            return self.impl.num_children()

        def get_child_index(self, child_name):
            return self.impl.get_child_index(child_name)

        def get_child_at_index(self, index):
            return self.impl.get_child_at_index(index)

        def has_children(self):
            return True

    return Children


EventChildren = _dispatched_children("_EventChildren")
QEventChildren = _dispatched_children("_QEventChildren")
ArgumentsChildren = _dispatched_children("_ArgumentsChildren")
RegistryChildren = _dispatched_children("_RegistryChildren")


def __lldb_init_module(debugger, internal_dict):
    module = __name__
    for type_name, summary, children in (("CorvaneEvent", "event_summary", "EventChildren"),
                                         ("CorvaneEventArg", "argument_summary", None),
                                         ("EventHelper", "registry_summary", "RegistryChildren"),
                                         ("QList<CorvaneEventArg>", "arguments_summary", "ArgumentsChildren"),
                                         ("QEvent", "qevent_summary", "QEventChildren")):
        # -p: pointers are LLDB's; -e: the children too, for a value or a reference.
        expand = " -e" if children else ""
        debugger.HandleCommand('type summary add -w corvaneevent -p%s -F %s.%s "%s"' % (expand, module, summary, type_name))
        if children:
            debugger.HandleCommand('type synthetic add -w corvaneevent -p -l %s.%s "%s"' % (module, children, type_name))
    debugger.HandleCommand("type category enable corvaneevent")
    # Without a target yet, as in ~/.lldbinit, the hook goes to LLDB's
    # dummy target, from which every new target takes it.
    debugger.HandleCommand("target stop-hook add -P %s.StopHook" % module)
    debugger.HandleCommand("command script add -o -f %s.registry_command corvane_registry" % module)
