/*
 * Keeps named values in memory and turns them into a little-endian byte container and back.
 * entries_ holds the values in writing order and index_ maps each case-folded name to its
 * position, so the two must change together. Values written by callers pass through Canonical,
 * which reduces them to the few types that PutValue can write and ReadValue can read. Encode
 * serves both a single buffer and a sink; Decode serves strict, salvaging and in-place reading,
 * the last leaving views into the caller's bytes. The To functions at the end convert a value to
 * the type wanted.
 */
#include "docfile/property_bag.h"

#include "model/propstring.h"
#include "platform/byte_buffers.h"
#include "platform/rounding.h"

#include <QObject>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace rf {

namespace {

// ReadHeader refuses bytes that do not start with this mark.
constexpr char kMagic[4] = {'R', 'F', 'P', 'B'};
constexpr quint16 kVersion = 1;
// Mark, version and entry count: ten bytes before the first entry.
constexpr qsizetype kHeaderSize = 4 + 2 + 4;
// Smallest entry: name length, empty name, type mark.
constexpr qsizetype kMinEntrySize = 4 + 1;
// Lengths are stored in 32 bits, so a longer name, text or byte array is refused rather than cut
// off.
constexpr quint64 kMaxLength = std::numeric_limits<quint32>::max();
// A file is written in pieces of about this size (entries gathered), byte
// arrays larger than it handed over on their own.
constexpr qsizetype kGather = 16 * 1024;

// These numbers are stored in the data, so changing or reusing one would make existing containers
// read wrongly. PutValue and ReadValue must agree on the layout behind each mark.
enum Tag : quint8 {
    kEmpty = 0,
    kEmptyObject = 1,
    kInt16 = 2,
    kInt32 = 3,
    kByte = 4,
    kSingle = 5,
    kDouble = 6,
    kBool = 7,
    kText = 8,
    kBytes = 9,
};

int TypeId(const QVariant &v)
{
    return v.metaType().id();
}

bool IsChain(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<ByteChain>();
}

// A byte array held in pieces as the one byte array they make; any other
// value as it is.
QVariant Joined(const QVariant &v)
{
    return IsChain(v) ? QVariant(v.value<ByteChain>().joined()) : v;
}

bool IsBytes(const QVariant &v)
{
    return TypeId(v) == QMetaType::QByteArray || IsChain(v);
}

// A byte-array value's pieces: those of a ByteChain, or the array itself.
ByteChain PiecesOf(const QVariant &v)
{
    // Lets the writers treat both forms alike. A plain array is shared, not copied, into a chain
    // of one piece.
    return IsChain(v) ? v.value<ByteChain>() : ByteChain{{v.toByteArray()}};
}

// The value as one of the stored types, or nothing for a type we do not keep.
std::optional<QVariant> Canonical(const QVariant &v)
{
    // An optional without a value means refusal, whereas an invalid QVariant inside it is the
    // stored empty value. Callers must keep the two apart.
    if (!v.isValid())
        return QVariant();
    switch (TypeId(v)) {
    case QMetaType::Nullptr:
        return PropertyBag::EmptyObject();
    case QMetaType::QString:
        if (quint64(v.toString().size()) > kMaxLength)
            return std::nullopt;
        return v;
    case QMetaType::QByteArray:
        if (quint64(v.toByteArray().size()) > kMaxLength)
            return std::nullopt;
        return v;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Bool:
        return v;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UShort:
    case QMetaType::Char16:
        // These types all fit in a signed 32-bit integer, so no range check is needed.
        return QVariant(v.toInt());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // An unsigned value is kept only if it fits a signed 32-bit integer too: 2147483647
        // passes, 2147483648 is refused.
        if (u > qulonglong(std::numeric_limits<qint32>::max()))
            return std::nullopt;
        return QVariant(int(u));
    }
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong l = v.toLongLong();
        if (l < std::numeric_limits<qint32>::min() || l > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return QVariant(int(l));
    }
    case QMetaType::QObjectStar:
        // Only a null object pointer has a stored form, that of the empty object.
        if (v.value<QObject *>() == nullptr)
            return PropertyBag::EmptyObject();
        return std::nullopt;
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<PropertyBag>())
        return QVariant(v.value<PropertyBag>().Contents());
    if (IsChain(v)) {
        const ByteChain chain = v.value<ByteChain>();
        if (quint64(chain.size()) > kMaxLength)
            return std::nullopt;
        // A single piece is unwrapped into a plain array without copying its bytes; other chains
        // stay chains until they are read or written.
        return chain.pieces.size() == 1 ? QVariant(chain.pieces.front()) : v;
    }
    return std::nullopt;
}

