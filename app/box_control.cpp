// qzmBox: properties, extra named values, property set and input events.
// Painting is in box_paint.cpp.
#include "app/box_control.h"

#include "model/document.h"
#include "model/document_convert.h"
#include "model/page_room.h"
#include "app/box_page.h"
#include "docfile/property_bag.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>


using rf::BoxProp;

// The QObject parent is `owner`, else the page's widget, else none. The lambdas read m_index when
// an event arrives, so a box renumbered by setIndex reports its new number. They may keep the raw
// host pointer because the box owns the host and the connections end with the box, or with the
// window that is their context.
qzmBox::qzmBox(std::unique_ptr<BoxHost> host, int index, BoxPage *page, QObject *owner)
    : QObject(owner ? owner : page ? page->Widget() : nullptr), m_host(std::move(host)), m_page(page), m_index(index)
{
    setObjectName(QStringLiteral("cuadro(%1)").arg(index));
    if (m_page)
        m_page->AddBox(this);
    for (auto &d : m_dragger)
        d.forma = Forma::Square;
    EnsureSurface();
    // The page's input has one handler per event for all boxes; each call
    // gets the box's index in `cuadro` first.
    BoxHost *h = m_host.get();
    QWidget *window = h->Window();
    connect(this, &qzmBox::mouseDown, window, [this, h](int Button, int Shift, float x, float y) {
        h->BoxMouseDown(m_index, Button, Shift, x, y);
    });
    connect(this, &qzmBox::mouseMove, window, [this, h](int Button, int Shift, float x, float y) {
        h->BoxMouseMove(m_index, Button, Shift, x, y);
    });
    connect(this, &qzmBox::MouseUp, window, [this, h](int Button, int Shift, float x, float y) {
        h->BoxMouseUp(m_index, Button, Shift, x, y);
    });
    connect(this, &qzmBox::KeyDown, window, [this, h](int KeyCode, int Shift) { h->BoxKeyDown(m_index, KeyCode, Shift); });
    connect(this, &qzmBox::dblClick, window, [this, h] { h->BoxDblClick(m_index); });
}

// The surface lets go of the clip before the clip is destroyed. The box leaves the page's list
// before the area is marked for redraw, so that the page then paints what lay beneath it.
qzmBox::~qzmBox()
{
    if (m_sparse) {
        m_surface->setClip(nullptr);
        m_sparse.reset();
    }
    if (m_page) {
        m_page->RemoveBox(this);
        update();
    }
}

// Only the number, the name and the remembered face state change here. Place, font and visibility
// are not fetched from the new index; RefreshAll does that.
void qzmBox::setIndex(int index)
{
    m_index = index;
    setObjectName(QStringLiteral("cuadro(%1)").arg(index));
    // Another box's values: the next repaint draws the face anew.
    m_faceInputs.reset();
    m_faceChange = 0;
    FaceTouched();
}

rf::Document &qzmBox::doc() const
{
    return m_host->Doc();
}

// Setters store nothing in the box itself: values live in the document under m_index, where the
// getters read them back. The result is not passed on; SetSize, which has to report a refusal,
// calls the document directly.
void qzmBox::Set(BoxProp prop, const QVariant &value)
{
    doc().SetBoxValue(m_index, prop, value);
}

// N serves as both the method name and the BoxData field name, so the two must be spelled alike.
// The value is returned by copy, and m_index must name an existing box.
#define RF_BOX_GET(T, N) \
    T qzmBox::N() const { return doc().Box(m_index).N; }

RF_BOX_GET(qint32, BackColor)
RF_BOX_GET(qint16, Shape)
RF_BOX_GET(qint32, LineColor)
RF_BOX_GET(bool, TRANSPARENT)
RF_BOX_GET(qint32, ForeColor)
RF_BOX_GET(qint16, Alignment)
RF_BOX_GET(float, Margin)
RF_BOX_GET(bool, AutoSize)
RF_BOX_GET(qint16, BorderStyle)
RF_BOX_GET(qint16, BackStyle)
RF_BOX_GET(QString, Caption)
RF_BOX_GET(bool, Enabled)
RF_BOX_GET(qint16, FontSize)
RF_BOX_GET(bool, FontBold)
RF_BOX_GET(bool, FontItalic)
RF_BOX_GET(bool, FontUnderline)
RF_BOX_GET(bool, FontStrikethru)
RF_BOX_GET(bool, Shadow)
RF_BOX_GET(QString, Hyperlink)
RF_BOX_GET(qint16, LinkType)
RF_BOX_GET(bool, UsePicture)
RF_BOX_GET(QByteArray, PicArray)
RF_BOX_GET(QString, PictureName)
RF_BOX_GET(bool, Remarked)
RF_BOX_GET(bool, LetUpdate)
RF_BOX_GET(float, Left)
RF_BOX_GET(float, Top)
RF_BOX_GET(float, Width)
RF_BOX_GET(float, Height)
RF_BOX_GET(bool, Visible)
RF_BOX_GET(QString, Tag)
RF_BOX_GET(QString, ToolTipText)
#undef RF_BOX_GET

