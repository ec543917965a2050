/*
 * Builds the three optional bars inside the window's dock strip and carries their state over in
 * the "toolbars" settings. SetupToolbars reads which bars were loaded and hands each to
 * LoadToolbar, which makes the bar or brings an existing one into view; SaveToolbars writes the
 * state back. The dock strip is the record of which bars exist, so without one nothing is loaded
 * or saved.
 */
#include "app/toolbar_windows.h"

#include "app/align_bar.h"
#include "app/bar_host.h"
#include "model/document_convert.h"
#include "model/settings.h"
#include "app/dock_band.h"
#include "app/dock_strip.h"
#include "app/font_bar.h"
#include "app/properties_bar.h"
#include "platform/rounding.h"

#include <QPointer>

#include <cmath>

namespace rf::Barras {

namespace {

const QString kSection = QStringLiteral("toolbars");
// Also the order in which saved bars are loaded.
const char *const kKeys[] = {"ft", "al", "ptb"};

QString Setting(const QString &key, const char *def)
{
    return ::GS(kSection, key, QString::fromLatin1(def)).toString();
}

} // namespace

DockStrip *DockOf(BarHost &host)
{
    QWidget *holder = host.DockHolder();
    // Only a direct child of the holder counts; a strip nested deeper is not found.
    return holder ? holder->findChild<DockStrip *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *BarWindowOf(BarHost &host, const QString &id)
{
    DockStrip *dock = DockOf(host);
    return dock ? dock->Bar(id) : nullptr;
}

void SetupToolbars(BarHost &host)
{
    if (DockStrip *dock = DockOf(host))
        dock->setOfficeXpStyle(host.EnhancedLook());
    for (const char *k : kKeys) {
        const QString key = QString::fromLatin1(k);
        if (Setting(key + QStringLiteral(":loaded"), "0") == QLatin1String("1"))
            LoadToolbar(host, key);
    }
}

void LoadToolbar(BarHost &host, const QString &id)
{
    DockStrip *dock = DockOf(host);
    if (!dock)
        return;
    // A row that is not a number counts as 0 (a new top row).
    const double stored = rf::LeadingNumber(Setting(id + QStringLiteral(":row"), "0"));
    // The limit keeps the value within 32 bits before CLng rounds it.
    int row = std::isfinite(stored) && std::abs(stored) < 2147483647.0 ? rf::CLng(stored) : 0;
    // A saved row beyond the present ones is cut back: row 5 with 2 rows becomes 2.
    if (dock->RowCount() < row)
        row = dock->RowCount();
    QWidget *bar = nullptr;
    const QString key = id.toLower();
    if (key != QLatin1String("ft") && key != QLatin1String("al") && key != QLatin1String("ptb"))
        return;
    if (dock->OwnsKey(key)) {
        // Shown already: bring it into view, nothing is added.
        if (QWidget *w = dock->FloatingWindow(key)) {
            w->show();
            w->raise();
        }
        if (QWidget *b = dock->Bar(key))
            b->show();
        if (QWidget *band = dock->Band(key))
            band->show();
        return;
    }
    if (key == QLatin1String("ft"))
        bar = new FontBar(host);
    else if (key == QLatin1String("al"))
        bar = new AlignBar(host, dock);
    else
        bar = new PropertiesBar(host);
    host.TrackWindow(key, bar);
    // Shown before it is measured, because a widget may take its size only when it is first shown.
    bar->show();
    const int w = bar->width();
    const int h = bar->height();
    dock->Add(key, w, h, w, h, bar->windowTitle(), row, 0, -1, false, true, false);
    dock->Capture(key, bar);
    // A bar with no saved state starts docked.
    dock->setIsDocked(key, Setting(key + QStringLiteral(":docked"), "1") == QLatin1String("1"));
    if (auto *al = qobject_cast<AlignBar *>(bar)) {
        // The align bar starts narrow, its other buttons behind `mas`; where
        // its row has room for all of them it shows them at once.
        QPointer<AlignBar> guard(al);
        // The guard turns null when the bar is destroyed, so a late call of this callback does
        // nothing.
        dock->SetGrowth(key, AlignBar::kWideWidth, [guard] {
            if (guard)
                guard->mas_Click();
        });
    }
}

void SaveToolbars(BarHost &host)
{
    DockStrip *dock = DockOf(host);
    if (!dock)
        return;
    for (const char *k : kKeys) {
        const QString key = QString::fromLatin1(k);
        ::SS(kSection, key + QStringLiteral(":loaded"), dock->OwnsKey(key) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    for (const char *k : kKeys) {
        const QString key = QString::fromLatin1(k);
        // A bar that is not loaded keeps its earlier docked state and row in the settings, ready
        // for the next time it is loaded.
        if (!dock->OwnsKey(key))
            continue;
        ::SS(kSection, key + QStringLiteral(":docked"), dock->IsDocked(key) ? QStringLiteral("1") : QStringLiteral("0"));
        ::SS(kSection, key + QStringLiteral(":row"), QString::number(dock->GetRowByKey(key)));
    }
}

} // namespace rf::Barras
