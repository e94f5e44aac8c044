// SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
// SPDX-License-Identifier: LGPL-2.1-or-later

// EventListener: what it receives from C++, and when it is registered.
import QtQuick 2.15
import QtTest 1.15
import Corvane.Events 1.0
import CorvaneEvent.Test 1.0

TestCase {
    id: testCase
    name: "EventListener"

    EventListener {
        id: alarms
        types: [Events.alarmEvent]
        property var got: []
        property var byName: ({})
        property var valuesSeen: []
        onReceived: function(event, values) {
            valuesSeen.push(values)
            got.push({type: event.type, name: event.name, count: event.count, arguments: event.arguments})
            byName = {int: event.argument("int"), unnamed: event.argument(""), missing: event.argument("missing"),
                      hasInvalid: event.contains("invalid"), hasMissing: event.contains("missing")}
        }
    }

    // Adds to the values it is handed, and reads the arguments twice.
    EventListener {
        id: readers
        types: ["qmlReaders"]
        createTypes: true
        property var seen: []
        onReceived: function(event, values) {
            values.added = true
            readers.seen.push({values: values, sameArguments: event.arguments === event.arguments})
        }
    }

    // Reads the carried object one way only, and keeps nothing of it.
    EventListener {
        id: objectReader
        types: ["qmlObjectReader"]
        createTypes: true
        property string way
        property string carriedName
        onReceived: function(event, values) {
            var carried = objectReader.way === "argument()" ? event.argument("obj")
                        : objectReader.way === "values" ? values.obj : event.arguments[0].value
            objectReader.carriedName = carried.objectName
        }
    }

    // Two listeners of one type, registered in the order a test enables them.
    property var orderLog: []
    EventListener {
        id: declaredFirst
        types: ["qmlOrder"]
        createTypes: true
        enabled: false
        onReceived: testCase.orderLog.push("declared first")
    }
    EventListener {
        id: declaredSecond
        types: ["qmlOrder"]
        createTypes: true
        enabled: false
        onReceived: testCase.orderLog.push("declared second")
    }

    Component {
        id: listenerComponent
        EventListener {
            types: ["alarmEvent"]
        }
    }

    Loader {
        id: loader
        active: false
        sourceComponent: listenerComponent
    }

    Repeater {
        id: repeater
        model: 0
        delegate: Item {
            property alias listener: itemListener
            EventListener {
                id: itemListener
                types: [Events.userActive]
            }
        }
    }

    function init() {
        alarms.got = []
        alarms.valuesSeen = []
        alarms.types = [Events.alarmEvent]
        alarms.enabled = true
    }

    function test_everyKindFromCpp() {
        compare(Probe.sendEveryKind(Events.alarmEvent), 1)
        compare(alarms.got.length, 1)
        var got = alarms.got[0]
        compare(got.type, Events.alarmEvent)
        compare(got.name, "alarmEvent")
        var names = got.arguments.map(function(a) { return a.name })
        compare(names, ["int", "string", "empty string", "double", "bool", "byte array", "list", "map", "user type", "invalid", "", "int"])
        compare(got.count, 12)
        var values = got.arguments.map(function(a) { return a.value })
        compare(values[0], 42)
        compare(values[1], "Door \"open\" \u00e9")
        compare(values[2], "")
        compare(values[3], 1.5)
        compare(values[4], true)
        verify(values[5] instanceof ArrayBuffer, "byte array: " + values[5])
        compare(values[5].byteLength, 3)
        compare(new Uint8Array(values[5])[1], 0)
        compare(values[6].length, 3)
        compare(values[6][0], 1)
        compare(values[6][1], "two")
        compare(values[6][2], "<unconvertible: Opaque>")
        compare(values[7].k, 7)
        compare(values[7].opaque, "<unconvertible: Opaque>")
        compare(values[8], "<unconvertible: Opaque>")
        compare(values[9], undefined)
        compare(values[10], "unnamed")
        compare(values[11], 43)
        // By name, the first of that name, as getArgument() finds it.
        compare(alarms.byName.int, 42)
        compare(alarms.byName.unnamed, "unnamed")
        compare(alarms.byName.missing, undefined)
        verify(alarms.byName.hasInvalid)
        verify(!alarms.byName.hasMissing)
    }

    // The second parameter: the first value of each name.
    function test_values() {
        Probe.sendEveryKind(Events.alarmEvent)
        var values = alarms.valuesSeen[0]
        compare(values.int, 42)
        compare(values["string"], "Door \"open\" \u00e9")
        compare(values[""], "unnamed")
        compare(values["user type"], "<unconvertible: Opaque>")
        verify("invalid" in values)
        compare(Object.keys(values).length, 11)
    }

    // Events one after another, each in the place of the last: each
    // listener reads each event's own values, of whatever type.
    function test_valuesOfEachEvent_data() {
        return [
            {tag: "ints", values: [1, 2, 2, 3]},
            {tag: "same text, other types", values: [1, "1", 1.5, true, "true"]},
        ]
    }

    function test_valuesOfEachEvent(data) {
        Probe.sendEach(Events.alarmEvent, data.values)
        compare(alarms.valuesSeen.length, data.values.length)
        for (var i = 0; i < data.values.length; ++i) {
            compare(typeof alarms.valuesSeen[i].severity, typeof data.values[i], "type of " + i)
            compare(alarms.valuesSeen[i].severity, data.values[i], "value " + i)
            compare(alarms.valuesSeen[i].text, String(data.values[i]))
        }
    }

    // What JavaScript is handed is its own: values is a plain object that
    // keeps what a handler adds to it, and arguments is made once.
    function test_valuesArePlainObjects() {
        Events.sendEvent("qmlReaders", [["a", 1]])
        compare(readers.seen.length, 1)
        var values = readers.seen[0].values
        verify(Object.getPrototypeOf(values) === Object.prototype)
        compare(values.added, true)
        compare(values.a, 1)
        verify(readers.seen[0].sameArguments)
        readers.seen = []
    }

    // An object an event carries stays owned by C++, however it was read.
    function test_carriedObjectNotCollected_data() {
        return [{tag: "argument()", way: "argument()"}, {tag: "values", way: "values"}, {tag: "arguments", way: "arguments"}]
    }

    function test_carriedObjectNotCollected(data) {
        objectReader.way = data.way
        objectReader.carriedName = ""
        compare(Probe.sendObject(Events.getEventId("qmlObjectReader")), 1)
        compare(objectReader.carriedName, "carried")
        gc()
        wait(0)
        verify(Probe.objectAlive())
    }

    // The values made for one event are not handed out for the next that
    // differs from it in any argument: fewer, other names, same values.
    function test_valuesCache() {
        var sent = [[["a", 1], ["b", 2]], [["a", 1]], [["c", 1]], [["c", 1], ["a", 1]]]
        var expected = [{a: 1, b: 2}, {a: 1}, {c: 1}, {c: 1, a: 1}]
        for (var i = 0; i < sent.length; ++i)
            Events.sendEvent("qmlReaders", sent[i])
        compare(readers.seen.length, sent.length)
        for (i = 0; i < sent.length; ++i) {
            var values = readers.seen[i].values
            delete values.added
            compare(values, expected[i], "event " + i)
        }
        readers.seen = []
    }

    // A plain QEvent of a listened type is not taken for a CorvaneEvent.
    function test_plainEventNotReceived() {
        compare(Probe.sendPlainEvent(Events.alarmEvent), 1)
        compare(alarms.got.length, 0)
    }

    function test_registrationOrder_data() {
        return [
            {tag: "as declared", enable: ["first", "second"], expected: ["declared first", "declared second"]},
            {tag: "the other way", enable: ["second", "first"], expected: ["declared second", "declared first"]},
        ]
    }

    function test_registrationOrder(data) {
        testCase.orderLog = []
        for (var i = 0; i < data.enable.length; ++i)
            (data.enable[i] === "first" ? declaredFirst : declaredSecond).enabled = true
        Events.sendEvent("qmlOrder")
        compare(testCase.orderLog, data.expected)
        declaredFirst.enabled = false
        declaredSecond.enabled = false
    }

    function test_otherTypesNotReceived() {
        compare(Probe.sendEveryKind(Events.userActive), 0)
        compare(alarms.got.length, 0)
    }

    function test_enabled() {
        verify(Probe.isRegistered(alarms, Events.alarmEvent))
        alarms.enabled = false
        verify(!Probe.isRegistered(alarms, Events.alarmEvent))
        compare(alarms.registeredTypes, [])
        compare(Probe.sendEveryKind(Events.alarmEvent), 0)
        alarms.enabled = true
        verify(Probe.isRegistered(alarms, Events.alarmEvent))
        compare(Probe.sendEveryKind(Events.alarmEvent), 1)
        compare(alarms.got.length, 1)
    }

    function test_typesChange() {
        var before = Probe.listenerCount(Events.userInput)
        alarms.types = [Events.userInput, "userActive", Events.userInput]
        verify(!Probe.isRegistered(alarms, Events.alarmEvent))
        compare(Probe.listenerCount(Events.userInput), before + 1)
        compare(alarms.registeredTypes, [Events.userInput, Events.userActive])
        compare(Probe.sendEveryKind(Events.alarmEvent), 0)
        alarms.types = []
        compare(Probe.listenerCount(Events.userInput), before)
        verify(!Probe.isRegistered(alarms, Events.userActive))
    }

    function test_typesByName() {
        ignoreWarning(/unknown event name "qmlListenerMinted"; listening to no type/)
        alarms.types = ["qmlListenerMinted"]
        compare(alarms.registeredTypes, [])
        alarms.createTypes = true
        var minted = Events.getEventId("qmlListenerMinted")
        verify(minted >= 1000)
        compare(alarms.registeredTypes, [minted])
        alarms.createTypes = false
    }

    function test_badTypes_data() {
        return [
            {tag: "unknown name", types: [Events.alarmEvent, "qmlNoSuchListenerName"], message: /unknown event name "qmlNoSuchListenerName"; listening to no type/},
            {tag: "outside the user range", types: [Events.alarmEvent, 12], message: /event type 12 is not a whole number in Qt's user range/},
            {tag: "neither number nor name", types: [true], message: /an event type is a number or a name/},
        ]
    }

    function test_badTypes(data) {
        ignoreWarning(new RegExp("tst_listener\\.qml:\\d+:\\d+: QML EventListener: " + data.message.source))
        alarms.types = data.types
        compare(alarms.registeredTypes, [])
        verify(!Probe.isRegistered(alarms, Events.alarmEvent))
    }

    Component {
        id: badFromTheStart
        EventListener {
            types: [Events.alarmEvent, "qmlNoSuchListenerName"]
        }
    }

    // A listener created with a type it cannot have registers for none.
    function test_badTypesFromTheStart() {
        ignoreWarning(/unknown event name "qmlNoSuchListenerName"; listening to no type/)
        var listener = badFromTheStart.createObject(testCase)
        compare(listener.registeredTypes, [])
        verify(!Probe.isRegistered(listener, Events.alarmEvent))
        listener.destroy()
    }

    function test_loader() {
        var before = Probe.listenerCount(Events.alarmEvent)
        loader.active = true
        verify(loader.item)
        compare(Probe.listenerCount(Events.alarmEvent), before + 1)
        var item = loader.item
        verify(Probe.isRegistered(item, Events.alarmEvent))
        loader.active = false
        tryVerify(function() { return Probe.listenerCount(Events.alarmEvent) === before }, 5000)
    }

    function test_repeater() {
        var before = Probe.listenerCount(Events.userActive)
        repeater.model = 3
        compare(Probe.listenerCount(Events.userActive), before + 3)
        // The Repeater deletes the delegates it drops later, from the event loop.
        repeater.model = 1
        tryVerify(function() { return Probe.listenerCount(Events.userActive) === before + 1 }, 5000)
        repeater.model = 0
        tryVerify(function() { return Probe.listenerCount(Events.userActive) === before }, 5000)
    }

    function test_dynamicObjectDestroyed() {
        var before = Probe.listenerCount(Events.alarmEvent)
        var listener = listenerComponent.createObject(testCase)
        compare(Probe.listenerCount(Events.alarmEvent), before + 1)
        listener.destroy()
        tryVerify(function() { return Probe.listenerCount(Events.alarmEvent) === before }, 5000)
    }
}
