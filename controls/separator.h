#pragma once
// FlatApply: an etched line. Four one-pixel strips outline the control, dark
// on the left and top, light on the right and bottom; placed two pixels
// thick (30 twips) it shows as a horizontal or vertical groove between
// groups of controls. The strips are 15 twips thick whatever the screen.
// Colours are OLE colours (system colour numbers allowed).
#include <QWidget>

#include <cstdint>

class FlatApply : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint32 FlatColor1 READ FlatColor1 WRITE setFlatColor1)
    Q_PROPERTY(qint32 FlatColor2 READ FlatColor2 WRITE setFlatColor2)
    Q_PROPERTY(qint32 FlatColor3 READ FlatColor3 WRITE setFlatColor3)
    Q_PROPERTY(qint32 FlatColor4 READ FlatColor4 WRITE setFlatColor4)

public:
    static constexpr qint32 kButtonShadow = qint32(0x80000010u);
    static constexpr qint32 kButtonHighlight = qint32(0x80000014u);

    explicit FlatApply(QWidget *parent = nullptr);

    qint32 FlatColor1() const { return m_color[0]; }
    void setFlatColor1(qint32 v) { SetColor(0, v); }
    qint32 FlatColor2() const { return m_color[1]; }
    void setFlatColor2(qint32 v) { SetColor(1, v); }
    qint32 FlatColor3() const { return m_color[2]; }
    void setFlatColor3(qint32 v) { SetColor(2, v); }
    qint32 FlatColor4() const { return m_color[3]; }
    void setFlatColor4(qint32 v) { SetColor(3, v); }

    // The rectangle of line i (0 left, 1 top, 2 right, 3 bottom) in twips,
    // as laid out at the last resize.
    QRectF LineRect(int i) const { return m_line[i & 3]; }
    // The keys whose colour was set since the control was made.
    QStringList ChangedKeys() const;

signals:
    void FlatHover();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void SetColor(int i, qint32 v);
    void Layout();

    qint32 m_color[4] = {kButtonShadow, kButtonShadow, kButtonHighlight, kButtonHighlight};
    bool m_changed[4] = {false, false, false, false};
    QRectF m_line[4];
};
