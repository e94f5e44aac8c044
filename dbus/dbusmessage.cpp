/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "dbusmessage_p.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDate>
#include <QDateTime>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTime>

// The D-Bus forms of the wire's lists, maps and QtCore value types, each a
// type of its own so that QtDBus writes it with its fixed signature.
struct DBusList {
    QVariantList values;
};
struct DBusMap {
    QVariantMap values;
};
// Goes out as (sv), the type's name beside its value, because the D-Bus form alone is ambiguous:
// QtDBus writes both QPoint and QSize as (ii), and both QTime and QRect as (iiii).
struct DBusTagged {
    QString type;
    QVariant value;
};
Q_DECLARE_METATYPE(Wire::Argument)
Q_DECLARE_METATYPE(DBusList)
Q_DECLARE_METATYPE(DBusMap)
Q_DECLARE_METATYPE(DBusTagged)

namespace DBusWire
{
const QString interface = QStringLiteral("org.corvaneevent.Bridge1");
const QString member = QStringLiteral("Event");
const QString path = QStringLiteral("/org/corvaneevent/Bridge");
// The event's name, then an array of (name, value) structures. It has to match what toMessage()
// appends and what the writer of Wire::Argument emits, since fromMessage() refuses any other
// signature before it reads anything.
const QString signature = QStringLiteral("sa(sv)");
} // namespace DBusWire

namespace
{
// A wire value as QtDBus is to write it: lists, maps and QtCore value types
// in the types above, the rest as they are.
QDBusVariant dbusForm(const QVariant &value)
{
    if (Wire::isValueType(value.userType())) {
        return QDBusVariant(QVariant::fromValue(DBusTagged{QString::fromLatin1(value.typeName()), value}));
    }
    switch (value.userType()) {
    case QMetaType::QVariantList:
        return QDBusVariant(QVariant::fromValue(DBusList{value.toList()}));
    case QMetaType::QVariantMap:
        return QDBusVariant(QVariant::fromValue(DBusMap{value.toMap()}));
    default:
        return QDBusVariant(value);
    }
}
} // namespace

// Writes one (sv) of the message's argument array; the name stays a plain string and only the
// value goes through dbusForm().
QDBusArgument &operator<<(QDBusArgument &out, const Wire::Argument &argument)
{
    out.beginStructure();
    out << argument.name << dbusForm(argument.value);
    out.endStructure();
    return out;
}

QDBusArgument &operator<<(QDBusArgument &out, const DBusList &list)
{
    // The element type is stated up front, so an empty list still has the signature av, which
    // fromContainer() looks for.
    out.beginArray(qMetaTypeId<QDBusVariant>());
    for (const QVariant &value : list.values) {
        // A nested list or map becomes a DBusList or DBusMap in its own variant, so QtDBus comes
        // back to these writers for each level.
        out << dbusForm(value);
    }
    out.endArray();
    return out;
}

QDBusArgument &operator<<(QDBusArgument &out, const DBusMap &map)
{
    out.beginMap(QMetaType::QString, qMetaTypeId<QDBusVariant>());
    for (auto it = map.values.cbegin(); it != map.values.cend(); ++it) {
        out.beginMapEntry();
        out << it.key() << dbusForm(it.value());
        out.endMapEntry();
    }
    out.endMap();
    return out;
}

QDBusArgument &operator<<(QDBusArgument &out, const DBusTagged &tagged)
{
    out.beginStructure();
    // The value is wrapped directly, not through dbusForm(), which would tag it again and never
    // come to an end.
    out << tagged.type << QDBusVariant(tagged.value);
    out.endStructure();
    return out;
}

// QtDBus asks for readers too; messages are read by fromMessage(), which
// checks what it reads, so these read only what the writers above wrote.
// They return their argument, as QtDBus's readers must.
const QDBusArgument &operator>>(const QDBusArgument &in, Wire::Argument &argument)
{
    QDBusVariant value;
    in.beginStructure();
    in >> argument.name >> value;
    in.endStructure();
    argument.value = value.variant();
    return in; // NOLINT(bugprone-return-const-ref-from-parameter)
}

const QDBusArgument &operator>>(const QDBusArgument &in, DBusList &list)
{
    in >> list.values;
    return in; // NOLINT(bugprone-return-const-ref-from-parameter)
}

