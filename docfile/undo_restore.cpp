// The undo history puts a level back: from memory, or from its file
// through the document reader once the store has what it refers to. Every
// box ends as a full load of the level leaves it; only the boxes whose
// record differs from the box shown take the level's and are drawn again.
#include "docfile/undo_parts.h"

#include "docfile/box_record.h"
#include "docfile/undo_writer.h"
#include "model/idioma.h"
#include "platform/byte_buffers.h"
#include "platform/message_service.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace rf {

namespace {

constexpr int kChunk = kUndoChunk;

// A stored setting is taken from the level; one the file does not store
// keeps the open document's value, as a load leaves it.
template <typename T>
void TakeStored(docset::NotStoredT, T &, const T &)
{
}

template <typename T, typename D>
void TakeStored(const docset::FileSpec<D> &, T &to, const T &from)
{
    to = from;
}

// What a full load gives a box of what no record carries. Box 0 keeps its
// own; every other box starts as a copy of box 0 (Document::AddBoxFromBox0)
// and so takes box 0's selection, line colour, shadow flags and own tag
// property, no mark, and no picture bytes where its record uses no picture.
// Every box ends with LetUpdate on.
class AsLoaded
{
public:
    explicit AsLoaded(const BoxData &box0)
        : m_selection(box0.BorderStyle),
          m_lineColor(box0.LineColor),
          m_shadow(box0.Shadow),
          m_shadowPosition(box0.ShadowPosition),
          m_tag(box0.tag)
    {
    }

    // Whether box `i` holds them already; `usesPicture()` tells whether its
    // record uses a picture (asked only of a box holding picture bytes:
    // the level's boxes lie all over memory).
    template <typename F>
    bool Holds(int i, const BoxData &b, F &&usesPicture) const
    {
        if (!b.LetUpdate)
            return false;
        if (i == 0)
            return true;
        return b.BorderStyle == m_selection && b.LineColor == m_lineColor && b.Shadow == m_shadow
               && b.ShadowPosition == m_shadowPosition && !b.Remarked && b.tag == m_tag
               && ((b.PicArray.isEmpty() && b.PictureName.isEmpty()) || usesPicture());
    }

    // Gives them to `b` (box `i`) without telling anyone, LetUpdate aside.
    void Give(int i, BoxData &b, const BoxData &record) const
    {
        if (i == 0)
            return;
        b.BorderStyle = m_selection;
        b.LineColor = m_lineColor;
        b.Shadow = m_shadow;
        b.ShadowPosition = m_shadowPosition;
        b.Remarked = false;
        b.tag = m_tag;
        if (!record.UsePicture) {
            b.PicArray = QByteArray();
            b.PictureName = QString();
        }
    }

