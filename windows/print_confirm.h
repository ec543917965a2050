#pragma once
// The window `pr` ("Impresión en curso") shown while a print job waits:
// "Aceptar" sends the job, "Cancelar impresión" abandons it. It has no
// close box; closed any other way it abandons the job too. The answer goes
// to `Confirmar` (true only for "Aceptar").
#include <QDialog>

#include <functional>

namespace rf {

class PrintConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrintConfirmDialog(std::function<void(bool doPrint)> Confirmar, QWidget *parent = nullptr);

    Q_INVOKABLE void command1_Click();
    Q_INVOKABLE void command2_Click();

private:
    std::function<void(bool)> m_confirmar;
};

} // namespace rf