bool IsNumeric(int id)
{
    switch (id) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A stored number as a double; truth values are -1 and 0.
double NumberOf(const QVariant &v)
{
    if (TypeId(v) == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

// Equality of two stored values as a comparison of the values would see it:
// numbers by value whatever their type, text and bytes exactly.
bool SameValue(const QVariant &a, const QVariant &b)
{
    // After joining, neither side is a chain, so this recursion goes one level deep.
    if (IsChain(a) || IsChain(b))
        return SameValue(Joined(a), Joined(b));
    const int ia = TypeId(a);
    const int ib = TypeId(b);
    // The type does not matter among numbers: a 16-bit 1 equals the double 1.0, and true equals -1
    // but not 1. NaN equals nothing, itself included, so it never counts as a default.
    if (IsNumeric(ia) && IsNumeric(ib))
        return NumberOf(a) == NumberOf(b);
    if (ia != ib)
        return false;
    switch (ia) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QString:
        return a.toString() == b.toString();
    case QMetaType::QByteArray:
        return a.toByteArray() == b.toByteArray();
    default:
        return false;
    }
}

// The result decides whether two names are the same, so each look-up and insertion in an index has
// to go through it: "Width" and "width" are one entry.
QString Folded(const QString &name)
{
    // Names are nearly always plain lowercase ASCII already: those are their
    // own folded form, kept without a new string.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= 'A' && u <= 'Z'))
            return name.toCaseFolded();
    }
    return name;
}

// ---- Writing ----

template <typename T>
void Put(QByteArray &out, T value)
{
    // The byte order is fixed, so the data does not depend on the machine that wrote it.
    char buf[sizeof(T)];
    qToLittleEndian(value, buf);
    out.append(buf, sizeof(T));
}

void PutText(QByteArray &out, const QString &text)
{
    // The length counts UTF-16 units, not bytes: "abc" is stored as 3 followed by six bytes.
    Put<quint32>(out, quint32(text.size()));
    const qsizetype at = out.size();
    // Grows once and then fills in place. The pointer is taken after the resize, because that may
    // move the buffer.
    out.resize(at + 2 * text.size());
    char *p = out.data() + at;
    for (QChar c : text) {
        qToLittleEndian<quint16>(c.unicode(), p);
        p += 2;
    }
}

qsizetype EncodedSize(const QString &name, const QVariant &v)
{
    // Must follow PutText and PutValue byte for byte. A 32-bit integer named "ab" takes 4 + 4 for
    // the name, 1 for the mark and 4 for the value, 13 in all.
    qsizetype n = 4 + 2 * name.size() + 1;
    switch (TypeId(v)) {
    case QMetaType::Short:
    case QMetaType::Bool:
        return n + 2;
    case QMetaType::Int:
    case QMetaType::Float:
        return n + 4;
    case QMetaType::UChar:
        return n + 1;
    case QMetaType::Double:
        return n + 8;
    case QMetaType::QString:
        return n + 4 + 2 * v.toString().size();
    case QMetaType::QByteArray:
        return n + 4 + v.toByteArray().size();
    default:
        if (IsChain(v))
            return n + 4 + v.value<ByteChain>().size();
        // The empty value and the empty object consist of their mark alone.
        return n;
    }
}

// The type mark and length of a byte array of `size` bytes.
void PutBytesHead(QByteArray &out, qsizetype size)
{
    Put<quint8>(out, kBytes);
    Put<quint32>(out, quint32(size));
}

void PutValue(QByteArray &out, const QVariant &v)
{
    if (IsBytes(v)) {
        // The head carries the total length, so reading gives back one array no matter how many
        // pieces went in.
        const ByteChain chain = PiecesOf(v);
        PutBytesHead(out, chain.size());
        for (const QByteArray &piece : chain.pieces)
            out.append(piece);
        return;
    }
    switch (TypeId(v)) {
    case QMetaType::Nullptr:
        Put<quint8>(out, kEmptyObject);
        break;
    case QMetaType::Short:
        Put<quint8>(out, kInt16);
        Put<qint16>(out, v.value<qint16>());
        break;
    case QMetaType::Int:
        Put<quint8>(out, kInt32);
        Put<qint32>(out, v.value<qint32>());
        break;
    case QMetaType::UChar:
        Put<quint8>(out, kByte);
        Put<quint8>(out, v.value<quint8>());
        break;
    case QMetaType::Float: {
        Put<quint8>(out, kSingle);
        const float f = v.value<float>();
        quint32 bits;
        // Copied as raw bits, which keeps the exact value and lets the integer writer settle the
        // byte order.
        std::memcpy(&bits, &f, sizeof bits);
        Put<quint32>(out, bits);
        break;
    }
    case QMetaType::Double: {
        Put<quint8>(out, kDouble);
        const double d = v.value<double>();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        Put<quint64>(out, bits);
        break;
    }
    case QMetaType::Bool:
        Put<quint8>(out, kBool);
        // True is written as -1, the number NumberOf also gives for it. ReadValue calls other
        // non-zero values doubtful.
        Put<qint16>(out, v.toBool() ? qint16(-1) : qint16(0));
        break;
    case QMetaType::QString:
        Put<quint8>(out, kText);
        PutText(out, v.toString());
        break;
    default:
        // Reached by the invalid QVariant, the one remaining result that Canonical lets through.
        Put<quint8>(out, kEmpty);
        break;
    }
}

// ---- Reading ----

class Reader
{
public:
    // Keeps only a pointer into the bytes, so they must stay alive and unchanged while the reader
    // is used. A failed read leaves the position where it was, and the position never passes the
    // end, so Left is never negative.
    explicit Reader(const QByteArray &bytes)
        : data_(reinterpret_cast<const uchar *>(bytes.constData())), size_(bytes.size())
    {
    }

    qsizetype Pos() const { return pos_; }
    void Skip(qsizetype n) { pos_ += std::min(n, Left()); }
    qsizetype Left() const { return size_ - pos_; }

    template <typename T>
    bool Get(T *value)
    {
        if (Left() < qsizetype(sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(data_ + pos_);
        pos_ += sizeof(T);
        return true;
    }

    // `units` UTF-16 code units, only when that many bytes are there.
    bool GetText(quint32 units, QString *text)
    {
        // Widened to 64 bits before doubling, so a huge length cannot wrap round. The test stands
        // before the allocation, so a damaged length cannot ask for more memory than the data
        // would fill.
        if (quint64(Left()) < 2 * quint64(units))
            return false;
        QString t(qsizetype(units), Qt::Uninitialized);
        QChar *out = t.data();
        for (quint32 i = 0; i < units; ++i)
            out[i] = QChar(qFromLittleEndian<quint16>(data_ + pos_ + 2 * qsizetype(i)));
        pos_ += 2 * qsizetype(units);
        *text = std::move(t);
        return true;
    }

    // A view of the bytes in place (valid while they are) when `inPlace`.
    bool GetBytes(quint32 count, QByteArray *bytes, bool inPlace = false)
    {
        if (quint64(Left()) < quint64(count))
            return false;
        const char *at = reinterpret_cast<const char *>(data_ + pos_);
        *bytes = inPlace ? QByteArray::fromRawData(at, qsizetype(count)) : QByteArray(at, qsizetype(count));
        pos_ += qsizetype(count);
        return true;
    }

private:
    const uchar *data_;
    qsizetype size_;
    qsizetype pos_ = 0;
};

QString Damaged(const Reader &r, const QString &why)
{
    // The position is where the reader stands now, which lies behind the faulty item when that
    // item itself could be read.
    return QStringLiteral("Damaged property container at byte %1: %2.").arg(r.Pos()).arg(why);
}

QString Refused(const char *what, const QVariant &v)
{
    const char *type = v.isValid() ? v.metaType().name() : "empty";
    return QStringLiteral("A value of type %1 does not convert to %2.")
        .arg(QLatin1String(type ? type : "unknown"), QLatin1String(what));
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Reads the container's mark, version and entry count. False when the bytes
// are no container of ours; a count that cannot fit in what follows is
// damage, which salvaging reads past.
bool ReadHeader(Reader &r, const QByteArray &bytes, QString *error, bool salvage, quint32 *count)
{
    if (bytes.isEmpty()) {
        SetError(error, QStringLiteral("The data is not a property container: it is empty."));
        return false;
    }
    // The size test stands first: it keeps memcmp within the bytes and guarantees that the two
    // reads below succeed, which is why their results are dropped.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0) {
        SetError(error, QStringLiteral("The data is not a property container."));
        return false;
    }
    r.Skip(sizeof kMagic);
    quint16 version = 0;
    (void)r.Get(&version);
    if (version != kVersion) {
        SetError(error, QStringLiteral("The property container has version %1; this program reads version %2.")
                            .arg(version)
                            .arg(kVersion));
        return false;
    }
    (void)r.Get(count);
    // The smallest entry takes five bytes, so 100 remaining bytes hold at most 20 entries. With a
    // larger count, salvaging still goes on and stops where the entries run out.
    const quint64 fits = quint64(r.Left() / kMinEntrySize);
    if (quint64(*count) > fits) {
        SetError(error, Damaged(r, QStringLiteral("%1 entries cannot fit in the %2 bytes that follow")
                                       .arg(*count)
                                       .arg(r.Left())));
        if (!salvage)
            return false;
    }
    return true;
}

// How reading an entry's value ended.
enum class ValueRead {
    Read,
    Doubtful,   // a truth value other than -1 or 0, read as true
    Unreadable, // an unknown type mark, or a value running past the end
};

// A whole number as it is stored; false when it runs past the end.
template <typename T>
bool ReadNumber(Reader &r, QVariant *value)
{
    // Starts at zero so that a failed read still stores a defined value.
    T x = 0;
    const bool ok = r.Get(&x);
    *value = QVariant::fromValue(x);
    return ok;
}

// A floating-point number stored as its bits; false when it runs past the end.
template <typename F, typename Bits>
bool ReadFloating(Reader &r, QVariant *value)
{
    Bits bits = 0;
    const bool ok = r.Get(&bits);
    F f;
    // F and Bits must have the same size, as float has with quint32 and double with quint64.
    std::memcpy(&f, &bits, sizeof f);
    *value = QVariant::fromValue(f);
    return ok;
}

// Reads the value of type mark `tag` for the entry `name`; `error` says
// what was wrong with a value that is not Read.
ValueRead ReadValue(Reader &r, quint8 tag, const QString &name, bool inPlace, QVariant *value, QString *error)
{
    bool ok = true;
    ValueRead read = ValueRead::Read;
    switch (tag) {
    case kEmpty:
        // *value is left as it was passed in, so the caller must hand over an invalid QVariant for
        // this to read as empty.
        break;
    case kEmptyObject:
        *value = PropertyBag::EmptyObject();
        break;
    case kInt16:
        ok = ReadNumber<qint16>(r, value);
        break;
    case kInt32:
        ok = ReadNumber<qint32>(r, value);
        break;
    case kByte:
        ok = ReadNumber<quint8>(r, value);
        break;
    case kSingle:
        ok = ReadFloating<float, quint32>(r, value);
        break;
    case kDouble:
        ok = ReadFloating<double, quint64>(r, value);
        break;
    case kBool: {
        qint16 x = 0;
        ok = r.Get(&x);
        if (ok && x != -1 && x != 0) {
            SetError(error, Damaged(r, QStringLiteral("the truth value of \"%1\" is %2, not -1 or 0")
                                           .arg(name)
                                           .arg(x)));
            // The two bytes have been consumed, so the reader stands at the next entry and
            // salvaging can go on after this one.
            read = ValueRead::Doubtful;
        }
        *value = QVariant::fromValue(x != 0);
        break;
    }
    case kText: {
        quint32 units = 0;
        QString text;
        // The text is tried only after its length was really read.
        ok = r.Get(&units) && r.GetText(units, &text);
        *value = QVariant::fromValue(text);
        break;
    }
    case kBytes: {
        quint32 size = 0;
        QByteArray b;
        ok = r.Get(&size) && r.GetBytes(size, &b, inPlace);
        *value = QVariant::fromValue(b);
        break;
    }
    default:
        SetError(error, Damaged(r, QStringLiteral("the type mark %1 of \"%2\" is unknown").arg(tag).arg(name)));
        // Without a known type the length of the value cannot be told, so nothing behind it can be
        // located.
        return ValueRead::Unreadable;
    }
    if (!ok) {
        SetError(error, Damaged(r, QStringLiteral("the value of \"%1\" runs past the end").arg(name)));
        return ValueRead::Unreadable;
    }
    return read;
}

}  // namespace

ByteSink::~ByteSink() = default;

qsizetype ByteChain::size() const
{
    qsizetype n = 0;
    for (const QByteArray &piece : pieces)
        n += piece.size();
    return n;
}

QByteArray ByteChain::joined() const
{
    // Shares the single piece without copying it, so if that piece is a view, the result is one as
    // well.
    if (pieces.size() == 1)
        return pieces.front();
    QByteArray out;
    out.reserve(size());
    for (const QByteArray &piece : pieces)
        out.append(piece);
    return out;
}

QVariant PropertyBag::EmptyObject()
{
    // A null pointer makes a valid QVariant, which keeps the empty object apart from the invalid
    // QVariant that stands for the empty value.
    return QVariant::fromValue(nullptr);
}

bool PropertyBag::IsEmptyObject(const QVariant &value)
{
    return TypeId(value) == QMetaType::Nullptr;
}

bool PropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &def)
{
    // Both refusals come before any change, so a false return leaves the container as it was.
    if (quint64(name.size()) > kMaxLength)
        return false;
    const std::optional<QVariant> v = Canonical(value);
    if (!v)
        return false;
    const QString key = Folded(name);
    if (def.isValid()) {
        const std::optional<QVariant> d = Canonical(def);
        // A value equal to its default is not stored, and an older entry of that name is removed.
        // A later read then gets whatever default it passes itself.
        if (d && SameValue(*v, *d)) {
            const auto found = index_.constFind(key);
            if (found != index_.cend()) {
                // Erasing moves the later entries down by one: with a, b and c, removing b moves c
                // from position 2 to 1, so the index has to be rebuilt.
                entries_.erase(entries_.begin() + *found);
                Reindex();
            }
            return true;
        }
    }
    // One look-up: a new name is added with the next position.
    const qsizetype before = index_.size();
    qsizetype &pos = index_[key];
    if (index_.size() != before) {
        // Taken before the push, while the size is still the position the new entry will get.
        pos = qsizetype(entries_.size());
        entries_.push_back({name, *v});
    } else {
        // The entry keeps its place and the spelling of the name it was first stored with.
        entries_[size_t(pos)].value = *v;
    }
    return true;
}

namespace {

// A byte array that is a view of bytes held elsewhere (fromRawData), not a
// buffer of its own.
bool IsView(const QVariant &value)
{
    if (TypeId(value) != QMetaType::QByteArray)
        return false;
    const QByteArray b = value.toByteArray();
    // An empty array has no bytes that could go away, so it does not count as a view.
    return !b.isEmpty() && !OwnsBuffer(b);
}

// Gives the whole pages of [from, from + size) back to the system: the
// memory stays ours and reads as zeros from then on.
void ReleasePages(const char *from, qsizetype size)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || size <= 0)
        return;
    const auto page = quintptr(pageSize);
    // The start is rounded up and the end down, since the partial pages at either side may hold
    // other data. With 4096-byte pages, 10000 bytes at address 5000 release just the page from
    // 8192 to 12288; a value smaller than a page releases nothing.
    const quintptr begin = (quintptr(from) + page - 1) / page * page;
    const quintptr end = (quintptr(from) + quintptr(size)) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), size_t(end - begin), MADV_DONTNEED);
}

}  // namespace

