#pragma once
// The program's main window in a benchmark process, as main() makes it, and
// what the rows need around it: the event queue run until it is empty (so
// that the repaint a key causes is timed with it), the window's keys and
// clicks sent through the window system's path (QTest on the window), and
// the process's memory and thread time. (A benchmark that starts the window
// defines where the program's files are: see temporary_home.h.)
#include "app/main_window.h"
#include "app/page_widget.h"
#include "app/safe_application.h"
#include "app/startup.h"
#include "model/document.h"
#include "platform/dispatch.h"
#include "platform/rounding.h"
#include "platform/user_settings.h"
#include "plugins/plugin_host.h"
#include "tests/support/scripted_messages.h"
#include "bench/support/temporary_home.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <memory>
#include <string>

#include <time.h>

namespace bench {

// Counts the events delivered, so that the queue can be run until it is
// empty. Timer events alone do not count as work: the window's periodic
// timers would otherwise keep it busy for ever.
class EventCounter : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Timer && e->type() != QEvent::ZeroTimerEvent)
            ++count;
        return QObject::eventFilter(o, e);
    }
    long count = 0;
};

// The counter installed on the application for the run (WindowProcess).
inline EventCounter *g_counter = nullptr;

// Runs the event loop until a pass delivers nothing but timer events.
inline void Drain()
{
    for (int pass = 0; pass < 200; ++pass) {
        const long before = g_counter->count;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (g_counter->count == before)
            break;
    }
}

// A line of /proc/self/status ("VmHWM:", "VmRSS:"), MB.
inline double StatusMegabytes(const std::string &line)
{
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == line) {
            double kb = 0;
            f >> kb;
            return kb / 1024.0;
        }
        std::string rest;
        std::getline(f, rest);
    }
    return 0;
}

// The process's resident memory, MB.
inline double ResidentMegabytes()
{
    return StatusMegabytes("VmRSS:");
}

// The processor time of the calling thread so far, s.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What main() of a benchmark that starts the window sets up, for as long as
// this lives: the offscreen platform, the per-user folders of a temporary
// home and a program folder of its own filled as an install fills it, the
// program's application with the event counter installed, the first start
// behind it and scripted answers to the modal questions.
class WindowProcess
{
public:
    WindowProcess(int &argc, char **argv) : m_app(argc, argv)
    {
        QApplication::setApplicationName(QStringLiteral("Ramifloxia"));
        g_counter = &m_counter;
        m_app.installEventFilter(&m_counter);
        rf::UserSettings::set(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("0"));
        rf::MessageService::install(m_messages);
    }
    ~WindowProcess() { m_app.removeEventFilter(&m_counter); }
    WindowProcess(const WindowProcess &) = delete;
    WindowProcess &operator=(const WindowProcess &) = delete;

    // The answers given and the messages told so far.
    const std::shared_ptr<rf::ScriptedMessages> &messages() const { return m_messages; }

private:
    // Set before the application is made, removed after it is gone.
    struct Folders
    {
        Folders()
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
            UseTemporaryHome(home);
            UseProgramFolderAsInstalled(prog);
        }
        QTemporaryDir home;
        QTemporaryDir prog;
    };
    Folders m_folders;
    RamifloxiaApplication m_app;
    EventCounter m_counter;
    std::shared_ptr<rf::ScriptedMessages> m_messages = std::make_shared<rf::ScriptedMessages>();
};

// The main window as main() makes it (with the plug-in host), `arguments`
// on its command line, shown and painted.
class ProgramWindow
{
public:
    explicit ProgramWindow(const QStringList &arguments)
    {
        m_form = Main(CommandLineOf(arguments), m_services);
        Drain();
    }
    ~ProgramWindow()
    {
        // Deleted, not closed: closing would ask whether to leave.
        delete m_form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Drain();
    }
    ProgramWindow(const ProgramWindow &) = delete;
    ProgramWindow &operator=(const ProgramWindow &) = delete;

    // The window at `size` made active, as the user's window is, for the
    // keys and the menu shortcuts.
    void Activate(QSize size)
    {
        m_form->resize(size);
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form))
            qWarning("the window did not become active");
        Drain();
    }
    // Whether the window is still there.
    bool Exists() const { return !m_form.isNull(); }
    Form1 &form() { return *m_form; }
    QWindow *window() { return m_form->windowHandle(); }

    // Centre of box i in the window's coordinates.
    QPoint BoxCentre(int i)
    {
        const rf::BoxData &b = m_form->doc().Box(i);
        const QPoint onPage(int((b.Left + b.Width / 2) / rf::kTwipsPerPixel),
                            int((b.Top + b.Height / 2) / rf::kTwipsPerPixel));
        return m_form->cont()->mapTo(m_form.data(), onPage);
    }
    // A click on box i, its events handled.
    void Click(int i)
    {
        const QPoint p = BoxCentre(i);
        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p);
        Drain();
    }
    // The first key of `seq` pressed and released (not handled yet).
    void Keys(const QKeySequence &seq)
    {
        const QKeyCombination k = seq[0];
        QTest::keyClick(window(), k.key(), k.keyboardModifiers());
    }
    // The shortcut of the menu item `item` ("mDeshacer"), empty if none.
    QKeySequence Shortcut(const char *item)
    {
        QAction *a = m_form->MenuItem(QString::fromLatin1(item));
        return a ? a->shortcut() : QKeySequence();
    }

private:
    rf::plugins::PluginWindowServices m_services;
    QPointer<Form1> m_form;
};

} // namespace bench
