#pragma once
// One band of the dock strip: a gripper and the bar beside it.
#include <QString>
#include <QWidget>

class DockBand;
class QPoint;

// What a band asks of the strip that holds it (the dock strip implements it).
class DockBandOwner
{
public:
    // Whether the bar of `key` sits in the strip rather than floating.
    virtual bool BandDocked(const QString &key) const = 0;
    // Docks (true) or floats (false) the bar of `key`.
    virtual void SetBandDocked(const QString &key, bool docked) = 0;
    // The gripper of `band` was dragged and let go at `globalPos`.
    virtual void GripperDropped(DockBand *band, const QPoint &globalPos) = 0;

protected:
    ~DockBandOwner() = default;
};

class DockBand : public QWidget
{
    Q_OBJECT

public:
    DockBand(DockBandOwner *strip, const QString &key, QWidget *parent);
    QString key() const { return m_key; }
    static constexpr int kGrip = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    DockBandOwner *m_strip;
    QString m_key;
    bool m_dragging = false;
};