    // Box `i`, whose record stays, takes them value by value: only what
    // differs is set, and the face shows the change without being drawn
    // again (of these only the selection and the mark show on a box, as its
    // decorations). Picture bytes its record does not use go as a change of
    // its record (kept only by a box whose picture was switched off).
    void Set(Document &doc, int i, const BoxData &record) const
    {
        if (i != 0) {
            if (doc.Box(i).BorderStyle != m_selection)
                doc.SetBoxValue(i, BoxProp::BorderStyle, QVariant::fromValue<qint16>(m_selection));
            if (doc.Box(i).LineColor != m_lineColor)
                doc.SetBoxValue(i, BoxProp::LineColor, m_lineColor);
            if (doc.Box(i).Shadow != m_shadow)
                doc.SetBoxValue(i, BoxProp::Shadow, m_shadow);
            if (doc.Box(i).ShadowPosition != m_shadowPosition)
                doc.SetBoxValue(i, BoxProp::ShadowPosition, m_shadowPosition);
            if (doc.Box(i).tag != m_tag)
                doc.SetBoxValue(i, BoxProp::tag, m_tag);
            if (doc.Box(i).Remarked)
                doc.SetBoxValue(i, BoxProp::Remarked, false);
            if (!record.UsePicture && (!doc.Box(i).PicArray.isEmpty() || !doc.Box(i).PictureName.isEmpty())) {
                BoxData &m = doc.MutableBox(i);
                m.PicArray = QByteArray();
                m.PictureName = QString();
                doc.NotifyBoxChanged(i, BoxProp::PicArray);
            }
        }
        if (!doc.Box(i).LetUpdate) {
            doc.SetBoxValue(i, BoxProp::LetUpdate, true);
            doc.UpdateCtl(i);
        }
    }

private:
    qint16 m_selection;
    qint32 m_lineColor;
    bool m_shadow;
    qint32 m_shadowPosition;
    QString m_tag;
};

// Box `i` of the document takes what `from`'s record carries, and what no
// record carries as a full load gives it (`loaded`); then it repaints once.
void ApplyRecord(Document &doc, int i, const BoxData &from, const AsLoaded &loaded)
{
    BoxData &b = doc.MutableBox(i);
    b.LetUpdate = false;
    const qint16 selection = b.BorderStyle;
    MoveRecordFields(from, b);
    b.BorderStyle = selection;
    loaded.Give(i, b, from);
    doc.NotifyBoxReplaced(i);
    doc.SetBoxValue(i, BoxProp::LetUpdate, true);
    doc.UpdateCtl(i);
}

// A picture read back whose bytes the open diagram holds already takes that
// buffer (the box of the same index first): the diagram then holds it once,
// and what was kept for the buffer (the page's copies) serves on.
void ShareHeldPictures(const Document &doc, Document &loaded)
{
    QMultiHash<qsizetype, QByteArray> held;
    for (int i = 0; i <= doc.UBound(); ++i) {
        const QByteArray &p = doc.Box(i).PicArray;
        if (!p.isEmpty())
            held.insert(p.size(), p);
    }
    if (held.isEmpty())
        return;
    for (int i = 0; i <= loaded.UBound(); ++i) {
        const BoxData &box = loaded.Box(i);
        if (!box.UsePicture || box.PicArray.isEmpty())
            continue;
        const QByteArray before = i <= doc.UBound() ? doc.Box(i).PicArray : QByteArray();
        QByteArray share;
        if (SameBytes(before, box.PicArray)) {
            share = before;
        } else {
            for (auto it = held.constFind(box.PicArray.size()); it != held.cend() && it.key() == box.PicArray.size(); ++it) {
                if (SameBytes(*it, box.PicArray)) {
                    share = *it;
                    break;
                }
            }
        }
        if (!share.isNull())
            loaded.MutableBox(i).PicArray = share;
    }
}

}  // namespace

bool UndoHistory::WaitForLevel(int level, QString *error)
{
    const auto it = m_levels.find(level);
    if (it == m_levels.end() || !it->second.Written() || !it->second.held) {
        if (error)
            *error = QStringLiteral("The level's file was not written.");
        return false;
    }
    std::unordered_set<quint64> asked;
    std::vector<quint64> versions;
    for (const std::shared_ptr<RecordChunk> &chunk : it->second.records) {
        for (const quint64 version : chunk->versions)
            versions.push_back(version);
        for (const quint64 id : chunk->pictures) {
            if (id == 0 || !asked.insert(id).second)
                continue;
            if (!m_writer->Picture(id, nullptr, error))
                return false;
        }
    }
    // Each version's item, and those of the records its moved boxes name.
    while (!versions.empty()) {
        const quint64 version = versions.back();
        versions.pop_back();
        if (!asked.insert(UndoVersionItem(version)).second)
            continue;
        if (!m_writer->Picture(UndoVersionItem(version), nullptr, error))
            return false;
        const auto v = m_versions.find(version);
        if (v != m_versions.end())
            versions.insert(versions.end(), v->second.from.begin(), v->second.from.end());
    }
    return true;
}

bool UndoHistory::Restorable(int level)
{
    const auto it = m_levels.find(level);
    if (it == m_levels.end())
        return false;
    // A level from its file only while the folder's name leads to the
    // folder it was written in.
    return it->second.memory || (FolderStillHeld() && WaitForLevel(level));
}

