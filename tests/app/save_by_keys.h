#pragma once
// Saving the document as a user does: Ctrl+G on the window, then in the
// save window the path typed as the name, and Enter.
#include "app/main_window.h"
#include "tests/support/wait.h"
#include "windows/save_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

inline void SaveByKeys(Form1 &form, const QString &path)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The save window is modal: it is answered from the event loop it runs.
    bool answered = false;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *sv = qobject_cast<rf::SaveDialog *>(QApplication::activeModalWidget());
        if (!sv || !sv->isVisible() || answered)
            return;
        answered = true;
        answer.stop();
        QLineEdit *name = sv->Text1();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    answer.start();
    QTest::keyClick(form.windowHandle(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(rf::test::WaitFor([&] { return answered && !QApplication::activeModalWidget(); }));
}
