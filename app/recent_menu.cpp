/*
 * Puts the recent-file entries into existing menu actions, as a preview picture or a file name,
 * and stores each path on its action for RecentTag to read back. While filling, it tracks the
 * largest picture side, then gives the submenu a style whose small icon size fits it, because a
 * menu draws icons at the style's size.
 */
#include "app/recent_menu.h"

#include "docfile/recent_files.h"
#include "docfile/thumbnails.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>

#include <algorithm>

namespace rf {

namespace {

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
    // The style is a direct child of the menu, so later refreshes find it and change its size
    // instead of stacking another.
    PictureMenuStyle *style = menu->findChild<PictureMenuStyle *>(QString(), Qt::FindDirectChildrenOnly);
    if (!style) {
        if (side <= 0)
            return;
        // A proxy style takes ownership of its base, so it gets a fresh instance rather than the
        // application's own style.
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        style = new PictureMenuStyle(base);
        // QWidget::setStyle does not take ownership; the parent link frees the style with the
        // menu.
        style->setParent(menu);
        menu->setStyle(style);
    }
    // A side of 48 gives 48; 0, when no picture loaded, returns a styled menu to 16.
    style->iconSide = std::max(16, side);
}

}  // namespace

void ActualizarRecientes(const QList<QAction *> &mRa, QMenu *mReabrir)
{
    const QList<RecentFileEntry> entries = LeerRecientes();
    int side = 0;
    for (int i = 0; i < mRa.size() && i < kRecentCount; ++i) {
        QAction *item = mRa.at(i);
        if (!item)
            continue;
        // The list must hold an entry for every index reached here, empty ones included.
        const RecentFileEntry &e = entries.at(i);
        QPixmap picture;
        if (!e.thumb.trimmed().isEmpty()) {
            // Only a regular file is read: anything else gives no picture.
            const QImage img = LoadPreviewPicture(e.thumb.trimmed());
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
