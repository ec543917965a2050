#pragma once
// The page `cont`: a child window of the main window that keeps its drawing
// in a persistent picture (the page image, one pixel per 15 twips) and shows
// it. The full redraw paints into the image through the screen surface
// (rf::clsCont); the boxes are child windows lying over it and copy the
// image's pixels under them when they repaint.
#include <QColor>
#include <QImage>
#include <QWidget>

namespace rf {
class Document;
}

class PageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PageWidget(QWidget *parent = nullptr);

    // The persistent picture. Its size follows the widget's; growing keeps
    // what is drawn and fills the new part with the back colour.
    QImage &Image() { return m_image; }
    const QImage &Image() const { return m_image; }

    // Back colour, red in the low byte (&H00E0E0E0 as designed); setting it
    // clears the picture to it.
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 c);

    // Clears the picture to the back colour (`Cls`).
    Q_INVOKABLE void Cls();

    // Makes the picture the widget's size now (a hidden widget gets its
    // resize event only when shown; the picture must not wait for it).
    void FitImage();

    // Inner size in twips.
    float ScaleWidth() const;
    float ScaleHeight() const;

signals:
    void Resized();
    void mouseDown(int Button, int Shift, float X, float Y);
    void mouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void KeyDown(int KeyCode, int Shift);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_image;
    qint32 m_backColor = 0xE0E0E0;
};

