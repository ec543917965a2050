#pragma once
// The small drawn parts of the About box: the rectangles and lines of its
// tree, the hyperlink labels, and the read-only window that shows the link
// list of the diagram.
#include <QColor>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace rf {

// A rectangle drawn with a border inside its bounds, filled or not, with
// rounded corners or not. It never takes the mouse.
class AboutShape : public QWidget
{
    Q_OBJECT

public:
    AboutShape(QWidget *parent, const QString &name, const QRect &geometry);

    void setFillColor(const QColor &c);
    QColor FillColor() const { return m_fill; }
    // An invalid colour leaves the inside see-through.
    void setBorderColor(const QColor &c);
    QColor BorderColor() const { return m_border; }
    void setBorderWidth(int pixels);
    int BorderWidth() const { return m_borderWidth; }
    void setRounded(bool rounded);
    bool Rounded() const { return m_rounded; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border = Qt::black;
    int m_borderWidth = 1;
    bool m_rounded = false;
};

// A straight horizontal or vertical line between two points given in twips
// of its parent, drawn `BorderWidth` pixels thick.
class AboutLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int X1 READ X1)
    Q_PROPERTY(int Y1 READ Y1)
    Q_PROPERTY(int X2 READ X2)
    Q_PROPERTY(int Y2 READ Y2)

public:
    AboutLine(QWidget *parent, const QString &name, int x1, int y1, int x2, int y2, int borderWidth);

    int X1() const { return m_x1; }
    int Y1() const { return m_y1; }
    int X2() const { return m_x2; }
    int Y2() const { return m_y2; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_x1, m_y1, m_x2, m_y2;
};

// A label that opens its target address when clicked: link colour blue,
// orange while the button is held, on the background colour given.
class HyperlinkLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString URL READ URL WRITE setURL)

public:
    HyperlinkLabel(QWidget *parent, const QString &name, const QRect &geometry, const QColor &back);

    QString Caption() const { return text(); }
    void setCaption(const QString &c) { setText(c); }
    QString URL() const { return m_url; }
    void setURL(const QString &url) { m_url = url; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetLinkColor(const QColor &c);

    QString m_url;
};

// The link list shown as text, one item a line, read only.
class LinkListView : public QWidget
{
    Q_OBJECT

public:
    LinkListView(const QStringList &items, QWidget *owner);
    QString Text() const;

private:
    QPlainTextEdit *m_text = nullptr;
};

} // namespace rf
