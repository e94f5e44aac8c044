// SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Each DEPRECATED_<call> uses one call that is deprecated; built with
// -Werror=deprecated-declarations, each must fail, and without any, the file
// must build.

#include <CorvaneEvent>
#include <EventHelper>

int main()
{
    const CorvaneEventArg argument(QStringLiteral("a"), 1);
    int result = argument.getData().toInt() - 1;
#ifdef DEPRECATED_getType
    result += int(argument.getType()) - QMetaType::Int;
#endif
#ifdef DEPRECATED_registryCopy
    result += new EventHelper(*EventHelper::GetInstance()) == nullptr;
#endif
#ifdef DEPRECATED_registryAssignment
    *EventHelper::GetInstance() = *EventHelper::GetInstance();
#endif
    return result;
}
