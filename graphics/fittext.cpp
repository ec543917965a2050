#include "graphics/fittext.h"

#include "model/document.h"
#include "graphics/cont.h"
#include "graphics/surface.h"

#include <QHash>

#include <exception>
#include <typeinfo>
#include <vector>

namespace rf {

namespace modTextFit {

namespace {

// Leading and trailing spaces (only spaces) removed.
QString TrimSpaces(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace

int32_t CountString(const QString &text, const QString &find)
{
    if (find.isEmpty())
        return 0;
    int32_t count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        ++count;
        from = at + 1;
    }
    return count;
}

int32_t MapTextAlign(int32_t alignment)
{
    switch (alignment) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

double EstimateHeight(clsSurface &Disp, const QString &text, double aw, int32_t n)
{
    return (double(Disp.TextWidth(text)) / aw + double(n)) * double(Disp.TextHeight(QStringLiteral(" ")));
}

int SearchSize(clsSurface &Disp, const QString &text, double aw, double ah, int32_t n)
{
    int best = 0;
    for (int s = kMinFitSize;; ++s) {
        Disp.setFontSize(float(s));
        const double e = EstimateHeight(Disp, text, aw, n);
        if (!(e < ah))
            break;
        best = s;
        if (best >= kMaxFitSize)
            break;
    }
    return best;
}

QStringList WrapText(clsSurface &Disp, const QString &text, double aw)
{
    struct Line
    {
        QString text;
        bool breakPoint = false;
    };
    enum class Action { None, NewLine, Overflow, BreakAfter };

    std::vector<Line> lines(1);
    QString word;  // pending word
    const qsizetype len = text.size();
    qsizetype j = 0;
    while (j < len) {
        const QChar ch = text.at(j);
        QString c(ch);
        Action act = Action::None;
        const Line &line = lines.back();
        if (ch == QLatin1Char(' ')) {
            act = Action::BreakAfter;
        } else if (ch == QLatin1Char('-')) {
            act = double(Disp.TextWidth(line.text + word + QLatin1Char('-'))) > aw ? Action::Overflow
                                                                                : Action::BreakAfter;
        } else if (ch == QLatin1Char('\n')) {
            c.clear();
            act = Action::NewLine;
        } else if (ch == QLatin1Char('\r')) {
            if (j + 1 < len && text.at(j + 1) == QLatin1Char('\n'))
                ++j;
            c.clear();
            act = Action::NewLine;
        } else if (double(Disp.TextWidth(line.text + word + c)) > aw) {
            act = Action::Overflow;
        } else {
            word += c;
        }
        ++j;
        if (act == Action::None)
            continue;  // the rest of the word, or the end of the text

        Line &cur = lines.back();
        switch (act) {
        case Action::NewLine:
            cur.text += word;
            word.clear();
            lines.emplace_back();
            break;
        case Action::Overflow:
            if (cur.breakPoint) {
                // The word moves on whole to a new line.
                cur.text = TrimSpaces(cur.text);
                word += c;
            } else {
                // One word wider than the area: cut it here.
                cur.text = word;
                word = c;
            }
            lines.emplace_back();
            break;
        case Action::BreakAfter:
            cur.breakPoint = true;
            cur.text += word + c;
            word.clear();
            break;
        case Action::None:
            break;
        }
    }
    lines.back().text += word;

    QStringList out;
    out.reserve(qsizetype(lines.size()));
    for (const Line &l : lines)
        out << l.text;
    return out;
}

FitLayout ExactFit(clsSurface &Disp, const QString &text, double aw, double ah, int startSize)
{
    FitLayout r;
    for (int size = startSize;; --size) {
        if (size < 1)
            return r;
        Disp.setFontSize(float(size));
        QStringList lines = WrapText(Disp, text, aw);
        if (double(lines.size()) * double(Disp.TextHeight(QStringLiteral("X"))) > ah)
            continue;
        r.ok = true;
        r.size = size;
        r.lines = std::move(lines);
        return r;
    }
}

namespace {

// A layout as the page surface measured it: everything its measures depend
// on (the surface's font and resolution, the text, the area, the line
// count of the estimate and the start size).
struct LayoutKey
{
    QByteArray measure;
    QString text;
    float aw = 0;
    float ah = 0;
    int32_t n = 0;
    int fontSize = 0;
    bool operator==(const LayoutKey &) const = default;
};

size_t qHash(const LayoutKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.measure, k.text, k.aw, k.ah, k.n, k.fontSize);
}

struct KeptLayout
{
    FitLayout layout;
    float sizeAfter = 0;  // the surface's font size the layout left
};

// The layouts made on page surfaces in this thread: a box's face, each
// export and each redraw lay out the same captions again. Emptied when it
// grows very large.
using KeptLayouts = QHash<LayoutKey, KeptLayout>;
constexpr qsizetype kKeptLayouts = 100000;

KeptLayouts &Layouts()
{
    thread_local KeptLayouts layouts;
    return layouts;
}

} // namespace

FitLayout LayoutText(clsSurface &Disp, const QString &text, float margin, float width, float height,
                     int fontSize, const FitOptions &options)
{
    if (text.isEmpty() && options.emptyFails)
        return {};
    if (2 * margin > width || 2 * margin > height)
        return {};
    const float aw = width - 2 * margin;
    const float ah = height - 2 * margin;
    const int32_t n = options.countLineBreaks ? CountString(text, QStringLiteral("\r\n")) : 0;
    // Measures on a page surface depend only on the key: the same key lays
    // out the same lines at the same size and leaves the same font size.
    LayoutKey key;
    if (typeid(Disp) == typeid(clsCont))
        key = {static_cast<const clsCont &>(Disp).TextMeasureKey(), text, aw, ah, n, fontSize};
    if (!key.measure.isEmpty()) {
        const KeptLayouts &kept = Layouts();
        if (const auto it = kept.constFind(key); it != kept.constEnd()) {
            Disp.setFontSize(it->sizeAfter);
            return it->layout;
        }
    }
    FitLayout r;
    // With a start size given, the search only decides whether the smallest
    // size passes the estimate; the search would stop there when it fails,
    // and the exact fit sets its own sizes when it passes.
    int best = 0;
    if (fontSize == -1) {
        best = SearchSize(Disp, text, aw, ah, n);
    } else {
        Disp.setFontSize(float(kMinFitSize));
        if (EstimateHeight(Disp, text, aw, n) < ah)
            best = kMinFitSize;
    }
    if (best != 0)
        r = ExactFit(Disp, text, aw, ah, fontSize == -1 ? best : fontSize);
    if (!key.measure.isEmpty()) {
        KeptLayouts &kept = Layouts();
        if (kept.size() >= kKeptLayouts)
            kept.clear();
        kept.insert(key, {r, Disp.FontSize()});
    }
    return r;
}

void PlaceLines(clsSurface &Disp, const QStringList &lines, int32_t alignment, float x, float y,
                float margin, double aw)
{
    Disp.setCurrentY(y + margin);
    for (const QString &raw : lines) {
        const QString line = TrimSpaces(raw);
        double offset = 0;
        if (alignment == 1)
            offset = (aw - double(Disp.TextWidth(line))) / 2;
        else if (alignment == 2)
            offset = aw - double(Disp.TextWidth(line));
        Disp.setCurrentX(float(double(x) + double(margin) + offset));
        Disp.DPrint(line);
    }
}

bool FitText(clsSurface &Disp, const QString &text, int32_t alignment, float x, float y, float margin,
             float width, float height, int fontSize)
{
    try {
        if (text.isEmpty())
            return false;
        Disp.setFontTransparent(true);
        const FitLayout lay = LayoutText(Disp, text, margin, width, height, fontSize);
        if (!lay.ok)
            return false;
        PlaceLines(Disp, lay.lines, alignment, x, y, margin, width - 2 * margin);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace modTextFit

namespace modAdvSh {

ShapeTextRect GetShapeTextRect(int shape, float W, float H, float R)
{
    switch (shape) {
    case 0:
        return {0, 0, W, H};
    case 1:
        return {R / 2, R / 2, W - R, H - R};
    case 2:
    case 3:
        return {W / 4, H / 4, W / 2, H / 2};
    default:
        return {};
    }
}

ShapeTextRect GetShapeTextRect(const Document &doc, int index)
{
    const BoxData &b = doc.Box(index);
    return GetShapeTextRect(b.Shape, b.Width, b.Height, doc.RadioRRR);
}

double QuarterPi()
{
    return 3.141592 / 4;
}

} // namespace modAdvSh

} // namespace rf
