/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_TEST_PEER_H
#define CORVANEEVENT_TEST_PEER_H

// What the plugins of tst_plugins share with the test: a user type, and a
// peer that builds events and reads those another peer built. Every library
// that includes this is built with hidden visibility, so each has its own
// copy of the types' inline code, and on Qt 6 its own QMetaTypeInterface of
// each user type, as a runtime's plugins have.

#include <CorvaneEvent>

#include <QStringList>
#include <QtPlugin>

#include <cstring>

// Small enough for the variant to keep it in itself.
struct Reading {
    int value = 0;
};
Q_DECLARE_METATYPE(Reading)

// Too large for that: the variant keeps it apart.
struct Trace {
    int value = 0;
    char samples[60] = {};
};
Q_DECLARE_METATYPE(Trace)

class CorvanePeer
{
public:
    virtual ~CorvanePeer() = default;
    // The library's name, which goes into every text it writes.
    virtual QString name() const = 0;
    // An event built here, owned by the caller.
    virtual CorvaneEvent *makeEvent() const = 0;
    // What did not read as makeEvent() wrote it, with the calls that failed;
    // empty when everything did.
    virtual QStringList readEvent(const CorvaneEvent &event) const = 0;
};

#define CorvanePeer_iid "org.corvaneevent.test.CorvanePeer/1.0"
Q_DECLARE_INTERFACE(CorvanePeer, CorvanePeer_iid)

// The peer's code, compiled into each library that includes this.
namespace
{
class PeerCode : public CorvanePeer
{
public:
    explicit PeerCode(QString name)
        : m_name(std::move(name))
    {
    }

    QString name() const override
    {
        return m_name;
    }

    CorvaneEvent *makeEvent() const override
    {
        Trace trace;
        trace.value = 9;
        std::strcpy(trace.samples, "samples");
        return new CorvaneEvent(QEvent::User,
            {CorvaneEventArg(QStringLiteral("reading"), QVariant::fromValue(Reading{7})), CorvaneEventArg(QStringLiteral("trace"), QVariant::fromValue(trace)),
                CorvaneEventArg(QStringLiteral("text"), QStringLiteral("from ") + m_name),
                CorvaneEventArg(QStringLiteral("list"), QVariantList{1, QStringLiteral("two")}),
                CorvaneEventArg(QStringLiteral("names"), QStringList{m_name, QStringLiteral("b")})});
    }

    QStringList readEvent(const CorvaneEvent &event) const override
    {
        QStringList failed;
        const auto check = [&](bool ok, const char *what) {
            if (!ok) {
                failed << QLatin1String(what);
            }
        };
        const CorvaneEventArg *reading = event.findArgument(u"reading");
        const CorvaneEventArg *trace = event.findArgument(u"trace");
        const CorvaneEventArg *text = event.findArgument(u"text");
        const CorvaneEventArg *list = event.findArgument(u"list");
        const CorvaneEventArg *names = event.findArgument(u"names");
        if (!reading || !trace || !text || !list || !names) {
            return {QStringLiteral("an argument is missing")};
        }
        check(reading->getIf<Reading>() && reading->getIf<Reading>()->value == 7, "getIf<Reading>");
        check(reading->value<Reading>().value == 7, "value<Reading>");
        check(reading->getData().value<Reading>().value == 7, "getData().value<Reading>");
        check(reading->getIf<Trace>() == nullptr, "getIf<Trace> of a Reading");
        check(trace->getIf<Trace>() && trace->getIf<Trace>()->value == 9 && QLatin1String(trace->getIf<Trace>()->samples) == QLatin1String("samples"),
            "getIf<Trace>");
        check(trace->value<Trace>().value == 9, "value<Trace>");
        check(trace->getIf<Reading>() == nullptr, "getIf<Reading> of a Trace");
        check(text->getIf<QString>() && text->getIf<QString>()->startsWith(QLatin1String("from ")), "getIf<QString>");
        check(text->value<QString>() == *text->getIf<QString>() && text->getData().toString() == text->value<QString>(), "value<QString>");
        check(text->getIf<Reading>() == nullptr && text->value<Reading>().value == 0, "a QString as a Reading");
        const QVariantList expected{1, QStringLiteral("two")};
        check(list->getIf<QVariantList>() && *list->getIf<QVariantList>() == expected, "getIf<QVariantList>");
        check(list->value<QVariantList>() == expected && list->getData().toList() == expected, "value<QVariantList>");
        check(names->getIf<QStringList>() && names->getIf<QStringList>()->size() == 2, "getIf<QStringList>");
        check(names->value<QStringList>() == names->getData().toStringList(), "value<QStringList>");
        return failed;
    }

private:
    QString m_name;
};
} // namespace

#endif
