#pragma once
// A menu item's shortcut typed in the main window, as the user types it.
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QTest>

#include <gtest/gtest.h>

namespace rf::test {

// The shortcut of the menu item named `item`, typed in the window, made
// active first (another window may have taken it).
inline void Shortcut(Form1 &form, const char *item)
{
    QAction *a = form.MenuItem(QString::fromLatin1(item));
    ASSERT_TRUE(a) << item;
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << item;
    const QKeyCombination k = a->shortcut()[0];
    QTest::keyClick(&form, k.key(), k.keyboardModifiers());
    QApplication::processEvents();
}

} // namespace rf::test
