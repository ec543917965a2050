#include "app/safe_application.h"
#include "app/startup.h"
#include "plugins/plugin_host.h"

#include <exception>
#include <new>

int main(int argc, char **argv)
{
    // Failures of commands are caught and reported at the top of each event.
    // The window's services, the plug-in host's among them; they outlive the
    // window, which is deleted while the events run.
    static rf::plugins::PluginWindowServices services;
    RamifloxiaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ramifloxia"));
    try {
        // The program is the top of the layers: it hands the window its
        // plug-in host.
        const StartRequest start = StartRequestOf(QApplication::arguments().mid(1));
        Main(start.commandLine, services, start.minimised);
    } catch (const std::bad_alloc &) {
        RamifloxiaApplication::ReportFailure(nullptr, true);
    } catch (const std::exception &e) {
        RamifloxiaApplication::ReportFailure(e.what(), false);
    }
    return app.exec();
}
