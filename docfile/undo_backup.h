#pragma once
// The timed backup copy and the recovery after an unclean end.
//
// The backup copy "CopiaSeguridad.qzm" lives in the per-user data folder;
// the main window's 60 000 ms timer calls CopiaSeguridadTick.
#include "model/document.h"
#include "docfile/document_file.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace rf {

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
