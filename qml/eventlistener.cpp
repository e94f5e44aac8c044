/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "eventlistener.h"

#include "receivedevent.h"
#include "values.h"

#include <CorvaneEvent>
#include <EventHelper>

#include <QQmlEngine>
#include <QQmlInfo>

#include <typeinfo>
#include <utility>

QmlEventListener::QmlEventListener(QObject *parent)
    : QObject(parent)
    , m_event(new QmlReceivedEvent(this))
{
    QQmlEngine::setObjectOwnership(m_event, QQmlEngine::CppOwnership);
}

// The registry does not watch its listeners: each one takes itself out.
QmlEventListener::~QmlEventListener()
{
    for (Delivery *delivery = m_delivery; delivery; delivery = delivery->outer) {
        delivery->listenerDestroyed = true;
    }
    unregister();
}

QVariantList QmlEventListener::types() const
{
    return m_types;
}

void QmlEventListener::setTypes(const QVariantList &types)
{
    if (types == m_types) {
        return;
    }
    m_types = types;
    update();
    Q_EMIT typesChanged();
}

bool QmlEventListener::isEnabled() const
{
    return m_enabled;
}

void QmlEventListener::setEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    update();
    Q_EMIT enabledChanged();
}

bool QmlEventListener::createTypes() const
{
    return m_create;
}

void QmlEventListener::setCreateTypes(bool create)
{
    if (create == m_create) {
        return;
    }
    m_create = create;
    update();
    Q_EMIT createTypesChanged();
}

QList<int> QmlEventListener::registeredTypes() const
{
    return m_registered;
}

void QmlEventListener::classBegin()
{
}

void QmlEventListener::componentComplete()
{
    m_complete = true;
    update();
}

// Registers for exactly the types named now, once each, or for none when
// one of them cannot be had or the listener is disabled.
void QmlEventListener::update()
{
    if (!m_complete) {
        return;
    }
    QList<int> wanted;
    if (m_enabled) {
        for (const QVariant &type : std::as_const(m_types)) {
            QmlInputError error;
            const int id = qmlEventType(type, m_create, &error);
            if (id == 0) {
                qmlWarning(this).noquote() << error.message << "; listening to no type";
                wanted.clear();
                break;
            }
            if (!wanted.contains(id)) {
                wanted.append(id);
            }
        }
    }
    // Sizes first: Qt 6 compares the elements of two empty lists with
    // memcmp, and one of them may have no storage.
    if (wanted.size() == m_registered.size() && (wanted.isEmpty() || wanted == m_registered)) {
        return;
    }
    unregister();
    EventHelper *registry = EventHelper::GetInstance();
    for (int id : std::as_const(wanted)) {
        registry->RegisterListener(this, QEvent::Type(id));
    }
    m_registered = wanted;
    Q_EMIT registeredTypesChanged();
}

void QmlEventListener::unregister()
{
    if (m_registered.isEmpty()) {
        return;
    }
    EventHelper *registry = EventHelper::GetInstance();
    for (int id : std::as_const(m_registered)) {
        registry->UnregisterListener(this, QEvent::Type(id));
    }
    m_registered.clear();
}

void QmlEventListener::customEvent(QEvent *event)
{
    // A listener that destroy() or deleteLater() is to delete takes no more
    // events: an earlier listener's handler may have destroyed it.
    if (d_ptr->deleteLaterCalled || !m_registered.contains(int(event->type()))) {
        return;
    }
    // An event of a registered type may still be a plain QEvent. The exact
    // class is told at once; only a subclass needs the full cast.
    const auto *corvaneEvent = typeid(*event) == typeid(CorvaneEvent) ? static_cast<const CorvaneEvent *>(event)
                                                                      : dynamic_cast<const CorvaneEvent *>(event);
    if (!corvaneEvent) {
        return;
    }
    // A handler may send an event that comes back here: the outer one is
    // read again once the inner handler is done. A C++ slot may also delete
    // the listener: the destructor marks every delivery under way.
    Delivery delivery{m_delivery};
    m_delivery = &delivery;
    QmlReceivedEvent::Reading outer = m_event->exchange({corvaneEvent, QJSValue()});
    Q_EMIT received(m_event, m_event->values());
    if (!delivery.listenerDestroyed) {
        m_event->exchange(std::move(outer));
        m_delivery = delivery.outer;
    }
}
