#pragma once
// Undo over whole-diagram levels, one history per window.
//
// Each full redraw records a level (`CrearUndo`); `NivelUndo` is the newest
// (0: none). A level is kept two ways:
// - for the newest levels, the diagram itself in memory, box by box, each
//   box shared with the levels around it for as long as it does not change
//   (a level costs only the boxes that changed since the one before), which
//   Undo puts back without reading a file;
// - its level file, "qzm_undo_" + level + ".qzm" in the history's own
//   folder, written before CrearUndo returns: a document file whose "box"
//   entries refer to box records of the folder's store, whose records refer
//   to pictures of the store (undo_pictures.h), read back through the
//   document loader; the records and pictures, each one's bytes once
//   however many levels hold them, are made and written on the store's own
//   thread (undo_writer.h). Only what changed is worked on at a level: a
//   box whose change number (Document::BoxChange) is the one it had at the
//   level before keeps its record, unlooked at.
// Putting a level back leaves every box as a full load of the level does
// (what no record carries: box 0 its own, every other box box 0's, no mark,
// LetUpdate on); only the boxes whose record differs from the box shown
// take the level's record and are drawn again, the others keep their faces.
// The folder's size is bounded (UndoOptions): beyond the bound the oldest
// levels' files go (their diagrams kept in memory stay), and a level that
// alone does not fit is kept in memory only. A level that could not be
// written is told to the user once per document, and a disk with room for
// little more than the levels in memory once (saying whether the disk is
// small or almost full), each after the redraw that met it and after the
// windows of a first start; Undo never passes over a level it cannot put
// back.
// The folder and its store are the history's own: every file is made new
// in them, neither is ever reached through a link, and a name taken by
// anything else is a level not written. A folder removed while the window
// runs (a cleaner of the temporary folder) is made again at the next
// level; the levels it held keep their diagrams in memory, and those
// without are the gap Undo tells of. A folder whose name, or that of the
// program's private folder above it, leads elsewhere (moved away, a link
// put in its place) is given up the same way: nothing is written, read or
// removed through that name, the levels go on in memory, and the levels
// not written are told once. Level files are read back through the folder
// as opened.
#include "model/document.h"
#include "docfile/document_file.h"
#include "docfile/undo_backup.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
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
    // Most bytes the folder may take; negative: from the disk holding it,
    // looked at for every level (UndoFolderBound).
    qint64 boundBytes = -1;
    // Newest levels kept in memory, and the most memory they may hold of
    // their own (pictures the document no longer holds counted in).
    int memoryLevels = 12;
    qint64 memoryBytes = 256LL * 1024 * 1024;
};