qint32 qzmBox::hWnd() const
{
    // Any handle will do; the widget is not made a native window for it.
    return qint32(reinterpret_cast<quintptr>(this) & 0x7FFFFFFF);
}

void qzmBox::setBackColor(qint32 v) { Set(BoxProp::BackColor, v); }
// fromValue keeps the variant a 16-bit integer; a plain qint16 argument would be promoted to int.
void qzmBox::setShape(qint16 v) { Set(BoxProp::Shape, QVariant::fromValue(v)); }
void qzmBox::setLineColor(qint32 v) { Set(BoxProp::LineColor, v); }
void qzmBox::setTRANSPARENT(bool v) { Set(BoxProp::TRANSPARENT, v); }
void qzmBox::setForeColor(qint32 v) { Set(BoxProp::ForeColor, v); }
void qzmBox::setAlignment(qint16 v) { Set(BoxProp::Alignment, QVariant::fromValue(v)); }
void qzmBox::setMargin(float v) { Set(BoxProp::Margin, v); }
QString qzmBox::boxTag() const { return doc().Box(m_index).tag; }
// `tag` in small letters is a different value from `Tag`, which setTag writes.
void qzmBox::setBoxTag(const QString &v) { Set(BoxProp::tag, v); }
void qzmBox::setAutoSize(bool v) { Set(BoxProp::AutoSize, v); }
void qzmBox::setBorderStyle(qint16 v) { Set(BoxProp::BorderStyle, QVariant::fromValue(v)); }
void qzmBox::setBackStyle(qint16 v) { Set(BoxProp::BackStyle, QVariant::fromValue(v)); }
void qzmBox::setCaption(const QString &v) { Set(BoxProp::Caption, v); }
void qzmBox::setEnabledValue(bool v) { Set(BoxProp::Enabled, v); }
void qzmBox::setFontSize(qint16 v) { Set(BoxProp::FontSize, QVariant::fromValue(v)); }
void qzmBox::setFontBold(bool v) { Set(BoxProp::FontBold, v); }
void qzmBox::setFontItalic(bool v) { Set(BoxProp::FontItalic, v); }
void qzmBox::setFontUnderline(bool v) { Set(BoxProp::FontUnderline, v); }
void qzmBox::setFontStrikethru(bool v) { Set(BoxProp::FontStrikethru, v); }
void qzmBox::setShadow(bool v) { Set(BoxProp::Shadow, v); }
void qzmBox::setHyperlink(const QString &v) { Set(BoxProp::Hyperlink, v); }
void qzmBox::setLinkType(qint16 v) { Set(BoxProp::LinkType, QVariant::fromValue(v)); }
void qzmBox::setUsePicture(bool v) { Set(BoxProp::UsePicture, v); }
void qzmBox::setPicArray(const QByteArray &v) { Set(BoxProp::PicArray, v); }
void qzmBox::setPictureName(const QString &v) { Set(BoxProp::PictureName, v); }
void qzmBox::setRemarked(bool v) { Set(BoxProp::Remarked, v); }
void qzmBox::setLetUpdate(bool v) { Set(BoxProp::LetUpdate, v); }
void qzmBox::setLeft(float v) { SetPlace(BoxProp::Left, v); }
void qzmBox::setTop(float v) { SetPlace(BoxProp::Top, v); }
void qzmBox::setWidth(float v) { SetSize(BoxProp::Width, v); }
void qzmBox::setHeight(float v) { SetSize(BoxProp::Height, v); }

// Shared by Left and Top. The new start is first fitted, then held within the largest page with
// the present size beside it. `size` is a local copy, so only the start is stored. A value that
// cannot be fitted skips both steps and goes to the document as it came.
void qzmBox::SetPlace(BoxProp prop, float v)
{
    const rf::BoxData &b = doc().Box(m_index);
    const bool across = prop == BoxProp::Left;
    if (const auto fitted = rf::FitBoxGeometry(v)) {
        v = *fitted;
        float size = across ? b.Width : b.Height;
        rf::KeepBoxSideWithinLargestPage(doc(), m_index, across, true, v, size, across ? b.Top : b.Left,
                                         across ? b.Height : b.Width);
    }
    Set(prop, v);
}

