#pragma once
// ctwain ("qzmtwain.ctwain"): the scanner plug-in object. The program
// creates it at start-up and calls `Main` with its main window and the
// plug-in's number; `Main` adds the entry "Acquire image from TWAIN
// device..." to the "Plug-ins" menu, whose click calls `EntryPoint`, which
// opens the scanner window.
#include <QObject>
#include <QVariant>

namespace qzmtwain {

class ctwain : public QObject
{
    Q_OBJECT
public:
    explicit ctwain(QObject *parent = nullptr);

    Q_INVOKABLE void Main(QObject *QZMObject, qint32 lPID);
    Q_INVOKABLE void EntryPoint();
};

} // namespace qzmtwain
