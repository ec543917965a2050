#pragma once
// qzmBox: the face of one box of the document. The box's data live in the
// document (rf::Document, element `Index()` of `cuadro`); this object shows
// them. Property setters write the document, which tells the main window,
// which tells this object to follow (geometry, visibility, remark outline)
// and to repaint (`UpdateCtl`) when the property is one that repaints and
// the box's `LetUpdate` is on. Geometry always comes from the document, in
// twips (15 a pixel, halves to even); face pixels are never read back.
//
// The face is drawn into a persistent image (the box surface, `clsCont` on
// that image, in twips), then the decorations are laid over it when the
// page paints the face: the selection outline `sel`, the remark outline `rm`
// and the resize handles `dragger(0)`..`dragger(7)`.
//
// A box has no window of its own: the page (PageWidget) paints every box's
// face at its place in the boxes' window order and hands each box the mouse
// and key events that reach it there. The box keeps its place on the page in
// pixels (from the document's twips), its visibility and its window order.
#include "app/face_store.h"
#include "app/page_after_turn.h"
#include "graphics/cont.h"
#include "platform/input_codes.h"

#include <QByteArray>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace rf {
class Document;
struct BoxData;
class PropertyBag;
enum class BoxProp;
namespace render {
class GridDotsUnder;
}
}

class BoxPage;
class QKeyEvent;
class QMouseEvent;
class QPainter;

// What a box asks of the window that shows it (app/form_box_host.cpp).
class BoxHost
{
public:
    virtual ~BoxHost() = default;

    virtual rf::Document &Doc() = 0;
    // The window: the box's events reach it while it lives, and its font is
    // the face of a box that names none.
    virtual QWidget *Window() = 0;
    // The page the box lies on, and its screen surface (nullptr while there
    // is no page).
    virtual BoxPage *Page() = 0;
    virtual rf::clsCont *PageSurface() = 0;
    // True while the diagram is being replaced, or many boxes change before
    // a full redraw (the faces are drawn when shown); the part of the page in
    // view, in the page's pixels.
    virtual bool DrawFacesLater() = 0;
    virtual QRect PageViewRect() = 0;
    // True while a whole diagram is being replaced, or many boxes change,
    // outside a full redraw: the closing redraw paints every shape on the
    // page, so a box leaves its shape for it.
    virtual bool PageShapesLater() = 0;
    // True while a full redraw of the page is under way.
    virtual bool Redrawing() = 0;
    // True when `r` (page pixels) lies wholly in the part of the page left
    // to draw later (app/owed_page.h): that drawing paints what lies there.
    virtual bool PageLeftToDraw(const QRect &r) = 0;
    // What may be drawn over box `index`'s place on the page after the box's
    // turn, before its face is drawn (BoxFaces::PageChangesUnder).
    virtual PageAfterTurn PageChangesUnder(int index) = 0;
    // The box drew on the page outside a redraw, within `r` (page pixels),
    // changing the page picture's cache key from `keyBefore` to `keyAfter`:
    // the next redraw draws that place again (render/kept_page.h).
    virtual void PageDrawnOn(qint64 keyBefore, qint64 keyAfter, const QRect &r) = 0;
    // Box `index`'s face changed: its drawing, its turn or the values it
    // was drawn from (BoxFaces::FaceTouched).
    virtual void FaceTouched(int index) = 0;
    // The mouse and keys on box `index`, for the page's input.
    virtual void BoxMouseDown(int index, int Button, int Shift, float X, float Y) = 0;
    virtual void BoxMouseMove(int index, int Button, int Shift, float X, float Y) = 0;
    virtual void BoxMouseUp(int index, int Button, int Shift, float X, float Y) = 0;
    virtual void BoxKeyDown(int index, int KeyCode, int Shift) = 0;
    virtual void BoxDblClick(int index) = 0;
};

