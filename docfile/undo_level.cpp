// The undo history, box by box: the diagram taken for a level (only the
// boxes whose change number moved are looked at, only those whose record
// changed are kept anew), the store's items it holds and hands over, and
// the level's file put together from the entries as they are.
#include "docfile/undo_parts.h"

#include "docfile/box_record.h"
#include "docfile/undo_pictures.h"
#include "docfile/undo_writer.h"
#include "model/write_failure_text.h"
#include "platform/byte_buffers.h"
#include "platform/whole_file.h"

#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace rf {

namespace {

constexpr int kChunk = kUndoChunk;

// One holder more (`sign` 1) or less (-1) of an item the store keeps for the
// levels (a picture or a version of records): the first holder counts its
// bytes and queues it for the store with this level, the last one gone
// takes its bytes off again. True when the last holder went.
template <class Item>
bool CountHolder(Item &item, quint64 id, int sign, qint64 &storeBytes, std::vector<quint64> &pending)
{
    item.holders += sign;
    if (sign > 0 && item.holders == 1) {
        storeBytes += item.size;
        if (!item.pending) {
            item.pending = true;
            pending.push_back(id);
        }
        return false;
    }
    if (sign < 0 && item.holders == 0) {
        storeBytes -= item.size;
        return true;
    }
    return false;
}

QVariant Int16(int v)
{
    return QVariant::fromValue<qint16>(qint16(v));
}

// A box's entry in a level file: "box" and its index, naming a reference
// to its record, as PropertyBag::EncodedEntry encodes it, written at `out`
// (BoxEntrySize bytes).
qsizetype BoxEntrySize(int index)
{
    int digits = 1;
    for (int v = index; v >= 10; v /= 10)
        ++digits;
    return 4 + 2 * (3 + digits) + 1 + 4 + kLevelPictureRefSize;
}

char *PutBoxEntry(char *out, int index, quint64 record)
{
    char digits[12];
    int n = 0;
    for (int v = index;; v /= 10) {
        digits[n++] = char('0' + v % 10);
        if (v < 10)
            break;
    }
    qToLittleEndian<quint32>(quint32(3 + n), out);
    out += 4;
    for (char c : {'b', 'o', 'x'}) {
        *out++ = c;
        *out++ = 0;
    }
    while (n > 0) {
        *out++ = digits[--n];
        *out++ = 0;
    }
    *out++ = char(9);  // a byte array
    qToLittleEndian<quint32>(quint32(kLevelPictureRefSize), out);
    out += 4;
    PutLevelPictureRef(out, record, 0);
    return out + kLevelPictureRefSize;
}

// Whether PutBoxEntry writes what the container's own encoding gives (it
// is used only then; otherwise each entry is encoded the container's way).
bool BoxEntriesAsContainer()
{
    static const bool same = [] {
        for (const int index : {0, 7, 10, 12345}) {
            const QByteArray want = PropertyBag::EncodedEntry(QStringLiteral("box") + QString::number(index),
                                                              QVariant(LevelPictureRef(0x0102030405060708ULL, 0)));
            QByteArray got(BoxEntrySize(index), Qt::Uninitialized);
            if (PutBoxEntry(got.data(), index, 0x0102030405060708ULL) != got.data() + got.size() || got != want)
                return false;
        }
        return true;
    }();
    return same;
}

// A link's entry, "bind" and its index naming the link's text, as
// PropertyBag::EncodedEntry encodes it, written straight.
QByteArray LinkEntryStraight(int index, const QString &link)
{
    char digits[12];
    int n = 0;
    for (int v = index;; v /= 10) {
        digits[n++] = char('0' + v % 10);
        if (v < 10)
            break;
    }
    QByteArray out(4 + 2 * (4 + n) + 1 + 4 + 2 * link.size(), Qt::Uninitialized);
    char *p = out.data();
    qToLittleEndian<quint32>(quint32(4 + n), p);
    p += 4;
    for (const char c : {'b', 'i', 'n', 'd'}) {
        *p++ = c;
        *p++ = 0;
    }
    while (n > 0) {
        *p++ = digits[--n];
        *p++ = 0;
    }
    *p++ = char(8);  // text
    qToLittleEndian<quint32>(quint32(link.size()), p);
    p += 4;
    for (const QChar c : link) {
        qToLittleEndian<quint16>(c.unicode(), p);
        p += 2;
    }
    return out;
}

// Whether LinkEntryStraight writes what the container's own encoding gives.
bool LinkEntriesAsContainer()
{
    static const bool same = [] {
        for (const int index : {0, 12, 31000})
            if (LinkEntryStraight(index, QStringLiteral("3,4\u00f1"))
                != PropertyBag::EncodedEntry(QStringLiteral("bind") + QString::number(index), QStringLiteral("3,4\u00f1")))
                return false;
        return true;
    }();
    return same;
}

QByteArray LinkEntry(int index, const QString &link)
{
    if (LinkEntriesAsContainer())
        return LinkEntryStraight(index, link);
    return PropertyBag::EncodedEntry(QStringLiteral("bind") + QString::number(index), link);
}

}  // namespace

bool UndoLevelEntriesWrittenStraight()
{
    return BoxEntriesAsContainer() && LinkEntriesAsContainer();
}

