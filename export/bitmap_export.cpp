#include "export/bitmap_export.h"
#include "platform/whole_file.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

void PutU16(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void PutU32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

QByteArray EncodeBmp(const QImage &image)
{
    if (image.isNull())
        return {};
    // The page picture (32 bits without alpha) is read as it is; any other
    // picture is converted first. A converted copy of the page would be a
    // second whole page in memory beside the file's bytes.
    const bool page = image.format() == QImage::Format_RGB32;
    const QImage rgb = page ? QImage() : image.convertToFormat(QImage::Format_RGB888);
    const qint64 w = image.width();
    const qint64 h = image.height();
    const qint64 stride = (w * 3 + 3) / 4 * 4;
    const qint64 dataSize = stride * h;
    const qint64 fileSize = 54 + dataSize;
    if (fileSize > 0x7FFFFFFF)
        return {};
    QByteArray out(qsizetype(fileSize), '\0');
    // BITMAPFILEHEADER
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, quint32(fileSize));
    PutU32(out, 10, 54);
    // BITMAPINFOHEADER
    PutU32(out, 14, 40);
    PutU32(out, 18, quint32(w));
    PutU32(out, 22, quint32(h));  // positive: rows bottom-up
    PutU16(out, 26, 1);           // planes
    PutU16(out, 28, 24);          // bits per pixel
    PutU32(out, 30, 0);           // BI_RGB
    PutU32(out, 34, quint32(dataSize));
    PutU32(out, 38, 3780);        // 96 dpi in pixels per metre
    PutU32(out, 42, 3780);
    char *dst = out.data() + 54;
    for (qint64 y = 0; y < h; ++y) {
        char *row = dst + y * stride;
        if (page) {
            const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(int(h - 1 - y)));
            for (qint64 x = 0; x < w; ++x) {
                row[x * 3] = char(qBlue(src[x]));
                row[x * 3 + 1] = char(qGreen(src[x]));
                row[x * 3 + 2] = char(qRed(src[x]));
            }
            continue;
        }
        const uchar *src = rgb.constScanLine(int(h - 1 - y));
        for (qint64 x = 0; x < w; ++x) {
            row[x * 3] = char(src[x * 3 + 2]);  // blue
            row[x * 3 + 1] = char(src[x * 3 + 1]);
            row[x * 3 + 2] = char(src[x * 3]);  // red
        }
    }
    return out;
}

bool WriteBmpFile(const QString &path, const QImage &image, QString *error)
{
    const QByteArray bytes = EncodeBmp(image);
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("There is no picture to write.");
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

// ---------------------------------------------------------------- the menu

std::span<const ExportMenuEntry> ExportMenuTable()
{
    static const ExportMenuEntry kTable[] = {
        {"mGuardar", "mArchivo", "Guardar", 3, "Ctrl+G", ExportAction::SaveDialog, "m4", 0, nullptr,
         true, false},
        {"mExportar", "mArchivo", "Exportar", 5, nullptr, ExportAction::Submenu, nullptr, -1, nullptr,
         true, false},
        {"mHTML", "mExportar", "Página web (*.html)", 19, nullptr, ExportAction::SaveDialog, "m5", 1,
         nullptr, true, false},
        {"mBMP", "mExportar", "Mapa de bits (*.bmp)", 21, nullptr, ExportAction::SaveDialog, "m1", 2,
         nullptr, true, false},
        {"mCLP", "mExportar", "Pegar al portapapeles (*.bmp)", -1, nullptr, ExportAction::Clipboard,
         nullptr, -1, "clipboard_bmp", true, false},
        {"mCLPWMF", "mExportar", "Pegar al portapapeles (*.wmf)", -1, nullptr, ExportAction::Clipboard,
         nullptr, -1, "clipboard_wmf", false, false},
        {"mGIF", "mExportar", "Graphic Interchange Format (*.gif)", 22, nullptr, ExportAction::SaveDialog,
         "m3", 3, nullptr, true, false},
        {"mJPG", "mExportar", "Join Photographers Expert Group (*.jpeg)", 20, nullptr,
         ExportAction::SaveDialogModeless, "m6", 5, nullptr, true, false},
        {"mExportarWord", "mExportar", "Exportar a Microsoft Word", 25, nullptr, ExportAction::WordExport,
         nullptr, -1, nullptr, true, true},
    };
    return kTable;
}

// ------------------------------------------------------------ text routines

QString ObtenerRuta(const QString &Ruta)
{
    const qsizetype i = std::max(Ruta.lastIndexOf(QLatin1Char('\\')), Ruta.lastIndexOf(QLatin1Char('/')));
    if (i < 0)
        return QString();
    return Ruta.left(i + 1);
}

QString ObtenerPal(const QString &texto, int Indice)
{
    const qsizetype from = std::max(Indice, 1) - 1;
    if (from >= texto.size())
        return QStringLiteral("x");
    const qsizetype first = texto.indexOf(QLatin1Char(' '), from);
    if (first < 0)
        return QStringLiteral("x");
    const qsizetype next = texto.indexOf(QLatin1Char(' '), first + 1);
    if (next < 0)
        return QStringLiteral("x");
    return texto.mid(first, next - first);
}

QString SD(const QString &texto)
{
    QString out = texto;
    out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

bool CabeTexto(QFont &windowFont, const QString &fontName, float fontSize, bool bold, bool italic,
               bool underline, const QString &caption, float widthTwips)
{
    windowFont.setBold(bold);
    windowFont.setItalic(italic);
    windowFont.setUnderline(underline);
    if (!fontName.isEmpty())
        windowFont.setFamily(fontName);
    if (fontSize > 0)
        windowFont.setPointSizeF(fontSize);
    // Measured as the screen shows it: 96 pixels an inch, 15 twips a pixel.
    windowFont.setPixelSize(std::max(1, int(std::lround(windowFont.pointSizeF() * 96.0 / 72.0))));
    const QFontMetricsF fm(windowFont);
    QString text = caption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Back to a point size so the window's font reads as it was set.
    const double pt = fontSize > 0 ? double(fontSize) : windowFont.pixelSize() * 72.0 / 96.0;
    windowFont.setPointSizeF(pt);
    return widest * 15.0 <= double(widthTwips);
}

bool CabeTexto(QFont &windowFont, const BoxData &obj)
{
    return CabeTexto(windowFont, obj.FontName, obj.FontSize, obj.FontBold, obj.FontItalic, obj.FontUnderline,
                     obj.Caption, obj.Width);
}

}  // namespace rf
