/*
    CorvaneEvent: the shared event vocabulary of the touch-panel runtime.

    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#ifndef CORVANEEVENT_CORVANEEVENT_H
#define CORVANEEVENT_CORVANEEVENT_H

#include <corvaneevent_export.h>
#include <corvaneevent_version.h>

#include <QEvent>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstring>
#include <utility>

/**
 * @file corvaneevent.h
 * @brief CorvaneEvent, the event with named arguments and the catalogue of
 * event types, and CorvaneEventArg, one of its arguments. Included as
 * <CorvaneEvent/CorvaneEvent> or <CorvaneEvent/CorvaneEventArg>.
 */

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

class CorvaneEvent;
class CorvaneEventArg;

/**
 * Writes @p argument as "name = value" to @p debug.
 * @param debug the stream written to
 * @param argument the argument written
 * @return @p debug, to chain further output
 */
CORVANEEVENT_EXPORT QDebug operator<<(QDebug debug, const CorvaneEventArg &argument);

/**
 * Writes the event's type (its name when the name table has one, and its
 * number) and its arguments in order, on one line. Does not move the cursor.
 * @param debug the stream written to
 * @param event the event written
 * @return @p debug, to chain further output
 */
CORVANEEVENT_EXPORT QDebug operator<<(QDebug debug, const CorvaneEvent &event);

/**
 * As the reference overload; writes "CorvaneEvent(0x0)" for a null pointer.
 * @param debug the stream written to
 * @param event the event written, or null
 * @return @p debug, to chain further output
 */
CORVANEEVENT_EXPORT QDebug operator<<(QDebug debug, const CorvaneEvent *event);

/**
 * @brief One named value carried by a CorvaneEvent.
 *
 * A plain value class: it has no default constructor and no setters, and
 * changes only by assignment as a whole.
 */
class CORVANEEVENT_EXPORT CorvaneEventArg
{
public:
    /**
     * Creates an argument called @p name holding @p data.
     * @param name the argument's name; any text, also a null or empty one
     * @param data the argument's value; any QVariant, also an invalid one
     */
    CorvaneEventArg(QString name, QVariant data);

    /// @return a copy of the argument's name
    QString getName() const noexcept;

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0) || QT_DEPRECATED_SINCE(6, 0)
    // Declared wherever Qt still declares QVariant::Type, and deprecated
    // where Qt deprecates it (Qt 6): Qt 6 clients use getMetaType().
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    /**
     * @return the QVariant::Type of the value: QVariant::Invalid for an
     * invalid QVariant, QVariant::UserType for a type Qt does not build in
     * @deprecated On Qt 6, since 1.4: use getMetaType(), as Qt deprecates
     * QVariant::Type.
     */
    QT_DEPRECATED_VERSION_X_6_0("Use getMetaType()")
    QVariant::Type getType() const noexcept;
    QT_WARNING_POP
#endif

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    /**
     * @return the QMetaType of the value, the Qt 6 form of getType(): an
     * invalid QMetaType for an invalid QVariant
     * @since 1.1
     */
    QMetaType getMetaType() const noexcept;
#endif

    /// @return a copy of the value
    QVariant getData() const;

    /**
     * Returns the value as a @p T, with QVariant::value<T>()'s meaning: the
     * value itself when it is a @p T, else Qt's conversion of it to @p T,
     * else a default-constructed @p T. Unlike getData().value<T>() it reads
     * the value in place, without copying the QVariant; the answers are the
     * same, also for the shared "Null" argument.
     * @tparam T the type asked for
     * @return the value, converted to @p T where it is not one
     * @since 1.2
     */
    template<typename T>
    T value() const
    {
        // On Qt 5 a value kept apart from the variant goes through Qt's
        // conversion too, which reads it there.
        if (const T *stored = storedIf<T>()) {
            return *stored;
        }
        return convertedTo<T>();
    }

    /**
     * Returns a pointer to the value, read in place, when the argument holds
     * exactly a @p T, else null (no conversion is tried): the meaning of
     * Qt's get_if() for a QVariant. Nothing is copied, so a QString or a
     * QByteArray is read without touching its reference count. The pointer
     * stays valid while the argument lives and is not assigned to.
     * @tparam T the type the value must have
     * @return the value in place, or null when it is not a @p T
     * @since 1.3
     */
    template<typename T>
    const T *getIf() const noexcept
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        return storedIf<T>();
#else
        if (const T *stored = storedIf<T>()) {
            return stored;
        }
        return sharedIf<T>();
