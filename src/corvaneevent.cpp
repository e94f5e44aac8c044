/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "corvaneevent.h"

#include "catalogue_p.h"

#include <QMap>

#include <cstring>
#include <utility>

// The objects of this file are built at load in the order they are defined:
// the catalogue constants first, then the name table that reads them, then
// the fallback argument. They are destroyed in reverse order at unload.

static QEvent::Type registerCatalogueType()
{
    // Stored without a check: if Qt has no number left, the constant is -1.
    return static_cast<QEvent::Type>(QEvent::registerEventType(-1));
}

#define CORVANEEVENT_DEFINE(id) const QEvent::Type CorvaneEvent::id = registerCatalogueType();
CORVANEEVENT_CATALOGUE(CORVANEEVENT_DEFINE, CORVANEEVENT_DEFINE)
#undef CORVANEEVENT_DEFINE

namespace
{

// Remembers `name` for `type` unless a name ordered before it already is,
// so that each number maps to the first of its names in name order.
void indexName(QMap<int, QString> &names, int type, const QString &name)
{
    const auto it = names.find(type);
    if (it == names.end()) {
        names.insert(type, name);
    } else if (name < *it) {
        *it = name;
    }
}

QMap<QString, int> loadEventIds()
{
    QMap<QString, int> ids;
#define CORVANEEVENT_ENTER(id) ids.insert(QStringLiteral(#id), CorvaneEvent::id);
#define CORVANEEVENT_SKIP(id)
    CORVANEEVENT_CATALOGUE(CORVANEEVENT_ENTER, CORVANEEVENT_SKIP)
#undef CORVANEEVENT_ENTER
#undef CORVANEEVENT_SKIP
    ids.insert(QStringLiteral("mousePressEvent"), QEvent::MouseButtonPress);
    ids.insert(QStringLiteral("mouseReleaseEvent"), QEvent::MouseButtonRelease);
    ids.insert(QStringLiteral("mouseDoubleClickEvent"), QEvent::MouseButtonDblClick);
    ids.insert(QStringLiteral("mouseMoveEvent"), QEvent::MouseMove);
    ids.insert(QStringLiteral("keyPressEvent"), QEvent::KeyPress);
    ids.insert(QStringLiteral("keyReleaseEvent"), QEvent::KeyRelease);
    return ids;
}

QMap<int, QString> indexEventNames(const QMap<QString, int> &ids)
{
    QMap<int, QString> names;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        indexName(names, it.value(), it.key());
    }
    return names;
}

// Name -> event type, in name order.
QMap<QString, int> _eventIds = loadEventIds();
// Event type -> the first name in _eventIds that maps to it. Kept beside
// _eventIds so that getEventName is a look-up, not a walk over every name.
QMap<int, QString> _eventNames = indexEventNames(_eventIds);

// The answer of every failed getArgument, shared by all events, and the
// name it is built with, which it shares while nobody replaces it.
const QString _nullName = QStringLiteral("Null");
CorvaneEventArg _nullArgument(_nullName, QVariant(0));

// True while `name` and `data` are what _nullArgument was built with. Cheap,
// as every miss asks: a name that is not _nullName's own text was put there
// by an assignment; the value must be a plain int 0.
bool isPristine(const QString &name, const QVariant &data) noexcept
{
    const QVariant::Private &d = data.data_ptr();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const bool zero = d.typeInterface() == QMetaType::fromType<int>().iface() && !d.is_null && d.get<int>() == 0;
#else
    const bool zero = d.type == QVariant::Int && !d.is_null && !d.is_shared && d.data.i == 0;
#endif
    return zero && name.constData() == _nullName.constData();
}

} // namespace

// The name operations take their QString by value as part of the interface.
int CorvaneEvent::getEventId(QString name) noexcept // NOLINT(performance-unnecessary-value-param)
{
    return _eventIds.value(name, QEvent::None);
}

