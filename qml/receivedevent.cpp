/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "receivedevent.h"

#include "values.h"

#include <CorvaneEvent>

#include <QJSEngine>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>

// The listener's engine: this object is known to it only once JavaScript
// has been handed it.
static QJSEngine *engineOf(const QObject *event)
{
    QJSEngine *engine = qjsEngine(event);
    return engine || !event->parent() ? engine : qjsEngine(event->parent());
}

int QmlReceivedEvent::type() const
{
    return m_reading.event ? int(m_reading.event->type()) : 0;
}

QString QmlReceivedEvent::name() const
{
    return m_reading.event ? CorvaneEvent::getEventName(m_reading.event->type()) : QString();
}

int QmlReceivedEvent::count() const
{
    return m_reading.event ? int(std::distance(m_reading.event->begin(), m_reading.event->end())) : 0;
}

// A JavaScript array rather than a QVariantList, which Qt 6 would hand out
// as a reference to this property, read again (and empty) after the handler.
// Made once per handler.
QJSValue QmlReceivedEvent::arguments() const
{
    QJSEngine *engine = engineOf(this);
    if (!engine || !m_reading.arguments.isUndefined()) {
        return m_reading.arguments;
    }
    QJSValue list = engine->newArray(quint32(count()));
    if (m_reading.event) {
        quint32 index = 0;
        for (const CorvaneEventArg &argument : *m_reading.event) {
            QJSValue entry = engine->newObject();
            entry.setProperty(QStringLiteral("name"), argument.getName());
            entry.setProperty(QStringLiteral("value"), qmlScriptValue(engine, qmlArgumentValue(argument.getData())));
            list.setProperty(index++, entry);
        }
    }
    m_reading.arguments = list;
    return list;
}

namespace
{
int typeOf(const CorvaneEventArg &argument)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return argument.getMetaType().id();
#else
    return int(argument.getType());
#endif
}

template<typename T>
bool sameValue(const CorvaneEventArg &a, const CorvaneEventArg &b)
{
    return *a.getIf<T>() == *b.getIf<T>();
}

// The types whose values are compared below. The cache keeps only events
// of these: it outlives any plugin that could define another type.
bool isComparedByValue(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

// Compared in line, as CorvaneEvent::findArgument() compares names.
bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0;
}

// Whether two arguments of plain types are the same to QML: of the same
// name and type, and equal. Read in place, without copying either value.
bool samePlain(const CorvaneEventArg &a, const CorvaneEventArg &b)
{
    const int type = typeOf(a);
    if (type != typeOf(b) || !sameText(a.getName(), b.getName())) {
        return false;
    }
    switch (type) {
    case QMetaType::Int:
        return sameValue<int>(a, b);
    case QMetaType::UInt:
        return sameValue<uint>(a, b);
    case QMetaType::LongLong:
        return sameValue<qlonglong>(a, b);
    case QMetaType::Bool:
        return sameValue<bool>(a, b);
    case QMetaType::Double:
        return sameValue<double>(a, b);
    default:
        return sameText(*a.getIf<QString>(), *b.getIf<QString>());
    }
}

// The values by name of the event last read in this thread, and the
// arguments they were made from, when all of those are of plain types. An
// event goes to its listeners one after another, and each asks for the same
// values: they are made once, and made again whenever an event differs in
// any argument from the one they were made from (an event's address says
// nothing: the next one may take the place of the last).
struct ValuesCache {
    QList<CorvaneEventArg> arguments;
    QVariantMap values;
    // The names seen, each a text of the cache's own; the same few names
    // come again and again.
    QSet<QString> names;

    // A copy of name whose text is the cache's own.
    QString ownName(const QString &name)
    {
        auto known = names.constFind(name);
        if (known == names.cend()) {
            known = names.insert(QString(name.constData(), name.size()));
        }
        return *known;
    }

    bool holds(const CorvaneEvent &event) const
    {
        auto cached = arguments.cbegin();
        for (const CorvaneEventArg &argument : event) {
            if (cached == arguments.cend() || !samePlain(*cached, argument)) {
                return false;
            }
            ++cached;
        }
        return cached == arguments.cend();
    }
};

// For each name, the value of the first argument of that name.
QVariantMap valuesByName(QList<CorvaneEventArg>::const_iterator begin, QList<CorvaneEventArg>::const_iterator end)
{
    QVariantMap values;
    // Backwards, so that the first argument of a name is the one kept.
    while (end != begin) {
        --end;
        const QString name = end->getName();
        // An object cannot hold "__proto__" as a value; argument() reads it.
        if (name != QLatin1String("__proto__")) {
            values.insert(name, qmlArgumentValue(end->getData()));
        }
    }
    return values;
}

// One per thread, each engine's thread having its own listeners.
ValuesCache &valuesCache()
{
    thread_local ValuesCache cache;
    return cache;
}
} // namespace

// The values by name, made once for all the listeners of an event where
// the cache can hold them.
static QVariantMap valuesOf(const CorvaneEvent &event)
{
    ValuesCache &cache = valuesCache();
    if (cache.holds(event)) {
        return cache.values;
    }
    cache.arguments.clear();
    cache.values.clear();
    if (!std::all_of(event.begin(), event.end(), [](const CorvaneEventArg &argument) {
            return isComparedByValue(typeOf(argument));
        })) {
        return valuesByName(event.begin(), event.end());
    }
    // The cache keeps texts of its own: a name or a text may be a literal of
    // a plugin that is unloaded before the next event comes.
    if (cache.names.size() > 256) {
        cache.names.clear();
    }
    for (const CorvaneEventArg &argument : event) {
        const QString *text = argument.getIf<QString>();
        cache.arguments.append(CorvaneEventArg(cache.ownName(argument.getName()),
                                               text ? QVariant(QString(text->constData(), text->size())) : argument.getData()));
    }
    cache.values = valuesByName(cache.arguments.cbegin(), cache.arguments.cend());
    return cache.values;
}

// Whether the engine turns a QVariantMap into a plain object of its own, as
// Qt 5.15 and the Qt 6 of Debian 12 and 13 do, and faster than building one
// property by property; later Qt (6.11) makes a reference object instead.
// The answer is Qt's, the same for every engine of the process.
static bool convertsMapsToPlainObjects(QJSEngine *engine)
{
    static const bool plain = [engine] {
        const QJSValue converted = engine->toScriptValue(QVariantMap{{QStringLiteral("k"), 1}});
        return converted.prototype().strictlyEquals(engine->newObject().prototype());
    }();
    return plain;
}

// A plain object of the handler's own, whatever Qt would make of a
// QVariantMap.
QJSValue QmlReceivedEvent::values() const
{
    QJSEngine *engine = engineOf(this);
    if (!engine) {
        return QJSValue();
    }
    const QVariantMap values = m_reading.event ? valuesOf(*m_reading.event) : QVariantMap();
    return convertsMapsToPlainObjects(engine) ? engine->toScriptValue(values) : qmlScriptValue(engine, values);
}

QJSValue QmlReceivedEvent::argument(const QString &name) const
{
    const CorvaneEventArg *argument = m_reading.event ? m_reading.event->findArgument(name) : nullptr;
    QJSEngine *engine = engineOf(this);
    return argument && engine ? qmlScriptValue(engine, qmlArgumentValue(argument->getData())) : QJSValue();
}

bool QmlReceivedEvent::contains(const QString &name) const
{
    return m_reading.event && m_reading.event->findArgument(name);
}

QmlReceivedEvent::Reading QmlReceivedEvent::exchange(Reading next)
{
    std::swap(m_reading, next);
    return next;
}
