#pragma once
// PropertyBag: an ordered list of named, typed values that turns into one
// byte array and back. Documents, box records, the clipboard copy of boxes
// and a box's extra properties are all held in one; containers nest by
// storing another container's Contents as a byte-array value.
//
// Value types (as QVariant):
//   empty         QVariant()                      (invalid variant)
//   empty object  PropertyBag::EmptyObject()      (std::nullptr_t)
//   text          QString
//   16-bit        qint16 (short)
//   32-bit        qint32 (int); colours are stored as this type
//   byte          quint8 (uchar)
//   single        float
//   double        double
//   truth value   bool (held as 16 bits, -1 true, 0 false)
//   byte array    QByteArray (raw file bytes, nested containers)
// A value reads back with the type it was written with.
//
// Byte layout of Contents (little-endian), version 1:
//   "RFPB"  u16 version  u32 entry count
//   per entry: u32 name length in UTF-16 units, name (UTF-16LE), u8 type,
//              payload (fixed size, or u32 length + data for text and bytes)
// The reader checks every length and count against the bytes there before
// it allocates, and refuses anything that would not write back byte for byte
// (unknown type, truth value other than -1/0, bytes after the last entry,
// a name twice).
#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace rf {

// Where encoded bytes go, piece by piece (a byte array, a file). A sink
// that fails keeps its failure to itself and takes no more.
class ByteSink
{
public:
    virtual ~ByteSink();
    virtual void Append(const char *data, qsizetype size) = 0;
    void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }
};

// A byte-array value held in pieces, such as a box record whose picture
// bytes stay the box's own (shared, not copied into the record). A
// container stores it and reads it back as the one byte array its pieces
// make; WriteContents hands the pieces over as they are held.
struct ByteChain
{
    std::vector<QByteArray> pieces;
    qsizetype size() const;
    QByteArray joined() const;
};

// A sink that appends to a byte array.
class ByteArraySink final : public ByteSink
{
public:
    explicit ByteArraySink(QByteArray &out) : out_(out) {}
    void Append(const char *data, qsizetype size) override { out_.append(data, size); }
    using ByteSink::Append;

private:
    QByteArray &out_;
};

class PropertyBag
{
public:
    PropertyBag() = default;

    // The "empty object" value: an object reference that refers to nothing.
    static QVariant EmptyObject();
    static bool IsEmptyObject(const QVariant &value);

    // Stores `value` under `name`. Names compare without regard to case; a
    // name already present gets the new value in its old place, a new name
    // goes to the end. When `def` is given (a valid variant) and `value`
    // equals it, the name is not written (and an earlier value of it is
    // dropped), so a read with the same default gives it back.
    // Besides the types listed above: other integer types within 32 bits are
    // stored as 32-bit integers, a null QObject pointer as the empty object,
    // a PropertyBag as its Contents (a byte array) and a ByteChain as the
    // byte array its pieces make (held in its pieces).
    // Returns false, storing nothing, for any other type or a value too big
    // for the layout (text or bytes of 4 GiB and more).
    bool WriteProperty(const QString &name, const QVariant &value, const QVariant &def = {});

    // The value stored under `name` with its stored type; `def` when absent
    // (an invalid variant, the empty value, when no default is given).
    QVariant ReadProperty(const QString &name, const QVariant &def = {}) const;
    // ReadProperty that hands the value over: the container keeps the name
    // with the empty value (Contains stays true), so that a large value
    // read once (a box record of a document being opened) is not held
    // twice.
    QVariant TakeProperty(const QString &name, const QVariant &def = {});

    bool Contains(const QString &name) const;
    qsizetype Count() const { return qsizetype(entries_.size()); }
    // Names in write order, as written.
    QStringList Names() const;
    void Clear();