// The most bytes an undo folder may take on a disk of `diskBytes` of which
// `freeBytes` are free while the folder takes `usedBytes`: a tenth of the
// disk and a quarter of what is free or the folder's own. A small disk
// gets a small share; nothing only when nothing is free.
qint64 UndoFolderBound(qint64 diskBytes, qint64 freeBytes, qint64 usedBytes);
// Below this much free space (the folder's own bytes counted as free) the
// disk leaves little room: the user is told that only the levels kept in
// memory are sure to be undone, and why (the disk is small, or almost full).
inline constexpr qint64 kUndoDiskAlmostFull = 1024LL * 1024 * 1024;
// Where the bound looks: the size of the disk holding `folder` and its free
// bytes; false when they cannot be known. The system's own figures
// (statvfs) unless replaced (a test stands in a disk of its own).
using UndoDiskSpaceFn = std::function<bool(const QString &folder, qint64 *disk, qint64 *free)>;
UndoDiskSpaceFn &UndoDiskSpace();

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

    // How the user is told: `show` is called on this object's thread once
    // nothing else runs and `busy` says false (never from inside the redraw
    // that met what is told, nor while a window of a first start or any
    // other modal window is open: `busy` says so). The text is put in the
    // running language when it is shown. Without `show` a message box is
    // shown.
    void SetNotices(std::function<void(const QString &text)> show, std::function<bool()> busy = {});

    // `CrearUndo`: raises NivelUndo and records the diagram as that level.
    // False, with the reason, when the level's file could not be kept (the
    // level is then in memory only; a failed write is told once per
    // document, a disk too small once per history).
    bool Crear(Document &doc, QString *error = nullptr);

    // `Undo`: steps back one level and puts that level's diagram back (from
    // memory, else from its file through the document reader), each box as
    // a full load of it leaves it, drawing again only the boxes whose record
    // differs; then the redraw that records no level
    // (NumOpt 99) and the page to its top left. At level 1 or the oldest
    // level kept, shows message 20 titled "c9" and puts that level back
    // again. At a level that cannot be put back (not kept, or its file or
    // store no longer what was written), leaves the diagram and NivelUndo as
    // they are and says that the changes before it can no longer be undone
    // ("undogap").
    LoadResult Undo(Document &doc, const LoadHost &hooks);

    // `BorrarUndo`: drops queued work, deletes every level and stored
    // picture, sets NivelUndo to 0.
    void Borrar(Document &doc);

    // Ends the store's thread (queued pictures are dropped) and lets go of
    // every diagram and picture kept in memory. The files stay until the
    // history goes.
    void Stop();

    // Waits until the level's records and pictures are stored; true when
    // the level can be read back from its file.
    bool WaitForLevel(int level, QString *error = nullptr);
    // The oldest level kept (0: none).
    int OldestLevel() const;
    // Levels whose diagram is kept in memory.
    int LevelsInMemory() const;
    // The bound now (UndoOptions::boundBytes, or the disk's share).
    qint64 Bound() const;
    // Bytes the folder holds (level files and stored items; a box record
    // counted at about its size until the store has made it).
    qint64 UsedBytes() const;
    UndoStoreWriter &Store() { return *m_writer; }

    // What recording levels cost this thread: its processor time in
    // seconds over every Crear so far, and the number of levels recorded.
    double RecordingSeconds() const { return m_recordingSeconds; }
    int LevelsRecorded() const { return m_levelsRecorded; }

