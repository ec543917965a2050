#include "app/main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ramifloxia"));
    Form1 w;
    w.show();
    return app.exec();
}
