#pragma once
// Private-profile INI files, read and written with the rules of the
// profile API rather than QSettings (which re-escapes, re-orders and rewrites
// the whole file):
//  - section and key names compare without regard to case;
//  - values are trimmed of blanks (spaces and tabs); one pair of enclosing
//    quotes (double or single) is then removed;
//  - an absent file, section or key, or an empty value, reads the default;
//  - writing creates the file, the section and the key as needed, changes
//    only the one line (or appends lines) and leaves every other line
//    byte-for-byte as it was; the whole file is replaced atomically;
//  - files are 8-bit text in Windows-1252;
//  - a file name whose exact spelling does not exist but that exists in its
//    folder with another letter case names that file ("Ramifloxia.ini" and
//    "ramifloxia.ini" are the same file, as for the profile functions).
// Values are returned whole: there is no 254-character limit.
// A file is parsed once and kept, parsed, while it stays the same on disk
// (FileStamp below), so lookups do not read it again.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace rf {

// What a file looks like on disk: device, inode, size, and the times of its
// last change and modification to the nanosecond. Equal stamps mean the
// file was not replaced or written in between. Not valid for anything but
// a regular file.
struct FileStamp
{
    bool valid = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileStamp &) const = default;
};
FileStamp StampOf(const QString &path);
// The same for a folder: valid only when `path` is a folder (a link to one
// followed).
FileStamp StampOfFolder(const QString &path);

// A file looked up by name without regard to letter case (as resolveCase
// does), with its stamp from the same look at it.
struct FoundFile
{
    QString path;    // as resolveCase gives it
    FileStamp stamp; // valid when `path` names a regular file
};

class IniContents;

class IniFile
{
public:
    // Value of `key` in `section` of the file at `path`, or `def` when the
    // file, section or key is absent or the value is empty.
    static QString read(const QString &path, const QString &section, const QString &key,
                        const QString &def = QString());
    // The same for a file find() gave back: its name and its stamp are not
    // looked up again (the contents kept parsed are used while the file
    // has that stamp).
    static QString read(const FoundFile &file, const QString &section, const QString &key,
                        const QString &def = QString());

    // Sets `key` of `section` to `value` (creating file, section and key as
    // needed). Returns false when the file cannot be written; the old file is
    // then left as it was.
    static bool write(const QString &path, const QString &section, const QString &key,
                      const QString &value);

    // Names of the sections of the file, in file order, as spelled there
    // (a name that repeats in another case is listed once).
    static QStringList sections(const QString &path);

    // Names of the keys of `section` (the first section of that name), in
    // file order, as spelled there.
    static QStringList keys(const QString &path, const QString &section);

    // The lines of the file, decoded as the lookups decode them and without
    // their line ends (a line ends at CR LF, CR or LF), for readers with
    // rules of their own; empty when the file cannot be read.
    static QStringList lines(const QString &path);

    // The file's contents as they are now, parsed (kept parsed as read()
    // keeps them), for many lookups without a look at the file for each:
    // the same answers as read() on the file at this moment; no section
    // when it cannot be read.
    static IniContents contents(const QString &path);
    // The same for a file find() gave back (its name and stamp are not
    // looked up again).
    static IniContents contents(const FoundFile &file);

    // The same lookups on a file's contents in memory (the parsing is the
    // one of the file lookups).
    static QString readFromBytes(const QByteArray &contents, const QString &section, const QString &key,
                                 const QString &def = QString());
    static QStringList sectionsFromBytes(const QByteArray &contents);
    static QStringList keysFromBytes(const QByteArray &contents, const QString &section);

    // The path as it exists on disk: the given one when it exists or when no
    // other letter case of its file name exists in the folder.
    static QString resolveCase(const QString &path);
    // resolveCase(folder + "/" + name) for a plain file name (no folder
    // separator), with the file's stamp. One look at the file tells both
    // whether it exists as named and what it looks like; only when it does
    // not is the folder's listing consulted. `folderStamp`, when given, is
    // the folder's stamp as the caller has just taken it, so that the
    // folder is not looked at a second time to tell whether its kept
    // listing still holds.
    static FoundFile find(const QString &folder, const QString &name, const FileStamp *folderStamp = nullptr);
};

// A file's contents in memory parsed once, for many lookups: the same
// answers as the *FromBytes lookups on the same bytes.
class IniContents
{
public:
    explicit IniContents(const QByteArray &contents);
    ~IniContents();
    QString read(const QString &section, const QString &key, const QString &def = QString()) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    struct Parsed;

private:
    friend class IniFile;
    explicit IniContents(std::shared_ptr<const Parsed> parsed);
    std::shared_ptr<const Parsed> m_parsed;
};

} // namespace rf
