// cJpeg: quantisation tables, sampling factors, segments, scans, the
// entropy-coded data (checked by a small decoder of our own against the
// stored coefficients), the coefficients themselves (against a plain
// reference of the colour conversion, transform and quantisation), file
// output, and decoding by independent readers (djpeg, Qt, file).
#include "export/jpeg.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

// ------------------------------------------------------------ pictures

// Deterministic photo-like picture: smooth gradients plus a little noise.
QImage MakePhoto(int w, int h, uint32_t seed = 1)
{
    QImage img(w, h, QImage::Format_RGB32);
    uint32_t s = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const int n = int(s % 7) - 3;
            const double u = double(x) / w, v = double(y) / h;
            auto cl = [](double t) { return int(std::clamp(t, 0.0, 255.0)); };
            line[x] = qRgb(cl(128 + 100 * std::sin(6.0 * u + 2.0 * v) + n),
                           cl(128 + 90 * std::cos(5.0 * v - 3.0 * u) + n),
                           cl(128 + 80 * std::sin(3.0 * u * u + 7.0 * v) + n));
        }
    }
    return img;
}

double Psnr(const QImage &a, const QImage &b, bool grey)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(x.size(), y.size());
    if (x.size() != y.size())
        return 0;
    double se = 0;
    int64_t n = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            if (grey) {
                const double ya = 0.299 * qRed(p[c]) + 0.587 * qGreen(p[c]) + 0.114 * qBlue(p[c]);
                const double d = ya - qRed(q[c]);
                se += d * d;
                ++n;
            } else {
                const int d[3] = {qRed(p[c]) - qRed(q[c]), qGreen(p[c]) - qGreen(q[c]),
                                  qBlue(p[c]) - qBlue(q[c])};
                for (int k : d)
                    se += double(k) * k;
                n += 3;
            }
        }
    }
    if (se == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 / (se / double(n)));
}

// ------------------------------------------------------------- parsing

struct Segment
{
    uint8_t marker = 0;
    QByteArray payload;   // without marker and length
    QByteArray scanData;  // SOS only: the entropy-coded bytes up to the next marker
};

int Word(const QByteArray &b, int at) { return (uchar(b[at]) << 8) | uchar(b[at + 1]); }

// Splits a stream into segments; checks every length against what is there.
std::vector<Segment> Parse(const QByteArray &jpeg)
{
    std::vector<Segment> out;
    int pos = 0;
    auto fail = [&](const char *why) {
        ADD_FAILURE() << why << " at " << pos;
        return std::vector<Segment>();
    };
    while (pos < jpeg.size()) {
        if (pos + 2 > jpeg.size() || uchar(jpeg[pos]) != 0xFF)
            return fail("marker expected");
        Segment s;
        s.marker = uchar(jpeg[pos + 1]);
        pos += 2;
        if (s.marker == 0xD8 || s.marker == 0xD9) {
            out.push_back(s);
            continue;
        }
        if (pos + 2 > jpeg.size())
            return fail("length missing");
        const int len = Word(jpeg, pos);
        if (len < 2 || pos + len > jpeg.size())
            return fail("bad length");
        s.payload = jpeg.mid(pos + 2, len - 2);
        pos += len;
        if (s.marker == 0xDA) {
            const int start = pos;
            while (pos + 1 < jpeg.size() &&
                   !(uchar(jpeg[pos]) == 0xFF && uchar(jpeg[pos + 1]) != 0x00))
                pos += uchar(jpeg[pos]) == 0xFF ? 2 : 1;
            s.scanData = jpeg.mid(start, pos - start);
        }
        out.push_back(s);
    }
    return out;
}

std::vector<uint8_t> Markers(const std::vector<Segment> &segs)
{
    std::vector<uint8_t> m;
    for (const Segment &s : segs)
        m.push_back(s.marker);
    return m;
}

const Segment *Find(const std::vector<Segment> &segs, uint8_t marker, int nth = 0)
{
    for (const Segment &s : segs)
        if (s.marker == marker && nth-- == 0)
            return &s;
    return nullptr;
}

QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// --------------------------------------------------- a small decoder

struct FrameComp { int id, H, V, Tq; };
struct Frame { int P = 0, Y = 0, X = 0; std::vector<FrameComp> comps; };

Frame ReadFrame(const Segment &sof)
{
    Frame f;
    const QByteArray &p = sof.payload;
    f.P = uchar(p[0]);
    f.Y = Word(p, 1);
    f.X = Word(p, 3);
    const int nf = uchar(p[5]);
    for (int i = 0; i < nf; ++i)
        f.comps.push_back({uchar(p[6 + 3 * i]), uchar(p[7 + 3 * i]) >> 4, uchar(p[7 + 3 * i]) & 15,
                           uchar(p[8 + 3 * i])});
    return f;
}

struct DecTable
{
    std::map<std::pair<int, int>, int> codes; // (length, code) -> symbol
    int longest = 0;
    double kraft = 0;
};

DecTable ReadTable(const QByteArray &p, int at, int &consumed)
{
    DecTable t;
    int k = at + 17;
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
        const int count = uchar(p[at + len]);
        for (int i = 0; i < count; ++i) {
            t.codes[{len, code}] = uchar(p[k++]);
            t.kraft += std::ldexp(1.0, -len);
            t.longest = len;
            ++code;
        }
        code <<= 1;
    }
    consumed = k - at;
    return t;
}

class BitReader
{
public:
    explicit BitReader(const QByteArray &data) : m_data(data) {}
    int Bit()
    {
        if (m_bit == 0) {
            if (m_pos >= m_data.size()) {
                m_over = true;
                return 0;
            }
            m_byte = uchar(m_data[m_pos++]);
            if (m_byte == 0xFF) {
                if (m_pos >= m_data.size() || m_data[m_pos] != 0)
                    m_badStuffing = true;
                ++m_pos;
            }
            m_bit = 8;
        }
        --m_bit;
        return (m_byte >> m_bit) & 1;
    }
    int Bits(int n)
    {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | Bit();
        return v;
    }
    // The rest of the current byte is all 1-bits and nothing follows.
    bool PaddedToEnd() const
    {
        const int rest = m_byte & ((1 << m_bit) - 1);
        return rest == (1 << m_bit) - 1 && m_pos == m_data.size();
    }
    bool over() const { return m_over; }
    bool badStuffing() const { return m_badStuffing; }

private:
    const QByteArray &m_data;
    int m_pos = 0;
    int m_byte = 0;
    int m_bit = 0;
    bool m_over = false;
    bool m_badStuffing = false;
};

int DecodeSymbol(BitReader &br, const DecTable &t)
{
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code << 1) | br.Bit();
        auto it = t.codes.find({len, code});
        if (it != t.codes.end())
            return it->second;
    }
    ADD_FAILURE() << "no such code";
    return -1;
}

int Extend(int v, int s) { return s == 0 ? 0 : (v < (1 << (s - 1)) ? v - (1 << s) + 1 : v); }

struct DecodedBlock { std::array<int16_t, 64> z{}; };

// Decodes one block; returns false on a coding error.
bool DecodeBlock(BitReader &br, const DecTable &dc, const DecTable &ac, int &pred, DecodedBlock &b)
{
    const int s = DecodeSymbol(br, dc);
    if (s < 0 || s > 11)
        return false;
    pred += Extend(br.Bits(s), s);
    b.z[0] = int16_t(pred);
    for (int k = 1; k < 64;) {
        const int rs = DecodeSymbol(br, ac);
        if (rs < 0)
            return false;
        const int r = rs >> 4, ss = rs & 15;
        if (ss == 0) {
            if (r == 15) {
                k += 16;
                continue;
            }
            if (r != 0)
                return false;
            break; // EOB
        }
        k += r;
        if (k > 63)
            return false;
        b.z[k++] = int16_t(Extend(br.Bits(ss), ss));
    }
    return true;
}

struct DecodedComponent
{
    int id = 0, H = 0, V = 0, Dh = 0, Dv = 0;
    std::vector<int16_t> coefficients; // raster order, zig-zag within blocks
};

struct Decoded
{
    Frame frame;
    std::vector<DecodedComponent> comps;
    int dummyBlocks = 0;
    int badDummies = 0;
    bool stuffingOk = true;
    bool paddingOk = true;
    int longestCode = 0;
    bool kraftBelowOne = true;
};