// The counterpart of SetPlace for Width and Height: here the size is the value that is stored and
// `start` is the local copy, so a resize does not move the box.
void qzmBox::SetSize(BoxProp prop, float v)
{
    // A size below zero (or no number) is refused, as a window refuses it:
    // the box keeps its size and the caller hears why.
    const rf::BoxData &b = doc().Box(m_index);
    const bool across = prop == BoxProp::Width;
    if (const auto fitted = rf::FitBoxSize(v)) {
        v = *fitted;
        float start = across ? b.Left : b.Top;
        rf::KeepBoxSideWithinLargestPage(doc(), m_index, across, false, start, v, across ? b.Top : b.Left,
                                         across ? b.Height : b.Width);
    }
    // A value that FitBoxSize turned down arrives here unchanged, and the document's refusal
    // becomes error 380 under the property's name.
    if (!doc().SetBoxValue(m_index, prop, v))
        throw rf::DispatchError(380, QStringLiteral("Invalid property value"), rf::BoxPropName(prop));
}
void qzmBox::setVisibleValue(bool v) { Set(BoxProp::Visible, v); }
void qzmBox::setTag(const QString &v) { Set(BoxProp::Tag, v); }
void qzmBox::setToolTipText(const QString &v) { Set(BoxProp::ToolTipText, v); }

QVariant qzmBox::ShadowPosition() const
{
    return QVariant::fromValue<qint32>(doc().Box(m_index).ShadowPosition);
}

// The variant goes on unconverted; the getter answers with a qint32 whatever type was handed in.
void qzmBox::setShadowPosition(const QVariant &v)
{
    Set(BoxProp::ShadowPosition, v);
}

// May differ from the font values in the document, because drawing the caption can fit the size.
// Pending face work is therefore flushed first, which is what the const_cast is for.
QFont qzmBox::Font() const
{
    // The surface's font as the face's caption left it (its fitted size).
    const_cast<qzmBox *>(this)->FlushFace();
    QFont f;
    // An empty name or a size that is not positive leaves QFont's own default in place.
    if (!m_surface->FontName().isEmpty())
        f.setFamily(m_surface->FontName());
    const float size = m_surface->FontSize();
    if (size > 0)
        f.setPointSizeF(size);
    f.setBold(m_surface->FontBold());
    f.setItalic(m_surface->FontItalic());
    f.setUnderline(m_surface->FontUnderline());
    f.setStrikeOut(m_surface->FontStrikethru());
    return f;
}

// Writes the fields directly instead of through Set, because each Set would announce its own
// change. The fields must all be filled before the notification at the end.
void qzmBox::setFont_(const QFont &f)
{
    rf::BoxData &b = doc().MutableBox(m_index);
    b.FontName = f.family();
    // pointSizeF is -1 for a font set in pixels; the pixel size then counts as 3/4 point each, so
    // 16 pixels give 12 points.
    b.FontSize = rf::CInt(f.pointSizeF() > 0 ? f.pointSizeF() : double(f.pixelSize()) * 0.75);
    b.FontBold = f.bold();
    b.FontItalic = f.italic();
    b.FontUnderline = f.underline();
    b.FontStrikethru = f.strikeOut();
    // One notification: the face takes the whole font and repaints once.
    doc().NotifyBoxChanged(m_index, BoxProp::FontName);
}

QString qzmBox::FontName() const
{
    return doc().Box(m_index).FontName;
}

void qzmBox::setFontName(const QString &v)
{
    Set(BoxProp::FontName, v);
}

// Worked out from the width in pixels, so it can differ slightly from the stored Width, which was
// rounded on its way to the screen.
float qzmBox::ScaleWidth() const
{
    return float(width() * rf::kTwipsPerPixel);
}

float qzmBox::ScaleHeight() const
{
    return float(height() * rf::kTwipsPerPixel);
}

// ------------------------------------------------------------ extra values

QByteArray qzmBox::Properties() const
{
    const rf::BoxData &b = doc().Box(m_index);
    rf::PropertyBag bag;
    // Entries are numbered from 1: two of them give count = 2, key1, c1, key2 and c2. With none,
    // only the count of 0 is written. LoadProperties relies on these names.
    bag.WriteProperty(QStringLiteral("count"), qint32(b.Storage.size()));
    for (int i = 0; i < b.Storage.size(); ++i) {
        const QString n = QString::number(i + 1);
        bag.WriteProperty(QStringLiteral("key") + n, b.Storage[i].sKey);
        bag.WriteProperty(QStringLiteral("c") + n, b.Storage[i].sContent);
    }
    return bag.Contents();
}

