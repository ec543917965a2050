#pragma once
// Undo over whole-diagram levels, one history per window.
//
// Each full redraw records a level (`CrearUndo`); `NivelUndo` is the newest
// (0: none). A level is kept three ways:
// - its level file, "qzm_undo_" + level + ".qzm" in the history's own
//   folder, written before CrearUndo returns: a document file whose "box"
//   entries refer to box records of the store, whose records refer to
//   pictures of the store (undo_pictures.h), read back through the
//   document loader;
// - its box records and pictures, each one's bytes once however many
//   levels hold it, in the folder's store, written on the store's own
//   thread (undo_writer.h);
// - for the newest levels, the diagram itself in memory (sharing its
//   pictures' buffers with the document), which Undo puts back without
//   reading a file.
// The folder's size is bounded (UndoOptions): beyond the bound the oldest
// levels go, the newest level always stays where it fits. A level that
// could not be kept is told to the user once per document, after the
// redraw that recorded it; Undo never passes over it silently.
#include "model/document.h"
#include "docfile/document_file.h"
#include "docfile/undo_backup.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class QTimer;

namespace rf {

class UndoStoreWriter;

struct UndoOptions
{
    // The folder of the levels; empty: a folder of its own inside the
    // instance's private temporary folder.
    QString folder;
    // Most bytes the folder may take; negative: from the free space of its
    // disk when the history is made (a quarter of it, and never so much that
    // less than 1 GB would be left free).
    qint64 boundBytes = -1;
    // Newest levels kept in memory, and the most memory they may hold of
    // their own (pictures the document no longer holds counted in).
    int memoryLevels = 12;
    qint64 memoryBytes = 256LL * 1024 * 1024;
};

class UndoHistory
{
public:
    explicit UndoHistory(UndoOptions options = {});
    ~UndoHistory();
    UndoHistory(const UndoHistory &) = delete;
    UndoHistory &operator=(const UndoHistory &) = delete;

    QString Folder() const { return m_folder; }
    // The level file of a level.
    QString LevelPath(int level) const;

    // How failures are told: `show` is called on this object's thread once
    // nothing else runs (never from inside the redraw that met the failure)
    // and once `busy` says false. Without `show` a message box is shown.
    void SetNotices(std::function<void(const QString &text)> show, std::function<bool()> busy = {});

    // `CrearUndo`: raises NivelUndo and records the diagram as that level.
    // False, with the reason, when the level could not be kept (it is a gap
    // then, told once per document).
    bool Crear(Document &doc, QString *error = nullptr);

    // `Undo`: steps back one level and puts that level's diagram back (from
    // memory, else its file through CargarEsquema with OptNum 99). At level
    // 1 or the oldest level kept, shows message 20 titled "c9" and puts that
    // level back again. At a level that could not be kept, leaves the
    // diagram and NivelUndo as they are and says that the changes before it
    // can no longer be undone ("undogap").
    LoadResult Undo(Document &doc, const LoadHost &hooks);

    // `BorrarUndo`: drops queued work, deletes every level and stored
    // picture, sets NivelUndo to 0.
    void Borrar(Document &doc);

    // Ends the store's thread (queued pictures are dropped) and lets go of
    // every diagram and picture kept in memory. The files stay until the
    // history goes.
    void Stop();

    // Waits until the level's pictures are stored; true when the level can
    // be read back from its file.
    bool WaitForLevel(int level, QString *error = nullptr);
    // The oldest level kept (0: none).
    int OldestLevel() const;
    // Levels whose diagram is kept in memory.
    int LevelsInMemory() const;
    qint64 Bound() const { return m_bound; }
    // Bytes the folder holds (level files and stored pictures).
    qint64 UsedBytes() const;
    UndoStoreWriter &Store() { return *m_writer; }

private:
    struct Level;
    struct Memory;
    struct Picture;
    struct BoxEntry;
    struct Head;

    bool WriteLevel(Document &doc, int level, QString *error);
    std::shared_ptr<const Memory> TakeMemory(const Document &doc, std::vector<quint64> *ids);
    QByteArray LevelBytes(const DiagramSource &source, std::vector<quint64> *ids, QString *error);
    void NewItem(quint64 id, const QByteArray &bytes);
    quint64 PictureId(const QByteArray &bytes);
    void HoldItems(const std::vector<quint64> &ids, int sign);
    // Removes the level's file and lets go of the store's items it holds;
    // its diagram kept in memory stays.
    void ForgetStored(int level, Level &l);
    void DropLevel(int level);
    void DropFrom(int level);
    // Removes every level file of the folder.
    void RemoveLevelFiles();
    bool KeepWithinBound(int newest);
    qint64 EffectiveBound() const;
    void TrimMemory(const Document &doc);
    bool Restorable(int level);
    LoadResult PutBack(Document &doc, int level, const LoadHost &hooks);
    void WatchStore();
    void TellLater(const QString &why);
    void ShowWhenFree(const QString &why);
    void Tell(const QString &text);

    UndoOptions m_options;
    QString m_folder;
    qint64 m_bound = 0;
    std::shared_ptr<UndoStoreWriter> m_writer;
    std::unique_ptr<QObject> m_context;
    QTimer *m_watch = nullptr;  // owned by m_context
    std::function<void(const QString &)> m_show;
    std::function<bool()> m_busy;

    std::map<int, Level> m_levels;
    qint64 m_levelBytes = 0;
    // The store's items (box records and pictures) by number: how many
    // levels (and entries of m_boxes) hold each, and its size.
    struct Item
    {
        int holders = 0;
        qint64 size = 0;
    };
    std::map<quint64, Item> m_items;
    qint64 m_storeBytes = 0;
    // Pictures by buffer: each buffer met gets a number, the buffer held so
    // that its address names no other bytes while the number is in use.
    std::map<const char *, Picture> m_byBuffer;
    std::map<quint64, const char *> m_byId;
    // Each box's entry in the last level file made, and the entries before
    // the boxes: a level file is put together from those still right.
    std::vector<BoxEntry> m_boxes;
    std::unique_ptr<Head> m_head;
    // The new items of the level being recorded, stored together.
    std::vector<std::pair<quint64, QByteArray>> m_pending;
    quint64 m_nextId = 1;
    // The last level recorded, to write an unchanged diagram again cheaply.
    struct Last;
    std::unique_ptr<Last> m_last;
    // Whether a failure was told for this document (by its name).
    bool m_told = false;
    QString m_docName;
};

}  // namespace rf
