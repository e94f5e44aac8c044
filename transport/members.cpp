/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "members_p.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QVector>

namespace Transport
{
namespace
{
struct Table {
    ~Table() { destroyed = true; }
    QMutex mutex;
    QVector<Member *> members; // oldest first
    // The endpoints of each member there has been, by its network, and
    // alone: what one of them sent may still arrive after it has gone, and
    // a network does not give an endpoint out twice.
    QHash<QString, QSet<QString>> endpoints;
    QSet<QString> bareEndpoints;
    quint64 ages = 0;
    // Set at the program's exit, for bridges that outlive the table.
    static inline bool destroyed = false;
};

Table &table()
{
    static Table instance;
    return instance;
}

// Wakes the members from @p from on; with the mutex held.
void wakeFrom(int from)
{
    const QVector<Member *> &members = table().members;
    for (int i = qMax(0, from); i < members.size(); ++i) {
        QMetaObject::invokeMethod(members[i]->owner, "drain", Qt::QueuedConnection);
    }
}

// Whether @p member is the oldest for which @p wanted holds on its network:
// No where an older one is on it, NotYet where an older one's network or
// its own is not known yet; with the mutex held.
template<typename Wanted>
Answer oldest(const Member *member, Wanted wanted)
{
    bool unknown = false;
    for (const Member *other : std::as_const(table().members)) {
        if (other == member) {
            break;
        }
        if (!wanted(other)) {
            continue;
        }
        if (other->network.isEmpty() || member->network.isEmpty()) {
            unknown = true;
        } else if (other->network == member->network) {
            return Answer::No;
        }
    }
    return unknown ? Answer::NotYet : Answer::Yes;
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
    if (at >= 0) {
        table().members.remove(at);
        wakeFrom(at);
    }
}

void locate(Member *member, const QString &network)
{
    QMutexLocker lock(&table().mutex);
    member->network = network;
    if (!member->endpoint.isEmpty()) {
        table().endpoints[network].insert(member->endpoint);
        table().bareEndpoints.insert(member->endpoint);
    }
    wakeFrom(table().members.indexOf(member));
}

Answer sends(const Member *member, QEvent::Type type)
{
    QMutexLocker lock(&table().mutex);
    return oldest(member, [type](const Member *other) { return other->types.contains(type); });
}

Answer takes(const Member *member, const QString &name)
{
    const auto delivering = [&name](const Member *other) { return other->receiving && (other->anyName || other->names.contains(name)); };
    QMutexLocker lock(&table().mutex);
    if (delivering(member)) {
        return oldest(member, delivering);
    }
    // Not one of its names: it refuses it where no member of its network
    // delivers it and it is the oldest receiving one.
    for (const Member *other : std::as_const(table().members)) {
        if (other != member && delivering(other)) {
            if (other->network.isEmpty() || member->network.isEmpty()) {
                return Answer::NotYet;
            }
            if (other->network == member->network) {
                return Answer::No;
            }
        }
    }
    return oldest(member, [](const Member *other) { return other->receiving; });
}

Answer isOwn(const Member *member, const QString &endpoint)
{
    if (endpoint.isEmpty()) {
        return Answer::No;
    }
    if (endpoint == member->endpoint) {
        return Answer::Yes;
    }
    QMutexLocker lock(&table().mutex);
    if (!member->network.isEmpty() && table().endpoints.value(member->network).contains(endpoint)) {
        return Answer::Yes;
    }
    // The same name on a network not known yet, or on another: it may be
    // one of ours once the networks are known.
    for (const Member *other : std::as_const(table().members)) {
        if (other->network.isEmpty() && other->endpoint == endpoint) {
            return Answer::NotYet;
        }
    }
    if (member->network.isEmpty() && table().bareEndpoints.contains(endpoint)) {
        return Answer::NotYet;
    }
    return Answer::No;
}
} // namespace Members
} // namespace Transport
