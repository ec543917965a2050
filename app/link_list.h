#pragma once
// The hidden list `lista` on the page: it shows the document's links as
// items "parent,child" and, reached by name, changes them in the document.
#include "controls/item_list.h"

namespace rf {
class Document;
}

class LinkList : public rf::ItemList
{
    Q_OBJECT
    Q_PROPERTY(int ListCount READ ListCount)
public:
    LinkList(rf::Document &doc, QWidget *parent);

    int ListCount() const;
    // Appends an item "parent,child"; an item that names no pair of existing
    // boxes is refused (false).
    Q_INVOKABLE bool AddItem(const QString &Item);
    Q_INVOKABLE void RemoveItem(int Index);
    Q_INVOKABLE void Clear();
    // The item at `Index`, "" when there is none.
    Q_INVOKABLE QString List(int Index) const;

    // Shows the document's links again.
    void Refresh();

private:
    rf::Document &m_doc;
};
