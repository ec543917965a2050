#include "docfile/recent_files.h"

#include "app/core/propstring.h"
#include "app/core/settings.h"
#include "docfile/thumbnails.h"
#include "platform/cp1252.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace rf {

namespace {

const QString kPath = QStringLiteral("path");
const QString kThumb = QStringLiteral("thumb");
const QString kEsc = QStringLiteral("esc");

bool NeedsEscape(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('='))
            return true;
    return !fitsCp1252(text);
}

// "%", ";", "=" and characters outside Windows-1252 as %XX of their UTF-8
// bytes; everything else as it is.
QString Escape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool surrogate = c.isHighSurrogate() && i + 1 < text.size();
        const QString one = surrogate ? text.mid(i, 2) : QString(c);
        if (surrogate)
            ++i;
        if (c == QLatin1Char('%') || c == QLatin1Char(';') || c == QLatin1Char('=') || !fitsCp1252(one)) {
            for (const char b : one.toUtf8())
                out += QStringLiteral("%%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += one;
        }
    }
    return out;
}

QString Unescape(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString SettingsFile()
{
    return SettingsFilePath();
}

QString SamePathKey(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Shows the actions' icons of one menu at the size of its largest picture.
class PictureMenuStyle : public QProxyStyle
{
public:
    explicit PictureMenuStyle(QStyle *base) : QProxyStyle(base) {}
    int iconSide = 16;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize)
            return std::max(iconSide, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

void FitMenuToPictures(QMenu *menu, int side)
{
    PictureMenuStyle *style = menu->findChild<PictureMenuStyle *>(QString(), Qt::FindDirectChildrenOnly);
    if (!style) {
        if (side <= 0)
            return;
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        style = new PictureMenuStyle(base);
        style->setParent(menu);
        menu->setStyle(style);
    }
    style->iconSide = std::max(16, side);
}

}  // namespace

QString RecentEntryText(const RecentFileEntry &entry)
{
    if (!NeedsEscape(entry.path) && !NeedsEscape(entry.thumb))
        return prop::PonerPropiedad(prop::PonerPropiedad(QString(), kPath, entry.path), kThumb, entry.thumb);
    QString text = prop::PonerPropiedad(QString(), kEsc, QStringLiteral("1"));
    text = prop::PonerPropiedad(text, kPath, Escape(entry.path));
    return prop::PonerPropiedad(text, kThumb, Escape(entry.thumb));
}

RecentFileEntry ParseRecentEntry(const QString &value)
{
    RecentFileEntry e;
    e.path = prop::LeerPropiedad(value, kPath);
    e.thumb = prop::LeerPropiedad(value, kThumb);
    if (prop::LeerPropiedad(value, kEsc) == QLatin1String("1")) {
        e.path = Unescape(e.path);
        e.thumb = Unescape(e.thumb);
    }
    return e;
}

QList<RecentFileEntry> LeerRecientes()
{
    QList<RecentFileEntry> out;
    const cini ini;
    const QString file = SettingsFile();
    for (int i = 0; i < kRecentCount; ++i)
        out.append(ParseRecentEntry(ini.Leer(QString::fromLatin1(kRecentSection), QString::number(i), file)));
    return out;
}

void NuevoReciente(const QString &Ruta, const QString &RutaMiniatura)
{
    const QList<RecentFileEntry> old = LeerRecientes();
    QList<RecentFileEntry> list{RecentFileEntry{Ruta, RutaMiniatura}};
    const QString key = SamePathKey(Ruta);
    for (const RecentFileEntry &e : old) {
        if (list.size() == kRecentCount)
            break;
        if (e.path.trimmed().isEmpty() || SamePathKey(e.path) == key)
            continue;
        list.append(e);
    }
    const cini ini;
    const QString file = SettingsFile();
    for (int i = 0; i < kRecentCount; ++i) {
        const QString value = i < list.size() ? RecentEntryText(list.at(i)) : QString();
        ini.Grabar(file, QString::fromLatin1(kRecentSection), QString::number(i), value);
    }
}

void ActualizarRecientes(const QList<QAction *> &mRa, QMenu *mReabrir)
{
    const QList<RecentFileEntry> entries = LeerRecientes();
    int side = 0;
    for (int i = 0; i < mRa.size() && i < kRecentCount; ++i) {
        QAction *item = mRa.at(i);
        if (!item)
            continue;
        const RecentFileEntry &e = entries.at(i);
        QPixmap picture;
        if (!e.thumb.trimmed().isEmpty()) {
            QImageReader reader(e.thumb.trimmed());
            const QImage img = reader.read();
            if (!img.isNull())
                picture = QPixmap::fromImage(img);
        }
        if (!picture.isNull()) {
            item->setText(QString());
            item->setIcon(QIcon(picture));
            item->setIconVisibleInMenu(true);
            side = std::max({side, picture.width(), picture.height()});
        } else {
            // A picture that does not load leaves the file name, so that the
            // item still says what it opens.
            item->setIcon(QIcon());
            item->setText(ObtenerNombreFichero(e.path));
        }
        item->setProperty("Tag", e.path);
        item->setData(e.path);
    }
    if (mReabrir)
        FitMenuToPictures(mReabrir, side);
}

QString RecentTag(const QAction *item)
{
    if (!item)
        return QString();
    return item->property("Tag").toString();
}

}  // namespace rf
