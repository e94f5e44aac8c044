/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENTDBUS_LOGGING_P_H
#define CORVANEEVENTDBUS_LOGGING_P_H

#include <QLoggingCategory>

// The bridge's warnings: "corvane.events.dbus", warnings and above by
// default; listed for users in corvaneevent-dbus.categories.
Q_DECLARE_LOGGING_CATEGORY(lcBridge)

#endif // CORVANEEVENTDBUS_LOGGING_P_H
