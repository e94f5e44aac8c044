// SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Linked to QtCore only: the baseline of the load measurement.
#include <QtGlobal>

int main()
{
    return qVersion() ? 0 : 1;
}
