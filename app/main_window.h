#pragma once
// Form1: the main window, the by-name face of the program.
#include <QMainWindow>

class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
};
