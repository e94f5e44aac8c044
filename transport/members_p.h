/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_TRANSPORT_MEMBERS_P_H
#define CORVANEEVENT_TRANSPORT_MEMBERS_P_H

#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// The bridges of this process, oldest first, and the network each is on (a
// bus, a broker), so that the process sends each event once and delivers
// each once, whatever number of bridges and connections it has:
// - of the bridges on one network that carry a type, the oldest sends it;
// - what arrives is delivered, or refused, by the oldest receiving bridge
//   on the network that takes its name (carries it, or takes every name),
//   or by the oldest receiving one where none does;
// - what arrives from an endpoint of this process is not delivered.
// A bridge's network may be known only after a round trip. Where the
// answer depends on networks not known yet, it is NotYet: the bridge holds
// what it would send or deliver until it is woken.
namespace Transport
{
struct Member {
    // Gets a queued call of its slot "drain()" when answers may have changed.
    QObject *owner = nullptr;
    QList<QEvent::Type> types;
    bool receiving = false;
    // The names it delivers: those of its types, or every one.
    QStringList names;
    bool anyName = false;
    // Its own endpoint on the network (its bus's unique name), known at
    // once; empty where it has none.
    QString endpoint;
    // Filled by the table.
    quint64 age = 0;
    QString network;
};

enum class Answer { Yes, No, NotYet };

namespace Members
{
// Enters @p member, whose network is not known yet, as the youngest.
void join(Member *member);
// Takes it out; the younger ones are woken.
void leave(Member *member);
// Its network is @p network; it and the younger ones are woken.
void locate(Member *member, const QString &network);
// Whether it is the oldest that carries @p type on its network.
Answer sends(const Member *member, QEvent::Type type);
// Whether it is the member of its network that delivers, or refuses, an
// arriving event of @p name.
Answer takes(const Member *member, const QString &name);
// Whether @p endpoint on its network is or was one of this process's own.
Answer isOwn(const Member *member, const QString &endpoint);
} // namespace Members
} // namespace Transport

#endif // CORVANEEVENT_TRANSPORT_MEMBERS_P_H