const QDBusArgument &operator>>(const QDBusArgument &in, DBusMap &map)
{
    in >> map.values;
    return in; // NOLINT(bugprone-return-const-ref-from-parameter)
}

const QDBusArgument &operator>>(const QDBusArgument &in, DBusTagged &tagged)
{
    QDBusVariant value;
    in.beginStructure();
    in >> tagged.type >> value;
    in.endStructure();
    tagged.value = value.variant();
    return in; // NOLINT(bugprone-return-const-ref-from-parameter)
}

namespace
{
// Declared ahead because it and fromContainer() call each other, once for each level of nesting.
bool fromDBus(const QVariant &in, int depth, int *values, QVariant *out, QString *error);

// Reads a payload as T only if it is still marshalled and its signature is exactly the one QtDBus
// has for T. With T as QPoint, (ii) is read while (iiii) or a plain string gives false and leaves
// out untouched.
template<typename T>
bool readTagged(const QVariant &payload, QVariant *out)
{
    if (payload.userType() != qMetaTypeId<QDBusArgument>()) {
        return false;
    }
    const auto argument = payload.value<QDBusArgument>();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const char *expected = QDBusMetaType::typeToSignature(QMetaType::fromType<T>());
#else
    const char *expected = QDBusMetaType::typeToSignature(qMetaTypeId<T>());
#endif
    if (argument.currentSignature() != QLatin1String(expected)) {
        return false;
    }
    T value;
    argument >> value;
    *out = QVariant::fromValue(value);
    return true;
}

// The sender's type name only selects a row of the table; the reader there still checks the
// payload's form. An unknown name and a known name with the wrong form get different errors.
bool fromTagged(const QString &type, const QVariant &payload, QVariant *out, QString *error)
{
    using Reader = bool (*)(const QVariant &, QVariant *);
    static const struct {
        QLatin1String type;
        Reader read;
    } readers[] = {
        {QLatin1String("QDate"), readTagged<QDate>},       {QLatin1String("QTime"), readTagged<QTime>},
        {QLatin1String("QDateTime"), readTagged<QDateTime>}, {QLatin1String("QPoint"), readTagged<QPoint>},
        {QLatin1String("QPointF"), readTagged<QPointF>},   {QLatin1String("QSize"), readTagged<QSize>},
        {QLatin1String("QSizeF"), readTagged<QSizeF>},     {QLatin1String("QRect"), readTagged<QRect>},
        {QLatin1String("QRectF"), readTagged<QRectF>},     {QLatin1String("QLine"), readTagged<QLine>},
        {QLatin1String("QLineF"), readTagged<QLineF>},
    };
    for (const auto &reader : readers) {
        if (type == reader.type) {
            if (reader.read(payload, out)) {
                return true;
            }
            *error = QStringLiteral("a %1 not in the form QtDBus writes it").arg(type);
            return false;
        }
    }
    *error = QStringLiteral("a value of the unknown type \"%1\"").arg(type);
    return false;
}

// Takes what QtDBus left marshalled inside a variant and picks the reading by signature: av is a
// list, a{sv} a map, (sv) a tagged value type. Any other container is refused with its signature
// in the error.
bool fromContainer(const QDBusArgument &in, int depth, int *values, QVariant *out, QString *error)
{
    const QString signature = in.currentSignature();
    if (signature == QLatin1String("av")) {
        // Checked before beginArray(), so this return leaves no array open.
        if (!Wire::checkDepth(depth, error)) {
            return false;
        }
        // Every begin has its end, also where reading stops early: QtDBus
        // frees what it read with only there.
        QVariantList list;
        bool ok = true;
        in.beginArray();
        while (ok && !in.atEnd()) {
            QDBusVariant element;
            in >> element;
            QVariant value;
            ok = fromDBus(element.variant(), depth + 1, values, &value, error);
            // A failed element is appended too, but ok then ends the loop and the false result
            // tells the caller to drop the list.
            list.append(value);
        }
        in.endArray();
        *out = list;
        return ok;
    }
    if (signature == QLatin1String("a{sv}")) {
        if (!Wire::checkDepth(depth, error)) {
            return false;
        }
        QVariantMap map;
        bool ok = true;
        in.beginMap();
        while (ok && !in.atEnd()) {
            QString key;
            QDBusVariant element;
            in.beginMapEntry();
            in >> key >> element;
            // The entry is closed before its value is converted, so a failure in fromDBus() cannot
            // leave it open.
            in.endMapEntry();
            QVariant value;
            ok = fromDBus(element.variant(), depth + 1, values, &value, error);
            if (ok && map.contains(key)) {
                // A QVariantMap would keep one of them: not the map sent.
                *error = QStringLiteral("a map with the key \"%1\" more than once").arg(key);
                ok = false;
            }
            map.insert(key, value);
        }
        in.endMap();
        *out = map;
        return ok;
    }
    // No depth check here: a tagged value holds no further wire values, and fromTagged() does not
    // recurse.
    if (signature == QLatin1String("(sv)")) {
        QString type;
        QDBusVariant payload;
        in.beginStructure();
        in >> type >> payload;
        in.endStructure();
        return fromTagged(type, payload.variant(), out, error);
    }
    *error = QStringLiteral("a value of the D-Bus type \"%1\"").arg(signature);
    return false;
}

// Converts one value and, through fromContainer(), all it holds. The counter is shared by the
// whole message: a list of three ints is counted as four, one for the list and one for each int.
// On false, out may already be set and must not be used.
bool fromDBus(const QVariant &in, int depth, int *values, QVariant *out, QString *error)
{
    if (!Wire::countValues(values, 1, error)) {
        return false;
    }
    const int type = in.userType();
    if (Wire::crossesAsItIs(type) || type == QMetaType::QString) {
        *out = in;
        return true;
    }
    if (type == QMetaType::QStringList) {
        *out = in;
        // The strings never pass through fromDBus() one by one, so they are counted here, on top
        // of the one for the list.
        return Wire::countValues(values, in.toStringList().size(), error);
    }
    if (type == qMetaTypeId<QDBusArgument>()) {
        return fromContainer(in.value<QDBusArgument>(), depth, values, out, error);
    }
    *error = QStringLiteral("a value of the D-Bus type \"%1\"").arg(QLatin1String(in.typeName()));
    return false;
}
} // namespace

