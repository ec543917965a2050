#include "docfile/document_file.h"

#include "docfile/undo_pictures.h"
#include "platform/whole_file.h"

#include "model/settings.h"
#include "model/idioma.h"
#include "model/write_failure_text.h"
#include "docfile/box_record.h"
#include "docfile/legacy_text.h"
#include "export/flatten.h"
#include "platform/byte_buffers.h"
#include "platform/message_service.h"
#include "platform/rounding.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace rf {

QString ProgramVersionText()
{
    return ProgramVersionParts().join(QLatin1Char(':'));
}

// ---------------------------------------------------------------- whole files

QByteArray ReadFile(const QString &FileName, QString *error)
{
    if (FileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name.");
        return {};
    }
    // Only regular files of a sane size are read: a device (/dev/zero) or a
    // pipe would never end, a huge file would end the program on memory.
    const QFileInfo info(FileName);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QStringLiteral("Not a regular file.");
        return {};
    }
    if (info.size() > kMaxWholeFileBytes) {
        if (error)
            *error = QStringLiteral("The file is larger than %1 MB.").arg(kMaxWholeFileBytes / (1024 * 1024));
        return {};
    }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    // Read at the size the file has (asking for the whole limit at once
    // would set aside that much memory on every read). A file that grew
    // since it was looked at is read on, cut off at the limit + 1, which is
    // refused below.
    const qint64 expected = std::min<qint64>(f.size(), kMaxWholeFileBytes);
    QByteArray all = f.read(expected + 1);
    if (all.size() > expected && f.error() == QFileDevice::NoError)
        all += f.read(kMaxWholeFileBytes + 1 - all.size());
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return {};
    }
    if (all.size() > kMaxWholeFileBytes) {
        if (error)
            *error = QStringLiteral("The file is larger than %1 MB.").arg(kMaxWholeFileBytes / (1024 * 1024));
        return {};
    }
    return all;
}

bool SaveFile(const QString &FileName, const QByteArray &byteArray, QString *error)
{
    QString name = FileName;
    while (name.contains(QLatin1String("\\\\")))
        name.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return WriteWholeFileTold(name, byteArray, error);
}

QByteArray FirstLine(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    return cr < 0 ? bytes : bytes.left(cr);
}

bool IsBinary(const QString &FileName)
{
    if (!FileName.endsWith(QLatin1String("qzm"), Qt::CaseSensitive))
        return false;
    if (!QFileInfo(FileName).isFile())
        return false;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The magic stands at the very start of every document this program
    // writes; a first line is looked at up to 64 KiB.
    const QByteArray head = f.read(64 * 1024);
    if (head.isEmpty())
        return false;
    return FirstLine(head).contains(kDiagramMagic);
}

// ---------------------------------------------------------------- writing

namespace {

// The background picture's bytes, only when the path names a regular file
// of at most kMaxBackgroundBytes that decodes as a picture; empty otherwise.
// Every undo snapshot asks again, so the answer for a file (its bytes
// included) is kept while its size and time on disk stay the same: an
// unchanged file is neither read nor decoded again.
QByteArray BackgroundBytes(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxBackgroundBytes)
        return {};
    struct Known
    {
        qint64 size;
        QDateTime modified;
        QByteArray bytes; // empty when the file is no picture
    };
    static QHash<QString, Known> known;
    const QString key = info.absoluteFilePath();
    const QDateTime modified = info.lastModified();
    const auto it = known.constFind(key);
    if (it != known.constEnd() && it->size == info.size() && it->modified == modified)
        return it->bytes;
    QByteArray bytes = ReadFile(path);
    if (bytes.isEmpty() || bytes.size() > kMaxBackgroundBytes)
        return {};
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const bool picture = reader.canRead() && !reader.read().isNull();
    buf.close();
    if (!picture)
        bytes.clear();
    if (known.size() > 16)
        known.clear();
    known.insert(key, {info.size(), modified, bytes});
    return bytes;
}

}  // namespace

