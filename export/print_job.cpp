/*
 * Painter calls are recorded as a list of commands in memory and later replayed, in the same
 * order, on a real painter. The engine turns each state change or drawing into one Command; Play
 * visits them and passes state through PendingState, which holds it back until a drawing or a clip
 * needs it. DibujarImpresion paints the layers of the diagram on a clsPrint surface under
 * temporary document settings, and Enviar ends that job and plays its recording once a copy.
 * Opening another painter on a recording clears it, so a recording has to be played before it is
 * drawn on again.
 */
#include "export/print_job.h"

#include "export/flatten.h"
#include "platform/rounding.h"
#include "render/background.h"
#include "render/borders.h"
#include "render/redraw.h"
#include "render/shapes.h"
#include "render/stages.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEngine>
#include <QPixmap>
#include <QRegion>
#include <QSet>
#include <QTextItem>

#include <algorithm>
#include <cstring>
#include <deque>
#include <variant>
#include <vector>

namespace rf {

PrintMetrics PrintMetricsOf(const QPaintDevice &device)
{
    PrintMetrics m;
    m.width = device.width();
    m.height = device.height();
    // A device that reports no usable resolution gets 72, so the value stays above zero: metric()
    // divides by it to answer in millimetres.
    m.dpiX = device.logicalDpiX() > 0 ? device.logicalDpiX() : 72;
    m.dpiY = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;
    return m;
}

// ------------------------------------------------------------ the recording

namespace {

// The painter state as the painter hands it to its engine, one change a
// command, kept in the order it was handed over: a clip is set under the
// transform that was current when it was set, and a restore may replay
// several clips in a row.
struct SetPen { QPen pen; };
struct SetBrush { QBrush brush; };
struct SetBrushOrigin { QPointF origin; };
struct SetBackground { QBrush brush; };
struct SetBackgroundMode { Qt::BGMode mode; };
// Relative to the recording's own pixels; the playback adds the transform of the painter it plays
// on.
struct SetTransform { QTransform transform; };
struct SetClipping { bool on; };
// The operation is kept with the shape, because the same region gives another clip when it
// replaces the present one than when it is intersected with it.
struct SetClipRegion { QRegion region; Qt::ClipOperation op; };
struct SetClipPath { QPainterPath path; Qt::ClipOperation op; };
// The whole set of hints and not only the change; the playback works out which ones to turn off.
struct SetHints { QPainter::RenderHints hints; };
struct SetComposition { QPainter::CompositionMode mode; };
struct SetOpacity { qreal opacity; };

// What is drawn, in the coordinates of the transform set before it.
struct DrawRects { QList<QRectF> rects; };
struct DrawLines { QList<QLineF> lines; };
struct DrawEllipse { QRectF rect; };
struct DrawPath { QPainterPath path; };
struct DrawPoints { QList<QPointF> points; };
// The mode tells whether the points form an open line or a filled shape, and by which fill rule,
// so the playback needs it to choose the painter call.
struct DrawPolygon { QList<QPointF> points; QPaintEngine::PolygonDrawMode mode; };

// A picture as the recording keeps it: as it was given (shared, not
// copied), or, once the recording holds many pictures, its pixels
// compressed, to be unpacked when it is played.
class KeptImage
{
public:
    // Holds no picture, so Image() gives a null one. The pixmap commands leave their packed field
    // like this when they keep the pixmap itself.
    KeptImage() = default;
    explicit KeptImage(const QImage &image) : m_image(image) {}

    // Keeps the pixels without the padding QImage puts at the end of its lines, together with all
    // that is needed to build the image again: size, format, colour table and pixel ratio.
    static KeptImage Packed(const QImage &image)
    {
        KeptImage k;
        k.m_size = image.size();
        k.m_format = image.format();
        k.m_colours = image.colorTable();
        k.m_ratio = image.devicePixelRatio();
        // Bytes of one line that carry pixels, rounded up. Ten pixels of 1 bit give (10 + 7) / 8 =
        // 2 bytes, where QImage itself spends 4 because its lines are aligned to 32 bits.
        const qsizetype row = (qsizetype(image.width()) * image.depth() + 7) / 8;
        QByteArray bits;
        bits.reserve(row * image.height());
        for (int y = 0; y < image.height(); ++y)
            bits.append(reinterpret_cast<const char *>(image.constScanLine(y)), row);
        // Level 1 is the quickest compression: this runs in the middle of the drawing.
        k.m_packed = qCompress(bits, 1);
        k.m_row = row;
        return k;
    }

