// Windows without a place of their own open centred on the main window and
// wholly on its screen.
#include "platform/window_place.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(WindowPlace, CentredOnTheAnchorAndKeptOnTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const struct
    {
        const char *what;
        QRect anchor;
        QSize frame;
        QPoint topLeft;
    } cases[] = {
        {"middle", QRect(400, 200, 800, 600), QSize(200, 100), QPoint(700, 450)},
        {"past the bottom", QRect(400, 600, 800, 400), QSize(300, 500), QPoint(650, 500)},
        {"past the top left", QRect(-300, -200, 400, 300), QSize(300, 400), QPoint(0, 0)},
        {"past the right", QRect(1400, 100, 400, 300), QSize(500, 200), QPoint(1100, 150)},
        {"taller than the screen", QRect(400, 200, 800, 600), QSize(200, 1200), QPoint(700, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = rf::CentredWithin(c.anchor, c.frame, screen);
        EXPECT_EQ(r.topLeft(), c.topLeft);
        EXPECT_EQ(r.size(), c.frame);
    }
}

TEST(WindowPlace, AWindowOpensOverTheMainWindowAndFitsTheScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    QMainWindow main;
    main.setGeometry(QRect(avail.topLeft() + QPoint(10, 10), QSize(avail.width() / 2, avail.height() / 2)));
    main.show();

    QWidget tool(&main, Qt::Tool);
    tool.resize(120, 80);
    rf::PlaceOnMainWindowWhenShown(&tool);
    tool.show();
    // (The frame is what is placed; this platform's frame differs from the
    // one allowed for by a few pixels.)
    EXPECT_LE(std::abs(tool.frameGeometry().center().x() - main.frameGeometry().center().x()), 4);
    // Where the frame is not known, a title bar is allowed for above the window.
    EXPECT_LE(std::abs(tool.frameGeometry().center().y() - main.frameGeometry().center().y()), 20);
    tool.hide();

    // Larger than the screen and resizable: made to fit, on the screen.
    QWidget big(&main, Qt::Tool);
    big.resize(avail.width() / 3, avail.height() + 300);
    rf::PlaceOnMainWindow(&big);
    big.show();
    EXPECT_GE(big.frameGeometry().top(), avail.top() - 4);
    EXPECT_LE(big.frameGeometry().bottom(), avail.bottom());
    EXPECT_LT(big.height(), avail.height());
}

} // namespace
