/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENTSQML_LOGGING_P_H
#define CORVANEEVENTSQML_LOGGING_P_H

#include <QLoggingCategory>

// The QML module's warnings: "corvane.events.qml", warnings and above by
// default; listed for users in corvaneevent-qml.categories.
Q_DECLARE_LOGGING_CATEGORY(lcQmlEvents)

#endif // CORVANEEVENTSQML_LOGGING_P_H