#endif
    }

private:
    friend class CorvaneEvent;

    // Reads the variant's data in line, as Qt's own inline code does; on Qt
    // 5, QVariant::value<T>() asks the variant for its type and its data in
    // two calls into QtCore. Qt 6: the value when it is a T, else null. Qt
    // 5: the value when it is a T kept in the variant itself, else null.
    template<typename T>
    const T *storedIf() const noexcept
    {
        const QVariant::DataPtr &d = _data.data_ptr();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // The same interface is the same type: the common case, tested in
        // line. Another library built with hidden visibility has an
        // interface of its own for the same type, which the test out of
        // line finds by its id.
        if (Q_LIKELY(d.typeInterface() == QMetaType::fromType<T>().iface())) {
            return &d.template get<T>();
        }
        return sameIdIf<T>();
#else
        if constexpr (sizeof(T) > sizeof(d.data)) {
            return nullptr; // never kept in the variant itself
        } else {
            // The type and the shared flag share a word: the compiler tests
            // both in one comparison.
            return Q_LIKELY(int(d.type) == qMetaTypeId<T>() && !d.is_shared) ? reinterpret_cast<const T *>(&d.data) : nullptr;
        }
#endif
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // The value when it is a T whose interface another library made, else
    // null: QMetaType's equality, which compares the ids of two interfaces.
    template<typename T>
    Q_NEVER_INLINE const T *sameIdIf() const noexcept
    {
        return _data.metaType() == QMetaType::fromType<T>() ? static_cast<const T *>(_data.constData()) : nullptr;
    }
#else
    // The value when it is a T that the variant keeps apart from itself,
    // else null; out of line, as it is rare.
    template<typename T>
    Q_NEVER_INLINE const T *sharedIf() const noexcept
    {
        const QVariant::DataPtr &d = _data.data_ptr();
        return int(d.type) == qMetaTypeId<T>() && d.is_shared ? static_cast<const T *>(d.data.shared->ptr) : nullptr;
    }
#endif

    // Qt's conversion, out of line, so that the common case stays small.
    template<typename T>
    Q_NEVER_INLINE T convertedTo() const
    {
        return qvariant_cast<T>(_data);
    }

    QString _name;
    QVariant _data;
};

/**
 * @brief A QEvent carrying an ordered list of named arguments.
 *
 * Besides the event instances, the class holds the runtime's catalogue of
 * event types, registered with Qt once when the library is loaded, and the
 * static name operations that turn event names into event types and back.
 *
 * The library itself never creates, posts or delivers an event, and takes no
 * locks: the name table and each event's cursor must be used from one thread
 * at a time.
 */
class CORVANEEVENT_EXPORT CorvaneEvent : public QEvent
{
public:
    /// The size at which the name table stops accepting new names.
    static constexpr int maxEventNames = 507;

    /**
     * Creates an event of type @p type without arguments.
     * @param type the event's type: a catalogue constant or a type from
     * createDynamicEvent()
     */
    explicit CorvaneEvent(QEvent::Type type);

    /**
     * Creates an event of type @p type carrying @p arguments, in this order.
     * @param type the event's type
     * @param arguments the arguments, in the order the cursor visits them
     */
    CorvaneEvent(QEvent::Type type, QList<CorvaneEventArg> arguments);

