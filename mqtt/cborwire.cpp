/*
    SPDX-FileCopyrightText: 2027 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

#include "cborwire_p.h"

#include <QVarLengthArray>
#include <QDate>
#include <QDateTime>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <cstring>
#include <iterator>
#include <limits>

namespace
{
// The kind that starts each value; never renumbered: a new type gets a new
// number, and a receiver refuses a number it does not know.
enum Kind {
    // Each number goes out as a CBOR unsigned integer, so 0 to 23 fit in the head byte itself.
    // Reader::value() switches on the same numbers, so a new kind needs a case there as well as in
    // writeValue().
    Bool = 0,
    Int = 1,
    UInt = 2,
    LongLong = 3,
    ULongLong = 4,
    Short = 5,
    UShort = 6,
    UChar = 7,
    Double = 8,
    String = 9,
    ByteArray = 10,
    StringList = 11,
    List = 12,
    Map = 13,
    Date = 14,
    Time = 15,
    DateTime = 16,
    Point = 17,
    PointF = 18,
    Size = 19,
    SizeF = 20,
    Rect = 21, // [left, top, right, bottom]
    RectF = 22,
    Line = 23,
    // The first kind past 23, so its number takes two bytes on the wire, 0x18 0x18, where Line
    // takes the single byte 0x17.
    LineF = 24,
};

// Stands for an invalid QTime. A valid time is 0 to 86399999 milliseconds into its day, so -1
// cannot be mistaken for one, and midnight stays distinct as 0.
constexpr qint64 noTime = -1;

// Writes CBOR items straight into a QByteArray, each with the shortest
// head for its length, as QCborStreamWriter does, without a QIODevice
// between: every message is written whole, with definite lengths.
class Writer
{
public:
    // Keeps only the pointer and appends to what the array already holds, so the array must
    // outlive the Writer.
    explicit Writer(QByteArray *out)
        : bytes(out)
    {
    }
    void startArray(quint64 length)
    {
        head(4, length);
    }
    // Writes nothing: the length given at the start is what ends the array. The caller must append
    // exactly that many items, since no count is kept here; one too few and the next item written
    // would be read as part of this array.
    void endArray()
    {
    }
    // The length counts pairs, not items: a map of 3 is followed by 6 items, each key before its
    // value.
    void startMap(quint64 length)
    {
        head(5, length);
    }
    void endMap()
    {
    }
    void append(quint64 value)
    {
        head(0, value);
    }
    // CBOR stores a negative number as n, where the number is -1 - n. So -1 is sent as 0 and -500
    // as 499, and the lowest qint64 gives the highest one, without overflow.
    void append(qint64 value)
    {
        value >= 0 ? head(0, quint64(value)) : head(1, quint64(-1 - value));
    }
    // True and false are simple values of major type 7, numbers 21 and 20, which fill the whole
    // byte. Cursor::isBool() and toBool() look for those two numbers.
    void append(bool value)
    {
        bytes->append(char(value ? 0xf5 : 0xf4));
    }
    // A double is written with its full 64 bits, even when fewer would hold it, because the Reader
    // accepts no shorter float.
    void append(double value)
    {
        quint64 bits;
        // Copies the bit pattern, not the numeric value, so infinities, NaNs and negative zero
        // keep their bits. The bits then go through big(), which makes the byte order independent
        // of the host's.
        std::memcpy(&bits, &value, sizeof bits);
        bytes->append(char(0xfb));
        big(bits, 8);
    }
    void append(const QString &text)
    {
        // The head must give the length in UTF-8 bytes, which differs from the QString's size as
        // soon as the text is not ASCII, so the conversion comes first.
        const QByteArray utf8 = text.toUtf8();
        appendTextString(utf8.constData(), utf8.size());
    }
    void append(const QByteArray &data)
    {
        head(2, quint64(data.size()));
        bytes->append(data);
    }
    // For text that is UTF-8 already. The bytes are not checked here, while the Reader refuses a
    // text string that is not valid UTF-8, so the caller answers for them.
    void appendTextString(const char *utf8, qint64 length)
    {
        head(3, quint64(length));
        bytes->append(utf8, int(length));
    }

private:
    // A head is one byte with the major type in its top 3 bits and, in the low 5, either the value
    // itself or 24 to 27 for a value in the 1, 2, 4 or 8 bytes that follow. For example, 500 with
    // major type 0 becomes 0x19 0x01 0xf4, and an array of 2 is just 0x82.
    void head(int major, quint64 value)
    {
        const char type = char(major << 5);
        if (value < 24) {
            bytes->append(char(type | char(value)));
        } else if (value <= 0xff) {
            bytes->append(char(type | 24));
            big(value, 1);
        } else if (value <= 0xffff) {
            bytes->append(char(type | 25));
            big(value, 2);
        } else if (value <= 0xffffffffu) {
            bytes->append(char(type | 26));
            big(value, 4);
        } else {
            bytes->append(char(type | 27));
            big(value, 8);
        }
    }
    // Appends the lowest size bytes of the value, most significant first, as CBOR orders them.
    // With size 2 the shifts are 8 and 0, so 0x01f4 gives 0x01, then 0xf4.
    void big(quint64 value, int size)
    {
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
            bytes->append(char((value >> shift) & 0xff));
        }
    }

    QByteArray *const bytes;
};

// The elements are qint64 so that the append() overload for signed numbers is chosen and negative
// coordinates survive. The counterpart is Reader::ints(), which expects a fixed count.
void writeInts(Writer &out, std::initializer_list<qint64> values)
{
    out.startArray(quint64(values.size()));
    for (qint64 value : values) {
        out.append(value);
    }
    out.endArray();
}

void writeDoubles(Writer &out, std::initializer_list<double> values)
{
    out.startArray(quint64(values.size()));
    for (double value : values) {
        out.append(value);
    }
    out.endArray();
}

// An invalid QTime reports 0 milliseconds, the same as midnight, so validity has to be tested
// first.
qint64 timeOf(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() : noTime;
}

// The time spec is asked through timeRepresentation() from Qt 6.5 on, matching the QTimeZone
// constructor that Reader::value() uses from the same version.
bool isUtc(const QDateTime &dateTime)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return dateTime.timeRepresentation().timeSpec() == Qt::UTC;
#else
    return dateTime.timeSpec() == Qt::UTC;
#endif
}

// Writes a value as the pair [kind, content], so that the receiver can rebuild the exact QVariant
// type and not just a number or a list. An int 5 becomes 0x82 0x01 0x05, and QPoint(1, -2) becomes
// 0x82 0x11 0x82 0x01 0x21. Lists and maps call this again for their elements, which therefore
// carry kinds of their own.
void writeValue(Writer &out, const QVariant &value)
{
    out.startArray(2);
    switch (value.userType()) {
    case QMetaType::Bool:
        // The cast picks the unsigned overload of append(). A bare Kind would convert equally well
        // to several of them, and the call would be ambiguous.
        out.append(quint64(Bool));
        out.append(value.toBool());
        break;
    case QMetaType::Int:
        out.append(quint64(Int));
        // Widened as a signed number, so a negative int takes the branch for negatives in
        // append(qint64). Casting it to quint64 would send -1 as a huge positive number, which the
        // Reader would find out of range.
        out.append(qint64(value.toInt()));
        break;
    case QMetaType::UInt:
        out.append(quint64(UInt));
        out.append(quint64(value.toUInt()));
        break;
    case QMetaType::LongLong:
        out.append(quint64(LongLong));
        out.append(value.toLongLong());
        break;
    case QMetaType::ULongLong:
        out.append(quint64(ULongLong));
        out.append(value.toULongLong());
        break;
    case QMetaType::Short:
        out.append(quint64(Short));
        out.append(qint64(value.value<short>()));
        break;
    case QMetaType::UShort:
        out.append(quint64(UShort));
        out.append(quint64(value.value<ushort>()));
        break;
    case QMetaType::UChar:
        out.append(quint64(UChar));
        out.append(quint64(value.value<uchar>()));
        break;
    case QMetaType::Double:
        out.append(quint64(Double));
        out.append(value.toDouble());
        break;
    case QMetaType::QString:
        out.append(quint64(String));
        out.append(value.toString());
        break;
    case QMetaType::QByteArray:
        out.append(quint64(ByteArray));
        out.append(value.toByteArray());
        break;
    // The elements are known to be strings, so they are written bare, without the [kind, content]
    // pair that a QVariantList's elements have.
    case QMetaType::QStringList: {
        out.append(quint64(StringList));
        const QStringList list = value.toStringList();
        out.startArray(quint64(list.size()));
        for (const QString &text : list) {
            out.append(text);
        }
        out.endArray();
        break;
    }
    case QMetaType::QVariantList: {
        out.append(quint64(List));
        const QVariantList list = value.toList();
        out.startArray(quint64(list.size()));
        for (const QVariant &element : list) {
            // Recurses once per level of nesting; the Writer keeps no state for open arrays, so
            // nothing needs saving between levels.
            writeValue(out, element);
        }
        out.endArray();
        break;
    }
    case QMetaType::QVariantMap: {
        out.append(quint64(Map));
        const QVariantMap map = value.toMap();
        out.startMap(quint64(map.size()));
        // A QVariantMap iterates in key order, so equal maps give the same sequence of keys. A key
        // is plain text without a kind, and its value is a full pair.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out.append(it.key());
            writeValue(out, it.value());
        }
        out.endMap();
        break;
    }
    case QMetaType::QDate:
        out.append(quint64(Date));
        // An invalid QDate has the lowest qint64 as its Julian day. It is sent like any other
        // number and is turned back into an invalid date by the Reader.
        out.append(value.toDate().toJulianDay());
        break;
    case QMetaType::QTime:
        out.append(quint64(Time));
        out.append(timeOf(value.toTime()));
        break;
    case QMetaType::QDateTime: {
        out.append(quint64(DateTime));
        const QDateTime dateTime = value.toDateTime();
        // Date, time and a UTC flag are sent as they read on the clock, not as an instant. With
        // the flag false the receiver takes them as its own local time, so the same message can
        // mean a different moment in another time zone.
        out.startArray(3);
        out.append(dateTime.date().toJulianDay());
        out.append(timeOf(dateTime.time()));
        out.append(isUtc(dateTime));
        out.endArray();
        break;
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        out.append(quint64(Point));
        writeInts(out, {p.x(), p.y()});
        break;
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        out.append(quint64(PointF));
        writeDoubles(out, {p.x(), p.y()});
        break;
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        out.append(quint64(Size));
        writeInts(out, {s.width(), s.height()});
        break;
    }
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        out.append(quint64(SizeF));
        writeDoubles(out, {s.width(), s.height()});
        break;
    }
    case QMetaType::QRect: {
        // By its corners, as QRect keeps it: a width would overflow for
        // some rectangles.
        const QRect r = value.toRect();
        out.append(quint64(Rect));
        writeInts(out, {r.left(), r.top(), r.right(), r.bottom()});
        break;
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        out.append(quint64(RectF));
        // Unlike QRect above, a QRectF is sent as position and size, which is also the order the
        // Reader hands to its constructor.
        writeDoubles(out, {r.x(), r.y(), r.width(), r.height()});
        break;
    }
    case QMetaType::QLine: {
        const QLine l = value.toLine();
        out.append(quint64(Line));
        writeInts(out, {l.x1(), l.y1(), l.x2(), l.y2()});
        break;
    }
    case QMetaType::QLineF: {
        const QLineF l = value.toLineF();
        out.append(quint64(LineF));
        writeDoubles(out, {l.x1(), l.y1(), l.x2(), l.y2()});
        break;
    }
    default:
        // Wire::fromEvent() lets no other type through.
        Q_UNREACHABLE();
    }
    out.endArray();
}

// Whether @p bytes are well-formed UTF-8 (RFC 3629): no overlong forms,
// surrogates or code points past U+10FFFF.
bool isUtf8(const char *data, qint64 size)
{
    // Unsigned bytes are needed here: where char is signed, a byte such as 0xc3 would be negative
    // and fail the range comparisons below.
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *end = p + size;
    while (p < end) {
        // Names and most text are ASCII: eight bytes at a time.
        if (end - p >= 8) {
            quint64 word = 0;
            // Copied because p may not be aligned for a quint64. The mask looks at the top bit of
            // each of the eight bytes, so the host's byte order does not matter.
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p++;
        if (c < 0x80) {
            continue;
        }
        // The lead byte decides how many continuation bytes follow and which range the first of
        // them may have. Later ones may be 0x80 to 0xbf whatever the lead.
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        // Leads 0xc0 and 0xc1 are left out, as they could only encode ASCII in an overlong form;
        // they end in the final branch, as do stray continuation bytes.
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            // After 0xe0, a byte below 0xa0 would be an overlong form of something that fits in
            // two bytes.
            low = c == 0xe0 ? 0xa0 : 0x80;
            // After 0xed, a byte above 0x9f would be a surrogate: 0xed 0xa0 0x80 would be U+D800,
            // and is refused because 0xa0 is greater than 0x9f.
            high = c == 0xed ? 0x9f : 0xbf;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            // The same limits for four bytes: below 0x90 after 0xf0 the form is overlong, and
            // above 0x8f after 0xf4 the code point is past U+10FFFF.
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        // The length is compared first, so that *p is not read when the text ends right after a
        // lead byte.
        if (end - p < more || *p < low || *p > high) {
            return false;
        }
        // The first continuation byte has just been checked against its narrower range, so the
        // loop starts one past it, with one fewer to go.
        for (++p, --more; more > 0; ++p, --more) {
            if (*p < 0x80 || *p > 0xbf) {
                return false;
            }
        }
    }
    return true;
}

// Reads CBOR items one after another straight from the payload's bytes,
// with the few calls of QCborStreamReader that the Reader below needs, and
// none of its I/O: lists and maps of definite or indefinite length, and
// strings whole, chunks joined. Anything malformed or cut off sets error.
class Cursor
{
public:
    // Keeps pointers into the array's own buffer, so the array must outlive the cursor and stay
    // unchanged.
    explicit Cursor(const QByteArray &bytes)
        : begin(reinterpret_cast<const unsigned char *>(bytes.constData()))
        , end(begin + bytes.size())
        , p(begin)
    {
        // The head of the current item is always parsed ahead: the is...() questions below only
        // look at fields already filled in, and each step that moves the cursor ends by parsing
        // the next head. An empty payload leaves no error here, only a cursor to which each of
        // those questions says no.
        parseHead();
    }

    QString error; // empty while the bytes read are sound

    // False after an error and at the end of the payload too, so a type check by the caller also
    // catches missing items.
    bool isArray() const { return at(4); }
    bool isMap() const { return at(5); }
    bool isUnsignedInteger() const { return at(0); }
    bool isNegativeInteger() const { return at(1); }
    bool isByteArray() const { return at(2); }
    bool isString() const { return at(3); }
    bool isBool() const { return at(7) && (info == 20 || info == 21); }
    // Only the 8-byte float counts. Half and single precision have other info numbers and are
    // refused, as are null and undefined.
    bool isDouble() const { return at(7) && info == 27; }
    bool isLengthKnown() const { return !indefinite; }
    // For an array this is its items, for a map its pairs and for a string its bytes. It is 0, and
    // says nothing, when isLengthKnown() is false.
    quint64 length() const { return argument; }
    // An unsigned integer, or n of a negative one, -1 - n.
    quint64 toArgument() const { return argument; }
    bool toBool() const { return info == 21; }
    double toDouble() const
    {
        double d;
        std::memcpy(&d, &argument, sizeof d);
        return d;
    }
    // Heads are parsed without moving p, so this is the start of the current item, not the end of
    // its head. After the outermost item it equals the payload's size only if nothing follows.
    qint64 offset() const { return p - begin; }

    // Past an integer, a bool or a double.
    bool next()
    {
        p = body;
        consumed();
        return parseHead();
    }

    bool enterContainer()
    {
        // A map's length counts pairs, while the stack counts single items: a map of 3 leaves 6 to
        // read.
        const quint64 items = major == 5 ? argument * 2 : argument;
        // Each item takes a byte at least.
        if (!indefinite && (argument > quint64(end - body) || items > quint64(end - body))) {
            return malformed("a list or map longer than the payload");
        }
        stack.append(indefinite ? -1 : qint64(items));
        p = body;
        return parseHead();
    }

    bool hasNext() const
    {
        // False after an error as well, so a loop over a container ends instead of spinning on a
        // cursor that no longer moves.
        if (stack.isEmpty() || !error.isEmpty()) {
            return false;
        }
        // For an indefinite length it is true at the end of the payload, where no break has come.
        // The caller then tries to read an element, finds none of the type it wants and fails.
        return stack.last() > 0 || (stack.last() < 0 && !isBreak());
    }

    // To be called when hasNext() is false. Closing a container also finishes one item of the
    // container around it, so the entry is removed from the stack before consumed() counts down
    // the parent's.
    bool leaveContainer()
    {
        if (stack.isEmpty() || hasNext()) {
            return malformed("a list or map left before its end");
        }
        if (stack.last() < 0) {
            if (!isBreak()) {
                return malformed("a list or map cut off");
            }
            p = body; // past the break
        }
        stack.removeLast();
        consumed();
        return parseHead();
    }

    // The whole string at the cursor, at most @p limit bytes. Where it
    // comes in one piece, *data is its bytes in the payload, not copied;
    // otherwise its chunks are joined in *scratch, and *data is there,
    // valid until scratch is used again.
    bool readString(const char **data, qint64 *size, QByteArray *scratch, qint64 limit)
    {
        // Both branches must leave p just past the string, because the parseHead() at the end
        // starts from there. The caller is expected to have checked the item's type already.
        if (indefinite) {
            if (!joinChunks(scratch, limit)) {
                return false;
            }
            *data = scratch->constData();
            *size = scratch->size();
        } else {
            if (!fits(body, argument, limit)) {
                return false;
            }
            *data = reinterpret_cast<const char *>(body);
            *size = qint64(argument);
            p = body + argument;
        }
        consumed();
        return parseHead();
    }

private:
    bool at(int type) const { return error.isEmpty() && major == type; }
    bool isBreak() const { return major == 7 && info == 31; }

    // Keeps the first reason only, and clears the major type so that the type questions and
    // isBreak() say no from here on. It returns false so that callers can return it directly.
    bool malformed(const char *what)
    {
        if (error.isEmpty()) {
            error = QString::fromLatin1(what);
        }
        major = -1;
        return false;
    }

    // Whether @p size bytes from @p from are in the payload, and at most @p limit.
    bool fits(const unsigned char *from, quint64 size, qint64 limit)
    {
        // Compared as a size against the bytes left, not as from + size against end, since a
        // length near 2^64 would overflow the pointer.
        if (size > quint64(end - from)) {
            return malformed("a string cut off");
        }
        if (size > quint64(limit)) {
            return malformed("a string longer than it may be");
        }
        return true;
    }

    // The chunks of a string of indefinite length, joined in *out.
    bool joinChunks(QByteArray *out, qint64 limit)
    {
        // Emptied, and its room kept where it has some reserved.
        out->resize(0);
        // Saved because each parseHead() below overwrites major with that of a chunk.
        const int type = major;
        p = body;
        for (;;) {
            // At the end of the payload parseHead() returns true with major at -1, so both have to
            // be tested; otherwise a string without its break would not be recognised as cut off.
            if (!parseHead() || major < 0) {
                return malformed("a string cut off");
            }
            if (isBreak()) {
                p = body;
                return true;
            }
            // Chunks must be of the string's own type and have a definite length themselves, so
            // chunked strings do not nest.
            if (major != type || indefinite) {
                return malformed("a string of chunks of another type");
            }
            // The limit is for the joined string, so each chunk gets what the earlier ones left:
            // with a limit of 100 and 60 bytes joined, a chunk of 41 is refused.
            if (!fits(body, argument, limit - out->size())) {
                return false;
            }
            out->append(reinterpret_cast<const char *>(body), int(argument));
            p = body + argument;
        }
    }

    // One item of the list or map it is in is done.
    void consumed()
    {
        if (!stack.isEmpty() && stack.last() > 0) {
            --stack.last();
        }
    }

    // Reads the head of the item at p: its major type, and its argument
    // or length; body is where what follows it starts.
    bool parseHead()
    {
        major = -1;
        if (!error.isEmpty() || p == end) {
            return error.isEmpty();
        }
        const unsigned char initial = *p;
        info = initial & 0x1f;
        indefinite = false;
        argument = 0;
        body = p + 1;
        if (info < 24) {
            argument = info;
        } else if (info <= 27) {
            // Info 24, 25, 26 and 27 mean 1, 2, 4 and 8 bytes of argument. A longer head than the
            // value needs is accepted, though the Writer does not produce one.
            const int size = 1 << (info - 24);
            if (end - body < size) {
                return malformed("an item cut off");
            }
            for (int i = 0; i < size; ++i) {
                // Big-endian, the reverse of Writer::big(): the bytes 0x01 0xf4 give 1, then 256 +
                // 244 = 500.
                argument = argument << 8 | body[i];
            }
            body += size;
        } else if (info == 31 && (initial >> 5 == 2 || initial >> 5 == 3 || initial >> 5 == 4 || initial >> 5 == 5 || initial >> 5 == 7)) {
            indefinite = initial >> 5 != 7;
        } else {
            return malformed("an item of a form CBOR does not have");
        }
        major = initial >> 5;
        return true;
    }

    const unsigned char *const begin;
    const unsigned char *const end;
    const unsigned char *p;
    const unsigned char *body = nullptr;
    int major = -1;
    int info = 0;
    bool indefinite = false;
    // The number, length or raw bits of a double from the current head, depending on major.
    // Overwritten by the next parseHead(), so it must be taken before moving on.
    quint64 argument = 0;
    // The lists and maps entered: the items left in each, -1 where the
    // length is not given.
    QVarLengthArray<qint64, 40> stack;
};

// Reads one CBOR item after another, each of an expected type, and keeps
// the first reason for failing.
class Reader
{
public:
    // The payload is not copied: the cursor points into it, so it has to outlive the Reader. Its
    // size later serves as the limit for strings, as no string can be longer than the payload it
    // comes in.
    explicit Reader(const QByteArray &payload)
        : in(payload)
        , length(payload.size())
    {
    }

    // Returns false so that a check can end in "|| fail(...)". A later call does not replace the
    // first reason, which lies closest to the cause.
    bool fail(const QString &reason)
    {
        if (error.isEmpty()) {
            error = reason;
        }
        return false;
    }

    // Fails on what the cursor found wrong (cut off, not CBOR).
    bool sound()
    {
        // Asked before looking at an item's type, so that malformed bytes are reported as such and
        // not as an item of the wrong type.
        if (!in.error.isEmpty()) {
            return fail(QStringLiteral("not the CBOR it should be: ") + in.error);
        }
        return true;
    }

    // Gives -1 as the length when the array is of indefinite length; callers loop on hasNext() and
    // use the length only for checks and for reserving room.
    bool enterArray(qint64 *length, const char *what)
    {
        if (!sound()) {
            return false;
        }
        if (!in.isArray()) {
            return fail(QStringLiteral("%1 is not an array").arg(QLatin1String(what)));
        }
        *length = in.isLengthKnown() ? qint64(in.length()) : -1;
        return in.enterContainer() || fail(QStringLiteral("%1 is cut off").arg(QLatin1String(what)));
    }

    // The length of an array entered: exactly @p expected items.
    bool enterArrayOf(qint64 expected, const char *what)
    {
        qint64 length = 0;
        if (!enterArray(&length, what)) {
            return false;
        }
        // An indefinite length passes here. Too few items are noticed when a read meets the break
        // instead of an item, and too many when leave() finds one more.
        if (length != -1 && length != expected) {
            return fail(QStringLiteral("%1 holds %2 items, not %3").arg(QLatin1String(what)).arg(length).arg(expected));
        }
        return true;
    }

    // Must follow the reading of the container's last item. It is what refuses extra items in
    // arrays of indefinite length, whose count could not be checked on entry.
    bool leave(const char *what)
    {
        if (!sound()) {
            return false;
        }
        if (in.hasNext()) {
            return fail(QStringLiteral("%1 holds more than it should").arg(QLatin1String(what)));
        }
        return in.leaveContainer() || sound() || fail(QStringLiteral("%1 is cut off").arg(QLatin1String(what)));
    }

    // Both bounds are inclusive. The number is written to *out before the range is judged, so *out
    // means something only when this returns true.
    bool integer(qint64 low, qint64 high, qint64 *out, const char *what)
    {
        if (!sound()) {
            return false;
        }
        bool inRange = false;
        if (in.isUnsignedInteger()) {
            const quint64 value = in.toArgument();
            // Compared as unsigned first: 2^63 and above would turn negative in the cast and could
            // pass a range that reaches below zero.
            inRange = value <= quint64(std::numeric_limits<qint64>::max()) && qint64(value) >= low && qint64(value) <= high;
            *out = qint64(value);
        } else if (in.isNegativeInteger()) {
            // -1 - n, for n up to 2^64 - 1.
            const quint64 n = in.toArgument();
            // With n no more than the highest qint64, -1 - n cannot overflow and reaches down to
            // the lowest one exactly. Any larger n lies below what a qint64 holds and is refused.
            inRange = n <= quint64(std::numeric_limits<qint64>::max()) && -1 - qint64(n) >= low;
            *out = -1 - qint64(n);
            inRange = inRange && *out <= high;
        } else {
            return fail(QStringLiteral("%1 is not an integer").arg(QLatin1String(what)));
        }
        if (!inRange) {
            return fail(QStringLiteral("%1 is out of its range").arg(QLatin1String(what)));
        }
        return in.next();
    }

    // Separate from integer() because a qulonglong may exceed the highest qint64, which integer()
    // cannot return.
    bool unsignedInteger(quint64 *out)
    {
        if (!sound()) {
            return false;
        }
        if (!in.isUnsignedInteger()) {
            return fail(QStringLiteral("a qulonglong is not an unsigned integer"));
        }
        *out = in.toArgument();
        return in.next();
    }

    bool real(double *out)
    {
        if (!sound()) {
            return false;
        }
        if (!in.isDouble()) {
            return fail(QStringLiteral("a double is not a double-precision float"));
        }
        *out = in.toDouble();
        return in.next();
    }

    bool boolean(bool *out)
    {
        if (!sound()) {
            return false;
        }
        if (!in.isBool()) {
            return fail(QStringLiteral("a bool is not true or false"));
        }
        *out = in.toBool();
        return in.next();
    }

    // The bytes of a text string, in the payload or its chunks joined (see
    // Cursor::readString()), checked to be UTF-8: cheaper raw than Qt's
    // decoding chunk by chunk.
    bool utf8(const char **data, qint64 *size, const char *what)
    {
        if (!sound()) {
            return false;
        }
        if (!in.isString()) {
            return fail(QStringLiteral("%1 is not text").arg(QLatin1String(what)));
        }
        // The limit is the whole payload's length, so it does not restrict valid text; the cursor
        // finds anything cut off by itself. The pointers returned may lead into scratch, so they
        // must be used before another string is read.
        if (!in.readString(data, size, &scratch, length)) {
            return sound() && fail(QStringLiteral("%1 is cut off").arg(QLatin1String(what)));
        }
        return isUtf8(*data, *size) || fail(QStringLiteral("%1 is not valid UTF-8").arg(QLatin1String(what)));
    }

    // Makes a copy of its own, so the result stays valid after the next read. NUL characters are
    // not refused here; fromCbor() checks the origin for them.
    bool utf8(QByteArray *out, const char *what)
    {
        const char *data = nullptr;
        qint64 size = 0;
        if (!utf8(&data, &size, what)) {
            return false;
        }
        *out = QByteArray(data, int(size));
        return true;
    }

    bool text(QString *out, const char *what)
    {
        const char *data = nullptr;
        qint64 size = 0;
        if (!utf8(&data, &size, what) || !withoutNul(data, size)) {
            return false;
        }
        // By its length: Qt 5 would stop a QByteArray's text at a NUL.
        *out = QString::fromUtf8(data, int(size));
        return true;
    }

    // Valid UTF-8 is valid UTF-16 once converted; what the wire's text must
    // not hold besides is a NUL, found faster in the bytes.
    bool withoutNul(const char *data, qint64 size)
    {
        // A NUL byte in UTF-8 can only be the character U+0000, so searching the bytes is enough.
        return !std::memchr(data, 0, size_t(size)) || fail(QStringLiteral("text with a NUL character cannot cross"));
    }

    // A name: the same come again and again, in the same places of one
    // message after another, and are made once.
    bool name(QString *out, const char *what)
    {
        const char *data = nullptr;
        qint64 size = 0;
        if (!utf8(&data, &size, what)) {
            return false;
        }
        // The slot depends only on how many names this Reader has read, not on the name. A message
        // of the same shape as the one before finds each name where it was left; a different one
        // replaces it. The 33rd name shares the slot of the first, which costs a new conversion
        // but cannot give a wrong name, as the bytes are compared.
        Name &known = names[nameIndex++ % std::size(names)];
        if (known.text.isNull() || known.bytes.size() != size || std::memcmp(known.bytes.constData(), data, size_t(size)) != 0) {
            // Checked only when the slot is filled: a name found there passed this check when it
            // was stored.
            if (!withoutNul(data, size)) {
                return false;
            }
            known = {QByteArray(data, int(size)), QString::fromUtf8(data, int(size))};
        }
        *out = known.text;
        return true;
    }

    bool bytes(QByteArray *out)
    {
        if (!sound()) {
            return false;
        }
        if (!in.isByteArray()) {
            return fail(QStringLiteral("a QByteArray is not a byte string"));
        }
        const char *data = nullptr;
        qint64 size = 0;
        if (!in.readString(&data, &size, &scratch, length)) {
            // readString() returns false only with the cursor's error set, so sound() is false
            // here and copies that reason into this Reader.
            return sound();
        }
        *out = QByteArray(data, int(size));
        return true;
    }

    // Fills out with exactly count numbers, so it must have room for them. On failure some may
    // have been written already.
    bool ints(int count, int *out, const char *what)
    {
        if (!enterArrayOf(count, what)) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            qint64 value = 0;
            if (!integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &value, what)) {
                return false;
            }
            out[i] = int(value);
        }
        return leave(what);
    }

    bool doubles(int count, double *out, const char *what)
    {
        if (!enterArrayOf(count, what)) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (!real(&out[i])) {
                return false;
            }
        }
        return leave(what);
    }

    bool time(QTime *out)
    {
        qint64 msecs = 0;
        // The range ends at 86399999, the last millisecond of a day, and starts at the -1 that
        // stands for an invalid time, so both kinds of QTime come back as they were sent.
        if (!integer(noTime, 24 * 3600 * 1000 - 1, &msecs, "a QTime")) {
            return false;
        }
        *out = msecs == noTime ? QTime() : QTime::fromMSecsSinceStartOfDay(int(msecs));
        return true;
    }

    bool value(int depth, int *values, QVariant *out);

    Cursor in;
    const qint64 length;
    QString error;
    QByteArray scratch;
    // Starts at 0 for each message, which is what lines up the names of one message with those
    // kept from the one before.
    unsigned nameIndex = 0;
    struct Name {
        QByteArray bytes;
        QString text;
    };
    // Per thread, as the bridges that read are.
    static thread_local Name names[32];
};

thread_local Reader::Name Reader::names[32];

// Reads one [kind, content] pair, the counterpart of writeValue(). Elements of lists and maps come
// back here one level deeper, while values points to one counter shared by the whole message, so
// the count covers nested values too. *out is set only once the content has been read, but the
// pair's own end is checked after that, so it is to be used only on success.
bool Reader::value(int depth, int *values, QVariant *out)
{
    if (!Wire::countValues(values, 1, &error) || !enterArrayOf(2, "a value")) {
        return false;
    }
    qint64 kind = 0;
    // A kind is taken in the widest range so that an unknown number reaches the default case and
    // is named in the error.
    if (!integer(0, std::numeric_limits<qint64>::max(), &kind, "a value's kind")) {
        return false;
    }
    switch (kind) {
    case Bool: {
        bool b = false;
        if (!boolean(&b)) {
            return false;
        }
        *out = b;
        break;
    }
    case Int:
    case Short:
    case UShort:
    case UChar:
    case UInt:
    case LongLong: {
        struct Range {
            qint64 low;
            qint64 high;
        };
        // The declared kind sets the range, so a number that does not fit is refused and not
        // truncated by the casts below: a UChar of 256 fails instead of becoming 0.
        const Range range = kind == Int ? Range{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}
            : kind == Short             ? Range{std::numeric_limits<short>::min(), std::numeric_limits<short>::max()}
            : kind == UShort            ? Range{0, std::numeric_limits<ushort>::max()}
            : kind == UChar             ? Range{0, std::numeric_limits<uchar>::max()}
            : kind == UInt              ? Range{0, std::numeric_limits<uint>::max()}
                                        : Range{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
        qint64 number = 0;
        if (!integer(range.low, range.high, &number, "an integer")) {
            return false;
        }
        *out = kind == Int ? QVariant(int(number))
            : kind == Short ? QVariant::fromValue(short(number))
            : kind == UShort ? QVariant::fromValue(ushort(number))
            : kind == UChar ? QVariant::fromValue(uchar(number))
            : kind == UInt ? QVariant(uint(number))
                           : QVariant(qlonglong(number));
        break;
    }
    case ULongLong: {
        quint64 number = 0;
        if (!unsignedInteger(&number)) {
            return false;
        }
        *out = qulonglong(number);
        break;
    }
    case Double: {
        double d = 0;
        if (!real(&d)) {
            return false;
        }
        *out = d;
        break;
    }
    case String: {
        QString s;
        if (!text(&s, "a QString")) {
            return false;
        }
        *out = s;
        break;
    }
    case ByteArray: {
        QByteArray b;
        if (!bytes(&b)) {
            return false;
        }
        *out = b;
        break;
    }
    case StringList:
    case List: {
        // Only a QVariantList can nest further; a QStringList holds nothing but text, so its depth
        // is not checked.
        if (kind == List && !Wire::checkDepth(depth, &error)) {
            return false;
        }
        qint64 length = 0;
        if (!enterArray(&length, kind == List ? "a QVariantList" : "a QStringList")) {
            return false;
        }
        QStringList strings;
        QVariantList list;
        while (in.hasNext()) {
            if (kind == StringList) {
                QString s;
                // Strings in a QStringList do not pass through value(), so they are counted here;
                // elements of a QVariantList are counted by the recursive call.
                if (!Wire::countValues(values, 1, &error) || !text(&s, "a QStringList's element")) {
                    return false;
                }
                strings.append(s);
            } else {
                QVariant element;
                if (!value(depth + 1, values, &element)) {
                    return false;
                }
                list.append(element);
            }
        }
        if (!leave("a list")) {
            return false;
        }
        *out = kind == List ? QVariant(list) : QVariant(strings);
        break;
    }
    case Map: {
        if (!Wire::checkDepth(depth, &error) || !sound()) {
            return false;
        }
        if (!in.isMap() || !in.enterContainer()) {
            return fail(QStringLiteral("a QVariantMap is not a map"));
        }
        QVariantMap map;
        while (in.hasNext()) {
            QString key;
            QVariant member;
            // Keys go through name(), since the same ones tend to return, and so share its slots
            // with the event's and arguments' names. That also makes an embedded NUL in a key an
            // error.
            if (!name(&key, "a map's key") || !value(depth + 1, values, &member)) {
                return false;
            }
            // CBOR itself can carry the same key twice, and insert() would silently let the later
            // one win, so it is refused first.
            if (map.contains(key)) {
                return fail(QStringLiteral("a map with the key \"%1\" more than once").arg(key));
            }
            map.insert(key, member);
        }
        if (!leave("a map")) {
            return false;
        }
        *out = map;
        break;
    }
    case Date: {
        qint64 day = 0;
        // The whole range is let through because an invalid date is sent as the lowest qint64;
        // fromJulianDay() gives an invalid QDate for days it cannot represent.
        if (!integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &day, "a QDate")) {
            return false;
        }
        *out = QDate::fromJulianDay(day);
        break;
    }
    case Time: {
        QTime t;
        if (!time(&t)) {
            return false;
        }
        *out = t;
        break;
    }
    case DateTime: {
        qint64 day = 0;
        QTime t;
        bool utc = false;
        // The && chain reads the items in the order writeValue() wrote them: day, time, UTC flag.
        // It stops at the first failure.
        if (!enterArrayOf(3, "a QDateTime")
            || !integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &day, "a QDateTime's day") || !time(&t)
            || !boolean(&utc) || !leave("a QDateTime")) {
            return false;
        }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        *out = QDateTime(QDate::fromJulianDay(day), t, utc ? QTimeZone(QTimeZone::UTC) : QTimeZone(QTimeZone::LocalTime));
#else
        *out = QDateTime(QDate::fromJulianDay(day), t, utc ? Qt::UTC : Qt::LocalTime);
#endif
        break;
    }
    case Point:
    case Size: {
        int v[2] = {};
        if (!ints(2, v, kind == Point ? "a QPoint" : "a QSize")) {
            return false;
        }
        *out = kind == Point ? QVariant(QPoint(v[0], v[1])) : QVariant(QSize(v[0], v[1]));
        break;
    }
    case PointF:
    case SizeF: {
        double v[2] = {};
        if (!doubles(2, v, kind == PointF ? "a QPointF" : "a QSizeF")) {
            return false;
        }
        *out = kind == PointF ? QVariant(QPointF(v[0], v[1])) : QVariant(QSizeF(v[0], v[1]));
        break;
    }
    case Rect:
    case Line: {
        // Left, top, right and bottom for a QRect, which is therefore built from two points: the
        // constructor with four ints would take the last two as width and height. For a QLine they
        // are the two end points.
        int v[4] = {};
        if (!ints(4, v, kind == Rect ? "a QRect" : "a QLine")) {
            return false;
        }
        *out = kind == Rect ? QVariant(QRect(QPoint(v[0], v[1]), QPoint(v[2], v[3]))) : QVariant(QLine(v[0], v[1], v[2], v[3]));
        break;
    }
    case RectF:
    case LineF: {
        // Here the four numbers are x, y, width and height for a QRectF, and the two end points
        // for a QLineF.
        double v[4] = {};
        if (!doubles(4, v, kind == RectF ? "a QRectF" : "a QLineF")) {
            return false;
        }
        *out = kind == RectF ? QVariant(QRectF(v[0], v[1], v[2], v[3])) : QVariant(QLineF(v[0], v[1], v[2], v[3]));
        break;
    }
    default:
        return fail(QStringLiteral("a value of the kind %1, which this form does not know").arg(kind));
    }
    // Reached by each kind that was read successfully, to close the pair opened at the top. A pair
    // of indefinite length with a third item fails here.
    return leave("a value");
}
} // namespace

namespace CborWire
{
// The message is an array of five: version, origin, hops, name, and the arguments as [name, value]
// pairs. fromCbor() reads them by position, so the order and the count are part of the format, and
// changing either calls for another version.
QByteArray toCbor(const Message &message)
{
    QByteArray payload;
    // Room for a small message without growing the array again; a larger one still grows as
    // needed.
    payload.reserve(256);
    Writer out(&payload);
    out.startArray(5);
    out.append(quint64(version));
    out.appendTextString(message.origin.constData(), message.origin.size());
    out.append(quint64(message.hops));
    out.append(message.event.name);
    out.startArray(quint64(message.event.arguments.size()));
    for (const Wire::Argument &argument : message.event.arguments) {
        out.startArray(2);
        out.append(argument.name);
        writeValue(out, argument.value);
        out.endArray();
    }
    out.endArray();
    out.endArray();
    return payload;
}

// The reading is one chain in which ok, once false, skips the later steps, so the first failure is
// the one reported. The result is built in a local Message and moved out only at the end: on
// failure *message is reset to an empty one and *error is set, while on success *error is left
// untouched.
bool fromCbor(const QByteArray &payload, Message *message, QString *error)
{
    Reader reader(payload);
    Message read;
    qint64 formVersion = 0;
    qint64 hops = 0;
    int values = 0;
    bool ok = reader.enterArrayOf(5, "the message") && reader.integer(0, std::numeric_limits<qint64>::max(), &formVersion, "the version");
    // Checked before anything after the version is interpreted, since another version may give
    // those items another meaning.
    if (ok && formVersion != version) {
        ok = reader.fail(QStringLiteral("the form's version %1 is not known (this one reads %2)").arg(formVersion).arg(version));
    }
    // The origin stays as UTF-8 bytes, so it does not pass through text() or name(), and its NUL
    // check is made here.
    ok = ok && reader.utf8(&read.origin, "the origin")
        && (!read.origin.contains('\0') || reader.fail(QStringLiteral("the origin: text with a NUL character cannot cross")))
        && reader.integer(0, 255, &hops, "the hops")
        && reader.name(&read.event.name, "the name");
    qint64 length = 0;
    ok = ok && reader.enterArray(&length, "the arguments");
    // The length is -1 when the array does not give it. Reserving is capped at 64 because the
    // number comes from the sender; longer lists grow as their arguments are really read.
    if (ok && length > 0) {
        read.event.arguments.reserve(int(qMin<qint64>(length, 64)));
    }
    while (ok && reader.in.hasNext()) {
        Wire::Argument argument;
        // Arguments start at depth 1, and the one counter of values runs on from argument to
        // argument, so the limit is for the message as a whole.
        ok = reader.enterArrayOf(2, "an argument") && reader.name(&argument.name, "an argument's name")
            && reader.value(1, &values, &argument.value) && reader.leave("an argument");
        read.event.arguments.append(argument);
    }
    ok = ok && reader.leave("the arguments") && reader.leave("the message");
    // Bytes after the outermost array are refused even when they form a sound item. Malformed ones
    // already failed in leave(), which parses the next head.
    if (ok && reader.in.offset() != payload.size()) {
        ok = reader.fail(QStringLiteral("something follows the message"));
    }
    if (!ok) {
        *error = reader.error.isEmpty() ? QStringLiteral("not the CBOR it should be") : reader.error;
        *message = Message();
        return false;
    }
    read.hops = int(hops);
    *message = std::move(read);
    return true;
}
} // namespace CborWire
