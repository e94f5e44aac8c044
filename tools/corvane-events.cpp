/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// corvane-events: looks event types up by name or number, and lists the
// catalogue, for reading logs that show raw event numbers.

#include <CorvaneEvent>

#include <CorvaneEventCatalogue>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <clocale>
#include <cstdio>

#include <langinfo.h>

namespace
{
enum ExitCode { Found = 0, NotFound = 1, UsageError = 2 };

struct Entry {
    const char *identifier;
    QEvent::Type type;
};

const Entry catalogue[] = {
#define CORVANEEVENT_ENTRY(id) {#id, CorvaneEvent::id},
    CORVANEEVENT_CATALOGUE(CORVANEEVENT_ENTRY, CORVANEEVENT_ENTRY)
#undef CORVANEEVENT_ENTRY
};

const QEvent::Type qtTypes[]
    = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::KeyPress, QEvent::KeyRelease};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void printJson(const QJsonObject &object)
{
    out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
}

int usageError(const QCommandLineParser &parser, const QString &message)
{
    QTextStream err(stderr);
    err << QCoreApplication::applicationName() << ": " << message << "\n\n" << parser.helpText();
    return UsageError;
}

// Writes "corvane-events: <message>" as one line to stderr, and returns code.
int complain(const QString &message, ExitCode code)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << message << '\n';
    return code;
}

// True for a run of one or more decimal digits.
bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The first argument before "--" for which `matches` holds, or an empty
// string.
template<typename Predicate>
QString firstBeforeDashes(const QStringList &arguments, Predicate matches)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) {
            break;
        }
        if (matches(argument)) {
            return argument;
        }
    }
    return QString();
}

// A negative number written before "--", which QCommandLineParser reads as
// options ("-12" as the options 1 and 2), or an empty string.
QString negativeNumberBeforeDashes(const QStringList &arguments)
{
    return firstBeforeDashes(arguments, [](const QString &argument) {
        return argument.startsWith(QLatin1Char('-')) && isDigits(QStringView(argument).mid(1));
    });
}

// The first argument that is not an option: the command, or an empty string.
QString commandOf(const QStringList &arguments)
{
    return firstBeforeDashes(arguments, [](const QString &argument) {
        return !argument.startsWith(QLatin1Char('-'));
    });
}

// A parse that failed on a negative number: where it goes, and the unknown
// options beside it, in QCommandLineParser's words.
int negativeNumberError(const QCommandLineParser &parser, const QString &negative)
{
    QStringList unknown = parser.unknownOptionNames();
    // The digits of the number, each of which the parser took for an option.
    unknown.erase(std::remove_if(unknown.begin(), unknown.end(), isDigits), unknown.end());
    if (!unknown.isEmpty()) {
        complain(unknown.size() == 1 ? QStringLiteral("Unknown option '%1'.").arg(unknown.first())
                                     : QStringLiteral("Unknown options: %1.").arg(unknown.join(QLatin1String(", "))),
            UsageError);
    }
    const QString hint = commandOf(QCoreApplication::arguments()) == QLatin1String("id")
        ? QStringLiteral("a NAME that starts with - goes after --, as in: corvane-events id -- %1")
        : QStringLiteral("a negative NUMBER goes after --, as in: corvane-events name -- %1");
    return complain(hint.arg(negative), UsageError);
}

// Qt 6 needs a UTF-8 locale: in any other, it switches to C.UTF-8 and says
// so on stderr, at every start. The tool's output is a number, a name or
// JSON, so it asks for C.UTF-8 itself, quietly, before Qt looks; on Qt 5
// too, so that text outside ASCII, in the arguments and in what the tool
// writes, is UTF-8 in any locale.
void useUtf8Locale()
{
    std::setlocale(LC_ALL, "");
    const char *codeset = nl_langinfo(CODESET);
    if (qstricmp(codeset, "UTF-8") != 0 && qstricmp(codeset, "utf8") != 0) {
        qputenv("LC_ALL", "C.UTF-8");
    }
}

// Reads NUMBER: decimal digits after an optional sign, with nothing around
// them (QString::toInt alone would let spaces through).
bool readNumber(const QString &text, int *number)
{
    const bool hasSign = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'));
    bool ok = false;
    *number = isDigits(QStringView(text).mid(hasSign ? 1 : 0)) ? text.toInt(&ok, 10) : 0;
    return ok;
}

QJsonValue nameOrNull(const QString &name)
{
    return name.isNull() ? QJsonValue() : QJsonValue(name);
}

