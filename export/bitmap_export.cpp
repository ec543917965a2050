#include "export/bitmap_export.h"
#include "platform/whole_file.h"
#include "model/write_failure_text.h"

#include <QFontMetricsF>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace rf {

namespace {

void PutU16(char *b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void PutU32(char *b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

constexpr qint64 kBmpHeader = 54;

// The rows of a bottom-up 24-bit BMP of a picture, produced in order.
class BmpRows
{
public:
    explicit BmpRows(const QImage &image)
        : m_image(image), m_page(image.format() == QImage::Format_RGB32), m_w(image.width()),
          m_h(image.height()), m_stride((m_w * 3 + 3) / 4 * 4)
    {
        // The page picture (32 bits without alpha) is read as it is; any
        // other picture is converted first. A converted copy of the page
        // would be a second whole page in memory.
        if (!m_page && !image.isNull())
            m_rgb = image.convertToFormat(QImage::Format_RGB888);
    }
    qint64 Stride() const { return m_stride; }
    qint64 Height() const { return m_h; }
    // Bytes of the whole file; 0 for a null picture or one too large for
    // the format.
    qint64 FileSize() const
    {
        if (m_image.isNull())
            return 0;
        const qint64 size = kBmpHeader + m_stride * m_h;
        return size > 0x7FFFFFFF ? 0 : size;
    }
    // BITMAPFILEHEADER and BITMAPINFOHEADER into `out` (54 bytes).
    void Header(char *out) const
    {
        std::memset(out, 0, size_t(kBmpHeader));
        const qint64 fileSize = FileSize();
        out[0] = 'B';
        out[1] = 'M';
        PutU32(out, 2, quint32(fileSize));
        PutU32(out, 10, quint32(kBmpHeader));
        PutU32(out, 14, 40);
        PutU32(out, 18, quint32(m_w));
        PutU32(out, 22, quint32(m_h));  // positive: rows bottom-up
        PutU16(out, 26, 1);             // planes
        PutU16(out, 28, 24);            // bits per pixel
        PutU32(out, 30, 0);             // BI_RGB
        PutU32(out, 34, quint32(m_stride * m_h));
        PutU32(out, 38, 3780);          // 96 dpi in pixels per metre
        PutU32(out, 42, 3780);
    }
    // Stored row `y` (0 is the bottom row of the picture), padding
    // included, into `row` (Stride() bytes).
    void Row(qint64 y, char *row) const
    {
        const int line = int(m_h - 1 - y);
        if (m_page) {
            const auto *src = reinterpret_cast<const QRgb *>(m_image.constScanLine(line));
            for (qint64 x = 0; x < m_w; ++x) {
                row[x * 3] = char(qBlue(src[x]));
                row[x * 3 + 1] = char(qGreen(src[x]));
                row[x * 3 + 2] = char(qRed(src[x]));
            }
        } else {
            const uchar *src = m_rgb.constScanLine(line);
            for (qint64 x = 0; x < m_w; ++x) {
                row[x * 3] = char(src[x * 3 + 2]);  // blue
                row[x * 3 + 1] = char(src[x * 3 + 1]);
                row[x * 3 + 2] = char(src[x * 3]);  // red
            }
        }
        for (qint64 x = m_w * 3; x < m_stride; ++x)
            row[x] = 0;
    }

private:
    const QImage &m_image;
    QImage m_rgb;
    const bool m_page;
    const qint64 m_w;
    const qint64 m_h;
    const qint64 m_stride;
};

}  // namespace

QByteArray EncodeBmp(const QImage &image)
{
    const BmpRows rows(image);
    const qint64 fileSize = rows.FileSize();
    if (fileSize == 0)
        return {};
    QByteArray out(qsizetype(fileSize), Qt::Uninitialized);
    rows.Header(out.data());
    char *dst = out.data() + kBmpHeader;
    for (qint64 y = 0; y < rows.Height(); ++y)
        rows.Row(y, dst + y * rows.Stride());
    return out;
}

bool WriteBmpFile(const QString &path, const QImage &image, QString *error)
{
    const BmpRows rows(image);
    const qint64 fileSize = rows.FileSize();
    if (fileSize == 0) {
        if (error)
            *error = QStringLiteral("There is no picture to write.");
        return false;
    }
    if (CheckWriteTarget(path) == WriteTarget::NotRegular) {
        if (error)
            *error = RefusedTargetText(path);
        return false;
    }
    // The file is written in bands of rows through one small buffer, never
    // as a whole file in memory: the page of a large diagram is hundreds of
    // megabytes.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    const qint64 stride = rows.Stride();
    const qint64 band = std::max<qint64>(1, (qint64(1) << 20) / stride);
    std::vector<char> buffer(size_t(std::max(kBmpHeader, band * stride)));
    if (ok) {
        rows.Header(buffer.data());
        ok = f.write(buffer.data(), kBmpHeader) == kBmpHeader;
    }
    for (qint64 y = 0; ok && y < rows.Height(); y += band) {
        const qint64 n = std::min(band, rows.Height() - y);
        for (qint64 i = 0; i < n; ++i)
            rows.Row(y + i, buffer.data() + i * stride);
        ok = f.write(buffer.data(), n * stride) == n * stride;
    }
    ok = ok && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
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
