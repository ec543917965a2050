#include "model/document.h"

#include "model/document_convert.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rf {

double PaperPixels(const QString &text) { return LeadingNumber(text); }

DocumentObserver::~DocumentObserver() = default;
void DocumentObserver::BoxPropertyChanged(int, BoxProp) {}
void DocumentObserver::BoxReplaced(int) {}
void DocumentObserver::FacesLater(bool) {}
void DocumentObserver::BoxUpdateRequested(int) {}
void DocumentObserver::BoxAdded(int) {}
void DocumentObserver::BoxRemoved(int) {}
void DocumentObserver::LinksChanged() {}
void DocumentObserver::PageSizeChanged() {}
void DocumentObserver::CurrentBoxChanged(int) {}


// ------------------------------------------------------------- Document

Document::Document() { PushBox(BoxData::DesignBox0()); }

void Document::PushBox(BoxData box)
{
    cuadro_.push_back(std::move(box));
    const quint64 revision = NextRevision();
    boxChanges_.push_back(revision);
    boxAnyChanges_.push_back(revision);
}

void Document::PopBox()
{
    cuadro_.pop_back();
    boxChanges_.pop_back();
    boxAnyChanges_.pop_back();
}

template <typename F>
void Document::Notify(F &&f)
{
    Touch();
    NotifyQuiet(std::forward<F>(f));
}

template <typename F>
void Document::NotifyQuiet(F &&f)
{
    // A copy: an observer may remove itself while being told. One observer
    // (the usual case) needs none, the list is not read after the call.
    const auto &v = observers_.v;
    if (v.empty()) return;
    if (v.size() == 1) {
        DocumentObserver *o = v.front();
        f(*o);
        return;
    }
    const auto observers = v;
    for (DocumentObserver *o : observers) f(*o);
}

quint64 Document::NextRevision()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

void Document::AddObserver(DocumentObserver *o)
{
    if (o && std::find(observers_.v.begin(), observers_.v.end(), o) == observers_.v.end())
        observers_.v.push_back(o);
}

void Document::RemoveObserver(DocumentObserver *o)
{
    observers_.v.erase(std::remove(observers_.v.begin(), observers_.v.end(), o), observers_.v.end());
}

[[noreturn]] void Document::NoSuchBox()
{
    throw std::out_of_range("no box at this index");
}

BoxData &Document::MutableBox(int index)
{
    if (!IsValidIndex(index)) throw std::out_of_range("no box at this index");
    // The caller may change anything through the reference.
    Touch();
    BoxRecordTouched(index);
    return cuadro_[size_t(index)];
}

void Document::NotifyBoxChanged(int index, BoxProp prop)
{
    if (BoxPropInRecord(prop) && IsValidIndex(index))
        BoxRecordTouched(index);
    else if (IsValidIndex(index))
        BoxExtrasTouched(index);
    if (prop == BoxProp::LetUpdate)
        letUpdateChange_ = NextRevision();
    Notify([&](DocumentObserver &o) { o.BoxPropertyChanged(index, prop); });
}

void Document::NotifyBoxReplaced(int index)
{
    if (IsValidIndex(index))
        BoxRecordTouched(index);
    Notify([&](DocumentObserver &o) { o.BoxReplaced(index); });
}

Document::RedrawFollows::RedrawFollows(Document &doc) : doc_(doc)
{
    doc_.NotifyQuiet([](DocumentObserver &o) { o.FacesLater(true); });
}

Document::RedrawFollows::~RedrawFollows()
{
    doc_.NotifyQuiet([](DocumentObserver &o) { o.FacesLater(false); });
}

void Document::UpdateCtl(int index)
{
    if (!IsValidIndex(index)) return;
    // A repaint request changes nothing of the document.
    NotifyQuiet([&](DocumentObserver &o) { o.BoxUpdateRequested(index); });
}

