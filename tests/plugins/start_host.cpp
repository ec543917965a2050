// A host for the plug-in start tests that must run in a process of their
// own (a plug-in that crashes takes its process with it): builds the main
// window as main() does, with the plug-in host, starts it, and writes the
// text of every message box it would have shown to standard output, one
// per line, before it ends. Its folders come from the environment
// (RAMIFLOXIA_PROGRAM_DIR, XDG_*), as the test that starts it set them. A
// first run's language chooser is accepted as a user would.
#include "app/main_window.h"
#include "app/ventanas.h"
#include "tests/support/scripted_messages.h"
#include "plugins/plugin_host.h"
#include "windows/language_chooser.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    auto messages = std::make_shared<rf::ScriptedMessages>();
    rf::ScopedMessageHandler guard(messages);
    {
        rf::plugins::PluginWindowServices services;
        Form1 form(services);
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [] {
            auto *lG = qobject_cast<rf::LanguageChooser *>(rf::Ventanas::Find(QStringLiteral("lG")));
            if (lG && lG->isVisible())
                lG->aceptar()->click();
        });
        chooser.start(5);
        form.Show();
        chooser.stop();
        for (const rf::ScriptedMessages::Request &r : messages->log())
            std::printf("%s\n", QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
        std::fflush(stdout);
        form.SalirWS();
    }
    return 0;
}
