#pragma once
// Undo over whole-document snapshots, and the timed backup copy.
//
// Snapshots are ordinary documents without thumbnail, "qzm_undo_" + level +
// ".qzm" in this running instance's private temporary folder, so two
// running copies of the program never share them. The document's
// `NivelUndo` is the newest level (0: none). Every snapshot adds a level;
// one of a diagram unchanged since the last snapshot is a second name for
// that snapshot's file (written in full should that file not be written
// yet when its turn comes).
//
// The backup copy "CopiaSeguridad.qzm" lives in the per-user data folder;
// the main window's 60 000 ms timer calls CopiaSeguridadTick.
#include "model/document.h"
#include "docfile/document_file.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace rf {

// The folder of the snapshots (Paths::instanceTempFolder()).
QString UndoFolder();
// The snapshot of a level.
QString UndoSnapshotPath(int level);

// `CrearUndo`: raises NivelUndo and records the diagram as the snapshot of
// the new level. Only a copy of the document is taken here (texts and
// pictures' bytes shared, not copied); the file is written on the
// snapshots' own thread, in the order the levels were recorded unless one
// is waited for (below), straight from the copy's memory (no whole file is
// made in memory). The queue of snapshots not yet written is bounded by
// the memory they hold of their own (what the document no longer shares
// with them), not by their number: only when that passes 64 MB does this
// wait for the writer. A snapshot of a level still queued from before an
// undo is replaced by the new one, so no older snapshot lands on the name
// after it. False, with the level left as it was, only when there is no
// folder for snapshots. A write that fails later is known to whoever reads
// the level (WaitForUndoSnapshot); no message either way, as the redraw
// calls this after every change.
bool CrearUndo(Document &doc, QString *error = nullptr);

// Waits until the snapshot of `level` recorded last is written; a snapshot
// of that level still queued is written next, before those recorded ahead
// of it. True when its file at UndoSnapshotPath(level) is that complete
// snapshot; false, with the reason, when it could not be written or was
// dropped by an undo below it (the name then holds no file, or none that
// may be read as that level).
bool WaitForUndoSnapshot(int level, QString *error = nullptr);

// `Undo`: steps back one level (at level 1 or 0 the level stays and message
// 20 titled "c9" is shown), waits for that level's snapshot (written first
// of those queued) and loads it with OptNum 99, so the load records no new
// snapshot. The snapshots of the levels above it not yet written are
// dropped (a new edit records those levels again), one being written is
// abandoned; their names are left without a file and count as failed. A
// level whose snapshot could not be written is passed over for the one
// below it (at level 1 the load's message "f1" is shown and nothing is
// loaded). The boxes loaded take the diagram's picture bytes where they
// are equal (CommitDiagram). The current path `NombreActual` is left
// alone. Nothing is loaded when no snapshot exists (level 0).
LoadResult Undo(Document &doc, const LoadHost &hooks);

// Lets go of what is kept for `doc` between snapshots (its last snapshot's
// copy, which holds its pictures), for a document that goes away; its
// snapshot files and those still being written are left alone.
void ForgetUndoState(const Document &doc);

// `BorrarUndo`: drops the snapshots not yet written, waits for the one
// being written (abandoned at its next piece), deletes this instance's snapshot files (failures skipped)
// and sets NivelUndo to 0.
void BorrarUndo(Document &doc);

// ---- backup copy --------------------------------------------------------

// The per-user data folder's "CopiaSeguridad.qzm" for the first running
// instance (Instance::isFirst()); "CopiaSeguridad-<instance name>.qzm" for an
// instance started while another runs (Instance::name(): a name no other
// instance has had, so no later instance writes over its copy).
QString BackupPath();

// After an unclean end: moves the backup copy at `from` to a new name of its
// own in the data folder ("CopiaSeguridad-<date>-<time>.qzm", "-2" and so on
// added when taken), which no later run writes over. Returns that path;
// empty when there was no copy or it could not be moved.
QString KeepBackupAside(const QString &from = BackupPath());

// The backup copies of the further instances that ended without their
// clean exit (see Instance::claimEnded), each moved aside as
// KeepBackupAside() does; returns the paths they were kept under.
QStringList KeepEndedInstancesBackups();

// Every copy kept aside so far (by KeepBackupAside), by name.
QStringList KeptBackups();

// Writes the backup copy (with thumbnail) at `path`; false with the reason
// when it cannot be written (an older copy then stays whole).
bool GuardarCopiaSeguridad(const Document &doc, const QString &path, const ThumbnailSource &thumbnail,
                           QString *error = nullptr);

// One tick of the backup timer: writes the backup copy at BackupPath(). A
// failure is reported once ("f3" and the reason); later failures stay quiet
// until a write succeeds again.
bool CopiaSeguridadTick(const Document &doc, const ThumbnailSource &thumbnail, QWidget *parent = nullptr);

// True when the previous run did not end cleanly (per-user value "Running"
// is 1) and the setting `misc` `recoveraftercrash` is "1"; always false for
// an instance started while another runs.
bool RecuperacionPendiente();

// `ObtenerCopiaSeguridad`: loads the backup copy at `path` with OptNum 0 and,
// when it loaded, tells the user (message 9 titled "c8"). A copy that is
// missing or damaged leaves the diagram as it was and says why.
LoadResult ObtenerCopiaSeguridad(Document &doc, const QString &path, const LoadHost &hooks);

}  // namespace rf