// Decodes every scan of a baseline stream into per-component coefficients.
Decoded Decode(const QByteArray &jpeg)
{
    Decoded d;
    const std::vector<Segment> segs = Parse(jpeg);
    const Segment *sof = Find(segs, 0xC0);
    if (!sof) {
        ADD_FAILURE() << "no SOF0";
        return d;
    }
    d.frame = ReadFrame(*sof);
    int hmax = 1, vmax = 1;
    for (const FrameComp &c : d.frame.comps) {
        hmax = std::max(hmax, c.H);
        vmax = std::max(vmax, c.V);
    }
    for (const FrameComp &c : d.frame.comps) {
        DecodedComponent dc;
        dc.id = c.id;
        dc.H = c.H;
        dc.V = c.V;
        const int wk = (d.frame.X * c.H + hmax - 1) / hmax;
        const int hk = (d.frame.Y * c.V + vmax - 1) / vmax;
        dc.Dh = (wk + 7) / 8;
        dc.Dv = (hk + 7) / 8;
        dc.coefficients.assign(size_t(dc.Dh) * dc.Dv * 64, 0);
        d.comps.push_back(dc);
    }
    std::map<int, DecTable> tables; // class*16+id
    for (const Segment &s : segs) {
        if (s.marker == 0xC4) {
            int consumed = 0;
            DecTable t = ReadTable(s.payload, 0, consumed);
            EXPECT_EQ(consumed, s.payload.size());
            d.longestCode = std::max(d.longestCode, t.longest);
            if (!(t.kraft < 1.0))
                d.kraftBelowOne = false;
            tables[uchar(s.payload[0])] = t;
        }
        if (s.marker != 0xDA)
            continue;
        const int ns = uchar(s.payload[0]);
        std::vector<int> idx, sel;
        for (int i = 0; i < ns; ++i) {
            const int id = uchar(s.payload[1 + 2 * i]);
            sel.push_back(uchar(s.payload[2 + 2 * i]));
            for (size_t k = 0; k < d.comps.size(); ++k)
                if (d.comps[k].id == id)
                    idx.push_back(int(k));
        }
        BitReader br(s.scanData);
        std::vector<int> pred(size_t(ns), 0);
        auto dcT = [&](int i) { return tables[sel[size_t(i)] >> 4]; };
        auto acT = [&](int i) { return tables[16 + (sel[size_t(i)] & 15)]; };
        if (ns == 1) {
            DecodedComponent &c = d.comps[size_t(idx[0])];
            const DecTable dct = dcT(0), act = acT(0);
            for (int b = 0; b < c.Dh * c.Dv; ++b) {
                DecodedBlock blk;
                if (!DecodeBlock(br, dct, act, pred[0], blk)) {
                    ADD_FAILURE() << "coding error";
                    return d;
                }
                std::copy(blk.z.begin(), blk.z.end(), c.coefficients.begin() + b * 64);
            }
        } else {
            const int mx = (d.frame.X + 8 * hmax - 1) / (8 * hmax);
            const int my = (d.frame.Y + 8 * vmax - 1) / (8 * vmax);
            for (int m = 0; m < my; ++m)
                for (int n = 0; n < mx; ++n)
                    for (int i = 0; i < ns; ++i) {
                        DecodedComponent &c = d.comps[size_t(idx[size_t(i)])];
                        const DecTable dct = dcT(i), act = acT(i);
                        for (int r = 0; r < c.V; ++r)
                            for (int col = 0; col < c.H; ++col) {
                                const int before = pred[size_t(i)];
                                DecodedBlock blk;
                                if (!DecodeBlock(br, dct, act, pred[size_t(i)], blk)) {
                                    ADD_FAILURE() << "coding error";
                                    return d;
                                }
                                const int br_ = m * c.V + r, bc = n * c.H + col;
                                if (br_ < c.Dv && bc < c.Dh) {
                                    std::copy(blk.z.begin(), blk.z.end(),
                                              c.coefficients.begin() + (br_ * c.Dh + bc) * 64);
                                } else {
                                    ++d.dummyBlocks;
                                    bool zero = pred[size_t(i)] == before;
                                    for (int z = 1; z < 64; ++z)
                                        zero = zero && blk.z[size_t(z)] == 0;
                                    if (!zero)
                                        ++d.badDummies;
                                }
                            }
                    }
        }
        if (br.badStuffing())
            d.stuffingOk = false;
        if (br.over() || !br.PaddedToEnd())
            d.paddingOk = false;
        // Every 0xFF of the coded data is followed by a stuffed 0x00.
        for (int i = 0; i < s.scanData.size(); ++i)
            if (uchar(s.scanData[i]) == 0xFF && (i + 1 >= s.scanData.size() || s.scanData[i + 1] != 0))
                d.stuffingOk = false;
    }
    return d;
}

// ------------------------------------------------ plain reference path

// The luminance and chrominance example tables, natural order.
const int kLum[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChr[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                      24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// One line of the scaled transform, written out as the formulas stand.
void DctLine(float d[8])
{
    float tmp0 = d[0] + d[7], tmp7 = d[0] - d[7], tmp1 = d[1] + d[6], tmp6 = d[1] - d[6];
    float tmp2 = d[2] + d[5], tmp5 = d[2] - d[5], tmp3 = d[3] + d[4], tmp4 = d[3] - d[4];
    float e10 = tmp0 + tmp3, e13 = tmp0 - tmp3, e11 = tmp1 + tmp2, e12 = tmp1 - tmp2;
    float out[8];
    out[0] = e10 + e11;
    out[4] = e10 - e11;
    float z1 = (e12 + e13) * 0.707106781186548f;
    out[2] = e13 + z1;
    out[6] = e13 - z1;
    float o10 = tmp4 + tmp5, o11 = tmp5 + tmp6, o12 = tmp6 + tmp7;
    float z5 = (o10 - o12) * 0.382683432365091f;
    float z2 = 0.541196100146196f * o10 + z5;
    float z4 = 1.30656296487638f * o12 + z5;
    float z3 = o11 * 0.707106781186548f;
    float z11 = tmp7 + z3, z13 = tmp7 - z3;
    out[5] = z13 + z2;
    out[3] = z13 - z2;
    out[1] = z11 + z4;
    out[7] = z11 - z4;
    std::memcpy(d, out, sizeof out);
}

// Samples of one component the plain way, as R, G, B values of the padded
// region (row by row): each sample the mean of the rx x ry pixels it covers,
// pixels past the picture repeating its last column and row (rx or ry 0:
// factors that do not divide, the area stretched by Qt's area-averaging
// scaler instead); then the margins, column by column and row by row.
struct Rgb { float r, g, b; };
std::vector<Rgb> ReferenceSamples(const QImage &area, const JpegComponent &c, int rx, int ry)
{
    const QImage src = area.convertToFormat(QImage::Format_RGB32);
    const int pw = (c.Width + 7) / 8 * 8, ph = (c.Height + 7) / 8 * 8;
    std::vector<Rgb> region(size_t(pw) * ph);
    if (rx == 0 || ry == 0) {
        const QImage scaled = src.scaled(c.Width, c.Height, {}, Qt::SmoothTransformation) // exact size
                                  .convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                const QRgb p = scaled.pixel(x, y);
                region[size_t(y) * pw + x] = {float(qRed(p)), float(qGreen(p)), float(qBlue(p))};
            }
    } else {
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                int sum[3] = {0, 0, 0};
                for (int k = 0; k < ry; ++k)
                    for (int m = 0; m < rx; ++m) {
                        const QRgb p = src.pixel(std::min(x * rx + m, src.width() - 1),
                                                 std::min(y * ry + k, src.height() - 1));
                        sum[0] += qRed(p);
                        sum[1] += qGreen(p);
                        sum[2] += qBlue(p);
                    }
                const float n = float(rx * ry);
                region[size_t(y) * pw + x] = {float(sum[0]) / n, float(sum[1]) / n, float(sum[2]) / n};
            }
    }
    for (int x = c.Width; x < pw; ++x) // right margin, column by column
        for (int y = 0; y < c.Height; ++y)
            region[size_t(y) * pw + x] = region[size_t(y) * pw + x - 1];
    for (int y = c.Height; y < ph; ++y) // bottom margin, row by row
        for (int x = 0; x < pw; ++x)
            region[size_t(y) * pw + x] = region[size_t(y - 1) * pw + x];
    return region;
}

