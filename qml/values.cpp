/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "values.h"

#include <CorvaneEvent>

#include <QJSValueIterator>
#include <QQmlEngine>

#include <cmath>

namespace
{
// More arrays and objects inside one another than this, a value is taken
// for one that contains itself.
constexpr int maxDepth = 64;

// An object that stands for a Qt value (a QObject, a QVariant, a date, a
// regular expression, a meta-object), which Qt converts, rather than a
// plain JavaScript object.
bool isQtValue(const QJSValue &value)
{
    // Qt 6.8 deprecates isVariant() for what its answer may surprise with;
    // it still tells a QVariant that the engine holds as it is.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const bool variant = value.isVariant();
    QT_WARNING_POP
    return variant || value.isQObject() || value.isDate() || value.isRegExp() || value.isQMetaObject();
}

// Declared ahead because it and propertiesToMap() call each other, one level of nesting at a time.
bool toVariant(const QJSValue &value, int depth, QVariant *out, QmlInputError *error);

// depth: the arrays and objects that hold value.
bool propertiesToMap(const QJSValue &object, int depth, QVariantMap *out, QmlInputError *error)
{
    QJSValueIterator it(object);
    while (it.hasNext()) {
        it.next();
        QVariant member;
        if (!toVariant(it.value(), depth + 1, &member, error)) {
            // Each level puts its own place in front as the failure travels outwards, giving for
            // instance: property "a": element 2: undefined cannot be an argument's value. Both
            // texts go into one arg() call, so a "%2" within a property's name is not taken for a
            // placeholder.
            error->message = QStringLiteral("property \"%1\": %2").arg(it.name(), error->message);
            return false;
        }
        out->insert(it.name(), member);
    }
    return true;
}

bool toVariant(const QJSValue &value, int depth, QVariant *out, QmlInputError *error)
{
    const bool container = value.isArray() || (value.isObject() && !value.isCallable() && !isQtValue(value));
    // The outermost value has depth 0, so 64 containers inside one another (depths 0 to 63) pass
    // and the 65th is refused. A plain value at depth 64 is still read. This is also what ends the
    // recursion for an object that holds itself.
    if (container && depth >= maxDepth) {
        *error = QmlInputError{QJSValue::RangeError, QStringLiteral("the value is nested more than %1 levels deep, or contains itself").arg(maxDepth)};
        return false;
    }
    if (value.isUndefined()) {
        *error = QmlInputError{QJSValue::TypeError, QStringLiteral("undefined cannot be an argument's value")};
        return false;
    }
    // Must come before the isObject() branch: a function is an object too, and would otherwise be
    // read as a map of its properties.
    if (value.isCallable()) {
        *error = QmlInputError{QJSValue::TypeError, QStringLiteral("a function cannot be an argument's value")};
        return false;
    }
    if (value.isArray()) {
        const int length = value.property(QStringLiteral("length")).toInt();
        QVariantList list;
        list.reserve(length);
        for (int i = 0; i < length; ++i) {
            QVariant element;
            // A hole in the array reads as undefined and so fails the whole value: [1,,3] stops at
            // element 1.
            if (!toVariant(value.property(quint32(i)), depth + 1, &element, error)) {
                error->message = QStringLiteral("element %1: %2").arg(i).arg(error->message);
                return false;
            }
            list.append(element);
        }
        *out = list;
        return true;
    }
    // Only plain objects are taken apart here. Qt values and primitives go on to toVariant()
    // below.
    if (value.isObject() && !isQtValue(value)) {
        QVariantMap map;
        if (!propertiesToMap(value, depth, &map, error)) {
            return false;
        }
        *out = map;
        return true;
    }
    *out = value.toVariant();
    // Events.typedValue() hands JavaScript a QmlTypedValue, which keeps the C++ type that a plain
    // number would lose. It is unwrapped here at whatever depth it stands, so the event carries
    // the bare uint or qlonglong and not the wrapper.
    if (out->userType() == qMetaTypeId<QmlTypedValue>()) {
        *out = out->value<QmlTypedValue>().value;
    }
    return true;
}

// Whether JavaScript handed a number where an event type is given: then it
// must be a whole number in Qt's user range; otherwise it is a name.
bool isNumberForAType(const QVariant &value)
{
    // The engine may hand over a number as an int or as a double, so all numeric types count. A
    // bool is not among them: true is neither a number nor a name, and is refused as a TypeError.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
} // namespace

// Returns the type's number, or 0 with *error filled in. 0 is free to mean failure because it lies
// below QEvent::User. A number is only checked against the range, not looked up in the name table.
int qmlEventType(const QVariant &type, bool create, QmlInputError *error)
{
    if (isNumberForAType(type)) {
        const double number = type.toDouble();
        // NaN differs from itself and fails the first test; the infinities fail the range tests.
        // Checking the double before the cast matters, since converting one that int cannot hold
        // is undefined behaviour.
        if (std::floor(number) != number || number < int(QEvent::User) || number > int(QEvent::MaxUser)) {
            *error = QmlInputError{QJSValue::RangeError,
                                QStringLiteral("event type %1 is not a whole number in Qt's user range, %2 to %3")
                                    .arg(number)
                                    .arg(int(QEvent::User))
                                    .arg(int(QEvent::MaxUser))};
            return 0;
        }
        return int(number);
    }
    if (type.userType() != QMetaType::QString) {
        // An invalid QVariant, which is what undefined becomes, has no type to name.
        const QString given = type.isValid() ? QString::fromLatin1(type.typeName()) : QStringLiteral("nothing");
        *error = QmlInputError{QJSValue::TypeError, QStringLiteral("an event type is a number or a name, not %1").arg(given)};
        return 0;
    }
    const QString name = type.toString();
    int id = CorvaneEvent::getEventId(name);
    // Creation is tried only after the lookup has failed, so a known name keeps its number
    // whatever create says.
    if (id == 0 && create) {
        id = CorvaneEvent::createDynamicEvent(name);
        if (id == 0) {
            *error = QmlInputError{QJSValue::RangeError, QStringLiteral("no event type for \"%1\": the name table is full, or Qt has no event type left").arg(name)};
        }
    } else if (id == 0) {
        *error = QmlInputError{QJSValue::ReferenceError, QStringLiteral("unknown event name \"%1\"").arg(name)};
    }
    return id;
}

// Reads either form of arguments into *out. On failure *out is left as it was, because the list is
// gathered in read and handed over only at the end.
bool qmlEventArguments(const QJSValue &arguments, QList<CorvaneEventArg> *out, QmlInputError *error)
{
    QList<CorvaneEventArg> read;
    // Leaving the arguments out, or passing null, is valid and means an event without any.
    if (arguments.isUndefined() || arguments.isNull()) {
        out->clear();
        return true;
    }
    // The array form, such as [["x", 1], ["x", 2]], keeps the order and can repeat a name, which
    // an object cannot. It is tested first because an array is an object as well.
    if (arguments.isArray()) {
        const int length = arguments.property(QStringLiteral("length")).toInt();
        read.reserve(length);
        for (int i = 0; i < length; ++i) {
            const QJSValue pair = arguments.property(quint32(i));
            // A flat ["x", 1] is caught here: its element 0 is a string and not a pair.
            if (!pair.isArray() || pair.property(QStringLiteral("length")).toInt() != 2) {
                *error = QmlInputError{QJSValue::TypeError, QStringLiteral("argument %1 is not a [name, value] pair").arg(i)};
                return false;
            }
            const QJSValue name = pair.property(0);
            if (!name.isString()) {
                *error = QmlInputError{QJSValue::TypeError, QStringLiteral("argument %1: the name is not a string").arg(i)};
                return false;
            }
            QVariant value;
            // Depth starts at 0 for each value, so the outer array and the pair do not count
            // towards maxDepth.
            if (!toVariant(pair.property(1), 0, &value, error)) {
                error->message = QStringLiteral("argument %1 (\"%2\"): %3").arg(i).arg(name.toString(), error->message);
                return false;
            }
            read.append(CorvaneEventArg(name.toString(), value));
        }
    } else if (arguments.isObject() && !arguments.isCallable() && !isQtValue(arguments)) {
        QJSValueIterator it(arguments);
        while (it.hasNext()) {
            it.next();
            QVariant value;
            if (!toVariant(it.value(), 0, &value, error)) {
                error->message = QStringLiteral("argument \"%1\": %2").arg(it.name(), error->message);
                return false;
            }
            read.append(CorvaneEventArg(it.name(), value));
        }
    } else {
        *error = QmlInputError{QJSValue::TypeError, QStringLiteral("the arguments are an array of [name, value] pairs or an object")};
        return false;
    }
    *out = read;
    return true;
}

// Turns an event's value into one the engine can present, leaving the event's own untouched: lists
// and maps are rebuilt from copies, so that an object or a foreign type deep inside is treated
// like one at the top. qmlScriptValue() then makes the JavaScript value from the result.
QVariant qmlArgumentValue(const QVariant &value)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QMetaType type = value.metaType();
    const int id = type.id();
    const QMetaType::TypeFlags flags = type.flags();
    const char *typeName = type.name();
#else
    const int id = value.userType();
    const QMetaType::TypeFlags flags = QMetaType::typeFlags(id);
    const char *typeName = value.typeName();
#endif
    if (id == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant &element : list) {
            element = qmlArgumentValue(element);
        }
        return list;
    }
    if (id == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (QVariant &member : map) {
            member = qmlArgumentValue(member);
        }
        return map;
    }
    if (flags & QMetaType::PointerToQObject) {
        // The engine takes over a parentless object handed to it whose
        // ownership nobody set: say that C++ keeps what it owns.
        QObject *object = value.value<QObject *>();
        // objectOwnership() also answers CppOwnership for an object nobody has decided about, so
        // setting the same value is not idle: it makes the choice explicit. An object that already
        // belongs to JavaScript is left so, and a null pointer passes through.
        if (object && QQmlEngine::objectOwnership(object) == QQmlEngine::CppOwnership) {
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        }
        return value;
    }
    // These go to the engine as they are. An invalid value has id 0 and leaves here too, so the
    // conversions below see only registered types.
    if (id < QMetaType::User || id == qMetaTypeId<QJSValue>() || (flags & (QMetaType::IsGadget | QMetaType::IsEnumeration))) {
        return value;
    }
    // A container of a type of the program's own: its elements, one by one.
    if (value.canConvert<QVariantList>()) {
        // The recursion enters the QVariantList branch above, which treats each element in turn: a
        // QList<int> becomes a list of ints.
        return qmlArgumentValue(value.value<QVariantList>());
    }
    if (value.canConvert<QVariantMap>()) {
        return qmlArgumentValue(value.value<QVariantMap>());
    }
    // A readable text takes the place of a value that cannot be shown, so one such argument does
    // not cost the handler the others.
    return QStringLiteral("<unconvertible: %1>").arg(QString::fromLatin1(typeName));
}

