#pragma once
// ctlTabs: the program's tab strip. It draws a row (or column) of tabs and a
// body, keeps the selected tab (from 1) and raises TabClick whenever the
// selection is set, by code or by the user. The pages are the owner's
// widgets placed inside the strip; the owner brings the page of the new tab
// to the front. Geometry is in pixels.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

class cTabStripPane;

class ctlTabs : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint32 TabsWidth READ TabsWidth WRITE setTabsWidth)
    Q_PROPERTY(qint32 TabsHeight READ TabsHeight WRITE setTabsHeight)
    Q_PROPERTY(qint16 tabs READ tabs WRITE setTabs)
    Q_PROPERTY(qint16 SelectedTab READ SelectedTab WRITE setSelectedTab)
    Q_PROPERTY(qint32 Style READ Style WRITE setStyle)
    Q_PROPERTY(qint32 CaptionAlignment READ CaptionAlignment WRITE setCaptionAlignment)
    Q_PROPERTY(bool FitContainers READ FitContainers WRITE setFitContainers)
    Q_PROPERTY(bool Themed READ Themed WRITE setThemed)

public:
    explicit ctlTabs(QWidget *parent = nullptr);
    ~ctlTabs() override;

    qint32 TabsWidth() const { return m_tabsWidth; }
    void setTabsWidth(qint32 v);
    qint32 TabsHeight() const { return m_tabsHeight; }
    void setTabsHeight(qint32 v);
    qint16 tabs() const { return qint16(m_captions.size()); }
    void setTabs(qint16 n);
    qint16 SelectedTab() const { return m_selected; }
    void setSelectedTab(qint16 v);
    qint32 Style() const { return m_style; }
    void setStyle(qint32 v);
    qint32 CaptionAlignment() const { return m_captionAlignment; }
    void setCaptionAlignment(qint32 v);
    bool FitContainers() const { return m_fit; }
    void setFitContainers(bool v) { m_fit = v; }
    // Tabs and body drawn by the widget style (true) or in the classic
    // flat colours (false).
    bool Themed() const { return m_themed; }
    void setThemed(bool v);

    // Attaches the tab-pane theming to the pages: one pane per widget
    // placed in the strip, so that the pages show the strip's body.
    Q_INVOKABLE void Init();
    const std::vector<std::unique_ptr<cTabStripPane>> &Panes() const { return m_panes; }

    // Caption of tab i (1..tabs); another index is an error (false / empty).
    Q_INVOKABLE QString Caption(int i) const;
    Q_INVOKABLE bool setCaption(int i, const QString &text);

    // The hit rectangle of tab i after the last repaint (edges included).
    QRect TabRect(int i) const;
    // The body rectangle after the last repaint.
    QRect BodyRect() const { return m_body; }
    // The tab under a point, 0 for none.
    int HitTest(const QPoint &p) const;
    const QImage &Backing() const { return m_backing; }

signals:
    void TabClick(qint16 OldTab, qint16 NewTab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void DrawTabs();
    void DrawBody(QPainter &p);
    QRect DrawTabShape(QPainter &p, int i, const QRect &outer);
    void DrawCaption(QPainter &p, int i, const QRect &outer);

    qint32 m_tabsWidth = 70;
    qint32 m_tabsHeight = 20;
    QStringList m_captions{QStringLiteral("Tab 1"), QStringLiteral("Tab 2")};
    qint16 m_selected = 1;
    qint32 m_style = 0;
    qint32 m_captionAlignment = 4;
    bool m_fit = false;
    bool m_themed = true;
    std::vector<std::unique_ptr<cTabStripPane>> m_panes;
    int m_hot = -1;
    std::vector<QRect> m_rects;  // index 0 is tab 1
    QRect m_body;
    QImage m_backing;
};