// Coefficients of one component the plain way: samples, conversion in
// single precision ((R x cR + G x cG) + B x cB) + offset, transform,
// quantisation.
std::vector<int16_t> ReferenceComponent(const QImage &area, const JpegComponent &c, int k, bool grey,
                                        const JpegQuantTable &qt, int rx, int ry)
{
    const int pw = (c.Width + 7) / 8 * 8, ph = (c.Height + 7) / 8 * 8;
    const std::vector<Rgb> region = ReferenceSamples(area, c, rx, ry);
    const float coef[3][4] = {{0.299f, 0.587f, 0.114f, -128.0f},
                              {-0.16874f, -0.33126f, 0.5f, 0.0f},
                              {0.5f, -0.41869f, -0.08131f, 0.0f}};
    const float *cc = coef[grey ? 0 : k];
    const auto &zz = cJpeg::ZigZag();
    std::vector<int16_t> out;
    for (int by = 0; by < ph / 8; ++by)
        for (int bx = 0; bx < pw / 8; ++bx) {
            float blk[8][8];
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col) {
                    const Rgb &p = region[size_t(by * 8 + r) * pw + bx * 8 + col];
                    const float red = p.r * cc[0], green = p.g * cc[1], blue = p.b * cc[2];
                    float v = red + green;
                    v = v + blue;
                    v = v + cc[3];
                    blk[r][col] = v;
                }
            for (int col = 0; col < 8; ++col) { // columns first
                float line[8];
                for (int r = 0; r < 8; ++r)
                    line[r] = blk[r][col];
                DctLine(line);
                for (int r = 0; r < 8; ++r)
                    blk[r][col] = line[r];
            }
            for (int r = 0; r < 8; ++r) // then rows
                DctLine(blk[r]);
            int16_t q[64];
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col) {
                    const int z = zz[size_t(r * 8 + col)];
                    const float prod = qt.M[size_t(z)] * blk[r][col];
                    q[z] = int16_t(std::nearbyint(prod));
                }
            out.insert(out.end(), q, q + 64);
        }
    return out;
}

cJpeg Sampled(const QImage &img, int h1, int v1, int h2, int v2, int h3, int v3, int quality = 75)
{
    cJpeg j;
    j.SetSamplingFrequencies(h1, v1, h2, v2, h3, v3);
    j.setQuality(quality);
    EXPECT_EQ(j.SampleHDC(img, img.width(), img.height(), 0, 0), 0);
    return j;
}

QByteArray Encode(cJpeg &j)
{
    QByteArray out;
    EXPECT_EQ(j.SaveToMemory(out), 0);
    return out;
}

void ExpectJpegError(const std::function<void()> &f, const char *text)
{
    try {
        f();
        ADD_FAILURE() << "no error raised, expected " << text;
    } catch (const JpegError &e) {
        EXPECT_EQ(e.Number(), 1);
        EXPECT_STREQ(e.what(), text);
    }
}

struct Sampling { int h1, v1, h2, v2, h3, v3; };

} // namespace

// ================================================================ tables

TEST(JpegQuality, TablesFollowTheQualityScale)
{
    const auto &zz = cJpeg::ZigZag();
    struct Case { int quality; int scale; };
    for (Case c : {Case{75, 50}, Case{50, 100}, Case{100, 0}, Case{16, 312}, Case{3, 1667},
                   Case{1, 5000}, Case{99, 2}, Case{25, 200}}) {
        cJpeg j;
        j.setQuality(c.quality);
        EXPECT_EQ(j.Quality(), c.quality);
        for (int t = 0; t < 2; ++t) {
            const int *base = t == 0 ? kLum : kChr;
            for (int i = 0; i < 64; ++i) {
                // (base * S + 50) / 100 rounded halves to even, kept in 1..255.
                const int num = base[i] * c.scale + 50;
                int q = num / 100;
                const int rem = num % 100;
                if (rem > 50 || (rem == 50 && q % 2 == 1))
                    ++q;
                q = std::clamp(q, 1, 255);
                EXPECT_EQ(j.QuantTable(t).Q[zz[size_t(i)]], q)
                    << "quality " << c.quality << " table " << t << " entry " << i;
            }
        }
    }

    cJpeg fifty;
    fifty.setQuality(50);
    EXPECT_EQ(fifty.QuantTable(0).Q[0], 16);           // even entries stay
    EXPECT_EQ(fifty.QuantTable(0).Q[zz[1]], 12);       // 11 becomes 12
    EXPECT_EQ(fifty.QuantTable(1).Q[0], 18);           // 17 becomes 18
    cJpeg hundred;
    hundred.setQuality(100);
    for (int t = 0; t < 2; ++t)
        for (int16_t q : hundred.QuantTable(t).Q)
            EXPECT_EQ(q, 1);
}

TEST(JpegQuality, OutOfRangeIsIgnored)
{
    cJpeg j;
    EXPECT_EQ(j.Quality(), 75);
    const auto before = j.QuantTable(0).Q;
    for (int bad : {0, 101, -5, 1000}) {
        j.setQuality(bad);
        EXPECT_EQ(j.Quality(), 75);
        EXPECT_EQ(j.QuantTable(0).Q, before);
    }
}

TEST(JpegQuality, MultipliersUndoTheTransformScale)
{
    const double s[8] = {0.353553390593273, 0.25489778955208,  0.270598050073098,
                         0.300672443467523, 0.353553390593273, 0.449988111568207,
                         0.653281482438186, 1.28145772387074};
    cJpeg j;
    j.setQuality(60);
    const auto &zz = cJpeg::ZigZag();
    for (int t = 0; t < 2; ++t)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const int z = zz[size_t(r * 8 + c)];
                EXPECT_EQ(j.QuantTable(t).M[size_t(z)], float(s[c] * s[r] / j.QuantTable(t).Q[size_t(z)]));
            }
}

// ============================================================== sampling

TEST(JpegSampling, GreyColourAndInvalidFactors)
{
    cJpeg def;
    ASSERT_EQ(def.Components().size(), 3u);
    EXPECT_EQ(def.Components()[0].H, 2);
    EXPECT_EQ(def.Components()[0].V, 2);
    EXPECT_EQ(def.Components()[1].Tq, 1);
    EXPECT_EQ(def.Components()[2].C, 3);

    for (Sampling s : {Sampling{1, 1, 0, 0, 0, 0}, Sampling{3, 3, 0, 0, 0, 0}, Sampling{4, 2, 0, 0, 0, 0}}) {
        cJpeg j;
        j.SetSamplingFrequencies(s.h1, s.v1, s.h2, s.v2, s.h3, s.v3);
        ASSERT_EQ(j.Components().size(), 1u);
        EXPECT_EQ(j.Components()[0].H, 1);
        EXPECT_EQ(j.Components()[0].V, 1);
        EXPECT_EQ(j.Components()[0].Tq, 0);
    }

    // A failed call changes neither the factors nor the coefficients.
    cJpeg j = Sampled(MakePhoto(20, 12), 1, 2, 1, 1, 1, 1);
    const auto coefficients = j.Coefficients(0);
    for (Sampling s : {Sampling{0, 1, 0, 0, 0, 0}, Sampling{2, 2, 5, 1, 1, 1}, Sampling{1, 5, 1, 1, 1, 1},
                       Sampling{2, 2, 1, 1, 1, 0}, Sampling{2, 2, 0, 0, 0, 1}, Sampling{5, 1, 0, 0, 0, 0}}) {
        ExpectJpegError([&] { j.SetSamplingFrequencies(s.h1, s.v1, s.h2, s.v2, s.h3, s.v3); },
                        "Invalid Sampling Value");
        ASSERT_EQ(j.Components().size(), 3u);
        EXPECT_EQ(j.Components()[0].H, 1);
        EXPECT_EQ(j.Components()[0].V, 2);
        EXPECT_EQ(j.Coefficients(0), coefficients);
    }
    QByteArray out;
    EXPECT_EQ(j.SaveToMemory(out), 0);

    // A successful call drops the coefficients: nothing left to save.
    j.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    QByteArray none("untouched");
    EXPECT_EQ(j.SaveToMemory(none), cJpeg::NothingSampled);
    EXPECT_EQ(none, QByteArray("untouched"));
}

