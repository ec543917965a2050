/*
 * Reads the one-value-a-line text form into a document. LeerTextoEsquema splits the bytes with
 * TextLines and walks the lines front to back with one Reader, whose position is shared by the
 * helpers, so each of them must consume exactly its own lines or the later values shift. Settings
 * come first, then the links, then the box records up to the end of the text. TextValue turns a
 * line into a number for the Reader's typed reads. A failure records its reason and travels up as
 * false, by which time the target may already be partly changed.
 */
#include "docfile/legacy_text.h"

#include "model/propstring.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/rounding.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace rf {

// A line feed that does not follow a carriage return stays inside its line: "a\r\nb" gives two
// lines, "a\nb" gives one, and "a\r\r" gives "a" and an empty line.
QStringList TextLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype cr = bytes.indexOf('\r', start);
        if (cr < 0) {
            lines.append(fromCp1252(bytes.constData() + start, n - start));
            break;
        }
        lines.append(fromCp1252(bytes.constData() + start, cr - start));
        start = cr + 1;
        // The bounds test comes first, because the carriage return may have been the last byte.
        if (start < n && bytes.at(start) == '\n')
            ++start;
    }
    return lines;
}

std::optional<double> TextValue(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1.0;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0.0;
    // Infinity and NaN are dropped here, so the typed reads can test a range and convert without
    // looking for them.
    auto finite = [](std::optional<double> v) -> std::optional<double> {
        if (v && std::isfinite(*v))
            return v;
        return std::nullopt;
    };
    if (auto v = finite(prop::TextToNumber(t)))
        return v;
    // Only a lone comma without any dot is taken as a decimal sign: "1,5" becomes 1.5, while
    // "1,234.5" gets no second try.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) {
        QString dot = t;
        dot.replace(QLatin1Char(','), QLatin1Char('.'));
        if (auto v = finite(prop::TextToNumber(dot)))
            return v;
    }
    return std::nullopt;
}

namespace {

// A cursor over the lines that never moves back. After a read, m_pos equals the number of the line
// just read, counted from 1, which is what the messages report. The list is held by reference and
// must outlive the reader.
class Reader
{
public:
    Reader(const QStringList &lines, QString *error) : m_lines(lines), m_error(error) {}

    bool AtEnd() const { return m_pos >= m_lines.size(); }
    // True when only empty lines are left.
    bool OnlyBlankLeft() const
    {
        for (qsizetype i = m_pos; i < m_lines.size(); ++i)
            if (!m_lines.at(i).trimmed().isEmpty())
                return false;
        return true;
    }

    std::optional<QString> Line()
    {
        if (m_pos >= m_lines.size()) {
            // Nothing has been consumed yet, so the missing line is one past m_pos.
            Fail(QStringLiteral("the file ends before line %1").arg(m_pos + 1));
            return std::nullopt;
        }
        return m_lines.at(m_pos++);
    }
    bool Skip(int n)
    {
        for (int i = 0; i < n; ++i)
            if (!Line())
                return false;
        return true;
    }
    std::optional<double> Number()
    {
        const auto l = Line();
        if (!l)
            return std::nullopt;
        return Value(*l);
    }
    // The line last read as a number.
    std::optional<double> Value(const QString &line)
    {
        // Reads no line itself: m_pos still names the line fetched before, so callers must pass
        // that very line for the message to be right.
        const auto v = TextValue(line);
        if (!v)
            Fail(QStringLiteral("line %1 is not a number").arg(m_pos));
        return v;
    }
    std::optional<float> Single()
    {
        const auto v = Number();
        if (!v)
            return std::nullopt;
        // A double beyond the float range has no defined conversion, so it is refused before the
        // cast: 1e39 fails here, 1e38 passes.
        if (std::fabs(*v) > double(std::numeric_limits<float>::max())) {
            Fail(QStringLiteral("line %1 is out of range").arg(m_pos));
            return std::nullopt;
        }
        return float(*v);
    }
    // A box's position or size, within the limits of a box.
    std::optional<float> Geometry()
    {
        const auto v = Number();
        if (!v)
            return std::nullopt;
        // Unlike Single, this raises no range failure; the number goes through FitBoxGeometry
        // instead.
        return FitBoxGeometry(*v);
    }
    // A box's width or height into `size`: one below zero, which no box can
    // have, is passed over and the box keeps its size. False when the line
    // is no number.
    bool Size(float &size)
    {
        const auto v = Number();
        if (!v)
            return false;
        if (const auto fitted = FitBoxSize(*v))
            size = *fitted;
        // True even when the value was passed over: the line is consumed and the record can go on.
        return true;
    }
    std::optional<qint16> Int16()
    {
        const auto v = Number();
        if (!v)
            return std::nullopt;
        // Rounded before the range test, so 32767.4 is accepted as 32767 and 32767.6 is refused.
        const double r = std::nearbyint(*v);
        if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max()) {
            Fail(QStringLiteral("line %1 is out of range").arg(m_pos));
            return std::nullopt;
        }
        return qint16(r);
    }
    // A colour: a 32-bit value, also written as its unsigned form.
    std::optional<qint32> Color()
    {
        const auto l = Line();
        if (!l)
            return std::nullopt;
        return ColorValue(*l);
    }
    // The line last read as a colour.
    std::optional<qint32> ColorValue(const QString &line)
    {
        const auto v = Value(line);
        if (!v)
            return std::nullopt;
        const double r = std::nearbyint(*v);
        if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<quint32>::max())) {
            Fail(QStringLiteral("line %1 is out of range").arg(m_pos));
            return std::nullopt;
        }
        // Values above the signed range go through quint32 to keep their bit pattern: 4294967295
        // becomes -1. A direct cast from the double would be out of range for qint32.
        return r < 0 ? qint32(r) : qint32(quint32(r));
    }
    qsizetype LineNumber() const { return m_pos; }

    void Fail(const QString &why)
    {
        // The first reason is kept, so a later failure cannot hide the cause. This relies on the
        // string being empty at the start, which LeerTextoEsquema sees to.
        if (m_error && m_error->isEmpty())
            *m_error = why;
        m_failed = true;
    }
    bool Failed() const { return m_failed; }

