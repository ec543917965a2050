#pragma once
// Pictures shared by the benchmarks.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench {

// Deterministic photo-like picture: smooth gradients plus noise. Each
// `variant` gives another picture (its noise and the phase of its gradients).
inline QImage MakePhoto(int w, int h, int variant = 0)
{
    QImage img(w, h, QImage::Format_RGB32);
    uint32_t s = 12345 + uint32_t(variant) * 7919u;
    const double phase = 0.37 * variant;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const int n = int(s % 9) - 4;
            const double u = double(x) / w + phase, v = double(y) / h;
            auto cl = [](double t) { return int(std::clamp(t, 0.0, 255.0)); };
            line[x] = qRgb(cl(128 + 100 * std::sin(6.0 * u + 2.0 * v) + 20 * std::sin(40 * u * v) + n),
                           cl(128 + 90 * std::cos(5.0 * v - 3.0 * u) + n),
                           cl(128 + 80 * std::sin(3.0 * u * u + 7.0 * v) + n));
        }
    }
    return img;
}

} // namespace bench
