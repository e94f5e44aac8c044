/*
    CorvaneEvent: the process-wide register of event listeners.

    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_EVENTHELPER_H
#define CORVANEEVENT_EVENTHELPER_H

#include <corvaneevent_export.h>
#include <corvaneevent_version.h>

#include <QEvent>
#include <QMap>
#include <QVector>

/**
 * @file eventhelper.h
 * @brief EventHelper, the process-wide registry of event listeners.
 * Included as <CorvaneEvent/EventHelper>.
 */

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE
class CorvaneEvent;

/**
 * @brief The registry of which objects listen to which event type.
 *
 * One instance per process, created by the first GetInstance() and destroyed
 * only by Kill(). For each event type it keeps the listeners in the order in
 * which they registered; the same object may stand in a list more than once.
 *
 * The registry stores pointers only: it never owns, watches or dereferences
 * a listener, so a pointer stays registered until it is unregistered or the
 * registry is cleared, whether or not the object still exists. Nothing is
 * locked: all calls must come from one thread at a time.
 */
class CORVANEEVENT_EXPORT EventHelper
{
public:
    /**
     * @return the single instance, never null: an empty one is created if
     * there is none
     */
    static EventHelper *GetInstance();

    /**
     * Destroys the single instance, if there is one. Pointers obtained from
     * GetInstance() before must not be used afterwards; the next
     * GetInstance() creates a new, empty registry.
     */
    static void Kill() noexcept;

    /**
     * Copies the whole table; the copy and @p other change independently.
     * @param other the registry copied
     * @deprecated Since 1.4. A copy can be neither destroyed nor deleted
     * (the destructor is private, as only Kill() ends the registry); to read
     * the listeners of a type, use GetListeners().
     */
    QT_DEPRECATED_X("A copy of the registry cannot be destroyed; use GetListeners()")
    EventHelper(const EventHelper &other);

    /**
     * Replaces the table with a copy of @p other's.
     * @param other the registry copied
     * @return this registry
     * @deprecated Since 1.4: there is one registry per process; use
     * Clear() and RegisterListener() to change it.
     */
    QT_DEPRECATED_X("There is one registry per process; use Clear() and RegisterListener()")
    EventHelper &operator=(const EventHelper &other);

    /**
     * Appends @p listener to the list for @p type. Null pointers and
     * repeated registrations are kept as they are.
     * @param listener the object to register; not owned, never dereferenced
     * @param type the event type it listens to
     */
    void RegisterListener(QObject *listener, QEvent::Type type);

    /**
     * Removes the earliest registration of @p listener for @p type, or, when
     * @p type is QEvent::None, the earliest one from every type's list.
     * Does nothing where @p listener is not registered. Never dereferences
     * @p listener, so an object that was already deleted can be removed.
     * @param listener the object to unregister
     * @param type the event type, or QEvent::None for every type
     */
    void UnregisterListener(QObject *listener, QEvent::Type type);

    /// Removes every registration of every type.
    void Clear() noexcept;

    /**
     * Returns a copy of the listeners registered for exactly @p type, in
     * registration order, or an empty list when there are none.
     * QEvent::None means the list kept for type 0, not every type.
     * @param type the event type
     * @return the listeners, in registration order
     */
    QVector<QObject *> GetListeners(QEvent::Type type) const noexcept;

    /**
     * Sends @p event, with QCoreApplication::sendEvent(), to each listener
     * registered for its type when the call begins, in registration order:
     * the one way to hand an event to its listeners. A listener that an
     * earlier one's handler deletes is skipped; one that a handler
     * registers is not reached, and one that a handler unregisters is
     * still reached. The registry still never watches a listener: the
     * listeners are guarded for the length of the call only, so each must
     * exist when it begins. Call it in the listeners' thread.
     * @param event the event; not owned
     * @return how many listeners got the event, 0 where none is registered
     * @since 1.7
     */
    int Deliver(QEvent *event) const;

    /**
     * Delivers @p event as Deliver(QEvent *) does, on behalf of @p source:
     * for a bridge that hands on what arrived from outside the process, so
     * that the listeners, other bridges among them, can tell such an event
     * from one of the process's own (IsDelivering()).
     * @param event the event; not owned
     * @param source the object it is delivered for; not owned, and watched
     * for the length of the call
     * @return how many listeners got the event, 0 where none is registered
     * @since 1.9
     */
    int Deliver(QEvent *event, QObject *source) const;

    /**
     * Whether Deliver(QEvent *, QObject *) is delivering @p event in this
     * thread, at any depth of nested deliveries. Never dereferences
     * @p event.
     * @param event the event a listener got
     * @param source if not null, set to the object the event is delivered
     * for, or to nullptr where that was destroyed meanwhile or the event is
     * not being delivered so
     * @return true while that delivery lasts, false otherwise
     * @since 1.9
     */
    static bool IsDelivering(const QEvent *event, QObject **source = nullptr);

    /**
     * Posts a copy of @p event, with QCoreApplication::postEvent(), to each
     * listener registered for its type, for listeners of other threads or
     * for delivery from the event loop. Each is delivered in its
     * listener's thread; a listener deleted before then gets nothing.
     * Call it in the registry's thread.
     * @param event the event, copied for each listener
     * @param priority the posted events' priority
     * @return how many copies it posted, 0 where none is registered
     * @since 1.7
     */
    int Post(const CorvaneEvent &event, int priority = Qt::NormalEventPriority) const;

private:
    EventHelper();
    ~EventHelper();

    static EventHelper *_eventHelper;

    QMap<int, QVector<QObject *>> _listeners;
};

#endif // CORVANEEVENT_EVENTHELPER_H
