#include "platform/ini_file.h"
#include "platform/whole_file.h"

#include "platform/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace rf {

namespace {

// The stamp of what `sb` describes.
FileStamp StampOfStat(const struct stat &sb)
{
    FileStamp st;
    st.valid = true;
    st.device = quint64(sb.st_dev);
    st.inode = quint64(sb.st_ino);
    st.size = qint64(sb.st_size);
    st.mtimeNs = qint64(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec;
    st.ctimeNs = qint64(sb.st_ctim.tv_sec) * 1000000000 + sb.st_ctim.tv_nsec;
    return st;
}

// The stamp of a file system entry of the given type (S_IFREG, S_IFDIR).
FileStamp StampOfType(const QString &path, mode_t type)
{
    struct stat sb;
    if (::stat(QFile::encodeName(path).constData(), &sb) != 0 || (sb.st_mode & S_IFMT) != type)
        return FileStamp();
    return StampOfStat(sb);
}

} // namespace

FileStamp StampOf(const QString &path)
{
    return StampOfType(path, S_IFREG);
}

FileStamp StampOfFolder(const QString &path)
{
    return StampOfType(path, S_IFDIR);
}

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// One line of the file: its bytes without the line end, the line end, and
// what it holds.
struct Line
{
    QByteArray body;
    QByteArray eol;
    enum Kind { Blank, Comment, Section, Key, Other } kind = Other;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed and unquoted
    qsizetype eq = -1; // byte index of '=' in body
};

struct Document
{
    bool utf8 = false; // started with a UTF-8 byte-order mark (kept on write)
    std::vector<Line> lines;
    // For lookups in the file as parsed (not kept up to date by edits):
    // the first header of each section name, and the first line of each key
    // name within a header's section, names case-folded.
    QHash<QString, qsizetype> firstSection;
    QHash<std::pair<qsizetype, QString>, qsizetype> firstKey;
};

// The index of a key within the section whose header is at `header`.
std::pair<qsizetype, QString> keyIndex(qsizetype header, const QString &key)
{
    return {header, key.toCaseFolded()};
}

QString decode(const Document &doc, const QByteArray &bytes)
{
    return doc.utf8 ? QString::fromUtf8(bytes) : fromCp1252(bytes);
}

QByteArray encode(const Document &doc, const QString &text)
{
    return doc.utf8 ? text.toUtf8() : toCp1252(text);
}

QString unquote(QStringView v)
{
    v = v.trimmed();
    if (v.size() >= 2) {
        const QChar f = v.front();
        if ((f == u'"' || f == u'\'') && v.back() == f)
            v = v.mid(1, v.size() - 2);
    }
    return v.toString();
}

void classify(const Document &doc, Line &l)
{
    const QString text = decode(doc, l.body);
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty()) {
        l.kind = Line::Blank;
    } else if (t.startsWith(u';')) {
        l.kind = Line::Comment;
    } else if (t.startsWith(u'[')) {
        l.kind = Line::Section;
        const qsizetype close = t.indexOf(u']');
        l.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
    } else {
        l.kind = Line::Key;
        l.eq = l.body.indexOf('=');
        if (l.eq < 0) {
            l.name = t.toString();
        } else if (!doc.utf8) {
            // One byte is one character: the name and the value are parts
            // of the decoded line.
            l.name = QStringView(text).left(l.eq).trimmed().toString();
            l.value = unquote(QStringView(text).mid(l.eq + 1));
        } else {
            l.name = decode(doc, l.body.left(l.eq)).trimmed();
            l.value = unquote(decode(doc, l.body.mid(l.eq + 1)));
        }
    }
}

