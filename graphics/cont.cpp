#include "graphics/cont.h"

#include "model/settings.h"
#include "graphics/raster.h"
#include "platform/rounding.h"

#include <QDataStream>
#include <QIODevice>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace rf {

using namespace surface_paint;

clsCont::clsCont(QImage *page, float twipsPerPixelX, float twipsPerPixelY)
    : clsImageSurface(page, twipsPerPixelX, twipsPerPixelY)
{
    CheckGDIP();
}

clsCont::clsCont(QImage *page, DecidedGDIP useGdip) : clsImageSurface(page, 15, 15)
{
    m_useGdip = useGdip.on;
}

clsCont::~clsCont() = default;

void clsCont::CheckGDIP()
{
    CheckGDIP(GS(QStringLiteral("advanced"), QStringLiteral("usegdip"), QStringLiteral("0")).toString());
}

void clsCont::CheckGDIP(const QString &usegdip)
{
    // Anti-aliased drawing needs nothing that could fail to start here.
    m_useGdip = usegdip != QLatin1String("0");
}

void clsCont::Release()
{
    m_useGdip = false;
    m_target = nullptr;
}

QFont clsCont::CurrentFont() const
{
    Metrics();
    return m_metrics->font;
}

namespace {

// What a page font is made from: the font state, the page's pixels per
// point and the device's resolution.
struct FontKey
{
    QString name;
    float size = 0;
    int styles = 0;
    double pixelsPerPoint = 0;
    int dpiX = 0;
    int dpiY = 0;
    bool operator==(const FontKey &) const = default;
};

size_t qHash(const FontKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.name, k.size, k.styles, k.pixelsPerPoint, k.dpiX, k.dpiY);
}

// Fonts and metrics made for pages, shared by every surface of the thread
// and kept for the whole run: fitting a caption tries one size after
// another, and every box of a diagram tries the same ones; making a font
// and its metrics costs a font lookup each time. Sizes are whole points up
// to the fit's largest, so the set stays as small as the fonts and styles
// a run uses.
using FontCacheMap = QHash<FontKey, std::shared_ptr<const clsCont::FontCache>>;

FontCacheMap &SharedFonts()
{
    // Made once per thread and never destroyed: fonts must not outlive the
    // application object, which is gone when static objects are destroyed.
    thread_local FontCacheMap *fonts = new FontCacheMap;
    return *fonts;
}

} // namespace

const QFontMetricsF &clsCont::Metrics() const
{
    const QPaintDevice *dev = hdc();
    if (!m_metrics || m_metrics->dpiX != dev->logicalDpiX() || m_metrics->dpiY != dev->logicalDpiY()) {
        // The page shows 1440 / twips-per-pixel pixels an inch.
        const double ppp = 1440.0 / m_ty / 72.0;
        const FontKey key{m_font.name,
                          m_font.size,
                          int(m_font.bold) | int(m_font.italic) << 1 | int(m_font.underline) << 2
                              | int(m_font.strikethru) << 3,
                          ppp,
                          dev->logicalDpiX(),
                          dev->logicalDpiY()};
        FontCacheMap &fonts = SharedFonts();
        const auto it = fonts.constFind(key);
        if (it != fonts.constEnd()) {
            m_metrics = *it;
        } else {
            QFont f = MakeFont(m_font, ppp, dev);
            m_metrics = std::make_shared<const FontCache>(
                FontCache{f, QFontMetricsF(f, dev), dev->logicalDpiX(), dev->logicalDpiY(), {}});
            fonts.insert(key, m_metrics);
        }
    }
    return m_metrics->metrics;
}

QByteArray clsCont::TextMeasureKey() const
{
    if (!m_target || m_target->isNull())
        return {};
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << m_font.name << m_font.bold << m_font.italic << m_font.underline << m_font.strikethru << m_tx << m_ty
        << m_target->logicalDpiX() << m_target->logicalDpiY();
    return key;
}

namespace {

// A device coordinate of the anti-aliased line within the device limit
// (fractions kept).
double Within(double v)
{
    return std::clamp(v, -double(kDevicePixelLimit), double(kDevicePixelLimit));
}

} // namespace

void clsCont::PlainLine(QPainter &p, float x1, float y1, float x2, float y2, int32_t lColor)
{
    if (m_useGdip)
        SmoothLine(p, QPointF(Within(x1 / m_tx), Within(y1 / m_ty)), QPointF(Within(x2 / m_tx), Within(y2 / m_ty)),
                   ColorFromBytes(lColor), m_drawWidth);
    else
        clsImageSurface::PlainLine(p, x1, y1, x2, y2, lColor);
}

void clsCont::DPrint(const QString &sText)
{
    const QFont f = CurrentFont();
    const double top = m_currentY / m_ty;
    double bottom = top;
    {
        SurfacePainter p(*this);
        bottom = PrintText(*p, f, QPointF(m_currentX / m_tx, top), 0, sText,
                           OleColorToQColor(m_foreColor), m_fontTransparent,
                           OleColorToQColor(m_backColor));
    }
    m_currentX = 0;
    m_currentY = float(m_currentY + (bottom - top) * m_ty);
}

namespace {

// Places of the advances kept per font (a power of two).
constexpr size_t kKeptAdvances = 1024;

} // namespace

float clsCont::TextWidth(const QString &sText)
{
    const QFontMetricsF &fm = Metrics();
    double w = 0;
    if (!sText.contains(QLatin1Char('\r')) && !sText.contains(QLatin1Char('\n'))) {
        // The advance depends only on the font and the text.
        auto &advances = m_metrics->advances;
        if (advances.empty())
            advances.resize(kKeptAdvances);
        FontCache::Advance &slot = advances[qHash(sText) & (kKeptAdvances - 1)];
        if (slot.known && slot.text == sText) {
            w = slot.width;
        } else {
            w = fm.horizontalAdvance(sText);
            slot = {sText, w, true};
        }
    } else {
        for (const QString &line : SplitLines(sText))
            w = std::max(w, fm.horizontalAdvance(line));
    }
    return float(w * m_tx);
}

float clsCont::TextHeight(const QString &sText)
{
    return float(Metrics().lineSpacing() * double(SplitLines(sText).size()) * m_ty);
}

void clsCont::FillPoints(QPainter &p, const std::vector<int32_t> &points, int32_t n, int32_t hColor)
{
    if (m_useGdip)
        SmoothPolygon(p, points, n, ColorFromBytes(hColor));
    else
        clsImageSurface::FillPoints(p, points, n, hColor);
}

float clsCont::ScaleWidth() const
{
    return m_target ? float(m_target->width() * double(m_tx)) : 0.0f;
}

float clsCont::ScaleHeight() const
{
    return m_target ? float(m_target->height() * double(m_ty)) : 0.0f;
}

} // namespace rf