// Replaces the named values rather than adding to them. The old ones are cleared before the blob
// is looked at, so a blob that cannot be read leaves the box with none.
bool qzmBox::LoadProperties(const QByteArray &blob)
{
    rf::BoxData &b = doc().MutableBox(m_index);
    b.Storage.clear();
    bool ok = true;
    rf::PropertyBag bag;
    if (!bag.SetContents(blob)) {
        ok = false;
    } else {
        // A count that is missing or no number is taken as 0, which loads nothing and still
        // succeeds.
        const qint32 count = rf::ToInt32(bag.ReadProperty(QStringLiteral("count"), qint32(0))).value_or(0);
        for (qint32 i = 1; i <= count; ++i) {
            const QString n = QString::number(i);
            const QString key = rf::ToText(bag.ReadProperty(QStringLiteral("key") + n)).value_or(QString());
            const QVariant content = bag.ReadProperty(QStringLiteral("c") + n);
            if (!b.SetProperty(key, content)) {
                ok = false;  // a key twice (or two missing keys): stop here
                break;
            }
        }
    }
    // Sent after a failure too, because the old values are gone by then. If entry 2 of 3 is
    // refused, entry 1 stays, entry 3 is not read and the result is false.
    doc().NotifyBoxChanged(m_index, BoxProp::Properties);
    return ok;
}

// A refused value is reported by the result alone; no change is announced.
bool qzmBox::SetProperty(const QString &sKey, const QVariant &sProperty)
{
    const bool ok = doc().MutableBox(m_index).SetProperty(sKey, sProperty);
    if (ok)
        doc().NotifyBoxChanged(m_index, BoxProp::Properties);
    return ok;
}

QVariant qzmBox::GetProperty(const QString &sKey) const
{
    return doc().Box(m_index).GetProperty(sKey);
}

bool qzmBox::RemoveProperty(const QString &sKey)
{
    const bool ok = doc().MutableBox(m_index).RemoveProperty(sKey);
    if (ok)
        doc().NotifyBoxChanged(m_index, BoxProp::Properties);
    return ok;
}

bool qzmBox::PropertyExists(const QString &sKey) const
{
    return doc().Box(m_index).PropertyExists(sKey);
}

void qzmBox::SetPictureArray(const QByteArray &NewVal)
{
    setPicArray(NewVal);
}

// Counts overlapping finds as well, and case matters: "aa" occurs twice in "aaa". An empty text or
// an empty item gives 0; an empty item would otherwise match at every position.
int qzmBox::StringCount(const QString &Expression, const QString &item) const
{
    if (Expression.isEmpty() || item.isEmpty())
        return 0;
    int n = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = Expression.indexOf(item, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        ++n;
        // One character on, not the length of the item; this is what lets finds overlap.
        from = at + 1;
    }
    return n;
}

// The overloads stand for optional arguments: the first parameter of MoveFirst says how many were
// given, and the zeros after it are fillers that are not used.
void qzmBox::Move(float Left)
{
    MoveFirst(1, Left, 0, 0, 0);
}

void qzmBox::Move(float Left, float Top)
{
    MoveFirst(2, Left, Top, 0, 0);
}

void qzmBox::Move(float Left, float Top, float Width)
{
    MoveFirst(3, Left, Top, Width, 0);
}

void qzmBox::Move(float Left, float Top, float Width, float Height)
{
    MoveFirst(4, Left, Top, Width, Height);
}

void qzmBox::MoveFirst(int count, float Left, float Top, float Width, float Height)
{
    // All at once: the face follows the place and size once, and repaints
    // once when the size changed. A size below zero, or a value that is no
    // number, is refused and nothing moves.
    const auto left = rf::FitBoxGeometry(Left);
    // An argument that was not given gets a valid 0 so that it passes the check below; the box's
    // own value replaces it afterwards.
    const auto top = count > 1 ? rf::FitBoxGeometry(Top) : std::optional<float>(0.0f);
    const auto width = count > 2 ? rf::FitBoxSize(Width) : std::optional<float>(0.0f);
    const auto height = count > 3 ? rf::FitBoxSize(Height) : std::optional<float>(0.0f);
    if (!left || !top || !width || !height)
        throw rf::DispatchError(380, QStringLiteral("Invalid property value"), QStringLiteral("Move"));
    // `was` refers into the document, so everything needed from the old box is read before the new
    // values are written.
    const rf::BoxData &was = doc().Box(m_index);
    float newLeft = *left;
    float newTop = count > 1 ? *top : was.Top;
    float newWidth = count > 2 ? *width : was.Width;
    float newHeight = count > 3 ? *height : was.Height;
    // Within the largest page: across first, beside the height the box had
    // before the move (a move down does not push it to the left), then
    // down, beside the width it now has.
    rf::KeepBoxSideWithinLargestPage(doc(), m_index, true, true, newLeft, newWidth, was.Top, was.Height);
    rf::KeepBoxSideWithinLargestPage(doc(), m_index, false, true, newTop, newHeight, newLeft, newWidth);
    rf::BoxData &b = doc().MutableBox(m_index);
    b.Left = newLeft;
    b.Top = newTop;
    b.Width = newWidth;
    b.Height = newHeight;
    // Left stands for all four values: OnPropertyChanged handles them in one branch, which reads
    // the whole rectangle and redraws the face only if the pixel size changed.
    doc().NotifyBoxChanged(m_index, BoxProp::Left);
}

