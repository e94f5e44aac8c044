/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_TEST_QML_PROBE_H
#define CORVANEEVENT_TEST_QML_PROBE_H

#include <CorvaneEvent>

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqml.h>

// A small user type that QML cannot read.
struct Opaque {
    int value = 0;
    bool operator==(const Opaque &other) const
    {
        return value == other.value;
    }
};
Q_DECLARE_METATYPE(Opaque)

// The C++ side of the QML tests, the singleton Probe of the module
// CorvaneEvent.Test, one per engine: it sends as a C++ module does, listens
// as one, and reads the registry.
class Probe : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Probe)
    QML_SINGLETON

public:
    using QObject::QObject;
    ~Probe() override;

    // The catalogue as the tests know it: {identifier: type}.
    Q_INVOKABLE QVariantMap catalogue() const;
    // The length of the library's public list of it.
    Q_INVOKABLE int catalogueSize() const;

    // Sends an event of type carrying one argument of every kind, with
    // repeated and empty names, to its listeners; answers their number.
    Q_INVOKABLE int sendEveryKind(int type) const;
    // Sends one event per value, one after another, each carrying
    // "severity" = value and "text" = the value as text.
    Q_INVOKABLE void sendEach(int type, const QVariantList &values) const;
    // The same arguments, as [name, type name, value as text] each.
    Q_INVOKABLE QVariantList everyKindDescribed() const;

    // A C++ listener for type; what it got, as sendEveryKind describes it.
    Q_INVOKABLE void listen(int type);
    Q_INVOKABLE void stopListening();
    Q_INVOKABLE QVariantList received() const;
    Q_INVOKABLE void clearReceived();
    // The type of the first member of the last event's first argument, a map.
    Q_INVOKABLE QString insideType() const
    {
        return m_insideType;
    }

    Q_INVOKABLE int listenerCount(int type) const;
    Q_INVOKABLE bool isRegistered(QObject *listener, int type) const;

    // Deletes object at once, as C++ code may while an event is delivered.
    Q_INVOKABLE void destroyNow(QObject *object) const
    {
        delete object;
    }

    // Sends an event of type carrying "obj", a QObject without a parent
    // that the probe owns; answers the number of listeners reached.
    Q_INVOKABLE int sendObject(int type);
    // Whether that object still exists.
    Q_INVOKABLE bool objectAlive() const
    {
        return !m_object.isNull();
    }

    // Sends a plain QEvent of type to its listeners; answers their number.
    Q_INVOKABLE int sendPlainEvent(int type) const;

    // Calls Events.sendEvent from a thread of its own; answers its answer.
    Q_INVOKABLE int sendFromThread(QObject *events, int type) const;

protected:
    void customEvent(QEvent *event) override;

private:
    static QVariantList describe(const CorvaneEvent &event);
    static QList<CorvaneEventArg> everyKind();

    QVariantList m_received;
    QPointer<QObject> m_object;
    QString m_insideType;
    QList<int> m_types;
};

#endif
