#include "app/main_window.h"

#include <gtest/gtest.h>

TEST(Startup, MainWindowIsNamedForm1)
{
    Form1 w;
    w.show();
    EXPECT_EQ(w.objectName(), QStringLiteral("Form1"));
    EXPECT_TRUE(w.isVisible());
}
