#pragma once
// One band of the dock strip: a gripper and the bar beside it.
#include <QString>
#include <QWidget>

class DockStrip;

class DockBand : public QWidget
{
    Q_OBJECT

public:
    DockBand(DockStrip *strip, const QString &key, QWidget *parent);
    QString key() const { return m_key; }
    static constexpr int kGrip = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    DockStrip *m_strip;
    QString m_key;
    bool m_dragging = false;
};