QVariant PropertyBag::Owned(const QVariant &value) const
{
    // Outside an in-place bag values go out as they are. Inside one, a view is copied, because the
    // result may outlive the bytes it points into.
    if (!inPlace_ || !IsView(value))
        return value;
    const QByteArray view = value.toByteArray();
    return QVariant(QByteArray(view.constData(), view.size()));
}

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &def) const
{
    const auto found = index_.constFind(Folded(name));
    // The default is only for names that are not there; a stored empty value is returned as empty.
    if (found == index_.cend())
        return def;
    // Joining first means that callers get a single array even where a chain is stored.
    return Owned(Joined(entries_[size_t(*found)].value));
}

QVariant PropertyBag::TakeProperty(const QString &name, const QVariant &def)
{
    const auto found = index_.constFind(Folded(name));
    if (found == index_.cend())
        return def;
    // The entry stays in its place with an empty value, so the index remains right and Contains
    // still finds the name. A second take returns the empty value, not `def`.
    QVariant value = Joined(std::exchange(entries_[size_t(*found)].value, QVariant()));
    if (!inPlace_ || !IsView(value))
        return value;
    // The copy must be complete before the pages are released, as the view loses its bytes then.
    // Afterwards the source buffer can no longer be relied on to hold this value.
    QVariant owned = Owned(value);
    const QByteArray view = value.toByteArray();
    ReleasePages(view.constData(), view.size());
    return owned;
}