    /**
     * Copies the event: the copy gets arguments of its own, with the same
     * names and values in the same order, and the same cursor position.
     * Pointers obtained from @p other keep pointing into @p other.
     * @param other the event copied
     */
    CorvaneEvent(const CorvaneEvent &other);

    /**
     * Replaces this event's type, flags, arguments and cursor with copies of
     * @p other's. Pointers obtained from this event before are invalidated.
     * @param other the event copied
     * @return this event
     */
    CorvaneEvent &operator=(const CorvaneEvent &other);

    /// Destroys the event and its arguments.
    ~CorvaneEvent() override;

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    /**
     * @return a new copy of this event, as the copy constructor makes it,
     * owned by the caller
     */
    CorvaneEvent *clone() const override;
#endif

    /**
     * Returns the first argument called exactly @p name (case-sensitive; a
     * null and an empty name are the same).
     *
     * Never returns null: when no argument matches, the answer is
     * nullArgument(), one argument shared library-wide, named "Null" and
     * holding the integer 0. Only the pointer tells a miss from a real
     * argument (an event may carry one called "Null"): compare it with
     * nullArgument(), or use findArgument(), which answers null on a miss.
     * The shared argument must not be written to; a miss puts back "Null" =
     * 0 if a caller did (and a debug build of the library asserts there).
     *
     * Does not move the cursor. The pointer stays valid while this event
     * lives and is not assigned to, also when the event is copied.
     * @param name the name looked up
     * @return the argument, or the shared "Null" argument on a miss
     */
    CorvaneEventArg *getArgument(QString name) noexcept;

    /**
     * As getArgument(QString), for a name given as a view of UTF-16 text,
     * such as u"severity": the same first argument of exactly that name, or
     * the shared "Null" argument, and the cursor untouched. No QString is
     * made, so a literal name costs no temporary.
     * @param name the name looked up
     * @return the argument, or the shared "Null" argument on a miss
     * @since 1.3
     */
    CorvaneEventArg *getArgument(QStringView name) noexcept
    {
        // The list is never shared with another (see the constructors), so a
        // pointer into it may be handed out for writing.
        if (const CorvaneEventArg *argument = findArgument(name)) {
            return const_cast<CorvaneEventArg *>(argument);
        }
        return const_cast<CorvaneEventArg *>(nullArgument());
    }

    /**
     * As getArgument(QString), for a name given in Latin-1, such as
     * QLatin1String("severity"): each byte stands for the code unit of the
     * same value.
     * @param name the name looked up
     * @return the argument, or the shared "Null" argument on a miss
     * @since 1.3
     */
    CorvaneEventArg *getArgument(QLatin1String name) noexcept;

    /**
     * Returns the first argument called exactly @p name (case-sensitive; a
     * null and an empty name are the same), as getArgument() finds it, or
     * null when there is none. Reads a const event: it never moves the
     * cursor and never writes.
     *
     * The pointer stays valid while this event lives and is not assigned to.
     * @param name the name looked up, e.g. u"severity" or a QString
     * @return the argument, or null when no argument has that name
     * @since 1.4
     */
    const CorvaneEventArg *findArgument(QStringView name) const noexcept
    {
        // In line, so that a literal name's length and units are constants
        // where it is looked up, and the comparison folds into a few loads.
        for (const CorvaneEventArg &argument : _arguments) {
            if (argument._name.size() == name.size()
                && (name.isEmpty() || std::memcmp(argument._name.constData(), name.data(), size_t(name.size()) * sizeof(QChar)) == 0)) {
                return &argument;
            }
        }
        return nullptr;
    }

    // Iterators rather than the list itself: a copy of the list would share
    // the event's storage, which getArgument()'s pointers may write to.

    /// Iterates over the arguments, in their order, without copying them.
    using const_iterator = QList<CorvaneEventArg>::const_iterator;

