#include "export/html_export.h"

#include "platform/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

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

QString SafePictureName(const QString &name)
{
    QString base = name;
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    for (QChar &c : base)
        if (c.unicode() < 32 || QStringLiteral("<>:\"|?*").contains(c))
            c = QLatin1Char('_');
    base = base.trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QStringLiteral("imagen");
    return base;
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

// Unique file names inside the page's folder (compared without case, so
// that the page also works on file systems that ignore it).
class PictureNames
{
public:
    explicit PictureNames(const QString &pageName) : m_page(pageName.toLower()) {}

    // The name under which `bytes` go; `isNew` false when the same bytes
    // already have that name.
    QString Take(const QString &wanted, const QByteArray &bytes, bool *isNew)
    {
        const QString base = SafePictureName(wanted);
        const QFileInfo fi(base);
        const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
        const QString stem = fi.suffix().isEmpty() ? base : base.left(base.size() - suffix.size());
        QString candidate = base;
        for (int n = 2;; ++n) {
            const QString key = candidate.toLower();
            if (key != m_page) {
                const auto it = m_taken.constFind(key);
                if (it == m_taken.constEnd()) {
                    m_taken.insert(key, bytes);
                    *isNew = true;
                    return candidate;
                }
                if (*it == bytes) {
                    *isNew = false;
                    return candidate;
                }
            }
            candidate = stem + QLatin1Char('_') + QString::number(n) + suffix;
        }
    }

private:
    QString m_page;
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
        PictureNames names(target.fileName());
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

bool GuardarHTML(const Document &doc, const QString &Ruta,
                 const std::function<bool(const QString &gifPath)> &guardarGif, QString *error)
{
    const HtmlPage page = BuildHtmlPage(doc, Ruta);
    const QDir folder = QFileInfo(Ruta).absoluteDir();
    for (const HtmlSideFile &f : page.pictures) {
        QString why;
        if (!WriteWholeFile(folder.filePath(f.name), f.bytes, &why)) {
            if (error)
                *error = folder.filePath(f.name) + QStringLiteral(": ") + why;
            return false;
        }
    }
    // A failed GIF is told by the GIF export; the page still refers to it.
    if (!page.gifName.isEmpty() && guardarGif)
        guardarGif(folder.filePath(page.gifName));
    QString why;
    if (!WriteWholeFile(Ruta, page.html, &why)) {
        if (error)
            *error = Ruta + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

}  // namespace rf
