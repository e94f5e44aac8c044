/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_CATALOGUE_P_H
#define CORVANEEVENT_CATALOGUE_P_H

// The event type catalogue in registration order, from the public list:
// NAMED entries are known to the name table under their identifier;
// UNNAMED ones are not.
#include "corvaneeventcatalogue.h"

#endif // CORVANEEVENT_CATALOGUE_P_H