    /**
     * Returns an iterator at the first argument, so that a const event can
     * be read in order: `for (const CorvaneEventArg &argument : event)`.
     * Never moves the cursor, which only getFirstArgument() and
     * getNextArgument() use, so that every reader of one event may walk it
     * on its own.
     *
     * The iterators and the arguments they reach stay valid while this event
     * lives and is not assigned to.
     * @return the iterator at the first argument, or end() when there is none
     * @since 1.4
     */
    const_iterator begin() const noexcept
    {
        return _arguments.cbegin();
    }

    /**
     * @return the iterator one past the last argument; see begin()
     * @since 1.4
     */
    const_iterator end() const noexcept
    {
        return _arguments.cend();
    }

    /**
     * Returns the shared "Null" argument, the answer of getArgument() on a
     * miss: a miss is `event.getArgument(name) == CorvaneEvent::nullArgument()`.
     * It always reads "Null" = 0: a caller that wrote to it through
     * getArgument()'s answer finds it put back here (and a debug build of
     * the library asserts).
     * @return the shared argument, never null
     * @since 1.4 (public)
     */
    static const CorvaneEventArg *nullArgument() noexcept;

    /**
     * Puts the cursor on the first argument and returns it, or returns null
     * (cursor at the end) when the event has no arguments.
     *
     * The pointer stays valid while this event lives and is not assigned to.
     * @return the first argument, or null
     */
    CorvaneEventArg *getFirstArgument() noexcept;

    /**
     * Moves the cursor on by one and returns the argument it stands on, or
     * null once past the last argument; every later call returns null until
     * getFirstArgument() starts again. Called before any getFirstArgument(),
     * it returns the first argument.
     *
     * The pointer stays valid while this event lives and is not assigned to.
     * @return the next argument, or null past the last
     */
    CorvaneEventArg *getNextArgument() noexcept;

    /**
     * Returns the event type known by @p name, or 0 (QEvent::None) when the
     * name table does not hold the name. Names are compared exactly.
     * Never changes the table.
     * @param name the event name looked up
     * @return the event type, or 0
     */
    static int getEventId(QString name) noexcept;

    /**
     * Returns the event type known by @p name, registering a new one with
     * QEvent::registerEventType() and entering it in the name table when the
     * name is new.
     *
     * Returns 0 (and adds nothing) when the table already holds
     * maxEventNames names, even for a name it knows, and when Qt has no
     * event type left.
     * @param name the event name looked up or entered
     * @return the event type, or 0 when the table is full or Qt has none left
     */
    static int createDynamicEvent(QString name);

    /**
     * Returns the name under which the table knows @p type (the first in
     * name order when several names share it), or a null QString when no
     * name maps to it.
     * @param type the event type looked up
     * @return the name, or a null QString
     */
    static QString getEventName(int type) noexcept;

