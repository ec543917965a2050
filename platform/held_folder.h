#pragma once
// Folders the program makes for itself and then uses only through the
// descriptor it opened: what is removed there is removed through that
// descriptor, never through a name that may lead elsewhere by then.
//
// RemoveFolderContents(dir): removes every entry of the open folder `dir`,
//   the folders below it with what they hold, each opened by itself without
//   following a link (a link is removed, never what it leads to) and never
//   crossing onto another disk; true when the folder is left empty.
// NameLeadsTo(parent, name, held): whether the entry `name` of the open
//   folder `parent` is, itself and not through a link, the folder `held`
//   is open on.
// RemoveHeldFolder(parent, name, held): removes what the folder `held` holds
//   (through `held`), then its name in `parent` when that name still leads
//   to it; a name that leads elsewhere by then is left as it is. True when
//   the folder went.
// RemoveFolderAt(parent, name): removes the folder `name` of `parent` and
//   what it holds when it is a folder of this user (not a link, which is
//   left as it is); true when it went.
// MakeHeldFolder(parent, prefix, name): makes a new private folder (mode
//   0700) named `prefix` and six random letters in `parent`, never one found
//   there, and opens it (checked to be that folder, of this user); its
//   descriptor and its name in *name, or -1.
// LockHeldFolder(dir): makes the lock file "instance.lock" new in the open
//   folder and holds it (flock, as QLockFile holds its own) while the
//   process runs, so that a start-up sweep tells the folder of a running
//   instance; it names the process as QLockFile does. -1 when it could not
//   be made.
#include <QByteArray>

namespace rf {

bool RemoveFolderContents(int dir);
bool NameLeadsTo(int parent, const QByteArray &name, int held);
bool RemoveHeldFolder(int parent, const QByteArray &name, int held);
bool RemoveFolderAt(int parent, const QByteArray &name);
int MakeHeldFolder(int parent, const QByteArray &prefix, QByteArray *name);
int LockHeldFolder(int dir);
inline constexpr const char *kHeldFolderLock = "instance.lock";

} // namespace rf
