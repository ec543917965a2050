#pragma once
// One box of the diagram: its stored properties, its window members and its
// extra named values, and the table of its property names.
//
// Units: positions and sizes in twips on the page. Colours are 32-bit values,
// RGB with red in the low byte, or a system colour number with the high bit
// set (hence signed 32-bit: &H8000000F is negative).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace rf {

// System colour numbers used by a box's defaults.
inline constexpr qint32 kSysButtonFace = qint32(0x8000000Fu);  // &H8000000F
inline constexpr qint32 kSysButtonText = qint32(0x80000012u);  // &H80000012

// Farthest a box's position or size (and its margin) reaches, in twips,
// either way: some 400 times the largest page. Values from a document or a
// plug-in beyond it are taken as this limit, so that the drawing's whole
// pixels, their sums and their scaling for a printer stay far inside the
// integers they are worked out in.
inline constexpr float kMaxBoxTwips = 1.0e8f;
// `v` limited to -kMaxBoxTwips .. kMaxBoxTwips; nothing for NaN or an
// infinity, which is no position or size (the value is refused).
std::optional<float> FitBoxGeometry(double v);
// A box's width or height: as FitBoxGeometry, and nothing for a size below
// zero, which a box cannot have (the value is refused: the box keeps the
// size it has).
std::optional<float> FitBoxSize(double v);

// Every property of a box, in the box's declaration order, followed by the
// window members that the rest of the program reads or writes on a box.
enum class BoxProp {
    BackColor,
    Shape,
    LineColor,
    TRANSPARENT,
    ForeColor,
    Alignment,
    Margin,
    tag,  // the box's own "Tag" property (read by nothing)
    AutoSize,
    BorderStyle,
    BackStyle,
    Caption,
    Enabled,
    FontName,  // the name of `Font`
    FontSize,
    FontBold,
    FontItalic,
    FontUnderline,
    FontStrikethru,
    Shadow,
    ShadowPosition,
    Hyperlink,
    LinkType,
    Properties,  // the extra named values (`Storage`)
    UsePicture,
    PicArray,
    PictureName,
    Remarked,
    // window members
    Left,
    Top,
    Width,
    Height,
    Visible,
    Tag,  // the window's standard Tag text, the one the program uses
    ToolTipText,
    LetUpdate,
};

// True when assigning the property repaints the box at once (`UpdateCtl`).
bool BoxPropRepaints(BoxProp p);
// True for the properties a box record carries (the selection, the line
// colour, the shadow flags, the remark mark, the box's own tag property and
// LetUpdate are not carried).
bool BoxPropInRecord(BoxProp p);
// The property's name as plug-ins and the box's by-name face know it.
QString BoxPropName(BoxProp p);
// Case-insensitive lookup of a property by its name; nullopt when unknown.
std::optional<BoxProp> BoxPropFromName(const QString &name);

// One extra named value of a box (`cStorageItem`).
struct StorageItem {
    QString sKey;
    QVariant sContent;

    bool operator==(const StorageItem &) const = default;
};
// Index of the extra value named `key` in `items`, without regard to case;
// -1 when there is none.
int StorageIndex(const QList<StorageItem> &items, const QString &key);

// Every stored property of one box. A default-constructed BoxData holds the
// values a box takes when a key of its property set is missing
// (`InitProperties`); DesignBox0() gives box 0 as the window is designed.
struct BoxData {
    // Stored in the box's property set.
    qint32 BackColor = kSysButtonFace;
    qint16 Shape = 0;  // 0 rectangle, 1 rounded, 2 ellipse, 3 rhombus
    qint32 LineColor = 0;
    bool TRANSPARENT = false;
    qint32 ForeColor = kSysButtonText;
    qint16 Alignment = 0;  // 0 left, 1 right, 2 centre, 3 justified
    float Margin = 60;     // twips
    QString tag;           // the box's own "Tag" property
    bool AutoSize = false;
    qint16 BorderStyle = 0;  // 1 = selected
    qint16 BackStyle = 1;
    QString Caption = QStringLiteral("Nuevo cuadro");
    bool Enabled = true;
    QString FontName;  // `Font` name; empty means the container's font
    qint16 FontSize = 9;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    bool Shadow = false;
    qint32 ShadowPosition = 0;

    // Not stored in the property set.
    QString Hyperlink;
    qint16 LinkType = 0;  // 0 explorer, 1 document, 2 run
    QList<StorageItem> Storage;  // extra named values, see `Properties`
    bool UsePicture = false;
    QByteArray PicArray;  // raw bytes of the picture file
    QString PictureName;
    bool Remarked = false;

    // Window members.
    float Left = 0;  // twips on the page
    float Top = 0;
    float Width = 0;
    float Height = 0;
    bool Visible = true;
    QString Tag;  // window Tag: the text the program reads and writes
    QString ToolTipText;
    bool LetUpdate = true;  // false: the box's face does not repaint

    // Box 0 as designed into the main window: white, Arial 9, margin 0,
    // rounded rectangle, at 120,120 twips, 1575 x 615 twips.
    static BoxData DesignBox0();

    // Copies the properties the box keeps in its property set (what a new
    // box takes over from box 0) and its window size.
    void CopyStoredFrom(const BoxData &src);

    // Extra named values, looked up without regard to case.
    // SetProperty fails (false) when the key already exists.
    bool SetProperty(const QString &sKey, const QVariant &sProperty);
    // Invalid QVariant when the key is missing.
    QVariant GetProperty(const QString &sKey) const;
    // Fails (false) when the key is missing.
    bool RemoveProperty(const QString &sKey);
    bool PropertyExists(const QString &sKey) const;

    bool operator==(const BoxData &) const = default;
};

}  // namespace rf