    QImage Image() const
    {
        // Empty packed data marks a picture kept as it was given.
        if (m_packed.isEmpty())
            return m_image;
        const QByteArray bits = qUncompress(m_packed);
        QImage image(m_size, m_format);
        // Checked before any copying: a failed allocation or data shorter than all the lines gives
        // a null picture instead of a read past the end.
        if (image.isNull() || bits.size() < m_row * m_size.height())
            return QImage();
        // Line by line, since the lines of the new image are padded again while the packed ones
        // follow each other directly.
        for (int y = 0; y < m_size.height(); ++y)
            std::memcpy(image.scanLine(y), bits.constData() + m_row * y, size_t(m_row));
        // The colour table and the ratio are not part of the pixel bytes. Without the table an
        // indexed picture would have no colours.
        image.setColorTable(m_colours);
        image.setDevicePixelRatio(m_ratio);
        return image;
    }

private:
    // Either this or m_packed is filled, not both; the fields after m_packed describe the
    // compressed form alone.
    QImage m_image;
    QByteArray m_packed;
    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    QList<QRgb> m_colours;
    qreal m_ratio = 1;
    qsizetype m_row = 0;
};

// One of pixmap and packed holds the picture: a null pixmap sends the playback to the packed form.
// The tiled command below follows the same rule.
struct DrawPixmap { QRectF target; QPixmap pixmap; KeptImage packed; QRectF source; };
struct DrawTiledPixmap { QRectF target; QPixmap pixmap; KeptImage packed; QPointF offset; };
struct DrawImage { QRectF target; KeptImage image; QRectF source; Qt::ImageConversionFlags flags; };
// A run of text: laid out again from its characters with the same font at
// the same resolution, it gives the same glyphs at the same places.
struct DrawText { QPointF baseline; QString text; QFont font; bool rightToLeft; };

using Command = std::variant<SetPen, SetBrush, SetBrushOrigin, SetBackground, SetBackgroundMode, SetTransform,
                             SetClipping, SetClipRegion, SetClipPath, SetHints, SetComposition, SetOpacity,
                             DrawRects, DrawLines, DrawEllipse, DrawPath, DrawPoints, DrawPolygon, DrawPixmap,
                             DrawTiledPixmap, DrawImage, DrawText>;

// Joins several lambdas into one object with all their call operators, so that std::visit picks
// the one for the command's type. A command type that none of them accepts does not compile.
template <class... F> struct Overloaded : F... { using F::operator()...; };
// Lets the type be deduced from the lambdas, which have no names to write down.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// Copies the painter's array, which the engine may rely on only during the call, and turns integer
// shapes into floating ones on the way.
template <class Out, class In> QList<Out> ListOf(const In *items, int count)
{
    QList<Out> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(Out(items[i]));
    return list;
}

} // namespace

// Takes every painter call at the highest level the painter offers (all
// features claimed, so the painter emulates nothing) and keeps it.
class PrintRecording::Engine final : public QPaintEngine
{
public:
    explicit Engine(qint64 heldImageBytes) : QPaintEngine(AllFeatures), heldLimit(heldImageBytes) {}

