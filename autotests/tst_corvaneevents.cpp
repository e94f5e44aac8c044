/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The installed corvane-events tool: its answers, output and exit codes.

#include <CorvaneEvent>
#include <CorvaneEventCatalogue>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace
{
// Runs the command line tool as a child process and checks its exit code, stdout and stderr. The
// tests go through runTool, which gives the tool a controlled locale and answers a Result, and the
// slots ending in _data feed rows to the test of the same name. The expected event numbers are
// taken from the library loaded here, not written down. Three exit codes are told apart: 0 for an
// answer, 1 for a well-formed question that has none, and 2 for wrong usage.
struct Result {
    // Stays -1 when the tool did not start, ran too long or crashed. The tests expect 0, 1 or 2,
    // so such a run fails their first comparison.
    int exitCode = -1;
    QString out;
    QString err;
};

// The locales the tool is tried in: the POSIX one, which a fresh Debian
// root, a container or a CI runner has, and a UTF-8 one.
const QStringList locales = {QString(), QStringLiteral("C.UTF-8")};

// Runs the tool in `locale` (the POSIX locale when empty): no locale
// variable of the caller's reaches it.
Result runTool(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so entries can be removed from the environment while the
    // loop runs.
    for (const QString &name : environment.keys()) {
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name.startsWith(QLatin1String("LC_"))) {
            environment.remove(name);
        }
    }
    if (!locale.isEmpty()) {
        // LC_ALL takes precedence over LANG and the other LC_ variables. Without it, and with
        // those removed above, the tool falls back to the POSIX locale.
        environment.insert(QStringLiteral("LC_ALL"), locale);
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVANE_EVENTS_TOOL), arguments);
    Result result;
    // The limit is 30 seconds. waitForFinished() also answers false when the program could not be
    // started, and a tool still running at the return is killed by the destructor of QProcess.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    // Decoded as UTF-8 whatever locale the tool ran in, so output in another encoding shows up as
    // a difference in the comparison.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
} // namespace

class CorvaneEventsToolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tool is a process of its own, but it registers the same catalogue
    // in the same order, so its numbers are the ones this process has.
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // a part of the one line on stderr
        // Catalogue numbers are handed out while the library loads, so the text is made at run
        // time; the Qt types below have fixed numbers, such as 7 for keyReleaseEvent.
        const QString alarm = QString::number(CorvaneEvent::alarmEvent);
        QTest::newRow("id alarmEvent") << QStringList{QStringLiteral("id"), QStringLiteral("alarmEvent")} << 0 << alarm + QLatin1Char('\n') << QString();
        QTest::newRow("id keyReleaseEvent") << QStringList{QStringLiteral("id"), QStringLiteral("keyReleaseEvent")} << 0 << QStringLiteral("7\n") << QString();
        QTest::newRow("name 7") << QStringList{QStringLiteral("name"), QStringLiteral("7")} << 0 << QStringLiteral("keyReleaseEvent\n") << QString();
        QTest::newRow("name +7") << QStringList{QStringLiteral("name"), QStringLiteral("+7")} << 0 << QStringLiteral("keyReleaseEvent\n") << QString();
        QTest::newRow("name of alarmEvent") << QStringList{QStringLiteral("name"), alarm} << 0 << QStringLiteral("alarmEvent\n") << QString();
        // Differs from alarmEvent only in the case of its first letter: names are matched exactly.
        QTest::newRow("id unknown") << QStringList{QStringLiteral("id"), QStringLiteral("AlarmEvent")} << 1 << QString() << QString();
        // A constant can be in the catalogue without having a name; asking for it ends like asking
        // for an unknown one.
        QTest::newRow("id of an unnamed constant") << QStringList{QStringLiteral("id"), QStringLiteral("updateWatcher")} << 1 << QString() << QString();
        QTest::newRow("name 0") << QStringList{QStringLiteral("name"), QStringLiteral("0")} << 1 << QString() << QString();
        QTest::newRow("name -1") << QStringList{QStringLiteral("name"), QStringLiteral("--"), QStringLiteral("-1")} << 1 << QString() << QString();
        // NUMBER is decimal: 010 is ten, not eight.
        QTest::newRow("name 010") << QStringList{QStringLiteral("name"), QStringLiteral("010")} << 1 << QString() << QStringLiteral("event type 10");
        // Text outside ASCII is read and written as UTF-8 in any locale.
        const QString accented = QString::fromUtf8("t\xc3\xbcr\xe2\x9c\x93");
        // The message must quote the name unchanged, which shows that both the reading of
        // arguments and the writing of stderr keep it whole.
        QTest::newRow("id of a name outside ASCII") << QStringList{QStringLiteral("id"), accented} << 1 << QString() << QLatin1Char('"') + accented + QLatin1Char('"');
    }

    // The same answers, and nothing else on stderr, in every locale.
    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // A failed QCOMPARE leaves the function, so the first locale that differs ends the row.
        for (const QString &locale : locales) {
            const Result result = runTool(arguments, locale);
            QCOMPARE(result.exitCode, exitCode);
            QCOMPARE(result.out, out);
            if (exitCode == 0) {
                QCOMPARE(result.err, QString());
            } else {
                // One newline means exactly one line of explanation. Rows that give no text for
                // err check only this count and the prefix.
                QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
                QVERIFY(result.err.startsWith(QLatin1String("corvane-events: ")));
                QVERIFY2(result.err.contains(err), qPrintable(result.err));
            }
        }
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("lookup")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("list")};
        QTest::newRow("id without name") << QStringList{QStringLiteral("id")};
        QTest::newRow("list with extra") << QStringList{QStringLiteral("list"), QStringLiteral("x")};
        QTest::newRow("id with extra") << QStringList{QStringLiteral("id"), QStringLiteral("alarmEvent"), QStringLiteral("x")};
        QTest::newRow("name with extra") << QStringList{QStringLiteral("name"), QStringLiteral("7"), QStringLiteral("8")};
        // Refused as malformed, unlike 010 in answers_data, which is a valid decimal number
        // without a name and so ends with 1.
        QTest::newRow("name hexadecimal") << QStringList{QStringLiteral("name"), QStringLiteral("0x7")};
        QTest::newRow("name not a number") << QStringList{QStringLiteral("name"), QStringLiteral("seven")};
        // Spaces around the digits are not trimmed away, although a bare 7 gets an answer.
        QTest::newRow("name with a space before") << QStringList{QStringLiteral("name"), QStringLiteral(" 7")};
        QTest::newRow("name with a space after") << QStringList{QStringLiteral("name"), QStringLiteral("7 ")};
        QTest::newRow("name sign only") << QStringList{QStringLiteral("name"), QStringLiteral("-")};
        QTest::newRow("name with a tail") << QStringList{QStringLiteral("name"), QStringLiteral("7x")};
        // Twenty digits exceed even a 64-bit integer; the tool must refuse the number rather than
        // wrap or cut it.
        QTest::newRow("name out of range") << QStringList{QStringLiteral("name"), QStringLiteral("99999999999999999999")};
        QTest::newRow("name empty") << QStringList{QStringLiteral("name"), QString()};
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Result result = runTool(arguments);
        QCOMPARE(result.exitCode, 2);
        // Nothing may reach stdout on wrong usage, so a script that reads it never takes the usage
        // text for an answer.
        QCOMPARE(result.out, QString());
        QVERIFY(result.err.contains(QLatin1String("Usage:")));
    }

    // An argument that starts with '-' is an option; a negative number (or
    // a name that starts with '-') goes after "--", and a line says so, for
    // the command given. Unknown options beside it are reported too.
    void negativeNumberBeforeDashes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines"); // a part of each line on stderr
        // The hint ends with the argument as it was given, so each row appends its own number to
        // this common part.
        const QString name = QStringLiteral("a negative NUMBER goes after --, as in: corvane-events name -- ");
        QTest::newRow("name -1") << QStringList{QStringLiteral("name"), QStringLiteral("-1")} << QStringList{name + QLatin1String("-1")};
        // The lowest 32-bit integer, whose positive counterpart does not fit in an int; the hint
        // must still show it digit for digit.
        QTest::newRow("name -2147483648") << QStringList{QStringLiteral("name"), QStringLiteral("-2147483648")}
                                          << QStringList{name + QLatin1String("-2147483648")};
        QTest::newRow("--json name -7") << QStringList{QStringLiteral("--json"), QStringLiteral("name"), QStringLiteral("-7")}
                                        << QStringList{name + QLatin1String("-7")};
        QTest::newRow("id -1") << QStringList{QStringLiteral("id"), QStringLiteral("-1")}
                               << QStringList{QStringLiteral("a NAME that starts with - goes after --, as in: corvane-events id -- -1")};
        // Two lines are expected, and their order counts: the unknown option first, then the hint.
        QTest::newRow("--bogus name -1") << QStringList{QStringLiteral("--bogus"), QStringLiteral("name"), QStringLiteral("-1")}
                                         << QStringList{QStringLiteral("Unknown option 'bogus'."), name + QLatin1String("-1")};
        // Two unknown options share one line in the plural. The number is not among them, neither
        // whole nor split into the letters 1 and 2.
        QTest::newRow("--bogus -x name -12") << QStringList{QStringLiteral("--bogus"), QStringLiteral("-x"), QStringLiteral("name"), QStringLiteral("-12")}
                                             << QStringList{QStringLiteral("Unknown options: bogus, x."), name + QLatin1String("-12")};
    }

    void negativeNumberBeforeDashes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        const Result result = runTool(arguments);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QString());
        // Skipping empty parts drops the piece after the last newline. The sizes are compared
        // before the loop because at() must not be given an index past the end, and because no
        // further line, such as the usage text, may follow.
        const QStringList printed = result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(printed.at(i).startsWith(QLatin1String("corvane-events: ")) && printed.at(i).contains(lines.at(i)), qPrintable(result.err));
        }
    }

    void helpAndVersion()
    {
        const Result help = runTool({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QLatin1String("list | id NAME | name NUMBER")));
        QVERIFY(help.out.contains(QLatin1String("--help-all")));
        const Result helpAll = runTool({QStringLiteral("--help-all")});
        QCOMPARE(helpAll.exitCode, 0);
        // Both options must print the same text, so --help-all may not add options that --help
        // leaves out.
        QCOMPARE(helpAll.out, help.out);
        const Result version = runTool({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        // The version macro is a string literal, which the compiler joins with its neighbours into
        // one, so the whole line is compared.
        QCOMPARE(version.out, QStringLiteral("corvane-events " CORVANEEVENT_VERSION_STRING "\n"));
    }

    void listTable()
    {
        const Result result = runTool({QStringLiteral("list")});
        QCOMPARE(result.exitCode, 0);
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One heading line, the catalogue, then the six Qt names. With the heading at index 0, the
        // entry at position n is at index n.
        QCOMPARE(lines.size(), 1 + CORVANEEVENT_CATALOGUE_SIZE + 6);
        // Splitting at runs of spaces keeps the check independent of the column widths.
        const QStringList first = lines.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(first,
            (QStringList{
                QStringLiteral("1"), QString::number(CorvaneEvent::prepareToRestart), QStringLiteral("prepareToRestart"), QStringLiteral("prepareToRestart")}));
        // An entry without a name leaves its last column blank, so three fields remain where the
        // first entry has four.
        const QStringList unnamed = lines.at(69).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(unnamed, (QStringList{QStringLiteral("69"), QString::number(CorvaneEvent::monopolizeIconVisible), QStringLiteral("monopolizeIconVisible")}));
        // Qt's own types have no position in the catalogue, which leaves only the number and the
        // name.
        QCOMPARE(lines.last().split(QLatin1Char(' '), Qt::SkipEmptyParts), (QStringList{QStringLiteral("7"), QStringLiteral("keyReleaseEvent")}));
    }

    void json()
    {
        // The three calls in this test put --json after the command, before it and after its
        // argument; it must work in each place.
        const Result list = runTool({QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(list.exitCode, 0);
        // Output that is not valid JSON gives an empty object, and the size check below then
        // fails.
        const QJsonObject root = QJsonDocument::fromJson(list.out.toUtf8()).object();
        const QJsonArray catalogue = root.value(QLatin1String("catalogue")).toArray();
        QCOMPARE(catalogue.size(), CORVANEEVENT_CATALOGUE_SIZE);
        // The array counts from 0 and the positions from 1, so index 60 holds position 61.
        const QJsonObject alarm = catalogue.at(60).toObject();
        QCOMPARE(alarm.value(QLatin1String("position")).toInt(), 61);
        QCOMPARE(alarm.value(QLatin1String("identifier")).toString(), QStringLiteral("alarmEvent"));
        QCOMPARE(alarm.value(QLatin1String("name")).toString(), QStringLiteral("alarmEvent"));
        QCOMPARE(alarm.value(QLatin1String("number")).toInt(), int(CorvaneEvent::alarmEvent));
        // isNull() is true only for a JSON null. A missing key reads as undefined and fails here,
        // so an unnamed entry must still carry its "name".
        QVERIFY(catalogue.at(78).toObject().value(QLatin1String("name")).isNull());
        QCOMPARE(root.value(QLatin1String("qt")).toArray().size(), 6);

        const Result id = runTool({QStringLiteral("--json"), QStringLiteral("id"), QStringLiteral("keyPressEvent")});
        QCOMPARE(id.exitCode, 0);
        // Whole objects are compared: an extra key fails, as does a number written as a string,
        // while the order of the keys does not matter.
        QCOMPARE(QJsonDocument::fromJson(id.out.toUtf8()).object(),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral("keyPressEvent")}, {QStringLiteral("number"), 6}}));

        const Result name = runTool({QStringLiteral("name"), QStringLiteral("2"), QStringLiteral("--json")});
        QCOMPARE(name.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(name.out.toUtf8()).object(),
            (QJsonObject{{QStringLiteral("number"), 2}, {QStringLiteral("name"), QStringLiteral("mousePressEvent")}}));
    }
};

// Provides a QCoreApplication without a GUI, so the test runs where there is no display.
QTEST_GUILESS_MAIN(CorvaneEventsToolTest)

#include "tst_corvaneevents.moc"