// Builds arrays and objects element by element, so the result is the receiver's own and no
// reference to a C++ container. No depth limit is needed: a QVariant holds its elements by value
// and cannot contain itself.
QJSValue qmlScriptValue(QJSEngine *engine, const QVariant &value)
{
    const int id = value.userType();
    if (id == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        QJSValue array = engine->newArray(quint32(list.size()));
        quint32 index = 0;
        for (const QVariant &element : list) {
            array.setProperty(index++, qmlScriptValue(engine, element));
        }
        return array;
    }
    if (id == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QJSValue object = engine->newObject();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Setting this key on an object would change its prototype instead of adding a
            // property.
            if (it.key() != QLatin1String("__proto__")) {
                object.setProperty(it.key(), qmlScriptValue(engine, it.value()));
            }
        }
        return object;
    }
    return engine->toScriptValue(value);
}

QVariant qmlTypedValue(const QString &typeName, const QJSValue &number, QmlInputError *error)
{
    // Nothing is coerced: the string "5" is refused like any other non-number.
    if (!number.isNumber()) {
        *error = QmlInputError{QJSValue::TypeError, QStringLiteral("a typed value is made from a number")};
        return QVariant();
    }
    const double given = number.toNumber();
    // A double needs no range check; NaN and the infinities are valid values of it.
    if (typeName == QLatin1String("double")) {
        return QVariant::fromValue(QmlTypedValue{given});
    }
    // Each integer type's range, its bounds as doubles (powers of two, exact).
    const struct {
        const char *name;
        double low;
        // The first value past the range, not the last within it: 2^63 - 1 has no exact double,
        // while 2^63 has.
        double end;
        // Called only once the range is checked, as the casts are undefined for a double outside
        // the type.
        QVariant (*make)(double);
    } integers[] = {
        {"int", -0x1p31, 0x1p31, [](double d) { return QVariant(int(d)); }},
        {"uint", 0, 0x1p32, [](double d) { return QVariant(uint(d)); }},
        {"qlonglong", -0x1p63, 0x1p63, [](double d) { return QVariant(qlonglong(d)); }},
        {"qulonglong", 0, 0x1p64, [](double d) { return QVariant(qulonglong(d)); }},
    };
    for (const auto &integer : integers) {
        if (typeName != QLatin1String(integer.name)) {
            continue;
        }
        // For "uint", 4294967295 passes, 4294967296 equals end and is refused, and 1.5 differs
        // from its floor. NaN fails the first test.
        if (std::floor(given) != given || given < integer.low || given >= integer.end) {
            *error = QmlInputError{QJSValue::RangeError, QStringLiteral("%1 is not a value of %2").arg(given).arg(typeName)};
            return QVariant();
        }
        return QVariant::fromValue(QmlTypedValue{integer.make(given)});
    }
    *error = QmlInputError{QJSValue::TypeError,
                           QStringLiteral("\"%1\" is not a type to make a value of: int, uint, qlonglong, qulonglong or double").arg(typeName)};
    return QVariant();
}