TEST(JpegSampling, ComponentSizesAndMargins)
{
    struct Case { int w, h; Sampling s; int sizes[3][4]; }; // Width, Height, Dh, Dv
    const Case cases[] = {
        {100, 20, {2, 2, 1, 1, 1, 1}, {{100, 20, 13, 3}, {50, 10, 7, 2}, {50, 10, 7, 2}}},
        {1, 1, {2, 2, 1, 1, 1, 1}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
        {37, 29, {4, 2, 2, 1, 1, 1}, {{37, 29, 5, 4}, {19, 15, 3, 2}, {10, 15, 2, 2}}},
        {17, 9, {1, 1, 0, 0, 0, 0}, {{17, 9, 3, 2}}},
    };
    for (const Case &c : cases) {
        cJpeg j = Sampled(MakePhoto(c.w, c.h), c.s.h1, c.s.v1, c.s.h2, c.s.v2, c.s.h3, c.s.v3);
        EXPECT_EQ(j.Width(), c.w);
        EXPECT_EQ(j.Height(), c.h);
        for (size_t k = 0; k < j.Components().size(); ++k) {
            const JpegComponent &comp = j.Components()[k];
            EXPECT_EQ(comp.Width, c.sizes[k][0]) << c.w << "x" << c.h << " component " << k;
            EXPECT_EQ(comp.Height, c.sizes[k][1]);
            EXPECT_EQ(comp.BlocksPerRow, c.sizes[k][2]);
            EXPECT_EQ(comp.BlockRows, c.sizes[k][3]);
            EXPECT_EQ(j.Coefficients(k).size(), size_t(comp.BlocksPerRow) * comp.BlockRows * 64);
        }
    }
}

// The stored coefficients equal a plain, line-by-line computation: colour
// conversion in single precision, columns then rows of the transform,
// quantisation halves to even; margins repeat the last column and row;
// subsampled components average whole rx x ry blocks of pixels (2 x 1, 1 x 2
// or one pixel at the last column and row of an odd size), or come from the
// stretched area where the factors do not divide. Quality 100 (every Q 1)
// keeps the samples' detail in the coefficients. Deviation: whole factors
// average blocks of pixels instead of stretching the area to the sample
// size, which misplaces the chroma of odd sizes.
TEST(JpegSampling, CoefficientsMatchPlainComputation)
{
    struct Case { int w, h, quality; Sampling s; };
    const Case cases[] = {
        {45, 37, 75, {1, 1, 1, 1, 1, 1}},   {100, 20, 90, {2, 2, 1, 1, 1, 1}},
        {45, 37, 100, {2, 2, 1, 1, 1, 1}},  {31, 17, 100, {2, 1, 1, 1, 1, 1}},
        {17, 9, 50, {1, 1, 0, 0, 0, 0}},    {1, 1, 75, {2, 2, 1, 1, 1, 1}},
        {3, 1, 100, {2, 2, 1, 1, 1, 1}},    {37, 29, 100, {4, 2, 2, 1, 1, 1}},
        {64, 48, 10, {1, 3, 1, 1, 1, 1}},   {43, 26, 100, {4, 4, 1, 1, 1, 1}},
        {29, 23, 100, {3, 3, 2, 2, 1, 1}},  // Cb: 3 / 2 does not divide
    };
    for (const Case &c : cases) {
        const QImage img = MakePhoto(c.w, c.h, uint32_t(c.w));
        cJpeg j = Sampled(img, c.s.h1, c.s.v1, c.s.h2, c.s.v2, c.s.h3, c.s.v3, c.quality);
        const bool grey = j.Components().size() == 1;
        int hmax = 1, vmax = 1;
        for (const JpegComponent &comp : j.Components()) {
            hmax = std::max(hmax, comp.H);
            vmax = std::max(vmax, comp.V);
        }
        for (size_t k = 0; k < j.Components().size(); ++k) {
            const JpegComponent &comp = j.Components()[k];
            const bool divides = hmax % comp.H == 0 && vmax % comp.V == 0;
            const std::vector<int16_t> ref =
                ReferenceComponent(img, comp, int(k), grey, j.QuantTable(comp.Tq),
                                   divides ? hmax / comp.H : 0, divides ? vmax / comp.V : 0);
            const JpegCoefficients coefficients = j.Coefficients(k);
            ASSERT_EQ(ref.size(), coefficients.size());
            size_t mismatches = 0;
            for (size_t i = 0; i < ref.size(); ++i)
                mismatches += ref[i] != coefficients[i];
            EXPECT_EQ(mismatches, 0u) << c.w << "x" << c.h << " q" << c.quality << " component " << k;
        }
    }
}

// Guards against rescaling the picture to the chroma size (17 columns to 9
// by a resampler) instead of averaging whole 2 x 2 blocks: a red last column
// and a red last row of an odd-size grey picture must stay in the last
// chroma sample column and row, so the chroma blocks left of and above them
// carry no colour at all (deviation: averaging, not stretching).
TEST(JpegSampling, OddEdgeColourStaysInTheLastChromaSamples)
{
    for (const bool column : {true, false}) {
        const int w = column ? 17 : 16, h = column ? 16 : 17;
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(120, 120, 120));
        for (int i = 0; i < (column ? h : w); ++i)
            img.setPixel(column ? w - 1 : i, column ? i : h - 1, qRgb(255, 0, 0));
        const cJpeg j = Sampled(img, 2, 2, 1, 1, 1, 1, 100);
        for (size_t k = 1; k < 3; ++k) {
            const JpegComponent &comp = j.Components()[k];
            ASSERT_EQ(comp.Width, column ? 9 : 8);
            ASSERT_EQ(comp.Height, column ? 8 : 9);
            ASSERT_EQ(comp.BlocksPerRow * comp.BlockRows, 2);
            const JpegCoefficients coefficients = j.Coefficients(k);
            // Block 0 holds samples 0..7 of grey pixels only.
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(coefficients[size_t(i)], 0) << "component " << k << " coefficient " << i;
            // Block 1 holds the red pixels alone, repeated over the block:
            // a flat block of the red's Cb or Cr.
            const float red = k == 1 ? 255 * -0.16874f : 255 * 0.5f;
            EXPECT_EQ(coefficients[64], int16_t(std::nearbyint(red * 8)));
            for (int i = 1; i < 64; ++i)
                EXPECT_EQ(coefficients[size_t(64 + i)], 0) << "component " << k << " coefficient " << i;
        }
    }
}

TEST(JpegSampling, AreaFormatsAndFailures)
{
    const QImage big = MakePhoto(60, 40, 7);
    const QRect area(13, 6, 30, 21);

    // The same pixels in another format or as an area of a larger picture,
    // at full size and subsampled (odd area: averaged edges).
    const QImage sources[] = {big, big.convertToFormat(QImage::Format_RGB888),
                              big.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                              big.convertToFormat(QImage::Format_RGB16).convertToFormat(QImage::Format_RGB32)};
    for (int factor : {1, 2}) {
        const cJpeg whole = Sampled(big.copy(area), factor, factor, 1, 1, 1, 1);
        for (int i = 0; i < 3; ++i) {
            cJpeg j;
            j.SetSamplingFrequencies(factor, factor, 1, 1, 1, 1);
            ASSERT_EQ(j.SampleHDC(sources[i], area.width(), area.height(), area.x(), area.y()), 0);
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(j.Coefficients(k), whole.Coefficients(k))
                    << "source " << i << " factor " << factor;
        }
    }
    // A format read through a conversion.
    {
        const QImage rgb16 = big.convertToFormat(QImage::Format_RGB16);
        const cJpeg ref = Sampled(sources[3].copy(area), 1, 1, 1, 1, 1, 1);
        cJpeg j;
        j.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
        ASSERT_EQ(j.SampleHDC(rgb16, area.width(), area.height(), area.x(), area.y()), 0);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(j.Coefficients(k), ref.Coefficients(k)) << k;
    }
    // Parts of the area beyond the picture are black.
    {
        QImage padded(50, 30, QImage::Format_RGB32);
        padded.fill(Qt::black);
        for (int y = 0; y < 30 - 10; ++y)
            for (int x = 0; x < 50 - 20; ++x)
                padded.setPixel(x, y, big.pixel(x + 30, y + 20));
        const cJpeg ref = Sampled(padded, 2, 1, 1, 1, 1, 1);
        cJpeg j;
        j.SetSamplingFrequencies(2, 1, 1, 1, 1, 1);
        ASSERT_EQ(j.SampleHDC(big, 50, 30, 30, 20), 0);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(j.Coefficients(k), ref.Coefficients(k)) << k;
    }

    // No working picture: result 1, and nothing to save afterwards.
    struct Bad { QImage img; int w, h; };
    const Bad bad[] = {{QImage(), 10, 10}, {big, 0, 10}, {big, 10, 0}, {big, 65536, 8}, {big, 8, -1}};
    for (const Bad &b : bad) {
        cJpeg j;
        EXPECT_EQ(j.SampleHDC(b.img, b.w, b.h, 0, 0), cJpeg::NoWorkPicture);
        QByteArray out;
        EXPECT_EQ(j.SaveToMemory(out), cJpeg::NothingSampled);
        EXPECT_TRUE(out.isEmpty());
    }
}

// ============================================================== segments

