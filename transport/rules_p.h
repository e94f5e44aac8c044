/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_TRANSPORT_RULES_P_H
#define CORVANEEVENT_TRANSPORT_RULES_P_H

#include "wireevent_p.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The rules every transport between processes or machines keeps, whatever
// carries its messages:
// - only the types a bridge carries are sent, and, unless it is asked for
//   every name, only they are delivered; names an outside sender may enter
//   in the name table are few and counted per bridge;
// - only senders whose user the bridge accepts are delivered from;
// - whatever is not sent or not delivered is a refusal: counted, reported,
//   and warned of at most a few times per sender in a while;
// - what a bridge delivers is sent on by no bridge of the process, unless
//   the process is a gateway between two kinds of network and asked for
//   it.
namespace Transport
{
// How many names an outside sender may enter in the name table through
// one bridge, unless the bridge is told otherwise: well below the table's
// free space, so that the process can still name types of its own.
constexpr int defaultMintLimit = 32;

// How many refusal warnings one sender gets in one window; what is beyond
// is counted, and said with the next warning after the window.
constexpr int warningsPerWindow = 10;
constexpr int warningWindowMs = 10000;

class Rules
{
public:
    enum class Direction { Outgoing, Incoming };
    // Called for every refusal, after its warning: the direction, the
    // event's name (may be empty) and the reason.
    using Report = std::function<void(Direction, const QString &, const QString &)>;

    Rules(QObject *listener, const QLoggingCategory &category, Report report);
    ~Rules();
    Q_DISABLE_COPY(Rules)

    // The types carried, in the order taken, and their names.
    const QList<QEvent::Type> &types() const { return carried; }
    const QStringList &carriedNames() const { return names; }
    bool takesAnyName() const { return anyName; }
    // The name a carried type is sent as, or a null QString for another.
    QString nameOf(QEvent::Type type) const;

    // Carries @p type: registers the listener for it with EventHelper.
    // False, with a warning, for a type without a name that can cross.
    bool carry(QEvent::Type type);
    // Carries the type of @p name: looked up first, and entered in the
    // name table only where it is new; false, with a warning, where it
    // cannot be.
    bool carry(const QString &name);
    // Unregisters the listener from every carried type.
    void release();

    // What arriving names are delivered as: the carried types only (the
    // default), or every name the table knows, and, with @p mint, up to
    // @p mintLimit names that are new to it.
    void setReceiving(bool anyName, bool mint, int mintLimit);
    int mintLimit() const { return limit; }
    int mintedCount() const { return minted; }

    // The type an arriving event of @p name is delivered as, or
    // QEvent::None with the reason in *reason.
    QEvent::Type typeFor(const QString &name, QString *reason);

    // Which users' events are delivered; by default this process's own
    // user's and root's.
    const QList<uint> &allowedUsers() const { return users; }
    void setAllowedUsers(const QList<uint> &allowed) { users = allowed; }
    bool allows(uint user) const { return users.contains(user); }

    // Counts a refusal and reports it, and warns of it: always for an
    // outgoing event, for an incoming one unless @p sender has had its
    // warnings for now.
    void refuse(Direction direction, const QString &sender, const QString &name, const QString &reason);
    quint64 refusedCount() const { return refused; }

    // Builds the CorvaneEvent of @p wire as @p type and hands it to the
    // listeners registered for it (EventHelper::Deliver(), on behalf of
    // the bridge). Returns how many got it.
    int deliver(QEvent::Type type, Wire::Event &&wire);

    // Forwards what bridges of the class @p from (another kind of network)
    // deliver, where they forward too: their property "forwarding" is true.
    // Null, the default, forwards nothing.
    void forwardFrom(const char *from) { forwardsFrom = from; }
    // Whether the bridge sends @p event, which it got as a listener: one of
    // this process's own, or one that a bridge it forwards from is
    // delivering (*forwarded is then true). What any other bridge of the
    // process delivers, whatever its library, is not sent on.
    bool sends(const QEvent *event, bool *forwarded) const;

private:
    struct Budget {
        QDeadlineTimer window;
        int logged = 0;
        quint64 dropped = 0;
    };
    void warn(const QString &text);
    // Whether @p sender may have one more warning now; counts it, or the
    // one dropped.
    bool mayWarn(const QString &sender);
    void sayDropped(const QString &sender, const Budget &budget);

    QObject *const listener;
    // The bridge's class, which its warnings start with.
    const char *const who;
    const QLoggingCategory &category;
    const Report report;
    QList<QEvent::Type> carried;
    QStringList names;
    QList<uint> users;
    QHash<QString, Budget> budgets;
    bool anyName = false;
    bool mint = false;
    int limit = defaultMintLimit;
    int minted = 0;
    quint64 refused = 0;
    const char *forwardsFrom = nullptr;
};
} // namespace Transport

#endif // CORVANEEVENT_TRANSPORT_RULES_P_H
