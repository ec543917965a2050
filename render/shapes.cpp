#include "render/shapes.h"

#include "model/idioma.h"
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "graphics/tdraw.h"
#include "pictures/picture_loader.h"
#include "platform/message_service.h"
#include "platform/notices.h"
#include "platform/rounding.h"
#include "render/redraw_host.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <QVariant>

#include <list>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace rf::render {

namespace {

// Byte hashes of the pictures already reported as not drawable in this run.
QSet<size_t> &Reported()
{
    static QSet<size_t> set;
    return set;
}

// Pictures already brought to a box's size, so that redraws of an unchanged
// diagram (a live drag above all) copy pixels instead of scaling again.
// Keyed by the decoded picture (QImage::cacheKey, stable while the decoded
// picture lives in the picture cache), the size and the background.
class ScaledCache
{
public:
    static constexpr qint64 kMaxBytes = 128LL * 1024 * 1024;

    QImage get(const QImage &src, int w, int h, int32_t back)
    {
        const Key key{src.cacheKey(), w, h, back};
        auto it = m_map.find(key);
        if (it != m_map.end()) {
            m_lru.splice(m_lru.begin(), m_lru, it->second);
            return it->second->image;
        }
        QImage scaled = Scale(src, w, h, back);
        const qint64 cost = scaled.sizeInBytes();
        if (cost <= kMaxBytes / 8) {
            m_lru.push_front(Item{key, scaled, cost});
            m_map[key] = m_lru.begin();
            m_bytes += cost;
            while (m_bytes > kMaxBytes) {
                const Item &last = m_lru.back();
                m_bytes -= last.cost;
                m_map.erase(last.key);
                m_lru.pop_back();
            }
        }
        return scaled;
    }

    void clear()
    {
        m_map.clear();
        m_lru.clear();
        m_bytes = 0;
    }

private:
    struct Key
    {
        qint64 image;
        int w, h;
        int32_t back;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const
        {
            return qHashMulti(0, k.image, k.w, k.h, k.back);
        }
    };
    struct Item
    {
        Key key;
        QImage image;
        qint64 cost;
    };

    // The picture as the scratch picture box holds it (see-through parts
    // over its back colour), stretched with smoothing to w x h.
    static QImage Scale(const QImage &src, int w, int h, int32_t back)
    {
        QImage out(w, h, QImage::Format_RGB32);
        out.fill(OleColorToQColor(back));
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(0, 0, w, h), src);
        return out;
    }

    std::list<Item> m_lru;
    std::unordered_map<Key, std::list<Item>::iterator, KeyHash> m_map;
    qint64 m_bytes = 0;
};

ScaledCache &Scaled()
{
    static ScaledCache cache;
    return cache;
}

// Notes a picture that cannot be drawn for the stage's one message, unless
// it was reported already in this run.
void NoteForReport(const QByteArray &bytes, const QString &name, QStringList &names)
{
    const size_t h = qHash(bytes);
    if (Reported().contains(h))
        return;
    Reported().insert(h);
    names.append(name);
}