TEST(JpegFile, DefaultObjectLayout)
{
    cJpeg j = Sampled(MakePhoto(40, 24), 2, 2, 1, 1, 1, 1);
    cJpeg fresh;
    ASSERT_EQ(fresh.SampleHDC(MakePhoto(40, 24), 40, 24, 0, 0), 0);
    const QByteArray jpeg = Encode(fresh);
    EXPECT_EQ(jpeg, Encode(j)); // the defaults are 2x2, 1x1, 1x1 and quality 75
    const std::vector<Segment> segs = Parse(jpeg);
    EXPECT_EQ(Markers(segs), (std::vector<uint8_t>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4,
                                                   0xC4, 0xDA, 0xD9}));
    EXPECT_EQ(jpeg.left(20), Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                                    0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}));
    // DQT: table 0 then table 1, quality 75, zig-zag order.
    for (int t = 0; t < 2; ++t) {
        const QByteArray &p = Find(segs, 0xDB, t)->payload;
        ASSERT_EQ(p.size(), 65);
        EXPECT_EQ(uchar(p[0]), t);
        for (int z = 0; z < 64; ++z)
            EXPECT_EQ(uchar(p[1 + z]), fresh.QuantTable(t).Q[size_t(z)]);
    }
    EXPECT_EQ(uchar(Find(segs, 0xDB, 0)->payload[1]), 8);  // (16 * 50 + 50) / 100 = 8.5 -> 8
    EXPECT_EQ(uchar(Find(segs, 0xDB, 0)->payload[2]), 6);  // 11 -> 6
    EXPECT_EQ(Find(segs, 0xC0)->payload,
              Bytes({8, 0, 24, 0, 40, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // DHT: DC 0, AC 0, DC 1, AC 1.
    const int ids[4] = {0x00, 0x10, 0x01, 0x11};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uchar(Find(segs, 0xC4, i)->payload[0]), ids[i]);
    EXPECT_EQ(Find(segs, 0xDA)->payload, Bytes({3, 1, 0x00, 2, 0x11, 3, 0x11, 0x00, 0x3F, 0x00}));
    // Repeated saves code the same coefficients to the same bytes.
    EXPECT_EQ(Encode(fresh), jpeg);
}

TEST(JpegFile, ScanGrouping)
{
    struct Case { Sampling s; std::vector<std::vector<int>> scans; int dqt, dht; };
    const Case cases[] = {
        {{2, 2, 1, 1, 1, 1}, {{1, 2, 3}}, 2, 4},
        {{1, 1, 0, 0, 0, 0}, {{1}}, 1, 2},
        {{3, 3, 0, 0, 0, 0}, {{1}}, 1, 2},
        {{4, 4, 1, 1, 1, 1}, {{1}, {2, 3}}, 2, 4},
        {{4, 2, 2, 1, 1, 1}, {{1, 2}, {3}}, 2, 4},
        {{3, 4, 1, 1, 1, 1}, {{1}, {2, 3}}, 2, 4},
        {{2, 4, 2, 1, 1, 1}, {{1, 2}, {3}}, 2, 4},
        {{1, 1, 4, 4, 1, 1}, {{1}, {2}, {3}}, 2, 4},
    };
    for (const Case &c : cases) {
        cJpeg j = Sampled(MakePhoto(29, 35), c.s.h1, c.s.v1, c.s.h2, c.s.v2, c.s.h3, c.s.v3);
        const QByteArray jpeg = Encode(j);
        const std::vector<Segment> segs = Parse(jpeg);
        int dqt = 0, dht = 0;
        std::vector<std::vector<int>> scans;
        for (const Segment &s : segs) {
            dqt += s.marker == 0xDB;
            dht += s.marker == 0xC4;
            if (s.marker == 0xDA) {
                std::vector<int> ids;
                for (int i = 0; i < uchar(s.payload[0]); ++i)
                    ids.push_back(uchar(s.payload[1 + 2 * i]));
                scans.push_back(ids);
                EXPECT_EQ(s.payload.size(), 4 + 2 * int(ids.size()));
            }
        }
        EXPECT_EQ(scans, c.scans) << c.s.h1 << c.s.v1 << c.s.h2 << c.s.v2;
        EXPECT_EQ(dqt, c.dqt);
        EXPECT_EQ(dht, c.dht);
    }
    // A one-component scan starts FF DA 00 08 01 01 00 00 3F 00 for component 1.
    cJpeg j = Sampled(MakePhoto(16, 16), 4, 4, 1, 1, 1, 1);
    EXPECT_TRUE(Encode(j).contains(Bytes({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00})));
    cJpeg g = Sampled(MakePhoto(16, 16), 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(Find(Parse(Encode(g)), 0xC0)->payload.right(3), Bytes({1, 0x11, 0}));
}

TEST(JpegFile, Comment)
{
    const QImage img = MakePhoto(8, 8);
    cJpeg j;
    ASSERT_EQ(j.SampleHDC(img, 8, 8, 0, 0), 0);
    EXPECT_TRUE(j.Comment().isEmpty());
    EXPECT_EQ(Find(Parse(Encode(j)), 0xFE), nullptr);

    j.setComment(QStringLiteral("ramifloxia-thumbnail"));
    std::vector<Segment> segs = Parse(Encode(j));
    EXPECT_EQ(Markers(segs)[2], 0xFE); // right after APP0
    EXPECT_EQ(Find(segs, 0xFE)->payload, QByteArray("ramifloxia-thumbnail"));

    // Single-byte codes of the Western code page; '?' where there is none.
    j.setComment(QString::fromUtf8("Año €5 ‘x’ Ω"));
    EXPECT_EQ(Find(Parse(Encode(j)), 0xFE)->payload,
              QByteArray("A\xF1o \x80" "5 \x91x\x92 ?"));

    // The longest comment the length field holds, written in full.
    const QString longest(65533, QLatin1Char('c'));
    j.setComment(longest);
    const QByteArray jpeg = Encode(j);
    const int at = jpeg.indexOf(Bytes({0xFF, 0xFE}));
    ASSERT_GT(at, 0);
    EXPECT_EQ(Word(jpeg, at + 2), 0xFFFF);
    EXPECT_EQ(Find(Parse(jpeg), 0xFE)->payload.size(), 65533);

    ExpectJpegError([&] { j.setComment(QString(65534, QLatin1Char('d'))); }, "Illegal Comment Length");
    EXPECT_EQ(j.Comment(), longest);
}

// ======================================================= entropy coding

// Every block of every component decodes back to the stored coefficients;
// dummy blocks code DC difference 0 and EOB; 0xFF bytes are stuffed; each
// scan ends with 1-bits; no code is longer than 16 bits or all 1-bits.
TEST(JpegScans, CodedDataDecodesToTheCoefficients)
{
    struct Case { int w, h, quality; Sampling s; int dummies; };
    const Case cases[] = {
        // Y owns 13 x 3 blocks of a 14 x 4 grid; Cb and Cr fill theirs.
        {100, 20, 75, {2, 2, 1, 1, 1, 1}, 17},
        // One real and three dummy Y blocks.
        {1, 1, 75, {2, 2, 1, 1, 1, 1}, 3},
        {45, 37, 100, {1, 1, 1, 1, 1, 1}, 0},
        // Y with Cb interleaved: Y owns 5 x 4 of 8 x 4, Cb 3 x 2 of 4 x 2.
        {37, 29, 60, {4, 2, 2, 1, 1, 1}, 14},
        {64, 64, 20, {4, 4, 1, 1, 1, 1}, 0},
        {33, 17, 95, {1, 1, 0, 0, 0, 0}, 0},
        // Y owns 7 x 9 blocks of a 7 x 10 grid.
        {50, 70, 75, {1, 2, 1, 1, 1, 1}, 7},
        {23, 31, 85, {3, 2, 1, 1, 1, 1}, 0},
        {8, 8, 1, {1, 1, 1, 1, 1, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " q" << c.quality << " " << c.s.h1
                                        << "x" << c.s.v1);
        cJpeg j = Sampled(MakePhoto(c.w, c.h, 3), c.s.h1, c.s.v1, c.s.h2, c.s.v2, c.s.h3, c.s.v3,
                          c.quality);
        const Decoded d = Decode(Encode(j));
        ASSERT_EQ(d.comps.size(), j.Components().size());
        for (size_t k = 0; k < d.comps.size(); ++k) {
            const JpegComponent &comp = j.Components()[k];
            EXPECT_EQ(d.comps[k].Dh, comp.BlocksPerRow);
            EXPECT_EQ(d.comps[k].Dv, comp.BlockRows);
            const JpegCoefficients coefficients = j.Coefficients(k);
            EXPECT_TRUE(std::equal(d.comps[k].coefficients.begin(), d.comps[k].coefficients.end(),
                                   coefficients.begin(), coefficients.end()))
                << "component " << k;
        }
        EXPECT_EQ(d.dummyBlocks, c.dummies);
        EXPECT_EQ(d.badDummies, 0);
        EXPECT_TRUE(d.stuffingOk);
        EXPECT_TRUE(d.paddingOk);
        EXPECT_LE(d.longestCode, 16);
        EXPECT_TRUE(d.kraftBelowOne);
    }
}

// Pictures whose coded data is full of 0xFF bytes, and a block whose last
// coefficient is not zero (no EOB).
TEST(JpegScans, StuffingAndFullBlocks)
{
    // White noise at quality 100 gives long codes and many 0xFF bytes.
    QImage noise(64, 64, QImage::Format_RGB32);
    uint32_t s = 99;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            s = s * 1664525u + 1013904223u;
            noise.setPixel(x, y, s >> 8);
        }
    cJpeg j = Sampled(noise, 1, 1, 1, 1, 1, 1, 100);
    const QByteArray jpeg = Encode(j);
    const Segment *sos = Find(Parse(jpeg), 0xDA);
    ASSERT_NE(sos, nullptr);
    EXPECT_GT(sos->scanData.count(char(0xFF)), 10);
    bool fullBlock = false;
    for (size_t k = 0; k < j.Components().size(); ++k) {
        const JpegCoefficients coefficients = j.Coefficients(k);
        for (size_t b = 0; b < coefficients.size(); b += 64)
            fullBlock = fullBlock || coefficients[b + 63] != 0;
    }
    EXPECT_TRUE(fullBlock);
    const Decoded d = Decode(jpeg);
    ASSERT_EQ(d.comps.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(std::equal(d.comps[k].coefficients.begin(), d.comps[k].coefficients.end(),
                               j.Coefficients(k).begin()));
    EXPECT_TRUE(d.stuffingOk);
    EXPECT_TRUE(d.paddingOk);

    // A flat picture: every AC coefficient zero, every block one EOB; the
    // AC tables then hold a single symbol coded with one bit.
    QImage flat(40, 40, QImage::Format_RGB32);
    flat.fill(qRgb(200, 30, 90));
    cJpeg f = Sampled(flat, 2, 2, 1, 1, 1, 1);
    const Decoded df = Decode(Encode(f));
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(std::equal(df.comps[k].coefficients.begin(), df.comps[k].coefficients.end(),
                               f.Coefficients(k).begin()));
    EXPECT_EQ(f.AcTable(0).HUFFVAL, std::vector<uint8_t>{0x00});
    EXPECT_EQ(f.AcTable(0).BITS[0], 1);
    EXPECT_TRUE(df.paddingOk);
}

// A component whose real blocks all end at position 63 still gets an EOB
// code for the dummy blocks of its interleaved scan.
TEST(JpegScans, DummyBlocksAlwaysHaveAnEobCode)
{
    // Width 8 with factors 2x2: a column of dummy Y blocks in the MCU; noise
    // at quality 100 fills every coefficient of the real blocks.
    QImage noise(8, 16, QImage::Format_RGB32);
    uint32_t s = 5;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            s = s * 1664525u + 1013904223u;
            noise.setPixel(x, y, s >> 8);
        }
    cJpeg j = Sampled(noise, 2, 2, 1, 1, 1, 1, 100);
    const JpegCoefficients y = j.Coefficients(0);
    ASSERT_EQ(y.size(), 2u * 64);
    ASSERT_NE(y[63], 0);
    ASSERT_NE(y[127], 0);
    const Decoded d = Decode(Encode(j));
    EXPECT_EQ(d.dummyBlocks, 2);
    EXPECT_EQ(d.badDummies, 0);
    EXPECT_NE(j.AcTable(0).Size[0x00], 0);
    EXPECT_TRUE(d.paddingOk);
}

// ======================================================== Huffman tables

TEST(JpegHuffman, CodeLengthCornerCases)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int64_t>> counts;
        std::array<uint8_t, 16> bits;
        std::vector<uint8_t> values;
    };
    std::vector<std::pair<int, int64_t>> fib;
    int64_t a = 1, b = 1;
    for (int s = 0; s < 20; ++s) {
        fib.push_back({s, a});
        const int64_t c = a + b;
        a = b;
        b = c;
    }
    std::vector<std::pair<int, int64_t>> all;
    std::vector<uint8_t> allValues;
    for (int s = 0; s < 256; ++s) {
        all.push_back({s, 1});
        allValues.push_back(uint8_t(s));
    }
    const Case cases[] = {
        // One symbol: one code of one bit (the reserved symbol took the other).
        {"one symbol", {{7, 100}}, {1}, {7}},
        // Equal counts: the larger symbol is taken first, so 2 ends longer than 1.
        {"ties", {{0, 4}, {1, 2}, {2, 2}, {3, 4}}, {0, 3, 1}, {0, 1, 3, 2}},
        // Fibonacci counts want codes up to 20 bits; they are brought to 16 or less.
        {"over 16", fib, {0, 2, 2, 2, 2, 2, 2, 2, 2, 3, 1}, {18, 19, 16, 17, 14, 15, 12, 13, 10, 11,
                                                               8, 9, 6, 7, 4, 5, 0, 2, 3, 1}},
        // 256 equal symbols: the reserved symbol takes one 9-bit slot.
        {"all symbols", all, {0, 0, 0, 0, 0, 0, 0, 255, 1}, allValues},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::array<int64_t, 257> counts{};
        for (auto [sym, n] : c.counts)
            counts[size_t(sym)] = n;
        JpegHuffmanTable t;
        cJpeg::BuildHuffmanLengths(counts, t);
        EXPECT_EQ(t.BITS, c.bits);
        EXPECT_EQ(t.HUFFVAL, c.values);
        for (int64_t n : counts)
            EXPECT_EQ(n, 0);
        cJpeg::BuildHuffmanCodes(t, 255);
        // Canonical codes, none all 1-bits, the mask of the first bit.
        for (size_t i = 0; i < t.HUFFVAL.size(); ++i) {
            const int s = t.HUFFVAL[i];
            ASSERT_GT(t.Size[size_t(s)], 0);
            EXPECT_EQ(t.Mask[size_t(s)], 1u << (t.Size[size_t(s)] - 1));
            EXPECT_NE(t.Code[size_t(s)], (1 << t.Size[size_t(s)]) - 1);
        }
        int coded = 0;
        for (int s = 0; s < 256; ++s) {
            if (t.Size[size_t(s)] == 0) {
                EXPECT_EQ(t.Code[size_t(s)], -1);
                EXPECT_EQ(t.Mask[size_t(s)], 0u);
            } else {
                ++coded;
            }
        }
        EXPECT_EQ(coded, int(c.values.size()));
    }

    // Canonical order: first code 0, then +1, shifted at each longer size.
    std::array<int64_t, 257> counts{};
    counts[0] = 4;
    counts[1] = 2;
    counts[2] = 2;
    counts[3] = 4;
    JpegHuffmanTable t;
    cJpeg::BuildHuffmanLengths(counts, t);
    cJpeg::BuildHuffmanCodes(t, 11);
    EXPECT_EQ(t.Code[0], 0b00);
    EXPECT_EQ(t.Code[1], 0b01);
    EXPECT_EQ(t.Code[3], 0b10);
    EXPECT_EQ(t.Code[2], 0b110);
}

