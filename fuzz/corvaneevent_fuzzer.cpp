/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// Differential fuzzer: reads each input as a sequence of operations on the
// whole library (name table, events, registry), runs each one, and compares
// the answer with a plain model built on standard containers. Aborts on the
// first difference. The name table lives for the whole process, so the
// model's table does too; events and the registry start afresh per input.

#include <CorvaneEvent>
#include <EventHelper>

#include "expected_catalogue.h"

#include <QObject>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Runs the same operations on the library and on a model of it, and aborts when their answers
// differ. LLVMFuzzerTestOneInput() lets one byte pick the name table, the events or the registry,
// and the chosen operation draws its further choices from the same Input. NameModel, the Slots
// with their ArgModel and Value entries, and Table hold the expected state, which must be updated
// in step with each library call before the next comparison. Names created by one input stay known
// to the next through names(), while slots and listener table are locals of a single run.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "difference from the model: %s\n", what);
    std::abort();
}

void expect(bool ok, const char *what)
{
    if (!ok) {
        fail(what);
    }
}

std::u16string toModel(const QString &s)
{
    // The explicit size keeps text after a U+0000. A null and an empty QString both become the
    // empty string, so the model treats them as the same name.
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

QString fromModel(const std::u16string &s)
{
    return QString(reinterpret_cast<const QChar *>(s.data()), int(s.size()));
}

// ---- input ---------------------------------------------------------------

class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool atEnd() const
    {
        return m_pos >= m_size;
    }

    uint8_t byte()
    {
        // Past the end each read gives 0 and the position stays put, so an operation that has
        // begun can always finish.
        return atEnd() ? 0 : m_data[m_pos++];
    }

    char16_t unit()
    {
        // Two statements fix the order of the reads, low byte first: 0x41 then 0x00 gives u'A'.
        const char16_t low = byte();
        return char16_t(low | (char16_t(byte()) << 8));
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// ---- name table ----------------------------------------------------------

struct NameModel {
    // The map sorts by UTF-16 unit, and name() depends on that order.
    std::map<std::u16string, int> ids;
    std::vector<std::u16string> created; // names added by createDynamicEvent

    NameModel()
    {
        for (const ExpectedEntry &entry : expectedCatalogue()) {
            if (entry.named) {
                ids[toModel(QString::fromLatin1(entry.identifier))] = entry.type;
            }
        }
        ids[u"mousePressEvent"] = 2;
        ids[u"mouseReleaseEvent"] = 3;
        ids[u"mouseDoubleClickEvent"] = 4;
        ids[u"mouseMoveEvent"] = 5;
        ids[u"keyPressEvent"] = 6;
        ids[u"keyReleaseEvent"] = 7;
        // Counts distinct names, since a repeated key adds no entry. It is tested once, when
        // names() first builds the model.
        expect(ids.size() == 85, "85 names at load");
    }

    int id(const std::u16string &name) const
    {
        const auto it = ids.find(name);
        // 0 stands for an unknown name, as the comparison with getEventId() expects.
        return it == ids.end() ? 0 : it->second;
    }

    // The first name in name order that maps to `type`, as a plain walk.
    const std::u16string *name(int type) const
    {
        for (const auto &entry : ids) {
            if (entry.second == type) {
                return &entry.first;
            }
        }
        return nullptr;
    }
};

NameModel &names()
{
    // Must outlive a single input: a model rebuilt per run would lack the names that earlier
    // inputs created in the library.
    static NameModel model;
    return model;
}

// The identifier and the constant of catalogue entry `i % 84`.
const ExpectedEntry &catalogueEntry(size_t i)
{
    // Static, so that the reference handed back stays valid after the call.
    static const QVector<ExpectedEntry> catalogue = expectedCatalogue();
    return catalogue.at(int(i % size_t(catalogue.size())));
}

// A name from one of several families: null, empty, known, case-changed,
// already created, short arbitrary UTF-16 (U+0000 and lone surrogates
// included), or long.
QString readName(Input &in)
{
    const uint8_t kind = in.byte();
    switch (kind % 8) {
    case 0:
        return QString();
    case 1:
        return QLatin1String("");
    case 2:
        return QString::fromLatin1(catalogueEntry(in.byte()).identifier);
    case 3: {
        QString name = QString::fromLatin1(catalogueEntry(in.byte()).identifier);
        // Flips the case of the first letter, so alarmEvent becomes AlarmEvent. The model compares
        // names exactly and takes the two for different ones. The identifier must not be empty.
        name[0] = name.at(0).isUpper() ? name.at(0).toLower() : name.at(0).toUpper();
        return name;
    }
    case 4: {
        const auto &created = names().created;
        // Before any name has been created there is nothing to pick, and the modulo would divide
        // by zero.
        return created.empty() ? QStringLiteral("x") : fromModel(created[in.byte() % created.size()]);
    }
    case 5:
    case 6: {
        // Gives 0 to 11 units, each then overwritten from the input.
        std::u16string name(in.byte() % 12, u'\0');
        for (char16_t &unit : name) {
            unit = in.unit();
        }
        return fromModel(name);
    }
    default:
        // One unit repeated 1000 to 7111 times.
        return QString(1000 + 97 * (in.byte() % 64), QChar(in.unit()));
    }
}

void checkName(int type)
{
    const QString got = CorvaneEvent::getEventName(type);
    // Points into the model's map, or is null when no name has this number.
    const std::u16string *want = names().name(type);
    if (!want) {
        expect(got.isNull(), "getEventName of an unknown number is null");
        return;
    }
    expect(!got.isNull(), "getEventName of a known number is not null");
    expect(toModel(got) == *want, "getEventName is the first name in order");
}

void nameOperation(Input &in)
{
    NameModel &model = names();
    const uint8_t op = in.byte() % 3;
    if (op == 2) {
        // Reverse look-up: numbers near what the table holds.
        const int choice = in.byte();
        int type = 0;
        if (choice < 84) {
            type = catalogueEntry(choice).type;
        } else if (choice < 160 && !model.created.empty()) {
            // Choices 84 to 159 land here only once a name has been created; until then they fall
            // to the last branch.
            type = model.id(model.created[choice % model.created.size()]);
        } else {
            // An odd choice gives -128 to 127. An even one gives 65207 to 65462, in the upper part
            // of the user range.
            type = int(int8_t(in.byte())) + (choice % 2 ? 0 : QEvent::MaxUser - 200);
        }
        checkName(type);
        return;
    }
    const QString name = readName(in);
    const std::u16string key = toModel(name);
    if (op == 0) {
        expect(CorvaneEvent::getEventId(name) == model.id(key), "getEventId");
        return;
    }
    const int got = CorvaneEvent::createDynamicEvent(name);
    // Tested before the look-up of a known name: on a full table the model expects 0 even for a
    // name that is already there.
    if (model.ids.size() >= size_t(CorvaneEvent::maxEventNames)) {
        expect(got == 0, "createDynamicEvent on a full table");
    } else if (const int known = model.id(key)) {
        expect(got == known, "createDynamicEvent of a known name");
    } else {
        // The library chooses the number, so the model can only check its range and that it is
        // unused, then adopts it for later comparisons.
        expect(got >= QEvent::User && got <= QEvent::MaxUser, "createDynamicEvent gives a user type");
        // Has to come before the name is stored, or the search would find the new entry itself.
        expect(model.name(got) == nullptr, "createDynamicEvent gives a fresh number");
        model.ids[key] = got;
        model.created.push_back(key);
    }
    // Holds for all three outcomes: a full table must leave the earlier answer unchanged, whether
    // that was a number or 0.
    expect(CorvaneEvent::getEventId(name) == model.id(key), "getEventId after createDynamicEvent");
    checkName(got);
}

// ---- events --------------------------------------------------------------

struct Value {
    uint8_t kind = 0; // 0 invalid, 1 int, 2 string
    int number = 0;
    std::u16string text;

    QVariant toVariant() const
    {
        switch (kind) {
        case 1:
            return QVariant(number);
        case 2:
            return QVariant(fromModel(text));
        default:
            return QVariant();
        }
    }

    bool matches(const CorvaneEventArg &arg) const
    {
        // getType() answers a QVariant::Type, whose values are QMetaType's.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const int type = int(arg.getType());
        QT_WARNING_POP
        const QVariant data = arg.getData();
        const int asInt = arg.value<int>();
        const QString asString = arg.value<QString>();
        // getIf<T>() finds exactly a stored T, and it is what value<T>() reads.
        const int *storedInt = arg.getIf<int>();
        const QString *storedString = arg.getIf<QString>();
        // A pointer must be present exactly when the model holds that type, so an invalid value
        // must give null for both. A pointer that is present must agree with value<T>().
        if ((storedInt != nullptr) != (kind == 1) || (storedString != nullptr) != (kind == 2) || (storedInt && *storedInt != asInt)
            || (storedString && *storedString != asString)) {
            return false;
        }
        switch (kind) {
        case 1:
            // A stored integer must also read as its decimal text, -5 as "-5".
            return type == QMetaType::Int && data.toInt() == number && asInt == number && asString == QString::number(number);
        case 2:
            // How a text reads as a number is Qt's rule, applied here to a
            // variant of the model's own.
            return type == QMetaType::QString && toModel(data.toString()) == text && toModel(asString) == text
                && asInt == QVariant(fromModel(text)).value<int>();
        default:
            return type == QMetaType::UnknownType && !data.isValid() && asInt == 0 && asString.isEmpty();
        }
    }
};

struct ArgModel {
    std::u16string name;
    Value value;
};

// Differs from 0 because getNextArgument() on an event not yet walked answers the first argument,
// not the second.
constexpr int noPosition = -1;

// An event next to what it should hold. args follows the event's argument order, and cursor runs
// from noPosition through the indexes to args.size(), which means past the end. The indexes in
// handedOut refer to args, so the two must be replaced together.
struct Slot {
    std::unique_ptr<CorvaneEvent> event;
    std::vector<ArgModel> args;
    int cursor = noPosition;
    std::map<size_t, CorvaneEventArg *> handedOut; // index -> pointer

    void reset()
    {
        event.reset();
        args.clear();
        cursor = noPosition;
        handedOut.clear();
    }
};

CorvaneEventArg *nullArgument()
{
    return const_cast<CorvaneEventArg *>(CorvaneEvent::nullArgument());
}

// Checks a pointer the event handed out for argument `index`: it is the
// same one as before and it reads what the model holds.
void checkHandedOut(Slot &slot, size_t index, CorvaneEventArg *arg)
{
    // Comes first because the reads below go through the pointer.
    expect(arg != nullptr && arg != nullArgument(), "a found argument is a real one");
    const auto it = slot.handedOut.find(index);
    if (it != slot.handedOut.end()) {
        expect(it->second == arg, "the same argument is handed out at the same address");
    }
    // Remembers the address on the first sight of this argument; afterwards it rewrites the same
    // one.
    slot.handedOut[index] = arg;
    expect(toModel(arg->getName()) == slot.args[index].name, "argument name");
    expect(slot.args[index].value.matches(*arg), "argument value");
}

// Every pointer handed out earlier must still be valid and unchanged,
// whatever happened to other events and copies since.
void checkAllHandedOut(std::array<Slot, 4> &events)
{
    for (Slot &slot : events) {
        for (const auto &entry : slot.handedOut) {
            expect(toModel(entry.second->getName()) == slot.args[entry.first].name, "old pointer still reads its name");
            expect(slot.args[entry.first].value.matches(*entry.second), "old pointer still reads its value");
        }
    }
}

Value readValue(Input &in)
{
    Value value;
    value.kind = in.byte() % 3;
    if (value.kind == 1) {
        value.number = int(int8_t(in.byte()));
    } else if (value.kind == 2) {
        // Zero to three 'v' and then one arbitrary unit, so a text is never empty.
        value.text.assign(in.byte() % 4, u'v');
        value.text.push_back(in.unit());
    }
    return value;
}

// Argument names come from a small pool so that look-ups find duplicates.
QString readArgName(Input &in)
{
    static const std::u16string pool[] = {u"a", u"b", u"A", u"Null", u"", std::u16string(u"a\0b", 3), std::u16string(u"a\0c", 3)};
    const uint8_t choice = in.byte();
    if (choice < 200) {
        // Remainder 7 gives a null name, which the model equates with the empty one in the pool.
        return choice % 8 == 7 ? QString() : fromModel(pool[choice % 8]);
    }
    return readName(in);
}

// getArgument in one of its spellings: the name as a QString, a QStringView,
// or, where it is Latin-1, a QLatin1String; or the const findArgument, whose
// null on a miss stands for the shared answer here.
CorvaneEventArg *lookUp(CorvaneEvent &event, const QString &name, uint8_t spelling)
{
    switch (spelling % 4) {
    case 3: {
        const CorvaneEventArg *found = std::as_const(event).findArgument(name);
        expect(found != CorvaneEvent::nullArgument(), "findArgument answers a miss with null");
        // Turns a miss into the shared argument, so the caller can check all spellings alike.
        return const_cast<CorvaneEventArg *>(found ? found : CorvaneEvent::nullArgument());
    }
    case 1:
        return event.getArgument(QStringView(name));
    case 2: {
        const QByteArray latin1 = name.toLatin1();
        // The round trip shows whether the name is pure Latin-1. If a character was lost, the name
        // is looked up as a QString instead.
        if (QString::fromLatin1(latin1) == name) {
            return event.getArgument(QLatin1String(latin1.constData(), int(latin1.size())));
        }
        return event.getArgument(name);
    }
    default:
        return event.getArgument(name);
    }
}

void eventOperation(Input &in, std::array<Slot, 4> &events)
{
    const uint8_t op = in.byte() % 8;
    // Both picks may name the same slot, which copying and assignment below have to allow for.
    Slot &slot = events[in.byte() % events.size()];
    Slot &other = events[in.byte() % events.size()];

    switch (op) {
    case 0: { // build, from a list the caller keeps and changes afterwards
        slot.reset();
        QList<CorvaneEventArg> list;
        const int count = in.byte() % 9;
        for (int i = 0; i < count; ++i) {
            const QString name = readArgName(in);
            const Value value = readValue(in);
            list.append(CorvaneEventArg(name, value.toVariant()));
            slot.args.push_back({toModel(name), value});
        }
        // The type varies with the argument count, three arguments giving 1003, so that a copy's
        // type can be compared with something.
        slot.event = std::make_unique<CorvaneEvent>(QEvent::Type(QEvent::User + count), list);
        if (!list.isEmpty() && in.byte() % 2) {
            // The model is left alone here, so an event that followed the caller's list would
            // differ from it at the next read.
            list[0] = CorvaneEventArg(QStringLiteral("changed"), QStringLiteral("by the caller"));
        }
        break;
    }
    case 1: // copy construction
        // With one slot as both source and target, reset() would clear the arguments about to be
        // copied.
        if (other.event && &other != &slot) {
            auto copy = std::make_unique<CorvaneEvent>(*other.event);
            slot.reset();
            slot.event = std::move(copy);
            slot.args = other.args;
            // A copy continues the walk where its source stood.
            slot.cursor = other.cursor;
            expect(slot.event->type() == other.event->type(), "a copy keeps the type");
        }
        break;
    case 2: // assignment
        if (slot.event && other.event) {
            *slot.event = *other.event;
            // Assigning an event to itself also runs, but then the model and the recorded
            // addresses stay, so earlier pointers must still read the same.
            if (&slot != &other) {
                slot.args = other.args;
                slot.cursor = other.cursor;
                slot.handedOut.clear();
            }
        }
        break;
    case 3: // getFirstArgument
        if (slot.event) {
            CorvaneEventArg *arg = slot.event->getFirstArgument();
            // Set even for an empty event, where 0 already equals the size and the next step
            // answers null.
            slot.cursor = 0;
            if (slot.args.empty()) {
                expect(arg == nullptr, "getFirstArgument of an empty event");
            } else {
                checkHandedOut(slot, 0, arg);
            }
        }
        break;
    case 4: // getNextArgument
        if (slot.event) {
            CorvaneEventArg *arg = slot.event->getNextArgument();
            const int size = int(slot.args.size());
            // With two arguments, a fresh event answers the first, the second, then null on each
            // further call, while the cursor rests at 2.
            if (slot.cursor == noPosition) {
                slot.cursor = 0;
            } else if (slot.cursor < size) {
                ++slot.cursor;
            }
            if (slot.cursor >= size) {
                slot.cursor = size;
                expect(arg == nullptr, "getNextArgument at the end");
            } else {
                checkHandedOut(slot, size_t(slot.cursor), arg);
            }
        }
        break;
    case 5: // getArgument
        if (slot.event) {
            const QString name = readArgName(in);
            const std::u16string key = toModel(name);
            CorvaneEventArg *arg = lookUp(*slot.event, name, in.byte());
            size_t index = 0;
            // Stops at the first match: among a, b, a the name a means index 0. The model's cursor
            // does not move, so a look-up must not disturb a walk in progress.
            while (index < slot.args.size() && slot.args[index].name != key) {
                ++index;
            }
            if (index == slot.args.size()) {
                expect(arg == nullArgument(), "getArgument of a missing name");
            } else {
                checkHandedOut(slot, index, arg);
            }
        }
        break;
    case 6: // a const walk, which leaves the cursor to the other calls
        if (slot.event) {
            size_t index = 0;
            for (const CorvaneEventArg &arg : std::as_const(*slot.event)) {
                // The bound is tested first, so an event that yields too many arguments fails here
                // without reading past the model.
                expect(index < slot.args.size() && toModel(arg.getName()) == slot.args[index].name && slot.args[index].value.matches(arg),
                    "a range-for reads the arguments in order");
                ++index;
            }
            expect(index == slot.args.size(), "a range-for reads every argument");
        }
        break;
    default:
        slot.reset();
        break;
    }
    // Runs after each operation and over all four slots, so a change that leaks from one event
    // into another shows at once.
    checkAllHandedOut(events);
}

// ---- registry ------------------------------------------------------------

using Table = std::map<int, std::vector<QObject *>>;

// The objects are static, so their addresses stay valid for the whole process. Null is handed out
// as a listener too, and the model stores and removes it like the others.
QObject *listenerAt(uint8_t i)
{
    static QObject objects[5];
    return i % 6 == 5 ? nullptr : &objects[i % 6];
}

QEvent::Type typeAt(uint8_t i)
{
    static const int types[] = {0, QEvent::Timer, QEvent::KeyPress, QEvent::User, QEvent::User + 1, QEvent::MaxUser};
    // Remainders 0 to 5 pick from the fixed list; 6 and 7 use the whole byte as a catalogue index.
    // Type 0 is QEvent::None, an ordinary key when registering but every type when unregistering.
    return QEvent::Type(i % 8 < 6 ? types[i % 8] : catalogueEntry(i).type);
}

// Removes one occurrence only: taking p from p, q, p leaves q, p. It returns straight after
// erase(), which invalidates the iterator.
void unregisterFirst(std::vector<QObject *> &list, QObject *listener)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == listener) {
            list.erase(it);
            return;
        }
    }
}

