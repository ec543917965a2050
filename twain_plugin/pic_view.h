#pragma once
// The scanner window's picture viewer: one picture, zoomed in and out in
// steps, fitted to the viewer or shown at its own size, scrolled when it is
// larger than the viewer.
#include <QImage>
#include <QScrollArea>

class QLabel;

namespace qzmtwain {

class PicView : public QScrollArea
{
    Q_OBJECT
public:
    explicit PicView(QWidget *parent = nullptr);

    QImage Picture() const { return m_picture; }
    // Shows `picture` at its own size.
    void setPicture(const QImage &picture);
    double Zoom() const { return m_zoom; }
    // The picture as shown now (its size is the shown size).
    QSize ShownSize() const;

    Q_INVOKABLE void ZoomIn();
    Q_INVOKABLE void ZoomOut();
    Q_INVOKABLE void BestFit();
    Q_INVOKABLE void RealSize();

private:
    void Show(double zoom);

    QLabel *m_label;
    QImage m_picture;
    double m_zoom = 1.0;
};

} // namespace qzmtwain