TEST(JpegHuffman, BadTablesAreRefused)
{
    auto table = [](std::array<uint8_t, 16> bits, std::vector<uint8_t> values) {
        JpegHuffmanTable t;
        t.BITS = bits;
        t.HUFFVAL = std::move(values);
        return t;
    };
    struct Case { const char *name; JpegHuffmanTable t; int limit; };
    std::vector<Case> cases = {
        {"no values", table({}, {}), 255},
        {"value above limit", table({2}, {3, 12}), 11},
        {"value twice", table({0, 2}, {5, 5}), 255},
        {"codes do not fit", table({3}, {1, 2, 3}), 255},
        {"counts and values differ", table({0, 3}, {1, 2}), 255},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectJpegError([&] { cJpeg::BuildHuffmanCodes(c.t, c.limit); }, "Bad Huffman Table");
    }
    // No symbol counted at all: no values, which the code builder refuses.
    std::array<int64_t, 257> none{};
    JpegHuffmanTable empty;
    cJpeg::BuildHuffmanLengths(none, empty);
    EXPECT_TRUE(empty.HUFFVAL.empty());
    ExpectJpegError([&] { cJpeg::BuildHuffmanCodes(empty, 255); }, "Bad Huffman Table");
}

// ============================================================ file output

TEST(JpegSave, ResultCodesAndWholeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage img = MakePhoto(30, 20);

    cJpeg unsampled;
    EXPECT_EQ(unsampled.SaveFile(QString()), cJpeg::EmptyFileName);
    EXPECT_EQ(unsampled.SaveFile(dir.filePath("never.jpg")), cJpeg::NothingSampled);
    EXPECT_FALSE(QFile::exists(dir.filePath("never.jpg")));

    cJpeg j;
    j.setComment(QStringLiteral("hello"));
    ASSERT_EQ(j.SampleHDC(img, 30, 20, 0, 0), 0);
    const QString path = dir.filePath("a.jpg");
    EXPECT_EQ(j.SaveFile(path), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    EXPECT_EQ(written, Encode(j));

    // An existing file is left as it is.
    QFile other(dir.filePath("b.jpg"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    EXPECT_EQ(j.SaveFile(other.fileName()), cJpeg::FileExists);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("keep me"));
    other.close();
    EXPECT_EQ(j.SaveFile(path), cJpeg::FileExists);

    // Failures of the file system are returned with a text, leaving no file.
    const QString missing = dir.filePath("no/such/folder/c.jpg");
    EXPECT_EQ(j.SaveFile(missing), cJpeg::WriteFailed);
    EXPECT_FALSE(j.LastErrorText().isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_EQ(j.SaveFile(dir.filePath("sub")), cJpeg::WriteFailed);
    EXPECT_TRUE(QFileInfo(dir.filePath("sub")).isDir());

    // A later success clears the text.
    EXPECT_EQ(j.SaveFile(dir.filePath("d.jpg")), 0);
    EXPECT_TRUE(j.LastErrorText().isEmpty());
}

// ============================================================ byte identity

namespace {

// A diagram-like picture: white page, filled boxes with dark borders and
// thin lines, so most blocks are flat and the coded data is full of long
// zero runs, end-of-block codes and repeated DC values.
QImage MakeDiagram(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    for (int i = 0; i < 40; ++i) {
        const int x0 = (i * 37) % std::max(1, w), y0 = (i * 53) % std::max(1, h);
        const int bw = 5 + (i * 7) % 31, bh = 4 + (i * 11) % 23;
        const QRgb fill = qRgb(40 + (i * 50) % 200, 90 + (i * 30) % 160, 200 - (i * 20) % 150);
        for (int y = y0; y < std::min(h, y0 + bh); ++y)
            for (int x = x0; x < std::min(w, x0 + bw); ++x) {
                const bool border = y == y0 || x == x0 || y == y0 + bh - 1 || x == x0 + bw - 1;
                img.setPixel(x, y, border ? qRgb(10, 10, 10) : fill);
            }
        for (int x = 0; x < w; ++x) // a thin line across
            img.setPixel(x, (y0 + x / 3) % h, qRgb(0, 0, 128));
    }
    return img;
}

QImage MakeNoise(int w, int h, uint32_t seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            img.setPixel(x, y, s >> 8);
        }
    return img;
}

// Encodes every picture of the set with one sampling at several qualities
// and returns the SHA-1 of all outputs (each with its length) in order.
// packedLimit 0 makes the scans compute their coefficients again.
QByteArray EncodingsDigest(const Sampling &s, const std::vector<QImage> &pictures, size_t packedLimit)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QImage &img : pictures)
        for (int quality : {100, 75, 12}) {
            cJpeg j;
            j.SetSamplingFrequencies(s.h1, s.v1, s.h2, s.v2, s.h3, s.v3);
            j.setQuality(quality);
            j.setPackedLimit(packedLimit);
            if (quality == 12)
                j.setComment(QStringLiteral("banda"));
            EXPECT_EQ(j.SampleHDC(img, img.width(), img.height(), 0, 0), 0);
            const QByteArray out = Encode(j);
            hash.addData(QByteArray::number(out.size()));
            hash.addData(out);
        }
    return hash.result().toHex().left(20);
}

} // namespace