void checkTable(const EventHelper &registry, const Table &table)
{
    for (uint8_t i = 0; i < 8; ++i) {
        const QEvent::Type type = typeAt(i);
        const auto it = table.find(type);
        const std::vector<QObject *> want = it == table.end() ? std::vector<QObject *>() : it->second;
        const QVector<QObject *> got = registry.GetListeners(type);
        // Comparing sizes first keeps std::equal() from running past the end of a shorter answer.
        // A type absent from the table must give an empty list.
        expect(got.size() == int(want.size()) && std::equal(want.begin(), want.end(), got.begin()), "GetListeners");
    }
    // Covers catalogue types that the eight fixed probes miss, and entries whose lists have become
    // empty.
    for (const auto &entry : table) {
        const QVector<QObject *> got = registry.GetListeners(QEvent::Type(entry.first));
        expect(got.size() == int(entry.second.size()) && std::equal(entry.second.begin(), entry.second.end(), got.begin()), "GetListeners of every entry");
    }
}

// A copy of the registry cannot be destroyed, so there is one, in static
// storage, copy-constructed once and assigned to afterwards.
EventHelper *registryCopy(const EventHelper &source)
{
    // Raw storage with placement new means no destructor runs at exit.
    alignas(EventHelper) static unsigned char storage[sizeof(EventHelper)];
    static EventHelper *copy = nullptr;
    // Deprecated, and still modelled: copying does what it did.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (!copy) {
        // Only the first call in the process constructs; later ones assign over whatever the copy
        // held, which must vanish completely.
        copy = new (storage) EventHelper(source);
    } else {
        *copy = source;
    }
    QT_WARNING_POP
    return copy;
}

