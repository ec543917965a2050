/*
 * Answers questions about box properties from one table that ties each BoxProp to its name and
 * repaint flag, limits incoming geometry, and implements BoxData's copying and extra values.
 * Lookups by property go through Info, while BoxPropFromName scans the same rows by text, so row
 * order decides between names that differ only in case. Which properties a record carries is kept
 * apart from the table, in a switch. The extra-value methods all find their entry through
 * StorageIndex and so share its case-insensitive matching.
 */
#include "model/box_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace rf {

namespace {

struct PropInfo {
    BoxProp prop;
    const char *name;
    bool repaints;
};

// Declaration order of the box, then the window members.
constexpr std::array<PropInfo, 36> kProps = {{
    {BoxProp::BackColor, "BackColor", true},
    {BoxProp::Shape, "Shape", true},
    {BoxProp::LineColor, "LineColor", false},
    {BoxProp::TRANSPARENT, "TRANSPARENT", true},
    {BoxProp::ForeColor, "ForeColor", true},
    {BoxProp::Alignment, "Alignment", true},
    {BoxProp::Margin, "Margin", true},
    {BoxProp::tag, "tag", true},
    {BoxProp::AutoSize, "AutoSize", true},
    {BoxProp::BorderStyle, "BorderStyle", true},
    {BoxProp::BackStyle, "BackStyle", true},
    {BoxProp::Caption, "Caption", true},
    {BoxProp::Enabled, "Enabled", true},
    {BoxProp::FontName, "FontName", true},
    {BoxProp::FontSize, "FontSize", true},
    {BoxProp::FontBold, "FontBold", true},
    {BoxProp::FontItalic, "FontItalic", true},
    {BoxProp::FontUnderline, "FontUnderline", true},
    {BoxProp::FontStrikethru, "FontStrikethru", true},
    {BoxProp::Shadow, "Shadow", true},
    {BoxProp::ShadowPosition, "ShadowPosition", true},
    {BoxProp::Hyperlink, "Hyperlink", false},
    {BoxProp::LinkType, "LinkType", false},
    {BoxProp::Properties, "Properties", false},
    {BoxProp::UsePicture, "UsePicture", false},
    {BoxProp::PicArray, "PicArray", false},
    {BoxProp::PictureName, "PictureName", false},
    {BoxProp::Remarked, "Remarked", false},
    {BoxProp::Left, "Left", false},
    {BoxProp::Top, "Top", false},
    {BoxProp::Width, "Width", true},  // a resized box window repaints
    {BoxProp::Height, "Height", true},
    {BoxProp::Visible, "Visible", false},
    {BoxProp::Tag, "Tag", false},
    {BoxProp::ToolTipText, "ToolTipText", false},
    {BoxProp::LetUpdate, "LetUpdate", false},
}};

// Every BoxProp needs a row in kProps: one without it compiles, but throws here as soon as its
// name or repaint flag is asked for.
const PropInfo &Info(BoxProp p)
{
    for (const auto &i : kProps)
        if (i.prop == p) return i;
    throw std::logic_error("unknown box property");
}

}  // namespace

// The first match wins, so with keys "Color" and "Size", "SIZE" gives 1.
int StorageIndex(const QList<StorageItem> &items, const QString &key)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].sKey.compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool BoxPropRepaints(BoxProp p) { return Info(p).repaints; }

bool BoxPropInRecord(BoxProp p)
{
    // Only the exclusions are listed, so a property added to the enum counts as carried unless it
    // gets a case here.
    switch (p) {
    case BoxProp::LineColor:
    case BoxProp::tag:
    case BoxProp::BorderStyle:
    case BoxProp::Shadow:
    case BoxProp::ShadowPosition:
    case BoxProp::Remarked:
    case BoxProp::LetUpdate:
        return false;
    default:
        return true;
    }
}

QString BoxPropName(BoxProp p) { return QString::fromLatin1(Info(p).name); }

