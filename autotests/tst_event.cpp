/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Events and their arguments: look-up by name, the cursor, copying, and the
// lifetime of the pointers the reading calls hand out.

#include "testmain.h"

#include <CorvaneEvent>

#include <QTest>

#include <memory>

namespace
{
struct Opaque {
    int value = 0;
    bool operator==(const Opaque &other) const
    {
        return value == other.value;
    }
};

// Too large to be kept inside a QVariant, on Qt 5 and on Qt 6.
struct Large {
    qint64 a = 0, b = 0, c = 0, d = 0;
    bool operator==(const Large &other) const
    {
        return a == other.a && b == other.b && c == other.c && d == other.d;
    }
};
// Small enough to be kept inside a QVariant, but with a copy constructor of
// its own, so not relocatable: Qt keeps it apart, in shared storage.
struct Apart {
    Apart() = default;
    explicit Apart(int v)
        : value(v)
    {
    }
    Apart(const Apart &other)
        : value(other.value)
    {
    }
    Apart &operator=(const Apart &other) = default;
    bool operator==(const Apart &other) const
    {
        return value == other.value;
    }
    int value = 0;
};
} // namespace
Q_DECLARE_METATYPE(Opaque)
Q_DECLARE_METATYPE(Large)
Q_DECLARE_METATYPE(Apart)

namespace
{
const QEvent::Type someType = QEvent::Type(QEvent::User + 7);

// Three arguments, the first and the last with the same name.
QList<CorvaneEventArg> aba()
{
    return {CorvaneEventArg(QStringLiteral("a"), 1), CorvaneEventArg(QStringLiteral("b"), QStringLiteral("two")), CorvaneEventArg(QStringLiteral("a"), 3)};
}

// The shared answer of a failed look-up, as any event gives it.
CorvaneEventArg *nullArgument()
{
    CorvaneEvent none(someType);
    return none.getArgument(QStringLiteral("missing"));
}

// The answers of every spelling of getArgument for `name`: a QString, a
// QStringView and, where the name is Latin-1, a QLatin1String; and of the
// const findArgument, whose null on a miss stands for the shared answer here.
// Each must give the same answer.
QVector<CorvaneEventArg *> lookUps(CorvaneEvent &event, const QString &name)
{
    const CorvaneEventArg *constFound = std::as_const(event).findArgument(name);
    QVector<CorvaneEventArg *> found{event.getArgument(name), event.getArgument(QStringView(name)),
        constFound ? const_cast<CorvaneEventArg *>(constFound) : nullArgument()};
    const QByteArray latin1 = name.toLatin1();
    if (QString::fromLatin1(latin1) == name) {
        found.append(event.getArgument(QLatin1String(latin1.constData(), int(latin1.size()))));
    }
    return found;
}

// Walks `event` from the start and returns what it handed out, stopping at
// the first null.
QVector<CorvaneEventArg *> walk(CorvaneEvent &event)
{
    QVector<CorvaneEventArg *> seen;
    for (CorvaneEventArg *arg = event.getFirstArgument(); arg; arg = event.getNextArgument()) {
        seen.append(arg);
    }
    return seen;
}
} // namespace

class EventTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullArgumentIsShared()
    {
        CorvaneEventArg *shared = nullArgument();
        QVERIFY(shared);
        QCOMPARE(shared->getName(), QStringLiteral("Null"));
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QCOMPARE(int(shared->getType()), int(QMetaType::Int));
        QT_WARNING_POP
        QCOMPARE(shared->getData(), QVariant(0));
        QVERIFY(shared->getData().isValid());

        CorvaneEvent other(CorvaneEvent::alarmEvent, aba());
        QCOMPARE(other.getArgument(QStringLiteral("zzz")), shared);
    }

    void emptyEvent()
    {
        CorvaneEvent event(someType);
        QCOMPARE(event.type(), someType);
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getFirstArgument(), nullptr);
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getArgument(QStringLiteral("a")), nullArgument());
        QCOMPARE(event.getArgument(QString()), nullArgument());

        CorvaneEvent fromEmptyList(someType, {});
        QCOMPARE(fromEmptyList.getFirstArgument(), nullptr);
    }

    void walkReturnsEachArgumentOnce()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *first = event.getFirstArgument();
        CorvaneEventArg *second = event.getNextArgument();
        CorvaneEventArg *third = event.getNextArgument();
        QVERIFY(first && second && third);
        QCOMPARE(first->getData(), QVariant(1));
        QCOMPARE(second->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(third->getData(), QVariant(3));
        QCOMPARE(third->getName(), QStringLiteral("a"));
        QCOMPARE(event.getNextArgument(), nullptr);
        QCOMPARE(event.getNextArgument(), nullptr);
        // Restarting hands out the same arguments again.
        QCOMPARE(walk(event), (QVector<CorvaneEventArg *>{first, second, third}));
        QCOMPARE(event.getNextArgument(), nullptr);
    }

    void nextWithoutFirstStartsAtTheFirst()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *start = event.getNextArgument();
        QCOMPARE(start, event.getArgument(QStringLiteral("a")));
        QCOMPARE(event.getNextArgument()->getName(), QStringLiteral("b"));
    }

    void getArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index"); // in walk order; -1 for the shared answer
        QTest::newRow("first of two") << QStringLiteral("a") << 0;
        QTest::newRow("single") << QStringLiteral("b") << 1;
        QTest::newRow("upper case") << QStringLiteral("A") << -1;
        QTest::newRow("absent") << QStringLiteral("c") << -1;
        QTest::newRow("longer") << QStringLiteral("ab") << -1;
        QTest::newRow("empty") << QString(QLatin1String("")) << -1;
        QTest::newRow("null") << QString() << -1;
        QTest::newRow("Null") << QStringLiteral("Null") << -1;
    }

    void getArgument()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        CorvaneEvent event(someType, aba());
        const QVector<CorvaneEventArg *> args = walk(event);
        for (CorvaneEventArg *found : lookUps(event, name)) {
            QCOMPARE(found, index < 0 ? nullArgument() : args.at(index));
        }
        // The const look-up answers a miss with null, never the shared answer.
        QCOMPARE(std::as_const(event).findArgument(name) == nullptr, index < 0);
        QCOMPARE(CorvaneEvent::nullArgument(), nullArgument());
    }

    // Literal names, whose length and units the compiler knows where they
    // are looked up.
    void getArgumentOfALiteral()
    {
        CorvaneEvent event(someType, {CorvaneEventArg(QStringLiteral("value"), 1), CorvaneEventArg(QStringLiteral("source"), 2),
                                         CorvaneEventArg(QStringLiteral("severity"), 3), CorvaneEventArg(QLatin1String(""), 4),
                                         CorvaneEventArg(QStringLiteral("value"), 5)});
        QCOMPARE(event.getArgument(u"value")->value<int>(), 1);
        QCOMPARE(event.getArgument(u"source")->value<int>(), 2);
        QCOMPARE(event.getArgument(u"severity")->value<int>(), 3);
        QCOMPARE(event.getArgument(u"")->value<int>(), 4);
        QCOMPARE(event.getArgument(QStringView())->value<int>(), 4);
        QCOMPARE(event.getArgument(QLatin1String("source"))->value<int>(), 2);
        QCOMPARE(event.getArgument(QLatin1String())->value<int>(), 4);
        QCOMPARE(event.getArgument(u"Value"), nullArgument());
        QCOMPARE(event.getArgument(u"valu"), nullArgument());
        QCOMPARE(event.getArgument(u"values"), nullArgument());
        QCOMPARE(event.getArgument(QLatin1String("sourcE")), nullArgument());
        // Latin-1 bytes above 0x7f stand for the units of the same value.
        CorvaneEvent accented(someType, {CorvaneEventArg(QString(QChar(0xe9)), 6)});
        QCOMPARE(accented.getArgument(QLatin1String("\xe9"))->value<int>(), 6);
        QCOMPARE(accented.getArgument(QLatin1String("\xc9")), nullArgument());
    }

    // Names are compared unit by unit in words of several lengths: a name
    // that differs from the one looked up in one unit, in either of its
    // bytes, at its start, middle or end, is another name.
    void getArgumentComparesEveryUnit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("position");
        for (const int length : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 24, 33}) {
            for (const int position : {0, length / 2, length - 1}) {
                QTest::addRow("%d units, unit %d", length, position) << length << position;
            }
        }
    }

    void getArgumentComparesEveryUnit()
    {
        QFETCH(int, length);
        QFETCH(int, position);
        const QString name = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789").left(length);
        for (const ushort flip : {0x0001, 0x0100}) {
            QString other = name;
            other[position] = QChar(ushort(name.at(position).unicode() ^ flip));
            CorvaneEvent event(someType, {CorvaneEventArg(other, 1), CorvaneEventArg(name, 2)});
            CorvaneEvent without(someType, {CorvaneEventArg(other, 1)});
            for (CorvaneEventArg *found : lookUps(event, name)) {
                QCOMPARE(found->getData(), QVariant(2));
            }
            for (CorvaneEventArg *found : lookUps(event, other)) {
                QCOMPARE(found->getData(), QVariant(1));
            }
            for (CorvaneEventArg *found : lookUps(without, name)) {
                QCOMPARE(found, nullArgument());
            }
        }
    }

    // In each length class the look-up treats apart (0, 1 to 3, 4 to 8, and
    // more than 8 units), the first argument of exactly the name is found:
    // never a later one of the same name, and never one whose name is longer
    // or shorter but starts or ends the same.
    void getArgumentFindsTheFirstOfExactlyThatName_data()
    {
        QTest::addColumn<QStringList>("names"); // the event's arguments, holding 0, 1, 2, ...
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("found"); // what the argument found holds; -1 for the shared answer
        const QString empty = QLatin1String("");
        for (const QString &twice : {empty, QStringLiteral("ab"), QStringLiteral("abcd"), QStringLiteral("severity"), QStringLiteral("abcdefghijk")}) {
            QTest::addRow("%d units, twice", int(twice.size())) << QStringList{twice, QStringLiteral("other"), twice} << twice << 0;
        }
        QTest::newRow("0 units, after a longer name") << QStringList{QStringLiteral("a"), empty} << empty << 1;
        QTest::newRow("0 units, among longer names") << QStringList{QStringLiteral("a")} << empty << -1;
        QTest::newRow("2 units, after one it starts") << QStringList{QStringLiteral("abc"), QStringLiteral("ab")} << QStringLiteral("ab") << 1;
        QTest::newRow("1 unit, among one it starts") << QStringList{QStringLiteral("ab")} << QStringLiteral("a") << -1;
        QTest::newRow("3 units, among one it ends") << QStringList{QStringLiteral("xabc")} << QStringLiteral("abc") << -1;
        QTest::newRow("4 units, after one it starts") << QStringList{QStringLiteral("abcdefgh"), QStringLiteral("abcd")} << QStringLiteral("abcd") << 1;
        QTest::newRow("4 units, among one it starts") << QStringList{QStringLiteral("severity")} << QStringLiteral("seve") << -1;
        QTest::newRow("4 units, among one it ends") << QStringList{QStringLiteral("severity")} << QStringLiteral("rity") << -1;
        QTest::newRow("8 units, among one that starts it") << QStringList{QStringLiteral("seve")} << QStringLiteral("severity") << -1;
        QTest::newRow("8 units, after one it ends") << QStringList{QStringLiteral("xseverity"), QStringLiteral("severity")} << QStringLiteral("severity") << 1;
        QTest::newRow("8 units, among one it starts") << QStringList{QStringLiteral("severityx")} << QStringLiteral("severity") << -1;
        QTest::newRow("10 units, after one it starts")
            << QStringList{QStringLiteral("abcdefghijk"), QStringLiteral("abcdefghij")} << QStringLiteral("abcdefghij") << 1;
        QTest::newRow("15 units, among one it starts") << QStringList{QStringLiteral("abcdefghijklmnop")} << QStringLiteral("abcdefghijklmno") << -1;
        QTest::newRow("15 units, among one it ends") << QStringList{QStringLiteral("abcdefghijklmnop")} << QStringLiteral("bcdefghijklmnop") << -1;
        QTest::newRow("17 units, among one that starts it") << QStringList{QStringLiteral("abcdefghijklmnop")} << QStringLiteral("abcdefghijklmnopq") << -1;
    }

    void getArgumentFindsTheFirstOfExactlyThatName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, name);
        QFETCH(int, found);
        QList<CorvaneEventArg> arguments;
        for (const QString &argumentName : std::as_const(names)) {
            arguments.append(CorvaneEventArg(argumentName, int(arguments.size())));
        }
        CorvaneEvent event(someType, arguments);
        for (CorvaneEventArg *arg : lookUps(event, name)) {
            if (found < 0) {
                QCOMPARE(arg, nullArgument());
            } else {
                QVERIFY(arg != nullArgument());
                QCOMPARE(arg->value<int>(), found);
            }
        }
    }

    void getArgumentKeepsTheCursor()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *first = event.getFirstArgument();
        QCOMPARE(event.getArgument(QStringLiteral("a")), first);
        QCOMPARE(event.getArgument(u"a"), first);
        QCOMPARE(event.getArgument(QLatin1String("a")), first);
        QCOMPARE(event.getArgument(QStringLiteral("nothing")), nullArgument());
        QCOMPARE(event.getArgument(u"nothing"), nullArgument());
        QCOMPARE(event.getArgument(QLatin1String("nothing")), nullArgument());
        QCOMPARE(event.getNextArgument()->getName(), QStringLiteral("b"));
        QCOMPARE(event.getArgument(QStringLiteral("b"))->getName(), QStringLiteral("b"));
        QCOMPARE(event.getArgument(u"a"), first);
        QCOMPARE(event.getArgument(QLatin1String("b"))->getName(), QStringLiteral("b"));
        QCOMPARE(event.getNextArgument()->getData(), QVariant(3));
        QCOMPARE(event.getNextArgument(), nullptr);
    }

    // The const reads, findArgument() and the range-for, leave the cursor
    // where it is, and read the event's own arguments, in order.
    void constReadsKeepTheCursor_data()
    {
        QTest::addColumn<int>("steps"); // getNextArgument calls before the reads
        QTest::newRow("no position yet") << -1;
        QTest::newRow("at the first") << 0;
        QTest::newRow("at the second") << 1;
        QTest::newRow("at the last") << 2;
        QTest::newRow("at the end") << 3;
    }

    void constReadsKeepTheCursor()
    {
        QFETCH(int, steps);
        CorvaneEvent event(someType, aba());
        const QVector<CorvaneEventArg *> args = walk(event);
        CorvaneEvent fresh(event.type(), aba());
        CorvaneEvent &walked = steps < 0 ? fresh : event;
        if (steps >= 0) {
            event.getFirstArgument();
            for (int i = 0; i < steps; ++i) {
                event.getNextArgument();
            }
        }
        const CorvaneEvent &reader = walked;
        QVector<const CorvaneEventArg *> seen;
        for (const CorvaneEventArg &argument : reader) {
            seen.append(&argument);
        }
        QCOMPARE(seen.size(), 3);
        QCOMPARE(reader.findArgument(u"a"), seen.at(0));
        QCOMPARE(reader.findArgument(u"b"), seen.at(1));
        QCOMPARE(reader.findArgument(u"c"), nullptr);
        if (steps >= 0) {
            QCOMPARE(seen, (QVector<const CorvaneEventArg *>{args.at(0), args.at(1), args.at(2)}));
        }
        // The walk goes on from where it stood.
        const int next = steps < 0 ? 0 : steps + 1;
        CorvaneEventArg *after = walked.getNextArgument();
        QCOMPARE(after, next < 3 ? const_cast<CorvaneEventArg *>(seen.at(next)) : nullptr);
    }

    void constReadsOfACopy()
    {
        const CorvaneEvent source(someType, aba());
        const CorvaneEvent copy(source);
        QVERIFY(copy.begin() != source.begin());
        QCOMPARE(copy.end() - copy.begin(), 3);
        QVERIFY(copy.findArgument(u"b") != source.findArgument(u"b"));
        QCOMPARE(copy.findArgument(u"b")->getData(), source.findArgument(u"b")->getData());
        const CorvaneEvent empty(someType);
        QVERIFY(empty.begin() == empty.end());
        QCOMPARE(empty.findArgument(QStringView()), nullptr);
    }

    // A null and an empty name are one name, whichever spelling built the
    // argument and whichever looks it up.
    void emptyAndNullNameAreTheSame_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("looked");
        const QString null;
        const QString empty = QLatin1String("");
        QTest::newRow("built null, looked up null") << null << null;
        QTest::newRow("built null, looked up empty") << null << empty;
        QTest::newRow("built empty, looked up null") << empty << null;
        QTest::newRow("built empty, looked up empty") << empty << empty;
    }

    void emptyAndNullNameAreTheSame()
    {
        QFETCH(QString, built);
        QFETCH(QString, looked);
        CorvaneEvent event(someType, {CorvaneEventArg(QStringLiteral("x"), 1), CorvaneEventArg(built, 2)});
        for (CorvaneEventArg *found : lookUps(event, looked)) {
            QVERIFY(found != nullArgument());
            QCOMPARE(found->getData(), QVariant(2));
        }
    }

    // Only the pointer tells a missing argument from a real one named "Null".
    void realArgumentNamedNull()
    {
        CorvaneEvent event(someType, {CorvaneEventArg(QStringLiteral("Null"), QStringLiteral("real"))});
        CorvaneEventArg *real = event.getArgument(QStringLiteral("Null"));
        QVERIFY(real != nullArgument());
        QCOMPARE(real->getData(), QVariant(QStringLiteral("real")));
        QCOMPARE(event.getArgument(QStringLiteral("null")), nullArgument());
    }

    void getType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("invalid") << QVariant() << int(QMetaType::UnknownType);
        QTest::newRow("int") << QVariant(0) << int(QMetaType::Int);
        QTest::newRow("string") << QVariant(QStringLiteral("s")) << int(QMetaType::QString);
        QTest::newRow("empty string") << QVariant(QString()) << int(QMetaType::QString);
        QTest::newRow("double") << QVariant(1.5) << int(QMetaType::Double);
        QTest::newRow("bool") << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("byte array") << QVariant(QByteArray("b")) << int(QMetaType::QByteArray);
        QTest::newRow("list") << QVariant(QVariantList{1, 2}) << int(QMetaType::QVariantList);
        QTest::newRow("user type") << QVariant::fromValue(Opaque{4}) << int(QMetaType::User);
    }

    void getType()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        const CorvaneEventArg arg(QStringLiteral("v"), value);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QCOMPARE(int(arg.getType()), type);
        QT_WARNING_POP
        QCOMPARE(arg.getData(), value);
        QCOMPARE(arg.getName(), QStringLiteral("v"));
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void getMetaType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QMetaType>("type");
        QTest::newRow("invalid") << QVariant() << QMetaType();
        QTest::newRow("int") << QVariant(0) << QMetaType::fromType<int>();
        QTest::newRow("string") << QVariant(QStringLiteral("s")) << QMetaType::fromType<QString>();
        QTest::newRow("user type") << QVariant::fromValue(Opaque{4}) << QMetaType::fromType<Opaque>();
    }

    void getMetaType()
    {
        QFETCH(QVariant, value);
        QFETCH(QMetaType, type);
        const QMetaType metaType = CorvaneEventArg(QStringLiteral("v"), value).getMetaType();
        QCOMPARE(metaType, type);
        QCOMPARE(metaType.isValid(), value.isValid());
    }