qint64 UndoRecordEstimate(const BoxData &b)
{
    const qint64 texts = b.Caption.size() + b.FontName.size() + b.Tag.size() + b.ToolTipText.size()
                         + b.Hyperlink.size() + (b.UsePicture ? b.PictureName.size() : 0);
    return 640 + 2 * texts + 96 * b.Storage.size();
}

// Makes the level file `name` new in the history's folder `dir` (opened
// without following a link, OpenUndoFolder), at once: the level's name is
// free (the level it held was dropped, its file removed), so anything found
// there was put by someone else and is left as it is (a link planted at the
// name is never written through). Every block is written, in one pass: the
// blocks are the last level's where they are the same.
bool WriteUndoLevelFile(int dir, const QString &name, const std::vector<QByteArray> &blocks, WriteError *error)
{
    const auto fail = [&](const QString &why) {
        error->failure = WriteFailure::System;
        error->systemText = why;
        return false;
    };
    const QByteArray file = QFile::encodeName(name);
    const int fd = CreateUndoFile(dir, file);
    if (fd < 0)
        return fail(UndoFileRefusal(name, errno));
    bool written = true;
    for (const QByteArray &block : blocks)
        if (!(written = WriteToDescriptor(fd, block)))
            break;
    const int code = errno;
    if (::close(fd) != 0 || !written) {
        const int why = written ? errno : code;
        ::unlinkat(dir, file.constData(), 0);
        return fail(QString::fromLocal8Bit(std::strerror(why)));
    }
    return true;
}

// ---------------------------------------------------------------- the store's items

quint64 UndoHistory::PictureId(const QByteArray &bytes)
{
    if (OwnsBuffer(bytes)) {
        const auto it = m_byBuffer.find(bytes.constData());
        if (it != m_byBuffer.end() && it->second.buffer.size() == bytes.size())
            return it->second.id;
    }
    // A buffer met for the first time (a view of bytes held elsewhere is
    // copied into one of its own).
    const QByteArray held = OwnsBuffer(bytes) ? bytes : QByteArray(bytes.constData(), bytes.size());
    const quint64 id = kUndoPictureBit | m_nextPicture++;
    m_pictureItems[id].size = held.size();
    m_byBuffer[held.constData()] = Picture{held, id};
    m_byId[id] = held.constData();
    m_cur->newPictures.push_back(id);
    return id;
}

quint64 UndoHistory::KeepBox(BoxData &kept)
{
    if (kept.UsePicture && !kept.PicArray.isEmpty()) {
        // The picture as the history holds it (a view of bytes held
        // elsewhere becomes a buffer of its own).
        const quint64 picture = PictureId(kept.PicArray);
        kept.PicArray = m_byBuffer.at(m_byId.at(picture)).buffer;
        return picture;
    }
    // A record of a box without a picture in use carries none.
    kept.PicArray = QByteArray();
    return 0;
}

void UndoHistory::ForgetPictureIfUnused(quint64 id)
{
    const auto it = m_pictureItems.find(id);
    if (it == m_pictureItems.end() || it->second.holders > 0 || it->second.users > 0)
        return;
    const auto at = m_byId.find(id);
    if (at != m_byId.end()) {
        m_byBuffer.erase(at->second);
        m_byId.erase(at);
    }
    m_pictureItems.erase(it);
}

void UndoHistory::ForgetVersionIfUnused(quint64 version)
{
    const auto it = m_versions.find(version);
    if (it == m_versions.end() || it->second.holders > 0 || it->second.bases > 0 || it->second.users > 0)
        return;
    const std::vector<quint64> pictures = std::move(it->second.pictures);
    const std::vector<quint64> bases = std::move(it->second.from);
    m_versions.erase(it);
    for (const quint64 p : pictures) {
        const auto picture = m_pictureItems.find(p);
        if (picture != m_pictureItems.end()) {
            --picture->second.users;
            ForgetPictureIfUnused(p);
        }
    }
    // The records its item may name are needed no more.
    for (const quint64 base : bases)
        HoldVersion(base, -1, true);
}

void UndoHistory::HoldPicture(quint64 id, int sign)
{
    const auto it = m_pictureItems.find(id);
    if (it == m_pictureItems.end() || !CountHolder(it->second, id, sign, m_storeBytes, m_pendingPictures))
        return;
    if (!it->second.pending)
        m_writer->Release(id);
    ForgetPictureIfUnused(id);
}

void UndoHistory::HoldVersion(quint64 version, int sign, bool asBase)
{
    const auto it = m_versions.find(version);
    if (it == m_versions.end())
        return;
    Version &v = it->second;
    const bool needed = v.holders + v.bases > 0;
    (asBase ? v.bases : v.holders) += sign;
    const bool now = v.holders + v.bases > 0;
    // Its bytes count while anything needs its item.
    if (now && !needed)
        m_storeBytes += v.size;
    if (!now && needed)
        m_storeBytes -= v.size;
    // A level holds it and the store has it not: handed over with this
    // level.
    if (sign > 0 && !asBase && v.holders == 1 && !v.stored && !v.pending) {
        v.pending = true;
        m_pendingVersions.push_back(version);
    }
    if (now)
        return;
    // What was handed to the store goes (a version still to be handed over
    // is simply not).
    if (v.stored) {
        m_writer->Release(UndoVersionItem(version));
        v.stored = false;
    }
    ForgetVersionIfUnused(version);
}

