// EndRequest from a plug-in: "Running" goes to "0" and the program's event
// loop ends, with no question and nothing saved. (Its own program: it runs
// and ends the application's event loop.)
#include "plugin_fixture.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QTimer>

class EndRequestTest : public PluginFixture
{};

TEST_F(EndRequestTest, EndsTheEventLoopAtOnceAndMarksACleanEnd)
{
    Put("libqzmmuestra.so");
    auto f = StartedWithPlugins();
    ASSERT_EQ(Reg("Main", "Running"), QStringLiteral("1"));
    QAction *salir = f->MenuItem(QStringLiteral("mCPlug(3)"));
    ASSERT_TRUE(salir);
    // A loop that never ended would be ended by this ceiling, which goes
    // with the test.
    bool timedOut = false;
    QTimer ceiling;
    ceiling.setSingleShot(true);
    QObject::connect(&ceiling, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    ceiling.start(rf::test::kHungTestMs);
    QTimer::singleShot(0, salir, &QAction::trigger);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(Reg("Main", "Running"), QStringLiteral("0"));
    // No exit question was asked, and the window did not unload.
    EXPECT_TRUE(m_messages->log().isEmpty());
    EXPECT_TRUE(f->isVisible());
}
