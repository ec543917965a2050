#pragma once
// fsImgListBox: the program's own picture list. A vertical list of rows of
// equal height, each with a small picture drawn at IconWidth x IconHeight, a
// one-line caption and an optional check mark. It paints itself, keeps its
// own vertical scroll bar (one row a step), selects with the pointer (with
// automatic scrolling while a button is held near the top or bottom edge)
// and with the Up and Down keys, and tells its host through signals.
//
// All geometry is in screen pixels. Hosts fill it in one batch: AddItem with
// Redraw false for every entry, then one Refresh.
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QScrollBar;
class QTimer;

class fsImgListBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool FocusRect READ FocusRect WRITE NewFocusRect)
    Q_PROPERTY(int IconWidth READ IconWidth WRITE NewIconWidth)
    Q_PROPERTY(int IconHeight READ IconHeight WRITE NewIconHeight)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE NewItemHeight)
    Q_PROPERTY(int LeftMargin READ LeftMargin WRITE NewLeftMargin)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE NewBorderStyle)
    Q_PROPERTY(int Selected READ Selected WRITE setSelected)

public:
    explicit fsImgListBox(QWidget *parent = nullptr);
    ~fsImgListBox() override;

    // ---- items ----
    // Appends an item (a null picture draws nothing); repaints when Redraw.
    Q_INVOKABLE void AddItem(const QString &itmCaption, const QImage &itmIcon = QImage(), bool Redraw = true);
    // Empties the list, returns the view to the first row, lays the control
    // out again and repaints. `Selected` keeps its number.
    Q_INVOKABLE void Clear();
    // Index of the last item; -1 for an empty list.
    Q_INVOKABLE int ListCount() const;
    // The caption of an item; "" for an index outside the list.
    Q_INVOKABLE QString list(int ItemIndex) const;
    // The picture of an item; a null picture outside the list.
    QImage icon(int ItemIndex) const;
    // The check value of an item (false outside the list); setting it
    // repaints and does nothing outside the list.
    bool value(int ItemIndex) const;
    void setValue(int ItemIndex, bool checked);
    // The caption of the selected item. Out of range (error 9 to the
    // caller, as a by-name call reports it) when `Selected` names no item.
    Q_INVOKABLE QString Text() const;
    Q_INVOKABLE void Refresh();
    // Removes an item; later items move up one place; repaints. An index
    // above the last removes the last item. A negative index, the only
    // remaining item or an empty list is out of range (error 9 to the
    // caller) and changes nothing. `Selected` is not adjusted.
    Q_INVOKABLE void RemoveItem(int ItemIndex);
    // Exchanges two items and repaints; an index outside the list is out of
    // range (error 9 to the caller) and changes nothing.
    Q_INVOKABLE void MoveItem(int ItemIndex, int DestIndex);
    // ValType 0 the caption, 1 the icon, 2 the check value; then repaints.
    // An index outside the list or a value of the wrong kind changes nothing.
    Q_INVOKABLE void SetValue(int ItemIndex, int ValType, const QVariant &NewValue);
    // The caption, icon or check value; an empty value outside the list.
    Q_INVOKABLE QVariant GetValue(int ItemIndex, int ValType) const;

    // ---- scrolling ----
    Q_INVOKABLE int getMaxScroll() const;
    Q_INVOKABLE int getScrollValue() const;
    // Sets the scroll position; a value outside 0..getMaxScroll() is ignored.
    Q_INVOKABLE void Scroll(int ScrollLine);
    bool scrollBarShown() const;

    // ---- settings (stored; they take effect at the next repaint) ----
    bool FocusRect() const { return m_focusRect; }
    int IconWidth() const { return m_iconWidth; }
    int IconHeight() const { return m_iconHeight; }
    int ItemHeight() const { return m_itemHeight; }
    int LeftMargin() const { return m_leftMargin; }
    int BorderStyle() const { return m_borderStyle; }
    QColor SelectionColor() const { return m_selectionColor; }
    QColor BackColor() const { return m_backColor; }
    int Selected() const { return m_selected; }
    void NewFocusRect(bool MyFocusRect) { m_focusRect = MyFocusRect; }
    void NewIconWidth(int MyIconWidth) { m_iconWidth = MyIconWidth; }
    void NewIconHeight(int MyIconHeight) { m_iconHeight = MyIconHeight; }
    void NewItemHeight(int MyItemHeight) { m_itemHeight = MyItemHeight; }
    void NewLeftMargin(int MyLeftMargin) { m_leftMargin = MyLeftMargin; }
    void NewSelectionColor(const QColor &MySelectionColor) { m_selectionColor = MySelectionColor; }
    void NewBackColor(const QColor &MyBackColor) { m_backColor = MyBackColor; }
    // 0 no frame, 1 flat line, 2 sunken line; other values are only stored.
    void NewBorderStyle(int MyBorderStyle);
    void setSelected(int index);

    // The row under a point of the widget, as the pointer selection counts
    // it (may be past the last item).
    int rowAt(int y) const;

signals:
    void Click();
    void dblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    // Positions in list coordinates: Y counts from the top of row 0.
    void mouseDown(int Button, int Shift, int X, int Y);
    void mouseMove(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    struct Item
    {
        QString caption;
        QImage icon;
        bool checked = false;
    };

    void layoutBar();
    void rangeBar();
    int surfaceWidth() const;
    int surfaceHeight() const;
    int frameWidth() const;
    void selectAt(int y, bool press, bool release);
    void autoScrollTick();
    static QImage checkMark(bool white);
    static int ShiftOf(Qt::KeyboardModifiers m);
    void emitMouse(void (fsImgListBox::*signal)(int, int, int, int), QMouseEvent *event, int qtButtons);

    QList<Item> m_items;
    QScrollBar *m_bar = nullptr;
    QTimer *m_autoScroll = nullptr;
    bool m_dragging = false;
    bool m_autoDown = true;
    bool m_skipNextRelease = false;
    bool m_pressedInside = false;

    bool m_focusRect = false;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
    int m_itemHeight = 24;
    int m_leftMargin = 0;
    int m_borderStyle = 2;
    QColor m_selectionColor;
    QColor m_backColor;
    int m_selected = 0;
};