QVariant Document::BoxValue(int index, BoxProp prop) const
{
    if (!IsValidIndex(index)) return {};
    const BoxData &b = cuadro_[size_t(index)];
    switch (prop) {
    case BoxProp::BackColor: return b.BackColor;
    case BoxProp::Shape: return QVariant::fromValue<qint16>(b.Shape);
    case BoxProp::LineColor: return b.LineColor;
    case BoxProp::TRANSPARENT: return b.TRANSPARENT;
    case BoxProp::ForeColor: return b.ForeColor;
    case BoxProp::Alignment: return QVariant::fromValue<qint16>(b.Alignment);
    case BoxProp::Margin: return b.Margin;
    case BoxProp::tag: return b.tag;
    case BoxProp::AutoSize: return b.AutoSize;
    case BoxProp::BorderStyle: return QVariant::fromValue<qint16>(b.BorderStyle);
    case BoxProp::BackStyle: return QVariant::fromValue<qint16>(b.BackStyle);
    case BoxProp::Caption: return b.Caption;
    case BoxProp::Enabled: return b.Enabled;
    case BoxProp::FontName: return b.FontName;
    case BoxProp::FontSize: return QVariant::fromValue<qint16>(b.FontSize);
    case BoxProp::FontBold: return b.FontBold;
    case BoxProp::FontItalic: return b.FontItalic;
    case BoxProp::FontUnderline: return b.FontUnderline;
    case BoxProp::FontStrikethru: return b.FontStrikethru;
    case BoxProp::Shadow: return b.Shadow;
    case BoxProp::ShadowPosition: return b.ShadowPosition;
    case BoxProp::Hyperlink: return b.Hyperlink;
    case BoxProp::LinkType: return QVariant::fromValue<qint16>(b.LinkType);
    case BoxProp::Properties: {
        QVariantList l;
        for (const auto &s : b.Storage) l << QVariant(QVariantList{s.sKey, s.sContent});
        return l;
    }
    case BoxProp::UsePicture: return b.UsePicture;
    case BoxProp::PicArray: return b.PicArray;
    case BoxProp::PictureName: return b.PictureName;
    case BoxProp::Remarked: return b.Remarked;
    case BoxProp::Left: return b.Left;
    case BoxProp::Top: return b.Top;
    case BoxProp::Width: return b.Width;
    case BoxProp::Height: return b.Height;
    case BoxProp::Visible: return b.Visible;
    case BoxProp::Tag: return b.Tag;
    case BoxProp::ToolTipText: return b.ToolTipText;
    case BoxProp::LetUpdate: return b.LetUpdate;
    }
    return {};
}