namespace {

// What a box record is made from: every member CopyProp reads (without the
// selection). Pictures are compared by their shared bytes first; given
// `pictureSize` (a record whose picture bytes are a piece of their own, put
// in at each use, so that only their length is part of the rest) by `b`'s
// length alone.
bool SameRecordSource(const BoxData &a, const BoxData &b, qsizetype pictureSize = -1)
{
    const bool samePicture =
        pictureSize >= 0 ? b.PicArray.size() == pictureSize : SameBytes(a.PicArray, b.PicArray);
    return a.AutoSize == b.AutoSize && a.Alignment == b.Alignment && a.BackColor == b.BackColor
           && a.ForeColor == b.ForeColor && a.Height == b.Height && a.Width == b.Width && a.Top == b.Top
           && a.Left == b.Left && a.BackStyle == b.BackStyle && a.Visible == b.Visible && a.Enabled == b.Enabled
           && a.FontSize == b.FontSize && a.FontBold == b.FontBold && a.FontItalic == b.FontItalic
           && a.FontUnderline == b.FontUnderline && a.FontStrikethru == b.FontStrikethru && a.Margin == b.Margin
           && a.TRANSPARENT == b.TRANSPARENT && a.Shape == b.Shape && a.LinkType == b.LinkType
           && a.UsePicture == b.UsePicture && a.FontName == b.FontName && a.Caption == b.Caption
           && a.Tag == b.Tag && a.ToolTipText == b.ToolTipText && a.Hyperlink == b.Hyperlink
           && a.PictureName == b.PictureName && a.Storage == b.Storage && samePicture;
}

// A box record gathered from its encoding: the box's picture bytes, handed
// over whole, are kept as the box's own (shared); the rest is copied.
class RecordPieces final : public ByteSink
{
public:
    explicit RecordPieces(const QByteArray &picture) : m_picture(picture) {}
    using ByteSink::Append;
    void Append(const char *data, qsizetype size) override
    {
        if (size > 0 && data == m_picture.constData() && size == m_picture.size()) {
            EndRun();
            m_chain.pieces.push_back(m_picture);
            return;
        }
        m_run.append(data, size);
    }
    ByteChain Take()
    {
        EndRun();
        return std::move(m_chain);
    }

private:
    void EndRun()
    {
        if (m_run.isEmpty())
            return;
        m_run.squeeze();
        m_chain.pieces.push_back(std::move(m_run));
        m_run = QByteArray();
    }

    const QByteArray &m_picture;
    QByteArray m_run;
    ByteChain m_chain;
};

// The record of the box last written at each index, with what it was made
// from: a box that has not changed since is not encoded again. The record
// is a function of those members alone, so a kept one is always right.
// Picture bytes that are a piece of their own are not kept: the slot is
// left empty and the box's bytes put in at each use, so that a kept record
// holds no picture alive (a document closed or a picture replaced since).
struct KeptRecord
{
    BoxData source;  // its picture only when small enough to be gathered
    ByteChain record;
    int pictureSlot = -1;  // the piece the box's picture goes into
    qsizetype pictureSize = -1;  // that picture's length
};

ByteChain RecordOf(const BoxData &box, int index)
{
    thread_local std::vector<KeptRecord> kept;
    if (size_t(index) >= kept.size())
        kept.resize(size_t(index) + 1);
    KeptRecord &k = kept[size_t(index)];
    if (k.record.pieces.empty() || !SameRecordSource(k.source, box, k.pictureSize)) {
        RecordPieces pieces(box.PicArray);
        BoxRecordBag(box, false).WriteContents(pieces);
        k.record = pieces.Take();
        k.source = box;
        k.pictureSlot = -1;
        k.pictureSize = -1;
        for (size_t i = 0; i < k.record.pieces.size(); ++i) {
            if (!box.PicArray.isEmpty() && k.record.pieces[i].constData() == box.PicArray.constData()) {
                k.pictureSlot = int(i);
                k.record.pieces[i] = QByteArray();
                k.source.PicArray = QByteArray();
                k.pictureSize = box.PicArray.size();
                break;
            }
        }
    }
    if (k.pictureSlot < 0)
        return k.record;
    ByteChain record = k.record;
    record.pieces[size_t(k.pictureSlot)] = box.PicArray;
    return record;
}

}  // namespace

namespace {

// A setting as a document file holds it: a NumeroVariable as held (empty
// stays empty), every other type as itself.
template <typename T>
QVariant StoredValue(const T &v)
{
    return QVariant::fromValue<T>(v);
}
QVariant StoredValue(const NumeroVariable &v) { return v.AsHeld(); }

// `background` null: the picture is read from the path now.
template <typename T>
void WriteSetting(PropertyBag &, docset::NotStoredT, const T &, const QByteArray *)
{
}
template <typename T, typename D>
void WriteSetting(PropertyBag &b, const docset::FileSpec<D> &file, const T &value, const QByteArray *background)
{
    b.WriteProperty(QLatin1String(file.key), StoredValue(value));
    if constexpr (std::is_same_v<T, QString>) {
        if (file.pictureKey && !value.isEmpty()) {
            // Only a picture is copied into the document: a path that names
            // a missing file or any other kind of file writes nothing.
            const QByteArray picture = background ? *background : BackgroundBytes(value);
            if (!picture.isEmpty())
                b.WriteProperty(QLatin1String(file.pictureKey), picture);
        }
    }
}

// The container of `doc` with the settings `s` stored; `background` as
// WriteSetting takes it.
bool BagOf(const Document &doc, const DocumentSettings &s, const QByteArray *background, const QByteArray *thumb,
           PropertyBag *bag, QString *error, bool boxRecords = true)
{
    if (doc.ListCount() - 1 > std::numeric_limits<qint16>::max()
        || doc.UBound() > std::numeric_limits<qint16>::max()) {
        if (error)
            *error = QStringLiteral("The diagram has more boxes or links than a document can hold.");
        return false;
    }
    PropertyBag &b = *bag;
    b.Clear();
    auto w = [&b](const char *key, const QVariant &v) { b.WriteProperty(QLatin1String(key), v); };
    auto i16 = [](int v) { return QVariant::fromValue<qint16>(qint16(v)); };

    w("ramifloxia", QString::fromLatin1(kDiagramMagic));
    w("qzmversion", ProgramVersionText());
    w("thumb", thumb ? QVariant(*thumb) : PropertyBag::EmptyObject());
    w("contwidth", QVariant::fromValue<float>(doc.ContWidth()));
    w("contheight", QVariant::fromValue<float>(doc.ContHeight()));
    {
        // The settings, in the table's order.
        using namespace docset;
#define RF_SETTING(type, name, reset, file, text, byname) WriteSetting(b, file, s.name, background);
#include "model/document_settings.def"
#undef RF_SETTING
    }

    b.Reserve(b.Count() + 2 + doc.ListCount() + doc.Count());
    w("bindcount", i16(doc.ListCount() - 1));
    for (int i = 0; i < doc.ListCount(); ++i)
        b.WriteProperty(QLatin1String("bind") + QString::number(i), doc.lista().at(i));
    w("boxcount", i16(doc.UBound()));
    for (int i = 0; boxRecords && i <= doc.UBound(); ++i)
        b.WriteProperty(QLatin1String("box") + QString::number(i), QVariant::fromValue(RecordOf(doc.Box(i), i)));
    return true;
}

}  // namespace

