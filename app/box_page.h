#pragma once
// What a box (app/box_control.h) asks of the page it lies on (PageWidget,
// app/page_widget.h): a place in the page's window order, the keyboard,
// showing its area again and the page's persistent picture.
class QImage;
class QRect;
class QWidget;
class qzmBox;

namespace rf::render {
class GridDotsUnder;
}

class BoxPage
{
public:
    virtual ~BoxPage() = default;

    // The page's own widget (the boxes' parent).
    virtual QWidget *Widget() = 0;
    // The window order of the boxes, bottom first.
    virtual void AddBox(qzmBox *box) = 0;
    virtual void RemoveBox(qzmBox *box) = 0;
    virtual void RaiseBox(qzmBox *box) = 0;
    virtual void LowerBox(qzmBox *box) = 0;
    // The box's place or its Visible changed; `hint`: where it most likely
    // lies in the window order (its index).
    virtual void BoxPlaced(qzmBox *box, int hint) = 0;
    // The box that gets the keys while the page has the keyboard focus.
    virtual qzmBox *FocusBox() const = 0;
    virtual void SetFocusBox(qzmBox *box) = 0;
    // Shows the page again at a box's place (page pixels).
    virtual void UpdateBoxArea(const QRect &r) = 0;
    // The persistent picture the boxes lie on.
    virtual const QImage &Pixels() const = 0;
    // What the grid dots last drawn on the picture covered, or null.
    virtual const rf::render::GridDotsUnder *GridDots() const { return nullptr; }
};