class qzmBox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 hWnd READ hWnd)
    Q_PROPERTY(qint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(qint16 Shape READ Shape WRITE setShape)
    Q_PROPERTY(qint32 LineColor READ LineColor WRITE setLineColor)
    Q_PROPERTY(bool TRANSPARENT READ TRANSPARENT WRITE setTRANSPARENT)
    Q_PROPERTY(qint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(qint16 Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(float Margin READ Margin WRITE setMargin)
    Q_PROPERTY(QString tag READ boxTag WRITE setBoxTag)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(qint16 BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(qint16 BackStyle READ BackStyle WRITE setBackStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledValue)
    Q_PROPERTY(QFont Font READ Font WRITE setFont_)
    Q_PROPERTY(qint16 FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
    Q_PROPERTY(bool FontStrikethru READ FontStrikethru WRITE setFontStrikethru)
    Q_PROPERTY(bool Shadow READ Shadow WRITE setShadow)
    Q_PROPERTY(QVariant ShadowPosition READ ShadowPosition WRITE setShadowPosition)
    Q_PROPERTY(QString Hyperlink READ Hyperlink WRITE setHyperlink)
    Q_PROPERTY(qint16 LinkType READ LinkType WRITE setLinkType)
    Q_PROPERTY(QByteArray Properties READ Properties WRITE setProperties)
    Q_PROPERTY(bool UsePicture READ UsePicture WRITE setUsePicture)
    Q_PROPERTY(QByteArray PicArray READ PicArray WRITE setPicArray)
    Q_PROPERTY(QString PictureName READ PictureName WRITE setPictureName)
    Q_PROPERTY(bool Remarked READ Remarked WRITE setRemarked)
    Q_PROPERTY(bool LetUpdate READ LetUpdate WRITE setLetUpdate)
    // Window members of the box (twips on the page).
    Q_PROPERTY(float Left READ Left WRITE setLeft)
    Q_PROPERTY(float Top READ Top WRITE setTop)
    Q_PROPERTY(float Width READ Width WRITE setWidth)
    Q_PROPERTY(float Height READ Height WRITE setHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisibleValue)
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
    Q_PROPERTY(float ScaleWidth READ ScaleWidth)
    Q_PROPERTY(float ScaleHeight READ ScaleHeight)
    Q_PROPERTY(int Index READ Index)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)

public:
    // A decoration shape drawn over the box surface.
    enum class Forma { RoundedRectangle, Ellipse, Square };
    struct Decoration
    {
        bool visible = false;
        Forma forma = Forma::RoundedRectangle;
        float left = 0, top = 0, width = 0, height = 0;  // twips on the box
        bool border = true;       // sel: false while marked
        bool filled = false;      // sel: true while marked
        bool invert = false;      // sel: invert drawing mode while marked
    };

    // `host` is the window that owns the document and the page; `index` is
    // the position in `cuadro`. The box belongs to the page and comes on top
    // of its window order.
    // `owner`, when given, holds the box in place of the page's widget.
    qzmBox(std::unique_ptr<BoxHost> host, int index, BoxPage *page, QObject *owner = nullptr);
    ~qzmBox() override;

    int Index() const { return m_index; }
    void setIndex(int index);

    // ---- stored properties (read from the document) ----
    qint32 hWnd() const;
    qint32 BackColor() const;
    void setBackColor(qint32 v);
    qint16 Shape() const;
    void setShape(qint16 v);
    qint32 LineColor() const;
    void setLineColor(qint32 v);
    bool TRANSPARENT() const;
    void setTRANSPARENT(bool v);
    qint32 ForeColor() const;
    void setForeColor(qint32 v);
    qint16 Alignment() const;
    void setAlignment(qint16 v);
    float Margin() const;
    void setMargin(float v);
    QString boxTag() const;
    void setBoxTag(const QString &v);
    bool AutoSize() const;
    void setAutoSize(bool v);
    qint16 BorderStyle() const;
    void setBorderStyle(qint16 v);
    qint16 BackStyle() const;
    void setBackStyle(qint16 v);
    QString Caption() const;
    void setCaption(const QString &v);
    bool Enabled() const;
    void setEnabledValue(bool v);
    // The surface's current font: after a repaint its size is the fitted one.
    QFont Font() const;
    // Name, size and the four styles of `f` go to the document and the surface.
    void setFont_(const QFont &f);
    qint16 FontSize() const;
    void setFontSize(qint16 v);
    bool FontBold() const;
    void setFontBold(bool v);
    bool FontItalic() const;
    void setFontItalic(bool v);
    bool FontUnderline() const;
    void setFontUnderline(bool v);
    bool FontStrikethru() const;
    void setFontStrikethru(bool v);
    bool Shadow() const;
    void setShadow(bool v);
    // Any value that converts to a number; read back as a long.
    QVariant ShadowPosition() const;
    void setShadowPosition(const QVariant &v);
    QString Hyperlink() const;
    void setHyperlink(const QString &v);
    qint16 LinkType() const;
    void setLinkType(qint16 v);
    // The extra named values as one property-bag blob ("count", "key"i, "c"i).
    QByteArray Properties() const;
    // Replaces the extra values from a blob. False when the blob is no
    // property bag or holds a key twice; the values read before the fault
    // stay (an unreadable blob leaves none).
    bool LoadProperties(const QByteArray &blob);
    void setProperties(const QByteArray &blob) { LoadProperties(blob); }
    bool UsePicture() const;
    void setUsePicture(bool v);
    QByteArray PicArray() const;
    void setPicArray(const QByteArray &v);
    QString PictureName() const;
    void setPictureName(const QString &v);
    bool Remarked() const;
    void setRemarked(bool v);
    bool LetUpdate() const;
    void setLetUpdate(bool v);

    float Left() const;
    void setLeft(float v);
    float Top() const;
    void setTop(float v);
    float Width() const;
    void setWidth(float v);
    float Height() const;
    void setHeight(float v);
    bool Visible() const;
    void setVisibleValue(bool v);
    QString Tag() const;
    void setTag(const QString &v);
    QString ToolTipText() const;
    void setToolTipText(const QString &v);
    // Inner size of the box in twips (the face's pixels times 15).
    float ScaleWidth() const;
    float ScaleHeight() const;
    // The array name of the box, "cuadro".
    QString Name() const { return QStringLiteral("cuadro"); }
    // The name of the caption's font.
    QString FontName() const;
    void setFontName(const QString &v);

    // ---- operations ----
    Q_INVOKABLE void UpdateCtl();
    Q_INVOKABLE void TransparentBack();
    Q_INVOKABLE void errCtl();
    Q_INVOKABLE void VisibleDraggers(bool vdValue);
    Q_INVOKABLE void SetVisibleDragger(qint16 svdIndex);
    Q_INVOKABLE void Mark(bool bValue);
    Q_INVOKABLE bool SetProperty(const QString &sKey, const QVariant &sProperty);
    Q_INVOKABLE QVariant GetProperty(const QString &sKey) const;
    Q_INVOKABLE bool RemoveProperty(const QString &sKey);
    Q_INVOKABLE bool PropertyExists(const QString &sKey) const;
    Q_INVOKABLE void SetPictureArray(const QByteArray &NewVal);
    Q_INVOKABLE void ToogleRm();
    Q_INVOKABLE int StringCount(const QString &Expression, const QString &item) const;
    // The window method of a control, `Move Left[, Top[, Width[, Height]]]`
    // in twips: the same as setting Left, Top, Width and Height in that
    // order, the ones given; the box repaints when its size changes, the
    // page is not redrawn. A size below zero is refused with error 380
    // (rf::DispatchError) and nothing moves.
    Q_INVOKABLE void Move(float Left);
    Q_INVOKABLE void Move(float Left, float Top);
    Q_INVOKABLE void Move(float Left, float Top, float Width);
    Q_INVOKABLE void Move(float Left, float Top, float Width, float Height);
    // The window members of a control: 0 to the front of the page's boxes,
    // any other value to the back; repaint the face; take the keys.
    Q_INVOKABLE void ZOrder(int Position = 0);
    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void SetFocus();

    // Property set of the box (stored keys, defaults not written).
    void WriteProperties(rf::PropertyBag &bag) const;
    void ReadProperties(const rf::PropertyBag &bag);

    // ---- what the main window calls when the document changed ----
    void OnPropertyChanged(rf::BoxProp prop);
    // Everything may have changed: follow all and repaint once.
    void RefreshAll();
    // Places and sizes the face from the document's twips.
    void SyncGeometry();

    // ---- painting state, for the main window and tests ----
    // The face, drawn first when a repaint is pending; every pixel of it is
    // kept from then on, until the face is drawn anew.
    const QImage &SurfaceImage()
    {
        FlushFace();
        Densify(true);
        return m_image;
    }
    // The face's surface: the caller may draw on it, so the face keeps every
    // pixel of its picture from then on.
    rf::clsSurface &Surface();
    const Decoration &sel() const { return m_sel; }
    const Decoration &rm() const { return m_rm; }
    const Decoration &dragger(int i) const { return m_dragger.at(size_t(i)); }
    // True while a repaint of the face waits until it is shown or read.
    bool FacePending() const { return m_faceStale; }
    // The face needs no turn of its own in the next redraw: its last repaint
    // was its turn in a redraw (drawn, or waiting to be drawn as that turn
    // left it), the box's own values are those it was drawn from, and its
    // selection outline and resize handle are shown as a repaint shows them
    // for its selection. A box that does not repaint (LetUpdate off) needs
    // none either. `d`: the box's document (Doc()).
    bool FaceSettled(const rf::Document &d) const;
    // A face waiting to put back the grid dots of the redraw under way
    // takes the page now, before the dots, which the page will not record.
    void TakePageBeforeDots();
    // A face waiting to be drawn takes the page now: the boxes are about to
    // be painted over it (a flattening), and the face shows the page as the
    // box's turn left it.
    void TakePageBeforePaintedOver();
    // Number of repaints asked for (UpdateCtl calls that repaint).
    int PaintCount() const { return m_paintCount; }
    // The face as shown: surface plus decorations.
    QImage Composed();
    // Whether decorations are drawn once and laid over the faces that show
    // the same ones (the default), or drawn on each face (for the tests:
    // both give the same pixels). Returns the setting before.
    static bool ShareDecorations(bool share);
    // Whether a large face of a plain box keeps only the part of it last
    // shown, drawn again from what it was drawn from where another part is
    // shown (the default), or all of its pixels (for the tests: both show
    // the same pixels). Faces drawn from then on follow it. Returns the
    // setting before.
    static bool SparseFaces(bool sparse);
    // Pixels of the face's picture the face keeps now.
    qint64 KeptPixels() const;
    // Bytes the face keeps of the page under it as tiles (PageFaceFits).
    qint64 KeptTileBytes() const;
    // A face whose repaint waits is drawn, as showing it would draw it,
    // without being shown (the page paints another face over all of it).
    void PrepareFace() { FlushFace(); }

    // ---- the box on the page ----
    // Place and size of the face on the page, in page pixels.
    QRect geometry() const { return m_geometry; }
    QPoint pos() const { return m_geometry.topLeft(); }
    QSize size() const { return m_geometry.size(); }
    int x() const { return m_geometry.x(); }
    int y() const { return m_geometry.y(); }
    int width() const { return m_geometry.width(); }
    int height() const { return m_geometry.height(); }
    QRect rect() const { return QRect(QPoint(0, 0), m_geometry.size()); }
    // Shown: the box's Visible and the page in sight.
    bool isVisible() const;
    // The box's Visible alone.
    bool ShownOnPage() const { return m_visible; }
    // The page's keys go to this box.
    bool hasFocus() const;
    // Asks the page to show the face again (now, for repaint()).
    void update();
    void repaint();
    // Paints the face with its decorations at its place, within `clip`
    // (page pixels), on the page's painter.
    void PaintFace(QPainter &p, const QRect &clip);
    // The page is going: nothing of it is touched afterwards.
    void ForgetPage() { m_page = nullptr; }

    // ---- input, handed over by the page (`local`: pixels on the face) ----
    void HandleMousePress(const QMouseEvent &event, const QPointF &local);
    void HandleMouseMove(const QMouseEvent &event, const QPointF &local);
    void HandleMouseRelease(const QMouseEvent &event, const QPointF &local);
    void HandleMouseDoubleClick(const QMouseEvent &event, const QPointF &local);
    void HandleKeyPress(const QKeyEvent &event);
    void HandleKeyRelease(const QKeyEvent &event);

signals:
    void Click();
    void dblClick();
    void mouseDown(int Button, int Shift, float x, float y);
    void mouseMove(int Button, int Shift, float x, float y);
    void MouseUp(int Button, int Shift, float x, float y);
    void KeyPress(int KeyAscii);
    void KeyDown(int KeyCode, int Shift);
    void KeyUp(int KeyCode, int Shift);
    void Error();

private:
    rf::Document &doc() const;
    void Set(rf::BoxProp prop, const QVariant &value);
    // Left or Top, kept within the largest page the program opens.
    void SetPlace(rf::BoxProp prop, float v);
    // Width or Height: throws error 380 (rf::DispatchError) for a value the
    // box refuses (below zero, or no number), which leaves its size as it is.
    void SetSize(rf::BoxProp prop, float v);
    void ApplyFontToSurface();
    void ApplyShapeToOutlines();
    // The surface, and the face picture at the box's size once it exists.
    void EnsureSurface();
    // Also makes the face picture (white) when there is none yet.
    void EnsureFaceImage();
    void DrawCaption();
    void PlaceDraggers();
    // A repaint shows the resize handle: the box is selected and has no
    // caption or a shape other than the rectangle.
    static bool HandleShown(const rf::BoxData &b);
    // Draws the face when a repaint is pending, at the box's current size.
    void FlushFace();
    void DoUpdateCtl(bool shapeOnPage);
    // True when a repaint leaves the box's shape on the page, and the page
    // under its face, to a redraw to come: while a whole diagram comes in or
    // many boxes change (PageShapesLater), or, outside a redraw, when the
    // box's place on the page lies wholly in the part left to draw later.
    bool ShapeLeftForLater();
    // What the box's repaint may draw on the page: its place at its turn
    // in a redraw, and its shape and border.
    QRect ReachOnPage() const;
    // What the face is drawn from, of the box's own values: its place and
    // size, shape, colours, caption and font, and its picture (by its bytes'
    // identity, holding no reference to them).
    struct FaceInputs
    {
        float left = 0, top = 0, width = 0, height = 0, margin = 0;
        qint16 shape = 0, backStyle = 0, alignment = 0, fontSize = 0;
        qint32 back = 0, fore = 0;
        bool transparent = false, usePicture = false, autoSize = false;
        bool bold = false, italic = false, underline = false, strikethru = false;
        QString caption, fontName, pictureName;
        const void *pictureData = nullptr;
        qsizetype pictureSize = 0;
        bool operator==(const FaceInputs &) const = default;
        // The same as the inputs the box `b` gives now.
        bool Match(const rf::BoxData &b) const;
    };
    FaceInputs CurrentFaceInputs() const;
    // Tells the host that the face's state (FaceSettled) may have changed.
    void FaceTouched() { m_host->FaceTouched(m_index); }
    // True when a repaint outside a redraw leaves the face as it is: the
    // box's own values are those the face was last drawn from, so the face
    // the last redraw gave it (the page as it stood at the box's turn) is
    // still its face, while the page has since had the boxes after it, the
    // grid dots and the paper limits drawn over the box's place.
    // `inputs`: the box's values now, or null for the very ones the face
    // was drawn from.
    bool FaceKept(const FaceInputs *inputs) const;
    void DrawShapeOnPage();
    // The selection and remark outlines' places, the selection shown by
    // BorderStyle; asks for the face to be shown again (`showAgain`).
    void PlaceDecorations(const rf::BoxData &b, bool showAgain = true);
    void CopyPageUnder();
    // The face's back colour and the page under the box; the fill is left
    // out where the copy covers the whole face.
    void FillAndCopyPageUnder();
    // The box's place on the page, page pixels, as the face copies it.
    QRect PageRectUnder() const;
    // A repaint's fill and copy of the page, drawn now for a face drawn
    // later: the face then shows the page as it was at the repaint.
    // `anySize`: a face smaller than a large one keeps it as tiles too.
    void TakePageUnder(bool anySize = false);
    // What the page's last grid dots covered, or null.
    const rf::render::GridDotsUnder *PageDots() const;
    // The grid drawing (GridDotsUnder::Generation) that comes over the box
    // after this repaint's turn in a redraw (GridDotsUnder::Upcoming); 0
    // when the page records none.
    quint64 DotsAfterTurn() const;
    // The box's Visible on the page.
    void SetShown(bool v);

    // ---- a large face keeping only what was shown of it (SparseFaces) ----
    // What a plain box's face was drawn from since its last repaint: the
    // fill, within `keep` (white beyond it: the box grew since), the caption
    // and the error hatches, in that order; and the part of its picture
    // drawn and kept (the rest of the picture holds no memory).
    struct SparseFace final : FaceStore::Holder
    {
        explicit SparseFace(qzmBox *b) : box(b) {}
        ~SparseFace() override { FaceStore::Shared().Drops(this); }
        void LetGo() override { box->ForgetDrawnPart(); }
        qzmBox *box;
        QRgb fill = 0xFFFFFFFFu;
        QRect keep;
        bool caption = false;
        QString fontName;
        float fontSize = 0;
        bool bold = false, italic = false, underline = false, strikethru = false;
        qint32 fore = 0;
        QStringList lines;
        qint32 alignment = 0;
        float x = 0, y = 0, margin = 0;
        double aw = 0;
        std::vector<float> hatches;  // each hatch's reach (errCtl)
        // The page under the box as its turn left it, for a face that
        // copies the page (its shape lets the page show, or the box is
        // see-through or shows a picture): drawn in place of the fill.
        std::shared_ptr<const FaceTiles> tiles;
        QRect drawn;
        // What drawing on the face's surface may change: drawn within keep.
        rf::PageClip clip{QRegion()};
    };
    // A face of `size` pixels of a plain box, not lent to a caller, that may
    // keep only what is shown of it.
    bool LargeFace(QSize size) const;
    bool SparseFits() const;
    // A large face that copies the page, not lent to a caller: it keeps the
    // page under it as tiles (FaceTiles) and only what is shown of it.
    // `anySize`: of any size, not only a large one.
    bool PageFaceFits(bool anySize = false) const;
    // The face made sparse, the page under the box (as FillAndCopyPageUnder
    // copies it) kept as tiles, nothing of its picture drawn; false when it
    // does not fit or there is no memory for it.
    bool TilePageUnder(bool anySize = false);
    // The face's picture made sparse, white, nothing of it drawn; false
    // when the system gives no such picture.
    bool StartSparse(QSize size);
    // The part `want` of the face (pixels on it) drawn from what the face
    // was drawn from, and the only part kept.
    void DrawSparse(const QRect &want);
    // The sparse face's fill, caption and hatches drawn on its picture
    // within `part`.
    void PaintRecipe(const QRect &part);
    // The store let go of the part drawn: nothing of the picture is kept.
    void ForgetDrawnPart();
    // Every pixel of the face kept from now on, drawn when `keepPixels`
    // (otherwise the caller draws all of them anew).
    void Densify(bool keepPixels);
    // The decorations laid over `part` of a sparse face, on a picture of
    // the face's size that holds that part alone.
    QImage DecoratedPart(const QRect &part);
    // Move with the first `count` of Left, Top, Width and Height.
    void MoveFirst(int count, float Left, float Top, float Width, float Height);

    std::unique_ptr<BoxHost> m_host;
    BoxPage *m_page;
    int m_index;
    QRect m_geometry;
    bool m_visible = false;
    QImage m_image;
    std::unique_ptr<rf::clsCont> m_surface;
    // Set while the face keeps only part of its picture.
    std::unique_ptr<SparseFace> m_sparse;
    // The surface was handed to a caller (Surface()): the face may hold
    // what it drew, and keeps all of its pixels.
    bool m_surfaceLent = false;
    Decoration m_sel;
    Decoration m_rm;
    std::array<Decoration, 8> m_dragger;
    int m_paintCount = 0;
    bool m_faceStale = false;
    bool m_pageTaken = false;  // the pending face holds its fill and page copy
    // The pending face, copied from the page when it is drawn, puts back
    // what the grid dots of this generation covered; 0: none.
    quint64 m_putBackDots = 0;
    // The last repaint was the box's turn in a redraw (FaceSettled), and
    // the face's cache key once drawn (or taken) for it.
    bool m_turnTaken = false;
    qint64 m_faceKey = 0;
    bool m_pressed = false;
    // What the face was last drawn from, once a repaint drew it, and the
    // change number of the box's record then (Document::BoxChange; 0:
    // unknown).
    std::optional<FaceInputs> m_faceInputs;
    quint64 m_faceChange = 0;

    // The last caption layout and what it was made from: a box repaints
    // far more often than its caption, font or size change (opening a
    // document paints each box several times), and the layout is the
    // costly part of a repaint.
    struct CaptionLayout
    {
        bool valid = false;
        QString caption;
        QString fontName;
        int styles = 0;
        float margin = 0, width = 0, height = 0;
        int start = 0;
        bool ok = false;
        int size = 0;
        QStringList lines;
        float sizeAfter = 0;  // the surface's font size the layout left
    };
    CaptionLayout m_layout;
};