Document parse(const QByteArray &raw)
{
    // Line ends share these: most lines end alike.
    static const QByteArray kCrLf = QByteArrayLiteral("\r\n");
    static const QByteArray kLf = QByteArrayLiteral("\n");
    static const QByteArray kCr = QByteArrayLiteral("\r");
    Document doc;
    QByteArray data = raw;
    if (data.startsWith(kUtf8Bom)) {
        doc.utf8 = true;
        data.remove(0, 3);
    }
    qsizetype pos = 0;
    const qsizetype n = data.size();
    doc.lines.reserve(size_t(data.count('\n') + data.count('\r')) + 1);
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        Line l;
        l.body = data.mid(pos, end - pos);
        qsizetype next = end;
        if (next < n) {
            if (data[next] == '\r' && next + 1 < n && data[next + 1] == '\n') {
                next += 2;
                l.eol = kCrLf;
            } else {
                l.eol = data[next] == '\n' ? kLf : kCr;
                next += 1;
            }
        }
        classify(doc, l);
        doc.lines.push_back(std::move(l));
        pos = next;
    }
    qsizetype header = -1;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const Line &l = doc.lines[i];
        if (l.kind == Line::Section) {
            const QString name = l.name.toCaseFolded();
            if (doc.firstSection.contains(name)) {
                header = -1; // a later section of a name already seen: never looked up
            } else {
                header = qsizetype(i);
                doc.firstSection.insert(name, header);
            }
        } else if (l.kind == Line::Key && header >= 0) {
            auto k = keyIndex(header, l.name);
            if (!doc.firstKey.contains(k))
                doc.firstKey.insert(std::move(k), qsizetype(i));
        }
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QByteArray out;
    if (doc.utf8)
        out.append(kUtf8Bom);
    for (const Line &l : doc.lines) {
        out.append(l.body);
        out.append(l.eol);
    }
    return out;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

struct IniContents::Parsed
{
    Document doc;
};

namespace {

// Parsed files kept between lookups while they stay the same on disk
// (FileStamp: device, inode, size and times to the nanosecond), so a lookup
// neither reads nor parses the file again.
struct Cached
{
    FileStamp stamp;
    std::shared_ptr<const IniContents::Parsed> parsed;
};

std::mutex &CacheLock()
{
    static std::mutex m;
    return m;
}

QHash<QString, Cached> &Cache()
{
    static QHash<QString, Cached> c;
    return c;
}

constexpr int kCachedFiles = 16;

// The parsed contents of a file just found (nothing when it is no regular
// file).
std::shared_ptr<const IniContents::Parsed> loadFound(const FoundFile &file)
{
    if (!file.stamp.valid)
        return nullptr;
    const QString &real = file.path;
    const FileStamp &before = file.stamp;
    {
        std::lock_guard<std::mutex> g(CacheLock());
        const auto it = Cache().constFind(real);
        if (it != Cache().constEnd() && it->stamp == before)
            return it->parsed;
    }
    QFile f(real);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    auto parsed = std::make_shared<const IniContents::Parsed>(IniContents::Parsed{parse(f.readAll())});
    // Kept only when the file did not change while it was read.
    if (StampOf(real) == before) {
        std::lock_guard<std::mutex> g(CacheLock());
        if (Cache().size() >= kCachedFiles)
            Cache().clear();
        Cache().insert(real, Cached{before, parsed});
    }
    return parsed;
}

FoundFile findAt(const QString &path, const QString &folder, const QString &name, const FileStamp *folderStamp);

// The file a path names, found as resolveCase finds it, with its stamp.
FoundFile findPath(const QString &path)
{
    const QFileInfo fi(path);
    return findAt(path, fi.path(), fi.fileName(), nullptr);
}

std::shared_ptr<const IniContents::Parsed> loadParsed(const QString &path)
{
    return loadFound(findPath(path));
}

std::shared_ptr<const Document> loadShared(const QString &path)
{
    auto parsed = loadParsed(path);
    if (!parsed)
        return nullptr;
    const Document *doc = &parsed->doc;
    return std::shared_ptr<const Document>(std::move(parsed), doc);
}

void forget(const QString &path)
{
    std::lock_guard<std::mutex> g(CacheLock());
    Cache().remove(IniFile::resolveCase(path));
}


// Index of the header of the first section named `section`, or -1.
qsizetype findSection(const Document &doc, const QString &section)
{
    for (size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Line::Section && sameName(doc.lines[i].name, section))
            return qsizetype(i);
    return -1;
}

// One past the last line of the section whose header is at `header`.
size_t sectionEnd(const Document &doc, size_t header)
{
    size_t i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Line::Section)
        ++i;
    return i;
}

