/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Starts a thread and waits for it: tells whether the emulator that runs a
// cross build's tests can run threaded programs, as every QTest program is.

#include <thread>

int main()
{
    std::thread([] {}).join();
    return 0;
}