bool DiagramBag(const Document &doc, const QByteArray *thumb, PropertyBag *bag, QString *error)
{
    return BagOf(doc, ScopedFlattenSettings::StoredSettings(doc), nullptr, thumb, bag, error);
}

namespace {

// The magic line and the frame of contents of `contentsSize` bytes.
void WriteFrameHead(qsizetype contentsSize, ByteSink &out)
{
    char head[sizeof kDiagramMagic - 1 + 2 + 4];
    char *p = std::copy_n(kDiagramMagic, sizeof kDiagramMagic - 1, head);
    *p++ = '\r';
    *p++ = '\n';
    const quint32 n = quint32(contentsSize);
    for (int i = 0; i < 4; ++i)
        *p++ = char((n >> (8 * i)) & 0xFF);
    out.Append(head, qsizetype(sizeof head));
}

// The magic line, the frame and the container, handed to `out`.
void WriteFramed(const PropertyBag &bag, qsizetype contentsSize, ByteSink &out)
{
    WriteFrameHead(contentsSize, out);
    bag.WriteContents(out);
}

}  // namespace

QByteArray FrameDiagram(const PropertyBag &bag)
{
    // The container is encoded straight after the frame, not copied there.
    const qsizetype size = bag.ContentsSize();
    QByteArray out;
    out.reserve(size + 32);
    ByteArraySink sink(out);
    WriteFramed(bag, size, sink);
    return out;
}

QByteArray DiagramFileBytes(const Document &doc, const QByteArray *thumb, QString *error)
{
    PropertyBag bag;
    if (!DiagramBag(doc, thumb, &bag, error))
        return {};
    return FrameDiagram(bag);
}

DiagramSource TakeDiagramSource(const Document &doc)
{
    DiagramSource source{doc, {}};
    const DocumentSettings &stored = ScopedFlattenSettings::StoredSettings(doc);
    static_cast<DocumentSettings &>(source.doc) = stored;
    if (!stored.ImgFondoRuta.isEmpty())
        source.background = BackgroundBytes(stored.ImgFondoRuta);
    return source;
}

QByteArray DiagramFileBytes(const DiagramSource &source, const QByteArray *thumb, QString *error)
{
    PropertyBag bag;
    if (!BagOf(source.doc, source.doc, &source.background, thumb, &bag, error))
        return {};
    return FrameDiagram(bag);
}

bool DiagramBagWithoutBoxes(const DiagramSource &source, PropertyBag *bag, QString *error)
{
    return BagOf(source.doc, source.doc, &source.background, nullptr, bag, error, false);
}

QByteArray BoxRecordBytes(const BoxData &box)
{
    return BoxRecordBag(box, false).Contents();
}

QByteArray FrameDiagramContents(const QByteArray &contents)
{
    QByteArray out;
    out.reserve(contents.size() + qsizetype(sizeof kDiagramMagic) + 6);
    ByteArraySink sink(out);
    WriteFrameHead(contents.size(), sink);
    sink.Append(contents);
    return out;
}

bool WriteDiagramFile(const DiagramSource &source, const QByteArray *thumb, ByteSink &out, QString *error)
{
    PropertyBag bag;
    if (!BagOf(source.doc, source.doc, &source.background, thumb, &bag, error))
        return false;
    WriteFramed(bag, bag.ContentsSize(), out);
    return true;
}

namespace {

int ThumbnailQuality()
{
    const QString t = ::GS(QStringLiteral("advanced"), QStringLiteral("thqual"), QString()).toString();
    if (const auto v = ToInt32(t.trimmed()))
        return *v;
    return 75;
}

}  // namespace

bool GuardarEsquema(const Document &doc, const QString &FileName, bool SaveThumb,
                    const ThumbnailSource &thumbnail, QString *error)
{
    QByteArray thumb;
    bool haveThumb = false;
    if (SaveThumb && thumbnail) {
        thumb = thumbnail(ThumbnailQuality());
        haveThumb = !thumb.isEmpty();
    }
    const QByteArray bytes = DiagramFileBytes(doc, haveThumb ? &thumb : nullptr, error);
    if (bytes.isEmpty())
        return false;
    return SaveFile(FileName, bytes, error);
}