int list(bool json)
{
    if (json) {
        QJsonArray entries;
        int position = 0;
        for (const Entry &entry : catalogue) {
            entries.append(QJsonObject{{QStringLiteral("position"), ++position}, {QStringLiteral("number"), int(entry.type)},
                {QStringLiteral("identifier"), QString::fromLatin1(entry.identifier)},
                {QStringLiteral("name"), nameOrNull(CorvaneEvent::getEventName(entry.type))}});
        }
        QJsonArray qt;
        for (QEvent::Type type : qtTypes) {
            qt.append(QJsonObject{{QStringLiteral("number"), int(type)}, {QStringLiteral("name"), CorvaneEvent::getEventName(type)}});
        }
        printJson({{QStringLiteral("catalogue"), entries}, {QStringLiteral("qt"), qt}});
        return Found;
    }

    const auto row = [](const QString &position, const QString &number, const QString &identifier, const QString &name) {
        QString line = position.rightJustified(3) + QLatin1String("  ") + number.rightJustified(6) + QLatin1String("  ") + identifier.leftJustified(38)
            + QLatin1String("  ") + name;
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        out() << line << '\n';
    };
    row(QStringLiteral("#"), QStringLiteral("number"), QStringLiteral("identifier"), QStringLiteral("name"));
    int position = 0;
    for (const Entry &entry : catalogue) {
        row(QString::number(++position), QString::number(entry.type), QString::fromLatin1(entry.identifier), CorvaneEvent::getEventName(entry.type));
    }
    for (QEvent::Type type : qtTypes) {
        row(QString(), QString::number(type), QString(), CorvaneEvent::getEventName(type));
    }
    return Found;
}

int id(const QString &name, bool json)
{
    const int number = CorvaneEvent::getEventId(name);
    if (number == QEvent::None) {
        return complain(QStringLiteral("no event type is named \"%1\"").arg(name), NotFound);
    }
    if (json) {
        printJson({{QStringLiteral("name"), name}, {QStringLiteral("number"), number}});
    } else {
        out() << number << '\n';
    }
    return Found;
}

int name(int number, bool json)
{
    const QString name = CorvaneEvent::getEventName(number);
    if (name.isNull()) {
        return complain(QStringLiteral("no name is known for event type %1").arg(number), NotFound);
    }
    if (json) {
        printJson({{QStringLiteral("number"), number}, {QStringLiteral("name"), name}});
    } else {
        out() << name << '\n';
    }
    return Found;
}
} // namespace

int main(int argc, char **argv)
{
    useUtf8Locale();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-events"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANEEVENT_VERSION_STRING));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Looks up the runtime's event types by name or number."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print the answer as JSON."));
    parser.addOption(jsonOption);
    parser.addPositionalArgument(QStringLiteral("command"),
        QStringLiteral("list: the catalogue with its numbers and names\n"
                       "id NAME: the event type of NAME\n"
                       "name NUMBER: the name of event type NUMBER (decimal digits, with an optional sign; put a negative one after --)"),
        QStringLiteral("list | id NAME | name NUMBER"));

    if (!parser.parse(QCoreApplication::arguments())) {
        const QString negative = negativeNumberBeforeDashes(QCoreApplication::arguments());
        if (!negative.isEmpty()) {
            return negativeNumberError(parser, negative);
        }
        return usageError(parser, parser.errorText());
    }
    // The tool has no options of Qt's own, so --help-all, which Qt offers
    // beside --help, shows the same help.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        parser.showHelp(Found);
    }
    if (parser.isSet(versionOption)) {
        parser.showVersion();
    }

    const QStringList args = parser.positionalArguments();
    const bool json = parser.isSet(jsonOption);
    const QString command = args.value(0);
    if (command == QLatin1String("list") && args.size() == 1) {
        return list(json);
    }
    if (command == QLatin1String("id") && args.size() == 2) {
        return id(args.at(1), json);
    }
    if (command == QLatin1String("name") && args.size() == 2) {
        int number = 0;
        if (!readNumber(args.at(1), &number)) {
            return usageError(parser, QStringLiteral("\"%1\" is not an event type number").arg(args.at(1)));
        }
        return name(number, json);
    }
    if (command.isEmpty()) {
        return usageError(parser, QStringLiteral("no command given"));
    }
    if (command == QLatin1String("list") || command == QLatin1String("id") || command == QLatin1String("name")) {
        return usageError(parser, QStringLiteral("wrong number of arguments for \"%1\"").arg(command));
    }
    return usageError(parser, QStringLiteral("unknown command \"%1\"").arg(command));
}
