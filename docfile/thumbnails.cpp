#include "docfile/thumbnails.h"

#include "model/settings.h"
#include "docfile/document_file.h"
#include "docfile/property_bag.h"
#include "export/bitmap_export.h"
#include "export/jpeg.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "platform/rounding.h"

#include <QDir>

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
    const int w = s.width > 0 ? s.width : int(CLng(double(contWidth) / 15.0));
    const int h = s.height > 0 ? s.height : int(CLng(double(contHeight) / 15.0));
    return QSize(w, h);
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
    // A size beyond the limit is refused before anything is drawn: the
    // document is saved without a thumbnail, and the user is told once a run.
    const QSize size = ThumbnailSize(ReadThumbnailSettings(), doc.ContWidth(), doc.ContHeight());
    if (!ThumbnailSizeFits(size)) {
        static bool told = false;
        if (!told && size.width() > 0 && size.height() > 0) {
            told = true;
            MsgBox(modIdioma::LeerMensaje(QStringLiteral("f7")).replace(QLatin1String("%1"),
                                                                         QString::number(kMaxThumbnailSide)),
                   MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), nullptr);
        }
        return {};
    }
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
