#pragma once
// The program's QApplication. Every event is delivered inside a guard: an
// exception a command lets out (std::bad_alloc when a picture or page does
// not fit in memory, any other std::exception) is reported in a message box
// and the program goes on, instead of ending in std::terminate when the
// exception would cross the event loop.
#include <QApplication>

class RamifloxiaApplication : public QApplication
{
public:
    RamifloxiaApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The report for a failure (also used by tests): message "f8" for an
    // allocation failure, the failure's own text otherwise.
    static void ReportFailure(const char *what, bool outOfMemory);
};