bool Document::SetBoxValue(int index, BoxProp prop, const QVariant &value)
{
    if (!IsValidIndex(index)) return false;
    BoxData &b = cuadro_[size_t(index)];

    bool changed = false;
    auto set = [&](auto &field, const auto &converted) {
        if (!converted) return false;
        if (!(field == *converted)) {
            field = *converted;
            changed = true;
        }
        return true;
    };
    // Positions, sizes and the margin within the limit of a box.
    const auto Geometry = [](const QVariant &v) -> std::optional<float> {
        const auto d = VarToDouble(v);
        return d ? FitBoxGeometry(*d) : std::nullopt;
    };
    // A size below zero is refused: the box keeps its own.
    const auto Size = [](const QVariant &v) -> std::optional<float> {
        const auto d = VarToDouble(v);
        return d ? FitBoxSize(*d) : std::nullopt;
    };

    bool ok = false;
    switch (prop) {
    case BoxProp::BackColor: ok = set(b.BackColor, VarToInt32(value)); break;
    case BoxProp::Shape: ok = set(b.Shape, VarToInt16(value)); break;
    case BoxProp::LineColor: ok = set(b.LineColor, VarToInt32(value)); break;
    case BoxProp::TRANSPARENT: ok = set(b.TRANSPARENT, VarToBool(value)); break;
    case BoxProp::ForeColor: ok = set(b.ForeColor, VarToInt32(value)); break;
    case BoxProp::Alignment: ok = set(b.Alignment, VarToInt16(value)); break;
    case BoxProp::Margin: ok = set(b.Margin, Geometry(value)); break;
    case BoxProp::tag: ok = set(b.tag, VarToText(value)); break;
    case BoxProp::AutoSize: ok = set(b.AutoSize, VarToBool(value)); break;
    case BoxProp::BorderStyle: ok = set(b.BorderStyle, VarToInt16(value)); break;
    case BoxProp::BackStyle: ok = set(b.BackStyle, VarToInt16(value)); break;
    case BoxProp::Caption: ok = set(b.Caption, VarToText(value)); break;
    case BoxProp::Enabled: ok = set(b.Enabled, VarToBool(value)); break;
    case BoxProp::FontName: ok = set(b.FontName, VarToText(value)); break;
    case BoxProp::FontSize: ok = set(b.FontSize, VarToInt16(value)); break;
    case BoxProp::FontBold: ok = set(b.FontBold, VarToBool(value)); break;
    case BoxProp::FontItalic: ok = set(b.FontItalic, VarToBool(value)); break;
    case BoxProp::FontUnderline: ok = set(b.FontUnderline, VarToBool(value)); break;
    case BoxProp::FontStrikethru: ok = set(b.FontStrikethru, VarToBool(value)); break;
    case BoxProp::Shadow: ok = set(b.Shadow, VarToBool(value)); break;
    case BoxProp::ShadowPosition: ok = set(b.ShadowPosition, VarToInt32(value)); break;
    case BoxProp::Hyperlink: ok = set(b.Hyperlink, VarToText(value)); break;
    case BoxProp::LinkType: ok = set(b.LinkType, VarToInt16(value)); break;
    case BoxProp::Properties: {
        // A list of [key, content] pairs, as BoxValue gives it.
        if (value.typeId() != QMetaType::QVariantList) return false;
        QList<StorageItem> items;
        for (const QVariant &e : value.toList()) {
            const QVariantList pair = e.toList();
            if (pair.size() != 2 || StorageIndex(items, pair[0].toString()) >= 0) return false;
            items.append(StorageItem{pair[0].toString(), pair[1]});
        }
        b.Storage = items;
        ok = true;
        changed = true;
        break;
    }
    case BoxProp::UsePicture: ok = set(b.UsePicture, VarToBool(value)); break;
    case BoxProp::PicArray: ok = set(b.PicArray, VarToBytes(value)); break;
    case BoxProp::PictureName: ok = set(b.PictureName, VarToText(value)); break;
    case BoxProp::Remarked: ok = set(b.Remarked, VarToBool(value)); break;
    case BoxProp::Left: ok = set(b.Left, Geometry(value)); break;
    case BoxProp::Top: ok = set(b.Top, Geometry(value)); break;
    case BoxProp::Width: ok = set(b.Width, Size(value)); break;
    case BoxProp::Height: ok = set(b.Height, Size(value)); break;
    case BoxProp::Visible: ok = set(b.Visible, VarToBool(value)); break;
    case BoxProp::Tag: ok = set(b.Tag, VarToText(value)); break;
    case BoxProp::ToolTipText: ok = set(b.ToolTipText, VarToText(value)); break;
    case BoxProp::LetUpdate: ok = set(b.LetUpdate, VarToBool(value)); break;
    }
    // Setting a property to the value it has still tells the observers (the
    // face repaints), but leaves the document's revision as it was.
    if (ok && changed)
        NotifyBoxChanged(index, prop);
    else if (ok)
        NotifyQuiet([&](DocumentObserver &o) { o.BoxPropertyChanged(index, prop); });
    return ok;
}

int Document::AddBoxFromBox0()
{
    const BoxData &box0 = cuadro_.front();
    BoxData nb;
    nb.CopyStoredFrom(box0);
    nb.Left = box0.Left;
    nb.Top = box0.Top;
    nb.Visible = false;
    nb.LetUpdate = true;
    PushBox(std::move(nb));
    const int index = UBound();
    Notify([&](DocumentObserver &o) { o.BoxAdded(index); });
    return index;
}