    // Every entry, in write order, as one byte array.
    QByteArray Contents() const;
    // The size of Contents(), and Contents() appended to `out` (given that
    // size, it is reserved at once).
    qsizetype ContentsSize() const;
    void AppendContents(QByteArray &out, qsizetype size) const;
    // The bytes of Contents() handed to `out` piece by piece: a byte-array
    // value (a picture, a nested container) goes over as it is held, not
    // copied first, so a file can be written from the values' own memory.
    void WriteContents(ByteSink &out) const;
    // Contents() in parts, for contents put together from entries encoded
    // one by one: the opening for `count` entries, and one entry as
    // Contents() encodes it. An opening for n entries followed by n entries
    // are the contents of the container of those entries.
    static QByteArray ContentsOpening(quint32 count);
    static qsizetype ContentsOpeningSize();
    static QByteArray EncodedEntry(const QString &name, const QVariant &value);
    // Room for n entries.
    void Reserve(qsizetype n);
    // Replaces every entry with those encoded in `bytes`. On damaged or
    // foreign bytes (an empty array among them) returns false with the reason
    // in *error and leaves the container as it was.
    bool SetContents(const QByteArray &bytes, QString *error = nullptr);
    // Reads what can be read of damaged bytes: false (the container as it
    // was) only when they do not start as a container of this layout.
    // Otherwise every entry is replaced by those read before the first
    // damage that hides where the next entry starts; a doubled name or a
    // value no writer makes is skipped and the reading goes on. *damage
    // describes the damage, and is empty when there was none.
    bool SetReadableContents(const QByteArray &bytes, QString *damage = nullptr);
    // SetReadableContents that leaves the byte-array values where they are
    // in `bytes` instead of copying them: the bytes must outlive the
    // container's contents, and nothing else may read them once a value is
    // taken. ReadProperty gives copies of them; TakeProperty gives a copy
    // and hands the whole pages the value took up back to the system (they
    // then read as zeros), so that a document read this way is held once
    // while its box records are taken one by one.
    bool SetReadableContentsInPlace(const QByteArray &bytes, QString *damage = nullptr);
    // The same for a value read from another container: anything that is not
    // a byte array is refused.
    bool SetContents(const QVariant &value, QString *error = nullptr);

    // Nesting helpers: a container stored under `name` as its Contents, and
    // read back from there (false with a reason when the name is absent or
    // its value is not a container).
    bool WriteBag(const QString &name, const PropertyBag &bag);
    bool ReadBag(const QString &name, PropertyBag *bag, QString *error = nullptr) const;

private:
    struct Entry
    {
        QString name;
        QVariant value;
    };
    void Reindex();
    // Encodes every entry into `buf`; with a sink, `buf` only gathers what
    // goes to the sink (byte arrays of more than a gathered piece go on
    // their own) and is handed over as it fills.
    void Encode(QByteArray &buf, ByteSink *sink) const;
    bool Decode(const QByteArray &bytes, QString *error, bool salvage, bool inPlace = false);
    // The value as handed out: a copy of a byte array left in place.
    QVariant Owned(const QVariant &value) const;

    std::vector<Entry> entries_;
    bool inPlace_ = false; // byte arrays may be views into the bytes read
    QHash<QString, qsizetype> index_;  // case-folded name -> position
};

// ---- Reading conversions ---------------------------------------------------
// What users apply to a value read from a container to get the type they
// keep it in. The empty value converts to 0, "" and false; numbers round to
// integers halves to even and must fit the target; any non-zero number is
// true (true itself is -1 as a number); text that spells a number converts
// to it (and "True"/"False" to truth values). Everything else (other text,
// byte arrays, the empty object) gives nothing, with the reason in *error.
std::optional<qint16> ToInt16(const QVariant &value, QString *error = nullptr);
std::optional<qint32> ToInt32(const QVariant &value, QString *error = nullptr);
std::optional<quint8> ToByte(const QVariant &value, QString *error = nullptr);
std::optional<float> ToSingle(const QVariant &value, QString *error = nullptr);
std::optional<double> ToDouble(const QVariant &value, QString *error = nullptr);
std::optional<bool> ToBool(const QVariant &value, QString *error = nullptr);
std::optional<QString> ToText(const QVariant &value, QString *error = nullptr);
// Only a byte array converts to a byte array.
std::optional<QByteArray> ToBytes(const QVariant &value, QString *error = nullptr);

}  // namespace rf

Q_DECLARE_METATYPE(rf::PropertyBag)
Q_DECLARE_METATYPE(rf::ByteChain)