std::optional<BoxProp> BoxPropFromName(const QString &name)
{
    // The name as it is written wins ("tag" is the box's own property, "Tag"
    // the window's); otherwise letter case does not matter and the box's own
    // members, which come first, win.
    for (const auto &i : kProps)
        if (name == QLatin1String(i.name)) return i.prop;
    // "TAG" matches no row exactly and reaches this pass, where the earlier "tag" row wins over
    // "Tag".
    for (const auto &i : kProps)
        if (name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) return i.prop;
    return std::nullopt;
}

std::optional<float> FitBoxGeometry(double v)
{
    // NaN has to be stopped here, because clamp would hand it through unchanged.
    if (!std::isfinite(v))
        return std::nullopt;
    // Clamping happens in double, before the narrowing, so 2.5e8 becomes 1.0e8 and a huge double
    // cannot overflow the float.
    return float(std::clamp(v, -double(kMaxBoxTwips), double(kMaxBoxTwips)));
}

std::optional<float> FitBoxSize(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // negatives. Positive infinity passes and is refused by FitBoxGeometry.
    if (!(v >= 0))
        return std::nullopt;
    // -0 is 0.
    return v == 0 ? 0.0f : FitBoxGeometry(v);
}

// ---------------------------------------------------------------- BoxData

BoxData BoxData::DesignBox0()
{
    // Fields not assigned below keep their default initialisers, such as the caption and the text
    // colour.
    BoxData b;
    b.BackColor = 16777215;
    b.FontName = QStringLiteral("Arial");
    b.FontSize = 9;
    b.Margin = 0;
    b.Shape = 1;
    b.Left = 120;
    b.Top = 120;
    b.Width = 1575;
    b.Height = 615;
    return b;
}

// Position, visibility, window Tag, hyperlink, picture and Storage keep the target's own values. A
// new stored field must be added by hand here, whereas the defaulted operator== picks it up by
// itself.
void BoxData::CopyStoredFrom(const BoxData &s)
{
    BackColor = s.BackColor;
    ForeColor = s.ForeColor;
    Alignment = s.Alignment;
    AutoSize = s.AutoSize;
    BorderStyle = s.BorderStyle;
    BackStyle = s.BackStyle;
    Caption = s.Caption;
    Enabled = s.Enabled;
    FontName = s.FontName;
    FontSize = s.FontSize;
    FontBold = s.FontBold;
    FontItalic = s.FontItalic;
    FontUnderline = s.FontUnderline;
    FontStrikethru = s.FontStrikethru;
    Shadow = s.Shadow;
    ShadowPosition = s.ShadowPosition;
    tag = s.tag;
    Margin = s.Margin;
    TRANSPARENT = s.TRANSPARENT;
    LineColor = s.LineColor;
    Shape = s.Shape;
    Width = s.Width;
    Height = s.Height;
}

// An existing value is never overwritten: to change it, remove the key and set it again. That
// moves the entry to the end, and operator== on BoxData is sensitive to the order of Storage.
bool BoxData::SetProperty(const QString &sKey, const QVariant &sProperty)
{
    if (StorageIndex(Storage, sKey) >= 0) return false;
    Storage.append(StorageItem{sKey, sProperty});
    return true;
}

// A stored invalid QVariant looks the same as a missing key; PropertyExists tells them apart.
QVariant BoxData::GetProperty(const QString &sKey) const
{
    const int i = StorageIndex(Storage, sKey);
    return i < 0 ? QVariant() : Storage[i].sContent;
}

bool BoxData::RemoveProperty(const QString &sKey)
{
    const int i = StorageIndex(Storage, sKey);
    if (i < 0) return false;
    // Later entries move down by one, so indices obtained before this no longer hold.
    Storage.removeAt(i);
    return true;
}

bool BoxData::PropertyExists(const QString &sKey) const { return StorageIndex(Storage, sKey) >= 0; }

}  // namespace rf