bool PropertyBag::Contains(const QString &name) const
{
    return index_.contains(Folded(name));
}

QStringList PropertyBag::Names() const
{
    // Names come in storage order and in their stored spelling, not folded.
    QStringList names;
    names.reserve(Count());
    for (const Entry &e : entries_)
        names.append(e.name);
    return names;
}

void PropertyBag::Reserve(qsizetype n)
{
    entries_.reserve(size_t(n));
    index_.reserve(n);
}

void PropertyBag::Clear()
{
    entries_.clear();
    index_.clear();
    // No views are left, so the values written from now on need no copy on the way out.
    inPlace_ = false;
}

void PropertyBag::Reindex()
{
    // Positions are counted anew from entries_, which takes a pass over the whole container.
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        index_.insert(Folded(entries_[i].name), qsizetype(i));
}

qsizetype PropertyBag::ContentsSize() const
{
    // Counts what Encode writes, the header and then each entry, without building it, so that the
    // room can be reserved at once.
    qsizetype total = kHeaderSize;
    for (const Entry &e : entries_)
        total += EncodedSize(e.name, e.value);
    return total;
}

QByteArray PropertyBag::ContentsOpening(quint32 count)
{
    // Followed by exactly `count` results of EncodedEntry, this makes a whole container without a
    // bag. The caller answers for the count and for names that differ, both of which Decode
    // checks.
    QByteArray out;
    out.append(kMagic, sizeof kMagic);
    Put<quint16>(out, kVersion);
    Put<quint32>(out, count);
    return out;
}