void MoveRecordFields(const BoxData &s, BoxData &d)
{
    d.AutoSize = s.AutoSize;
    d.Alignment = s.Alignment;
    d.BackColor = s.BackColor;
    d.ForeColor = s.ForeColor;
    d.Height = s.Height;
    d.Width = s.Width;
    d.Top = s.Top;
    d.Left = s.Left;
    d.FontName = s.FontName;
    d.BackStyle = s.BackStyle;
    d.Caption = s.Caption;
    d.Visible = s.Visible;
    d.Enabled = s.Enabled;
    d.FontSize = s.FontSize;
    d.FontBold = s.FontBold;
    d.FontItalic = s.FontItalic;
    d.FontUnderline = s.FontUnderline;
    d.FontStrikethru = s.FontStrikethru;
    d.Tag = s.Tag;
    d.ToolTipText = s.ToolTipText;
    d.Margin = s.Margin;
    d.TRANSPARENT = s.TRANSPARENT;
    d.Shape = s.Shape;
    d.LinkType = s.LinkType;
    d.Hyperlink = s.Hyperlink;
    d.BorderStyle = s.BorderStyle;
    d.UsePicture = s.UsePicture;
    if (s.UsePicture) {
        // Without a picture in use the record carries no picture, and the
        // receiving box keeps the bytes and name it had.
        d.PictureName = s.PictureName;
        d.PicArray = s.PicArray;
    }
    d.Storage = s.Storage;
}

bool SameRecordFields(const BoxData &a, const BoxData &b)
{
    if (!(a.AutoSize == b.AutoSize && a.Alignment == b.Alignment && a.BackColor == b.BackColor
          && a.ForeColor == b.ForeColor && a.Height == b.Height && a.Width == b.Width && a.Top == b.Top
          && a.Left == b.Left && a.BackStyle == b.BackStyle && a.Visible == b.Visible && a.Enabled == b.Enabled
          && a.FontSize == b.FontSize && a.FontBold == b.FontBold && a.FontItalic == b.FontItalic
          && a.FontUnderline == b.FontUnderline && a.FontStrikethru == b.FontStrikethru && a.Margin == b.Margin
          && a.TRANSPARENT == b.TRANSPARENT && a.Shape == b.Shape && a.LinkType == b.LinkType
          && a.UsePicture == b.UsePicture))
        return false;
    if (!(a.Caption == b.Caption && a.FontName == b.FontName && a.Tag == b.Tag && a.ToolTipText == b.ToolTipText
          && a.Hyperlink == b.Hyperlink && a.Storage == b.Storage))
        return false;
    if (!a.UsePicture)
        return true;
    if (a.PictureName != b.PictureName || a.PicArray.size() != b.PicArray.size())
        return false;
    // The same buffer is the same picture without a look at its bytes.
    return a.PicArray.constData() == b.PicArray.constData() || a.PicArray == b.PicArray;
}

RemoveResult Document::RemoveBox(int id)
{
    if (!IsValidIndex(id)) return RemoveResult::NoSuchBox;
    DesligarCuadro(id);
    if (Count() == 1) {
        // Box 0 is never removed: the last box stays, its links gone, and
        // the selection is cleared.
        QuitarSele();
        return RemoveResult::OnlyBoxLeft;
    }
    for (int i = id; i < UBound(); ++i) {
        MoveRecordFields(cuadro_[size_t(i) + 1], cuadro_[size_t(i)]);
        NotifyBoxReplaced(i);
    }
    const int last = UBound();
    PopBox();
    Notify([&](DocumentObserver &o) { o.BoxRemoved(last); });
    ActualizarTablaL(id);
    FixCuadrosel();
    return RemoveResult::Removed;
}

