/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENTMQTT_LOGGING_P_H
#define CORVANEEVENTMQTT_LOGGING_P_H

#include <QLoggingCategory>

// The bridge's warnings: "corvane.events.mqtt", warnings and above by
// default; listed for users in corvaneevent-mqtt.categories.
Q_DECLARE_LOGGING_CATEGORY(lcMqtt)

#endif // CORVANEEVENTMQTT_LOGGING_P_H