// The coded files are the same bytes as the encoder wrote before it coded
// the page band by band, whether the scans code the packed blocks or
// compute the coefficients again. The digests were taken from that earlier
// encoder: each covers a photo, a diagram and noise at sizes that are no
// multiple of any MCU (one pixel, a few MCUs, many MCU rows), at three
// qualities.
TEST(JpegIdentity, FilesAreTheBytesOfTheWholePageEncoder)
{
    std::vector<QImage> pictures;
    for (const QSize size : {QSize(1, 1), QSize(13, 7), QSize(45, 37), QSize(61, 203), QSize(203, 29)}) {
        pictures.push_back(MakePhoto(size.width(), size.height(), 11));
        pictures.push_back(MakeDiagram(size.width(), size.height()));
    }
    pictures.push_back(MakeNoise(37, 45, 3));
    struct Case { Sampling s; const char *digest; };
    const Case cases[] = {
        // The export's choices: luminance factors with 1 x 1 chrominance.
        {{1, 1, 1, 1, 1, 1}, "318666784d4b9296e0f0"}, {{1, 2, 1, 1, 1, 1}, "eb38f02540e7e79d3821"},
        {{2, 1, 1, 1, 1, 1}, "e675e4ae37f3e9cb58dc"}, {{2, 2, 1, 1, 1, 1}, "ce71351591971db4d58e"},
        {{1, 3, 1, 1, 1, 1}, "f562d3a3cbc736e2e51f"}, {{3, 1, 1, 1, 1, 1}, "c4263c066fa188e6b541"},
        {{2, 3, 1, 1, 1, 1}, "1223df0d418a27ba18f3"}, {{3, 2, 1, 1, 1, 1}, "cc6a3db6cad475f453f6"},
        {{3, 3, 1, 1, 1, 1}, "bb58ca34036f082d9fb4"}, {{1, 4, 1, 1, 1, 1}, "551dc45c1a1801a8d89c"},
        {{4, 1, 1, 1, 1, 1}, "e819bbb89320edc5df73"}, {{2, 4, 1, 1, 1, 1}, "edc46686b57b13a37bf2"},
        {{4, 2, 1, 1, 1, 1}, "606c7e623ed3c86a61aa"}, {{3, 4, 1, 1, 1, 1}, "3aa2b3fc0d829a0ba3e2"},
        {{4, 3, 1, 1, 1, 1}, "e0612fc7fa47b74cc1a5"}, {{4, 4, 1, 1, 1, 1}, "0436a6226489a1f7b4e0"},
        {{1, 1, 0, 0, 0, 0}, "9f1b3f822f1a8b9f56a4"},
        // Other factors of the object: larger chrominance, one scan per
        // component, factors that do not divide (a stretched component).
        {{1, 1, 2, 2, 1, 1}, "20e10027194bc8d5ca99"}, {{1, 1, 4, 4, 1, 1}, "0d50accb64c3af135e80"},
        {{4, 2, 2, 1, 1, 1}, "ad8b96465ffd5c684a4a"}, {{3, 3, 2, 2, 1, 1}, "f889263abdaa0077edf7"},
        {{2, 2, 3, 1, 1, 2}, "a0ce48a6141756bf4194"},
    };
    for (const size_t limit : {cJpeg::kDefaultPackedLimit, size_t(0), size_t(1)}) {
        for (const Case &c : cases) {
            EXPECT_EQ(EncodingsDigest(c.s, pictures, limit).toStdString(), c.digest)
                << c.s.h1 << c.s.v1 << " " << c.s.h2 << c.s.v2 << " " << c.s.h3 << c.s.v3 << " limit "
                << limit;
        }
    }
}

// The same for the area forms: another pixel format, an area inside a larger
// picture, and an area partly outside it.
TEST(JpegIdentity, AreasAndFormatsAreTheBytesOfTheWholePageEncoder)
{
    const QImage big = MakePhoto(150, 90, 5);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QImage sources[] = {big, big.convertToFormat(QImage::Format_RGB888),
                              big.convertToFormat(QImage::Format_ARGB32)};
    const QRect areas[] = {QRect(0, 0, 150, 90), QRect(13, 6, 101, 67), QRect(70, 40, 97, 61)};
    for (const QImage &src : sources)
        for (const QRect &area : areas)
            for (int factor : {1, 2, 4}) {
                cJpeg j;
                j.SetSamplingFrequencies(factor, factor, 1, 1, 1, 1);
                j.setPackedLimit(factor == 2 ? 0 : cJpeg::kDefaultPackedLimit);
                ASSERT_EQ(j.SampleHDC(src, area.width(), area.height(), area.x(), area.y()), 0);
                const QByteArray out = Encode(j);
                hash.addData(QByteArray::number(out.size()));
                hash.addData(out);
            }
    EXPECT_EQ(hash.result().toHex().left(20).toStdString(), "d822da80309d6e11d0eb");
}

