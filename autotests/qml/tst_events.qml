// SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The Events singleton: the catalogue, the name calls, and sending from
// QML to C++ and QML listeners alike.
import QtQuick 2.15
import QtTest 1.15
import Corvane.Events 1.0
import CorvaneEvent.Test 1.0

TestCase {
    id: testCase
    name: "Events"

    EventListener {
        id: alarms
        types: [Events.alarmEvent]
        property var got: []
        onReceived: function(event) { got.push({type: event.type, name: event.name, arguments: event.arguments}) }
    }

    // Sends badly from a handler of its own, so that the error is the
    // engine's own report, with this file and line.
    signal sendBadly()
    onSendBadly: Events.sendEvent("noSuchEventName", [])

    function init() {
        alarms.got = []
        Probe.clearReceived()
    }

    function cleanup() {
        Probe.stopListening()
    }

    function test_catalogue() {
        var expected = Probe.catalogue()
        var names = Object.keys(expected)
        compare(names.length, Probe.catalogueSize())
        for (var i = 0; i < names.length; ++i)
            compare(Events[names[i]], expected[names[i]], names[i])
    }

    function test_constantsAreReadOnly() {
        var before = Events.alarmEvent
        // By name, as a script that does not know it is read-only would.
        var name = "alarmEvent"
        try {
            Events[name] = 5
        } catch (e) {
        }
        compare(Events.alarmEvent, before)
    }

    function test_names() {
        compare(Events.getEventId("alarmEvent"), Events.alarmEvent)
        compare(Events.getEventName(Events.alarmEvent), "alarmEvent")
        compare(Events.getEventId("qmlNoSuchName"), 0)
        compare(Events.getEventName(Events.monopolizeIconVisible), "")
        var minted = Events.createDynamicEvent("qmlMintedName")
        verify(minted >= 1000 && minted <= 65535)
        compare(Events.createDynamicEvent("qmlMintedName"), minted)
        compare(Events.getEventName(minted), "qmlMintedName")
    }

    function test_send_data() {
        return [
            {tag: "pairs by number", type: Events.alarmEvent, arguments: [["severity", 3], ["text", "Door open"], ["severity", 4], ["", true]],
             expected: [["severity", "int", "3"], ["text", "QString", "Door open"], ["severity", "int", "4"], ["", "bool", "true"]]},
            {tag: "object by name", type: "alarmEvent", arguments: {text: "Door open", severity: 3, level: 1.5},
             expected: [["text", "QString", "Door open"], ["severity", "int", "3"], ["level", "double", "1.5"]]},
            {tag: "nested", type: Events.alarmEvent, arguments: [["list", [1, "two"]], ["map", {k: 7}], ["null", null]],
             expected: [["list", "QVariantList", "2 elements"], ["map", "QVariantMap", ""], ["null", "*", "*"]]},
            {tag: "no arguments", type: Events.alarmEvent, arguments: undefined, expected: []},
            {tag: "empty list", type: Events.alarmEvent, arguments: [], expected: []},
            // A whole number is an int where it fits, a double past it.
            {tag: "numbers", type: Events.alarmEvent, arguments: [["whole", 3.0], ["past int", 2147483648], ["fraction", 0.5]],
             expected: [["whole", "int", "3"], ["past int", "double", "2147483648"], ["fraction", "double", "0.5"]]},
            {tag: "typed values", type: Events.alarmEvent,
             arguments: [["d", Events.typedValue("double", 3)], ["u", Events.typedValue("uint", 4000000000)],
                         ["ll", Events.typedValue("qlonglong", -5)], ["ull", Events.typedValue("qulonglong", 9007199254740992)],
                         ["i", Events.typedValue("int", -2147483648)]],
             expected: [["d", "double", "3"], ["u", "uint", "4000000000"], ["ll", "qlonglong", "-5"],
                        ["ull", "qulonglong", "9007199254740992"], ["i", "int", "-2147483648"]]},
            {tag: "typed value inside", type: Events.alarmEvent, arguments: {m: {d: Events.typedValue("double", 1)}},
             expected: [["m", "QVariantMap", ""]], inside: "double"},
            {tag: "first user type", type: 1000, arguments: [], expected: [], listenTo: 1000},
            {tag: "last user type", type: 65535, arguments: [], expected: [], listenTo: 65535},
            {tag: "64 deep", type: Events.alarmEvent, arguments: [["a", nested(64)]], expected: [["a", "QVariantList", "1 elements"]]},
            {tag: "64 deep in objects", type: Events.alarmEvent, arguments: {a: nestedObjects(64)}, expected: [["a", "QVariantMap", ""]]},
        ]
    }

    // An array holding an array ... depth arrays in all, the innermost
    // holding 1.
    function nested(depth) {
        var value = 1
        for (var i = 0; i < depth; ++i)
            value = [value]
        return value
    }

    function nestedObjects(depth) {
        var value = 1
        for (var i = 0; i < depth; ++i)
            value = {v: value}
        return value
    }

    function test_send(data) {
        var listenTo = data.listenTo || Events.alarmEvent
        Probe.listen(listenTo)
        var delivered = data.arguments === undefined ? Events.sendEvent(data.type) : Events.sendEvent(data.type, data.arguments)
        compare(delivered, listenTo === Events.alarmEvent ? 2 : 1)
        compare(Probe.received().length, 1)
        if (data.inside)
            compare(Probe.insideType(), data.inside)
        var got = Probe.received()[0].arguments
        compare(got.length, data.expected.length)
        for (var i = 0; i < got.length; ++i) {
            compare(got[i][0], data.expected[i][0], "name " + i)
            // What Qt makes of a JavaScript null differs between Qt 5 and 6.
            if (data.expected[i][1] !== "*") {
                compare(got[i][1], data.expected[i][1], "type " + i)
                compare(got[i][2], data.expected[i][2], "value " + i)
            }
        }
        if (listenTo !== Events.alarmEvent)
            return
        compare(alarms.got.length, 1)
        compare(alarms.got[0].type, Events.alarmEvent)
        compare(alarms.got[0].name, "alarmEvent")
        compare(alarms.got[0].arguments.length, data.expected.length)
    }

    function test_typedValueRefused_data() {
        return [
            {tag: "fraction to int", type: "int", value: 3.5, error: "RangeError"},
            {tag: "past int", type: "int", value: 2147483648, error: "RangeError"},
            {tag: "negative to uint", type: "uint", value: -1, error: "RangeError"},
            {tag: "2^64 to qulonglong", type: "qulonglong", value: 18446744073709551616, error: "RangeError"},
            {tag: "NaN to qlonglong", type: "qlonglong", value: NaN, error: "RangeError"},
            {tag: "no such type", type: "float", value: 1, error: "TypeError"},
            {tag: "not a number", type: "double", value: "3", error: "TypeError"},
        ]
    }

    function test_typedValueRefused(data) {
        var thrown = null
        try {
            Events.typedValue(data.type, data.value)
        } catch (e) {
            thrown = e
        }
        verify(thrown !== null, "no error thrown")
        compare(thrown.name, data.error)
        verify(/^Events\.typedValue: /.test(thrown.message), thrown.message)
    }

    Component {
        id: doorListener
        EventListener {
            property var log: []
            property var other: null
            property bool destroyLater: false
            types: ["qmlDoor", "qmlDoorNested"]
            createTypes: true
            onReceived: function(event) {
                log.push("got " + event.name + " " + event.argument("n"))
                if (event.name === "qmlDoor" && event.argument("n") === 1)
                    Events.sendEvent("qmlDoorNested", [["n", 2]])
                if (other !== null && destroyLater)
                    other.destroy()
                else if (other !== null)
                    Probe.destroyNow(other)
                other = null
                // The outer event reads as before, once the inner one is done.
                log.push("still " + event.name + " " + event.argument("n"))
            }
        }
    }

    // What a listener made by doorListener logged (createObject() answers
    // a QtObject, which has no log of its own to the linter).
    function logOf(listener) {
        return listener["log"]
    }

    function test_sendFromHandler() {
        var listener = doorListener.createObject(testCase)
        compare(Events.sendEvent("qmlDoor", [["n", 1]]), 1)
        compare(logOf(listener), ["got qmlDoor 1", "got qmlDoorNested 2", "still qmlDoorNested 2", "still qmlDoor 1"])
        listener.destroy()
    }

    // A listener that an earlier one's handler deletes, or destroys, is
    // not reached.
    function test_listenerDeletedWhileDelivering_data() {
        return [{tag: "deleted", destroyLater: false, reached: 1}, {tag: "destroyed", destroyLater: true, reached: 2}]
    }

    function test_listenerDeletedWhileDelivering(data) {
        var first = doorListener.createObject(testCase)
        var second = doorListener.createObject(testCase)
        var secondLog = logOf(second)
        first.other = second
        first.destroyLater = data.destroyLater
        compare(Events.sendEvent("qmlDoorNested", [["n", 3]]), data.reached)
        compare(logOf(first), ["got qmlDoorNested 3", "still qmlDoorNested 3"])
        compare(secondLog, [])
        tryVerify(function() { return Probe.listenerCount(Events.getEventId("qmlDoorNested")) === 1 }, 5000)
        first.destroy()
    }

    EventListener {
        id: protoListener
        types: ["qmlProto"]
        createTypes: true
        property var seen: null
        onReceived: function(event, values) {
            seen = {proto: event.argument("__proto__"), valueKeys: Object.keys(values), first: values.a, protoOfValues: Object.getPrototypeOf(values) === Object.prototype}
        }
    }

    // "__proto__" cannot stand in an object: argument() reads it, values
    // leaves it out; a repeated name gives its first value.
    function test_awkwardNames() {
        Events.sendEvent("qmlProto", [["a", 1], ["__proto__", {x: 1}], ["a", 2]])
        compare(protoListener.seen.proto.x, 1)
        compare(protoListener.seen.valueKeys, ["a"])
        compare(protoListener.seen.first, 1)
        verify(protoListener.seen.protoOfValues)
    }

    function test_sendToNobody() {
        var other = Events.createDynamicEvent("qmlNobodyListens")
        compare(Events.sendEvent(other, [["a", 1]]), 0)
    }

    function test_badInput_data() {
        var cyclic = {}
        cyclic.self = cyclic
        return [
            {tag: "unknown name", type: "qmlNoSuchName", arguments: [], error: "ReferenceError", message: /unknown event name "qmlNoSuchName"/},
            {tag: "type below the user range", type: 5, arguments: [], error: "RangeError", message: /event type 5 is not a whole number in Qt's user range/},
            {tag: "type above the user range", type: 65536, arguments: [], error: "RangeError", message: /user range/},
            {tag: "fractional type", type: Events.alarmEvent + 0.5, arguments: [], error: "RangeError", message: /user range/},
            {tag: "type neither number nor name", type: true, arguments: [], error: "TypeError", message: /number or a name/},
            {tag: "arguments neither array nor object", type: Events.alarmEvent, arguments: "text", error: "TypeError", message: /array of \[name, value\] pairs or an object/},
            {tag: "not a pair", type: Events.alarmEvent, arguments: [["a", 1], ["b"]], error: "TypeError", message: /argument 1 is not a \[name, value\] pair/},
            {tag: "more than a pair", type: Events.alarmEvent, arguments: [["a", 1, 2]], error: "TypeError", message: /argument 0 is not a \[name, value\] pair/},
            {tag: "type just below the user range", type: 999, arguments: [], error: "RangeError", message: /user range/},
            {tag: "65 deep", type: Events.alarmEvent, arguments: [["a", nested(65)]], error: "RangeError", message: /argument 0 \("a"\): (element 0: ){64}the value is nested more than 64 levels deep/},
            {tag: "65 deep in objects", type: Events.alarmEvent, arguments: {a: nestedObjects(65)}, error: "RangeError", message: /nested more than 64 levels deep/},
            {tag: "name not a string", type: Events.alarmEvent, arguments: [["a", 1], [2, 2]], error: "TypeError", message: /argument 1: the name is not a string/},
            {tag: "undefined value", type: Events.alarmEvent, arguments: [["a", 1], ["b", undefined]], error: "TypeError", message: /argument 1 \("b"\): undefined cannot be/},
            {tag: "function value", type: Events.alarmEvent, arguments: {a: 1, b: function() {}}, error: "TypeError", message: /argument "b": a function cannot be/},
            {tag: "function deep inside", type: Events.alarmEvent, arguments: [["a", [1, {f: function() {}}]]], error: "TypeError", message: /element 1: property "f": a function/},
            {tag: "value containing itself", type: Events.alarmEvent, arguments: [["a", cyclic]], error: "RangeError", message: /nested more than 64 levels deep/},
        ]
    }

    // Bad input throws, builds nothing and reaches no listener.
    function test_badInput(data) {
        Probe.listen(Events.alarmEvent)
        var thrown = null
        try {
            Events.sendEvent(data.type, data.arguments)
        } catch (e) {
            thrown = e
        }
        verify(thrown !== null, "no error thrown")
        compare(thrown.name, data.error)
        verify(data.message.test(thrown.message), thrown.message)
        compare(Probe.received().length, 0)
        compare(alarms.got.length, 0)
    }

    function test_badInputReportedWithFileAndLine() {
        ignoreWarning(new RegExp("tst_events\\.qml:\\d+: ReferenceError: Events\\.sendEvent: unknown event name \"noSuchEventName\""))
        testCase.sendBadly()
    }

    function test_otherThread() {
        Probe.listen(Events.alarmEvent)
        ignoreWarning(/Events.sendEvent: called from a thread other than the QML engine's; nothing done/)
        compare(Probe.sendFromThread(Events, Events.alarmEvent), -1)
        compare(Probe.received().length, 0)
        compare(alarms.got.length, 0)
    }
}