#endif

    // value<T>() answers as QVariant::value<T>() does: the value itself, Qt's
    // conversion of it, or a default T where Qt has none.
    void value_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<QString>("asString");
        QTest::newRow("int") << QVariant(42) << 42 << QStringLiteral("42");
        QTest::newRow("string of digits") << QVariant(QStringLiteral("42")) << 42 << QStringLiteral("42");
        QTest::newRow("string of letters") << QVariant(QStringLiteral("x")) << 0 << QStringLiteral("x");
        QTest::newRow("bool") << QVariant(true) << 1 << QStringLiteral("true");
        QTest::newRow("byte array") << QVariant(QByteArray("7")) << 7 << QStringLiteral("7");
        QTest::newRow("invalid") << QVariant() << 0 << QString();
        QTest::newRow("user type") << QVariant::fromValue(Opaque{4}) << 0 << QString();
    }

    void value()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, asInt);
        QFETCH(QString, asString);
        const CorvaneEventArg arg(QStringLiteral("v"), stored);
        QCOMPARE(arg.value<int>(), asInt);
        QCOMPARE(arg.value<QString>(), asString);
        QCOMPARE(arg.value<int>(), stored.value<int>());
        QCOMPARE(arg.value<QString>(), stored.value<QString>());
        QCOMPARE(arg.value<QVariant>(), stored);
        // getIf<T>() finds the value in place only where it is exactly a T.
        const int *storedInt = arg.getIf<int>();
        const QString *storedString = arg.getIf<QString>();
        QCOMPARE(storedInt != nullptr, stored.userType() == QMetaType::Int);
        QCOMPARE(storedString != nullptr, stored.userType() == QMetaType::QString);
        if (storedInt) {
            QCOMPARE(*storedInt, asInt);
        }
        if (storedString) {
            QCOMPARE(*storedString, asString);
        }
        QCOMPARE(arg.getIf<QVariant>(), nullptr);
    }

    void valueOfUserTypes()
    {
        const CorvaneEventArg opaque(QStringLiteral("v"), QVariant::fromValue(Opaque{4}));
        QCOMPARE(opaque.value<Opaque>(), Opaque{4});
        QCOMPARE(opaque.value<Large>(), Large());
        const Large large{1, 2, 3, 4};
        const CorvaneEventArg big(QStringLiteral("v"), QVariant::fromValue(large));
        QCOMPARE(big.value<Large>(), large);
        QCOMPARE(big.value<Opaque>(), Opaque());
        QCOMPARE(CorvaneEventArg(QStringLiteral("v"), 5).value<Large>(), Large());
        // Read in place, inside the variant or in its shared storage alike
        // (Large for its size, Apart for its copy constructor).
        QVERIFY(opaque.getIf<Opaque>());
        QCOMPARE(*opaque.getIf<Opaque>(), Opaque{4});
        QCOMPARE(opaque.getIf<Opaque>(), opaque.getIf<Opaque>());
        QCOMPARE(opaque.getIf<Large>(), nullptr);
        QVERIFY(big.getIf<Large>());
        QCOMPARE(*big.getIf<Large>(), large);
        QCOMPARE(big.getIf<Opaque>(), nullptr);
        const CorvaneEventArg apart(QStringLiteral("v"), QVariant::fromValue(Apart(5)));
        QCOMPARE(apart.value<Apart>(), Apart(5));
        QVERIFY(apart.getIf<Apart>());
        QCOMPARE(*apart.getIf<Apart>(), Apart(5));
        QCOMPARE(apart.getIf<Opaque>(), nullptr);
    }

    void valueOfTheNullArgument()
    {
        const CorvaneEventArg *shared = nullArgument();
        QCOMPARE(shared->value<int>(), 0);
        QCOMPARE(shared->value<QString>(), QStringLiteral("0"));
        QCOMPARE(shared->value<QString>(), shared->getData().value<QString>());
        QVERIFY(shared->getIf<int>());
        QCOMPARE(*shared->getIf<int>(), 0);
        QCOMPARE(shared->getIf<QString>(), nullptr);
    }

    void copyMidWalk_data()
    {
        QTest::addColumn<bool>("assign");
        QTest::addColumn<int>("steps"); // arguments read before copying; -1: none
        const std::pair<const char *, int> positions[] = {{"not started", -1}, {"at first", 1}, {"at second", 2}, {"at last", 3}, {"at end", 4}};
        for (bool assign : {false, true}) {
            for (const auto &position : positions) {
                QTest::addRow("%s, %s", assign ? "assigned" : "copied", position.first) << assign << position.second;
            }
        }
    }

    // A copy, or the target of an assignment, takes the source's type, flags
    // and cursor, and goes on from there in arguments of its own.
    void copyMidWalk()
    {
        QFETCH(bool, assign);
        QFETCH(int, steps);
        CorvaneEvent source(someType, aba());
        QVector<CorvaneEventArg *> sourceArgs;
        if (steps >= 0) {
            sourceArgs = walk(source);
            source.getFirstArgument();
            for (int i = 1; i < steps; ++i) {
                source.getNextArgument();
            }
        }
        source.setAccepted(false);

        // The target's own cursor differs from the source's: at its end when
        // the source has not started, not started otherwise.
        std::unique_ptr<CorvaneEvent> copy;
        if (assign) {
            copy = std::make_unique<CorvaneEvent>(CorvaneEvent::alarmEvent, aba() + aba());
            if (steps < 0) {
                walk(*copy);
            }
            QVERIFY(copy->isAccepted());
            *copy = source;
        } else {
            copy = std::make_unique<CorvaneEvent>(source);
        }
        QCOMPARE(copy->type(), someType);
        QVERIFY(!copy->isAccepted());

        // Both go on from the same place, each in its own arguments.
        const int next = steps < 0 ? 0 : steps;
        CorvaneEventArg *fromCopy = copy->getNextArgument();
        CorvaneEventArg *fromSource = source.getNextArgument();
        if (next >= 3) {
            QCOMPARE(fromCopy, nullptr);
            QCOMPARE(fromSource, nullptr);
            return;
        }
        QVERIFY(fromCopy && fromSource);
        QVERIFY(fromCopy != fromSource);
        QCOMPARE(fromCopy->getName(), fromSource->getName());
        QCOMPARE(fromCopy->getData(), fromSource->getData());
        if (steps >= 0) {
            QCOMPARE(fromSource, sourceArgs.at(next));
        }

        // Walking the copy to its end leaves the source where it was.
        while (copy->getNextArgument()) {}
        CorvaneEventArg *after = source.getNextArgument();
        QCOMPARE(after == nullptr, next + 1 >= 3);
        for (CorvaneEventArg *arg : walk(*copy)) {
            QVERIFY(!walk(source).contains(arg));
        }
    }

    // Assignment replaces the arguments; assigning an event to itself
    // changes nothing.
    void assignment()
    {
        CorvaneEvent source(CorvaneEvent::alarmEvent, aba());
        CorvaneEvent target(someType, {CorvaneEventArg(QStringLiteral("old"), 0)});
        target = source;
        QCOMPARE(target.getArgument(QStringLiteral("old")), nullArgument());
        QCOMPARE(walk(target).size(), 3);

        CorvaneEvent &alias = target;
        target.getFirstArgument();
        CorvaneEventArg *before = target.getArgument(QStringLiteral("b"));
        target = alias;
        QCOMPARE(target.getArgument(QStringLiteral("b")), before);
        QCOMPARE(target.getNextArgument(), before);
    }

    // A pointer stays with the event it came from, whatever its copies do,
    // and whichever of the two events is read first after the copy or the
    // assignment.
    void pointerOutlivesCopies_data()
    {
        QTest::addColumn<bool>("assign");
        QTest::addColumn<bool>("readSourceFirst");
        QTest::newRow("copied, source read first") << false << true;
        QTest::newRow("copied, copy read first") << false << false;
        QTest::newRow("assigned, source read first") << true << true;
        QTest::newRow("assigned, target read first") << true << false;
    }

    void pointerOutlivesCopies()
    {
        QFETCH(bool, assign);
        QFETCH(bool, readSourceFirst);
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *b = event.getArgument(QStringLiteral("b"));
        {
            CorvaneEvent *copy = nullptr;
            if (assign) {
                copy = new CorvaneEvent(someType, {CorvaneEventArg(QStringLiteral("old"), 0)});
                copy->getFirstArgument();
                *copy = event;
            } else {
                copy = new CorvaneEvent(event);
            }
            if (readSourceFirst) {
                QCOMPARE(event.getArgument(QStringLiteral("b")), b);
                QVERIFY(copy->getArgument(QStringLiteral("b")) != b);
            } else {
                QVERIFY(copy->getArgument(QStringLiteral("b")) != b);
                QCOMPARE(event.getArgument(QStringLiteral("b")), b);
            }
            copy->getFirstArgument();
            event.getFirstArgument();
            // Destroyed as the event loop destroys a posted event.
            QEvent *base = copy;
            delete base;
        }
        QCOMPARE(event.getArgument(QStringLiteral("b")), b);
        QCOMPARE(b->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(walk(event).at(1), b);
    }

    // The list an event is built from stays the caller's: changing it later
    // changes nothing in the event, and no pointer points into it.
    void builtFromAListTheCallerKeeps()
    {
        QList<CorvaneEventArg> list = aba();
        CorvaneEvent first(someType, list);
        CorvaneEvent second(someType, list);

        CorvaneEventArg *b = first.getArgument(QStringLiteral("b"));
        QVERIFY(b != &std::as_const(list).at(1));
        QVERIFY(b != second.getArgument(QStringLiteral("b")));

        list[1] = CorvaneEventArg(QStringLiteral("b"), QStringLiteral("changed"));
        list.append(CorvaneEventArg(QStringLiteral("d"), 4));
        QCOMPARE(b->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(second.getArgument(QStringLiteral("b"))->getData(), QVariant(QStringLiteral("two")));
        QCOMPARE(second.getArgument(QStringLiteral("d")), nullArgument());
        list.clear();
        QCOMPARE(walk(first).size(), 3);
        QCOMPARE(b->getData(), QVariant(QStringLiteral("two")));
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void cloneIsACopy()
    {
        CorvaneEvent event(someType, aba());
        CorvaneEventArg *first = event.getFirstArgument();
        QEvent *base = &event;
        QEvent *clone = base->clone();
        auto *copy = dynamic_cast<CorvaneEvent *>(clone);
        QVERIFY(copy);
        QCOMPARE(copy->type(), someType);
        CorvaneEventArg *second = copy->getNextArgument();
        QVERIFY(second);
        QCOMPARE(second->getName(), QStringLiteral("b"));
        QVERIFY(copy->getArgument(QStringLiteral("a")) != first);
        delete clone;
        QCOMPARE(event.getFirstArgument(), first);
    }
#endif
};

CORVANE_TEST_APPLESS_MAIN(EventTest)

#include "tst_event.moc"