private:
    const QStringList &m_lines;
    QString *m_error;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// One setting from its line of the text form.
template <typename T>
bool ReadTextSetting(Reader &r, const QString &l, const docset::TextSpec &text, T &field)
{
    using docset::TextSpec;
    // The kind decides how the line is read, T how the result is stored. A pairing that no branch
    // handles drops out of the chain to the Fail at the end.
    if (text.kind == TextSpec::Arrows) {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, qint32>) {
            // "$" followed by key=value properties; a key the line lacks
            // keeps the value of a document without arrow settings.
            field = T(text.ifMissing);
            const QString key = QLatin1String(text.word);
            if (!l.startsWith(QLatin1Char('$')) || prop::LeerPropiedad(l, key).isEmpty())
                return true;
            const auto v = TextValue(prop::LeerPropiedad(l, key));
            // Text that is no number is no error for this kind: the field already holds ifMissing
            // and keeps it.
            if (!v)
                return true;
            // Here only the number 1 means true, whereas the plain truth settings below take any
            // number but 0.
            if constexpr (std::is_same_v<T, bool>) {
                field = *v == 1;
            } else if constexpr (std::is_same_v<T, qint32>) {
                if (std::fabs(*v) <= 4294967295.0) {
                    const double c = std::nearbyint(*v);
                    field = c < 0 ? qint32(c) : qint32(quint32(c));
                }
            } else {
                field = *v;
            }
            return true;
        }
    } else if (text.kind == TextSpec::Word) {
        if constexpr (std::is_same_v<T, bool>) {
            // The whole line must equal the word, case and blanks included; other text gives false
            // and no error.
            field = l == QLatin1String(text.word);
            return true;
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        field = l;
        return true;
    } else if constexpr (std::is_same_v<T, qint32>) {
        const auto v = r.ColorValue(l);
        if (v)
            field = *v;
        return v.has_value();
    } else if constexpr (std::is_same_v<T, bool>) {
        const auto v = r.Value(l);
        if (v)
            field = *v != 0;
        return v.has_value();
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, NumeroVariable>) {
        const auto v = r.Value(l);
        if (v)
            field = *v;
        return v.has_value();
    }
    r.Fail(QStringLiteral("line %1 holds a setting the text form cannot hold").arg(r.LineNumber()));
    return false;
}

bool AtLine(const docset::TextSpec &text, int line, bool afterLinks)
{
    using docset::TextSpec;
    // Settings before and after the links are told apart by their kind, so a matching line number
    // alone is not enough.
    return text.kind != TextSpec::None && text.line == line && (text.kind == TextSpec::AfterLinks) == afterLinks;
}

// Reads line `line` of the text form (counted as in a file without links)
// into every setting the table places there; a line of no setting is
// skipped.
bool ReadSettingsLine(Reader &r, Document &d, int line, bool afterLinks)
{
    const auto l = r.Line();
    if (!l)
        return false;
    using namespace docset;
// The table expands into one test per setting, all given the same line, since several settings may
// share it. The first one that cannot be read ends the function.
#define RF_SETTING(type, name, reset, file, text, byname) \
    if (AtLine(text, line, afterLinks) && !ReadTextSetting(r, *l, text, d.name)) \
        return false;
#include "model/document_settings.def"
#undef RF_SETTING
    return true;
}

// Stores a value that was read, or leaves the enclosing function with false, so it can stand only
// in functions returning bool. The reader has noted the reason by then.
#define RF_NUM(expr, field)    \
    do {                       \
        const auto v_ = (expr); \
        if (!v_)               \
            return false;      \
        field = *v_;           \
    } while (0)