qsizetype PropertyBag::ContentsOpeningSize()
{
    return kHeaderSize;
}

QByteArray PropertyBag::EncodedEntry(const QString &name, const QVariant &value)
{
    QByteArray out;
    // A value that cannot be stored is written as empty here, whereas WriteProperty refuses it.
    const std::optional<QVariant> v = Canonical(value);
    out.reserve(EncodedSize(name, v ? *v : QVariant()));
    PutText(out, name);
    PutValue(out, v ? *v : QVariant());
    return out;
}

QByteArray PropertyBag::Contents() const
{
    QByteArray out;
    AppendContents(out, ContentsSize());
    return out;
}

void PropertyBag::AppendContents(QByteArray &out, qsizetype size) const
{
    // `size` only reserves room, so a wrong one does not change the bytes. A caller that already
    // knows ContentsSize passes it in and saves a second count.
    out.reserve(out.size() + size);
    Encode(out, nullptr);
}

void PropertyBag::WriteContents(ByteSink &out) const
{
    QByteArray gathered;
    // The extra room lets a small entry cross the gathering limit without moving the buffer.
    gathered.reserve(kGather + 256);
    Encode(gathered, &out);
}

void PropertyBag::Encode(QByteArray &buf, ByteSink *sink) const
{
    // Without a sink, the whole container is appended to `buf` behind anything already there. With
    // one, `buf` only gathers, and its content is sent on once an entry brings it to kGather. The
    // header has to match the one ContentsOpening makes.
    buf.append(kMagic, sizeof kMagic);
    Put<quint16>(buf, kVersion);
    Put<quint32>(buf, quint32(entries_.size()));
    for (const Entry &e : entries_) {
        PutText(buf, e.name);
        if (sink && IsBytes(e.value)) {
            // Pieces larger than a gathered one go on their own.
            const ByteChain chain = PiecesOf(e.value);
            PutBytesHead(buf, chain.size());
            for (const QByteArray &piece : chain.pieces) {
                if (piece.size() <= kGather) {
                    buf.append(piece);
                    continue;
                }
                // What was gathered goes first, the head of this array included, so the sink
                // receives the bytes in container order. A piece of 100000 bytes then goes out
                // without being copied into `buf`.
                sink->Append(buf);
                // resize(0) keeps the reserved room, which clear() would give up.
                buf.resize(0);
                sink->Append(piece);
            }
        } else {
            PutValue(buf, e.value);
        }
        if (sink && buf.size() >= kGather) {
            sink->Append(buf);
            buf.resize(0);
        }
    }
    // The last gathered bytes may not have reached the limit and still have to go out.
    if (sink && !buf.isEmpty())
        sink->Append(buf);
}

