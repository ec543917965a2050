#include "render/shapes.h"

#include "model/idioma.h"
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "graphics/tdraw.h"
#include "pictures/picture_batch.h"
#include "pictures/picture_loader.h"
#include "platform/message_service.h"
#include "platform/notices.h"
#include "platform/rounding.h"
#include "render/picture_copies.h"
#include "render/redraw_clip.h"
#include "render/redraw_host.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <typeinfo>
#include <vector>

namespace rf::render {

namespace {

// The pictures already reported as not drawable in this run.
QSet<PictureId> &Reported()
{
    static QSet<PictureId> set;
    return set;
}

// The picture as the scratch picture box holds it (see-through parts over
// its back colour), stretched with smoothing to w x h.
pictures::PictureCopyForm StretchedForm(int w, int h, int32_t back)
{
    return pictures::PictureCopyForm{QSize(w, h), OleColorToQColor(back).rgba(), true};
}

QImage Stretched(const QImage &src, int w, int h, int32_t back)
{
    return pictures::StretchedPicture(src, StretchedForm(w, h, back));
}

// Notes a picture that cannot be drawn for the stage's one message, unless
// it was reported already in this run.
void NoteForReport(const PictureId &id, const QString &name, QStringList &names)
{
    if (Reported().contains(id))
        return;
    Reported().insert(id);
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

// Where box i's picture goes, in pixels of a surface of scale f, and how.
struct PicturePlace
{
    int32_t x, y, w, h;
    bool keyed;
    // Stretched straight onto the surface, without a copy of the box's size.
    bool direct;
    bool drawn() const { return w > 0 && h > 0; }
    // Drawn through a stretched copy that may be kept.
    bool copied() const { return drawn() && !direct; }
};

PicturePlace PlaceOf(const Document &doc, int i, double f)
{
    const BoxData &b = doc.Box(i);
    PicturePlace p{Px(b.Left, f), Px(b.Top, f), Px(b.Width, f), Px(b.Height, f), IsTransEx(doc, i) && doc.TransImage,
                   false};
    p.direct = p.drawn() && !p.keyed && qint64(p.w) * p.h > kDirectPixels;
    return p;
}

// Bytes the copies of the page's pictures take at their drawn sizes. Asked
// at every redraw of the page: each box's part is kept with its record's
// change number (Document::BoxChange, which its picture, place, size and
// name move) and worked out again only when that number moves, or when
// TransImage does.
qint64 PageNeed(const Document &doc)
{
    struct Part
    {
        quint64 change = 0;
        qint64 cost = 0;
    };
    static std::vector<Part> parts;
    static bool transImage = false;
    if (doc.TransImage != transImage) {
        parts.clear();
        transImage = doc.TransImage;
    }
    const int n = doc.UBound() + 1;
    if (parts.size() != size_t(n))
        parts.resize(size_t(n));
    qint64 need = 0;
    for (int i = 0; i < n; ++i) {
        Part &part = parts[size_t(i)];
        const quint64 change = doc.BoxChange(i);
        if (change == 0 || part.change != change) {
            part.change = change;
            part.cost = 0;
            if (doc.Box(i).UsePicture) {
                const PicturePlace p = PlaceOf(doc, i, 1);
                const qint64 cost = qint64(p.w) * p.h * 4;
                if (p.copied() && cost <= PictureCopies::kMaxCopyBytes)
                    part.cost = cost;
            }
        }
        need += part.cost;
    }
    return need;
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

void FillBoxArea(clsSurface &Disp, float x1, float y1, float x2, float y2, int32_t colour)
{
    if (Disp.ClassName() == QLatin1String("clsPrint") || !AllFinite({x1, y1, x2, y2})) {
        // The printer draws at its own scale; a corner that is no number
        // draws nothing.
        Disp.DLine(x1, y1, x2, y2, colour, QStringLiteral("BF"));
        return;
    }
    // The corners' pixels; the filled box ("BF") takes both of the corners
    // it is given, so it is given the last pixel of each span, placed
    // exactly on it.
    const int px1 = DevicePixel(double(x1) / kTwipsPerPixel);
    const int px2 = DevicePixel(double(x2) / kTwipsPerPixel);
    const int py1 = DevicePixel(double(y1) / kTwipsPerPixel);
    const int py2 = DevicePixel(double(y2) / kTwipsPerPixel);
    const int left = std::min(px1, px2), right = std::max(px1, px2);
    const int top = std::min(py1, py2), bottom = std::max(py1, py2);
    if (right > left && bottom > top) {
        const float tw = kTwipsPerPixel;
        Disp.DLine(float(left) * tw, float(top) * tw, float(right - 1) * tw, float(bottom - 1) * tw, colour,
                   QStringLiteral("BF"));
    }
}

void DibujarFormaCuadro(const Document &doc, clsSurface &Disp, int i)
{
    const BoxData &b = doc.Box(i);
    DibujarFormaCuadro(doc, Disp, b.Shape, b.BackColor, b.Left, b.Top, b.Width, b.Height);
}

void DibujarFormaCuadro(const Document &doc, clsSurface &Disp, int sForma, int32_t sColor, float sx, float sy,
                        float sWidth, float sHeight)
{
    if (sForma != 0) {
        DibujarForma(doc, Disp, sForma, sColor, sx, sy, sWidth, sHeight);
        return;
    }
    const int oldWidth = Disp.DrawWidth();
    Disp.setDrawWidth(1);
    FillBoxArea(Disp, sx, sy, sx + sWidth, sy + sHeight, sColor);
    Disp.setDrawWidth(oldWidth);
}

void PintarFondoCuadro(const Document &doc, int i, clsSurface &Disp)
{
    const BoxData &b = doc.Box(i);
    FillBoxArea(Disp, b.Left, b.Top, b.Left + b.Width, b.Top + b.Height, b.BackColor);
}

bool IsTransEx(const Document &doc, int i)
{
    const BoxData &b = doc.Box(i);
    if (b.TRANSPARENT)
        return true;
    const qsizetype dot = b.PictureName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView tail = QStringView(b.PictureName).sliced(dot + 1);
    // Asked of every picture box at each redraw (a key on a page of many
    // photos): an extension of ASCII letters is compared as it stands,
    // without a lower-case copy.
    if (std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        const auto is = [&](const char *e) { return tail.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; };
        return is("gif") || is("wmf") || is("emf") || is("ico");
    }
    const QString ext = tail.toString().toLower();
    return ext == QLatin1String("gif") || ext == QLatin1String("wmf") || ext == QLatin1String("emf")
           || ext == QLatin1String("ico");
}

Notices RedibujarImagenes(Document &doc, clsSurface &Disp, bool ForPrint, const RedrawHost &hooks,
                          const std::function<void(int)> &paintShape)
{
    Q_UNUSED(ForPrint);
    const double f = PictureScale(Disp);
    // Copies are kept at the page's scale only: a print's, made once,
    // would push out the page's.
    const bool keep = f == 1;
    PictureCopies &copies = KeptPictureCopies();
    if (keep)
        copies.FitTo(PageNeed(doc));
    const int32_t back = hooks.PictempBackColor;

    QStringList unreadable;
    const int last = doc.UBound();
    // Drawing again part of the page: a box whose place lies wholly outside
    // it keeps its shape, picture and face as they are.
    const RedrawClip *clip = keep ? RedrawClipOf(Disp) : nullptr;
    // Drawing part of an unchanged page, every box without a picture has
    // BackStyle 1 already: the boxes the clip leaves out take no turn.
    ForEachBoxDrawn(last + 1, clip, [&](int i) {
        // What the turn sets on the box is set whatever part of the page is
        // drawn: a box without a picture whose BackStyle is not 1 takes its
        // turn (setting it repaints the face, its shape painted within the
        // clip alone), wherever it lies.
        if (clip && clip->TurnOutside(i) && (doc.Box(i).UsePicture || doc.Box(i).BackStyle == 1)) {
            // Its face lies outside what is drawn again; the shape and
            // border it paints at its turn may reach into it.
            if (!clip->ShapeOutside(i) && hooks.BoxesPaintShapes() && paintShape)
                paintShape(i);
            return;
        }
        const BoxData &b = doc.Box(i);
        if (!b.UsePicture) {
            doc.SetBoxValue(i, BoxProp::BackStyle, QVariant::fromValue<qint16>(1));
            return;
        }
        const QByteArray bytes = b.PicArray;
        const QString name = b.PictureName;
        const PicturePlace place = PlaceOf(doc, i, f);
        const auto [x, y, w, h, keyed, direct] = place;
        const PictureId id = copies.Identify(bytes);

        // The copy made for this box's size before, if kept; else the
        // picture is decoded (or taken from the loader's cache) and
        // stretched, and the copy kept.
        std::optional<PictureCopy> copy;
        if (keep && place.copied()) {
            copy = copies.Find(id, w, h, back);
            // Made with the picture's decoding, when the page asked for it
            // (PictureCopyWanted).
            if (!copy) {
                if (std::optional<QImage> made = pictures::TakePictureCopy(bytes, StretchedForm(w, h, back))) {
                    copy = PictureCopy{std::move(*made), false};
                    copies.Keep(id, w, h, back, *copy);
                }
            }
        }
        globalImage::Picture pic;
        if (!copy) {
            pic = globalImage::PictureFromPicArray(bytes, name);
            if (pic.skipped) {
                // Left unread this time (the budget or the cancel of the
                // waiting): nothing is drawn for it, not the placeholder,
                // so that no export or print shows one for a picture that
                // may be fine; the next redraw tries it again.
                doc.UpdateCtl(i);
                return;
            }
            const bool failed = pic.isNull() || pic.errorNumber != pictures::kNoError;
            if (failed)
                pic.image = pictures::PlaceholderPicture();
            if (place.copied()) {
                copy = PictureCopy{Stretched(pic.image, w, h, back), failed};
                if (keep)
                    copies.Keep(id, w, h, back, *copy);
            } else if (failed) {
                NoteForReport(id, name, unreadable);
            }
        }
        if (copy && copy->failed)
            NoteForReport(id, name, unreadable);

        if (direct) {
            // A very large box: stretched straight onto the surface, without
            // a copy of that size.
            PintarFondoCuadro(doc, i, Disp);
            SurfacePainter p(Disp);
            const QRect target(x, y, w, h);
            p->fillRect(target, OleColorToQColor(back));
            p->setRenderHint(QPainter::SmoothPixmapTransform, true);
            p->drawImage(target, pic.image);
        } else if (copy) {
            const QImage &scaled = copy->image;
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
    });
    if (keep)
        copies.ForgetUnusedBuffers();
    // Nothing is shown here: the caller tells the failures after its work.
    Notices failures;
    Report(unreadable, failures);
    return failures;
}

double PictureScale(clsSurface &Disp)
{
    if (Disp.ClassName() == QLatin1String("clsPrint")) {
        if (auto *pr = dynamic_cast<clsPrint *>(&Disp))
            return pr->api_x();
    }
    return 1;
}

bool PictureCopyKept(const Document &doc, int i, int32_t back)
{
    const BoxData &b = doc.Box(i);
    const PicturePlace place = PlaceOf(doc, i, 1);
    if (!b.UsePicture || !place.copied())
        return false;
    PictureCopies &copies = KeptPictureCopies();
    return copies.Find(copies.Identify(b.PicArray), place.w, place.h, back).has_value();
}

std::optional<pictures::PictureCopyForm> PictureCopyWanted(const Document &doc, int i, int32_t back)
{
    const BoxData &b = doc.Box(i);
    const PicturePlace place = PlaceOf(doc, i, 1);
    if (!b.UsePicture || b.PicArray.isEmpty() || !place.copied())
        return std::nullopt;
    PictureCopies &copies = KeptPictureCopies();
    if (copies.Find(copies.Identify(b.PicArray), place.w, place.h, back))
        return std::nullopt;
    return StretchedForm(place.w, place.h, back);
}

PictureCopyState PictureCopyAt(const Document &doc, int i, int32_t back)
{
    PictureCopyState s;
    const BoxData &b = doc.Box(i);
    const PicturePlace place = PlaceOf(doc, i, 1);
    s.copied = b.UsePicture && place.copied();
    if (!s.copied)
        return s;
    PictureCopies &copies = KeptPictureCopies();
    s.kept = copies.Find(copies.Identify(b.PicArray), place.w, place.h, back).has_value();
    if (!s.kept && !b.PicArray.isEmpty())
        s.wanted = StretchedForm(place.w, place.h, back);
    return s;
}

void ResetPictureReports()
{
    Reported().clear();
}

void ClearScaledPictureCache()
{
    KeptPictureCopies().Clear();
}

} // namespace rf::render