// The link count (line 28), which a file of `lineCount` lines can hold, and
// that many link lines.
bool ReadLinkLines(Reader &r, qsizetype lineCount, QStringList *links)
{
    int n = 0;
    {
        const auto v = r.Number();
        if (!v)
            return false;
        // The bound keeps a wild count away from the cast to int, and a fraction such as 2.5 is
        // refused. It is a coarse check: a count within it but with too few lines behind it fails
        // later, in Line.
        if (*v < 0 || *v != std::floor(*v) || *v > double(lineCount)) {
            r.Fail(QStringLiteral("the link count does not match the file"));
            return false;
        }
        n = int(*v);
    }
    for (int i = 0; i < n; ++i) {
        const auto l = r.Line();
        if (!l)
            return false;
        links->append(l->trimmed());
    }
    return true;
}

// One box record: a blank line, the box's index (the next new box or one
// read before), caption, place, colours, font, size, alignment and tag.
bool ReadBoxRecord(Reader &r, Document &d, const QString &programFolder)
{
    // A record takes sixteen lines in a fixed order, from this blank one, whose content is not
    // looked at, to the tag.
    if (!r.Skip(1))
        return false;
    qint16 index = 0;
    RF_NUM(r.Int16(), index);
    // With three boxes present, 0 to 2 overwrite a box, 3 adds one and 4 is refused, so the
    // indexes have no gaps.
    if (index < 0 || index > d.Count()) {
        r.Fail(QStringLiteral("box index %1 does not follow the boxes read before it").arg(index));
        return false;
    }
    if (index == d.Count())
        d.AddBoxFromBox0();
    BoxData &b = d.MutableBox(index);
    // Off while the fields are half read; it goes on only after the last line of the record.
    b.LetUpdate = false;
    b.Visible = true;
    {
        const auto l = r.Line();
        if (!l)
            return false;
        QString caption = *l;
        // A caption has a single line in the text, so its line breaks stand there as this
        // character and are put back here.
        caption.replace(QChar(0x00F2), QLatin1String("\r\n"));
        b.Caption = caption;
    }
    RF_NUM(r.Geometry(), b.Left);
    RF_NUM(r.Geometry(), b.Top);
    RF_NUM(r.Color(), b.BackColor);
    RF_NUM(r.Line(), b.FontName);
    RF_NUM(r.Color(), b.ForeColor);
    if (!r.Size(b.Width) || !r.Size(b.Height))
        return false;
    RF_NUM(r.Int16(), b.Alignment);
    {
        const auto bold = r.Line();
        // Each line is read only if the one before it was there, so testing the last one covers
        // all three.
        const auto italic = bold ? r.Line() : std::nullopt;
        const auto underline = italic ? r.Line() : std::nullopt;
        if (!underline)
            return false;
        // Only "1" switches a style on; "True" or other text switches it off without an error.
        b.FontBold = bold->trimmed() == QLatin1String("1");
        b.FontItalic = italic->trimmed() == QLatin1String("1");
        b.FontUnderline = underline->trimmed() == QLatin1String("1");
    }
    RF_NUM(r.Int16(), b.FontSize);
    {
        const auto l = r.Line();
        if (!l)
            return false;
        QString tag = *l;
        tag.replace(QLatin1String("{appp}"), programFolder);
        b.Tag = tag;
    }
    b.LetUpdate = true;
    return true;
}

}  // namespace

bool LeerTextoEsquema(const QByteArray &bytes, Document &target, QString *error)
{
    if (error)
        error->clear();
    const QStringList lines = TextLines(bytes);
    Reader r(lines, error);
    Document &d = target;

    const auto header = r.Line();
    if (!header)
        return false;
    // Only the start is compared, so more text may follow on the header line.
    if (!header->startsWith(QLatin1String("Ramifloxia2"))) {
        r.Fail(QStringLiteral("the header is not \"Ramifloxia2\""));
        return false;
    }

    // Read here because of their place in the text, but applied only once the settings and links
    // have been read.
    float contW = 0, contH = 0;
    RF_NUM(r.Single(), contW);                 // 2
    RF_NUM(r.Single(), contH);                 // 3
    for (int line = 4; line <= 27; ++line)     // 4-27
        if (!ReadSettingsLine(r, d, line, false))
            return false;
    QStringList links;
    if (!ReadLinkLines(r, lines.size(), &links)) // 28 - 28 + N
        return false;
    for (int line = 29; line <= 38; ++line)    // 29 + N - 38 + N
        if (!ReadSettingsLine(r, d, line, true))
            return false;
#undef RF_NUM

    // The old boxes must go before the first record is read, because each record's index is
    // checked against the current box count.
    d.ClearLinks();
    d.RemoveAllButBox0();
    d.SetContSize(contW, contH);

    const QString programFolder = Paths::programFolder();
    while (!r.AtEnd()) {
        // Trailing blank lines would otherwise be taken for the start of another record.
        if (r.OnlyBlankLeft())
            break;
        if (!ReadBoxRecord(r, d, programFolder))
            return false;
    }

    // The shadow offsets are numbers already (read as such above).
    d.SetLista(links);
    return true;
}

}  // namespace rf
