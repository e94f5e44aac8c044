/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "members_p.h"

#include <QSet>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QVector>

namespace Transport
{
namespace
{
struct Table {
    ~Table() { destroyed = true; }
    QMutex mutex;
    QVector<Member *> members; // oldest first
    // network + '\n' + endpoint, of each member there has been: what one of
    // them sent may still arrive after it has gone, and endpoints are not
    // given out again on a network.
    QSet<QString> endpoints;
    quint64 ages = 0;
    // Set at the program's exit, for bridges that outlive the table.
    static inline bool destroyed = false;
};

Table &table()
{
    static Table instance;
    return instance;
}

QString endpointKey(const QString &network, const QString &endpoint)
{
    return network + QLatin1Char('\n') + endpoint;
}

// Wakes the members from @p from on, which may act now; with the mutex held.
void wakeFrom(int from)
{
    const QVector<Member *> &members = table().members;
    for (int i = from; i < members.size(); ++i) {
        QMetaObject::invokeMethod(members[i]->owner, "drain", Qt::QueuedConnection);
    }
}

// The oldest member of @p network for which @p wanted holds; with the mutex
// held.
template<typename Wanted>
const Member *oldest(const QString &network, Wanted wanted)
{
    for (const Member *member : std::as_const(table().members)) {
        if (member->network == network && wanted(member)) {
            return member;
        }
    }
    return nullptr;
}
} // namespace

namespace Members
{
void join(Member *member)
{
    QMutexLocker lock(&table().mutex);
    member->age = ++table().ages;
    member->network.clear();
    table().members.append(member);
}

void leave(Member *member)
{
    if (Table::destroyed) {
        return;
    }
    QMutexLocker lock(&table().mutex);
    const int at = table().members.indexOf(member);
    if (at < 0) {
        return;
    }
    table().members.remove(at);
    wakeFrom(at);
}

void locate(Member *member, const QString &network, const QString &endpoint)
{
    QMutexLocker lock(&table().mutex);
    member->network = network;
    if (!endpoint.isEmpty()) {
        table().endpoints.insert(endpointKey(network, endpoint));
    }
    wakeFrom(qMax(0, table().members.indexOf(member)));
}

bool settled(const Member *member)
{
    QMutexLocker lock(&table().mutex);
    for (const Member *other : std::as_const(table().members)) {
        if (other->network.isEmpty()) {
            return false;
        }
        if (other == member) {
            return true;
        }
    }
    return false;
}

bool sends(const Member *member, QEvent::Type type)
{
    QMutexLocker lock(&table().mutex);
    return oldest(member->network, [type](const Member *other) { return other->types.contains(type); }) == member;
}

bool delivers(const Member *member)
{
    QMutexLocker lock(&table().mutex);
    return oldest(member->network, [](const Member *other) { return other->receiving; }) == member;
}

bool isOwn(const Member *member, const QString &endpoint)
{
    QMutexLocker lock(&table().mutex);
    return table().endpoints.contains(endpointKey(member->network, endpoint));
}
} // namespace Members
} // namespace Transport
