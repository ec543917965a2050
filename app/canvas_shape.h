#pragma once
// The light controls drawn over the page while the mouse works on it: the
// rubber band `sele` (a rounded rectangle, or a circle in easy mode) and the
// magnet's guide lines `mgline(0)` and `mgline(1)`. They are drawn with a
// dotted, inverting pen, so they show on any background and need no page
// redraw; the mouse goes through them to the page and the boxes below.
//
// Geometry is kept in page twips, as set; widget pixels are derived (15
// twips a pixel, halves to even). The last rectangle stays when hidden.
#include <QWidget>

class CanvasShape : public QWidget
{
    Q_OBJECT
    // Shape kinds of a shape control: 3 circle, 4 rounded rectangle.
    Q_PROPERTY(int Shape READ Shape WRITE setShape)
    Q_PROPERTY(float Left READ Left WRITE setLeft)
    Q_PROPERTY(float Top READ Top WRITE setTop)
    Q_PROPERTY(float Width READ Width WRITE setWidth)
    Q_PROPERTY(float Height READ Height WRITE setHeight)
    Q_PROPERTY(float X1 READ X1 WRITE setX1)
    Q_PROPERTY(float Y1 READ Y1 WRITE setY1)
    Q_PROPERTY(float X2 READ X2 WRITE setX2)
    Q_PROPERTY(float Y2 READ Y2 WRITE setY2)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)

public:
    enum Kind { ShapeControl, LineControl };
    static constexpr int kCircle = 3;
    static constexpr int kRoundedRectangle = 4;

    CanvasShape(Kind kind, const QString &name, QWidget *page);

    Kind kind() const { return m_kind; }

    int Shape() const { return m_shape; }
    void setShape(int v);
    float Left() const { return m_left; }
    void setLeft(float v);
    float Top() const { return m_top; }
    void setTop(float v);
    float Width() const { return m_width; }
    void setWidth(float v);
    float Height() const { return m_height; }
    void setHeight(float v);
    // Moves and sizes a shape control at once (twips).
    void SetRect(float left, float top, float width, float height);

    // End points of a line control (twips).
    float X1() const { return m_x1; }
    void setX1(float v);
    float Y1() const { return m_y1; }
    void setY1(float v);
    float X2() const { return m_x2; }
    void setX2(float v);
    float Y2() const { return m_y2; }
    void setY2(float v);
    void SetLine(float x1, float y1, float x2, float y2);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Place();

    Kind m_kind;
    int m_shape = kRoundedRectangle;
    float m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    float m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};
