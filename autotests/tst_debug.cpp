/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// What qDebug() prints for arguments and events.

#include "testmain.h"

#include <CorvaneEvent>

#include <QDebug>
#include <QTest>

namespace
{
// Compares the text that the stream operators write for an argument, an event and a pointer to an
// event with the exact string expected. printed() streams one value into a string, and arguments()
// builds an event's argument list from the separate name and value columns of a row. The last test
// streams other values around an event or argument, to see that the stream's settings come through
// unchanged.
template<typename T>
QString printed(const T &value)
{
    QString text;
    // The temporary ends with the statement and has written everything by then. Automatic spacing
    // leaves a blank after the value, which trimmed() removes.
    QDebug(&text) << value;
    return text.trimmed();
}

// Pairs the lists by index; `values` must be at least as long as `names`, since at() does not
// allow an index past the end.
QList<CorvaneEventArg> arguments(const QStringList &names, const QVariantList &values)
{
    QList<CorvaneEventArg> list;
    for (int i = 0; i < names.size(); ++i) {
        list.append(CorvaneEventArg(names.at(i), values.at(i)));
    }
    return list;
}
} // namespace

class DebugTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("int") << QStringLiteral("severity") << QVariant(3) << QStringLiteral("\"severity\" = QVariant(int, 3)");
        // Quotes inside the value are escaped in the output, so a "b" is printed as "a \"b\"".
        QTest::newRow("string") << QStringLiteral("text") << QVariant(QStringLiteral("a \"b\""))
                                << QStringLiteral("\"text\" = QVariant(QString, \"a \\\"b\\\"\")");
        QTest::newRow("invalid") << QString() << QVariant() << QStringLiteral("\"\" = QVariant(Invalid)");
    }

    void argument()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(printed(CorvaneEventArg(name, value)), expected);
    }

    void eventLine_data()
    {
        const QString alarm = QString::number(CorvaneEvent::alarmEvent);
        const QString unnamed = QString::number(CorvaneEvent::updateWatcher);
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named type")
            << int(CorvaneEvent::alarmEvent) << QStringList{QStringLiteral("severity"), QStringLiteral("text")} << QVariantList{3, QStringLiteral("Door open")}
            << QStringLiteral("CorvaneEvent(alarmEvent %1, (\"severity\" = QVariant(int, 3), \"text\" = QVariant(QString, \"Door open\")))").arg(alarm);
        // A type without a name shows its number alone, and an event without arguments still shows
        // the empty parentheses.
        QTest::newRow("unnamed type") << int(CorvaneEvent::updateWatcher) << QStringList{} << QVariantList{}
                                      << QStringLiteral("CorvaneEvent(%1, ())").arg(unnamed);
        QTest::newRow("Qt type") << int(QEvent::KeyPress) << QStringList{QStringLiteral("k")} << QVariantList{true}
                                 << QStringLiteral("CorvaneEvent(keyPressEvent 6, (\"k\" = QVariant(bool, true)))");
    }

    void eventLine()
    {
        QFETCH(int, type);
        QFETCH(QStringList, names);
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        CorvaneEvent event(QEvent::Type(type), arguments(names, values));
        QCOMPARE(printed(event), expected);
        // The pointer prints the event it points to, not an address.
        QCOMPARE(printed(&event), expected);
    }

    void nullPointer()
    {
        // The cast selects the overload for event pointers; a bare nullptr has a type of its own.
        QCOMPARE(printed(static_cast<const CorvaneEvent *>(nullptr)), QStringLiteral("CorvaneEvent(0x0)"));
    }

    // The stream's own spacing and quoting survive an event or an argument
    // in the middle of a statement.
    void streamStateIsRestored_data()
    {
        QTest::addColumn<bool>("argument");
        QTest::addColumn<QString>("spaced");
        QTest::addColumn<QString>("packed");
        // `spaced` is the output under the default settings, `packed` the one under nospace() and
        // noquote(), where 1, the event and q run together.
        QTest::newRow("event") << false << QStringLiteral("1 CorvaneEvent(keyPressEvent 6, ()) \"q\"") << QStringLiteral("1CorvaneEvent(keyPressEvent 6, ())q");
        QTest::newRow("argument") << true << QStringLiteral("1 \"k\" = QVariant(int, 2) \"q\"") << QStringLiteral("1k = QVariant(int, 2)q");
    }

    void streamStateIsRestored()
    {
        QFETCH(bool, argument);
        QFETCH(QString, spaced);
        QFETCH(QString, packed);
        const CorvaneEvent event(QEvent::KeyPress);
        const CorvaneEventArg arg(QStringLiteral("k"), 2);
        const auto write = [&](QDebug debug) {
            if (argument) {
                // The final string shows the state left behind: quoted by default, bare under
                // noquote(). It is a QString because QDebug does not quote plain char literals.
                debug << 1 << arg << QStringLiteral("q");
            } else {
                debug << 1 << event << QStringLiteral("q");
            }
        };
        QString text;
        write(QDebug(&text));
        QCOMPARE(text.trimmed(), spaced);
        text.clear();
        write(QDebug(&text).nospace().noquote());
        // Not trimmed, because with nospace() even a single stray blank is an error.
        QCOMPARE(text, packed);
    }
};

CORVANE_TEST_APPLESS_MAIN(DebugTest)

#include "tst_debug.moc"
