# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# ---- LLDB -----------------------------------------------------------------
# The summaries and children of CorvaneEvent, CorvaneEventArg, EventHelper
# and a QEvent that is a CorvaneEvent, in the type category "corvaneevent".
# LLDB loads them when told, in ~/.lldbinit for instance:
#   command script import <share>/<package>/lldb/corvaneevent_lldb.py
# They read memory only, so they need no debug information of the library.
# The command corvane_registry prints the registry.

import lldb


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


def _address_of(value):
    """Points the printers at value's process, and gives the address of the
    object that value is, points or refers to."""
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


event_summary = _summary(_event_text)
argument_summary = _summary(_argument_text)
registry_summary = _summary(_registry_summary)


def registry_command(debugger, command, result, internal_dict):
    """corvane_registry: prints the EventHelper instance, read from memory
    (also from a core file, and without the library's debug information)."""
    try:
        _use(debugger.GetSelectedTarget())
        address = backend.data_symbol("EventHelper::_eventHelper")
        instance = _word(address) if address is not None else 0
        result.AppendMessage(_registry_summary(instance) if instance else "no registry")
    except Exception as error:  # a message, never a traceback
        result.AppendMessage(_unreadable(error))


def qevent_summary(value, internal_dict):
    """A QEvent that is a CorvaneEvent, told by its vtable, as the event."""
    try:
        address = _address_of(value.GetNonSyntheticValue())
        return _part(_event_text, address) if class_of(address) == "CorvaneEvent" else None
    except Exception:  # not ours to describe
        return None


class EventChildren:
    """An event's arguments, in order, as CorvaneEventArg values: [0], [1], ..."""

    def __init__(self, value, internal_dict):
        self.value = value
        self.arguments = []

    def update(self):
        self.arguments = []
        try:
            address = _address_of(self.value)
            argument = self.value.GetTarget().FindFirstType("CorvaneEventArg")
            if argument.IsValid():
                # One more than lldb shows, where there are more: lldb then
                # writes its own "..." after the last it shows.
                self.arguments = [(address, argument) for address in _event_arguments(address, _limit() + 1)]
        except Exception:  # an argument list that cannot be read has no children; the summary says why
            self.arguments = []
        return False

    def num_children(self):
        return len(self.arguments)

    def get_child_index(self, name):
        try:
            return int(name.strip("[]"))
        except ValueError:
            return -1

    def get_child_at_index(self, index):
        if not 0 <= index < len(self.arguments):
            return None
        address, argument = self.arguments[index]
        return self.value.CreateValueFromAddress("[%d]" % index, address, argument)

    def has_children(self):
        return True


def __lldb_init_module(debugger, internal_dict):
    module = __name__
    for type_name, function in (("CorvaneEvent", "event_summary"), ("CorvaneEventArg", "argument_summary"),
                                ("EventHelper", "registry_summary"), ("QEvent", "qevent_summary")):
        debugger.HandleCommand('type summary add -w corvaneevent -F %s.%s "%s"' % (module, function, type_name))
    debugger.HandleCommand('type synthetic add -w corvaneevent -l %s.EventChildren "CorvaneEvent"' % module)
    debugger.HandleCommand("type category enable corvaneevent")
    debugger.HandleCommand("command script add -o -f %s.registry_command corvane_registry" % module)