void UndoHistory::ShowLevel(Document &doc, const LevelBoxes &level, const LoadHost &hooks)
{
    {
        // The redraw that shows the level repaints every box again.
        const Document::ReplacingAll replacing(doc);
        level.TakeSettings(doc);
        if (doc.ContWidth() != level.Width() || doc.ContHeight() != level.Height())
            doc.SetContSize(level.Width(), level.Height());
        const bool links = doc.lista() != level.Lista();
        if (links)
            doc.ClearLinks();
        const int count = level.Count();
        doc.RemoveBoxesFrom(count);
        // Each box ends as a full load of the level leaves it. Only the
        // boxes whose record differs take it, and are drawn again; the
        // others take what no record carries where it differs, and keep
        // their faces. Box 0 keeps what no record carries, so the boxes
        // after it take it from box 0 whatever its record.
        const AsLoaded loaded(doc.Box(0));
        // Boxes untouched since the last level put back (box 0 with them)
        // hold those values still: most boxes of a large diagram, which are
        // then not read at all.
        const std::vector<quint64> &held = m_heldAsLoaded;
        const bool box0Held = !held.empty() && held[0] == doc.BoxAnyChange(0);
        for (int i = 0; i < count; ++i) {
            if (i > doc.UBound()) {
                doc.AddBoxFromBox0();
            } else if (level.Unchanged(doc, i) || SameRecordFields(doc.Box(i), level.Box(i))) {
                if (box0Held && size_t(i) < held.size() && held[size_t(i)] == doc.BoxAnyChange(i))
                    continue;
                if (!loaded.Holds(i, doc.Box(i), [&] { return level.Box(i).UsePicture; }))
                    loaded.Set(doc, i, level.Box(i));
                continue;
            }
            ApplyRecord(doc, i, level.Box(i), loaded);
        }
        m_heldAsLoaded.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            m_heldAsLoaded[size_t(i)] = doc.BoxAnyChange(i);
        if (links)
            doc.SetLista(level.Lista());
    }
    hooks.RedibujarTodo(kRedrawNoUndo);
    hooks.MoverPagina();
}

LoadResult UndoHistory::PutBack(Document &doc, int level, const LoadHost &hooks)
{
    const Level &l = m_levels.at(level);
    const Current &c = *m_cur;
    if (l.memory) {
        class FromMemory final : public LevelBoxes
        {
        public:
            FromMemory(const Level &l, const Current &c) : m_level(l), m_memory(*l.memory), m_cur(c) {}
            int Count() const override { return m_level.count; }
            const BoxData &Box(int i) const override { return *Snap(i); }
            bool Unchanged(const Document &doc, int i) const override
            {
                return i < m_cur.count && doc.BoxChange(i) == m_cur.changes[size_t(i)] && m_cur.Snap(i) == Snap(i);
            }
            void TakeSettings(Document &doc) const override
            {
                using namespace docset;
                const DocumentSettings &from = *m_memory.settings;
#define RF_SETTING(type, name, reset, file, text, byname) TakeStored(file, doc.name, from.name);
#include "model/document_settings.def"
#undef RF_SETTING
                doc.VersionActual = ProgramVersionParts();
            }
            float Width() const override { return m_memory.width; }
            float Height() const override { return m_memory.height; }
            const QStringList &Lista() const override { return m_memory.lista; }

        private:
            const std::shared_ptr<const BoxData> &Snap(int i) const
            {
                return m_memory.snaps[size_t(i / kChunk)]->boxes[size_t(i % kChunk)];
            }
            const Level &m_level;
            const Memory &m_memory;
            const Current &m_cur;
        };
        // Held while the level is shown: a level trimmed meanwhile stays whole.
        const Level hold = l;
        ShowLevel(doc, FromMemory(hold, c), hooks);
        AdoptLevel(doc, hold);
        return LoadResult::Loaded;
    }

    // From the level's file, through the document reader.
    std::optional<Document> loaded(std::in_place);
    DiagramForm form = DiagramForm::Binary;
    QStringList skipped;
    LoadResult r = LoadResult::Damaged;
    {
        // The fonts a level lacks were told when its diagram was opened.
        const FontReportScope fontReports(/*silent=*/true);
        // Read through the folder as opened, never by its name.
        QByteArray bytes;
        if (ReadUndoFile(m_folderFd, QFile::encodeName(LevelPath(level).section(QLatin1Char('/'), -1)),
                         kMaxWholeFileBytes, &bytes))
            r = LeerEsquemaBytes(LevelPath(level), bytes, doc, &*loaded, nullptr, &hooks.Progreso(), &form,
                                 &skipped);
        else
            r = LoadResult::CannotOpen;
    }
    if (r != LoadResult::Loaded || !skipped.isEmpty() || loaded->Count() != l.count)
        return r == LoadResult::Loaded ? LoadResult::Damaged : r;
    class FromFile final : public LevelBoxes
    {
    public:
        FromFile(const Document &loaded, const Level &l, const Current &c) : m_loaded(loaded), m_level(l), m_cur(c) {}
        int Count() const override { return m_loaded.Count(); }
        const BoxData &Box(int i) const override { return m_loaded.Box(i); }
        bool Unchanged(const Document &doc, int i) const override
        {
            return i < m_cur.count && doc.BoxChange(i) == m_cur.changes[size_t(i)]
                   && m_cur.Record(i) == m_level.Record(i);
        }
        void TakeSettings(Document &doc) const override
        {
            static_cast<DocumentSettings &>(doc) = static_cast<const DocumentSettings &>(m_loaded);
        }
        float Width() const override { return m_loaded.ContWidth(); }
        float Height() const override { return m_loaded.ContHeight(); }
        const QStringList &Lista() const override { return m_loaded.lista(); }

    private:
        const Document &m_loaded;
        const Level &m_level;
        const Current &m_cur;
    };
    // A picture the diagram holds already keeps its buffer.
    ShareHeldPictures(doc, *loaded);
    ShowLevel(doc, FromFile(*loaded, l, c), hooks);
    loaded.reset();
    // The boxes read are taken again, each by a look, at the next level.
    std::fill(m_cur->changes.begin(), m_cur->changes.end(), 0);
    return LoadResult::Loaded;
}