int Document::RemoveSelection(bool *onlyBoxLeft)
{
    // Does in one pass what removing the first selected box again and again
    // (RemoveBox) does: the selected boxes go in index order, so a box that
    // stays moves down by the number of removed boxes before it, and every
    // index on the way takes over its record from the next box.
    if (onlyBoxLeft) *onlyBoxLeft = false;
    const int n = Count();
    std::vector<int> newIndex(size_t(n), -1);
    std::vector<int> survivors;
    survivors.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (cuadro_[size_t(i)].BorderStyle == 1) continue;
        newIndex[size_t(i)] = int(survivors.size());
        survivors.push_back(i);
    }
    int removed = n - int(survivors.size());
    if (removed == 0) return 0;
    if (n == 1) {
        // The only box is selected: its links go and the selection is
        // cleared; the box stays.
        DesligarCuadro(0);
        QuitarSele();
        if (onlyBoxLeft) *onlyBoxLeft = true;
        return 0;
    }
    bool lastBox = false;
    if (survivors.empty()) {
        // Box 0 is never removed: the last selected box stays as box 0, and
        // one by one its links go and the selection is cleared when it is
        // the only box left.
        survivors.push_back(n - 1);
        newIndex[size_t(n - 1)] = 0;
        --removed;
        lastBox = true;
    }
    const int kept = int(survivors.size());

    // The links: those of a removed box go, the others are renumbered. A
    // link naming no box at all (left by RemoveAllButBox0) goes too.
    {
        QStringList out;
        std::vector<LinkPair> pairs;
        out.reserve(lista_.size());
        pairs.reserve(links_.size());
        for (size_t i = 0; i < links_.size(); ++i) {
            const LinkPair &l = links_[i];
            if (!IsValidIndex(l.parent) || !IsValidIndex(l.child)) continue;
            const int p = newIndex[size_t(l.parent)];
            const int c = newIndex[size_t(l.child)];
            if (p < 0 || c < 0) continue;
            if (lastBox) continue;  // the one box left loses its links
            out.append(p == l.parent && c == l.child ? lista_[qsizetype(i)] : LinkText(p, c));
            pairs.push_back({p, c});
        }
        lista_ = std::move(out);
        links_ = std::move(pairs);
    }

    // A box that passes through an index on its way down leaves its picture
    // there when it carries one in use; a box without one leaves the bytes
    // that were there. Index j ends with the picture of the last box in
    // (j, survivor] that uses one, or keeps its own.
    std::vector<int> lastPicture(size_t(n), -1);
    for (int b = 0, last = -1; b < n; ++b) {
        if (cuadro_[size_t(b)].UsePicture) last = b;
        lastPicture[size_t(b)] = last;
    }
    int firstChanged = -1;
    for (int j = 0; j < kept; ++j) {
        const int s = survivors[size_t(j)];
        if (s == j) continue;
        if (firstChanged < 0) firstChanged = j;
        const BoxData &src = cuadro_[size_t(s)];
        BoxData &dst = cuadro_[size_t(j)];
        MoveRecordFields(src, dst);
        const int t = lastPicture[size_t(s)];
        if (!src.UsePicture && t > j) {
            dst.PictureName = cuadro_[size_t(t)].PictureName;
            dst.PicArray = cuadro_[size_t(t)].PicArray;
        }
    }
    if (firstChanged >= 0)
        for (int j = firstChanged; j < kept; ++j) NotifyBoxReplaced(j);
    while (Count() > kept) {
        const int last = UBound();
        PopBox();
        Notify([&](DocumentObserver &o) { o.BoxRemoved(last); });
    }
    Notify([](DocumentObserver &o) { o.LinksChanged(); });
    FixCuadrosel();
    if (lastBox) {
        QuitarSele();
        if (onlyBoxLeft) *onlyBoxLeft = true;
    }
    return removed;
}

void Document::RemoveAllButBox0()
{
    RemoveBoxesFrom(1);
}

void Document::RemoveBoxesFrom(int count)
{
    // Highest first, so that `cuadro` stays dense at every notification.
    while (Count() > std::max(count, 1)) {
        const int last = UBound();
        PopBox();
        Notify([&](DocumentObserver &o) { o.BoxRemoved(last); });
    }
    FixCuadrosel();
}

