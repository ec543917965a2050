/*
 * Mirrors the document's links as rows of text. Edits and lookups go straight to the document, and
 * the rows follow only when Refresh runs.
 */
#include "app/link_list.h"

#include "model/document.h"

LinkList::LinkList(rf::Document &doc, QWidget *parent) : rf::ItemList(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("lista"));
    hide();
    Refresh();
}

int LinkList::ListCount() const
{
    return m_doc.ListCount();
}

bool LinkList::AddItem(const QString &Item)
{
    int parent = 0, child = 0;
    if (!rf::Document::ParseLink(Item, &parent, &child))
        return false;
    return m_doc.Ligar(parent, child);
}

void LinkList::RemoveItem(int Index)
{
    if (Index >= 0 && Index < m_doc.ListCount())
        m_doc.RemoveLinkAt(Index);
}

void LinkList::Clear()
{
    m_doc.ClearLinks();
}

QString LinkList::List(int Index) const
{
    if (Index < 0 || Index >= m_doc.ListCount())
        return QString();
    return m_doc.lista().at(Index);
}

void LinkList::Refresh()
{
    // The lower-case clear empties just the rows; Clear would delete the links in the document.
    ItemList::clear();
    addItems(m_doc.lista());
}