bool PropertyBag::SetContents(const QByteArray &bytes, QString *error)
{
    // Byte arrays are copied, so `bytes` may go away afterwards. `error` is written only on
    // failure; a success does not clear it.
    return Decode(bytes, error, false);
}

bool PropertyBag::SetReadableContents(const QByteArray &bytes, QString *damage)
{
    // Cleared first, so after a true return a text in *damage means that damage was met.
    if (damage)
        damage->clear();
    return Decode(bytes, damage, true);
}

bool PropertyBag::SetReadableContentsInPlace(const QByteArray &bytes, QString *damage)
{
    if (damage)
        damage->clear();
    // The bag does not keep the bytes alive: the caller has to hold them in place until the bag is
    // cleared or filled again.
    return Decode(bytes, damage, true, true);
}

// Reads the entries of `bytes`. Strict: any damage refuses the whole and
// leaves the container as it was. Salvaging: the header must be sound; an
// entry whose value is not one we write (a truth value other than -1/0) or
// whose name came before is skipped, and at the first damage that hides
// where the next entry starts (a length or a type mark that cannot be) the
// reading stops; the entries read before it are kept and the damage is
// described in *error.
bool PropertyBag::Decode(const QByteArray &bytes, QString *error, bool salvage, bool inPlace)
{
    Reader r(bytes);
    quint32 count = 0;
    if (!ReadHeader(r, bytes, error, salvage, &count))
        return false;
    const quint64 fits = quint64(r.Left() / kMinEntrySize);

    // Filled apart from the members and moved into them only at the end or by `stop`, which is how
    // a strict failure leaves the bag untouched.
    std::vector<Entry> entries;
    // Bounded by what the bytes can hold, so a damaged count near four billion does not reserve
    // room for that many entries.
    entries.reserve(size_t(std::min<quint64>(count, fits)));
    QHash<QString, qsizetype> index;
    index.reserve(qsizetype(std::min<quint64>(count, fits)));
    // Salvaging: keeps what was read when the reading has to stop.
    const auto stop = [&] {
        if (!salvage)
            return false;
        entries_ = std::move(entries);
        index_ = std::move(index);
        inPlace_ = inPlace;
        return true;
    };
    for (quint32 i = 0; i < count; ++i) {
        quint32 nameUnits = 0;
        QString name;
        if (!r.Get(&nameUnits) || !r.GetText(nameUnits, &name)) {
            SetError(error, Damaged(r, QStringLiteral("the name of entry %1 runs past the end").arg(i)));
            return stop();
        }
        const QString key = Folded(name);
        bool skip = false;
        if (index.contains(key)) {
            // When salvaging, each report replaces the one before it, so the text describes the
            // last damage met.
            SetError(error, Damaged(r, QStringLiteral("the name \"%1\" appears twice").arg(name)));
            if (!salvage)
                return false;
            // The first of two equal names wins. The value of the second is still read below, to
            // bring the reader to the next entry.
            skip = true;
        }
        quint8 tag = 0;
        if (!r.Get(&tag)) {
            SetError(error, Damaged(r, QStringLiteral("the type of \"%1\" is missing").arg(name)));
            return stop();
        }
        QVariant value;
        switch (ReadValue(r, tag, name, inPlace, &value, error)) {
        case ValueRead::Read:
            break;
        case ValueRead::Doubtful:
            if (!salvage)
                return false;
            skip = true;
            break;
        case ValueRead::Unreadable:
            return stop();
        }
        if (skip)
            continue;
        index.insert(key, qsizetype(entries.size()));
        entries.push_back({std::move(name), std::move(value)});
    }
    // Left-over bytes do not touch the entries already read, so salvaging reports them and keeps
    // those entries.
    if (r.Left() != 0) {
        SetError(error, Damaged(r, QStringLiteral("%1 bytes follow the last entry").arg(r.Left())));
        if (!salvage)
            return false;
    }
    entries_ = std::move(entries);
    index_ = std::move(index);
    inPlace_ = inPlace;
    return true;
}