void UndoHistory::HoldLevel(Level &l, int sign)
{
    for (const std::shared_ptr<RecordChunk> &chunk : l.records) {
        if (sign > 0 && chunk->levelHolds++ > 0)
            continue;
        if (sign < 0 && --chunk->levelHolds > 0)
            continue;
        for (const quint64 version : chunk->versions)
            HoldVersion(version, sign);
        for (const quint64 picture : chunk->pictureSet)
            HoldPicture(picture, sign);
    }
}

// The versions a level hands to the store, each one item made on the
// store's thread: for each of its places, the record made from the box as
// recorded (its chunk held, which nothing changes any more), each picture a
// reference; or, for a box that only moved, the record it moved from and
// its new Left and Top. The item: "rfv1", the count of places, then for
// each its place, its kind (0: a record of 32-bit length follows; 1: the
// record moved from, 64-bit, and Left and Top as 32-bit floats), all
// little-endian.
class UndoHistory::RecordMaker final : public UndoStoreWriter::ItemMaker
{
public:
    struct Place
    {
        int at = 0;
        quint64 picture = 0;
        qint64 pictureSize = 0;
        quint64 from = 0;  // 0: the record whole
        float left = 0;
        float top = 0;
    };
    struct Made
    {
        quint64 version = 0;
        std::shared_ptr<SnapChunk> boxes;
        std::vector<Place> places;
    };
    std::vector<Made> made;

    size_t Count() const override { return made.size(); }
    quint64 Id(size_t index) const override { return UndoVersionItem(made[index].version); }
    QByteArray Make(size_t index) const override
    {
        const Made &m = made[index];
        QByteArray out("rfv1");
        char word[8];
        qToLittleEndian<quint32>(quint32(m.places.size()), word);
        out.append(word, 4);
        for (const Place &p : m.places) {
            out.append(char(p.at));
            if (p.from != 0) {
                out.append(char(1));
                qToLittleEndian<quint64>(p.from, word);
                out.append(word, 8);
                qToLittleEndian<float>(p.left, word);
                out.append(word, 4);
                qToLittleEndian<float>(p.top, word);
                out.append(word, 4);
                continue;
            }
            const BoxData &box = *m.boxes->boxes[size_t(p.at)];
            const QByteArray record = p.picture == 0
                                          ? BoxRecordWithPicture(box, QByteArray())
                                          : BoxRecordWithPicture(box, LevelPictureRef(p.picture, p.pictureSize));
            out.append(char(0));
            qToLittleEndian<quint32>(quint32(record.size()), word);
            out.append(word, 4);
            out.append(record);
        }
        return out;
    }
};

namespace {

// A version's item as read back: where each place's entry starts.
struct ReadVersion
{
    QByteArray bytes;
    std::array<qsizetype, kChunk> at{};  // -1: no such place
};

bool ParseVersion(QByteArray bytes, ReadVersion *out)
{
    out->at.fill(-1);
    const qsizetype n = bytes.size();
    if (n < 8 || !bytes.startsWith("rfv1"))
        return false;
    const char *d = bytes.constData();
    const quint32 count = qFromLittleEndian<quint32>(d + 4);
    if (count > quint32(kChunk))
        return false;
    qsizetype pos = 8;
    for (quint32 e = 0; e < count; ++e) {
        if (n - pos < 2)
            return false;
        const int place = int(quint8(d[pos]));
        const int kind = int(quint8(d[pos + 1]));
        if (place >= kChunk || out->at[size_t(place)] >= 0)
            return false;
        out->at[size_t(place)] = pos;
        pos += 2;
        if (kind == 1) {
            if (n - pos < 16)
                return false;
            pos += 16;
        } else if (kind == 0) {
            if (n - pos < 4)
                return false;
            const quint32 length = qFromLittleEndian<quint32>(d + pos);
            if (qint64(length) > qint64(n - pos - 4))
                return false;
            pos += 4 + qsizetype(length);
        } else {
            return false;
        }
    }
    if (pos != n)
        return false;
    out->bytes = std::move(bytes);
    return true;
}

// The record `bytes` with Left and Top set as given.
bool MovedRecord(const QByteArray &bytes, float left, float top, QByteArray *out)
{
    PropertyBag bag;
    if (!bag.SetContents(bytes) || !bag.Names().contains(QStringLiteral("left"))
        || !bag.Names().contains(QStringLiteral("top")))
        return false;
    bag.WriteProperty(QStringLiteral("top"), QVariant(top));
    bag.WriteProperty(QStringLiteral("left"), QVariant(left));
    *out = bag.Contents();
    return true;
}

}  // namespace

