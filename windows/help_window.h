#pragma once
// The help window `aa` ("Ayuda de Ramifloxia"): a small fixed tool window,
// above every other window, that shows one help text in the read-only box
// `texto` and closes with "Aceptar". It is not translated: its caption and
// button read the same in every language.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rf {

class HelpWindow : public QDialog
{
    Q_OBJECT

public:
    // `eMenu`: the enhanced dialog look is on.
    HelpWindow(bool eMenu, QWidget *owner = nullptr);

    QPlainTextEdit *texto() const { return m_texto; }
    QPushButton *aceptar() const { return m_aceptar; }

    Q_INVOKABLE void aceptar_Click();

private:
    QLabel *m_image1 = nullptr;
    QPlainTextEdit *m_texto = nullptr;
    QPushButton *m_aceptar = nullptr;
};

} // namespace rf