bool PropertyBag::SetContents(const QVariant &value, QString *error)
{
    // Only a plain array is taken; a ByteChain has to be joined first, as ReadProperty does.
    if (TypeId(value) != QMetaType::QByteArray) {
        SetError(error, QStringLiteral("The value is not a property container: it is not a byte array."));
        return false;
    }
    return SetContents(value.toByteArray(), error);
}

bool PropertyBag::WriteBag(const QString &name, const PropertyBag &bag)
{
    return WriteProperty(name, QVariant(bag.Contents()));
}

bool PropertyBag::ReadBag(const QString &name, PropertyBag *bag, QString *error) const
{
    // Tested apart so that a missing name gets its own message instead of the one for a value that
    // is not a byte array.
    if (!Contains(name)) {
        SetError(error, QStringLiteral("The property container has no value \"%1\".").arg(name));
        return false;
    }
    // The nested bytes are decoded strictly, so on failure *bag keeps its earlier contents.
    return bag->SetContents(ReadProperty(name), error);
}

// ---- Reading conversions ----

namespace {

// The value as a number, or nothing (with the reason) when it is not one.
std::optional<double> Number(const QVariant &value, const char *what, QString *error)
{
    // The empty value counts as 0. Text is tried as a number and then as a truth value, giving -1
    // or 0. Byte arrays and the empty object are refused.
    const int id = TypeId(value);
    if (id == QMetaType::UnknownType)
        return 0.0;
    if (IsNumeric(id))
        return NumberOf(value);
    if (id == QMetaType::QString) {
        const QString text = value.toString();
        if (const auto n = prop::TextToNumber(text))
            return *n;
        if (const auto b = prop::TextToBool(text))
            return *b ? -1.0 : 0.0;
        SetError(error, QStringLiteral("The text \"%1\" does not convert to %2.").arg(text, QLatin1String(what)));
        return std::nullopt;
    }
    SetError(error, Refused(what, value));
    return std::nullopt;
}

template <typename T>
std::optional<T> Integer(const QVariant &value, const char *what, QString *error)
{
    const auto n = Number(value, what, error);
    if (!n)
        return std::nullopt;
    const double r = RoundHalfEven(*n);
    // The negated form also refuses NaN, which fails both comparisons. The rounded number is
    // tested, not the original: for 16 bits, 32767.4 passes as 32767 and 32767.6 is refused.
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max()))) {
        SetError(error, QStringLiteral("The number %1 is outside the range of %2.")
                            .arg(prop::DoubleToText(*n), QLatin1String(what)));
        return std::nullopt;
    }
    return static_cast<T>(r);
}

}  // namespace

