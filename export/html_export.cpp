#include "export/html_export.h"

#include "pictures/picture_loader.h"
#include "model/write_failure_text.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace rf {

QString ZPad(const QString &Val, int Digits)
{
    if (Val.size() >= Digits)
        return Val;
    return QString(Digits - Val.size(), QLatin1Char('0')) + Val;
}

QString HexColor(qint32 LngColor)
{
    const qint32 blue = std::max<qint32>(0, LngColor / 65536);
    const qint32 green = std::max<qint32>(0, (LngColor % 65536) / 256);
    const qint32 red = std::max<qint32>(0, LngColor % 256);
    auto hex = [](qint32 v) { return ZPad(QString::number(v, 16).toUpper(), 2); };
    return hex(red) + hex(green) + hex(blue);
}

int HTMLFontSize(double WinSize)
{
    if (WinSize < 8) return 1;
    if (WinSize < 10) return 2;
    if (WinSize < 12) return 3;
    if (WinSize < 14) return 4;
    if (WinSize < 18) return 5;
    if (WinSize < 24) return 6;
    return 7;
}

QString HtmlEscape(const QString &text, bool lineBreaks)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '\r':
        case '\n':
            if (lineBreaks) {
                if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                out += QLatin1String("<br>");
            } else {
                out += c;
            }
            break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// The first bytes' picture type as a file extension, "" when unknown. The
// type test of the loader takes a test that would read past the end for a
// match, so it is asked only about bytes long enough for every test.
QString ExtensionOfBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("gif");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (bytes.size() < 64)
        return QString();
    const QString kind = globalImage::DetectImageType(bytes);
    return kind == QLatin1String("qzm") ? QString() : kind;
}

} // namespace

bool IsSafePictureName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    if (name.toUtf8().size() > kMaxPictureNameBytes)
        return false;
    // A name the file system's encoding cannot hold (a lone surrogate)
    // would reach the disk as another name, perhaps another picture's.
    if (QFile::decodeName(QFile::encodeName(name)) != name)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127 ||
            c.category() == QChar::Other_Control)
            return false;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A stem before the extension: "png" alone or ".png" is no picture name.
    return dot > 0 && IsPictureExtension(name.mid(dot + 1));
}

bool IsPictureExtension(const QString &extension)
{
    static const QStringList kPictureExtensions = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("png"),
        QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("dib"), QStringLiteral("rle"),
        QStringLiteral("ico"),  QStringLiteral("cur"),  QStringLiteral("wmf"), QStringLiteral("emf"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("pcx"), QStringLiteral("pcd"),
        QStringLiteral("pgm"),  QStringLiteral("ppm"),  QStringLiteral("pbm"), QStringLiteral("ras"),
        QStringLiteral("psd"),  QStringLiteral("tga"),  QStringLiteral("mng"), QStringLiteral("jng"),
        QStringLiteral("xbm"),  QStringLiteral("xpm"),  QStringLiteral("dds"), QStringLiteral("cut"),
        QStringLiteral("iff"),  QStringLiteral("lbm"),  QStringLiteral("webp"), QStringLiteral("svg"),
    };
    return kPictureExtensions.contains(extension, Qt::CaseInsensitive);
}

bool HoldsPicture(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(64);
    f.close();
    if (head.isEmpty())
        return false;
    if (!ExtensionOfBytes(head).isEmpty())
        return true;
    QByteArray copy = head;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    if (!QImageReader::imageFormat(&buffer).isEmpty())
        return true;
    // Picture types Qt may not know, by their first bytes.
    static const QByteArray kMagic[] = {
        QByteArray("II*\0", 4), QByteArray("MM\0*", 4), QByteArrayLiteral("8BPS"), QByteArrayLiteral("\x59\xA6\x6A\x95"),
        QByteArrayLiteral("DDS "), QByteArrayLiteral("FORM"), QByteArrayLiteral("\x8AMNG"), QByteArrayLiteral("\x8BJNG"),
        QByteArrayLiteral("\x89PNG"),
    };
    for (const QByteArray &m : kMagic)
        if (head.startsWith(m))
            return true;
    return false;
}