// ---------------------------------------------------------------- reading

namespace {

// The magic line and the frame: false with the reason when they are not
// there; otherwise the framed bytes (all that is there when the file is
// shorter than its frame says, *cut then true). The framed bytes are not
// copied: they are a view into `fileBytes`, valid while it is, and nothing
// that reads them keeps them (a container copies out each value it reads).
// A document's content is nearly all of its file, and copying it cost as
// much as reading the file again.
bool FramedBytes(const QByteArray &fileBytes, QByteArray *framed, bool *cut, QString *error)
{
    const qsizetype cr = fileBytes.indexOf('\r');
    const QByteArray first = cr < 0 ? fileBytes : fileBytes.left(cr);
    if (!first.contains(kDiagramMagic)) {
        if (error)
            *error = QStringLiteral("The first line holds no document mark.");
        return false;
    }
    if (cr < 0) {
        if (error)
            *error = QStringLiteral("The file ends after its first line.");
        return false;
    }
    qsizetype pos = cr + 1;
    if (pos < fileBytes.size() && fileBytes.at(pos) == '\n')
        ++pos;
    if (fileBytes.size() - pos < 4) {
        if (error)
            *error = QStringLiteral("The file ends before the length of its content.");
        return false;
    }
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n |= quint32(quint8(fileBytes.at(pos + i))) << (8 * i);
    pos += 4;
    *cut = qint64(n) > qint64(fileBytes.size() - pos);
    if (*cut && error)
        *error = QStringLiteral("The file is shorter than the content it announces.");
    const qsizetype size = std::min<qint64>(qint64(n), fileBytes.size() - pos);
    *framed = QByteArray::fromRawData(fileBytes.constData() + pos, size);
    return true;
}

}  // namespace

bool ReadDiagramContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *error)
{
    QByteArray framed;
    bool cut = false;
    if (!FramedBytes(fileBytes, &framed, &cut, error) || cut)
        return false;
    return bag->SetContents(framed, error);
}