std::optional<qint16> ToInt16(const QVariant &value, QString *error)
{
    // A stored true comes out as -1, the number NumberOf gives for it.
    return Integer<qint16>(value, "a 16-bit integer", error);
}

std::optional<qint32> ToInt32(const QVariant &value, QString *error)
{
    return Integer<qint32>(value, "a 32-bit integer", error);
}

std::optional<quint8> ToByte(const QVariant &value, QString *error)
{
    return Integer<quint8>(value, "a byte", error);
}

std::optional<float> ToSingle(const QVariant &value, QString *error)
{
    // A stored single is handed out as it is, without a trip through double.
    if (TypeId(value) == QMetaType::Float)
        return value.value<float>();
    const auto n = Number(value, "a single", error);
    if (!n)
        return std::nullopt;
    // Infinity and NaN have a single-precision form and pass; only finite numbers beyond the range
    // are refused, since their cast would be undefined.
    if (std::isfinite(*n) && std::fabs(*n) > double(std::numeric_limits<float>::max())) {
        SetError(error, QStringLiteral("The number %1 is outside the range of a single.").arg(prop::DoubleToText(*n)));
        return std::nullopt;
    }
    return static_cast<float>(*n);
}

std::optional<double> ToDouble(const QVariant &value, QString *error)
{
    return Number(value, "a double", error);
}

std::optional<bool> ToBool(const QVariant &value, QString *error)
{
    const auto n = Number(value, "a truth value", error);
    if (!n)
        return std::nullopt;
    // Any number but 0 is true, so 2 counts just as -1 does.
    return *n != 0;
}

std::optional<QString> ToText(const QVariant &value, QString *error)
{
    switch (TypeId(value)) {
    case QMetaType::UnknownType:
        // The empty value gives an empty text, where the number conversions give 0.
        return QString();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return prop::BoolToText(value.toBool());
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        // A byte comes out as digits, not as the character with that code: 65 gives "65".
        return QString::number(value.toInt());
    case QMetaType::Float:
        return prop::SingleToText(value.value<float>());
    case QMetaType::Double:
        return prop::DoubleToText(value.toDouble());
    default:
        SetError(error, Refused("text", value));
        return std::nullopt;
    }
}

std::optional<QByteArray> ToBytes(const QVariant &value, QString *error)
{
    if (TypeId(value) == QMetaType::QByteArray)
        return value.toByteArray();
    // Nothing is converted here: text is not encoded into bytes, and the empty value is refused
    // rather than read as an empty array.
    SetError(error, Refused("a byte array", value));
    return std::nullopt;
}

}  // namespace rf
