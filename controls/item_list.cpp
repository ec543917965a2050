/*
 * Keeps a list of strings and the index of one current row, and paints them as plain rows without
 * scrolling. Each change that passes its range check ends in update(), so the painting itself
 * happens later, from the event loop. The edits keep m_current at -1 or on a row that exists,
 * whatever is inserted or removed.
 */
#include "controls/item_list.h"

#include <QPainter>

namespace rf {

ItemList::ItemList(QWidget *parent) : QWidget(parent) {}

QString ItemList::text(int row) const
{
    return row >= 0 && row < count() ? m_items.at(row) : QString();
}

void ItemList::setText(int row, const QString &text)
{
    if (row < 0 || row >= count())
        return;
    m_items[row] = text;
    update();
}

void ItemList::insertItem(int row, const QString &text)
{
    if (row < 0 || row > count())
        return;
    m_items.insert(row, text);
    // The current row keeps its item.
    if (m_current >= row)
        ++m_current;
    update();
}

// Appending leaves the numbers of the earlier rows alone, so m_current needs no change here.
void ItemList::addItems(const QStringList &texts)
{
    m_items += texts;
    update();
}

void ItemList::removeItem(int row)
{
    if (row < 0 || row >= count())
        return;
    m_items.removeAt(row);
    // The current item gone, no row is current; one above it moves up.
    if (m_current == row)
        m_current = -1;
    else if (m_current > row)
        --m_current;
    update();
}

void ItemList::clear()
{
    m_items.clear();
    m_current = -1;
    update();
}

void ItemList::setCurrentRow(int row)
{
    if (row < -1 || row >= count())
        return;
    m_current = row;
    update();
}

void ItemList::paintEvent(QPaintEvent *)
{
    // The rows one under another on the base colour, the current one
    // highlighted, in a one-pixel frame.
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.base());
    const int rowHeight = fontMetrics().height();
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inside);
    // The test lets in a last row that fits only in part, and the clip cuts it: with 15-pixel rows
    // and 50 pixels inside, rows 0 to 3 are drawn and row 3 shows its top 5 pixels.
    for (int row = 0; row < count() && row * rowHeight < inside.height(); ++row) {
        const QRect r(inside.left(), inside.top() + row * rowHeight, inside.width(), rowHeight);
        if (row == m_current)
            p.fillRect(r, pal.highlight());
        p.setPen(pal.color(row == m_current ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_items.at(row));
    }
    p.setClipping(false);
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace rf