int CorvaneEvent::createDynamicEvent(QString name)
{
    if (_eventIds.size() >= maxEventNames) {
        return QEvent::None;
    }
    const auto it = _eventIds.constFind(name);
    if (it != _eventIds.cend()) {
        return it.value();
    }
    const int type = QEvent::registerEventType(-1);
    if (type == -1) {
        // Qt has no event type left; -1 is no type, so report the failure
        // and leave the name free for a later attempt.
        return QEvent::None;
    }
    // A null and an empty name are one key; keep it non-null so that
    // getEventName never answers "unknown" for a number the table holds.
    if (name.isNull()) {
        name = QLatin1String("");
    }
    _eventIds.insert(name, type);
    indexName(_eventNames, type, name);
    return type;
}

QString CorvaneEvent::getEventName(int type) noexcept
{
    return _eventNames.value(type);
}

CorvaneEventArg::CorvaneEventArg(QString name, QVariant data)
    : _name(std::move(name))
    , _data(std::move(data))
{
}

QString CorvaneEventArg::getName() const noexcept
{
    return _name;
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QVariant::Type CorvaneEventArg::getType() const noexcept
{
    return _data.type();
}
QT_WARNING_POP

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
QMetaType CorvaneEventArg::getMetaType() const noexcept
{
    return _data.metaType();
}
#endif

QVariant CorvaneEventArg::getData() const
{
    return _data;
}

CorvaneEvent::CorvaneEvent(QEvent::Type type)
    : QEvent(type)
{
}

// An event's arguments are never shared with another list, so that the
// pointers it hands out can be used to change them, and stay valid, without
// a check on every read. A list the caller still holds is copied here; a
// temporary one is taken as it is.
CorvaneEvent::CorvaneEvent(QEvent::Type type, QList<CorvaneEventArg> arguments)
    : QEvent(type)
    , _arguments(std::move(arguments))
{
    if (!_arguments.isEmpty()) {
        _arguments.detach();
    }
}

// A copy takes arguments of its own at once, for the same reason.
CorvaneEvent::CorvaneEvent(const CorvaneEvent &other)
    : QEvent(other)
    , _arguments(other._arguments)
    , _cursor(other._cursor)
{
    _arguments.detach();
}

CorvaneEvent &CorvaneEvent::operator=(const CorvaneEvent &other)
{
    if (this != &other) {
        QEvent::operator=(other);
        _arguments = other._arguments;
        _arguments.detach();
        _cursor = other._cursor;
    }
    return *this;
}

CorvaneEvent::~CorvaneEvent() = default;

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
CorvaneEvent *CorvaneEvent::clone() const
{
    return new CorvaneEvent(*this);
}
#endif

// The list is never shared (see the constructors), so a non-const pointer
// into it needs no detach.
CorvaneEventArg *CorvaneEvent::argumentAt(int index) noexcept
{
    return const_cast<CorvaneEventArg *>(&std::as_const(_arguments).at(index));
}

namespace
{
template<typename Word>
Word load(const unsigned char *bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

// True when the `count` UTF-16 units at `a` and `b` are the same. Argument
// names are short, so this compares them a word at a time in line, the last
// word overlapping the one before, instead of calling out to a general
// comparison.
bool sameUnits(const QChar *a, const QChar *b, size_t count)
{
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    size_t bytes = count * sizeof(QChar);
    if (bytes >= sizeof(quint64)) {
        for (; bytes > 2 * sizeof(quint64); bytes -= sizeof(quint64), x += sizeof(quint64), y += sizeof(quint64)) {
            if (load<quint64>(x) != load<quint64>(y)) {
                return false;
            }
        }
        const size_t last = bytes - sizeof(quint64);
        return load<quint64>(x) == load<quint64>(y) && load<quint64>(x + last) == load<quint64>(y + last);
    }
    if (bytes >= sizeof(quint32)) {
        const size_t last = bytes - sizeof(quint32);
        return load<quint32>(x) == load<quint32>(y) && load<quint32>(x + last) == load<quint32>(y + last);
    }
    return bytes == 0 || load<quint16>(x) == load<quint16>(y);
}
} // namespace

// Sizes first, then the units, compared in line: much cheaper than QString's
// general comparison for the short names arguments have. Names of four to
// eight units, typical of argument names, are compared as two words of the
// name loaded once; other lengths are looked up out of line, which keeps
// the common case free of a stack frame.
CorvaneEventArg *CorvaneEvent::getArgument(QString name) noexcept // NOLINT(performance-unnecessary-value-param)
{
    const auto length = name.size();
    const QChar *const key = name.constData();
    const QList<CorvaneEventArg> &arguments = _arguments;
    const size_t bytes = size_t(length) * sizeof(QChar);
    if (bytes >= sizeof(quint64) && bytes <= 2 * sizeof(quint64)) {
        const size_t last = bytes - sizeof(quint64);
        const auto *bytesOfKey = reinterpret_cast<const unsigned char *>(key);
        const auto firstWord = load<quint64>(bytesOfKey);
        const auto lastWord = load<quint64>(bytesOfKey + last);
        for (const CorvaneEventArg &argument : arguments) {
            const auto *x = reinterpret_cast<const unsigned char *>(argument._name.constData());
            if (argument._name.size() == length && load<quint64>(x) == firstWord && load<quint64>(x + last) == lastWord) {
                return const_cast<CorvaneEventArg *>(&argument);
            }
        }
        return const_cast<CorvaneEventArg *>(nullArgument());
    }
    const auto findOther = [](const QList<CorvaneEventArg> &list, const QChar *units, decltype(length) count) Q_NEVER_INLINE -> CorvaneEventArg * {
        for (const CorvaneEventArg &argument : list) {
            if (argument._name.size() == count && sameUnits(argument._name.constData(), units, size_t(count))) {
                return const_cast<CorvaneEventArg *>(&argument);
            }
        }
        return const_cast<CorvaneEventArg *>(nullArgument());
    };
    return findOther(arguments, key, length);
}

// Every miss comes here, also from the look-up clients compile in line. The
// shared argument is reached through getArgument's non-const answer, so a
// caller may have written to it; what it answers is put back at once. Never
// in line: the look-ups reach it by a jump, and their hits need no stack
// frame.
Q_NEVER_INLINE const CorvaneEventArg *CorvaneEvent::nullArgument() noexcept
{
    if (Q_UNLIKELY(!isPristine(_nullArgument._name, _nullArgument._data))) {
        _nullArgument = CorvaneEventArg(_nullName, QVariant(0));
        Q_ASSERT_X(false, "CorvaneEvent::nullArgument", "a caller wrote to the shared \"Null\" argument");
    }
    return &_nullArgument;
}

// Latin-1 bytes stand for the code units of the same value; sizes first,
// then the units one by one.
CorvaneEventArg *CorvaneEvent::getArgument(QLatin1String name) noexcept
{
    const auto length = name.size();
    const auto *const key = reinterpret_cast<const uchar *>(name.data());
    for (const CorvaneEventArg &argument : std::as_const(_arguments)) {
        if (argument._name.size() != length) {
            continue;
        }
        const QChar *units = argument._name.constData();
        decltype(name.size()) i = 0;
        while (i < length && units[i].unicode() == key[i]) {
            ++i;
        }
        if (i == length) {
            return const_cast<CorvaneEventArg *>(&argument);
        }
    }
    return const_cast<CorvaneEventArg *>(nullArgument());
}

CorvaneEventArg *CorvaneEvent::getFirstArgument() noexcept
{
    _cursor = 0;
    return _arguments.isEmpty() ? nullptr : argumentAt(0);
}

CorvaneEventArg *CorvaneEvent::getNextArgument() noexcept
{
    const int size = int(_arguments.size());
    if (_cursor == noPosition) {
        _cursor = 0;
    } else if (_cursor < size) {
        ++_cursor;
    }
    if (_cursor >= size) {
        _cursor = size;
        return nullptr;
    }
    return argumentAt(_cursor);
}
