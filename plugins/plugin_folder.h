#pragma once
// The plug-in folder and the libraries in it: their version strings, read
// from the libraries' metadata without running any of their code, and the
// objects they create by ProgID. Plug-ins are taken from the program's own
// plug-in folder only; nothing is registered anywhere.
#include "plugins/plugin_interface.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace rf::plugins {

// The eight version strings of a library, in this order.
struct VersionStrings
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
};

// The version strings of the library at `path`: eight empty texts for a file
// that is no plug-in library of this program (not a library, unreadable, a
// library of another kind); "?" for a string its metadata lacks. A value is
// cut to 254 characters.
VersionStrings GetVersionStrings(const QString &path);

// The plug-in folder: "Plugins" in the program folder (an existing folder of
// that name in another letter case is taken), without trailing separator.
QString PluginFolder();

// The libraries of the plug-in folder, full paths sorted by file name.
QStringList PluginLibraries();

// The ProgID of a plug-in library's ProductName: the text after "qzm!" when
// the name starts exactly so and contains a "."; empty otherwise.
QString ProgIdOf(const QString &productName);

// Creates the object of class `progId` from the library at `path`: nullptr,
// with the reason in *error, when the library cannot be loaded, is no
// plug-in library of this program or has no such class.
QObject *CreateObject(const QString &path, const QString &progId, QWidget *parent, QString *error = nullptr);

// The library of the plug-in folder whose metadata lists the control
// `progId` (without regard to case) in "Controls"; empty when none does.
QString FindControlLibrary(const QString &progId);

// The call-by-name service handed to every library.
PluginCaller &Caller();

} // namespace rf::plugins
