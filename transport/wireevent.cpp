/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "wireevent_p.h"

#include <CorvaneEvent>

#include <QDate>
#include <QDateTime>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

namespace Wire
{
// Turns an event into its name and a list of arguments that can cross between processes, or says
// why it cannot. fromEvent() sends each argument's value through crossing(), which passes it on,
// converts it to a wider type or refuses it, and calls itself for what lists and maps hold. One
// count of values runs through the whole event, while the depth is that of the nesting at hand. A
// failure leaves its reason in *error and gives up the whole event, so no part of it crosses
// alone.
bool checkText(const QString &text, QString *error)
{
    if (text.contains(QChar(0))) {
        *error = QStringLiteral("text with a NUL character cannot cross");
        return false;
    }
    if (!text.isValidUtf16()) {
        *error = QStringLiteral("text that is not valid UTF-16 cannot cross");
        return false;
    }
    return true;
}

bool countValues(int *values, int more, QString *error)
{
    // Compared with the room left, so that a huge count cannot overflow a sum. With room for 3, a
    // request for 4 fails and leaves the count as it was.
    if (more > maxValues - *values) {
        *error = QStringLiteral("more than %1 values").arg(maxValues);
        return false;
    }
    *values += more;
    return true;
}

// Depth 1 is a list or map that is itself an argument. Only containers are checked, so plain
// values inside the deepest one allowed still pass.
bool checkDepth(int depth, QString *error)
{
    if (depth > maxDepth) {
        *error = QStringLiteral("lists or maps nested deeper than %1").arg(maxDepth);
        return false;
    }
    return true;
}

// Float, long and unsigned long are not here because crossing() converts them first.
bool crossesAsItIs(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

// QDateTime is among these, but crossing() lets it through only after a look at its time zone.
bool isValueType(int type)
{
    switch (type) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
        return true;
    default:
        return false;
    }
}

namespace
{
QString typeName(const QVariant &value)
{
    const char *name = value.typeName();
    return name ? QString::fromLatin1(name) : QStringLiteral("an invalid QVariant");
}

// The value as it crosses, or an invalid QVariant with the reason in *error.
QVariant crossing(const QVariant &value, int depth, int *values, QString *error)
{
    // Each value counts before its type is looked at, containers too: a list of three numbers
    // takes 4 places, and so does a QStringList of three texts.
    if (!countValues(values, 1, error)) {
        return {};
    }
    const int type = value.userType();
    if (crossesAsItIs(type) || (isValueType(type) && type != QMetaType::QDateTime)) {
        return value;
    }
    switch (type) {
    case QMetaType::QString:
        // An empty text is still a valid QVariant, so it is not mistaken for a refusal.
        return checkText(value.toString(), error) ? value : QVariant();
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (!countValues(values, list.size(), error)) {
            return {};
        }
        for (const QString &text : list) {
            if (!checkText(text, error)) {
                return {};
            }
        }
        return value;
    }
    case QMetaType::Float:
        return {double(value.toFloat())};
    case QMetaType::Long:
        // A long has 32 or 64 bits depending on the platform; as a qlonglong it has the same width
        // everywhere and loses nothing.
        return {qlonglong(value.value<long>())};
    case QMetaType::ULong:
        return {qulonglong(value.value<unsigned long>())};
    case QMetaType::QDateTime: {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        const Qt::TimeSpec zoneKind = value.toDateTime().timeRepresentation().timeSpec();
#else
        const Qt::TimeSpec zoneKind = value.toDateTime().timeSpec();
#endif
        if (zoneKind == Qt::LocalTime || zoneKind == Qt::UTC) {
            return value;
        }
        *error = QStringLiteral("a QDateTime with an offset from UTC or a time zone cannot cross");
        return {};
    }
    case QMetaType::QVariantList: {
        if (!checkDepth(depth, error)) {
            return {};
        }
        QVariantList list = value.toList();
        for (QVariant &element : list) {
            // Works on a copy of the list, so the event keeps its own values. An invalid element,
            // whether refused or invalid from the start, fails the whole list.
            element = crossing(element, depth + 1, values, error);
            if (!element.isValid()) {
                return {};
            }
        }
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        if (!checkDepth(depth, error)) {
            return {};
        }
        // A hash crosses as a map too, so its entries end up ordered by key. Keys are checked as
        // text but take no place in the count of values.
        QVariantMap map;
        const auto put = [&](const QString &key, const QVariant &element) {
            if (!checkText(key, error)) {
                return false;
            }
            const QVariant crossed = crossing(element, depth + 1, values, error);
            map.insert(key, crossed);
            return crossed.isValid();
        };
        if (value.userType() == QMetaType::QVariantMap) {
            const QVariantMap source = value.toMap();
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                if (!put(it.key(), it.value())) {
                    return {};
                }
            }
        } else {
            const QVariantHash source = value.toHash();
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                if (!put(it.key(), it.value())) {
                    return {};
                }
            }
        }
        return map;
    }
    default:
        *error = QStringLiteral("a value of type %1 cannot cross").arg(typeName(value));
        return {};
    }
}
} // namespace

bool fromEvent(const QEvent &event, const QString &name, Event *wire, QString *error)
{
    wire->name = name;
    wire->arguments.clear();
    // Any other QEvent crosses as its name alone, with no arguments.
    const auto *corvane = dynamic_cast<const CorvaneEvent *>(&event);
    if (!corvane) {
        return true;
    }
    // Shared by all arguments, so the limit holds for the event and not for each argument.
    int values = 0;
    for (const CorvaneEventArg &argument : *corvane) {
        QVariant value;
        if (checkText(argument.getName(), error)) {
            value = crossing(argument.getData(), 1, &values, error);
        }
        // Reached by a refused name as well as a refused value. The number in the message is the
        // count of arguments accepted so far, so the third one is called argument 2.
        if (!value.isValid()) {
            // A NUL would end the warning's text there.
            const QString name = argument.getName().replace(QChar(0), QLatin1String("\\0"));
            *error = QStringLiteral("argument %1 (\"%2\"): %3").arg(wire->arguments.size()).arg(name, *error);
            // Cleared only after the message has used the size; the caller is not left with half
            // of the arguments.
            wire->arguments.clear();
            return false;
        }
        wire->arguments.append(Argument{argument.getName(), std::move(value)});
    }
    return true;
}
} // namespace Wire
