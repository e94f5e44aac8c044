/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// The listener registry against the same work on a raw
// QMap<int, QVector<QObject *>>.

#include "ratios.h"

#include <EventHelper>

#include <QMap>
#include <QObject>
#include <QVector>

#include <memory>

namespace
{
using RawTable = QMap<int, QVector<QObject *>>;

// The objects are constructed together on the first call and then shared by all benchmarks. The
// index is not checked: i must lie in 0 to 999.
QObject *listener(int i)
{
    static QObject objects[1000];
    return &objects[i];
}

// Spreads the indexes round-robin: with 50 types, 1000 listeners give 20 to each type, and
// listener 51 gets QEvent::User + 1.
QEvent::Type typeOf(int i, int types)
{
    return QEvent::Type(QEvent::User + i % types);
}

void rawRegister(RawTable &table, QObject *object, int type)
{
    // operator[] adds an empty vector for a type not seen before. Duplicates are kept.
    table[type].append(object);
}

void rawUnregister(RawTable &table, QObject *object, int type)
{
    // find() leaves the map as it is when the type is missing, where operator[] would add an
    // entry. Only the first occurrence goes, and an emptied vector stays in the map.
    const auto it = table.find(type);
    if (it != table.end()) {
        const int index = int(it->indexOf(object));
        if (index >= 0) {
            it->remove(index);
        }
    }
}

void rawUnregisterEverywhere(RawTable &table, QObject *object)
{
    // Removing from a vector leaves the map's own nodes alone, so the iterator stays valid
    // throughout the walk.
    for (auto it = table.begin(); it != table.end(); ++it) {
        const int index = int(it->indexOf(object));
        if (index >= 0) {
            it->remove(index);
        }
    }
}

void registryRegisterUnregister(benchmark::State &state)
{
    EventHelper *registry = EventHelper::GetInstance();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            registry->RegisterListener(listener(i), typeOf(i, 50));
        }
        for (int i = 0; i < 1000; ++i) {
            registry->UnregisterListener(listener(i), typeOf(i, 50));
        }
    }
    // The registry outlives this function, unlike the raw table, so it is ended here to keep
    // registrations from reaching the next run. The pointer above must not be used afterwards.
    EventHelper::Kill();
}

void rawRegisterUnregister(benchmark::State &state)
{
    // Declared outside the loop, so the 50 map entries are created in the first iteration and
    // reused, emptied, in later ones.
    RawTable table;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            rawRegister(table, listener(i), typeOf(i, 50));
        }
        for (int i = 0; i < 1000; ++i) {
            rawUnregister(table, listener(i), typeOf(i, 50));
        }
    }
}

// 500 types, each with three listeners; one of them is taken out of every
// list and put back between the timed calls.
void registryUnregisterEverywhere(benchmark::State &state)
{
    EventHelper *registry = EventHelper::GetInstance();
    for (int type = 0; type < 500; ++type) {
        registry->RegisterListener(listener(1), typeOf(type, 500));
        registry->RegisterListener(listener(2), typeOf(type, 500));
    }
    for (auto _ : state) {
        // listener(3) is never registered here, so this call times a search that finds nothing;
        // the next one has a match under each of the 500 types.
        registry->UnregisterListener(listener(3), QEvent::None);
        registry->UnregisterListener(listener(1), QEvent::None);
        // Putting listener(1) back is only preparation for the next iteration, so its cost stays
        // out of the result.
        state.PauseTiming();
        for (int type = 0; type < 500; ++type) {
            registry->RegisterListener(listener(1), typeOf(type, 500));
        }
        state.ResumeTiming();
    }
    EventHelper::Kill();
}

void rawUnregisterEverywhereBench(benchmark::State &state)
{
    RawTable table;
    for (int type = 0; type < 500; ++type) {
        rawRegister(table, listener(1), typeOf(type, 500));
        rawRegister(table, listener(2), typeOf(type, 500));
    }
    for (auto _ : state) {
        rawUnregisterEverywhere(table, listener(3));
        // The first iteration finds listener(1) at the front of each vector; once put back it sits
        // behind listener(2), so later ones find it at index 1.
        rawUnregisterEverywhere(table, listener(1));
        state.PauseTiming();
        for (int type = 0; type < 500; ++type) {
            rawRegister(table, listener(1), typeOf(type, 500));
        }
        state.ResumeTiming();
    }
}
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("registry register and unregister 1000", registryRegisterUnregister);
    benchmark::RegisterBenchmark("raw map register and unregister 1000", rawRegisterUnregister);
    benchmark::RegisterBenchmark("registry unregister from 500 types", registryUnregisterEverywhere);
    benchmark::RegisterBenchmark("raw map unregister from 500 types", rawUnregisterEverywhereBench);
    bench::runAndReport({
        {"register 1,000 listeners over 50 types, unregister one by one", "registry register and unregister 1000", "raw map register and unregister 1000",
            1.10},
        {"UnregisterListener(obj, QEvent::None) over 500 types", "registry unregister from 500 types", "raw map unregister from 500 types", 1.10},
    });
    return 0;
}
