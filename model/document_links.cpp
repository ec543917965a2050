// The links of the document (`lista`): items "parent,child", kept beside
// their integer pairs, and the commands that add, drop and renumber them.
#include "model/document.h"

#include "model/document_convert.h"

#include <utility>

namespace rf {

namespace {

// The value of one to five plain digits without a leading zero ("0" alone
// allowed), as LinkText writes an index; -1 for any other text, which the
// general conversion reads.
int PlainIndex(QStringView s)
{
    if (s.isEmpty() || s.size() > 5 || (s.size() > 1 && s.front() == u'0')) return -1;
    int v = 0;
    for (const QChar ch : s) {
        if (ch < u'0' || ch > u'9') return -1;
        v = v * 10 + (ch.unicode() - u'0');
    }
    return v;
}

// A link as LinkText writes it: "parent,child" in plain digits. True with
// the two indices; false for any other text.
bool ParsePlainLink(QStringView item, int *parent, int *child)
{
    const qsizetype comma = item.indexOf(u',');
    if (comma < 0) return false;
    const int p = PlainIndex(item.left(comma));
    const int c = PlainIndex(item.mid(comma + 1));
    if (p < 0 || c < 0 || p > 32767 || c > 32767) return false;
    *parent = p;
    *child = c;
    return true;
}

}  // namespace

bool Document::ParseLink(const QString &item, int *parent, int *child)
{
    int pp = 0, cc = 0;
    if (ParsePlainLink(item, &pp, &cc)) {
        // The common case, without the general conversion's allocations.
        if (parent) *parent = pp;
        if (child) *child = cc;
        return true;
    }
    const int comma = item.indexOf(QLatin1Char(','));
    if (comma < 0) return false;
    // Parent: before the first comma; child: up to the next comma, if any.
    const QString p = item.left(comma);
    QString c = item.mid(comma + 1);
    const int comma2 = c.indexOf(QLatin1Char(','));
    if (comma2 >= 0) c = c.left(comma2);
    const auto pv = VarToInt16(p);
    const auto cv = VarToInt16(c);
    if (!pv || !cv) return false;
    if (parent) *parent = *pv;
    if (child) *child = *cv;
    return true;
}

QString Document::LinkText(int parent, int child)
{
    return QString::number(parent) + QLatin1Char(',') + QString::number(child);
}

bool Document::Ligar(int c1, int c2)
{
    if (!IsValidIndex(c1) || !IsValidIndex(c2)) return false;
    lista_.append(QString::number(c1) + QLatin1Char(',') + QString::number(c2));
    links_.push_back({c1, c2});
    NotifyLinksChanged();
    return true;
}

bool Document::Ligar(const QString &c1, const QString &c2)
{
    const auto a = VarToInt16(c1);
    const auto b = VarToInt16(c2);
    if (!a || !b) return false;
    return Ligar(int(*a), int(*b));
}

void Document::DesligarCuadro(int num)
{
    const int before = ListCount();
    // Both forms are compacted in one pass over the integer pairs.
    size_t out = 0;
    for (size_t i = 0; i < links_.size(); ++i) {
        if (links_[i].parent == num || links_[i].child == num)
            continue;
        if (out != i) {
            links_[out] = links_[i];
            lista_[qsizetype(out)] = std::move(lista_[qsizetype(i)]);
        }
        ++out;
    }
    links_.resize(out);
    lista_.resize(qsizetype(out));
    if (ListCount() != before) NotifyLinksChanged();
}

void Document::ActualizarTablaL(int id)
{
    QStringList out;
    std::vector<LinkPair> pairs;
    out.reserve(lista_.size());
    pairs.reserve(links_.size());
    for (size_t i = 0; i < links_.size(); ++i) {
        int p = links_[i].parent, c = links_[i].child;
        if (p >= id) --p;
        if (c >= id) --c;
        // A link naming a box that is not there does not survive.
        if (!IsValidIndex(p) || !IsValidIndex(c)) continue;
        if (p == links_[i].parent && c == links_[i].child)
            out.append(lista_[qsizetype(i)]);
        else
            out.append(LinkText(p, c));
        pairs.push_back({p, c});
    }
    lista_ = std::move(out);
    links_ = std::move(pairs);
    NotifyLinksChanged();
}

void Document::RemoveLinkAt(int i)
{
    if (i < 0 || i >= ListCount()) return;
    lista_.removeAt(i);
    links_.erase(links_.begin() + i);
    NotifyLinksChanged();
}

void Document::ClearLinks()
{
    lista_.clear();
    links_.clear();
    NotifyLinksChanged();
}

int Document::SetLista(const QStringList &items)
{
    QStringList out;
    std::vector<LinkPair> pairs;
    out.reserve(items.size());
    pairs.reserve(size_t(items.size()));
    for (const QString &item : items) {
        int p = 0, c = 0;
        // An item already written as LinkText writes it is kept as it is.
        const bool plain = ParsePlainLink(item, &p, &c);
        if (!plain && !ParseLink(item, &p, &c)) continue;
        if (!IsValidIndex(p) || !IsValidIndex(c)) continue;
        out.append(plain ? item : LinkText(p, c));
        pairs.push_back({p, c});
    }
    const int dropped = int(items.size() - out.size());
    lista_ = std::move(out);
    links_ = std::move(pairs);
    NotifyLinksChanged();
    return dropped;
}

}  // namespace rf
