// SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import Corvane.Events 1.0

Window {
    id: window
    width: 480
    height: 80
    visible: true
    title: "Alarms"

    property string bannerText: ""
    property int bannerSeverity: 0

    EventListener {
        types: [Events.alarmEvent]
        onReceived: function(event) {
            window.bannerText = event.argument("text")
            window.bannerSeverity = event.argument("severity")
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: window.bannerSeverity > 0
        color: window.bannerSeverity >= 3 ? "firebrick" : "darkorange"

        Text {
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 24
            text: window.bannerText + " (severity " + window.bannerSeverity + ")"
        }
    }
}