// The line ending new lines get: that of the file's first line, else "\n".
QByteArray lineEnding(const Document &doc)
{
    for (const Line &l : doc.lines)
        if (!l.eol.isEmpty())
            return l.eol;
    return "\n";
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

QString lookup(const Document &d, const QString &section, const QString &key, const QString &def);
QStringList sectionsOf(const Document &d);
QStringList keysOf(const Document &d, const QString &section);

// The names in a folder, kept while the folder stays the same: a missing
// settings file is otherwise looked for by listing its folder at every
// lookup.
// `known`, when given, is the folder's stamp as the caller has just taken it.
QStringList FolderEntries(const QString &folder, const FileStamp *known = nullptr)
{
    struct Kept
    {
        FileStamp stamp;
        QStringList names;
    };
    static QHash<QString, Kept> kept;
    static std::mutex lock;
    // A file added, removed or renamed in the folder changes its times.
    const FileStamp stamp = known ? *known : StampOfType(folder, S_IFDIR);
    if (!stamp.valid)
        return {};
    {
        std::lock_guard<std::mutex> g(lock);
        const auto it = kept.constFind(folder);
        if (it != kept.constEnd() && it->stamp == stamp)
            return it->names;
    }
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    // Kept only when the folder did not change while it was listed.
    if (StampOfType(folder, S_IFDIR) == stamp) {
        std::lock_guard<std::mutex> g(lock);
        if (kept.size() >= 16)
            kept.clear();
        kept.insert(folder, Kept{stamp, names});
    }
    return names;
}

} // namespace

namespace {

// The name of an existing entry of the path's folder that differs from the
// path's file name only in letter case, or the path itself.
QString otherCaseOf(const QString &path)
{
    const QFileInfo fi(path);
    const QDir dir = fi.dir();
    const QString name = fi.fileName();
    if (name.isEmpty())
        return path;
    for (const QString &e : FolderEntries(dir.path()))
        if (sameName(e, name))
            return dir.filePath(e);
    return path;
}

// The file `path`, named `name` in `folder`, found as resolveCase finds it,
// with its stamp. Whatever exists under the name as given is the file, and
// one look at it both finds it and stamps it (something else there, a
// folder, is no file to read); only when nothing is there is the folder's
// listing consulted for the name in another letter case.
FoundFile findAt(const QString &path, const QString &folder, const QString &name, const FileStamp *folderStamp)
{
    FoundFile found;
    found.path = path;
    struct stat sb;
    if (::stat(QFile::encodeName(path).constData(), &sb) == 0) {
        if (S_ISREG(sb.st_mode))
            found.stamp = StampOfStat(sb);
        return found;
    }
    if (name.isEmpty())
        return found;
    for (const QString &e : FolderEntries(folder, folderStamp))
        if (sameName(e, name)) {
            found.path = folder + QLatin1Char('/') + e;
            found.stamp = StampOf(found.path);
            break;
        }
    return found;
}

} // namespace

QString IniFile::resolveCase(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    return otherCaseOf(path);
}

FoundFile IniFile::find(const QString &folder, const QString &name, const FileStamp *folderStamp)
{
    return findAt(folder + QLatin1Char('/') + name, folder, name, folderStamp);
}

QString IniFile::read(const FoundFile &file, const QString &section, const QString &key, const QString &def)
{
    if (section.isEmpty() || key.isEmpty())
        return def;
    const auto parsed = loadFound(file);
    if (!parsed)
        return def;
    return lookup(parsed->doc, section, key, def);
}

QString IniFile::read(const QString &path, const QString &section, const QString &key,
                      const QString &def)
{
    // No key asked for: the file is not looked at.
    if (section.isEmpty() || key.isEmpty())
        return def;
    return read(findPath(path), section, key, def);
}

QString IniFile::readFromBytes(const QByteArray &contents, const QString &section, const QString &key,
                               const QString &def)
{
    if (section.isEmpty() || key.isEmpty())
        return def;
    return IniContents(contents).read(section, key, def);
}

QStringList IniFile::sectionsFromBytes(const QByteArray &contents)
{
    return IniContents(contents).sections();
}

QStringList IniFile::keysFromBytes(const QByteArray &contents, const QString &section)
{
    return IniContents(contents).keys(section);
}

IniContents::IniContents(const QByteArray &contents)
    : m_parsed(std::make_shared<const Parsed>(Parsed{parse(contents)}))
{
}

IniContents::IniContents(std::shared_ptr<const Parsed> parsed) : m_parsed(std::move(parsed)) {}

IniContents IniFile::contents(const QString &path)
{
    return contents(findPath(path));
}

IniContents IniFile::contents(const FoundFile &file)
{
    auto parsed = loadFound(file);
    return parsed ? IniContents(std::move(parsed)) : IniContents(QByteArray());
}

IniContents::~IniContents() = default;

QString IniContents::read(const QString &section, const QString &key, const QString &def) const
{
    if (section.isEmpty() || key.isEmpty())
        return def;
    return lookup(m_parsed->doc, section, key, def);
}

