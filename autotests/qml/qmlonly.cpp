/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// A QML-only program, as qml or qmlscene is: it links QtQml alone, not the
// library, and imports the module through the import path. Prints the
// name and number of one catalogue type as the module reads them.

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import Corvane.Events 1.0\n"
                      "QtObject {\n"
                      "    property int type: Events.alarmEvent\n"
                      "    property string name: Events.getEventName(Events.alarmEvent)\n"
                      "}\n",
                      QUrl(QStringLiteral("file:///qmlonly.qml")));
    const std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    std::printf("%s %d\n", qPrintable(root->property("name").toString()), root->property("type").toInt());
    return 0;
}
