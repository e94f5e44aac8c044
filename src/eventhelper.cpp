/*
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "eventhelper.h"

EventHelper *EventHelper::_eventHelper = nullptr;

EventHelper::EventHelper() = default;

EventHelper::~EventHelper()
{
    Clear();
}

EventHelper::EventHelper(const EventHelper &other) = default;

EventHelper &EventHelper::operator=(const EventHelper &other) = default;

EventHelper *EventHelper::GetInstance()
{
    if (!_eventHelper) {
        _eventHelper = new EventHelper;
    }
    return _eventHelper;
}

void EventHelper::Kill()
{
    delete _eventHelper;
    _eventHelper = nullptr;
}

void EventHelper::RegisterListener(QObject *listener, QEvent::Type type)
{
    _listeners[type].append(listener);
}

// Removes the earliest occurrence of `listener`, touching (and so detaching)
// the list only when there is one to remove.
static void removeFirst(QVector<QObject *> &list, QObject *listener)
{
    const int index = int(list.indexOf(listener));
    if (index >= 0) {
        list.remove(index);
    }
}

void EventHelper::UnregisterListener(QObject *listener, QEvent::Type type)
{
    if (type != QEvent::None) {
        const auto it = _listeners.find(type);
        if (it != _listeners.end()) {
            removeFirst(it.value(), listener);
        }
        return;
    }
    for (auto it = _listeners.begin(), end = _listeners.end(); it != end; ++it) {
        removeFirst(it.value(), listener);
    }
}

void EventHelper::Clear()
{
    _listeners.clear();
}

QVector<QObject *> EventHelper::GetListeners(QEvent::Type type) const
{
    return _listeners.value(type);
}