    // The keys and the byte count of held pictures go together with the commands, so each
    // recording starts with its whole budget.
    bool begin(QPaintDevice *) override
    {
        // A new painter on the device starts a new recording.
        commands.clear();
        drawn = 0;
        held.clear();
        heldBytes = 0;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    // One call can carry several changes, so each flag is tested by itself. Only what is flagged
    // is read from the state.
    void updateState(const QPaintEngineState &s) override
    {
        const DirtyFlags f = s.state();
        if (f & DirtyPen)
            commands.emplace_back(SetPen{s.pen()});
        if (f & DirtyBrush)
            commands.emplace_back(SetBrush{s.brush()});
        if (f & DirtyBrushOrigin)
            commands.emplace_back(SetBrushOrigin{s.brushOrigin()});
        if (f & DirtyBackground)
            commands.emplace_back(SetBackground{s.backgroundBrush()});
        if (f & DirtyBackgroundMode)
            commands.emplace_back(SetBackgroundMode{s.backgroundMode()});
        // Stands before the clips of the same call, because the playback sets a clip under the
        // last transform it has met.
        if (f & DirtyTransform)
            commands.emplace_back(SetTransform{s.transform()});
        if (f & DirtyClipEnabled)
            commands.emplace_back(SetClipping{s.isClipEnabled()});
        if (f & DirtyClipRegion)
            commands.emplace_back(SetClipRegion{s.clipRegion(), s.clipOperation()});
        if (f & DirtyClipPath)
            commands.emplace_back(SetClipPath{s.clipPath(), s.clipOperation()});
        if (f & DirtyHints)
            commands.emplace_back(SetHints{s.renderHints()});
        if (f & DirtyCompositionMode)
            commands.emplace_back(SetComposition{s.compositionMode()});
        if (f & DirtyOpacity)
            commands.emplace_back(SetOpacity{s.opacity()});
    }

    // Integer and floating overloads end in the same command, here and for the lines, ellipses,
    // points and polygons below, so the playback has one case for each shape.
    void drawRects(const QRect *rects, int n) override { Draw(DrawRects{ListOf<QRectF>(rects, n)}); }
    void drawRects(const QRectF *rects, int n) override { Draw(DrawRects{ListOf<QRectF>(rects, n)}); }
    void drawLines(const QLine *lines, int n) override { Draw(DrawLines{ListOf<QLineF>(lines, n)}); }
    void drawLines(const QLineF *lines, int n) override { Draw(DrawLines{ListOf<QLineF>(lines, n)}); }
    void drawEllipse(const QRectF &r) override { Draw(DrawEllipse{r}); }
    void drawEllipse(const QRect &r) override { Draw(DrawEllipse{QRectF(r)}); }
    void drawPath(const QPainterPath &path) override { Draw(DrawPath{path}); }
    void drawPoints(const QPointF *points, int n) override { Draw(DrawPoints{ListOf<QPointF>(points, n)}); }
    void drawPoints(const QPoint *points, int n) override { Draw(DrawPoints{ListOf<QPointF>(points, n)}); }
    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        Draw(DrawPolygon{ListOf<QPointF>(points, n), mode});
    }
    void drawPolygon(const QPoint *points, int n, PolygonDrawMode mode) override
    {
        Draw(DrawPolygon{ListOf<QPointF>(points, n), mode});
    }
    // Within the budget the pixmap is kept shared. Beyond it the pixels are compressed and a null
    // pixmap is stored in its place, which is how the playback tells the two apart.
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        if (Hold(pm.cacheKey(), pm.width(), pm.height(), pm.depth()))
            Draw(DrawPixmap{r, pm, {}, sr});
        else
            Draw(DrawPixmap{r, QPixmap(), KeptImage::Packed(pm.toImage()), sr});
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &p) override
    {
        if (Hold(pm.cacheKey(), pm.width(), pm.height(), pm.depth()))
            Draw(DrawTiledPixmap{r, pm, {}, p});
        else
            Draw(DrawTiledPixmap{r, QPixmap(), KeptImage::Packed(pm.toImage()), p});
    }
    // KeptImage covers both cases here, so no second field is needed as with the pixmaps.
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        if (Hold(image.cacheKey(), image.width(), image.height(), image.depth()))
            Draw(DrawImage{r, KeptImage(image), sr, flags});
        else
            Draw(DrawImage{r, KeptImage::Packed(image), sr, flags});
    }
    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const QString text = ti.text();
        if (text.isEmpty()) {
            // Glyphs without characters cannot be laid out again: they
            // are kept as their outlines.
            QPaintEngine::drawTextItem(p, ti);
            return;
        }
        // The painter draws underline, strike-out and overline itself, as
        // commands of their own.
        QFont font = ti.font();
        font.setUnderline(false);
        font.setStrikeOut(false);
        font.setOverline(false);
        // The direction is recorded because the playback hands the painter bare characters and has
        // to set their layout direction itself.
        Draw(DrawText{p, text, font, bool(ti.renderFlags() & QTextItem::RightToLeft)});
    }

    // New commands are added at the end and a deque does not move the earlier ones as it grows,
    // which suits a long list of large values.
    std::deque<Command> commands;
    // Counts drawings and not state changes; isEmpty() rests on it.
    size_t drawn = 0;

