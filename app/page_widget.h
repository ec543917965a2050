#pragma once
// The page `cont`: a child window of the main window that keeps its drawing
// in a persistent picture (the page image, one pixel per 15 twips) and shows
// it. The full redraw paints into the image through the screen surface
// (rf::clsCont). The boxes have no windows of their own: the page shows
// every visible box's face over the image, in the boxes' window order, and
// hands the mouse and the keys to the box under the pointer (or the box
// that has the keyboard). Child windows of the page (the size grip, the
// band, the guide lines) lie over the faces.
#include "app/box_page.h"
#include "platform/large_image.h"
#include "render/redraw.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

#include <unordered_map>
#include <vector>

namespace rf {
class Document;
}

class qzmBox;

class PageWidget : public QWidget, public BoxPage
{
    Q_OBJECT
public:
    explicit PageWidget(QWidget *parent = nullptr);
    ~PageWidget() override;

    // The persistent picture. Its size follows the widget's; growing keeps
    // what is drawn and fills the new part with the back colour. Its memory
    // keeps room to spare: a page that grows by small steps, or shrinks,
    // keeps its memory.
    // A part of the page left to draw later (Form1's OwedPage) is drawn
    // first: whoever reads or draws on the picture outside a redraw finds
    // the whole page as a full redraw gives it.
    QImage &Image()
    {
        BeforeUse(QRect(QPoint(0, 0), m_image.Image().size()));
        return m_image.Image();
    }
    const QImage &Image() const
    {
        BeforeUse(QRect(QPoint(0, 0), m_image.Image().size()));
        return m_image.Image();
    }
    // The picture as it is, a part left to draw later included: for the
    // redraw itself and the boxes' faces (a face over such a part takes its
    // turn when the part is drawn).
    QImage &Pixels() { return m_image.Image(); }
    const QImage &Pixels() const override { return m_image.Image(); }
    // Called with the part of the picture (page pixels) about to be read or
    // drawn on (`showing` false), or shown (true), outside a redraw.
    void SetBeforeUse(std::function<void(const QRect &, bool)> f) { m_beforeUse = std::move(f); }
    // Told when the page picture took another size keeping what is drawn
    // at its place: its cache key and size before and after.
    using OnResized = std::function<void(qint64 keyBefore, qint64 keyAfter, QSize before, QSize after)>;
    void SetOnResized(OnResized f) { m_onResized = std::move(f); }
    QWidget *Widget() override { return this; }
    // What the grid dots of the last redraw covered on the picture.
    rf::render::GridDotsUnder &GridDots() { return m_gridDots; }
    const rf::render::GridDotsUnder *GridDots() const override { return &m_gridDots; }

