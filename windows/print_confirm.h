#pragma once
// The window `pr` ("Impresión en curso") shown while a print job waits:
// "Aceptar" sends the job, "Cancelar impresión" abandons it. It has no
// close box; closed any other way it abandons the job too. The answer goes
// to `Confirmar` (true only for "Aceptar"). For a job that goes to a PDF
// file the text says that the file is written when "Aceptar" is pressed.
#include <QDialog>

#include <functional>

namespace rf {

class PrintConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrintConfirmDialog(std::function<void(bool doPrint)> Confirmar, QWidget *parent = nullptr);

    // The job goes to the PDF file `path`: the text says so (message
    // "pdfconfirm").
    void DestinoArchivo(const QString &path);

    Q_INVOKABLE void command1_Click();
    Q_INVOKABLE void command2_Click();

private:
    std::function<void(bool)> m_confirmar;
};

} // namespace rf