private:
    // Tells whether a picture may be kept as it was given, and charges it to the budget the first
    // time. With the default limit of 100,663,296 bytes, pictures of 4000 x 3000 at 32 bits cost
    // 48,000,000 each: two are held, and a third different one is to be compressed.
    bool Hold(qint64 key, int width, int height, int depth)
    {
        // The key is the same for shared copies of a picture, so a picture drawn many times is
        // charged once.
        if (held.contains(key))
            return true;
        // Pixels of less than 8 bits count as a whole byte: 100 x 100 at 1 bit is charged 10,000.
        // The first factor is widened so that the product is worked out in 64 bits.
        const qint64 size = qint64(width) * height * std::max(depth, 8) / 8;
        // A refusal leaves the sum as it was, so a smaller picture that comes later can still be
        // held.
        if (heldBytes + size > heldLimit)
            return false;
        heldBytes += size;
        held.insert(key);
        return true;
    }

    const qint64 heldLimit;
    QSet<qint64> held;
    qint64 heldBytes = 0;

    // The way in for every drawing command: it keeps the count in step with the list.
    template <class C> void Draw(C &&c)
    {
        commands.emplace_back(std::forward<C>(c));
        ++drawn;
    }
};

PrintRecording::PrintRecording(const PrintMetrics &metrics, qint64 heldImageBytes)
    : m_metrics(metrics), m_engine(std::make_unique<Engine>(heldImageBytes))
{
}

// Defined here, where Engine is a complete type, as the unique_ptr needs in order to delete it.
PrintRecording::~PrintRecording() = default;

// Every painter on this device gets the same engine, which the recording goes on owning.
QPaintEngine *PrintRecording::paintEngine() const
{
    return m_engine.get();
}

bool PrintRecording::isEmpty() const
{
    return m_engine->drawn == 0;
}

// Answers with the printer's page, so layout code measures as it would there. A width of 4960
// pixels at 600 dpi is 4960 * 25.4 / 600 = 209.97 mm before CLng makes it whole.
int PrintRecording::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth: return m_metrics.width;
    case PdmHeight: return m_metrics.height;
    case PdmWidthMM: return CLng(m_metrics.width * 25.4 / m_metrics.dpiX);
    case PdmHeightMM: return CLng(m_metrics.height * 25.4 / m_metrics.dpiY);
    case PdmDpiX:
    case PdmPhysicalDpiX: return m_metrics.dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY: return m_metrics.dpiY;
    case PdmNumColors: return 16777216;
    case PdmDepth: return 24;
    // A ratio of 1 makes one painter unit one pixel of the recording, which is what Play expects
    // of the coordinates.
    case PdmDevicePixelRatio: return 1;
    // Qt asks for the same ratio multiplied by a fixed scale, to carry fractions in an integer;
    // for a ratio of 1 that is the scale itself.
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return QPaintDevice::metric(m);
    }
}

namespace {

// The painter state of a playback, handed to the painter only when
// something is drawn, and only where it differs from what the painter
// has: a state changed and changed back between two drawings (a save and
// restore around each figure) costs the printer nothing, and every drawing
// still sees the state it was recorded with.
class PendingState
{
public:
    // Starts from what the painter has now, so that a state the recording never set counts as
    // unchanged and is left alone.
    PendingState(QPainter &p, const QTransform &base)
        : m_p(p), m_base(base), m_pen(p.pen()), m_brush(p.brush()), m_origin(p.brushOrigin()),
          m_background(p.background()), m_backgroundMode(p.backgroundMode()), m_transform(p.worldTransform()),
          m_hints(p.renderHints()), m_composition(p.compositionMode()), m_opacity(p.opacity())
    {
    }