bool ReadUndoRecords(const std::function<bool(quint64 id, QByteArray *out, QString *error)> &item,
                     const std::vector<quint64> &ids, std::vector<QByteArray> *out, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error && error->isEmpty())
            *error = why;
        return false;
    };
    const QString damaged = QStringLiteral("An item of the undo store is no version of box records.");
    // The versions read last (a level's boxes go chunk by chunk, each
    // chunk's moved records back through a few versions of it).
    constexpr size_t kKept = 4 * kUndoMoveSteps;
    std::vector<std::pair<quint64, std::shared_ptr<const ReadVersion>>> kept;
    const auto version = [&](quint64 number, std::shared_ptr<const ReadVersion> *v) {
        for (size_t k = 0; k < kept.size(); ++k) {
            if (kept[k].first != number)
                continue;
            *v = kept[k].second;
            std::rotate(kept.begin(), kept.begin() + qsizetype(k), kept.begin() + qsizetype(k) + 1);
            return true;
        }
        QByteArray bytes;
        if (!item(UndoVersionItem(number), &bytes, error))
            return false;
        auto read = std::make_shared<ReadVersion>();
        if (!ParseVersion(std::move(bytes), read.get()))
            return fail(damaged);
        if (kept.size() == kKept)
            kept.pop_back();
        kept.insert(kept.begin(), {number, read});
        *v = std::move(read);
        return true;
    };
    out->assign(ids.size(), QByteArray());
    for (size_t i = 0; i < ids.size(); ++i) {
        quint64 id = ids[i];
        // The moves met on the way, the newest first: the record reached
        // takes the newest's place.
        bool moved = false;
        float left = 0, top = 0;
        for (int step = 0;; ++step) {
            if ((id & (kUndoPictureBit | kUndoVersionBit)) != 0 || step > kUndoMoveSteps)
                return fail(damaged);
            std::shared_ptr<const ReadVersion> v;
            if (!version(UndoVersionOf(id), &v))
                return false;
            const qsizetype at = v->at[size_t(id % kChunk)];
            if (at < 0)
                return fail(damaged);
            const char *d = v->bytes.constData() + at;
            if (d[1] == 1) {
                if (!moved) {
                    left = qFromLittleEndian<float>(d + 10);
                    top = qFromLittleEndian<float>(d + 14);
                    moved = true;
                }
                id = qFromLittleEndian<quint64>(d + 2);
                continue;
            }
            const QByteArray record(d + 6, qsizetype(qFromLittleEndian<quint32>(d + 2)));
            if (!moved)
                (*out)[i] = record;
            else if (!MovedRecord(record, left, top, &(*out)[i]))
                return fail(damaged);
            break;
        }
    }
    return true;
}

void UndoHistory::FlushPending()
{
    UndoStoreWriter::Items items;
    auto maker = std::make_shared<RecordMaker>();
    const Current &c = *m_cur;
    std::vector<quint64> unused;
    quint64 lastBase = 0;
    bool lastUsable = false;
    for (const quint64 version : m_pendingVersions) {
        const auto it = m_versions.find(version);
        if (it == m_versions.end())
            continue;
        Version &v = it->second;
        v.pending = false;
        if (v.holders <= 0 || v.chunk >= c.records.size())
            continue;
        // The places of the chunk that name the version now: made on the
        // store's thread from the boxes as recorded, or, for a box that
        // only moved from a record the store holds, that record's number.
        const RecordChunk &chunk = *c.records[v.chunk];
        RecordMaker::Made made;
        made.version = version;
        made.boxes = c.snaps[v.chunk];
        size_t moved = 0;
        for (int k = 0; k < kChunk; ++k) {
            if (chunk.ids[size_t(k)] == 0 || UndoVersionOf(chunk.ids[size_t(k)]) != version)
                continue;
            RecordMaker::Place place;
            place.at = k;
            place.picture = chunk.pictures[size_t(k)];
            if (place.picture != 0)
                place.pictureSize = m_pictureItems.at(place.picture).size;
            // The moved places are in order of place, as these.
            while (moved < v.moved.size() && v.moved[moved].first < k)
                ++moved;
            if (moved < v.moved.size() && v.moved[moved].first == k) {
                const quint64 from = v.moved[moved].second;
                if (UndoVersionOf(from) != lastBase) {
                    const auto base = m_versions.find(UndoVersionOf(from));
                    lastBase = UndoVersionOf(from);
                    lastUsable = base != m_versions.end() && base->second.stored
                                 && base->second.holders + base->second.bases > 0;
                }
                if (lastUsable) {
                    const BoxData &box = *made.boxes->boxes[size_t(k)];
                    place.from = from;
                    place.left = box.Left;
                    place.top = box.Top;
                }
            }
            made.places.push_back(place);
        }
        v.moved.clear();
        v.moved.shrink_to_fit();
        v.stored = true;
        // The versions its item names no record of are needed no more.
        std::vector<quint64> used;
        for (const RecordMaker::Place &place : made.places)
            if (place.from != 0 && std::find(used.begin(), used.end(), UndoVersionOf(place.from)) == used.end())
                used.push_back(UndoVersionOf(place.from));
        for (const quint64 base : v.from)
            if (std::find(used.begin(), used.end(), base) == used.end())
                unused.push_back(base);
        v.from = std::move(used);
        maker->made.push_back(std::move(made));
    }
    m_pendingVersions.clear();
    for (const quint64 base : unused)
        HoldVersion(base, -1, true);
    for (const quint64 id : m_pendingPictures) {
        const auto it = m_pictureItems.find(id);
        if (it == m_pictureItems.end())
            continue;
        it->second.pending = false;
        const auto at = m_byId.find(id);
        if (it->second.holders <= 0 || at == m_byId.end())
            continue;  // no bytes to store: the levels holding it are gaps
        items.push_back(UndoStoreWriter::Item{id, m_byBuffer.at(at->second).buffer, nullptr, 0});
    }
    m_pendingPictures.clear();
    if (items.empty() && maker->made.empty())
        return;
    m_writer->Store(std::move(items), maker->made.empty() ? nullptr : maker);
    if (!m_watch->isActive())
        m_watch->start();
}

