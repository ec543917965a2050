#include "app/main_window.h"

Form1::Form1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Ramifloxia"));
    resize(800, 600);
}