// One message for every picture of the stage that cannot be drawn: the
// one-picture text, or the list of their names.
void Report(const QStringList &names, Notices &failures)
{
    if (names.isEmpty())
        return;
    QString text;
    if (names.size() == 1) {
        text = modIdioma::LeerMensaje(12) + names.first() + modIdioma::LeerMensaje(13);
    } else {
        // A document of thousands of broken pictures still gets a message
        // that fits on the screen.
        constexpr int kShown = 20;
        text = modIdioma::LeerMensaje(QStringLiteral("12b"));
        for (int i = 0; i < names.size() && i < kShown; ++i)
            text += QStringLiteral("\n") + names[i];
        if (names.size() > kShown)
            text += QStringLiteral("\n\u2026");
    }
    failures.append(Notice{text, MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6"))});
}

// Boxes larger than this (pixels) get their picture without a scaled copy.
constexpr qint64 kDirectPixels = 2048LL * 2048LL;

int32_t Px(double twips, double f)
{
    return CLng(twips / kTwipsPerPixel * f);
}

} // namespace

float GetRR(float RadioRRR, float sWidth, float sHeight)
{
    // The height is tested first; the width limits the radius as well, so a
    // small box that is taller than wide keeps its rounding inside the box.
    float r = RadioRRR;
    if (2 * r > sHeight)
        r = sHeight / 2;
    if (2 * r > sWidth)
        r = sWidth / 2;
    return r;
}

float GetRR(const Document &doc, float sWidth, float sHeight)
{
    return GetRR(doc.RadioRRR, sWidth, sHeight);
}

namespace {

// The rounded box (1) and the ellipse (2) on a page or scratch picture,
// filled straight into the picture with the pixels the surface members
// give (boxes and circles of one colour); false where that cannot be done.
// The caller has set the pen width to 1.
bool FillShapeDirectly(clsSurface &Disp, int sForma, int32_t sColor, float x, float y, float w, float h,
                       float r)
{
    if (typeid(Disp) != typeid(clsCont) && typeid(Disp) != typeid(clsTDraw))
        return false;
    auto &S = static_cast<clsImageSurface &>(Disp);
    if (sForma == 1) {
        // The same corner points as the members below are given.
        const std::vector<QRect> boxes = {S.FilledBoxPixels(x + r, y, x + w - r, y + h),
                                          S.FilledBoxPixels(x, y + r, x + w, y + h - r)};
        const std::vector<QRect> circles = {
            S.CirclePixels(x + r, y + r, r, std::nullopt), S.CirclePixels(x + w - r, y + r, r, std::nullopt),
            S.CirclePixels(x + r, y + h - r, r, std::nullopt),
            S.CirclePixels(x + w - r, y + h - r, r, std::nullopt)};
        if (!S.FillSolidFigure(boxes, circles, sColor))
            return false;
        // Where the second box leaves the drawing position.
        S.setCurrentX(x + w);
        S.setCurrentY(y + h - r);
        return true;
    }
    if (sForma == 2 && w != 0) {
        return S.FillSolidFigure({}, {S.CirclePixels(x + w / 2, y + h / 2, std::max(w, h) / 2,
                                                     double(h) / double(w))},
                                 sColor);
    }
    return false;
}

} // namespace

void DibujarFormaR(float RadioRRR, clsSurface &Disp, int sForma, int32_t sColor, float x, float y,
                   float w, float h)
{
    const float r = GetRR(RadioRRR, w, h);
    const int oldWidth = Disp.DrawWidth();
    Disp.setDrawWidth(1);
    if (FillShapeDirectly(Disp, sForma, sColor, x, y, w, h, r)) {
        Disp.setDrawWidth(oldWidth);
        return;
    }
    DibujarFormaPainted(Disp, sForma, sColor, x, y, w, h, r);
    Disp.setDrawWidth(oldWidth);
}

void DibujarFormaPainted(clsSurface &Disp, int sForma, int32_t sColor, float x, float y, float w, float h,
                         float r)
{
    switch (sForma) {
    case 0:
        Disp.DLine(x, y, x + w, y + h, sColor, QStringLiteral("BF"));
        break;
    case 1: {
        Disp.DLine(x + r, y, x + w - r, y + h, sColor, QStringLiteral("BF"));
        Disp.DLine(x, y + r, x + w, y + h - r, sColor, QStringLiteral("BF"));
        const int32_t oldFill = Disp.FillColor();
        const int oldStyle = Disp.FillStyle();
        Disp.setFillColor(sColor);
        Disp.setFillStyle(kFillSolid);
        Disp.DCircle(x + r, y + r, r, sColor);
        Disp.DCircle(x + w - r, y + r, r, sColor);
        Disp.DCircle(x + r, y + h - r, r, sColor);
        Disp.DCircle(x + w - r, y + h - r, r, sColor);
        Disp.setFillColor(oldFill);
        Disp.setFillStyle(oldStyle);
        break;
    }
    case 2: {
        const int32_t oldFill = Disp.FillColor();
        const int oldStyle = Disp.FillStyle();
        Disp.setFillColor(sColor);
        Disp.setFillStyle(kFillSolid);
        // A box without width has no ellipse to fill.
        if (w != 0)
            Disp.DCircle(x + w / 2, y + h / 2, std::max(w, h) / 2, sColor, std::nullopt, std::nullopt,
                         double(h) / double(w));
        Disp.setFillColor(oldFill);
        Disp.setFillStyle(oldStyle);
        break;
    }
    case 3: {
        // Left, bottom, right, top.
        std::vector<int32_t> pts = {
            CLng(x),         CLng(y + h / 2),
            CLng(x + w / 2), CLng(y + h),
            CLng(x + w),     CLng(y + h / 2),
            CLng(x + w / 2), CLng(y),
        };
        TwipsToPixels(pts, kTwipsPerPixel);
        Disp.DPolygon(pts, 4, sColor);
        break;
    }
    default:
        break;
    }
}

void DibujarForma(const Document &doc, clsSurface &Disp, int sForma, int32_t sColor, float sx,
                  float sy, float sWidth, float sHeight)
{
    DibujarFormaR(doc.RadioRRR, Disp, sForma, sColor, sx, sy, sWidth, sHeight);
}

void PintarFondoCuadro(const Document &doc, int i, clsSurface &Disp)
{
    const BoxData &b = doc.Box(i);
    Disp.DLine(b.Left, b.Top, b.Left + b.Width, b.Top + b.Height, b.BackColor, QStringLiteral("BF"));
}

bool IsTransEx(const Document &doc, int i)
{
    const BoxData &b = doc.Box(i);
    if (b.TRANSPARENT)
        return true;
    const qsizetype dot = b.PictureName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = b.PictureName.mid(dot + 1).toLower();
    return ext == QLatin1String("gif") || ext == QLatin1String("wmf") || ext == QLatin1String("emf")
           || ext == QLatin1String("ico");
}

Notices RedibujarImagenes(Document &doc, clsSurface &Disp, bool ForPrint, const RedrawHost &hooks)
{
    Q_UNUSED(ForPrint);
    double f = 1;
    if (Disp.ClassName() == QLatin1String("clsPrint")) {
        if (auto *pr = dynamic_cast<clsPrint *>(&Disp))
            f = pr->api_x();
    }

    QStringList unreadable;
    const int last = doc.UBound();
    for (int i = 0; i <= last; ++i) {
        const BoxData &b = doc.Box(i);
        if (!b.UsePicture) {
            doc.SetBoxValue(i, BoxProp::BackStyle, QVariant::fromValue<qint16>(1));
            continue;
        }
        const QByteArray bytes = b.PicArray;
        const QString name = b.PictureName;
        const int32_t x = Px(b.Left, f);
        const int32_t y = Px(b.Top, f);
        const int32_t w = Px(b.Width, f);
        const int32_t h = Px(b.Height, f);
        const bool keyed = IsTransEx(doc, i) && doc.TransImage;

        globalImage::Picture pic = globalImage::PictureFromPicArray(bytes, name);
        if (pic.skipped) {
            // Left unread this time (the budget or the cancel of the
            // waiting): nothing is drawn for it, not the placeholder, so
            // that no export or print shows one for a picture that may be
            // fine; the next redraw tries it again.
            doc.UpdateCtl(i);
            continue;
        }
        if (pic.isNull() || pic.errorNumber != pictures::kNoError) {
            pic.image = pictures::PlaceholderPicture();
            NoteForReport(bytes, name, unreadable);
        }

        if (w > 0 && h > 0 && !keyed && qint64(w) * h > kDirectPixels) {
            // A very large box: stretched straight onto the surface, without
            // a scaled copy of that size.
            PintarFondoCuadro(doc, i, Disp);
            SurfacePainter p(Disp);
            const QRect target(x, y, w, h);
            p->fillRect(target, OleColorToQColor(hooks.PictempBackColor));
            p->setRenderHint(QPainter::SmoothPixmapTransform, true);
            p->drawImage(target, pic.image);
        } else if (w > 0 && h > 0) {
            const QImage scaled = Scaled().get(pic.image, w, h, hooks.PictempBackColor);
            if (keyed) {
                // Keyed copy: the colour of the picture's top-left pixel is
                // left out, the page shows through there.
                const QRgb key = scaled.pixel(0, 0);
                const int32_t keyColour = RGBColor(qRed(key), qGreen(key), qBlue(key));
                SurfacePainter p(Disp);
                TransBlt(*p, x, y, w, h, scaled, 0, 0, keyColour);
            } else {
                PintarFondoCuadro(doc, i, Disp);
                SurfacePainter p(Disp);
                p->drawImage(QPoint(x, y), scaled);
            }
        }
        doc.UpdateCtl(i);
    }
    // Nothing is shown here: the caller tells the failures after its work.
    Notices failures;
    Report(unreadable, failures);
    return failures;
}

void ResetPictureReports()
{
    Reported().clear();
}

void ClearScaledPictureCache()
{
    Scaled().clear();
}

} // namespace rf::render
