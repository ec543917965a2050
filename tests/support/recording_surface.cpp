/*
 * Turns each drawing call and property write into a SurfaceCall and keeps just enough state for
 * later reads to answer as a surface would. A member first checks whether it may run, then
 * records, then changes state, so a call that throws leaves neither a record nor a change.
 * Property reads are not recorded, and measurements only on request. Position, font size and the
 * fake metric are shared between members: a line or a print moves the position that CurrentX and
 * CurrentY give back.
 */
#include "tests/support/recording_surface.h"

#include <algorithm>

namespace rf::test {

QString SurfaceCall::ToString() const
{
    // value(0) gives an empty string when there is no argument, where indexing would be out of
    // range.
    if (isProperty)
        return name + QStringLiteral(" = ") + args.value(0);
    return name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

RecordingSurface::RecordingSurface(const QString &className) : m_className(className) {}

RecordingSurface::~RecordingSurface() = default;

QStringList RecordingSurface::CallStrings() const
{
    QStringList out;
    for (const SurfaceCall &c : m_calls)
        out << c.ToString();
    return out;
}

QStringList RecordingSurface::CallStrings(const QString &name) const
{
    QStringList out;
    for (const SurfaceCall &c : m_calls)
        if (c.name == name)
            out << c.ToString();
    return out;
}

QString RecordingSurface::Num(double v)
{
    // Negative zero compares equal to 0, so this assignment replaces it with positive zero and
    // both print as "0".
    if (v == 0)
        v = 0;  // no "-0"
    // Seven digits hide the noise of a float widened to double: 0.1f prints as "0.1". Large values
    // turn to exponent form, 12345678 giving "1.234568e+07".
    return QString::number(v, 'g', 7);
}

QString RecordingSurface::Color(int32_t c)
{
    // The unsigned cast keeps a minus sign out of the text: -1 prints as &HFFFFFFFF. There is no
    // zero padding, so 255 is &HFF.
    return QStringLiteral("&H") + QString::number(uint32_t(c), 16).toUpper();
}

QString RecordingSurface::Text(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void RecordingSurface::Record(const QString &name, const QStringList &args, bool isProperty)
{
    m_calls.push_back(SurfaceCall{name, args, isProperty});
}

// Throws when `name` was given to FailOn. Property setters pass the name without "set", so one
// entry covers a property's write and also its read where the getter checks; the getters defined
// inline in the header, such as DrawStyle, do not.
void RecordingSurface::Check(const char *name) const
{
    if (m_failOn.contains(QString::fromLatin1(name)))
        throw SurfaceError(std::string("RecordingSurface: ") + name + " fails");
}

void RecordingSurface::CheckText(const char *name) const
{
    // The lack of text members is dealt with before the list of failing names is looked at.
    if (!m_carriesText)
        NotCarried(name);
    Check(name);
}

void RecordingSurface::DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle)
{
    Check("DLine");
    Record(QStringLiteral("DLine"), {Num(x1), Num(y1), Num(x2), Num(y2), Color(lColor), Text(sStyle)});
    // Only these styles move the position to the second point, and the comparison is
    // case-sensitive. After DLine(0, 0, 1500, 750, c) the position is 1500, 750; with another
    // style it stays where it was.
    if (sStyle.isEmpty() || sStyle == QLatin1String("B") || sStyle == QLatin1String("BF")) {
        m_currentX = x2;
        m_currentY = y2;
    }
}

void RecordingSurface::DCircle(float x1, float y1, float Radio, int32_t lColor, std::optional<double> aStart,
                               std::optional<double> aEnd, std::optional<double> aRel)
{
    Check("DCircle");
    QStringList a{Num(x1), Num(y1), Num(Radio), Color(lColor)};
    if (aStart || aEnd || aRel) {
        // A missing start or end leaves an empty argument, so that a ratio after it keeps its
        // place as the seventh.
        a << (aStart ? Num(*aStart) : QString()) << (aEnd ? Num(*aEnd) : QString());
        if (aRel)
            a << Num(*aRel);
        // Drops the empty places at the end: with only a start of 1.5 the record ends in ", 1.5)".
        // A ratio is never empty, so the loop then removes nothing.
        while (!a.isEmpty() && a.last().isEmpty())
            a.removeLast();
    }
    Record(QStringLiteral("DCircle"), a);
}

void RecordingSurface::setDrawStyle(int v)
{
    Check("DrawStyle");
    Record(QStringLiteral("DrawStyle"), {QString::number(v)}, true);
    m_drawStyle = v;
}

void RecordingSurface::setFillColor(int32_t v)
{
    Check("FillColor");
    Record(QStringLiteral("FillColor"), {Color(v)}, true);
    m_fillColor = v;
}

void RecordingSurface::setFillStyle(int v)
{
    Check("FillStyle");
    Record(QStringLiteral("FillStyle"), {QString::number(v)}, true);
    m_fillStyle = v;
}

void RecordingSurface::setDrawWidth(int v)
{
    Check("DrawWidth");
    Record(QStringLiteral("DrawWidth"), {QString::number(v)}, true);
    // A width of zero or less is recorded as written, but the last valid width stays in force for
    // reads.
    if (v > 0)
        m_drawWidth = v;
}

QPaintDevice *RecordingSurface::hdc() const
{
    Check("hdc");
    // Without a canvas there is no device. Otherwise the caller paints straight into the stored
    // picture, which is why const is cast away; such painting leaves no record.
    return m_canvas.isNull() ? nullptr : const_cast<QImage *>(&m_canvas);
}

void RecordingSurface::setCurrentX(float v)
{
    Check("CurrentX");
    Record(QStringLiteral("CurrentX"), {Num(v)}, true);
    m_currentX = v;
}

void RecordingSurface::setCurrentY(float v)
{
    Check("CurrentY");
    Record(QStringLiteral("CurrentY"), {Num(v)}, true);
    m_currentY = v;
}

bool RecordingSurface::FontTransparent() const
{
    CheckText("FontTransparent");
    return m_fontTransparent;
}

void RecordingSurface::setFontTransparent(bool v)
{
    CheckText("FontTransparent");
    Record(QStringLiteral("FontTransparent"), {v ? QStringLiteral("True") : QStringLiteral("False")}, true);
    m_fontTransparent = v;
}

QString RecordingSurface::FontName() const
{
    CheckText("FontName");
    return m_font.name;
}

void RecordingSurface::setFontName(const QString &v)
{
    CheckText("FontName");
    Record(QStringLiteral("FontName"), {Text(v)}, true);
    m_font.name = v;
}

// Defines the getter and setter of one font flag. The member's name also serves as its failure
// name and its record name, so the three cannot drift apart.
#define RF_BOOL_MEMBER(Name, field)                                                                 \
    bool RecordingSurface::Name() const                                                             \
    {                                                                                               \
        CheckText(#Name);                                                                           \
        return m_font.field;                                                                        \
    }                                                                                               \
    void RecordingSurface::set##Name(bool v)                                                        \
    {                                                                                               \
        CheckText(#Name);                                                                           \
        Record(QStringLiteral(#Name), {v ? QStringLiteral("True") : QStringLiteral("False")}, true); \
        m_font.field = v;                                                                           \
    }

RF_BOOL_MEMBER(FontBold, bold)
RF_BOOL_MEMBER(FontItalic, italic)
RF_BOOL_MEMBER(FontUnderline, underline)
RF_BOOL_MEMBER(FontStrikethru, strikethru)
#undef RF_BOOL_MEMBER

float RecordingSurface::FontSize() const
{
    CheckText("FontSize");
    return m_font.size;
}

void RecordingSurface::setFontSize(float v)
{
    CheckText("FontSize");
    Record(QStringLiteral("FontSize"), {Num(v)}, true);
    m_font.size = v;
}

int32_t RecordingSurface::ForeColor() const
{
    CheckText("ForeColor");
    return m_foreColor;
}

void RecordingSurface::setForeColor(int32_t v)
{
    CheckText("ForeColor");
    Record(QStringLiteral("ForeColor"), {Color(v)}, true);
    m_foreColor = v;
}

// Shared by DPrint and TextHeight, so that printed text moves down by exactly the height it
// measures.
static int LineCount(const QString &s)
{
    return int(surface_paint::SplitLines(s).size());
}

// Counts QChar units, so a character outside the basic plane counts as two. The result is 0 when
// there are no lines.
static int LongestLine(const QString &s)
{
    int w = 0;
    for (const QString &l : surface_paint::SplitLines(s))
        w = std::max(w, int(l.size()));
    return w;
}

void RecordingSurface::DPrint(const QString &sText)
{
    CheckText("DPrint");
    Record(QStringLiteral("DPrint"), {Text(sText)});
    m_currentX = 0;
    // Two lines at size 12 with the default metric move down 2 x 12 x 20 = 480. It is worked out
    // here, not through TextHeight, so printing adds no measurement to the record.
    m_currentY += float(LineCount(sText)) * m_font.size * m_lineHeight;
}

float RecordingSurface::TextWidth(const QString &sText)
{
    CheckText("TextWidth");
    if (m_recordMeasures)
        Record(QStringLiteral("TextWidth"), {Text(sText)});
    // With the default metric, "AB" at size 12 is 2 x 12 x 10 = 240 wide.
    return float(LongestLine(sText)) * m_font.size * m_charWidth;
}

float RecordingSurface::TextHeight(const QString &sText)
{
    CheckText("TextHeight");
    if (m_recordMeasures)
        Record(QStringLiteral("TextHeight"), {Text(sText)});
    return float(LineCount(sText)) * m_font.size * m_lineHeight;
}

void RecordingSurface::DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor)
{
    Check("DPolygon");
    QStringList pts;
    // The whole vector is written out, whatever lCount says, so a mismatch between the two shows
    // in the record.
    for (int32_t v : lpPoints)
        pts << QString::number(v);
    Record(QStringLiteral("DPolygon"),
           {QLatin1Char('[') + pts.join(QLatin1Char(' ')) + QLatin1Char(']'), QString::number(lCount),
            Color(hColor)});
}

// Reads 0 until setScaleSize is called.
float RecordingSurface::ScaleWidth() const
{
    Check("ScaleWidth");
    return m_scaleWidth;
}

float RecordingSurface::ScaleHeight() const
{
    Check("ScaleHeight");
    return m_scaleHeight;
}

} // namespace rf::test
