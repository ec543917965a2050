// libs: plugins app
// The program's window as main() makes it, with every paint within it
// written to the standard error: after each key or mouse button the window
// system delivers, each widget's paint (ms after the key, the widget, the
// painted region's bounds in the window's coordinates, its pieces and
// area), so that what a key repaints on the screen can be seen under X:
//   paint_probe [document.qzm] 2> paints.txt
// Drive it with xdotool; each line:
//   key <key> at <ms since start>
//   paint +<ms after the key> <widget> <x>,<y> <w>x<h> rects=<n> area=<px>
#include "app/safe_application.h"
#include "app/startup.h"
#include "plugins/plugin_host.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QWidget>

#include <cstdio>

namespace {

class PaintLog : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The window system's events come to the window first.
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) && o->isWindowType()) {
            m_key = m_clock.nsecsElapsed();
            const int key = e->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(e)->key() : -1;
            std::fprintf(stderr, "key %d at %.1f\n", key, double(m_key) / 1e6);
        } else if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            const QRegion &r = static_cast<QPaintEvent *>(e)->region();
            qint64 area = 0;
            for (const QRect &p : r)
                area += qint64(p.width()) * p.height();
            const QRect b = r.boundingRect().translated(w->mapTo(w->window(), QPoint(0, 0)));
            std::fprintf(stderr, "paint +%.1f %s/%s %d,%d %dx%d rects=%d area=%lld\n",
                         double(m_clock.nsecsElapsed() - m_key) / 1e6, w->metaObject()->className(),
                         qPrintable(w->objectName()), b.x(), b.y(), b.width(), b.height(), int(r.rectCount()),
                         static_cast<long long>(area));
        }
        return QObject::eventFilter(o, e);
    }
    QElapsedTimer m_clock;
    qint64 m_key = 0;
};

} // namespace

int main(int argc, char **argv)
{
    static rf::plugins::PluginWindowServices services;
    RamifloxiaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ramifloxia"));
    PaintLog log;
    log.m_clock.start();
    app.installEventFilter(&log);
    const StartRequest start = StartRequestOf(QApplication::arguments().mid(1));
    Main(start.commandLine, services, start.minimised);
    return app.exec();
}