void UndoHistory::AdoptLevel(const Document &doc, const Level &l)
{
    // The level put back is the diagram the next level starts from: its
    // chunks are taken whole where they differ, their records looked after.
    Current &c = *m_cur;
    const Memory &m = *l.memory;
    CurrentCount(l.count);
    std::vector<std::pair<int, std::shared_ptr<const BoxData>>> unknown;
    for (size_t chunk = 0; chunk < c.records.size(); ++chunk) {
        if (c.records[chunk] == l.records[chunk] && c.snaps[chunk] == m.snaps[chunk])
            continue;
        const RecordChunk &from = *l.records[chunk];
        const int first = int(chunk) * kChunk;
        const int last = std::min(l.count, first + kChunk);
        unknown.clear();
        for (int i = first; i < last; ++i) {
            const size_t k = size_t(i - first);
            if (c.records[chunk]->ids[k] == from.ids[k])
                continue;
            OwnChunk(chunk);
            LeavePlace(i);
            const std::shared_ptr<const BoxData> &box = m.snaps[chunk]->boxes[k];
            c.snaps[chunk]->boxes[k] = box;
            if (from.ids[k] != 0 && m_versions.count(UndoVersionOf(from.ids[k]))
                && (from.pictures[k] == 0 || m_pictureItems.count(from.pictures[k])))
                TakePlace(i, from.ids[k], from.pictures[k]);
            else
                unknown.emplace_back(i, box);  // no level holds its record any more
        }
        if (!unknown.empty()) {
            // Recorded again, under a version of their own.
            NewVersion(chunk, unknown, std::vector<quint64>(unknown.size(), 0));
        } else {
            // The level's own chunks, shared.
            c.records[chunk] = l.records[chunk];
            c.snaps[chunk] = m.snaps[chunk];
            c.own[chunk] = 0;
        }
    }
    for (int i = 0; i < l.count; ++i)
        c.changes[size_t(i)] = doc.BoxChange(i);
}

LoadResult UndoHistory::Undo(Document &doc, const LoadHost &hooks)
{
    auto nothingMore = [&] {
        MsgBox(modIdioma::LeerMensaje(20), MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c9")),
               hooks.MessageParent());
    };
    if (doc.NivelUndo < 1) {
        nothingMore();
        return LoadResult::CannotOpen;
    }
    int target = doc.NivelUndo - 1;
    const bool atOldest = target < std::max(1, OldestLevel());
    if (atOldest) {
        // As at level 1: the level shown is put back again.
        nothingMore();
        target = doc.NivelUndo;
    }
    const auto gap = [&] {
        // Never past a level that cannot be put back: the diagram stays.
        if (!atOldest)
            MsgBox(modIdioma::LeerMensaje(QStringLiteral("undogap")), MsgExclamation,
                   modIdioma::LeerMensaje(QStringLiteral("c9")), hooks.MessageParent());
    };
    if (!Restorable(target)) {
        gap();
        return LoadResult::CannotOpen;
    }
    const int before = doc.NivelUndo;
    doc.NivelUndo = target;
    const LoadResult r = PutBack(doc, target, hooks);
    if (r != LoadResult::Loaded) {
        doc.NivelUndo = before;
        gap();
    }
    TrimMemory(doc.NivelUndo);
    return r;
}

}  // namespace rf
