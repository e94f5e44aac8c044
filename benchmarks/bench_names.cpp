/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The name table against a plain QMap<QString, int> holding the same names,
// first at its load-time size (85 names), then full (507).

#include "ratios.h"

#include <CorvaneEvent>

#include <QMap>

#include <cstdlib>

namespace
{
// The same names and numbers as the library's table, in a plain map.
QMap<QString, int> plain;

const QString known = QStringLiteral("remoteUserManagementImportFinished");
const QString unknown = QStringLiteral("remoteUserManagementImportFinishes");

// What getEventName answers, as the walk in name order finds it.
QString walkForName(int type)
{
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
        if (it.value() == type) {
            return it.key();
        }
    }
    return QString();
}

void libraryGetEventId(benchmark::State &state, const QString &name)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(CorvaneEvent::getEventId(name));
    }
}

void plainValue(benchmark::State &state, const QString &name)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.value(name, 0));
    }
}

void libraryCreateKnown(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(CorvaneEvent::createDynamicEvent(known));
    }
}

void libraryGetEventName(benchmark::State &state, int type)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(CorvaneEvent::getEventName(type));
    }
}

void plainWalkForName(benchmark::State &state, int type)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(walkForName(type));
    }
}

void registerLookUps(const std::string &size)
{
    benchmark::RegisterBenchmark(("getEventId known " + size).c_str(), libraryGetEventId, known);
    benchmark::RegisterBenchmark(("QMap::value known " + size).c_str(), plainValue, known);
    benchmark::RegisterBenchmark(("getEventId unknown " + size).c_str(), libraryGetEventId, unknown);
    benchmark::RegisterBenchmark(("QMap::value unknown " + size).c_str(), plainValue, unknown);
}

std::vector<bench::Pair> lookUpPairs(const std::string &size)
{
    return {{"getEventId, known name, " + size + " names", "getEventId known " + size, "QMap::value known " + size, 1.10},
        {"getEventId, unknown name, " + size + " names", "getEventId unknown " + size, "QMap::value unknown " + size, 1.10}};
}
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);

    // At load every number in the table has one name, so the reverse
    // look-up over all numbers gives the whole table.
    for (int type = 0; type <= QEvent::MaxUser; ++type) {
        const QString name = CorvaneEvent::getEventName(type);
        if (!name.isNull()) {
            plain.insert(name, type);
        }
    }
    if (plain.size() != 85) {
        std::fprintf(stderr, "expected 85 names at load, found %d\n", int(plain.size()));
        return 1;
    }

    registerLookUps("85");
    benchmark::RegisterBenchmark("createDynamicEvent known", libraryCreateKnown);
    benchmark::RegisterBenchmark("getEventId known", libraryGetEventId, known);
    std::vector<bench::Pair> pairs = lookUpPairs("85");
    pairs.push_back({"createDynamicEvent, known name", "createDynamicEvent known", "getEventId known", 1.20});
    bench::runAndReport(pairs);

    // Fill the table up; the added names sort after every catalogue name.
    for (int i = 0; plain.size() < CorvaneEvent::maxEventNames; ++i) {
        const QString name = QStringLiteral("zDynamic%1").arg(i, 3, 10, QLatin1Char('0'));
        plain.insert(name, CorvaneEvent::createDynamicEvent(name));
    }
    // getEventName must give exactly what the walk gives, for every number.
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
        if (CorvaneEvent::getEventName(it.value()) != walkForName(it.value())) {
            std::fprintf(stderr, "getEventName differs from the walk for %d\n", it.value());
            return 1;
        }
    }
    const int nearTheEnd = plain.last();

    benchmark::ClearRegisteredBenchmarks();
    registerLookUps("507");
    benchmark::RegisterBenchmark("getEventName near the end 507", libraryGetEventName, nearTheEnd);
    benchmark::RegisterBenchmark("walk for name near the end 507", plainWalkForName, nearTheEnd);
    pairs = lookUpPairs("507");
    pairs.push_back({"getEventName, number near the end, 507 names", "getEventName near the end 507", "walk for name near the end 507", 0.10});
    bench::runAndReport(pairs);
    return 0;
}