    /**
     * @name Event type catalogue
     * Registered with Qt in this order when the library loads. The numbers
     * are Qt's choice; compare with these constants, never with literals.
     * All but monopolizeIconVisible, monopolizeIconHidden, monopolizeRelease,
     * monopolizeRemoveList and updateWatcher are also known to the name
     * table, under their identifier.
     */
    ///@{
    /// A catalogue event type: the number Qt gave it when the library loaded.
    static const QEvent::Type prepareToRestart;
    static const QEvent::Type downloadStarted;
    static const QEvent::Type progression;
    static const QEvent::Type downloadEnded;
    static const QEvent::Type notifyRestart;
    static const QEvent::Type readyToRestart;
    static const QEvent::Type prepareToReload;
    static const QEvent::Type readyToReload;
    static const QEvent::Type userLogged;
    static const QEvent::Type uploadToExternalDevice;
    static const QEvent::Type uploadToExternalDeviceEnded;
    static const QEvent::Type downloadFromExternalDeviceEnded;
    static const QEvent::Type ExportData;
    static const QEvent::Type ExportDataResult;
    static const QEvent::Type prepareToDeployApp;
    static const QEvent::Type showConfirmationDialog;
    static const QEvent::Type ConfirmationDialogResults;
    static const QEvent::Type readyToDeployApp;
    static const QEvent::Type prepareToDeploySystem;
    static const QEvent::Type readyToDeploySystem;
    static const QEvent::Type prepareToDeployKernel;
    static const QEvent::Type readyToDeployKernel;
    static const QEvent::Type startAppDeployment;
    static const QEvent::Type startSystemDeployment;
    static const QEvent::Type startKernelDeployment;
    static const QEvent::Type deploymentError;
    static const QEvent::Type platformSystemError;
    static const QEvent::Type shutdownFunctionRequest;
    static const QEvent::Type externalMemoryConnected;
    static const QEvent::Type valueChange;
    static const QEvent::Type enterFrame;
    static const QEvent::Type notifyErrorChange;
    static const QEvent::Type layoutUpdate;
    static const QEvent::Type commPropertyChange;
    static const QEvent::Type pinchEventStart;
    static const QEvent::Type pinchEventUpdate;
    static const QEvent::Type pinchEventEnd;
    static const QEvent::Type variableGroupAccess;
    static const QEvent::Type asyncNotification;
    static const QEvent::Type equipSystemPropChange;
    static const QEvent::Type equipPropChange;
    static const QEvent::Type propertyNotification;
    static const QEvent::Type ethernetConnectionDetected;
    static const QEvent::Type saveAndRestartSecomeaServer;
    static const QEvent::Type startSecomeaServer;
    static const QEvent::Type stopSecomeaServer;
    static const QEvent::Type resetSmeConfiguration;
    static const QEvent::Type smeOperationDone;
    static const QEvent::Type cdsSaveAndRestart;
    static const QEvent::Type cdsStart;
    static const QEvent::Type cdsStop;
    static const QEvent::Type cdsOperationDone;
    static const QEvent::Type userInactive;
    static const QEvent::Type userActive;
    static const QEvent::Type userInput;
    static const QEvent::Type databaseQueryFinished;
    static const QEvent::Type inputMethod;
    static const QEvent::Type asyncCommandFinished;
    static const QEvent::Type captureScreen;
    static const QEvent::Type webSocketConnectionOpend;
    static const QEvent::Type alarmEvent;
    static const QEvent::Type requestControlDownloadEthernetPort;
    static const QEvent::Type responseControlDownloadEthernetPort;
    static const QEvent::Type downloadFromFtp;
    static const QEvent::Type specialGesture;
    static const QEvent::Type communicationServerPrepared;
    static const QEvent::Type fileManagerFinished;
    static const QEvent::Type securityDbExportFinished;
    static const QEvent::Type monopolizeIconVisible;
    static const QEvent::Type monopolizeIconHidden;
    static const QEvent::Type monopolizeRemainedLockoutSeconds;
    static const QEvent::Type monopolizeIcon;
    static const QEvent::Type monopolizeOpelog;
    static const QEvent::Type monopolizeRelease;
    static const QEvent::Type monopolizeRemoveList;
    static const QEvent::Type remoteUserManagementCredentialChanged;
    static const QEvent::Type remoteUserManagementImportFinished;
    static const QEvent::Type remoteUserManagementOpelog;
    static const QEvent::Type updateWatcher;
    static const QEvent::Type updateFixedSize;
    static const QEvent::Type securityDbImportFinished;
    static const QEvent::Type webguiConnectionCountChanged;
    static const QEvent::Type targetConfigChanged;
    static const QEvent::Type initRetentiveCompleted;
    ///@}

private:
    static constexpr int noPosition = -1;

    friend QDebug operator<<(QDebug debug, const CorvaneEvent &event);

    CorvaneEventArg *argumentAt(int index) noexcept;

    QList<CorvaneEventArg> _arguments;
    int _cursor = noPosition;
};

#endif // CORVANEEVENT_CORVANEEVENT_H
