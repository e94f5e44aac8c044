/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef UNLOAD_REPORT_H
#define UNLOAD_REPORT_H

// What tst_unload and the module it loads, unload_user, tell each other.
struct UnloadReport {
    // Set by the test just before it unloads the module and the library.
    bool armed = false;
    // Lives in unload_user; called when the fallback argument is destroyed.
    void (*atUnload)(UnloadReport *report) = nullptr;
    int alarmEvent = 0; // CorvaneEvent::alarmEvent, read while loaded
    int calls = 0;
    int idAtUnload = 0; // getEventId("alarmEvent") when atUnload ran
    int listenersAtUnload = -1; // the registry's alarmEvent list then
};

#endif // UNLOAD_REPORT_H