// ---------------------------------------------------------------- the diagram box by box

void UndoHistory::NameVersions(RecordChunk &chunk)
{
    chunk.versions.clear();
    chunk.pictureSet.clear();
    for (size_t k = 0; k < chunk.ids.size(); ++k) {
        if (chunk.ids[k] != 0)
            chunk.versions.push_back(UndoVersionOf(chunk.ids[k]));
        if (chunk.pictures[k] != 0)
            chunk.pictureSet.push_back(chunk.pictures[k]);
    }
    for (std::vector<quint64> *v : {&chunk.versions, &chunk.pictureSet}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

void UndoHistory::OwnChunk(size_t chunk)
{
    Current &c = *m_cur;
    if (c.own[chunk])
        return;
    // A chunk that may be shared is copied first.
    auto copy = std::make_shared<RecordChunk>(*c.records[chunk]);
    copy->levelHolds = 0;
    c.records[chunk] = std::move(copy);
    c.snaps[chunk] = std::make_shared<SnapChunk>(*c.snaps[chunk]);
    c.own[chunk] = 1;
}

void UndoHistory::LeavePlace(int index)
{
    Current &c = *m_cur;
    RecordChunk &chunk = *c.records[size_t(index / kChunk)];
    const size_t k = size_t(index % kChunk);
    const quint64 record = chunk.ids[k];
    const quint64 picture = chunk.pictures[k];
    chunk.ids[k] = 0;
    chunk.pictures[k] = 0;
    if (picture != 0) {
        const auto shown = c.pictures.find(picture);
        if (shown != c.pictures.end() && --shown->second == 0) {
            const auto item = m_pictureItems.find(picture);
            if (item != m_pictureItems.end())
                c.bytes -= item->second.size;
            c.pictures.erase(shown);
        }
    }
    if (record == 0)
        return;
    const quint64 version = UndoVersionOf(record);
    const auto it = m_versions.find(version);
    if (it == m_versions.end())
        return;
    if (--it->second.users == 0) {
        c.bytes -= it->second.size;
        ForgetVersionIfUnused(version);
    }
}

void UndoHistory::TakePlace(int index, quint64 record, quint64 picture)
{
    Current &c = *m_cur;
    RecordChunk &chunk = *c.records[size_t(index / kChunk)];
    const size_t k = size_t(index % kChunk);
    chunk.ids[k] = record;
    chunk.pictures[k] = picture;
    Version &v = m_versions.at(UndoVersionOf(record));
    if (v.users++ == 0)
        c.bytes += v.size;
    if (picture != 0 && c.pictures[picture]++ == 0)
        c.bytes += m_pictureItems.at(picture).size;
}

void UndoHistory::NewVersion(size_t chunk,
                             const std::vector<std::pair<int, std::shared_ptr<const BoxData>>> &boxes,
                             const std::vector<quint64> &from)
{
    Current &c = *m_cur;
    OwnChunk(chunk);
    const quint64 number = m_nextVersion++;
    std::vector<quint64> pictures(boxes.size(), 0);
    for (size_t b = 0; b < boxes.size(); ++b) {
        const BoxData &box = *boxes[b].second;
        if (box.UsePicture && !box.PicArray.isEmpty())
            pictures[b] = PictureId(box.PicArray);
    }
    // A box that only moved names the record it moved from, when the
    // store keeps that record's version and the steps back stay few (and
    // the picture it refers to is the same item).
    std::vector<std::pair<int, quint64>> moved;
    std::vector<quint64> bases;
    int steps = 0;
    quint64 lastBase = 0;
    bool lastUsable = false;
    int lastSteps = 0;
    const RecordChunk &was = *c.records[chunk];
    for (size_t b = 0; b < boxes.size(); ++b) {
        if (from[b] == 0)
            continue;
        const size_t k = size_t(boxes[b].first % kChunk);
        if (was.ids[k] != from[b] || was.pictures[k] != pictures[b])
            continue;
        const quint64 base = UndoVersionOf(from[b]);
        if (base != lastBase) {
            // The boxes of a chunk mostly moved from one version.
            const auto it = m_versions.find(base);
            lastBase = base;
            lastUsable = it != m_versions.end() && it->second.stored && it->second.holders + it->second.bases > 0
                         && it->second.steps < kUndoMoveSteps;
            lastSteps = lastUsable ? it->second.steps : 0;
        }
        if (!lastUsable)
            continue;
        moved.emplace_back(int(k), from[b]);
        steps = std::max(steps, lastSteps + 1);
        if (std::find(bases.begin(), bases.end(), base) == bases.end())
            bases.push_back(base);
    }
    // Held before any place lets go of them.
    for (const quint64 base : bases)
        HoldVersion(base, +1, true);
    Version &v = m_versions[number];
    v.chunk = chunk;
    v.steps = steps;
    v.from = std::move(bases);
    v.moved = std::move(moved);
    std::array<bool, kChunk> onlyMoved{};
    for (const auto &m : v.moved)
        onlyMoved[size_t(m.first)] = true;
    // Its pictures are used before any place lets go of them.
    for (size_t b = 0; b < boxes.size(); ++b)
        if (pictures[b] != 0 && std::find(v.pictures.begin(), v.pictures.end(), pictures[b]) == v.pictures.end())
            v.pictures.push_back(pictures[b]);
    for (const quint64 p : v.pictures)
        ++m_pictureItems.at(p).users;
    for (size_t b = 0; b < boxes.size(); ++b) {
        const int index = boxes[b].first;
        const std::shared_ptr<const BoxData> &box = boxes[b].second;
        LeavePlace(index);
        c.snaps[chunk]->boxes[size_t(index % kChunk)] = box;
        v.size += onlyMoved[size_t(index % kChunk)] ? 24 : UndoRecordEstimate(*box);
    }
    // Every place takes a record of this version (TakePlace, the version
    // looked up once).
    RecordChunk &records = *c.records[chunk];
    if (v.users == 0 && !boxes.empty())
        c.bytes += v.size;
    v.users += int(boxes.size());
    for (size_t b = 0; b < boxes.size(); ++b) {
        const size_t k = size_t(boxes[b].first % kChunk);
        records.ids[k] = UndoRecordId(number, int(k));
        records.pictures[k] = pictures[b];
        if (pictures[b] != 0 && c.pictures[pictures[b]]++ == 0)
            c.bytes += m_pictureItems.at(pictures[b]).size;
    }
    NameVersions(records);
    c.made += int(boxes.size());
}

void UndoHistory::CurrentCount(int count)
{
    Current &c = *m_cur;
    for (int i = c.count - 1; i >= count; --i) {
        const size_t chunk = size_t(i / kChunk);
        OwnChunk(chunk);
        LeavePlace(i);
        c.snaps[chunk]->boxes[size_t(i % kChunk)].reset();
        // A chunk's versions are named again once, after its last box went.
        if (i % kChunk == 0 || i == count)
            NameVersions(*c.records[chunk]);
    }
    const size_t chunks = size_t((count + kChunk - 1) / kChunk);
    c.records.resize(chunks);
    c.snaps.resize(chunks);
    c.own.resize(chunks, 0);
    for (size_t k = 0; k < chunks; ++k) {
        if (!c.records[k]) {
            c.records[k] = std::make_shared<RecordChunk>();
            c.snaps[k] = std::make_shared<SnapChunk>();
            c.own[k] = 1;
        }
    }
    c.changes.resize(size_t(count), 0);
    c.count = count;
}

void UndoHistory::TakeCurrent(const Document &doc)
{
    Current &c = *m_cur;
    c.made = 0;
    c.newPictures.clear();
    CurrentCount(doc.Count());
    std::vector<int> changed;
    std::vector<quint64> from;
    std::vector<std::pair<int, std::shared_ptr<const BoxData>>> kept;
    for (int first = 0; first < c.count; first += kChunk) {
        const int last = std::min(c.count, first + kChunk);
        changed.clear();
        for (int i = first; i < last; ++i) {
            // Unchanged since it was taken: nothing to look at.
            const quint64 change = doc.BoxChange(i);
            if (c.changes[size_t(i)] == change)
                continue;
            c.changes[size_t(i)] = change;
            const std::shared_ptr<const BoxData> &box = c.Snap(i);
            if (!box || c.Record(i) == 0 || !SameRecordFields(doc.Box(i), *box))
                changed.push_back(i);
        }
        if (changed.empty())
            continue;
        // The chunk's new boxes are kept together, in one allocation, and
        // their records made one version.
        auto block = std::make_shared<std::vector<BoxData>>();
        block->reserve(changed.size());
        kept.clear();
        from.clear();
        for (const int i : changed) {
            block->push_back(doc.Box(i));
            BoxData &box = block->back();
            KeepBox(box);
            // Whether its record differs from the one its place names only
            // in Left and Top.
            quint64 moved = 0;
            const std::shared_ptr<const BoxData> &was = c.Snap(i);
            if (was && c.Record(i) != 0 && (box.Left != was->Left || box.Top != was->Top)) {
                const float left = box.Left, top = box.Top;
                box.Left = was->Left;
                box.Top = was->Top;
                if (SameRecordFields(box, *was))
                    moved = c.Record(i);
                box.Left = left;
                box.Top = top;
            }
            from.push_back(moved);
            kept.emplace_back(i, std::shared_ptr<const BoxData>(block, &box));
        }
        NewVersion(size_t(first / kChunk), kept, from);
    }
}

void UndoHistory::Head::Patch(qsizetype at, const char *bytes, qsizetype size)
{
    constexpr qsizetype block = UndoStoreWriter::kFileBlock;
    while (size > 0) {
        const size_t k = size_t(at / block);
        const qsizetype in = at % block;
        const qsizetype n = std::min(size, block - in);
        QByteArray &b = blocks[k];
        if (std::memcmp(b.constData() + in, bytes, size_t(n)) != 0) {
            // A block handed to the store is never written again: the
            // level's own copy of it is.
            if (!fresh[k]) {
                b = QByteArray(b.constData(), b.size());
                fresh[k] = 1;
            }
            std::memcpy(b.data() + in, bytes, size_t(n));
        }
        at += n;
        bytes += n;
        size -= n;
    }
}

void UndoHistory::Head::Resize(qsizetype size)
{
    constexpr qsizetype block = UndoStoreWriter::kFileBlock;
    const size_t count = size_t((size + block - 1) / block);
    blocks.resize(count);
    fresh.assign(count, 0);
    for (size_t k = 0; k < count; ++k) {
        const qsizetype want = std::min(block, size - qsizetype(k) * block);
        QByteArray &b = blocks[k];
        if (b.size() == want)
            continue;
        // Cut short, or grown with zeros that the new entries overwrite.
        QByteArray other(want, '\0');
        std::memcpy(other.data(), b.constData(), size_t(std::min(want, b.size())));
        b = std::move(other);
        fresh[k] = 1;
    }
}

namespace {

// Each box's name in the level files, as encoded, for boxes up to `count`:
// box i's from at[i] to at[i + 1] of `names`, made once for all levels.
void NameBoxes(QByteArray &names, std::vector<qsizetype> &at, int count)
{
    while (qsizetype(at.size()) < qsizetype(count) + 1) {
        if (at.empty())
            at.push_back(0);
        const int i = int(at.size()) - 1;
        const qsizetype name = BoxEntrySize(i) - 1 - 4 - kLevelPictureRefSize;
        const qsizetype end = names.size();
        names.resize(end + name);
        char full[64];
        PutBoxEntry(full, i, 0);
        std::memcpy(names.data() + end, full, size_t(name));
        at.push_back(end + name);
    }
}

// A level file's magic line, frame (`contents` bytes follow) and the
// opening of its `entries` entries.
QByteArray FileTop(qsizetype contents, quint32 entries)
{
    const qsizetype magic = qsizetype(sizeof kDiagramMagic) - 1;
    QByteArray top(magic + 2 + 4, Qt::Uninitialized);
    std::memcpy(top.data(), kDiagramMagic, size_t(magic));
    top[magic] = '\r';
    top[magic + 1] = '\n';
    qToLittleEndian<quint32>(quint32(contents), top.data() + magic + 2);
    top += PropertyBag::ContentsOpening(entries);
    return top;
}

}  // namespace

bool UndoHistory::Head::TakeSettings(const Document &doc, bool *again, QString *error)
{
    *again = false;
    if (settingsValid && width == doc.ContWidth() && height == doc.ContHeight())
        return true;
    // The entries before the links, from a diagram of one box with the
    // same settings and page (no background picture's bytes: the loader
    // never reads them from a level).
    DiagramSource one;
    static_cast<DocumentSettings &>(one.doc) = *settings;
    one.doc.SetContSize(doc.ContWidth(), doc.ContHeight());
    PropertyBag bag;
    const qsizetype had = settingsValid ? settingsEntries.size() : -1;
    const bool fileWasValid = fileValid;
    settingsValid = false;
    fileValid = false;
    if (!DiagramBagWithoutBoxes(one, &bag, error))
        return false;
    const QByteArray counts = PropertyBag::EncodedEntry(QStringLiteral("bindcount"), Int16(-1))
                              + PropertyBag::EncodedEntry(QStringLiteral("boxcount"), Int16(0));
    QByteArray entries = bag.Contents().mid(PropertyBag::ContentsOpeningSize());
    if (!entries.endsWith(counts) || bag.Count() < 2) {
        if (error)
            *error = QStringLiteral("The settings of the undo level could not be made.");
        return false;
    }
    entries.chop(counts.size());
    const quint32 count = quint32(bag.Count() - 2);
    // A page size whose entries take as many bytes as before (a page grown
    // by a box moved past its edge): only those entries are written anew.
    *again = fileWasValid && had == entries.size() && count == settingsCount;
    fileValid = *again;
    settingsEntries = entries;
    settingsCount = count;
    width = doc.ContWidth();
    height = doc.ContHeight();
    settingsValid = true;
    return true;
}

void UndoHistory::Head::TakeLinks(const QStringList &now)
{
    if (linksValid && lista == now)
        return;
    // Each link's entry is made again only where the link changed.
    std::vector<QByteArray> entries(size_t(now.size()));
    qsizetype size = 0;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const size_t k = size_t(i);
        if (linksValid && i < lista.size() && lista.at(i) == now.at(i))
            entries[k] = std::move(linkEntries[k]);
        else
            entries[k] = LinkEntry(int(i), now.at(i));
        size += entries[k].size();
    }
    links.clear();
    links.reserve(size);
    for (const QByteArray &e : entries)
        links += e;
    linkEntries = std::move(entries);
    lista = now;
    linksValid = true;
    fileValid = false;
}

void UndoHistory::Head::PatchBoxes(const Current &c, qsizetype boxesAt, const QByteArray &names,
                                   const std::vector<qsizetype> &nameAt)
{
    // Where box i's entry starts.
    const auto entryAt = [&](int i) {
        return boxesAt + nameAt[size_t(i)] + qsizetype(i) * (1 + 4 + kLevelPictureRefSize);
    };
    const int before = fileCount;
    char entry[64];
    for (int first = 0; first < c.count; first += kChunk) {
        const size_t k = size_t(first / kChunk);
        const int last = std::min(c.count, first + kChunk);
        const bool had = k < fileRecords.size() && first < before;
        // A chunk the file names as it is: nothing to look at.
        if (had && fileRecords[k] == c.records[k] && last <= before)
            continue;
        for (int i = first; i < last; ++i) {
            const quint64 record = c.Record(i);
            const qsizetype name = nameAt[size_t(i) + 1] - nameAt[size_t(i)];
            if (i >= before) {
                // A box the file did not hold: its whole entry.
                const qsizetype at = entryAt(i);
                Patch(at, names.constData() + nameAt[size_t(i)], name);
                entry[0] = char(9);  // a byte array
                qToLittleEndian<quint32>(quint32(kLevelPictureRefSize), entry + 1);
                PutLevelPictureRef(entry + 5, record, 0);
                Patch(at + name, entry, 5 + kLevelPictureRefSize);
            } else if (fileRecords[k]->ids[size_t(i - first)] != record) {
                // Another record: only the reference.
                PutLevelPictureRef(entry, record, 0);
                Patch(entryAt(i) + name + 5, entry, kLevelPictureRefSize);
            }
        }
    }
    fileRecords = c.records;
    fileCount = c.count;
}

qsizetype UndoHistory::LevelFile(const Document &doc, QString *error)
{
    Head &h = *m_head;
    const Current &c = *m_cur;
    if (doc.ListCount() - 1 > std::numeric_limits<qint16>::max()
        || doc.UBound() > std::numeric_limits<qint16>::max()) {
        if (error)
            *error = QStringLiteral("The diagram has more boxes or links than a document can hold.");
        return 0;
    }
    bool settingsAgain = false;
    if (!h.TakeSettings(doc, &settingsAgain, error))
        return 0;
    h.TakeLinks(doc.lista());
    const QByteArray bindcount = PropertyBag::EncodedEntry(QStringLiteral("bindcount"), Int16(doc.ListCount() - 1));
    const QByteArray boxcount = PropertyBag::EncodedEntry(QStringLiteral("boxcount"), Int16(doc.UBound()));
    // The box entries: written straight, each box's name encoded once for
    // all levels and then its value, a reference to its record; else each
    // the container's way.
    const bool fast = BoxEntriesAsContainer();
    std::vector<QByteArray> slow;
    qsizetype boxes = 0;
    if (fast) {
        NameBoxes(m_boxNames, m_boxNameAt, c.count);
        boxes = m_boxNameAt[size_t(c.count)] + qsizetype(c.count) * (1 + 4 + kLevelPictureRefSize);
    } else {
        for (int i = 0; i < c.count; ++i) {
            slow.push_back(PropertyBag::EncodedEntry(QStringLiteral("box") + QString::number(i),
                                                     QVariant(LevelPictureRef(c.Record(i), 0))));
            boxes += slow.back().size();
        }
    }
    const qsizetype contents = PropertyBag::ContentsOpeningSize() + h.settingsEntries.size() + bindcount.size()
                               + h.links.size() + boxcount.size() + boxes;
    const qsizetype size = qsizetype(sizeof kDiagramMagic) - 1 + 2 + 4 + contents;
    const qsizetype boxesAt = size - boxes;
    const QByteArray top = FileTop(contents, h.settingsCount + 2 + quint32(doc.ListCount()) + quint32(c.count));

    // The last level's file with what differs written anew: its frame and
    // counts, the boxes added or gone, the records that changed. Another
    // layout before the boxes (settings, page, links), or entries not
    // written straight, start from an empty file.
    const bool same = fast && h.fileValid && h.boxesAt == boxesAt;
    if (!same) {
        h.blocks.clear();
        h.fileRecords.clear();
        h.fileCount = 0;
    }
    h.Resize(size);
    const auto put = [&h](qsizetype at, const QByteArray &bytes) { h.Patch(at, bytes.constData(), bytes.size()); };
    put(0, top);
    if (!same) {
        put(top.size(), h.settingsEntries);
        put(top.size() + h.settingsEntries.size() + bindcount.size(), h.links);
    } else if (settingsAgain) {
        put(top.size(), h.settingsEntries);
    }
    put(top.size() + h.settingsEntries.size(), bindcount);
    put(boxesAt - boxcount.size(), boxcount);
    if (!fast) {
        qsizetype at = boxesAt;
        for (const QByteArray &e : slow) {
            put(at, e);
            at += e.size();
        }
        h.fileValid = false;
        return size;
    }
    h.PatchBoxes(c, boxesAt, m_boxNames, m_boxNameAt);
    h.boxesAt = boxesAt;
    h.fileValid = true;
    return size;
}

}  // namespace rf
