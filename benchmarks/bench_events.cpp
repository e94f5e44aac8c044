/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Events against the plain QList<CorvaneEventArg> a user would pass around.

#include "ratios.h"

#include <CorvaneEvent>

namespace
{
// Every event built in this benchmark carries this one number, just above QEvent::User.
const QEvent::Type type = QEvent::Type(QEvent::User + 1);

// Gives argument0 to argument7, holding 0 to 7 in that order, so argument5 is the sixth entry and
// argument9 is absent.
QList<CorvaneEventArg> eightArguments()
{
    QList<CorvaneEventArg> list;
    for (int i = 0; i < 8; ++i) {
        list.append(CorvaneEventArg(QStringLiteral("argument%1").arg(i), i));
    }
    return list;
}

// Built once, before main runs, so that the look-up benchmarks copy it and leave the building out
// of their loops.
const QList<CorvaneEventArg> templateArguments = eightArguments();

void buildAndWalkEvent(benchmark::State &state)
{
    for (auto _ : state) {
        // The arguments are made afresh inside the loop here and in the list's benchmark, so both
        // sides pay for the same eight strings and values.
        CorvaneEvent event(type, eightArguments());
        for (CorvaneEventArg *arg = event.getFirstArgument(); arg; arg = event.getNextArgument()) {
            benchmark::DoNotOptimize(arg);
        }
    }
}

void buildAndIterateList(benchmark::State &state)
{
    for (auto _ : state) {
        QList<CorvaneEventArg> list = eightArguments();
        for (CorvaneEventArg &arg : list) {
            CorvaneEventArg *pointer = &arg;
            benchmark::DoNotOptimize(pointer);
        }
    }
}

void eventGetArgument(benchmark::State &state, const QString &name)
{
    CorvaneEvent event(type, templateArguments);
    event.getFirstArgument(); // the event's own storage from here on
    for (auto _ : state) {
        benchmark::DoNotOptimize(event.getArgument(name));
    }
}

// What a user would write: the first argument of that name, or none.
const CorvaneEventArg *scan(const QList<CorvaneEventArg> &list, const QString &name)
{
    // A hit on argument5 compares six names, a miss all eight. The names have equal lengths and
    // differ only in the last character, so length alone rules none out.
    for (const CorvaneEventArg &arg : list) {
        if (arg.getName() == name) {
            return &arg;
        }
    }
    return nullptr;
}

void listScan(benchmark::State &state, const QString &name)
{
    QList<CorvaneEventArg> list = templateArguments;
    // Without this the list would still share its storage with templateArguments; the event it is
    // compared with has its own.
    list.detach();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan(list, name));
    }
}
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QString hit = QStringLiteral("argument5");
    const QString miss = QStringLiteral("argument9");
    benchmark::RegisterBenchmark("event build and walk", buildAndWalkEvent);
    benchmark::RegisterBenchmark("list build and iterate", buildAndIterateList);
    benchmark::RegisterBenchmark("getArgument hit", eventGetArgument, hit);
    benchmark::RegisterBenchmark("list scan hit", listScan, hit);
    benchmark::RegisterBenchmark("getArgument miss", eventGetArgument, miss);
    benchmark::RegisterBenchmark("list scan miss", listScan, miss);
    // The second and third strings repeat names registered above, the library's side first; rename
    // both places together.
    bench::runAndReport({
        {"build an event with 8 arguments and walk it", "event build and walk", "list build and iterate", 1.30},
        {"getArgument, hit, 8 arguments", "getArgument hit", "list scan hit", 1.10},
        {"getArgument, miss, 8 arguments", "getArgument miss", "list scan miss", 1.10},
    });
    return 0;
}