namespace DBusWire
{
// Has to run before a message from toMessage() is sent, as QtDBus can only marshal custom types
// that are registered.
void registerTypes()
{
    qDBusRegisterMetaType<Wire::Argument>();
    qDBusRegisterMetaType<QList<Wire::Argument>>();
    qDBusRegisterMetaType<DBusList>();
    qDBusRegisterMetaType<DBusMap>();
    qDBusRegisterMetaType<DBusTagged>();
}

QDBusMessage toMessage(const Wire::Event &event)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
    // Appends two arguments, s and a(sv). The values are only stored here; the writers above run
    // when QtDBus marshals the message.
    message << event.name << QVariant::fromValue(event.arguments);
    return message;
}

// Resets event first and fills it only at the end, so a failure leaves an empty event, not a
// partly read one.
bool fromMessage(const QDBusMessage &message, Wire::Event *event, QString *error)
{
    *event = Wire::Event();
    // This also ensures that both arguments exist and have the types that the at() calls below
    // rely on.
    if (message.signature() != signature) {
        *error = QStringLiteral("the signature \"%1\", not \"%2\"").arg(message.signature(), signature);
        return false;
    }
    const QVariantList arguments = message.arguments();
    Wire::Event read{arguments.at(0).toString(), {}};
    if (read.name.isEmpty()) {
        *error = QStringLiteral("no event name");
        return false;
    }
    const auto list = arguments.at(1).value<QDBusArgument>();
    // One counter for all arguments, so the limit on values holds for the event as a whole.
    int values = 0;
    bool ok = true;
    list.beginArray();
    while (ok && !list.atEnd()) {
        Wire::Argument argument;
        QDBusVariant value;
        list.beginStructure();
        list >> argument.name >> value;
        list.endStructure();
        ok = fromDBus(value.variant(), 1, &values, &argument.value, error);
        // The argument is not appended yet, so the size is its index from zero: a failure in the
        // third is reported as argument 2, followed by the inner error.
        if (!ok) {
            *error = QStringLiteral("argument %1 (\"%2\"): %3").arg(read.arguments.size()).arg(argument.name, *error);
        }
        read.arguments.append(argument);
    }
    list.endArray();
    if (ok) {
        *event = std::move(read);
    }
    return ok;
}
} // namespace DBusWire
