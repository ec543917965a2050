#pragma once
// Registers the program, for the current user, as the program that opens a
// document type: a shared-mime-info package with the type (a glob for the
// extension, and the magic the document writer puts at the start of every
// binary document), a desktop entry whose command line opens a document
// (the program's path quoted for the desktop, then %f), the two caches
// brought up to date, and the entry made the type's default handler.
//
// Written under $XDG_DATA_HOME (or ~/.local/share):
//   mime/packages/ramifloxia.xml, applications/ramifloxia.desktop;
// the default handler goes where `xdg-mime default` keeps it
// ($XDG_CONFIG_HOME/mimeapps.list for the generic desktop).
// The helper programs run with an argument list, never through a shell.
#include <QString>
#include <QStringList>

#include <exception>

namespace rf {

// A field the registration needs is empty.
struct AssociateError : public std::exception
{
    int number = 0;
    QString source;
    QString description;

    AssociateError(int n, const QString &src, const QString &text);
    const char *what() const noexcept override;

private:
    QByteArray m_what;
};

class CAssociate
{
public:
    // Human-readable name of the document type.
    QString Title;
    // Programmatic name of the document type ("Qzm.Esquema"); the MIME type
    // is made from it (see MimeType()).
    QString Class;
    // The extension, with its dot (".qzm"); none, no glob.
    QString extension;
    // The program that opens the documents, without arguments.
    QString AppCommand;
    // The icon file of the entry; empty, none.
    QString DefaultIcon;

    // Writes the registration. Throws AssociateError 922 (empty Title), 926
    // (empty Class) or 930 (empty AppCommand) before writing anything.
    // Returns an empty text when everything was done, otherwise what failed
    // (the files written stay).
    QString Associate() const;

    // "application/x-" and Class in lower case with dots made dashes:
    // "Qzm.Esquema" gives "application/x-qzm-esquema".
    QString MimeType() const;

    // The file names written.
    static QString DesktopFileName() { return QStringLiteral("ramifloxia.desktop"); }
    static QString PackageFileName() { return QStringLiteral("ramifloxia.xml"); }
    // $XDG_DATA_HOME when it is an absolute path, otherwise ~/.local/share.
    static QString DataHome();

    // The contents written (also for the tests).
    QByteArray DesktopEntry() const;
    QByteArray MimePackage() const;

    // One argument of a desktop entry's Exec key: quoted when it holds a
    // character the desktop reserves (the characters the quoting reserves
    // escaped), "%" doubled, then escaped as a desktop-file string value.
    static QString ExecArgument(const QString &arg);
    // What goes before the program's path on the Exec line so that every
    // desktop finds the program: empty, or a launcher and a space when the
    // path holds a "%".
    static QString ExecLauncher(const QString &program);
    // A value of a desktop-file string key, escaped.
    static QString DesktopString(const QString &text);

    // The magic at the start of every binary document.
    static QByteArray Magic();
};

} // namespace rf
