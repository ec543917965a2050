#pragma once
// A 16 x 16 picture that acts as a button, on the dockable bars.
#include <QLabel>

// A 16 x 16 picture that acts as a button: Clicked on the release of the
// left button over it; Hovered on every mouse move over it.
class PicButton : public QLabel
{
    Q_OBJECT

public:
    PicButton(const QString &name, int icon, int x, int y, QWidget *parent);

signals:
    void Clicked();
    void Hovered();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_down = false;
};
