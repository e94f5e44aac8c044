/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "eventhelper.h"

#include "corvaneevent.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVarLengthArray>

#include <algorithm>

EventHelper *EventHelper::_eventHelper = nullptr;

EventHelper::EventHelper() = default;

EventHelper::~EventHelper()
{
    Clear();
}

// Kept, and exported, for the clients built before they were deprecated.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
EventHelper::EventHelper(const EventHelper &other) = default;

EventHelper &EventHelper::operator=(const EventHelper &other) = default;
QT_WARNING_POP

EventHelper *EventHelper::GetInstance()
{
    if (!_eventHelper) {
        _eventHelper = new EventHelper;
    }
    return _eventHelper;
}

void EventHelper::Kill() noexcept
{
    delete _eventHelper;
    _eventHelper = nullptr;
}

void EventHelper::RegisterListener(QObject *listener, QEvent::Type type)
{
    _listeners[type].append(listener);
}

// Removes the earliest occurrence of `listener`. The search does not touch
// the list, so a list without it is never detached; the removal shifts the
// tail down by hand, which is cheaper than QVector::remove's general erase
// for lists of pointers.
static void removeFirst(QVector<QObject *> &list, QObject *listener)
{
    const int index = int(list.indexOf(listener));
    if (index < 0) {
        return;
    }
    QObject **data = list.data();
    std::move(data + index + 1, data + list.size(), data + index);
    list.removeLast();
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

void EventHelper::Clear() noexcept
{
    _listeners.clear();
}

// Not QMap::value(), which builds and destroys its default even when it
// finds the key.
QVector<QObject *> EventHelper::GetListeners(QEvent::Type type) const noexcept
{
    const auto it = _listeners.constFind(type);
    return it != _listeners.constEnd() ? it.value() : QVector<QObject *>();
}

int EventHelper::Deliver(QEvent *event) const
{
    const QVector<QObject *> listeners = GetListeners(event->type());
    // Guarded from the start, so that one deleted by an earlier handler is
    // seen to be gone.
    QVarLengthArray<QPointer<QObject>, 16> guarded;
    guarded.reserve(listeners.size());
    for (QObject *listener : listeners) {
        guarded.append(listener);
    }
    int reached = 0;
    for (const QPointer<QObject> &listener : std::as_const(guarded)) {
        if (listener) {
            QCoreApplication::sendEvent(listener, event);
            ++reached;
        }
    }
    return reached;
}

namespace
{
// The deliveries on behalf of a source running in this thread, innermost
// first.
struct SourcedDelivery {
    const QEvent *event;
    QPointer<QObject> source;
    const SourcedDelivery *outer;
};
thread_local const SourcedDelivery *sourcedDeliveries = nullptr;
} // namespace

int EventHelper::Deliver(QEvent *event, QObject *source) const
{
    const SourcedDelivery delivery{event, source, sourcedDeliveries};
    sourcedDeliveries = &delivery;
    const int reached = Deliver(event);
    sourcedDeliveries = delivery.outer;
    return reached;
}

bool EventHelper::IsDelivering(const QEvent *event, QObject **source)
{
    for (const SourcedDelivery *delivery = sourcedDeliveries; delivery; delivery = delivery->outer) {
        if (delivery->event == event) {
            if (source) {
                *source = delivery->source.data();
            }
            return true;
        }
    }
    if (source) {
        *source = nullptr;
    }
    return false;
}

int EventHelper::Post(const CorvaneEvent &event, int priority) const
{
    int posted = 0;
    const QVector<QObject *> listeners = GetListeners(event.type());
    for (QObject *listener : listeners) {
        if (listener) {
            QCoreApplication::postEvent(listener, new CorvaneEvent(event), priority);
            ++posted;
        }
    }
    return posted;
}