    // Back colour, red in the low byte (&H00E0E0E0 as designed); setting it
    // clears the picture to it.
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 c);

    // Clears the picture to the back colour (`Cls`).
    Q_INVOKABLE void Cls();
    // Clears `region` of the picture (page pixels) to the back colour, the
    // rest left as it is: a redraw drawing again part of the page.
    void FillWithin(const QRegion &region);
    // Shows `region` of the picture again (page pixels), as far as the
    // window shows it.
    void ShowAgain(const QRegion &region);
    // While one lives, only `region` (page pixels) and the faces that meet
    // it may look other than before: what the page and the faces ask to
    // show again elsewhere is not painted. The rest of an edit drawn in the
    // window's idle time draws again, besides what was left to draw, faces
    // and parts of the page that come out as they were.
    bool ShowingAgainOnly() const { return m_showingOnly.has_value(); }
    class ShowingOnly
    {
    public:
        ShowingOnly(PageWidget &page, QRegion region) : m_page(page), m_was(std::move(page.m_showingOnly))
        {
            m_page.m_showingOnly = std::move(region);
        }
        ~ShowingOnly() { m_page.m_showingOnly = std::move(m_was); }
        ShowingOnly(const ShowingOnly &) = delete;
        ShowingOnly &operator=(const ShowingOnly &) = delete;

    private:
        PageWidget &m_page;
        std::optional<QRegion> m_was;
    };

    // Makes the picture the widget's size now (a hidden widget gets its
    // resize event only when shown; the picture must not wait for it).
    // False when the memory for a picture of that size cannot be had: the
    // picture keeps the size it had.
    bool FitImage();
    // Whether a picture of `size` could be had now: within the memory the
    // picture holds, or new memory for it (tried, not kept).
    bool CanHoldImage(QSize size) const;

    // While a full redraw of the page runs (one object of this class lives
    // for it), a change of the page's size keeps nothing of the picture:
    // the redraw clears it and draws it all again. The picture holds the
    // back colour until then.
    class WholeRedraw
    {
    public:
        explicit WholeRedraw(PageWidget &page) : m_page(page) { ++m_page.m_wholeRedraws; }
        ~WholeRedraw() { --m_page.m_wholeRedraws; }
        WholeRedraw(const WholeRedraw &) = delete;
        WholeRedraw &operator=(const WholeRedraw &) = delete;

    private:
        PageWidget &m_page;
    };
    // The full redraws under way.
    int WholeRedraws() const { return m_wholeRedraws; }
    // While one lives with `on`, a change of the page's size keeps what is
    // drawn, also during a redraw (one that may draw only what changed).
    class KeepingDrawing
    {
    public:
        KeepingDrawing(PageWidget &page, bool on) : m_page(page), m_was(page.m_keepOnFit) { m_page.m_keepOnFit = on; }
        ~KeepingDrawing() { m_page.m_keepOnFit = m_was; }
        KeepingDrawing(const KeepingDrawing &) = delete;
        KeepingDrawing &operator=(const KeepingDrawing &) = delete;

    private:
        PageWidget &m_page;
        bool m_was;
    };

    // Inner size in twips.
    float ScaleWidth() const;
    float ScaleHeight() const;

    // ---- the boxes on the page ----
    // Window order of the boxes, bottom first: a new box comes on top.
    void AddBox(qzmBox *box) override;
    void RemoveBox(qzmBox *box) override;
    // To the top (front) or to the bottom (back) of the window order.
    void RaiseBox(qzmBox *box) override;
    void LowerBox(qzmBox *box) override;
    void BoxPlaced(qzmBox *box, int hint) override;
    const std::vector<qzmBox *> &BoxOrder() const { return m_boxes; }
    // Shows the page again at a box's place (page pixels), as far as it is
    // in sight. Many boxes in sight asking at once (a redraw, a document
    // opened) make one update of what is in sight instead of a region of
    // thousands of pieces.
    void UpdateBoxArea(const QRect &r) override;
    // The part of the page (page pixels) the window shows, as far as the
    // places of the page and of the widgets holding it go.
    QRect InSight() const;
    // The top-most visible box whose face holds the page pixel `at`.
    qzmBox *BoxAt(const QPoint &at) const;
    // The box that gets the keys while the page has the keyboard focus
    // (null: the page's own keys).
    qzmBox *FocusBox() const override { return m_focusBox; }
    void SetFocusBox(qzmBox *box) override;
    // The box that gets the mouse until every button is up (the one
    // pressed), or null.
    qzmBox *MouseGrabber() const { return m_grabBox; }

signals:
    void Resized();
    void mouseDown(int Button, int Shift, float X, float Y);
    void mouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void KeyDown(int KeyCode, int Shift);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Where the mouse events go: the box pressed while a button is held,
    // else the box under the pointer; null for the page itself.
    qzmBox *MouseTarget(const QMouseEvent *event) const;
    // A press: the first button of a gesture gives the mouse to what is
    // under the pointer, and the keys with it.
    qzmBox *StartGrab(const QMouseEvent *event);
    void EndGrab();
    void PageMousePress(QMouseEvent *event);

    void BeforeUse(const QRect &r, bool showing = false) const
    {
        if (m_beforeUse && m_wholeRedraws == 0)
            m_beforeUse(r, showing);
    }

    rf::RoomyImage m_image;
    int m_wholeRedraws = 0;  // full redraws under way
    bool m_keepOnFit = false;
    OnResized m_onResized;
    std::function<void(const QRect &, bool)> m_beforeUse;
    rf::render::GridDotsUnder m_gridDots;
    qint32 m_backColor = 0xE0E0E0;
    std::vector<qzmBox *> m_boxes;
    // Each box's place and Visible, in the same order: painting and finding
    // the box under the pointer read them here rather than from every box
    // of a big diagram. Where each box lies in the order, made again when
    // asked after the order changed.
    struct Placed
    {
        QRect rect;
        bool shown = false;
    };
    std::vector<Placed> m_placed;
    std::unordered_map<const qzmBox *, size_t> m_slots;
    bool m_slotsStale = false;
    qzmBox *m_focusBox = nullptr;  // cleared when the box goes
    // What holds the mouse from a press until the last button is up.
    enum class Grab { None, Page, Box };
    Grab m_grab = Grab::None;
    qzmBox *m_grabBox = nullptr;
    Qt::MouseButtons m_grabButtons;  // pressed on the page and not yet released
    std::optional<QRegion> m_showingOnly;  // ShowingOnly
    int m_pendingBoxAreas = 0;  // box places asked to show since the last paint
    bool m_wholeUpdatePending = false;
};