private:
    struct RecordChunk;
    struct SnapChunk;
    struct Memory;
    struct Level;
    struct Version;
    struct PictureItem;
    struct Current;
    struct Head;
    struct Picture;
    class LevelBoxes;
    class RecordMaker;

    // -- recording: the diagram box by box (undo_level.cpp)
    void TakeCurrent(const Document &doc);
    // The records of chunk `chunk` at the places of `boxes` made anew, as
    // one version, from those boxes as kept.
    // `from`: for each box that only moved since the record its place
    // named, that record's number (0 for the others).
    void NewVersion(size_t chunk, const std::vector<std::pair<int, std::shared_ptr<const BoxData>>> &boxes,
                    const std::vector<quint64> &from);
    // Place `index` of the diagram taken names no record any more.
    void LeavePlace(int index);
    // Place `index` names `record` (its version known), of `picture`.
    void TakePlace(int index, quint64 record, quint64 picture);
    void OwnChunk(size_t chunk);
    // The versions a chunk's records are of and its pictures, each once.
    static void NameVersions(RecordChunk &chunk);
    void CurrentCount(int count);
    // A box as a level keeps it: its picture in use as the history holds
    // it (its number returned), no picture bytes otherwise (0 returned).
    quint64 KeepBox(BoxData &kept);
    quint64 PictureId(const QByteArray &bytes);
    // The level file of the diagram taken, in m_head's blocks; its length
    // (0 when it could not be made: why in *error).
    qsizetype LevelFile(const Document &doc, QString *error);
    void HoldLevel(Level &l, int sign);
    // One level-held chunk more or less that names the version; with
    // `asBase`, one version more or less whose item may name its records.
    void HoldVersion(quint64 version, int sign, bool asBase = false);
    void HoldPicture(quint64 id, int sign);
    void ForgetVersionIfUnused(quint64 version);
    void ForgetPictureIfUnused(quint64 id);
    void FlushPending();
    // Removes the level's file and lets go of the store's items it holds;
    // its diagram kept in memory stays.
    void ForgetStored(int level, Level &l);
    void DropLevel(int level);
    void DropFrom(int level);
    void DropUnreachable(int shown);
    // Removes every level file of the folder.
    void RemoveLevelFiles();
    // Lets go of the oldest levels' files (their memory stays) until the
    // folder is within `bound`; never the newest's.
    void KeepWithinBound(int newest, qint64 bound);
    // The bound now (-1: the disk's figures cannot be known); whether the
    // disk leaves little room (*little: less than kUndoDiskAlmostFull free,
    // the folder's own bytes counted in) and the key of the message that
    // says why the room is little (*why: "undoroom", the disk is small;
    // "undofull", it is almost full).
    qint64 DiskBound(bool *little, QString *why) const;
    // The folder opened (its descriptor, kept by the caller), made again
    // when it went; -1 with the reason when it is no folder of ours.
    int OpenFolder(QString *why);
    // The folder went with every level file and stored item in it: the
    // levels keep only their diagrams in memory.
    void LoseStore();
    // Its name leads elsewhere now: as when it went (LoseStore), and the
    // folder held is let go of.
    void LoseFolder();
    // Whether the folder's name still leads to the folder held (the level
    // files are read through it); when it leads elsewhere, LoseFolder.
    bool FolderStillHeld();
    // Keeps the newest levels' diagrams up to level `shown` in memory, within the bounds.
    void TrimMemory(int shown);
    // -- putting back
    bool Restorable(int level);
    LoadResult PutBack(Document &doc, int level, const LoadHost &hooks);
    void ShowLevel(Document &doc, const LevelBoxes &level, const LoadHost &hooks);
    void AdoptLevel(const Document &doc, const Level &l);
    // -- telling
    void WatchStore();
    void TellLater(int kind, const QString &why = QString());
    void ShowWhenFree(int kind, const QString &why);
    void Tell(const QString &text);

    UndoOptions m_options;
    QString m_folder;
    // The folder as made, held open: its link count falls to 0 when it is
    // removed (-1: not made).
    int m_folderFd = -1;
    std::shared_ptr<UndoStoreWriter> m_writer;
    std::unique_ptr<QObject> m_context;
    QTimer *m_watch = nullptr;  // owned by m_context
    std::function<void(const QString &)> m_show;
    std::function<bool()> m_busy;

    std::map<int, Level> m_levels;
    // The numbers of the levels with a copy in memory, and of those kept
    // neither in memory nor on disk: what each change looks at of the
    // levels, however many a long session has kept on disk.
    std::set<int> m_inMemory, m_unkept;
    // The two sets brought up to date with level `level` (null: gone).
    void NoteLevel(int level, const Level *l);
    qint64 m_levelBytes = 0;
    // The store's items: a level's new box records of one chunk, a version,
    // by its number; pictures by theirs. A record's number is its
    // version's and its place in the chunk.
    std::unordered_map<quint64, Version> m_versions;
    std::unordered_map<quint64, PictureItem> m_pictureItems;
    quint64 m_nextVersion = 1;
    quint64 m_nextPicture = 1;
    qint64 m_storeBytes = 0;
    // Pictures by buffer: each buffer met gets a number, the buffer held so
    // that its address names no other bytes while the number is in use.
    std::unordered_map<const char *, Picture> m_byBuffer;
    std::unordered_map<quint64, const char *> m_byId;
    // The diagram as the last level recorded or put back holds it.
    std::unique_ptr<Current> m_cur;
    // Each box's BoxAnyChange when the last level put back left every box
    // with what a full load gives it of the values no record carries: a box
    // whose number (and box 0's) is still the same holds them still.
    std::vector<quint64> m_heldAsLoaded;
    std::unique_ptr<Head> m_head;
    // Versions and pictures newly held by the level being recorded, handed
    // to the store together once the level is kept.
    std::vector<quint64> m_pendingVersions;
    std::vector<quint64> m_pendingPictures;
    // Each box's name in the level files, as encoded: box i's from
    // m_boxNameAt[i] to m_boxNameAt[i + 1].
    QByteArray m_boxNames;
    std::vector<qsizetype> m_boxNameAt;
    // What telling has done: a failed write per document (by its name), a
    // disk too small once.
    bool m_told = false;
    bool m_roomTold = false;
    bool m_roomWaiting = false;
    QString m_docName;
    double m_recordingSeconds = 0;
    int m_levelsRecorded = 0;
};

}  // namespace rf
