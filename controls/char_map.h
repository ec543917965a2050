#pragma once
// The character map: ctlCharMap, a fixed grid of the 255 characters with
// codes 0 to 254 (15 columns by 17 rows of 16-pixel cells, codes in the
// Windows-1252 code page), and the window `cH` ("ch") that hosts it with a
// large preview. A click on a cell inserts its character at the caret of a
// text field the opener names.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

class ctlCharMap : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCell = 16;   // 240 twips
    static constexpr int kCols = 15;
    static constexpr int kRows = 17;

    explicit ctlCharMap(QWidget *parent = nullptr);
    void setFontName(const QString &face);
    void DrawCharMap();
    // Code of the cell under a point; -1 outside the grid.
    static int CodeAt(const QPoint &p);
    // The character of a code (0..254), Windows-1252.
    static QString CharOf(int code);
    QPoint HoverMarker() const { return m_s; }
    QPoint SelectionMarker() const { return m_q; }

signals:
    void CharClick(qint32 CharCode);
    void CharSel(qint32 CharCode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QPoint m_s{-17, -17};
    QPoint m_q{-17, -17};
};

class CharMapWindow : public QWidget
{
    Q_OBJECT

public:
    // `target` gives the text field to insert into, or nullptr when the
    // box dialog is gone; the window then inserts nothing.
    CharMapWindow(QWidget *owner, const QString &fontName, std::function<QPlainTextEdit *()> target);
    ctlCharMap *charmap() const { return m_map; }
    QLabel *cpreview() const { return m_preview; }
    // Inserts the character of `code` at the caret of the target field.
    void Insert(int code);

private:
    ctlCharMap *m_map;
    QLabel *m_preview;
    std::function<QPlainTextEdit *()> m_target;
};