namespace {

const char kCrLf[] = "\r\n";

QString Num(double v)
{
    // C locale, no exponent for the values a page holds.
    return QString::number(v, 'g', 15);
}

QString Px(float twips)
{
    return QString::number(qint64(twips / 15.0f));
}

// A file name as the src of an <img>: percent-encoded, then escaped.
QString Src(const QString &name)
{
    return HtmlEscape(QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

QString AlignWord(int alignment)
{
    switch (alignment) {
    case 1: return QStringLiteral("right");
    case 2: return QStringLiteral("center");
    case 3: return QStringLiteral("justified");
    default: return QStringLiteral("left");
    }
}

QString BorderWord(double style)
{
    switch (int(style)) {
    case 0: return QStringLiteral("solid");
    case 1: return QStringLiteral("outset");
    case 2: return QStringLiteral("inset");
    case 3: return QStringLiteral("double");
    default: return QString();
    }
}

// `text` cut to at most `maxBytes` bytes of UTF-8, never inside a character.
QString CutToBytes(const QString &text, qsizetype maxBytes)
{
    QString out = text;
    while (!out.isEmpty() && out.toUtf8().size() > maxBytes)
        out.chop(out.size() >= 2 && out.at(out.size() - 1).isLowSurrogate() ? 2 : 1);
    return out;
}

// Unique file names inside the page's folder (compared without case, so
// that the page also works on file systems that ignore it). A box's
// picture name is kept when it is a plain picture name; any other name,
// which could name a folder, a hidden file such as ".bashrc" or a file of
// another kind, gives way to the page's name and a number
// ("plan-1.png").
class PictureNames
{
public:
    explicit PictureNames(const QFileInfo &page)
        : m_page(page.fileName().toLower()), m_stem(page.completeBaseName())
    {
        if (m_stem.isEmpty())
            m_stem = QStringLiteral("imagen");
    }

    // The name under which `bytes` go; `isNew` false when the same bytes
    // already have that name.
    QString Take(const QString &wanted, const QByteArray &bytes, bool *isNew)
    {
        if (IsSafePictureName(wanted)) {
            const QFileInfo fi(wanted);
            const QString suffix = QLatin1Char('.') + fi.suffix();
            const QString stem = wanted.left(wanted.size() - suffix.size());
            QString candidate = wanted;
            for (int n = 2; IsSafePictureName(candidate); ++n) {
                if (Claim(candidate, bytes, isNew))
                    return candidate;
                candidate = stem + QLatin1Char('_') + QString::number(n) + suffix;
            }
        }
        // A name made from the page's: the wanted picture extension where
        // there was one, else the type the bytes show.
        const qsizetype dot = wanted.lastIndexOf(QLatin1Char('.'));
        QString extension = dot >= 0 ? wanted.mid(dot + 1) : QString();
        if (!IsPictureExtension(extension) || !IsSafePictureName(QStringLiteral("a.") + extension))
            extension = ExtensionOfBytes(bytes);
        if (extension.isEmpty())
            extension = QStringLiteral("img");
        for (;;) {
            const QString tail = QLatin1Char('-') + QString::number(++m_next) + QLatin1Char('.') + extension;
            const QString candidate = CutToBytes(m_stem, kMaxPictureNameBytes - tail.toUtf8().size()) + tail;
            if (Claim(candidate, bytes, isNew))
                return candidate;
        }
    }

private:
    bool Claim(const QString &candidate, const QByteArray &bytes, bool *isNew)
    {
        const QString key = candidate.toLower();
        if (key == m_page)
            return false;
        const auto it = m_taken.constFind(key);
        if (it == m_taken.constEnd()) {
            m_taken.insert(key, bytes);
            *isNew = true;
            return true;
        }
        if (*it == bytes) {
            *isNew = false;
            return true;
        }
        return false;
    }

    QString m_page;
    QString m_stem;
    int m_next = 0;
    QHash<QString, QByteArray> m_taken;
};

} // namespace

HtmlPage BuildHtmlPage(const Document &doc, const QString &Ruta)
{
    HtmlPage page;
    const QFileInfo target(Ruta);
    const QString title = HtmlEscape(doc.HTitulo, true);
    const QString tamano = HtmlEscape(doc.HTamano);
    const QStringList version = ProgramVersionParts();

    QString s;
    auto line = [&s](const QString &text) {
        s += text;
        s += QLatin1String(kCrLf);
    };
    const QString q = QStringLiteral("\"");
    line(QStringLiteral("<!-- Flowchart created using Ramifloxia ") + (version.isEmpty() ? QString() : version.first()) +
         QStringLiteral(" -->"));
    line(QString());
    line(QStringLiteral("<html>"));
    line(QStringLiteral("\t<head>"));
    line(QStringLiteral("\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
    line(QStringLiteral("\t\t<title>") + title + QStringLiteral("</title>"));
    line(QStringLiteral("\t</head>"));
    line(QStringLiteral("\t<body bgcolor=") + q + HtmlEscape(doc.HFondoColor) + q + QStringLiteral(">"));
    line(QString());
    line(QString());
    line(QStringLiteral("\t\t<") + tamano + QStringLiteral("><font color=") + q + HtmlEscape(doc.HTituloColor) + q +
         QStringLiteral(">") + title + QStringLiteral("</font></") + tamano + QStringLiteral(">"));

    if (doc.HFormatH) {
        PictureNames names(target);
        for (int i = 0; i <= doc.UBound(); ++i) {
            const BoxData &b = doc.Box(i);
            const QString W = Px(b.Width);
            const QString H = Px(b.Height);
            QString picture;
            if (!b.Tag.isEmpty() && !b.Tag.startsWith(QLatin1Char('d')) && !b.PicArray.isEmpty()) {
                bool isNew = false;
                const QString name = names.Take(b.PictureName, b.PicArray, &isNew);
                if (isNew)
                    page.pictures.append({name, b.PicArray});
                picture = QStringLiteral("<img src='") + Src(name) + QStringLiteral("' width='") + W +
                          QStringLiteral("' height='") + H + QStringLiteral("'>");
            }
            QString border;
            if (doc.dibujarborde) {
                const double width = doc.grosorborde / 2.0;
                border = QStringLiteral("; border-style: ") + BorderWord(doc.estiloborde) +
                         QStringLiteral("; border-width: ") + (width == 0 ? QStringLiteral("1") : Num(width));
            }
            const QString back = HexColor(b.BackColor);
            line(QStringLiteral("\t\t<div style=") + q + QStringLiteral("width: ") + W + QStringLiteral("; height: ") + H +
                 QStringLiteral("; left: ") + Px(b.Left) + QStringLiteral("; top: ") + Px(b.Top) +
                 QStringLiteral("; position: absolute; background-color: #") + back + border + q +
                 QStringLiteral("><font color=") + q + HexColor(b.ForeColor) + q + QStringLiteral(" face=") + q +
                 HtmlEscape(b.FontName) + q + QStringLiteral(" size=") + q +
                 QString::number(HTMLFontSize(b.FontSize)) + q + QStringLiteral("><div align=") +
                 AlignWord(b.Alignment) + QStringLiteral(" style=") + q + QStringLiteral("background-color: #") + back +
                 q + QStringLiteral(">") + HtmlEscape(b.Caption, true) + picture + QStringLiteral("</div></div>"));
        }
    } else {
        page.gifName = target.completeBaseName() + QStringLiteral(".gif");
        line(QStringLiteral("\t\t<p><img src=") + q + Src(page.gifName) + q + QStringLiteral(" border=") + q +
             QStringLiteral("0") + q + QStringLiteral("></p>"));
        line(QString());
    }
    line(QStringLiteral("\t</body>"));
    line(QStringLiteral("</html>"));
    page.html = s.toUtf8();
    return page;
}

namespace {

// Has `guardarGif` write the GIF at `gif`. A link standing there (the user
// agreed to replace it) is not written through: the GIF goes to a new file
// of its own beside it, which then takes the link's place.
// False, with the system's reason in *why, only when that new file cannot
// be made (what the GIF export fails at, it tells itself).
bool SaveGifInPlace(const QString &gif, const std::function<bool(const QString &gifPath)> &guardarGif,
                    QString *why)
{
    if (!IsSymbolicLink(gif)) {
        guardarGif(gif);
        return true;
    }
    QByteArray temp;
    const int fd = NewFileBeside(gif, &temp);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    const QString tempPath = QFile::decodeName(temp);
    if (!guardarGif(tempPath) || std::rename(temp.constData(), QFile::encodeName(gif).constData()) != 0)
        QFile::remove(tempPath);
    return true;
}

} // namespace

bool GuardarHTML(const Document &doc, const QString &Ruta,
                 const std::function<bool(const QString &gifPath)> &guardarGif, QString *error,
                 const std::function<bool(const QStringList &names)> &confirmReplace, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    const HtmlPage page = BuildHtmlPage(doc, Ruta);
    const QDir folder = QFileInfo(Ruta).absoluteDir();
    auto fail = [error](const QString &path, const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };

    // Everything is looked at before anything is written: a target that
    // cannot be written is named at once, and the existing files that are
    // not pictures, and the links, are replaced only after one question.
    QStringList sideFiles;
    for (const HtmlSideFile &f : page.pictures)
        sideFiles << f.name;
    if (!page.gifName.isEmpty() && guardarGif)
        sideFiles << page.gifName;
    QStringList toAsk;
    for (const QString &name : sideFiles) {
        const QString path = folder.filePath(name);
        // A link the export did not make is never written through: the
        // question names where it leads, and on a yes the link itself gives
        // way to the new file, so the page's names stay as they are.
        if (IsSymbolicLink(path)) {
            const QString target = QFileInfo(path).symLinkTarget();
            toAsk << name + QStringLiteral(" \u2192 ") + target;
            continue;
        }
        switch (CheckWriteTarget(path)) {
        case WriteTarget::NotRegular: return fail(path, RefusedTargetText(path));
        case WriteTarget::Regular:
            if (!HoldsPicture(path))
                toAsk << name;
            break;
        case WriteTarget::New: break;
        }
    }
    if (CheckWriteTarget(Ruta) == WriteTarget::NotRegular)
        return fail(Ruta, RefusedTargetText(Ruta));
    if (!toAsk.isEmpty() && !(confirmReplace && confirmReplace(toAsk))) {
        if (cancelled)
            *cancelled = true;
        if (error)
            error->clear();
        return false;
    }

    for (const HtmlSideFile &f : page.pictures) {
        WriteError why;
        if (!WriteWholeFileInPlaceOfLink(folder.filePath(f.name), f.bytes, &why))
            return fail(folder.filePath(f.name), WriteFailureText(why));
    }
    // A failed GIF is told by the GIF export; the page still refers to it.
    if (!page.gifName.isEmpty() && guardarGif) {
        QString why;
        if (!SaveGifInPlace(folder.filePath(page.gifName), guardarGif, &why))
            return fail(folder.filePath(page.gifName), why);
    }
    QString why;
    if (!WriteWholeFileTold(Ruta, page.html, &why))
        return fail(Ruta, why);
    return true;
}

}  // namespace rf