    void Set(const SetPen &x) { m_pen = x.pen; }
    void Set(const SetBrush &x) { m_brush = x.brush; }
    void Set(const SetBrushOrigin &x) { m_origin = x.origin; }
    void Set(const SetBackground &x) { m_background = x.brush; }
    void Set(const SetBackgroundMode &x) { m_backgroundMode = x.mode; }
    // The recorded transform acts first, then that of the playback. With a recorded shift of 10
    // and a base scale of 2, x = 5 lands on (5 + 10) * 2 = 30.
    void Set(const SetTransform &x) { m_transform = x.transform * m_base; }
    void Set(const SetHints &x) { m_hints = x.hints; }
    void Set(const SetComposition &x) { m_composition = x.mode; }
    void Set(const SetOpacity &x) { m_opacity = x.opacity; }
    // A clip is set under the transform current when it was recorded.
    void Set(const SetClipping &x)
    {
        // Clips are not held back like the other states: one may build on the clip before it, so
        // each must reach the painter. The flush puts its transform in place first.
        Flush();
        m_p.setClipping(x.on);
    }
    void Set(const SetClipRegion &x)
    {
        Flush();
        m_p.setClipRegion(x.region, x.op);
    }
    void Set(const SetClipPath &x)
    {
        Flush();
        m_p.setClipPath(x.path, x.op);
    }

    // Compares with the painter itself rather than with a remembered value, so it stays right
    // whatever was set in between. It must run before every drawing and every clip.
    void Flush()
    {
        if (m_p.pen() != m_pen)
            m_p.setPen(m_pen);
        if (m_p.brush() != m_brush)
            m_p.setBrush(m_brush);
        if (m_p.brushOrigin() != m_origin)
            m_p.setBrushOrigin(m_origin);
        if (m_p.background() != m_background)
            m_p.setBackground(m_background);
        if (m_p.backgroundMode() != m_backgroundMode)
            m_p.setBackgroundMode(m_backgroundMode);
        if (m_p.worldTransform() != m_transform)
            m_p.setWorldTransform(m_transform);
        // setRenderHints turns the given hints on or off and leaves the rest, so the unwanted ones
        // are cleared first. With A and B on and B and C wanted, A is turned off, then B and C are
        // turned on.
        if (const QPainter::RenderHints now = m_p.renderHints(); now != m_hints) {
            m_p.setRenderHints(now & ~m_hints, false);
            m_p.setRenderHints(m_hints, true);
        }
        if (m_p.compositionMode() != m_composition)
            m_p.setCompositionMode(m_composition);
        if (m_p.opacity() != m_opacity)
            m_p.setOpacity(m_opacity);
    }

private:
    QPainter &m_p;
    // Taken once at the start: Flush overwrites the painter's world transform, so it could not be
    // read from there later.
    const QTransform m_base;
    QPen m_pen;
    QBrush m_brush;
    QPointF m_origin;
    QBrush m_background;
    Qt::BGMode m_backgroundMode;
    QTransform m_transform;
    QPainter::RenderHints m_hints;
    QPainter::CompositionMode m_composition;
    qreal m_opacity;
};

} // namespace