void registryOperation(Input &in, Table &table)
{
    EventHelper *registry = EventHelper::GetInstance();
    const uint8_t op = in.byte() % 6;
    QObject *listener = listenerAt(in.byte());
    const QEvent::Type type = typeAt(in.byte());
    switch (op) {
    case 0:
    case 1:
        registry->RegisterListener(listener, type);
        // A listener registered twice for a type is listed twice, in order of registration.
        table[type].push_back(listener);
        break;
    case 2:
        registry->UnregisterListener(listener, type);
        // Takes one occurrence out of each type's list, so a listener registered twice for a type
        // stays there once.
        if (type == QEvent::None) {
            for (auto &entry : table) {
                unregisterFirst(entry.second, listener);
            }
        } else if (table.count(type)) {
            unregisterFirst(table[type], listener);
        }
        break;
    case 3:
        registry->Clear();
        table.clear();
        break;
    case 4:
        EventHelper::Kill();
        table.clear();
        // Fetched again because the check at the end must read the registry as it is after Kill().
        registry = EventHelper::GetInstance();
        break;
    default: { // a copy changes apart from its source, both ways
        EventHelper *copy = registryCopy(*registry);
        Table copied = table;
        checkTable(*copy, copied);
        // The copy gains a listener while the source loses one. The copy must then show its own
        // addition and still hold what the source dropped, and the last check makes sure that the
        // source did not gain the addition.
        copy->RegisterListener(listener, type);
        copied[type].push_back(listener);
        registry->UnregisterListener(listener, QEvent::None);
        for (auto &entry : table) {
            unregisterFirst(entry.second, listener);
        }
        checkTable(*copy, copied);
        break;
    }
    }
    checkTable(*registry, table);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    std::array<Slot, 4> events;
    Table table;
    // Drops listeners left by the previous input, to match the empty table.
    EventHelper::Kill();
    // Each turn consumes at least one byte, so the loop ends. An operation cut short by the end of
    // the input goes on with zeros.
    while (!in.atEnd()) {
        switch (in.byte() % 3) {
        case 0:
            nameOperation(in);
            break;
        case 1:
            eventOperation(in, events);
            break;
        default:
            registryOperation(in, table);
            break;
        }
    }
    return 0;
}
