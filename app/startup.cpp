#include "app/startup.h"

#include "app/main_window.h"

QString CommandLineOf(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

Form1 *Main(const QString &commandLine, const std::function<void(Form1 &)> &install)
{
    auto *form = new Form1();
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setCommandLine(commandLine);
    if (install)
        install(*form);
    form->Show();
    return form;
}