// Leaves the recording unchanged, so it can be played once for each copy. State changes after the
// last drawing or clip stay pending and do not reach the painter.
void PrintRecording::Play(QPainter &p) const
{
    PendingState state(p, p.worldTransform());
    // Each drawing case goes through this, so none can reach the painter before its state does.
    auto draw = [&](auto &&paint) {
        state.Flush();
        paint();
    };
    for (const Command &c : m_engine->commands) {
        std::visit(Overloaded{
                       [&](const SetPen &x) { state.Set(x); },
                       [&](const SetBrush &x) { state.Set(x); },
                       [&](const SetBrushOrigin &x) { state.Set(x); },
                       [&](const SetBackground &x) { state.Set(x); },
                       [&](const SetBackgroundMode &x) { state.Set(x); },
                       [&](const SetTransform &x) { state.Set(x); },
                       [&](const SetClipping &x) { state.Set(x); },
                       [&](const SetClipRegion &x) { state.Set(x); },
                       [&](const SetClipPath &x) { state.Set(x); },
                       [&](const SetHints &x) { state.Set(x); },
                       [&](const SetComposition &x) { state.Set(x); },
                       [&](const SetOpacity &x) { state.Set(x); },
                       [&](const DrawRects &x) {
                           draw([&] { p.drawRects(x.rects.constData(), int(x.rects.size())); });
                       },
                       [&](const DrawLines &x) {
                           draw([&] { p.drawLines(x.lines.constData(), int(x.lines.size())); });
                       },
                       [&](const DrawEllipse &x) { draw([&] { p.drawEllipse(x.rect); }); },
                       [&](const DrawPath &x) { draw([&] { p.drawPath(x.path); }); },
                       [&](const DrawPoints &x) {
                           draw([&] { p.drawPoints(x.points.constData(), int(x.points.size())); });
                       },
                       [&](const DrawPolygon &x) {
                           draw([&] {
                               const int n = int(x.points.size());
                               // The painter has a call of its own for each mode. A polyline is
                               // open and not filled; the last two differ in how they fill areas
                               // where the outline crosses itself.
                               switch (x.mode) {
                               case QPaintEngine::PolylineMode: p.drawPolyline(x.points.constData(), n); break;
                               case QPaintEngine::ConvexMode: p.drawConvexPolygon(x.points.constData(), n); break;
                               case QPaintEngine::WindingMode:
                                   p.drawPolygon(x.points.constData(), n, Qt::WindingFill);
                                   break;
                               case QPaintEngine::OddEvenMode:
                                   p.drawPolygon(x.points.constData(), n, Qt::OddEvenFill);
                                   break;
                               }
                           });
                       },
                       [&](const DrawPixmap &x) {
                           draw([&] {
                               // A compressed picture is unpacked at each playing and not stored
                               // back, so the recording does not grow by being played.
                               p.drawPixmap(x.target, x.pixmap.isNull() ? QPixmap::fromImage(x.packed.Image()) : x.pixmap,
                                            x.source);
                           });
                       },
                       [&](const DrawTiledPixmap &x) {
                           draw([&] {
                               p.drawTiledPixmap(x.target,
                                                 x.pixmap.isNull() ? QPixmap::fromImage(x.packed.Image()) : x.pixmap,
                                                 x.offset);
                           });
                       },
                       [&](const DrawImage &x) {
                           draw([&] { p.drawImage(x.target, x.image.Image(), x.source, x.flags); });
                       },
                       [&](const DrawText &x) {
                           draw([&] {
                               // The font is not part of PendingState: it travels with the text
                               // and is set for each run.
                               p.setFont(x.font);
                               // Kept and put back, so that the direction of one run does not stay
                               // with the painter.
                               const Qt::LayoutDirection was = p.layoutDirection();
                               p.setLayoutDirection(x.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
                               p.drawText(x.baseline, x.text);
                               p.setLayoutDirection(was);
                           });
                       },
                   },
                   c);
    }
}

// ------------------------------------------------------------ the print job

PrintJobSurface::PrintJobSurface(const PrintMetrics &metrics, QSizeF pageTwips, float twipsPerPixelX,
                                 float twipsPerPixelY)
    : detail::PrintRecordingHolder(metrics), clsPrint(&recording, pageTwips, twipsPerPixelX, twipsPerPixelY)
{
}

// All copies go through one painter and so into one document of the device.
bool PrintJobSurface::Enviar(QPagedPaintDevice &device, int pages)
{
    // Comes first, so that the surface has finished drawing on the recording before it is played.
    EndJob();
    QPainter p;
    if (!p.begin(&device))
        return false;
    bool ok = true;
    // Zero or a negative number still gives one copy. For 3 copies newPage() is called twice,
    // before the second and the third, so no blank page follows the last.
    for (int i = 0; i < std::max(1, pages); ++i) {
        if (i > 0 && !device.newPage()) {
            // The copies already played stay in the document; the loop is left so that the painter
            // is still ended below.
            ok = false;
            break;
        }
        // Every copy starts from the painter's first state, as the
        // recording did.
        p.save();
        recording.Play(p);
        p.restore();
    }
    // end() stands on the left so that it runs even after a refused page; the other way round, &&
    // would skip it.
    return p.end() && ok;
}

// The layers are painted from the bottom up, so the order of the calls decides what covers what.
// The settings may be changed only after their guard exists.
Notices DibujarImpresion(Document &doc, clsPrint &Disp, const PrintOptions &options, render::RedrawHost &redraw,
                         const FlattenHost &flatten)
{
    // Every picture is read before anything is drawn, without the budget of
    // a redraw: a print waits for its pictures (the user can cancel the
    // waiting; a picture left unread is then left out, never drawn as the
    // placeholder). The batch covers the flattening below as well.
    const std::unique_ptr<pictures::PictureBatch> batch = render::DecodeDocumentPictures(doc, redraw, false);
    // Every setting changed below goes back when this ends, also on a
    // failure; snapshots and backups written meanwhile keep the real ones.
    ScopedFlattenSettings keep(doc);
    if (!options.printback)
        doc.FondoTipo = 99;
    Disp.UpdateUnits();
    // The scale multiplies the painter's current transform, so it affects everything drawn from
    // here on: at zoom 2 a point at x = 10 moves to 20. Without a painter the zoom is left out.
    if (options.zoom != 1.0 && Disp.painter())
        Disp.painter()->scale(options.zoom, options.zoom);
    Disp.DLine(0, 0, 0, 0, 0xFFFFFF);
    Disp.setDrawWidth(CInt(doc.GrosorLinea));
    Disp.setDrawStyle(CInt(doc.EstiloLinea));
    // Set for the printout alone; the guard above puts the user's value back.
    doc.CalidadLineasOrganicas = 100;
    // Before all the figures, since the gradient would cover whatever was already there.
    if (options.printback)
        render::RedibujarFondo(CInt(doc.SelGradient), Disp);
    // Shadows come before links, pictures and borders, which may lie over them.
    render::RedibujarSombras(doc, Disp, redraw);
    render::RedibujarLineas(doc, Disp, redraw);
    render::RedibujarFlechas(doc, Disp, redraw);
    // The messages are held until the end, so a picture that fails does not stop the rest of the
    // page.
    const Notices failures = render::RedibujarImagenes(doc, Disp, false, redraw);
    render::RedibujarBorde(doc, Disp);
    // The flattening of the page onto the printer, without the undo
    // snapshot an ordinary repaint records: printing changes no history.
    flatten.RedibujarTodo(&Disp, true, kRedrawNoUndo, false);
    // After the other layers, so the fills and captions lie over them.
    PintarCuadros(doc, Disp, flatten);
    return failures;
}

// Only the four negative codes are known. A positive number is not taken as a resolution: 600
// gives 0, as does any other code.
int ResolucionCalidad(int qqCalidad)
{
    switch (qqCalidad) {
    case -1: return 150;
    case -2: return 300;
    case -3: return 600;
    case -4: return 1200;
    default: return 0;
    }
}

double FactorAmpliacion(const QString &qqZoom)
{
    const QString t = qqZoom.trimmed();
    bool ok = false;
    // The user's own number format is tried first, then the plain one with a decimal point. Where
    // the comma is the decimal sign, "150,5" is read at the first try and gives 1.505.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Written as a negation so that a NaN is refused too; v <= 0 would be false for it and let it
    // through.
    if (!ok || !(v > 0))
        return 1.0;
    // "5" would give 0.05 and becomes 0.1; "2000" would give 20 and becomes 10.
    return std::clamp(v / 100.0, 0.1, 10.0);
}

} // namespace rf