// Packed blocks that fill several chunks code to the same bytes as
// coefficients computed again for the scans.
TEST(JpegIdentity, PackedBlocksOverSeveralChunks)
{
    const QImage noise = MakeNoise(1100, 900, 17);
    for (const Sampling s : {Sampling{1, 1, 1, 1, 1, 1}, Sampling{4, 4, 1, 1, 1, 1}}) {
        cJpeg packed = Sampled(noise, s.h1, s.v1, s.h2, s.v2, s.h3, s.v3, 100);
        cJpeg again = Sampled(noise, s.h1, s.v1, s.h2, s.v2, s.h3, s.v3, 100);
        again.setPackedLimit(0);
        const QByteArray out = Encode(packed);
        // The coded data alone is larger than the first chunks of packed
        // values (64 KB, then doubling) together.
        EXPECT_GT(out.size(), 1 << 20);
        EXPECT_EQ(out, Encode(again)) << s.h1 << "x" << s.v1;
    }
}

// The object keeps the picture as it was when it was taken (a change made to
// the caller's picture afterwards does not reach the file), and codes with
// the quality in force when the file is written, the same as its tables.
// Deviation: quantising when the picture is taken would code a quality
// changed in between with tables that do not match the file's own.
TEST(JpegIdentity, PictureAsTakenQualityAsWritten)
{
    QImage img = MakePhoto(70, 50, 2);
    const QImage original = img.copy();
    cJpeg j;
    ASSERT_EQ(j.SampleHDC(img, img.width(), img.height(), 0, 0), 0);
    img.fill(Qt::black);
    cJpeg ref;
    ASSERT_EQ(ref.SampleHDC(original, original.width(), original.height(), 0, 0), 0);
    EXPECT_EQ(Encode(j), Encode(ref));

    j.setQuality(30);
    cJpeg before;
    before.setQuality(30);
    ASSERT_EQ(before.SampleHDC(original, original.width(), original.height(), 0, 0), 0);
    EXPECT_EQ(Encode(j), Encode(before));
}

// ================================================== independent readers

namespace {

struct SamplingChoice { const char *name; int h, v; bool grey; };

// The sixteen luminance factors of the export dialog and grey scale.
const SamplingChoice kChoices[] = {
    {"1:1", 1, 1, false}, {"1:2", 1, 2, false}, {"2:1", 2, 1, false}, {"2:2", 2, 2, false},
    {"1:3", 1, 3, false}, {"3:1", 3, 1, false}, {"2:3", 2, 3, false}, {"3:2", 3, 2, false},
    {"3:3", 3, 3, false}, {"1:4", 1, 4, false}, {"4:1", 4, 1, false}, {"2:4", 2, 4, false},
    {"4:2", 4, 2, false}, {"3:4", 3, 4, false}, {"4:3", 4, 3, false}, {"4:4", 4, 4, false},
    {"grey", 1, 1, true},
};

// Floors of the PSNR (dB) against the source, per quality, for the photo-like
// test picture, about 2 dB under what the encoder reaches. Colour pictures
// lose chroma detail with the coarser factors (the larger of H and V).
double PsnrFloor(int quality, const SamplingChoice &c)
{
    struct Floors { double q100, q75, q20; };
    static const Floors grey = {50, 38, 34};
    static const Floors byFactor[4] = {{48, 37, 31}, {37, 34, 30}, {34, 32, 28}, {28, 27, 25}};
    const Floors &f = c.grey ? grey : byFactor[std::max(c.h, c.v) - 1];
    return quality == 100 ? f.q100 : quality == 75 ? f.q75 : f.q20;
}

std::optional<QImage> RunDjpeg(const QString &djpeg, const QString &jpegPath, const QString &outPath)
{
    QProcess p;
    p.start(djpeg, {QStringLiteral("-pnm"), QStringLiteral("-outfile"), outPath, jpegPath});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "djpeg failed: " << p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.isEmpty()) << "djpeg warns: " << err.toStdString();
    QImage img(outPath);
    if (img.isNull()) {
        ADD_FAILURE() << "cannot read djpeg output";
        return std::nullopt;
    }
    return img;
}

} // namespace

TEST(JpegDecoders, DjpegAndQtDecodeEverySampling)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty())
        GTEST_SKIP() << "djpeg is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage img = MakePhoto(123, 77, 11); // no side a multiple of 8
    for (int quality : {100, 75, 20}) {
        for (const SamplingChoice &c : kChoices) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " " << c.name);
            cJpeg j;
            if (c.grey)
                j.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
            else
                j.SetSamplingFrequencies(c.h, c.v, 1, 1, 1, 1);
            j.setQuality(quality);
            j.setComment(QStringLiteral("Esquema generado con Ramifloxia"));
            ASSERT_EQ(j.SampleHDC(img, img.width(), img.height(), 0, 0), 0);
            const QString path = dir.filePath(QStringLiteral("q%1_%2.jpg").arg(quality).arg(
                QString::fromLatin1(c.name).replace(QLatin1Char(':'), QLatin1Char('x'))));
            ASSERT_EQ(j.SaveFile(path), 0);

            const std::optional<QImage> dj = RunDjpeg(djpeg, path, path + QStringLiteral(".pnm"));
            ASSERT_TRUE(dj.has_value());
            EXPECT_EQ(dj->size(), img.size());
            EXPECT_EQ(dj->isGrayscale(), c.grey);
            const double p1 = Psnr(img, *dj, c.grey);
            EXPECT_GE(p1, PsnrFloor(quality, c)) << "djpeg";

            QImage qt;
            ASSERT_TRUE(qt.load(path, "JPEG"));
            EXPECT_EQ(qt.size(), img.size());
            const double p2 = Psnr(img, qt, c.grey);
            EXPECT_GE(p2, PsnrFloor(quality, c)) << "Qt";
            // Both readers see nearly the same picture.
            EXPECT_GE(Psnr(*dj, qt, false), 35.0);
        }
    }
}

// Guards the alignment of subsampled chroma at odd sizes: a picture with
// sharp colour edges everywhere, one column and one row more than a multiple
// of 2, decodes (djpeg) at 4:2:0 as well as its even-size crop. Chroma
// rescaled to the odd size's sample count (241 columns to 121) drifts by up
// to half a pixel across the picture and loses 1.5 dB or more here
// (deviation: averaging, not stretching).
TEST(JpegDecoders, OddSizeChromaIsAsGoodAsTheEvenCrop)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty())
        GTEST_SKIP() << "djpeg is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Bars of changing width and colour, across and down.
    QImage odd(241, 181, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(220, 30, 40), qRgb(30, 160, 60), qRgb(40, 60, 210),
                            qRgb(240, 220, 40), qRgb(250, 250, 250), qRgb(150, 40, 170)};
    for (int y = 0; y < odd.height(); ++y)
        for (int x = 0; x < odd.width(); ++x) {
            const int across = (x + x * x / 600) / 15, down = (y + y * y / 500) / 13;
            odd.setPixel(x, y, colours[(across + 2 * down) % 6]);
        }
    const QImage even = odd.copy(0, 0, 240, 180);
    for (int quality : {90, 75}) {
        double psnr[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const QImage &img = i == 0 ? odd : even;
            cJpeg j = Sampled(img, 2, 2, 1, 1, 1, 1, quality);
            const QString path = dir.filePath(QStringLiteral("bars%1_%2.jpg").arg(i).arg(quality));
            ASSERT_EQ(j.SaveFile(path), 0);
            const std::optional<QImage> decoded = RunDjpeg(djpeg, path, path + QStringLiteral(".pnm"));
            ASSERT_TRUE(decoded.has_value());
            psnr[i] = Psnr(img, *decoded, false);
        }
        EXPECT_GE(psnr[0], psnr[1] - 0.2) << "quality " << quality << ": odd " << psnr[0] << " dB, even "
                                          << psnr[1] << " dB";
    }
}

TEST(JpegDecoders, FileReportsJfifAndTheComment)
{
    const QString fileTool = QStandardPaths::findExecutable(QStringLiteral("file"));
    if (fileTool.isEmpty())
        GTEST_SKIP() << "file is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cJpeg j;
    j.setComment(QStringLiteral("ramifloxia-thumbnail"));
    const QImage img = MakePhoto(569, 473);
    ASSERT_EQ(j.SampleHDC(img, 569, 473, 0, 0), 0);
    const QString path = dir.filePath("t.jpg");
    ASSERT_EQ(j.SaveFile(path), 0);
    QProcess p;
    p.start(fileTool, {QStringLiteral("-b"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("JPEG image data, JFIF standard 1.01"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("comment: \"ramifloxia-thumbnail\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("baseline"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("569x473"))) << out.toStdString();
}