// 0 brings the box to the front and any other number sends it to the back. The order belongs to
// the page, so a box without one ignores the call.
void qzmBox::ZOrder(int Position)
{
    if (!m_page)
        return;
    if (Position == 0)
        m_page->RaiseBox(this);
    else
        m_page->LowerBox(this);
    update();
}

void qzmBox::Refresh()
{
    update();
}

// The box is no widget and cannot hold the keyboard focus. The page is told which box is meant
// before its widget takes the focus, so that hasFocus is already right when the focus arrives.
void qzmBox::SetFocus()
{
    if (!m_page)
        return;
    m_page->SetFocusBox(this);
    m_page->Widget()->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ property set

namespace {

constexpr auto kDefCaption = "Nuevo cuadro";

} // namespace

// Stores the look, caption, font and small-letter `tag`. Place, size, visibility, hyperlink,
// picture and the named values are not part of this set. The third argument is the default and
// must equal the one in ReadProperties, or an entry absent from the bag would come back as
// something else.
void qzmBox::WriteProperties(rf::PropertyBag &bag) const
{
    const rf::BoxData &b = doc().Box(m_index);
    bag.WriteProperty(QStringLiteral("BackColor"), b.BackColor, qint32(rf::kSysButtonFace));
    bag.WriteProperty(QStringLiteral("ForeColor"), b.ForeColor, qint32(rf::kSysButtonText));
    bag.WriteProperty(QStringLiteral("Alignment"), QVariant::fromValue(b.Alignment), QVariant::fromValue(qint16(0)));
    bag.WriteProperty(QStringLiteral("AutoSize"), b.AutoSize, false);
    bag.WriteProperty(QStringLiteral("BorderStyle"), QVariant::fromValue(b.BorderStyle), QVariant::fromValue(qint16(0)));
    bag.WriteProperty(QStringLiteral("BackStyle"), QVariant::fromValue(b.BackStyle), QVariant::fromValue(qint16(1)));
    bag.WriteProperty(QStringLiteral("Caption"), b.Caption, QString::fromLatin1(kDefCaption));
    bag.WriteProperty(QStringLiteral("Enabled"), b.Enabled, true);
    // The font as a nested set: name, size and the four styles.
    const QFont f = Font();
    // Font() above has brought the surface up to date, so the name and size read from it here are
    // those of the finished face.
    rf::PropertyBag font;
    font.WriteProperty(QStringLiteral("Name"), m_surface->FontName());
    font.WriteProperty(QStringLiteral("Size"), m_surface->FontSize());
    font.WriteProperty(QStringLiteral("Bold"), f.bold());
    font.WriteProperty(QStringLiteral("Italic"), f.italic());
    font.WriteProperty(QStringLiteral("Underline"), f.underline());
    font.WriteProperty(QStringLiteral("Strikethru"), f.strikeOut());
    bag.WriteBag(QStringLiteral("Font"), font);
    // The document's own size, where the nested set holds the size fitted on the surface.
    // ReadProperties takes just the name from the nested set; size and styles come from these
    // separate entries.
    bag.WriteProperty(QStringLiteral("FontSize"), QVariant::fromValue(b.FontSize), QVariant::fromValue(qint16(9)));
    bag.WriteProperty(QStringLiteral("FontBold"), b.FontBold, false);
    bag.WriteProperty(QStringLiteral("FontItalic"), b.FontItalic, false);
    bag.WriteProperty(QStringLiteral("FontUnderline"), b.FontUnderline, false);
    bag.WriteProperty(QStringLiteral("FontStrikethru"), b.FontStrikethru, false);
    bag.WriteProperty(QStringLiteral("Shadow"), b.Shadow, false);
    bag.WriteProperty(QStringLiteral("ShadowPosition"), b.ShadowPosition, qint32(0));
    // This key holds the small-letter `tag` field, not the `Tag` property; ReadProperties maps it
    // back in the same way.
    bag.WriteProperty(QStringLiteral("Tag"), b.tag, QString());
    bag.WriteProperty(QStringLiteral("Margin"), b.Margin, float(60));
    bag.WriteProperty(QStringLiteral("Transparent"), b.TRANSPARENT, false);
    bag.WriteProperty(QStringLiteral("LineColor"), b.LineColor, qint32(0));
    bag.WriteProperty(QStringLiteral("Shape"), QVariant::fromValue(b.Shape), QVariant::fromValue(qint16(0)));
}

// Fills the box in one go: updating is switched off, the fields are written directly, one
// notification lets the box follow, and a single UpdateCtl ends it. Entries the set does not have
// get their defaults, so nothing of the old look remains.
void qzmBox::ReadProperties(const rf::PropertyBag &bag)
{
    rf::Document &d = doc();
    // Comes before the first field is written; otherwise the notification below could draw the
    // face once more than needed.
    d.SetBoxValue(m_index, BoxProp::LetUpdate, false);
    rf::BoxData &b = d.MutableBox(m_index);
    // These readers use the default twice: for an entry that is missing and for one that does not
    // convert to the wanted type.
    auto i32 = [&](const char *k, qint32 def) {
        return rf::ToInt32(bag.ReadProperty(QLatin1String(k), def)).value_or(def);
    };
    auto i16 = [&](const char *k, qint16 def) {
        return rf::ToInt16(bag.ReadProperty(QLatin1String(k), QVariant::fromValue(def))).value_or(def);
    };
    auto bl = [&](const char *k, bool def) {
        return rf::ToBool(bag.ReadProperty(QLatin1String(k), def)).value_or(def);
    };
    auto tx = [&](const char *k, const QString &def) {
        return rf::ToText(bag.ReadProperty(QLatin1String(k), def)).value_or(def);
    };
    b.BackColor = i32("BackColor", rf::kSysButtonFace);
    b.ForeColor = i32("ForeColor", rf::kSysButtonText);
    b.Alignment = i16("Alignment", 0);
    b.AutoSize = bl("AutoSize", false);
    b.BorderStyle = i16("BorderStyle", 0);
    b.BackStyle = i16("BackStyle", 1);
    b.Caption = tx("Caption", QString::fromLatin1(kDefCaption));
    b.Enabled = bl("Enabled", true);
    // The font; missing, it is the container's.
    rf::PropertyBag font;
    if (bag.ReadBag(QStringLiteral("Font"), &font)) {
        // A nested font without a usable name leaves this empty, and ApplyFontToSurface then uses
        // the main window's family.
        b.FontName = rf::ToText(font.ReadProperty(QStringLiteral("Name"))).value_or(QString());
    } else {
        b.FontName = m_host->Window()->font().family();
    }
    b.FontSize = i16("FontSize", 9);
    b.FontBold = bl("FontBold", false);
    b.FontItalic = bl("FontItalic", false);
    b.FontUnderline = bl("FontUnderline", false);
    b.FontStrikethru = bl("FontStrikethru", false);
    b.Shadow = bl("Shadow", false);
    b.ShadowPosition = i32("ShadowPosition", 0);
    b.tag = tx("Tag", QString());
    b.Margin = rf::ToSingle(bag.ReadProperty(QStringLiteral("Margin"), float(60))).value_or(60.0f);
    b.TRANSPARENT = bl("Transparent", false);
    b.LineColor = i32("LineColor", 0);
    b.Shape = i16("Shape", 0);
    d.NotifyBoxReplaced(m_index);  // follows without painting: LetUpdate is off
    // Updating is on after a load, whatever it was before. UpdateCtl has to follow this line, as
    // it is the one redraw of the new values.
    d.SetBoxValue(m_index, BoxProp::LetUpdate, true);
    UpdateCtl();
}

// ------------------------------------------------------- following the model

void qzmBox::OnPropertyChanged(BoxProp prop)
{
    // A case that returns has done all its work. One that breaks has only prepared the surface or
    // the outlines and goes on to the repaint test after the switch.
    switch (prop) {
    case BoxProp::Left:
    case BoxProp::Top:
    case BoxProp::Width:
    case BoxProp::Height: {
        // Moving alone does not repaint; a new size does.
        const QSize before = size();
        // Compares whole pixels, so a change of Width too small to alter the rounded size draws
        // nothing anew.
        SyncGeometry();
        if (size() != before)
            UpdateCtl();
        return;
    }
    case BoxProp::Visible:
        SetShown(doc().Box(m_index).Visible);
        return;
    case BoxProp::ToolTipText:
        // The page shows the tool tip of the box under the pointer.
        return;
    // Starts the mark in the state the document gives. Only the page area is redrawn, since the
    // face itself does not change.
    case BoxProp::Remarked:
        m_rm.visible = doc().Box(m_index).Remarked;
        update();
        return;
    // The text colour belongs with the font cases because ApplyFontToSurface sets it too.
    case BoxProp::ForeColor:
    case BoxProp::FontName:
    case BoxProp::FontSize:
    case BoxProp::FontBold:
    case BoxProp::FontItalic:
    case BoxProp::FontUnderline:
    case BoxProp::FontStrikethru:
        ApplyFontToSurface();
        break;
    case BoxProp::Shape:
        ApplyShapeToOutlines();
        break;
    case BoxProp::BorderStyle:
        // The outline and the handle a repaint shows follow the selection:
        // while the box does not repaint (LetUpdate off) they stay as they
        // are, and the next redraw gives the box a turn (FaceSettled).
        FaceTouched();
        break;
    default:
        break;
    }
    // BoxPropRepaints decides which of the remaining properties touch the face; the surface
    // already has its new font or shape at this point.
    if (rf::BoxPropRepaints(prop))
        UpdateCtl();
}

// Takes over everything from the document, for use when single notifications cannot tell what
// changed.
void qzmBox::RefreshAll()
{
    // Everything may have changed, the page under the box too.
    m_faceInputs.reset();
    m_faceChange = 0;
    FaceTouched();
    const rf::BoxData &b = doc().Box(m_index);
    // Place, font and shape come before UpdateCtl, so that it works with the new values.
    SyncGeometry();
    SetShown(b.Visible);
    m_rm.visible = b.Remarked;
    ApplyFontToSurface();
    ApplyShapeToOutlines();
    UpdateCtl();
    // SyncGeometry asks for a redraw only when the rectangle changed; this one covers a box that
    // stayed where it was.
    update();
}

// Turns the document's twips into the pixel rectangle used for painting and hit tests. Nothing is
// written back, so the rounding does not creep into the stored values.
void qzmBox::SyncGeometry()
{
    const rf::BoxData &b = doc().Box(m_index);
    const int px = rf::kTwipsPerPixel;
    // Each value is rounded by itself. At 15 twips to the pixel, Left 900 and Width 1500 give 60
    // and 100. A negative size becomes 0, which makes the rectangle empty, and update() and
    // repaint() then do nothing.
    const QRect want(rf::CInt(b.Left / px), rf::CInt(b.Top / px), std::max(0, int(rf::CInt(b.Width / px))),
                     std::max(0, int(rf::CInt(b.Height / px))));
    if (want != m_geometry) {
        // The page shows what lay under the old place and the face at the new.
        update();
        m_geometry = want;
        update();
        if (m_page)
            m_page->BoxPlaced(this, m_index);
    }
    // Runs even when the rectangle is unchanged.
    EnsureSurface();
}

// Puts the document's size back on the surface, in place of any size fitted to the caption
// earlier. An empty name means the main window's font.
void qzmBox::ApplyFontToSurface()
{
    const rf::BoxData &b = doc().Box(m_index);
    m_surface->setFontName(b.FontName.isEmpty() ? m_host->Window()->font().family() : b.FontName);
    m_surface->setFontSize(float(b.FontSize));
    m_surface->setFontBold(b.FontBold);
    m_surface->setFontItalic(b.FontItalic);
    m_surface->setFontUnderline(b.FontUnderline);
    m_surface->setFontStrikethru(b.FontStrikethru);
    m_surface->setForeColor(b.ForeColor);
}

void qzmBox::ApplyShapeToOutlines()
{
    // Only shape 2 is outlined as an ellipse; every other value gets the rounded rectangle. The
    // selection and the mark share one form.
    m_sel.forma = doc().Box(m_index).Shape == 2 ? Forma::Ellipse : Forma::RoundedRectangle;
    m_rm.forma = m_sel.forma;
}

// -------------------------------------------------------------- decorations

void qzmBox::VisibleDraggers(bool vdValue)
{
    // Only handle 4 is switched, on or off. Handles shown by SetVisibleDragger are not hidden
    // here.
    m_dragger[4].visible = vdValue;
    // The handle as a repaint shows it or not (FaceSettled).
    FaceTouched();
    update();
}

// Shows one of the handles 0 to 7 and never hides one; other numbers are ignored.
void qzmBox::SetVisibleDragger(qint16 svdIndex)
{
    if (svdIndex < 0 || svdIndex > 7)
        return;
    m_dragger[size_t(svdIndex)].visible = true;
    FaceTouched();
    update();
}

// Marked, the selection shape is filled and inverted without a border. Unmarking hides it and also
// restores the plain border style, so that it is ready if shown again.
void qzmBox::Mark(bool bValue)
{
    if (bValue) {
        m_sel.border = false;
        m_sel.filled = true;
        m_sel.invert = true;
        m_sel.visible = true;
    } else {
        m_sel.border = true;
        m_sel.filled = false;
        m_sel.invert = false;
        m_sel.visible = false;
    }
    // The outline as a repaint shows it or not (FaceSettled).
    FaceTouched();
    // Shown at once, without running other pending events.
    repaint();
}

// Flips just the drawn mark, as for blinking; the document's Remarked stays true. A box that is
// not remarked is left alone, so its mark cannot appear by this route.
void qzmBox::ToogleRm()
{
    if (!doc().Box(m_index).Remarked)
        return;
    m_rm.visible = !m_rm.visible;
    update();
}

// ------------------------------------------------------------- on the page

bool qzmBox::isVisible() const
{
    // The box's own flag is not enough: without a page, or on a hidden page widget, the box counts
    // as not visible.
    return m_visible && m_page && m_page->Widget()->isVisible();
}

// Calls UpdateBoxArea itself because update() skips a hidden box: when hiding, m_visible is
// already false and the old picture would stay on the page.
void qzmBox::SetShown(bool v)
{
    if (v == m_visible)
        return;
    m_visible = v;
    if (m_page)
        m_page->BoxPlaced(this, m_index);
    // The page shows the face, or what lies under it.
    if (m_page)
        m_page->UpdateBoxArea(m_geometry);
}

bool qzmBox::hasFocus() const
{
    // Both are needed, since the page remembers its focus box even while its widget has no
    // keyboard focus.
    return m_page && m_page->Widget()->hasFocus() && m_page->FocusBox() == this;
}

// Only asks the page to redraw the area later; a hidden or empty box, or one without a page, asks
// for nothing.
void qzmBox::update()
{
    if (m_page && m_visible && !m_geometry.isEmpty())
        m_page->UpdateBoxArea(m_geometry);
}

// Unlike update(), paints before it returns; Mark depends on that.
void qzmBox::repaint()
{
    if (m_page && m_visible && !m_geometry.isEmpty())
        m_page->Widget()->repaint(m_geometry);
}

// ------------------------------------------------------------------- input

void qzmBox::HandleMousePress(const QMouseEvent &event, const QPointF &local)
{
    // Set before the signal, so that nothing of the box is touched after a handler has run.
    m_pressed = true;
    emit mouseDown(rf::ButtonBitsOf(event.button()), rf::ShiftBitsOf(event.modifiers()),
                   float(local.x() * rf::kTwipsPerPixel), float(local.y() * rf::kTwipsPerPixel));
}

void qzmBox::HandleMouseMove(const QMouseEvent &event, const QPointF &local)
{
    // buttons() gives all buttons held during the move, where press and release pass the one that
    // changed. Positions are relative to the box and go out in twips.
    emit mouseMove(rf::ButtonBitsOf(event.buttons()), rf::ShiftBitsOf(event.modifiers()),
                   float(local.x() * rf::kTwipsPerPixel), float(local.y() * rf::kTwipsPerPixel));
}

// MouseUp goes out first and Click second, and Click only when the press began on this box and the
// release is inside it. Dragging off the box and letting go gives MouseUp alone.
void qzmBox::HandleMouseRelease(const QMouseEvent &event, const QPointF &local)
{
    // Copied and cleared before the signal, because a handler may delete the box or start another
    // press.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // A handler may remove this box (a document opened, boxes deleted):
    // nothing of it is touched afterwards.
    const QPointer<qzmBox> self(this);
    emit MouseUp(rf::ButtonBitsOf(event.button()), rf::ShiftBitsOf(event.modifiers()),
                 float(local.x() * rf::kTwipsPerPixel), float(local.y() * rf::kTwipsPerPixel));
    if (self && wasPressed && rect().contains(local.toPoint()))
        emit Click();
}

void qzmBox::HandleMouseDoubleClick(const QMouseEvent &event, const QPointF &local)
{
    Q_UNUSED(event);
    Q_UNUSED(local);
    // A double click takes the place of the second press, so the release that follows it still
    // counts as a Click.
    m_pressed = true;
    emit dblClick();
}

// KeyDown goes out for every key, then KeyPress for keys that yield a character. The handler of
// the first may delete the box, hence the guarded pointer between them.
void qzmBox::HandleKeyPress(const QKeyEvent &event)
{
    const QPointer<qzmBox> self(this);
    emit KeyDown(rf::KeyCodeOf(event.key()), rf::ShiftBitsOf(event.modifiers()));
    if (!self)
        return;
    // Only the first character counts, and only below 256: "ñ" (241) is sent on, "€" (8364) is
    // not. Keys without text, such as the arrows, end with KeyDown.
    const QString t = event.text();
    if (!t.isEmpty() && t.at(0).unicode() < 256)
        emit KeyPress(int(t.at(0).unicode()));
}

void qzmBox::HandleKeyRelease(const QKeyEvent &event)
{
    emit KeyUp(rf::KeyCodeOf(event.key()), rf::ShiftBitsOf(event.modifiers()));
}