namespace {

// ReadReadableContainer; `inPlace`: the container's byte arrays are left in
// `fileBytes` (PropertyBag::SetReadableContentsInPlace).
bool ReadContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *damage, QString *error, bool inPlace)
{
    if (damage)
        damage->clear();
    QByteArray framed;
    bool cut = false;
    QString why;
    if (!FramedBytes(fileBytes, &framed, &cut, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QString inner;
    if (!(inPlace ? bag->SetReadableContentsInPlace(framed, &inner) : bag->SetReadableContents(framed, &inner))) {
        if (error)
            *error = cut ? why : inner;
        return false;
    }
    if (damage)
        *damage = !inner.isEmpty() ? inner : cut ? why : QString();
    return true;
}

}  // namespace

bool ReadReadableContainer(const QByteArray &fileBytes, PropertyBag *bag, QString *damage, QString *error)
{
    return ReadContainer(fileBytes, bag, damage, error, false);
}

namespace {

// Reads one setting: a missing key gives `def`; a value that does not
// convert leaves the setting as it was and is named in the skipped list.
class SettingReader
{
public:
    SettingReader(const PropertyBag &bag, QStringList *skipped) : m_bag(bag), m_skipped(skipped) {}

    template <typename T, typename Conv>
    bool Read(const char *key, T *field, const T &def, Conv conv)
    {
        const QString name = QLatin1String(key);
        if (!m_bag.Contains(name)) {
            *field = def;
            return true;
        }
        const auto v = conv(m_bag.ReadProperty(name), nullptr);
        if (!v) {
            Skip(name);
            return false;
        }
        *field = T(*v);
        return true;
    }

    void Double(const char *key, double *field, double def = 0)
    {
        Read(key, field, def, [](const QVariant &v, QString *e) -> std::optional<double> {
            const auto d = ToDouble(v, e);
            if (d && !std::isfinite(*d))
                return std::nullopt;
            return d;
        });
    }
    // A setting held as it was stored: missing or stored empty, it is empty.
    void Variable(const char *key, NumeroVariable *field)
    {
        const QString name = QLatin1String(key);
        if (!m_bag.Contains(name) || m_bag.ReadProperty(name).metaType().id() == QMetaType::UnknownType) {
            field->Clear();
            return;
        }
        double d = 0;
        if (Read(key, &d, 0.0, [](const QVariant &v, QString *e) -> std::optional<double> {
                const auto n = ToDouble(v, e);
                if (n && !std::isfinite(*n))
                    return std::nullopt;
                return n;
            }))
            *field = d;
    }
    void Bool(const char *key, bool *field, bool def = false) { Read(key, field, def, &ToBool); }
    void Int32(const char *key, qint32 *field, qint32 def) { Read(key, field, def, &ToInt32); }
    void Int16(const char *key, qint16 *field, qint16 def) { Read(key, field, def, &ToInt16); }
    void Byte(const char *key, quint8 *field, quint8 def) { Read(key, field, def, &ToByte); }

    void Skip(const QString &name) { m_skipped->append(name); }

    // One setting of the table: read as its type reads, a missing key
    // giving the table's value.
    template <typename T>
    void Setting(docset::NotStoredT, T *)
    {
    }
    template <typename T, typename D>
    void Setting(const docset::FileSpec<D> &file, T *field)
    {
        if constexpr (std::is_same_v<T, NumeroVariable>) {
            Variable(file.key, field);
        } else {
            T def;
            if constexpr (std::is_invocable_r_v<T, D, const T &>)
                def = file.ifMissing(*field);
            else
                def = T(file.ifMissing);
            if constexpr (std::is_same_v<T, double>)
                Double(file.key, field, def);
            else if constexpr (std::is_same_v<T, bool>)
                Bool(file.key, field, def);
            else if constexpr (std::is_same_v<T, qint32>)
                Int32(file.key, field, def);
            else if constexpr (std::is_same_v<T, qint16>)
                Int16(file.key, field, def);
            else if constexpr (std::is_same_v<T, quint8>)
                Byte(file.key, field, def);
            else if constexpr (std::is_same_v<T, QString>)
                Read(file.key, field, def, &ToText);
            else
                static_assert(sizeof(T) == 0, "a document file stores no value of this type");
        }
    }

private:
    const PropertyBag &m_bag;
    QStringList *m_skipped;
};

// The highest i for which the container holds `prefix` followed by i in
// decimal (no leading zeros, at most 32767); -1 when it holds none.
int HighestIndex(const PropertyBag &bag, const QString &prefix)
{
    int highest = -1;
    for (const QString &name : bag.Names()) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView digits = QStringView(name).mid(prefix.size());
        if (digits.isEmpty() || digits.size() > 5 || (digits.size() > 1 && digits.front() == QLatin1Char('0')))
            continue;
        bool ok = false;
        const int i = digits.toInt(&ok);
        if (ok && i >= 0 && i <= 32767 && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            highest = std::max(highest, i);
    }
    return highest;
}

// The upper bound of a loop over "prefix"i keys: the count key when it is
// there and sound, but never beyond the last key the container holds (the
// keys announced beyond it are named as skipped, "box3-box9"); the last key
// held when the count is missing or damaged (a damaged count is skipped).
int LoopBound(const PropertyBag &bag, const char *countKey, const QString &prefix, QStringList *skipped)
{
    const int highest = HighestIndex(bag, prefix);
    const QString countName = QLatin1String(countKey);
    if (!bag.Contains(countName))
        return highest;
    const auto count = ToInt16(bag.ReadProperty(countName));
    if (!count || *count < -1) {
        skipped->append(countName);
        return highest;
    }
    if (*count > highest) {
        const int from = highest + 1;
        skipped->append(from == *count ? prefix + QString::number(from)
                                       : QStringLiteral("%1%2-%1%3").arg(prefix).arg(from).arg(*count));
        return highest;
    }
    return *count;
}

std::optional<float> PageSide(const QVariant &v, QString *e)
{
    const auto f = ToSingle(v, e);
    if (f && (!std::isfinite(*f) || *f < 0)) {
        if (e)
            *e = QStringLiteral("not a page size");
        return std::nullopt;
    }
    return f;
}

}  // namespace

namespace {

// CargarRBF; with `consume` (the same container as `bag`) each box record
// is taken out of the container as it is read.
bool LoadDiagramBag(const PropertyBag &bag, PropertyBag *consume, Document &target, QString *error,
                    const LoadProgress *progress, QStringList *skipped)
{
    QStringList own;
    QStringList &sk = skipped ? *skipped : own;
    SettingReader r(bag, &sk);
    Document &d = target;

    // 2: the version of the file judges its box records.
    QString version;
    if (r.Read("qzmversion", &version, QString(), &ToText))
        d.VersionActual = version.isEmpty() ? QStringList() : version.split(QLatin1Char(':'));

    // 3: page size; a size that cannot be read leaves the page's.
    float w = d.ContWidth(), h = d.ContHeight();
    r.Read("contwidth", &w, 0.0f, &PageSide);
    r.Read("contheight", &h, 0.0f, &PageSide);

    // 4: the settings.
    {
        using namespace docset;
#define RF_SETTING(type, name, reset, file, text, byname) r.Setting(file, &d.name);
#include "model/document_settings.def"
#undef RF_SETTING
    }

    // 5: links, each that is there and reads as text.
    QStringList links;
    QStringList linkKeys;
    const int lastLink = LoopBound(bag, "bindcount", QStringLiteral("bind"), &sk);
    for (int i = 0; i <= lastLink; ++i) {
        const QString key = QStringLiteral("bind%1").arg(i);
        const auto item = ToText(bag.ReadProperty(key));
        if (!bag.Contains(key) || !item) {
            sk.append(key);
            continue;
        }
        links.append(*item);
        linkKeys.append(key);
    }

    // 6-8: boxes. A record that is missing or cannot be read at all leaves
    // its box as the copy of box 0 it starts as, so the boxes after it and
    // the links keep their numbers; a record read in part names what it
    // lost.
    const int lastBox = LoopBound(bag, "boxcount", QStringLiteral("box"), &sk);
    int applied = 0;
    Document &out = d;
    out.SetContSize(w, h);
    out.ClearLinks();
    out.RemoveAllButBox0();
    if (progress)
        progress->Mostrar(std::max(lastBox, 0));
    for (int i = 0; i <= lastBox; ++i) {
        const QString key = QStringLiteral("box%1").arg(i);
        if (i != 0)
            out.AddBoxFromBox0();
        out.MutableBox(i).LetUpdate = false;
        QStringList partial;
        if (!bag.Contains(key)) {
            sk.append(key);
        } else if (!ApplyBoxProp(out, i, consume ? consume->TakeProperty(key) : bag.ReadProperty(key), false, true,
                                 nullptr, &partial)) {
            sk.append(key);
        } else {
            ++applied;
            // A box read in part is shown, whatever its record lost: every
            // box a document holds is a visible one.
            if (partial.contains(QStringLiteral("visible")))
                out.SetBoxValue(i, BoxProp::Visible, true);
            if (partial.size() > 4)
                partial = partial.mid(0, 4) << QStringLiteral("...");
            if (!partial.isEmpty())
                sk.append(QStringLiteral("%1 (%2)").arg(key, partial.join(QStringLiteral(", "))));
        }
        out.MutableBox(i).LetUpdate = true;
        if (progress)
            progress->Posicion(i);
    }
    if (progress)
        progress->Ocultar();
    if (applied == 0) {
        if (error)
            *error = QStringLiteral("No box of the diagram could be read.");
        return false;
    }

    // Links that name a box the file does not hold are dropped, and named.
    for (int i = 0; i < links.size(); ++i) {
        int p = -1, c = -1;
        if (!Document::ParseLink(links.at(i), &p, &c) || !out.IsValidIndex(p) || !out.IsValidIndex(c))
            sk.append(linkKeys.at(i));
    }
    out.SetLista(links);
    return true;
}

}  // namespace

bool CargarRBF(const PropertyBag &bag, Document &target, QString *error, const LoadProgress *progress,
               QStringList *skipped)
{
    return LoadDiagramBag(bag, nullptr, target, error, progress, skipped);
}

bool CargarRBF(PropertyBag &&bag, Document &target, QString *error, const LoadProgress *progress,
               QStringList *skipped)
{
    return LoadDiagramBag(bag, &bag, target, error, progress, skipped);
}

namespace {

// The picture buffers a diagram holds, by their length.
QMultiHash<qsizetype, QByteArray> PictureBuffers(const Document &doc)
{
    QMultiHash<qsizetype, QByteArray> held;
    for (int i = 0; i <= doc.UBound(); ++i) {
        const QByteArray &p = doc.Box(i).PicArray;
        if (!p.isEmpty())
            held.insert(p.size(), p);
    }
    return held;
}

// `picture` as a buffer of `held` with the same bytes, when there is one.
// The box at the same place is tried first: a diagram read back (an undo
// level) holds its pictures where the open one does.
void ShareHeldBuffer(const QMultiHash<qsizetype, QByteArray> &held, const QByteArray &before, QByteArray &picture)
{
    if (picture.isEmpty())
        return;
    if (SameBytes(before, picture)) {
        picture = before;
        return;
    }
    for (auto it = held.constFind(picture.size()); it != held.cend() && it.key() == picture.size(); ++it) {
        if (SameBytes(*it, picture)) {
            picture = *it;
            return;
        }
    }
}

}  // namespace

void CommitDiagram(Document &doc, const Document &loaded)
{
    // A picture the open diagram holds already keeps its buffer: a diagram
    // read back (an undo level) then holds its pictures once, and what was
    // kept for a buffer (the page's copies of its pictures) serves on.
    const QMultiHash<qsizetype, QByteArray> held = PictureBuffers(doc);
    std::vector<QByteArray> before;
    before.reserve(size_t(doc.UBound() + 1));
    for (int i = 0; i <= doc.UBound(); ++i)
        before.push_back(doc.Box(i).PicArray);
    static_cast<DocumentSettings &>(doc) = static_cast<const DocumentSettings &>(loaded);
    doc.ClearLinks();
    doc.RemoveAllButBox0();
    doc.SetContSize(loaded.ContWidth(), loaded.ContHeight());
    for (int i = 0; i <= loaded.UBound(); ++i) {
        if (i != 0)
            doc.AddBoxFromBox0();
        BoxData b = loaded.Box(i);
        if (!held.isEmpty())
            ShareHeldBuffer(held, size_t(i) < before.size() ? before[size_t(i)] : QByteArray(), b.PicArray);
        b.LetUpdate = false;
        doc.MutableBox(i) = b;
        doc.NotifyBoxReplaced(i);
        doc.SetBoxValue(i, BoxProp::LetUpdate, true);
        doc.UpdateCtl(i);
    }
    doc.SetLista(loaded.lista());
}

namespace {

// The page a loaded diagram asks for, and the one its boxes make it grow
// to, within the program's limits.
bool PageWithinLimits(const Document &d, QString *detail)
{
    double w = d.ContWidth(), h = d.ContHeight();
    for (int i = 0; i <= d.UBound(); ++i) {
        const BoxData &b = d.Box(i);
        w = std::max(w, double(b.Left) + b.Width + 240);
        h = std::max(h, double(b.Top) + b.Height + 240);
    }
    if (PageSizeFits(w, h))
        return true;
    if (detail)
        *detail = QStringLiteral("The page is larger than the program can show.");
    return false;
}

}  // namespace

LoadResult LeerEsquema(const QString &Ruta, const Document &current, Document *out, QString *detail,
                       const LoadProgress *progress, DiagramForm *form, QStringList *skipped)
{
    QStringList own;
    QStringList &sk = skipped ? *skipped : own;
    sk.clear();
    if (Ruta.isEmpty() || !QFile::exists(Ruta)) {
        if (detail)
            *detail = QStringLiteral("The file does not exist.");
        return LoadResult::CannotOpen;
    }
    if (QFileInfo(Ruta).size() > kMaxWholeFileBytes) {
        if (detail)
            *detail = QStringLiteral("The file is larger than %1 MB.").arg(kMaxWholeFileBytes / (1024 * 1024));
        return LoadResult::TooLarge;
    }
    QString why;
    const QByteArray bytes = ReadFile(Ruta, &why);
    if (bytes.isEmpty()) {
        // Refused without opening (a device, a pipe, a file beyond the limit).
        if (!why.isEmpty()) {
            if (detail)
                *detail = why;
            return LoadResult::CannotOpen;
        }
        QFile probe(Ruta);
        if (!probe.open(QIODevice::ReadOnly)) {
            if (detail)
                *detail = why.isEmpty() ? probe.errorString() : why;
            return LoadResult::CannotOpen;
        }
        if (!why.isEmpty()) {
            if (detail)
                *detail = why;
            return LoadResult::CannotOpen;
        }
        if (detail)
            *detail = QStringLiteral("The file is empty.");
        return LoadResult::NotADiagram;
    }
    const QByteArray first = FirstLine(bytes);
    *out = current;
    if (first.contains(kDiagramMagic)) {
        if (form)
            *form = DiagramForm::Binary;
        // The container's byte arrays stay in the file's bytes (which
        // nothing else holds), and each box record leaves them as it is read
        // (CargarRBF of the container used up): a document of pictures is
        // held about once while it is read, in the file's bytes or in its
        // boxes.
        PropertyBag bag;
        QString damage;
        if (!ReadContainer(bytes, &bag, &damage, detail, bytes.isDetached()))
            return LoadResult::Damaged;
        // An undo level's file refers to its box records.
        if (!ResolveLevelRecords(Ruta, bag, detail))
            return LoadResult::Damaged;
        // The stored page size as it stands (the page itself never grows
        // beyond the limits, so it is looked at before it is applied).
        const double storedW = bag.ReadProperty(QStringLiteral("contwidth")).toDouble();
        const double storedH = bag.ReadProperty(QStringLiteral("contheight")).toDouble();
        if (!PageSizeFits(std::max(0.0, storedW), std::max(0.0, storedH))) {
            if (detail)
                *detail = QStringLiteral("The page is larger than the program can show.");
            return LoadResult::TooLarge;
        }
        if (!CargarRBF(std::move(bag), *out, detail, progress, &sk))
            return LoadResult::Damaged;
        // An undo level's file refers to its pictures.
        if (!ResolveLevelPictures(Ruta, *out, detail))
            return LoadResult::Damaged;
        // A container cut short by damage lost whatever followed it.
        if (!damage.isEmpty())
            sk.append(QString());
        return PageWithinLimits(*out, detail) ? LoadResult::Loaded : LoadResult::TooLarge;
    }
    if (!first.startsWith("Ramifloxia")) {
        if (detail)
            *detail = QStringLiteral("The first line is not a document header.");
        return LoadResult::NotADiagram;
    }
    if (!first.startsWith("Ramifloxia2")) {
        if (detail)
            *detail = QStringLiteral("A text document of another version.");
        return LoadResult::OtherVersion;
    }
    if (form)
        *form = DiagramForm::Text;
    if (!LeerTextoEsquema(bytes, *out, detail))
        return LoadResult::Damaged;
    return PageWithinLimits(*out, detail) ? LoadResult::Loaded : LoadResult::TooLarge;
}

void MostrarCargado(Document &doc, std::optional<Document> &loaded, const QString &name, int OptNum,
                    DiagramForm form, const LoadHost &hooks)
{
    // The redraw that shows the new diagram repaints every box again.
    const Document::ReplacingAll replacing(doc);
    CommitDiagram(doc, *loaded);
    loaded.reset();
    doc.NombreActual = name;
    const int numOpt = OptNum == kRedrawNoUndo ? kRedrawNoUndo : kRedrawOrdinary;
    if (form == DiagramForm::Text) {
        hooks.MoverPagina();
        hooks.RedibujarTodo(numOpt);
    } else {
        hooks.RedibujarTodo(numOpt);
        hooks.MoverPagina();
    }
}

namespace {

LoadResult Cargar(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks, bool setName)
{
    // Let go of once committed: the redraw that follows decodes the
    // pictures, and the loaded copy's own buffers (those the open diagram
    // did not hold already) need not wait for it.
    std::optional<Document> loaded(std::in_place);
    DiagramForm form = DiagramForm::Binary;
    // Undo snapshots are our own copies of the open diagram: the fonts they
    // lack were reported when it was opened.
    const FontReportScope fontReports(/*silent=*/!setName);
    QStringList skipped;
    const LoadResult r = LeerEsquema(Ruta, doc, &*loaded, nullptr, &hooks.Progreso(), &form, &skipped);
    if (r != LoadResult::Loaded) {
        loaded.reset();
        AvisarCarga(r, Ruta, hooks.MessageParent());
        return r;
    }
    MostrarCargado(doc, loaded, setName ? Ruta : doc.NombreActual, OptNum, form, hooks);
    if (setName)
        doc.AbiertoDesde(Ruta);
    // What could not be read is told once the diagram shows what could.
    if (!skipped.isEmpty())
        AvisarCargaParcial(Ruta, skipped, hooks.MessageParent());
    return r;
}

}  // namespace

LoadResult CargarEsquema(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks)
{
    return Cargar(doc, Ruta, OptNum, hooks, true);
}

LoadResult CargarEsquemaSinNombre(Document &doc, const QString &Ruta, int OptNum, const LoadHost &hooks)
{
    return Cargar(doc, Ruta, OptNum, hooks, false);
}

void AvisarCarga(LoadResult result, const QString &Ruta, QWidget *parent)
{
    using modIdioma::LeerMensaje;
    switch (result) {
    case LoadResult::Loaded:
        return;
    case LoadResult::CannotOpen:
        MsgBox(LeerMensaje(QStringLiteral("f1")).replace(QLatin1String("%1"), Ruta), MsgCritical,
               LeerMensaje(QStringLiteral("c6")), parent);
        return;
    case LoadResult::NotADiagram:
        MsgBox(LeerMensaje(4), MsgCritical, LeerMensaje(QStringLiteral("c6")), parent);
        return;
    case LoadResult::OtherVersion:
        MsgBox(LeerMensaje(5), MsgCritical, LeerMensaje(QStringLiteral("c7")), parent);
        return;
    case LoadResult::Damaged:
        MsgBox(LeerMensaje(6) + QLatin1Char('\n') + Ruta + QLatin1Char('\n') + LeerMensaje(7), MsgCritical,
               LeerMensaje(QStringLiteral("c6")), parent);
        return;
    case LoadResult::TooLarge:
        MsgBox(LeerMensaje(QStringLiteral("f6")).replace(QLatin1String("%1"), Ruta), MsgCritical,
               LeerMensaje(QStringLiteral("c6")), parent);
        return;
    }
}

QString CargaParcialTexto(const QString &Ruta, const QStringList &skipped)
{
    using modIdioma::LeerMensaje;
    constexpr int kMostLines = 20;
    QString text = LeerMensaje(QStringLiteral("partialload")).replace(QLatin1String("%1"), Ruta);
    QStringList names;
    bool rest = false;
    for (const QString &s : skipped) {
        if (s.isEmpty())
            rest = true;
        else
            names.append(s);
    }
    for (int i = 0; i < names.size() && i < kMostLines; ++i)
        text += QLatin1Char('\n') + names.at(i);
    if (names.size() > kMostLines)
        text += QStringLiteral("\n(+%1)").arg(names.size() - kMostLines);
    if (rest)
        text += QLatin1Char('\n') + LeerMensaje(QStringLiteral("partialrest"));
    return text;
}

void AvisarCargaParcial(const QString &Ruta, const QStringList &skipped, QWidget *parent)
{
    MsgBox(CargaParcialTexto(Ruta, skipped), MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), parent);
}

void AvisarGuardado(const QString &FileName, const QString &detail, QWidget *parent)
{
    using modIdioma::LeerMensaje;
    QString text = LeerMensaje(QStringLiteral("f2")).replace(QLatin1String("%1"), FileName);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    MsgBox(text, MsgCritical, LeerMensaje(QStringLiteral("c6")), parent);
}

void AvisarBitmap(const QString &FileName, const QString &detail, QWidget *parent)
{
    using modIdioma::LeerMensaje;
    QString text;
    if (FileName == QLatin1String(kClipboardBmp) || FileName == QLatin1String(kClipboardWmf)) {
        text = LeerMensaje(QStringLiteral("f5"));
    } else {
        text = LeerMensaje(QStringLiteral("f4")).replace(QLatin1String("%1"), FileName);
        if (!detail.isEmpty())
            text += QLatin1Char('\n') + detail;
    }
    MsgBox(text, MsgCritical, LeerMensaje(QStringLiteral("c6")), parent);
}

LoadHost::~LoadHost() = default;
LoadProgress::~LoadProgress() = default;

}  // namespace rf
