// libs: app
// Writes the program's icon strip as a PNG (scaled up by an optional factor)
// so that its cells can be looked at: icon_strip out.png [scale]
#include "app/icon_strip.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <algorithm>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: icon_strip out.png [scale]\n");
        return 2;
    }
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    QImage strip = rf::IconStrip::Strip();
    if (scale > 1)
        strip = strip.scaled(strip.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!strip.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
