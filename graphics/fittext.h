#pragma once
// Fitting of box captions: a caption is never drawn at a fixed size; it is
// fitted into the text area of its box's shape (font size search, exact fit,
// word wrap, line placement) and printed on a drawing surface.
//
// All positions and sizes are twips of the surface; font sizes are whole
// points. The font name, the four font styles and the text colour are set on
// the surface by the caller; FitText sets FontTransparent, FontSize,
// CurrentX and CurrentY and prints with DPrint.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace rf {

class clsSurface;
class Document;

namespace modTextFit {

// Largest size the size search tries.
constexpr int kMaxFitSize = 288;
// First size of the size search.
constexpr int kMinFitSize = 6;

// How a caller lays out: the flattening and printing use the defaults; a
// box laying out its own face counts no line breaks in the estimate.
struct FitOptions
{
    // Adds the number of CR LF pairs to the estimate's line count.
    bool countLineBreaks = true;
    // An empty caption fails at once (otherwise it lays out as one empty line).
    bool emptyFails = true;
};

// The result of a layout.
struct FitLayout
{
    bool ok = false;
    int size = 0;           // font size of the lines
    QStringList lines;      // wrapped lines, not yet trimmed
};

// Number of occurrences of `find` in `text`: each search starts one position
// after the start of the last match, so overlapping matches count. Exact
// comparison. An empty `find` counts 0.
int32_t CountString(const QString &text, const QString &find);

// Placement code of a box Alignment: 1 (right) gives 2, 2 (centre) gives 1,
// every other value 0 (left).
int32_t MapTextAlign(int32_t alignment);

// The estimate of one size, at the surface's current font size:
// (TextWidth(text) / aw + n) * TextHeight(" ").
double EstimateHeight(clsSurface &Disp, const QString &text, double aw, int32_t n);

// Size search: for s = 6, 7, ... sets FontSize s and keeps s while the
// estimate is below ah; stops at the first failing size or once 288 passed.
// Returns the best size, 0 when size 6 already fails. `n` is the line-break
// count added to the estimate.
int SearchSize(clsSurface &Disp, const QString &text, double aw, double ah, int32_t n);

// Word wrap of `text` into lines no wider than aw, measured with the
// surface's TextWidth at its current font size: breaks after spaces and
// hyphens that fit, at CR LF, lone CR and lone LF; a word wider than the area
// is cut at the first character that does not fit. Lines keep their spaces.
QStringList WrapText(clsSurface &Disp, const QString &text, double aw);

// Exact fit: from `startSize` down, one point at a time, sets FontSize and
// wraps until the lines times TextHeight("X") are not above ah. Returns the
// size and the lines, or ok false when the size would fall below 1 point.
FitLayout ExactFit(clsSurface &Disp, const QString &text, double aw, double ah, int startSize);

// Size search, start size (the best size for fontSize -1, else fontSize)
// and exact fit, without printing. With a start size given, the search
// only tries 6 points: whether it passes is all the fit takes from it.
// ok false for an empty text (unless the options allow it), margins larger
// than the area, no size passing the estimate at 6 points, or the size
// falling below 1 point.
FitLayout LayoutText(clsSurface &Disp, const QString &text, float margin, float width, float height,
                     int fontSize, const FitOptions &options = FitOptions());

// Prints laid-out lines: CurrentY = y + margin once; each line trimmed of
// spaces and printed at CurrentX = x + margin + offset (0 for code 0,
// (aw - TextWidth(line)) / 2 for code 1, aw - TextWidth(line) for code 2).
void PlaceLines(clsSurface &Disp, const QStringList &lines, int32_t alignment, float x, float y,
                float margin, double aw);

// Fits, wraps and prints one caption inside the area (x, y, width, height)
// with `margin` on every side; `alignment` is a MapTextAlign code and
// `fontSize` -1 chooses the size, any other value is the start size.
// Returns true when printed. Never raises: every failure, a surface error
// included, gives false. The surface keeps the last size tried.
bool FitText(clsSurface &Disp, const QString &text, int32_t alignment, float x, float y, float margin,
             float width, float height, int fontSize);

} // namespace modTextFit

namespace modAdvSh {

// Text area of a box, relative to the box: x, y, width, height.
struct ShapeTextRect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const ShapeTextRect &) const = default;
};

// By shape, W and H the box's size in twips and R the corner radius
// (RadioRRR, taken as it is): 0 (0, 0, W, H); 1 (R/2, R/2, W-R, H-R);
// 2 and 3 (W/4, H/4, W/2, H/2); any other shape all 0.
ShapeTextRect GetShapeTextRect(int shape, float W, float H, float R);

// The same for box `index` of the document; raises std::out_of_range when
// the index names no box.
ShapeTextRect GetShapeTextRect(const Document &doc, int index);

// 3.141592 / 4 in double precision (0.785398).
double QuarterPi();

} // namespace modAdvSh

} // namespace rf