QStringList IniContents::sections() const
{
    return sectionsOf(m_parsed->doc);
}

QStringList IniContents::keys(const QString &section) const
{
    return keysOf(m_parsed->doc, section);
}

namespace {

QString lookup(const Document &d, const QString &section, const QString &key, const QString &def)
{
    // The first section of that name, the first key of that name in it.
    const auto s = d.firstSection.constFind(section.toCaseFolded());
    if (s == d.firstSection.constEnd())
        return def;
    const auto k = d.firstKey.constFind(keyIndex(*s, key));
    if (k == d.firstKey.constEnd())
        return def;
    const Line &l = d.lines[size_t(*k)];
    return l.value.isEmpty() ? def : l.value;
}

} // namespace

bool IniFile::write(const QString &path, const QString &section, const QString &key,
                    const QString &value)
{
    // A section or key that would not read back as itself is refused rather
    // than written as a damaged line.
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || hasLineBreak(section)
        || hasLineBreak(key) || section.contains(u']') || key.contains(u'=')
        || key.trimmed().startsWith(u'[') || key.trimmed().startsWith(u';'))
        return false;
    // A value is one line: line breaks inside it would start new lines.
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');

    const QString target = resolveCase(path);
    Document doc;
    {
        QFile f(target);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return false;
            doc = parse(f.readAll());
        }
    }
    const QByteArray nl = lineEnding(doc);
    const qsizetype header = findSection(doc, section);
    if (header < 0) {
        if (!doc.lines.empty() && doc.lines.back().eol.isEmpty())
            doc.lines.back().eol = nl;
        Line h;
        h.body = encode(doc, QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        h.eol = nl;
        Line k;
        k.body = encode(doc, key.trimmed() + QLatin1Char('=') + v);
        k.eol = nl;
        doc.lines.push_back(h);
        doc.lines.push_back(k);
    } else {
        const size_t end = sectionEnd(doc, size_t(header));
        bool done = false;
        for (size_t i = size_t(header) + 1; i < end && !done; ++i) {
            Line &l = doc.lines[i];
            if (l.kind == Line::Key && sameName(l.name, key)) {
                // Keep the key as spelled in the file, with whatever stood
                // before the equals sign.
                if (l.eq >= 0)
                    l.body = l.body.left(l.eq + 1) + encode(doc, v);
                else
                    l.body = encode(doc, l.name + QLatin1Char('=') + v);
                done = true;
            }
        }
        if (!done) {
            // After the last non-blank line of the section.
            size_t at = size_t(header) + 1;
            for (size_t i = size_t(header) + 1; i < end; ++i)
                if (doc.lines[i].kind != Line::Blank)
                    at = i + 1;
            if (doc.lines[at - 1].eol.isEmpty())
                doc.lines[at - 1].eol = nl;
            Line k;
            k.body = encode(doc, key.trimmed() + QLatin1Char('=') + v);
            k.eol = nl;
            doc.lines.insert(doc.lines.begin() + qsizetype(at), k);
        }
    }
    const bool written = WriteWholeFile(target, serialize(doc));
    forget(target);
    return written;
}

QStringList IniFile::sections(const QString &path)
{
    const auto doc = loadShared(path);
    return doc ? sectionsOf(*doc) : QStringList();
}

QStringList IniFile::keys(const QString &path, const QString &section)
{
    const auto doc = loadShared(path);
    return doc ? keysOf(*doc, section) : QStringList();
}

QStringList IniFile::lines(const QString &path)
{
    const auto doc = loadShared(path);
    QStringList out;
    if (!doc)
        return out;
    out.reserve(qsizetype(doc->lines.size()));
    for (const Line &l : doc->lines)
        out.append(decode(*doc, l.body));
    return out;
}

namespace {

QStringList sectionsOf(const Document &d)
{
    const Document *doc = &d;
    QStringList out;
    for (const Line &l : doc->lines)
        if (l.kind == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    return out;
}

QStringList keysOf(const Document &d, const QString &section)
{
    const Document *doc = &d;
    QStringList out;
    const qsizetype header = findSection(*doc, section);
    if (header < 0)
        return out;
    const size_t end = sectionEnd(*doc, size_t(header));
    for (size_t i = size_t(header) + 1; i < end; ++i) {
        const Line &l = doc->lines[i];
        if (l.kind == Line::Key && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    }
    return out;
}

} // namespace

} // namespace rf
