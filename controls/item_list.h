#pragma once
// A list of texts, one per row, with a current row (-1: none): what a list
// box holds, and a plain picture of it when it is shown. The window's lists
// that stay hidden (the links, the file list) are of this kind: made at
// every start, a full list view would add a viewport, two scroll bars, an
// item model and a selection model that nobody sees.
#include <QStringList>
#include <QWidget>

namespace rf {

class ItemList : public QWidget
{
    Q_OBJECT
public:
    explicit ItemList(QWidget *parent = nullptr);

    int count() const { return int(m_items.size()); }
    QStringList items() const { return m_items; }
    // The text of `row`; "" when there is no such row.
    QString text(int row) const;
    // Rows out of range are left alone (setText, removeItem); insertItem
    // takes rows from 0 to count().
    void setText(int row, const QString &text);
    void insertItem(int row, const QString &text);
    void addItems(const QStringList &texts);
    void removeItem(int row);
    void clear();

    int currentRow() const { return m_current; }
    // -1 leaves no row current; other rows out of range are left alone.
    void setCurrentRow(int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_items;
    int m_current = -1;
};

} // namespace rf
