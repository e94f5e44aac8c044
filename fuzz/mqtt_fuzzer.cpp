/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Fuzzer of the MQTT bridge's CBOR decoder, against a model. An input whose
// first byte is even is a payload as a broker would hand it over: where the
// decoder takes it, it must be one whole CBOR item as Qt's own parser reads
// it, keep to the wire's limits, and come back the same through the
// encoder; and what Qt's parser reads, written again by Qt with definite
// lengths, must be taken and read alike where it is taken. An odd first byte makes the rest a program that builds a message
// of every kind of value, nested: the encoder's payload must decode to
// exactly that message where it keeps to the limits, and be refused where
// it nests too deep, and be one whole CBOR item to Qt's own parser. Aborts
// on the first difference.

#include "cborwire_p.h"

#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
[[noreturn]] void difference(const char *what)
{
    std::fprintf(stderr, "difference from the model: %s\n", what);
    std::abort();
}

// Doubles bit for bit, so that a NaN is the same as itself.
bool sameBits(std::initializer_list<double> x, std::initializer_list<double> y)
{
    return std::memcmp(x.begin(), y.begin(), x.size() * sizeof(double)) == 0;
}

bool same(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType()) {
        return false;
    }
    switch (a.userType()) {
    case QMetaType::Double:
        return sameBits({a.toDouble()}, {b.toDouble()});
    case QMetaType::QPointF:
        return sameBits({a.toPointF().x(), a.toPointF().y()}, {b.toPointF().x(), b.toPointF().y()});
    case QMetaType::QSizeF:
        return sameBits({a.toSizeF().width(), a.toSizeF().height()}, {b.toSizeF().width(), b.toSizeF().height()});
    case QMetaType::QRectF: {
        const QRectF x = a.toRectF();
        const QRectF y = b.toRectF();
        return sameBits({x.x(), x.y(), x.width(), x.height()}, {y.x(), y.y(), y.width(), y.height()});
    }
    case QMetaType::QLineF: {
        const QLineF x = a.toLineF();
        const QLineF y = b.toLineF();
        return sameBits({x.x1(), x.y1(), x.x2(), x.y2()}, {y.x1(), y.y1(), y.x2(), y.y2()});
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return x.size() == y.size() && std::equal(x.cbegin(), x.cend(), y.cbegin(), same);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        return x.keys() == y.keys() && std::equal(x.cbegin(), x.cend(), y.cbegin(), same);
    }
    default:
        return a == b;
    }
}

bool same(const CborWire::Message &a, const CborWire::Message &b)
{
    if (a.origin != b.origin || a.hops != b.hops || a.event.name != b.event.name || a.event.arguments.size() != b.event.arguments.size()) {
        return false;
    }
    for (int i = 0; i < a.event.arguments.size(); ++i) {
        if (a.event.arguments[i].name != b.event.arguments[i].name || !same(a.event.arguments[i].value, b.event.arguments[i].value)) {
            return false;
        }
    }
    return true;
}

// The deepest list or map in @p value, counting it as 1; each value counted in *values.
int depthOf(const QVariant &value, int *values)
{
    ++*values;
    int deepest = 0;
    if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant &element : value.toList()) {
            deepest = std::max(deepest, depthOf(element, values));
        }
        return deepest + 1;
    }
    if (value.userType() == QMetaType::QVariantMap) {
        for (const QVariant &member : value.toMap()) {
            deepest = std::max(deepest, depthOf(member, values));
        }
        return deepest + 1;
    }
    if (value.userType() == QMetaType::QStringList) {
        *values += int(value.toStringList().size());
    }
    return 0;
}

bool hasNul(const QString &text)
{
    return text.contains(QChar(0));
}

