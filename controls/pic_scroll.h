#pragma once
// ucPicScroll: the program's picture viewer. It shows one picture, zooms it
// in fifteen fixed steps (5 % to 200 %) or fits it into the control, and
// lets the user pan a picture larger than the control by dragging it with
// the left mouse button.
//
// Two parts: a hidden full-size copy of the picture (`PicLoaded`), from
// which every zoomed drawing is made, so repeated zooming loses nothing;
// and the visible view (`PicScroll`), which is resized to zoom and moved
// inside the control to pan. After every drawing the view is centred,
// whether it is larger or smaller than the control.
//
// All geometry is in pixels. Sizes of the view are 16-bit numbers: a zoom
// step that would make the view wider or taller than 32767 pixels is not
// taken (the view stays as it is).
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>

class ucPicScroll : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QImage Picture READ Picture WRITE setPicture)
    Q_PROPERTY(int ZoomPercent READ ZoomPercent)

public:
    explicit ucPicScroll(QWidget *parent = nullptr);
    ~ucPicScroll() override;

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);

    // The picture shown (null when none). Setting it keeps the zoom step,
    // shows the picture at 100 % centred and raises PictureLoaded.
    QImage Picture() const { return m_loaded; }
    void setPicture(const QImage &picture);

    // The zoom table's value at the current step.
    int ZoomPercent() const;

    Q_INVOKABLE void Clear();
    // Fits the picture into the control keeping its proportions (small
    // pictures are enlarged); the zoom step is not changed.
    Q_INVOKABLE void BestFit();
    Q_INVOKABLE void ZoomIn();
    Q_INVOKABLE void ZoomOut();
    // Draws the picture again at the current step.
    Q_INVOKABLE void ZoomPrevious();
    // Step 10 (100 %), picture at its own size.
    Q_INVOKABLE void ZoomReal();

    // ---- state, for the hosts and the tests ----
    int ZoomStep() const { return m_step; }
    QSize NaturalSize() const { return m_natural; }
    // The view's place and size inside the control.
    QRect ViewGeometry() const;
    // The picture as the view shows it now (its size is the view's).
    QImage ViewImage() const { return m_view; }
    QPoint PanOffset() const { return QPoint(m_panX, m_panY); }
    QPoint LargestOffset() const { return QPoint(m_maxX, m_maxY); }
    bool Dragging() const { return m_dragging; }
    QWidget *PicScroll() const { return m_scroll; }

    static const std::array<int, 15> &ZoomTable();

signals:
    void Click();
    void dblClick();
    void mouseDown(int Button, int Shift, float X, float Y);
    void mouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void PictureLoaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class PicScrollView;
    bool HasPicture() const { return !m_loaded.isNull(); }
    // Draws the picture at a size; false when the size does not fit 16 bits.
    bool StretchToSize(int w, int h);
    void DrawAtStep();
    void Layout();

    void ViewPressed(QMouseEvent *event);
    void ViewMoved(QMouseEvent *event);
    void ViewReleased(QMouseEvent *event);
    void ViewDoubleClicked();

    QWidget *m_scroll = nullptr;  // the visible view
    QImage m_loaded;              // the full-size copy
    QImage m_view;                // what the view paints
    QSize m_natural;
    QColor m_backColor;
    int m_step = 10;
    int m_panX = 0;
    int m_panY = 0;
    int m_maxX = 0;
    int m_maxY = 0;
    bool m_dragging = false;
    bool m_pressed = false;
    QPoint m_cursorNow;
    QPoint m_cursorBefore;
};
