#pragma once
// The language chooser `lG` ("Seleccione su idioma"): lists the language
// files of the folder "Idiomas" (names without ".ini"); opening it makes
// Spanish the running language, clicking a language shows it at once on the
// main window and on the chooser, and "Usar mi idioma" stores the language
// in the settings file for the next start.
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace rf {

// What the chooser asks of the main window, which implements it.
class LanguageHost
{
public:
    virtual ~LanguageHost();
    // Points the main window's file list `file` at `folder` with the name
    // pattern `pattern` and returns the names it then holds (no folder,
    // sorted by name; empty when the folder is missing).
    virtual QStringList ListarArchivos(const QString &folder, const QString &pattern) = 0;
    // Translates the main window from the current language (section "main").
    virtual void TraducirPrincipal() = 0;
};

class LanguageChooser : public QDialog
{
    Q_OBJECT

public:
    // Loads the chooser (see above); `eMenu`: the enhanced dialog look.
    LanguageChooser(LanguageHost &host, bool eMenu, QWidget *owner = nullptr);

    QListWidget *idiomas() const { return m_idiomas; }
    QPushButton *aceptar() const { return m_aceptar; }
    QLabel *Label1() const { return m_label1; }

    // The language of the selected line becomes the running one.
    Q_INVOKABLE void idiomas_Click();
    // Stores the running language, then closes (message 30 when it cannot
    // be stored).
    Q_INVOKABLE void aceptar_Click();

private:
    LanguageHost &m_host;
    QListWidget *m_idiomas = nullptr;
    QPushButton *m_aceptar = nullptr;
    QLabel *m_label1 = nullptr;
};

} // namespace rf
