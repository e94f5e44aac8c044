/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENTMQTT_CBORWIRE_P_H
#define CORVANEEVENTMQTT_CBORWIRE_P_H

#include "wireevent_p.h"

#include <QByteArray>

// The MQTT payload of a Wire::Event: CBOR (RFC 8949), one array
//   [1, origin, hops, name, [[argument name, value], ...]]
// where 1 is the form's version, origin the text that names the process
// that published it on a broker first, and hops how many gateways passed
// it on (from a bus to the broker, or between brokers).
// Each value is an array [kind, data], kind a number for its type (see
// cborwire.cpp), so that an int, a qlonglong and a uint stay apart.
namespace CborWire
{
constexpr int version = 1;

struct Message {
    // UTF-8 text: compared, never shown.
    QByteArray origin;
    int hops = 0;
    Wire::Event event;
};

QByteArray toCbor(const Message &message);

// Fills *message from @p payload and returns true, or returns false with
// the reason in *error: not this form or version, a value of a type that
// is not one of the wire's, a map with a key twice, anything after the
// message, or more than the wire's limits. *message is complete or empty.
bool fromCbor(const QByteArray &payload, Message *message, QString *error);
} // namespace CborWire

#endif // CORVANEEVENTMQTT_CBORWIRE_P_H
