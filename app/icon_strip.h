#pragma once
// The icon strip `icn`: 16-pixel cells drawn by the program itself. Menu
// items show the cell of their Tag; the tool bar and the bars take theirs
// from the named cells below. No widgets needed.
#include <QIcon>
#include <QImage>

namespace rf::IconStrip {

inline constexpr int kCell = 16;
inline constexpr int kCount = 80;

// Cells used beyond the menu icons (1..53).
enum Extra : int {
    kAlignTop = 54,      // align vertically (left edges)
    kAlignLeftEdge,      // align horizontally (top edges)
    kEqualHeight,
    kEqualWidth,
    kToFront,
    kToBack,
    kMore,
    kBrighter,
    kDarker,
    kScale,
    kCentreV,
    kCentreH,
    kSpreadV,
    kSpreadH,
    kMirrorL,
    kMirrorR,
    kBold,
    kItalic,
    kUnderline,
    kSolid,
    kTransparent,
    kMarginMore,
    kMarginLess,
    kSeparator,
    kLink,
    kShadow,
};

// The whole strip: kCount cells in one row; cell 0 is empty.
const QImage &Strip();
// The menu icon strip of the main window's `icn`: cells 0 to 53 of the strip
// on the transparent colour magenta, 864 x 16 pixels, 24 bits a pixel.
inline constexpr int kMenuCells = 54;
inline constexpr QRgb kMask = 0xFFFF00FF;
QImage MenuStrip();
// One cell as a picture; an empty picture for a number outside the strip.
QImage Cell(int index);
QIcon Icon(int index);

} // namespace rf::IconStrip
