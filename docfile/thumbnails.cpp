#include "docfile/thumbnails.h"

#include "model/settings.h"
#include "docfile/document_file.h"
#include "docfile/property_bag.h"
#include "export/bitmap_export.h"
#include "export/jpeg.h"
#include "platform/paths.h"
#include "platform/rounding.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace rf {

namespace {

int SettingInt(const char *key, int def)
{
    const QString t = ::GS(QStringLiteral("advanced"), QLatin1String(key), QString()).toString().trimmed();
    if (t.isEmpty())
        return def;
    if (const auto v = ToInt32(t))
        return *v;
    return def;
}

QByteArray StoredThumb(const QString &path)
{
    PropertyBag bag;
    if (!ReadDiagramContainer(ReadFile(path), &bag))
        return {};
    const auto bytes = ToBytes(bag.ReadProperty(QStringLiteral("thumb")));
    return bytes ? *bytes : QByteArray();
}

}  // namespace

ThumbnailSettings ReadThumbnailSettings()
{
    ThumbnailSettings s;
    s.quality = SettingInt("thqual", 75);
    s.width = SettingInt("thwidth", 0);
    s.height = SettingInt("thheight", 0);
    return s;
}

QSize ThumbnailSize(const ThumbnailSettings &s, float contWidth, float contHeight)
{
    // The two sides are taken on their own, so each is kept to the limit
    // on its own: a large page gives a thumbnail at the largest size.
    const auto side = [](int setting, float page) {
        const int v = setting > 0 ? setting : int(CLng(double(page) / 15.0));
        return std::clamp(v, 1, kMaxThumbnailSide);
    };
    return QSize(side(s.width, contWidth), side(s.height, contHeight));
}

QByteArray EncodeThumbnail(const QImage &page, const QSize &size, int quality)
{
    if (page.isNull() || !ThumbnailSizeFits(size))
        return {};
    const QImage small = page.size() == size
                             ? page
                             : page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    try {
        cJpeg jpeg;
        jpeg.setComment(QString::fromLatin1(kThumbnailComment));
        jpeg.setQuality(quality);
        if (jpeg.SampleHDC(small, size.width(), size.height(), 0, 0) != cJpeg::Done)
            return {};
        QByteArray out;
        if (jpeg.SaveToMemory(out) != cJpeg::Done)
            return {};
        return out;
    } catch (const std::exception &) {
        return {};
    }
}

bool ThumbnailSizeFits(const QSize &size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxThumbnailSide
           && size.height() <= kMaxThumbnailSide;
}

QByteArray GetThumbnailArray(const Document &doc, int gtQual, const FlattenHost &hooks)
{
    const QSize size = ThumbnailSize(ReadThumbnailSettings(), doc.ContWidth(), doc.ContHeight());
    GuardarBitmap(doc, QString::fromLatin1(kNoSave), nullptr, 0, false, hooks);
    const QImage page = hooks.PageImage();
    return EncodeThumbnail(page, size, gtQual);
}

QByteArray GetThumbnailBits(const QString &path)
{
    return StoredThumb(path);
}

QImage GetStdThumbnail(const QString &path)
{
    const QByteArray bytes = StoredThumb(path);
    if (bytes.isEmpty())
        return {};
    QImage img;
    img.loadFromData(bytes);
    return img;
}

QString PreviewCacheFolder()
{
    return Paths::writableProgramFile(QStringLiteral("Miniaturas"), ProgramFileKind::Cache);
}

namespace {

// A preview file opened for reading, when it is a regular file. The file is
// opened without waiting (a FIFO would wait for a writer) and looked at
// through the open descriptor, so that nothing put in its place between a
// look and the open is read.
class PreviewFile
{
public:
    explicit PreviewFile(const QString &path)
    {
        if (path.isEmpty())
            return;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return;
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (!regular || !m_file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle))
            ::close(fd);
    }
    bool isOpen() const { return m_file.isOpen(); }
    QFile &file() { return m_file; }

private:
    QFile m_file;
};

}  // namespace

bool PreviewFileReadable(const QString &path)
{
    return PreviewFile(path).isOpen();
}

QImage LoadPreviewPicture(const QString &path)
{
    PreviewFile preview(path);
    if (!preview.isOpen())
        return {};
    QImageReader reader(&preview.file());
    return reader.read();
}

QString PreviewCachePath(const QString &RutaEsquema)
{
    QString name = RutaEsquema;
    name.replace(QLatin1Char('\\'), QLatin1String("%$"));
    name.replace(QLatin1Char('/'), QLatin1String("%$"));
    name.replace(QLatin1Char(':'), QLatin1String("$%"));
    return PreviewCacheFolder() + QLatin1Char('/') + name + QLatin1String(".thm");
}

QString GenerarMiniatura(const Document &doc, const QString &RutaEsquema, bool ObtenerRuta,
                         const FlattenHost &hooks, bool *ok, QString *error)
{
    if (ok)
        *ok = true;
    const QString path = PreviewCachePath(RutaEsquema);
    if (ObtenerRuta)
        return path;
    GuardarBitmap(doc, QString::fromLatin1(kNoSave), nullptr, 0, false, hooks);
    const QImage page = hooks.PageImage();
    const QImage small = page.isNull()
                             ? QImage()
                             : page.scaled(QSize(120, 90), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QDir().mkpath(PreviewCacheFolder());
    QString why;
    if (!WriteBmpFile(path, small, &why)) {
        if (ok)
            *ok = false;
        if (error)
            *error = why;
    }
    return QString();
}

QString ObtenerNombreFichero(const QString &Ruta)
{
    const qsizetype i = std::max(Ruta.lastIndexOf(QLatin1Char('\\')), Ruta.lastIndexOf(QLatin1Char('/')));
    return i < 0 ? Ruta : Ruta.mid(i + 1);
}

namespace {

class DocfileThumbnailReader final : public pictures::DocumentThumbnailReader
{
public:
    bool IsBinary(const QString &path) const override { return rf::IsBinary(path); }
    QByteArray GetThumbnailBits(const QString &path) const override { return rf::GetThumbnailBits(path); }
};

}  // namespace

const pictures::DocumentThumbnailReader &DocumentThumbnails()
{
    static const DocfileThumbnailReader reader;
    return reader;
}

}  // namespace rf
