# SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
# SPDX-License-Identifier: LGPL-2.1-or-later
# What Qt Creator's Locals view would show, from the answer of its bridge's
# fetchVariables: shared by the drivers of its gdb and LLDB bridges.
# print_items() prints each item as "iname: type = value", its children
# indented, the values decoded, the items in iname order.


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


# Watches, as Qt Creator sends them: objects in bytes never written.
watchers = [{"iname": "watch.%d" % index, "exp": expression.encode("utf-8").hex()}
            for index, expression in enumerate(["*(CorvaneEvent *) corvane_garbage[1]", "*(EventHelper *) corvane_garbage[1]"])]


def print_items(text):
    """Prints the items of the fetchVariables answer in text: the locals,
    then the watches."""
    result, _ = parse(text, text.index("result=") + len("result="))
    items = [item for _, item in field(result, "data") if field(item, "iname").count(".") == 1]
    for section, start in (("printed", "local."), ("watches", "watch.")):
        print("@@@ " + section)
        for item in sorted(items, key=lambda item: field(item, "iname")):
            if field(item, "name").startswith("[") or not field(item, "iname").startswith(start):  # LLDB's [statics]
                continue
            print("%s: %s = %s" % (field(item, "iname"), field(item, "type"), shown(item)))
            for _, child in field(item, "children") or []:
                print("  %s = %s" % (field(child, "name"), shown(child)))
    print("@@@ end")


def expanded(inames):
    """The items to expand, as the Qt Creator of the bridge sends them:
    Qt Creator 9 a list of inames, later ones a map of each iname to the
    most children to show (100 at first, as Qt Creator asks, or
    CORVANE_CHILDREN)."""
    import inspect
    import os

    from dumper import DumperBase

    if "set(args.get('expanded'" in inspect.getsource(DumperBase.setVariableFetchingOptions):
        return list(inames)
    most = int(os.environ.get("CORVANE_CHILDREN", 100))
    return {iname: most for iname in inames}