void Document::LetUpdateCuadros(bool bValor)
{
    for (int i = 0; i < Count(); ++i) {
        cuadro_[size_t(i)].LetUpdate = bValor;
        NotifyBoxChanged(i, BoxProp::LetUpdate);
    }
}

bool PageSizeFits(double width, double height)
{
    if (!(width >= 0 && height >= 0 && width <= kMaxPageTwips && height <= kMaxPageTwips))
        return false;
    return (width / 15.0) * (height / 15.0) <= kMaxPagePixels;
}

void Document::FitContSize(float &width, float &height)
{
    // A page beyond the limits would ask for a page picture no machine has.
    if (!(width >= 0))
        width = 0;
    if (!(height >= 0))
        height = 0;
    width = std::min(width, kMaxPageTwips);
    height = std::min(height, kMaxPageTwips);
    if (!PageSizeFits(width, height))
        height = float(std::floor(kMaxPagePixels / (double(width) / 15.0)) * 15.0);
}

void Document::SetContSize(float width, float height)
{
    FitContSize(width, height);
    contWidth_ = width;
    contHeight_ = height;
    Notify([](DocumentObserver &o) { o.PageSizeChanged(); });
}

void Document::NotifyLinksChanged()
{
    Notify([](DocumentObserver &o) { o.LinksChanged(); });
}

// ------------------------------------------------------------- current box

bool Document::SetCuadrosel(int index)
{
    if (!IsValidIndex(index)) return false;
    if (index != cuadrosel_) {
        cuadrosel_ = index;
        Notify([&](DocumentObserver &o) { o.CurrentBoxChanged(index); });
    }
    return true;
}

void Document::FixCuadrosel()
{
    if (IsValidIndex(cuadrosel_)) return;
    cuadrosel_ = std::clamp(cuadrosel_, 0, UBound());
    const int index = cuadrosel_;
    Notify([&](DocumentObserver &o) { o.CurrentBoxChanged(index); });
}

// ------------------------------------------------------------- selection

bool Document::HaySele() const
{
    return std::any_of(cuadro_.begin(), cuadro_.end(), [](const BoxData &b) { return b.BorderStyle == 1; });
}

bool Document::HayMultiSele() const { return BoxSelCount() > 1; }

int Document::SelFirst() const
{
    for (int i = 0; i < Count(); ++i)
        if (cuadro_[size_t(i)].BorderStyle == 1) return i;
    return -1;
}

int Document::BoxSelCount() const
{
    return int(std::count_if(cuadro_.begin(), cuadro_.end(), [](const BoxData &b) { return b.BorderStyle == 1; }));
}

// Each box whose selection changes is told so; the others (most of a big
// diagram, at every click) are left alone.
void Document::SetSelected(int i, bool selected)
{
    BoxData &b = cuadro_[size_t(i)];
    const qint16 style = selected ? 1 : 0;
    if (b.BorderStyle == style)
        return;
    b.BorderStyle = style;
    NotifyBoxChanged(i, BoxProp::BorderStyle);
}

void Document::QuitarSele()
{
    for (int i = 0; i < Count(); ++i)
        SetSelected(i, false);
}

void Document::SeleccionarTodo()
{
    for (int i = 0; i < Count(); ++i)
        SetSelected(i, true);
}

void Document::SeleccionarSele(double x1, double y1, double x2, double y2)
{
    for (int i = 0; i < Count(); ++i) {
        const BoxData &b = cuadro_[size_t(i)];
        const bool inside = b.Left > x1 && double(b.Left) + b.Width < x2 && b.Top > y1 &&
                            double(b.Top) + b.Height < y2;
        SetSelected(i, inside);
    }
}

bool Document::isZone(double x, double y, int index) const
{
    if (!IsValidIndex(index)) return false;
    const BoxData &b = cuadro_[size_t(index)];
    return b.Left < x && x < double(b.Left) + b.Width && b.Top < y && y < double(b.Top) + b.Height &&
           !b.Tag.isEmpty();
}

}  // namespace rf
