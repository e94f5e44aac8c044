/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_QML_EVENTLISTENER_H
#define CORVANEEVENT_QML_EVENTLISTENER_H

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QVector>
#include <QtQml/qqml.h>

#include "receivedevent.h"

/*!
 * An EventListener: registered with EventHelper for the event types it
 * names while it exists and is enabled, and emitting received() for each
 * CorvaneEvent of those types handed to it.
 *
 * The types are numbers (the Events singleton's constants) or names, which
 * must be in the name table, or are entered there when createTypes is set.
 * A type that cannot be had is reported with the listener's file and line,
 * and then the listener registers for none of its types.
 */
class QmlEventListener : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(EventListener)

    /// The event types listened to, as numbers or names.
    Q_PROPERTY(QVariantList types READ types WRITE setTypes NOTIFY typesChanged)
    /// Whether the listener is registered; true by default.
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    /// Whether a name the table does not know is entered there; false by default.
    Q_PROPERTY(bool createTypes READ createTypes WRITE setCreateTypes NOTIFY createTypesChanged)
    /// The types the listener is registered for now, as numbers.
    Q_PROPERTY(QList<int> registeredTypes READ registeredTypes NOTIFY registeredTypesChanged)

public:
    explicit QmlEventListener(QObject *parent = nullptr);
    ~QmlEventListener() override;

    QVariantList types() const;
    void setTypes(const QVariantList &types);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool createTypes() const;
    void setCreateTypes(bool create);
    QList<int> registeredTypes() const;

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    /*!
     * Emitted for each CorvaneEvent of the listener's types handed to it,
     * unless the listener is to be deleted (destroy(), deleteLater()).
     * \a event is valid for the length of the handler; \a values is a
     * plain JavaScript object of the handler's own holding, for each name,
     * the value of the first argument of that name, as
     * ReceivedEvent::argument() reads it (an argument named "__proto__",
     * which an object cannot hold, is read with argument()).
     *
     * Listeners of one type get an event in the order they registered: a
     * listener registers when its component is complete, and again when
     * it is enabled or its types change.
     */
    void received(QmlReceivedEvent *event, const QJSValue &values);

    void typesChanged();
    void enabledChanged();
    void createTypesChanged();
    void registeredTypesChanged();

protected:
    void customEvent(QEvent *event) override;

private:
    void update();
    void unregister();

    // A delivery under way, and the one it interrupted.
    struct Delivery {
        Delivery *outer;
        bool listenerDestroyed = false;
    };

    QVariantList m_types;
    QList<int> m_registered;
    QmlReceivedEvent *m_event;
    Delivery *m_delivery = nullptr;
    bool m_enabled = true;
    bool m_create = false;
    bool m_complete = false;
};

#endif // CORVANEEVENT_QML_EVENTLISTENER_H
