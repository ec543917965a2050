#pragma once
// Where the program finds and keeps its files.
//
// programFolder(): where the executable and "Idiomas/" live. The environment
//   variable RAMIFLOXIA_PROGRAM_DIR overrides it (read on every call, so tests
//   may point it elsewhere); otherwise QCoreApplication::applicationDirPath().
// configFolder(), dataFolder(), stateFolder(): per-user folders following the
//   XDG rules ($XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_STATE_HOME, with the
//   usual fallbacks under $HOME), each with a "ramifloxia" subfolder, created
//   when asked for.
// instanceTempFolder(): a private folder for this running instance inside the
//   system temporary folder ("ramifloxia-XXXXXX", holding a lock while the
//   instance runs), created on first use and removed with all its contents
//   when the program exits. Empty when it cannot be made: nothing falls back
//   to predictable names in the shared temporary folder. The folder is
//   opened once when made and used only through that: its name is for
//   messages and for telling it apart (isInstanceTempFolder).
// openInstanceTempFolder(): a descriptor of the folder (the caller closes
//   it) while its name still leads to the folder made; made again when
//   nothing stands at its name any more (a cleaner of the temporary folder
//   removed it); -1 with errno ELOOP while anything else stands there (the
//   folder moved away and a link or another folder put in its place):
//   nothing is done through that name. At exit what it holds is removed
//   through the folder as opened, and its name only while it leads there.
// removeStaleInstanceFolders(): removes the private folders that instances
//   no longer running left behind (a crash skips the removal at exit), the
//   scanner plug-in's ("qzmtwain-XXXXXX") among them, in the system temporary
//   folder, or in `folder` when given; returns how many were
//   removed. Each is opened by itself, never through a link, and emptied
//   through what was opened (RemoveHeldFolder).
// systemTempFolder(): the system's temporary folder.
//
// Files that belong in the program folder (settings file, log, preview
// cache) go through writableProgramFile(name, kind):
//   - when the program folder is writable: programFolder()/name;
//   - otherwise: configFolder()/name for ProgramFileKind::Settings,
//     stateFolder()/name for ProgramFileKind::Log and ProgramFileKind::Cache.
//   Readers and writers call the same function, so a value read is found
//   where it was written. In the chosen folder an existing file whose name
//   differs only in letter case is used ("Ramifloxia.ini" = "ramifloxia.ini").
//
// All folders are returned without a trailing separator.
#include "platform/ini_file.h"

#include <QString>

namespace rf {

enum class ProgramFileKind { Settings, Log, Cache };

class Paths
{
public:
    static QString programFolder();
    static QString configFolder();
    static QString dataFolder();
    static QString stateFolder();
    static QString instanceTempFolder();
    static int openInstanceTempFolder();
    static bool isInstanceTempFolder(const QString &path);
    static int removeStaleInstanceFolders();
    static int removeStaleInstanceFolders(const QString &folder);
    static QString systemTempFolder();

    static QString writableProgramFile(const QString &name, ProgramFileKind kind);
    // The same file with its stamp, from the same looks at the folder and
    // the file (for a reader of the file that goes on at once).
    static FoundFile findWritableProgramFile(const QString &name, ProgramFileKind kind);

    // programFolder()/relative, with an existing file or folder of another
    // letter case found in its place (language files are looked up this way).
    static QString programFile(const QString &relative);

    // True when new files can be created in `folder`.
    static bool isWritableFolder(const QString &folder);
};

} // namespace rf