// Reads the program's bytes, and zeros once they run out.
struct Bytes {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t next()
    {
        return at < size ? data[at++] : 0;
    }
    qint64 number()
    {
        qint64 n = 0;
        for (int i = 0; i < 8; ++i) {
            n = qint64(quint64(n) << 8 | next());
        }
        return n;
    }
    double real()
    {
        const qint64 bits = number();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QString text()
    {
        QString s;
        for (int length = next() % 8; length > 0; --length) {
            // Letters, and now and then a character past the BMP.
            const uint8_t b = next();
            if (b == 0xff) {
                s += QString::fromUcs4(U"\U0001F6AA");
            } else {
                s += QChar(u'a' + b % 26);
            }
        }
        return s;
    }
};

QVariant makeValue(Bytes &in, int depth)
{
    switch (in.next() % 25) {
    case 0:
        return bool(in.next() & 1);
    case 1:
        return int(in.number());
    case 2:
        return uint(in.number());
    case 3:
        return qlonglong(in.number());
    case 4:
        return qulonglong(in.number());
    case 5:
        return QVariant::fromValue(short(in.number()));
    case 6:
        return QVariant::fromValue(ushort(in.number()));
    case 7:
        return QVariant::fromValue(uchar(in.number()));
    case 8:
        return in.real();
    case 9:
        return in.text();
    case 10:
        return QByteArray(int(in.next() % 5), char(in.next()));
    case 11:
        return QStringList{in.text(), in.text()};
    case 12:
    case 13: {
        // Now and then much deeper than the limit, one list in another.
        if (depth > 20) {
            return 0;
        }
        QVariantList list;
        // Deeper down a chain, one element at most: no tree grows wide.
        for (int n = in.next() % (depth < 4 ? 3 : 2); n > 0; --n) {
            list.append(makeValue(in, depth + 1));
        }
        return list;
    }
    case 14: {
        if (depth > 20) {
            return 0;
        }
        QVariantMap map;
        for (int n = in.next() % (depth < 4 ? 3 : 2); n > 0; --n) {
            map.insert(in.text(), makeValue(in, depth + 1));
        }
        return map;
    }
    case 15:
        return QDate::fromJulianDay(in.number() % 10000000);
    case 16:
        return in.next() & 1 ? QTime() : QTime::fromMSecsSinceStartOfDay(int(quint64(in.number()) % 86400000));
    case 17:
        return QDateTime(QDate::fromJulianDay(2460000 + in.next()), QTime::fromMSecsSinceStartOfDay(int(quint64(in.number()) % 86400000))).toUTC();
    case 18:
        return QPoint(int(in.number()), int(in.number()));
    case 19:
        return QPointF(in.real(), in.real());
    case 20:
        return QSize(int(in.number()), int(in.number()));
    case 21:
        return QSizeF(in.real(), in.real());
    case 22:
        return QRect(QPoint(int(in.number()), int(in.number())), QPoint(int(in.number()), int(in.number())));
    case 23:
        return QLine(int(in.number()), int(in.number()), int(in.number()), int(in.number()));
    default:
        return QLineF(in.real(), in.real(), in.real(), in.real());
    }
}

void checkPayload(const QByteArray &payload)
{
    CborWire::Message message;
    QString error;
    // Qt's own parser, and its writer with definite lengths and whole
    // strings: where the decoder takes that form, it takes this one alike.
    QCborParserError qtParsed;
    QCborValue tree = QCborValue::fromCbor(payload, &qtParsed);
    CborWire::Message canonical;
    const bool canonicalTaken = qtParsed.error == QCborError::NoError && qtParsed.offset == payload.size()
        && CborWire::fromCbor(tree.toCbor(), &canonical, &error);
    const bool taken = CborWire::fromCbor(payload, &message, &error);
    if (canonicalTaken && (!taken || !same(message, canonical))) {
        difference("refused, or read otherwise, in one of CBOR's forms of what is taken in another");
    }
    if (!taken) {
        if (error.isEmpty() || !message.event.name.isEmpty() || !message.event.arguments.isEmpty()) {
            difference("a refusal without a reason, or with something read");
        }
        return;
    }
    QCborParserError parsed;
    QCborValue::fromCbor(payload, &parsed);
    if (parsed.error != QCborError::NoError || parsed.offset != payload.size()) {
        difference("taken, but not one whole CBOR item to Qt's parser");
    }
    int values = 0;
    for (const Wire::Argument &argument : message.event.arguments) {
        if (depthOf(argument.value, &values) > Wire::maxDepth || hasNul(argument.name)) {
            difference("taken past the limits");
        }
    }
    if (values > Wire::maxValues || hasNul(message.event.name) || message.origin.contains('\0')) {
        difference("taken past the limits");
    }
    CborWire::Message again;
    if (!CborWire::fromCbor(CborWire::toCbor(message), &again, &error) || !same(message, again)) {
        difference("not the same through the encoder");
    }
}

void checkProgram(Bytes &in)
{
    CborWire::Message message;
    message.origin = in.text().toUtf8();
    message.hops = in.next();
    message.event.name = in.text();
    bool tooDeep = false;
    for (int n = in.next() % 4; n > 0; --n) {
        const QVariant value = makeValue(in, 1);
        int values = 0;
        tooDeep = tooDeep || depthOf(value, &values) > Wire::maxDepth;
        message.event.arguments.append({in.text(), value});
    }
    const QByteArray payload = CborWire::toCbor(message);
    QCborParserError parsed;
    QCborValue::fromCbor(payload, &parsed);
    if (parsed.error != QCborError::NoError || parsed.offset != payload.size()) {
        difference("the encoder's payload is not one whole CBOR item to Qt's parser");
    }
    CborWire::Message decoded;
    QString error;
    const bool taken = CborWire::fromCbor(payload, &decoded, &error);
    if (taken == tooDeep) {
        difference(tooDeep ? "a message nested too deep taken" : "a message the encoder made refused");
    }
    if (taken && !same(message, decoded)) {
        difference("decoded otherwise than the encoder's message");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        checkPayload(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    } else {
        Bytes in{data + 1, size - 1};
        checkProgram(in);
    }
    return 0;
}
