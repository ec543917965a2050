#pragma once
// ctlColorSel: the program's colour button. A swatch with a small drop-down
// arrow, drawn as a push button (Style 0) or as a flat frame (any other
// Style); raises Click after every release of a button pressed on it.
// Colours are OLE colours (red in the low byte).
#include <QImage>
#include <QWidget>

#include <cstdint>

class ctlColorSel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint32 Color READ Color WRITE setColor)
    Q_PROPERTY(qint32 Style READ Style WRITE setStyle)
    Q_PROPERTY(qint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(qint32 BorderColor READ BorderColor WRITE setBorderColor)

public:
    explicit ctlColorSel(QWidget *parent = nullptr);

    qint32 Color() const { return m_color; }
    void setColor(qint32 v);
    qint32 Style() const { return m_style; }
    void setStyle(qint32 v);
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 v);
    qint32 BorderColor() const { return m_borderColor; }
    void setBorderColor(qint32 v);

    // 1 normal, 3 pressed.
    int PressState() const { return m_press; }
    // The drawing the window shows.
    const QImage &Backing() const { return m_backing; }

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Redraw();

    qint32 m_color = 0;
    qint32 m_style = 0;
    qint32 m_backColor = 0;
    qint32 m_borderColor = 0;
    int m_press = 1;
    QImage m_backing;
};
