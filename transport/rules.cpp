/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "rules_p.h"

#include <CorvaneEvent>
#include <EventHelper>

#include <unistd.h>

#include <utility>

namespace Transport
{
namespace
{
// Senders kept for their warnings' budget before the oldest windows are let go.
constexpr int maxBudgets = 1024;
} // namespace

// Keeps the category by reference, so it must outlive this object: the destructor may still warn
// through it. The class name for the warnings is read once, here.
Rules::Rules(QObject *listener, const QLoggingCategory &category, Report report)
    : listener(listener)
    , who(listener->metaObject()->className())
    , category(category)
    , report(std::move(report))
    , users{uint(::getuid())}
{
    // Run as user 1000 the list becomes {1000, 0}; run as root it is {0} already and stays so.
    if (users.first() != 0) {
        users.append(0);
    }
}

Rules::~Rules()
{
    // Dropped counts are otherwise said only at a later refusal, which cannot come any more.
    for (auto it = budgets.cbegin(); it != budgets.cend(); ++it) {
        sayDropped(it.key(), it.value());
    }
}

void Rules::warn(const QString &text)
{
    // QMessageLogger does not ask the category's settings itself. The text goes through "%s"
    // because a name or sender in it may hold a percent sign.
    if (category.isWarningEnabled()) {
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).warning("%s: %s", who, qUtf8Printable(text));
    }
}

void Rules::sayDropped(const QString &sender, const Budget &budget)
{
    if (budget.dropped > 0) {
        warn(QStringLiteral("%1 more refusals from %2 were not logged").arg(budget.dropped).arg(sender));
    }
}

// Position i in carried and position i in names are one type, so the two lists must grow together,
// as carry() makes them.
QString Rules::nameOf(QEvent::Type type) const
{
    const int at = carried.indexOf(type);
    return at < 0 ? QString() : names.at(at);
}

bool Rules::carry(QEvent::Type type)
{
    if (carried.contains(type)) {
        return true;
    }
    const QString name = CorvaneEvent::getEventName(type);
    QString error;
    if (name.isEmpty()) {
        warn(QStringLiteral("event type %1 has no name, so it cannot be carried").arg(int(type)));
        return false;
    }
    if (!Wire::checkText(name, &error)) {
        warn(QStringLiteral("event type %1 cannot be carried: its name: %2").arg(int(type)).arg(error));
        return false;
    }
    // Both lists are filled before the registration, so nameOf() knows the type by the time the
    // listener can get an event of it.
    carried.append(type);
    names.append(name);
    EventHelper::GetInstance()->RegisterListener(listener, type);
    return true;
}

bool Rules::carry(const QString &name)
{
    // A name the table holds is found even where the table is full.
    int type = CorvaneEvent::getEventId(name);
    if (type == QEvent::None) {
        type = CorvaneEvent::createDynamicEvent(name);
    }
    if (type == QEvent::None) {
        warn(QStringLiteral("the name \"%1\" cannot be entered in the name table, so it is not carried").arg(name));
        return false;
    }
    return carry(QEvent::Type(type));
}

void Rules::release()
{
    EventHelper *registry = EventHelper::GetInstance();
    for (QEvent::Type type : std::as_const(carried)) {
        registry->UnregisterListener(listener, type);
    }
}

// A negative limit counts as 0. Names minted earlier stay counted: after 3 of them, a new limit of
// 5 leaves room for 2.
void Rules::setReceiving(bool any, bool mintNames, int mintLimit)
{
    anyName = any;
    mint = mintNames;
    limit = qMax(0, mintLimit);
}

QEvent::Type Rules::typeFor(const QString &name, QString *reason)
{
    // The carried types are asked first, so they are found whatever setReceiving() was told. A new
    // entry is the last resort, as it alone uses up the limit.
    const int at = names.indexOf(name);
    if (at >= 0) {
        return carried.at(at);
    }
    if (!anyName) {
        *reason = QStringLiteral("not a type this bridge carries");
        return QEvent::None;
    }
    const int type = CorvaneEvent::getEventId(name);
    if (type != QEvent::None) {
        return QEvent::Type(type);
    }
    if (!mint) {
        *reason = QStringLiteral("a name not known here");
        return QEvent::None;
    }
    if (minted >= limit) {
        *reason = QStringLiteral("a name not known here, and this bridge has entered its %1 new names").arg(limit);
        return QEvent::None;
    }
    const int created = CorvaneEvent::createDynamicEvent(name);
    if (created == QEvent::None) {
        *reason = QStringLiteral("a name not known here, and the name table is full");
        return QEvent::None;
    }
    ++minted;
    return QEvent::Type(created);
}

void Rules::refuse(Direction direction, const QString &sender, const QString &name, const QString &reason)
{
    // Counted before the report, so a callback that reads refusedCount() finds this refusal
    // included. The report is made even where the warning is held back.
    ++refused;
    if (direction == Direction::Outgoing) {
        // The process's own events: each is a fault of its own to see.
        warn(QStringLiteral("outgoing event \"%1\" refused: %2").arg(name, reason));
    } else if (mayWarn(sender)) {
        warn(QStringLiteral("incoming event \"%1\" refused: %2, from %3").arg(name, reason, sender));
    }
    report(direction, name, reason);
}

// With 25 refusals of one sender in a window, 10 are logged and 15 dropped; its next refusal after
// the window says the 15 first, then is logged as number 1 of a new window.
bool Rules::mayWarn(const QString &sender)
{
    auto budget = budgets.find(sender);
    if (budget == budgets.end()) {
        if (budgets.size() >= maxBudgets) {
            // Senders come and go: let those whose window has passed go.
            for (auto it = budgets.begin(); it != budgets.end();) {
                if (it->window.hasExpired()) {
                    sayDropped(it.key(), *it);
                    it = budgets.erase(it);
                } else {
                    ++it;
                }
            }
        }
        budget = budgets.insert(sender, Budget());
    }
    // A default QDeadlineTimer has expired already, so a new sender's window opens here, at its
    // first refusal. The dropped count is said before the reset clears it.
    if (budget->window.hasExpired()) {
        sayDropped(sender, *budget);
        *budget = Budget{QDeadlineTimer(warningWindowMs), 0, 0};
    }
    if (budget->logged < warningsPerWindow) {
        ++budget->logged;
        return true;
    }
    ++budget->dropped;
    return false;
}

// Names and values are moved out of the wire event, so the caller must not read its arguments
// afterwards. Its name is not looked at: the type given decides.
int Rules::deliver(QEvent::Type type, Wire::Event &&wire)
{
    QList<CorvaneEventArg> arguments;
    arguments.reserve(wire.arguments.size());
    for (Wire::Argument &argument : wire.arguments) {
        arguments.append(CorvaneEventArg(std::move(argument.name), std::move(argument.value)));
    }
    CorvaneEvent event(type, std::move(arguments));
    // The core keeps the source for the time of the delivery, so that the
    // bridges of every library among the listeners see where it came from.
    return EventHelper::GetInstance()->Deliver(&event, listener);
}

bool Rules::sends(const QEvent *event, bool *forwarded) const
{
    QObject *source = nullptr;
    *forwarded = EventHelper::IsDelivering(event, &source);
    // An event no bridge is delivering is sent. One being delivered passes only if its source has
    // the class set by forwardFrom() and a true "forwarding" property; a source without that
    // property counts as false. *forwarded is true even where the answer is no.
    return !*forwarded
        || (forwardsFrom && source && source->inherits(forwardsFrom) && source->property("forwarding").toBool());
}
} // namespace Transport
