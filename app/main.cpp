#include "app/startup.h"

#include <QApplication>

// Qt must exist before Main runs; mid(1) drops the program's own name.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ramifloxia"));
    Main(CommandLineOf(QApplication::arguments().mid(1)));
    return app.exec();
}
