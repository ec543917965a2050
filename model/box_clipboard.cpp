/*
 * Copies the selected boxes to the system clipboard and pastes them back as new boxes. On the way
 * out, Copiar gathers one record per selected box, BoxRecordIo packs them into a container, and
 * SetClipboardData stores that as a tagged block under a registered format name. Pegar goes the
 * other way: GetClipboardData unwraps the block, ReadBoxCopy checks the container, and the records
 * are applied to fresh boxes. Both directions share one static table of format names. Failures are
 * reported by return value, some of them with details in an optional ClipboardError.
 */
#include "model/box_clipboard.h"

#include "model/document_convert.h"
#include "model/interaction.h"
#include "platform/rounding.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace rf {

BoxRecordIo::~BoxRecordIo() = default;

namespace modClipBoard {

namespace {

// Day zero of an OLE date, a double whose whole part counts days and whose fraction is the time of
// day.
const QDate kOleEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// Throws nothing; with a null error the details are dropped and the caller's return value alone
// tells of the failure.
void Raise(ClipboardError *error, const char *procedure, const QString &reason)
{
    if (!error) return;
    error->Number = kErrorNumber;
    error->Source = QStringLiteral("modClipBoard::%1()").arg(QLatin1String(procedure));
    error->Description = error->Source + QStringLiteral(" - ") + reason;
}

// Fixes the byte order of the block, so it reads the same whatever the machine's own order is.
template <typename T>
QByteArray LittleEndian(T v)
{
    QByteArray out(int(sizeof(T)), '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// Six in the morning two days after the epoch gives 2.25, and the same hour two days before it
// gives -2.25.
double ToOleDate(const QDateTime &dt)
{
    const qint64 days = kOleEpoch.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the time of day still counts away from zero.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QVariant FromOleDate(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > 3.0e6) return QVariant(d);  // no calendar date
    // Truncation, not floor, undoes ToOleDate for negative values: -2.25 splits into day -2 and
    // 0.25, where floor would give day -3.
    const double day = std::trunc(d);
    const double frac = std::fabs(d - day);
    const QDate date = kOleEpoch.addDays(qint64(day));
    // A fraction just below 1 can round up to a full day, which is no valid time, so it is held at
    // the last millisecond.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::min(kMsPerDay - 1, std::round(frac * kMsPerDay))));
    return QDateTime(date, time);
}

// Size of the data of a fixed-size kind; 0 for the kinds of any length, -1
// for a code outside the table.
int KindSize(quint16 type)
{
    switch (type) {
    case kByte: return 1;
    case kInteger:
    case kBoolean: return 2;
    case kLong:
    case kSingle: return 4;
    case kDouble:
    case kCurrency:
    case kDate: return 8;
    case kString:
    case kArray:
    case kByteArray: return 0;
    default: return -1;
    }
}

// An id of 0 means that no identifier could be given; SetClipboardData takes it as a failed
// registration.
struct FormatEntry {
    qint32 id = 0;
    QString name;
};

// Registered names, keyed by their lower-case form, for the whole run.
QHash<QString, FormatEntry> &Formats()
{
    static QHash<QString, FormatEntry> formats;
    return formats;
}

// Finds or adds a name regardless of case; the spelling registered first is kept, so "Box"
// followed by "BOX" yields "!Box" both times. The reference points into the hash, and a later
// insertion may move the entry, so callers copy the field they need at once.
FormatEntry &Register(const QString &name)
{
    const QString key = QLatin1Char('!') + name;
    auto &formats = Formats();
    auto it = formats.find(key.toLower());
    if (it == formats.end()) {
        // Private identifiers run from 0xC000 to 0xFFFF; past that none is
        // given (0), as the system would refuse.
        const qint32 next = 0xC000 + qint32(formats.size());
        it = formats.insert(key.toLower(), FormatEntry{next <= 0xFFFF ? next : 0, key});
    }
    return it.value();
}

// Gives null when the application object is missing or has no GUI, which lets callers fail quietly
// instead of asking Qt for a clipboard that cannot exist.
QClipboard *Clipboard()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

}  // namespace

// Builds a block of a 2-byte kind, a 4-byte data length and the data, all little-endian. The
// variant's exact type picks the kind, with no conversion between types: an Int of 5 becomes
// kLong, length 4 and bytes 05 00 00 00, ten bytes in all, while a type without a case here is
// refused.
std::optional<QByteArray> EncodeBlock(const QVariant &value, ClipboardError *error)
{
    quint16 type = 0;
    QByteArray data;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        type = kByteArray;
        data = value.toByteArray();
        break;
    case QMetaType::QString: {
        type = kString;
        const QString s = value.toString();
        // Two bytes per UTF-16 unit and no terminator, so "ab" takes 4 bytes.
        data.resize(s.size() * 2);
        for (qsizetype i = 0; i < s.size(); ++i) qToLittleEndian(s[i].unicode(), data.data() + 2 * i);
        break;
    }
    case QMetaType::Bool:
        type = kBoolean;
        data = LittleEndian<quint16>(value.toBool() ? 0xFFFF : 0);
        break;
    case QMetaType::UChar:
        type = kByte;
        data = QByteArray(1, char(value.value<uchar>()));
        break;
    case QMetaType::Short:
        type = kInteger;
        data = LittleEndian<qint16>(value.value<short>());
        break;
    case QMetaType::Int:
        type = kLong;
        data = LittleEndian<qint32>(value.toInt());
        break;
    case QMetaType::Float: {
        type = kSingle;
        const float f = value.toFloat();
        quint32 bits;
        // Copies the bit pattern into an integer, so that the byte order can be set without
        // converting the number.
        std::memcpy(&bits, &f, 4);
        data = LittleEndian<quint32>(bits);
        break;
    }
    case QMetaType::Double: {
        type = kDouble;
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        data = LittleEndian<quint64>(bits);
        break;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        type = kDate;
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        const double d = ToOleDate(dt);
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        data = LittleEndian<quint64>(bits);
        break;
    }
    default:
        Raise(error, "SetClipboardData", QStringLiteral("Unsupported Data Type"));
        return std::nullopt;
    }
    // Leaves room for the six header bytes, so the whole block still fits a signed 32-bit size.
    if (data.size() > std::numeric_limits<qint32>::max() - 6) {
        Raise(error, "SetClipboardData", QStringLiteral("Failed to allocate memory in the clipboard"));
        return std::nullopt;
    }
    QByteArray block;
    block.reserve(6 + data.size());
    block += LittleEndian<quint16>(type);
    block += LittleEndian<qint32>(qint32(data.size()));
    block += data;
    return block;
}

// Checks the header before it touches the data, and writes value and count only when the result is
// Ok. Strings and arrays come back as raw bytes, so a QString that went through EncodeBlock
// returns as a QByteArray of UTF-16 data.
BlockStatus DecodeBlock(const QByteArray &block, QVariant *value, qint32 *count)
{
    if (block.size() < 6) return BlockStatus::NotOurFormat;
    const auto *p = reinterpret_cast<const uchar *>(block.constData());
    const quint16 type = qFromLittleEndian<quint16>(p);
    const qint32 length = qFromLittleEndian<qint32>(p + 2);
    // The announced length may be smaller than what follows the header, in which case the extra
    // bytes are ignored; a larger one would read past the block.
    if (length < 0 || qint64(length) > qint64(block.size()) - 6) return BlockStatus::NotOurFormat;
    const int size = KindSize(type);
    if (size < 0) return BlockStatus::Unsupported;
    // Protects the fixed-width reads below; kinds of any length have size 0 and pass.
    if (length < size) return BlockStatus::NotOurFormat;
    const uchar *d = p + 6;

    QVariant v;
    switch (type) {
    case kString:
    case kArray:
    case kByteArray: v = QByteArray(reinterpret_cast<const char *>(d), length); break;
    case kByte: v = QVariant::fromValue(uchar(d[0])); break;
    case kInteger: v = QVariant::fromValue(short(qFromLittleEndian<qint16>(d))); break;
    case kLong: v = QVariant::fromValue(qint32(qFromLittleEndian<qint32>(d))); break;
    case kBoolean: v = qFromLittleEndian<quint16>(d) != 0; break;
    case kSingle: {
        const quint32 bits = qFromLittleEndian<quint32>(d);
        float f;
        std::memcpy(&f, &bits, 4);
        v = f;
        break;
    }
    case kDouble:
    case kDate: {
        const quint64 bits = qFromLittleEndian<quint64>(d);
        double x;
        std::memcpy(&x, &bits, 8);
        v = type == kDate ? FromOleDate(x) : QVariant(x);
        break;
    }
    // Currency is a 64-bit integer in ten-thousandths: 12345 stands for 1.2345.
    case kCurrency: v = double(qFromLittleEndian<qint64>(d)) / 10000.0; break;
    default: return BlockStatus::Unsupported;
    }
    if (value) *value = v;
    // A fixed-size kind reports its own size even if the block announced more data.
    if (count) *count = size == 0 ? length : size;
    return BlockStatus::Ok;
}

qint32 ClipboardFormatId(const QString &name)
{
    return Register(name).id;
}

QString ClipboardFormatName(const QString &name)
{
    return Register(name).name;
}

bool SetClipboardData(const QString &name, const QVariant &value, ClipboardError *error)
{
    if (ClipboardFormatId(name) == 0) {
        Raise(error, "SetClipboardData", QStringLiteral("Failed to register data type"));
        return false;
    }
    // Encoded before the clipboard is touched, so an unsupported value leaves its contents alone.
    const auto block = EncodeBlock(value, error);
    if (!block) return false;
    QClipboard *cb = Clipboard();
    if (!cb) {
        Raise(error, "SetClipboardData", QStringLiteral("Failed to open the clipboard"));
        return false;
    }
    const QString format = ClipboardFormatName(name);
    // The block joins what is there: every other format is carried over.
    auto *data = new QMimeData;
    // setMimeData replaces the entire contents, hence the copying. Images and colours go through
    // their own setters, and the loop then skips their format names.
    if (const QMimeData *old = cb->mimeData()) {
        if (old->hasImage()) data->setImageData(old->imageData());
        if (old->hasColor()) data->setColorData(old->colorData());
        const QString qtImage = QStringLiteral("application/x-qt-image");
        for (const QString &f : old->formats()) {
            // An older block under this name is left out whatever its case, so that it cannot
            // stand beside the new one.
            if (f.compare(format, Qt::CaseInsensitive) == 0 || f == qtImage) continue;
            if (f.startsWith(QLatin1String("application/x-color"))) continue;
            data->setData(f, old->data(f));
        }
    }
    data->setData(format, *block);
    // The clipboard takes ownership of data, so it is not deleted here.
    cb->setMimeData(data);
    return true;
}

// Returns the byte count, or 0 when there is no clipboard, no such format or no usable block. Only
// an unsupported kind fills in error. An empty string or array also counts 0 although value is
// set, so the count alone does not tell success from failure.
qint32 GetClipboardData(const QString &name, QVariant *value, ClipboardError *error)
{
    QClipboard *cb = Clipboard();
    if (!cb) return 0;
    const QMimeData *data = cb->mimeData();
    if (!data) return 0;
    const QString format = ClipboardFormatName(name);
    // The clipboard may spell the format in another case than we registered.
    QString present;
    for (const QString &f : data->formats())
        if (f.compare(format, Qt::CaseInsensitive) == 0) present = f;
    if (present.isEmpty()) return 0;
    QVariant v;
    qint32 count = 0;
    switch (DecodeBlock(data->data(present), &v, &count)) {
    case BlockStatus::Ok:
        if (value) *value = v;
        return count;
    case BlockStatus::NotOurFormat:
        return 0;
    case BlockStatus::Unsupported:
        Raise(error, "GetClipboardData", QStringLiteral("Unsupported Data Type"));
        return 0;
    }
    return 0;
}

}  // namespace modClipBoard

// ------------------------------------------------------------- boxes

QByteArray BuildBoxCopy(const Document &doc, BoxRecordIo &io)
{
    QList<NamedValue> values;
    // Holds the first place until the number of boxes is known; it is filled in after the loop.
    values.append({QStringLiteral("count"), QVariant()});
    qint16 k = 0;
    // The count is stored as a 16-bit number, so copying stops at 32767 boxes.
    for (int i = 0; i < doc.Count() && k < std::numeric_limits<qint16>::max(); ++i) {
        if (doc.Box(i).BorderStyle != 1) continue;
        // Names follow the running number, not the document index: selected boxes 2 and 5 become
        // box0 and box1.
        values.append({QStringLiteral("box") + QString::number(k), io.CopyProp(doc, i)});
        ++k;
    }
    values[0].value = QVariant::fromValue(k);
    return io.WriteContainer(values);
}

// Accepts all or nothing: a missing or negative count, or one record that is absent or not a byte
// array, rejects the whole container.
std::optional<QList<QByteArray>> ReadBoxCopy(const QByteArray &container, BoxRecordIo &io)
{
    const auto values = io.ReadContainer(container);
    if (!values) return std::nullopt;
    QHash<QString, QVariant> byName;
    // Lower-casing makes the lookup indifferent to case; of two equal names the later one wins.
    for (const NamedValue &v : *values) byName.insert(v.name.toLower(), v.value);

    const auto countIt = byName.constFind(QStringLiteral("count"));
    if (countIt == byName.constEnd() || !VarIsNumber(*countIt)) return std::nullopt;
    const auto count = VarToInt16(*countIt);
    if (!count || *count < 0) return std::nullopt;

    QList<QByteArray> records;
    records.reserve(*count);
    for (int k = 0; k < *count; ++k) {
        const auto it = byName.constFind(QStringLiteral("box") + QString::number(k));
        if (it == byName.constEnd() || it->typeId() != QMetaType::QByteArray) return std::nullopt;
        records.append(it->toByteArray());
    }
    return records;
}

// With nothing selected, a container with count 0 is still written.
bool Copiar(const Document &doc, BoxRecordIo &io, ClipboardError *error)
{
    return modClipBoard::SetClipboardData(QString::fromLatin1(kBoxFormat), BuildBoxCopy(doc, io), error);
}

// An empty optional means that nothing usable was found and the document is untouched. An empty
// list means a valid copy of no boxes, after which the selection has still been cleared and the
// page redrawn.
std::optional<QList<int>> Pegar(Document &doc, EditingHost &host, BoxRecordIo &io, ClipboardError *error)
{
    QVariant value;
    modClipBoard::GetClipboardData(QString::fromLatin1(kBoxFormat), &value, error);
    // The type test stands in for the ignored count: value stays invalid when reading fails.
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    const auto records = ReadBoxCopy(value.toByteArray(), io);
    if (!records) return std::nullopt;

    QList<int> pasted;
    {
        // The redraw below paints every box again: the boxes changed here
        // (every box, as the selection is cleared) leave the page and their
        // faces to it.
        const Document::RedrawFollows redrawFollows(doc);
        doc.QuitarSele();
        pasted.reserve(records->size());
        for (const QByteArray &record : *records) {
            const int n = NuevoCuadro(doc, host, kNewBoxNoRedraw);
            io.ApplyBoxProp(doc, n, record);  // a record that fails leaves the new box as it was
            BoxData &b = doc.MutableBox(n);
            // Shifted after the record is applied, since the record may bring its own position;
            // the offset keeps a copy from lying exactly on its original.
            b.Left += 240;
            b.Top += 240;
            b.BorderStyle = 1;
            doc.NotifyBoxReplaced(n);
            pasted.append(n);
        }
        // Pasted beside boxes at the largest page's edge, the pasted group
        // (the selection) stops there, as a drag stops it.
        KeepSelectedWithinLargestPage(doc, GroupEdges{});
    }
    // Stands outside the block, so redrawFollows has ended by the time the redraw is asked for.
    host.RedibujarTodo(kRedrawOrdinary);
    return pasted;
}

}  // namespace rf
