// Writing a document: the container of a diagram (its settings as stored,
// its links and one box record per box, a record kept while its box does
// not change), and the file written whole.
#include "docfile/document_file.h"
#include "docfile/document_file_parts.h"

#include "model/settings.h"
#include "docfile/box_record.h"
#include "export/flatten.h"
#include "platform/byte_buffers.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace rf {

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

}  // namespace rf
