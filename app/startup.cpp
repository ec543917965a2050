#include "app/startup.h"

#include "app/main_window.h"

QString CommandLineOf(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

Form1 *Main(const QString &commandLine)
{
    // The common controls and the visual-style support of the original need
    // no set-up here: the toolkit's style is in place from the start.
    auto *form = new Form1();
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setCommandLine(commandLine);
    form->Show();
    return form;
}
