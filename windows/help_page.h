#pragma once
// The program's help viewer: one window that shows the HTML help pages that
// ship beside the program and follows the pages' own links (contents,
// sections, the page of the other language), with the usual keys to go back
// and forward (Alt+Left, Alt+Right). It reads local files only, so help works
// without a network. A link to anything but a local file (a web address,
// an e-mail address) goes to `Externo`. Its caption is the page's title.
#include <QUrl>
#include <QWidget>

#include <functional>

class QTextBrowser;

namespace rf {

class HelpPageWindow : public QWidget
{
    Q_OBJECT

public:
    // `Externo` receives the links that leave the help pages.
    explicit HelpPageWindow(std::function<void(const QUrl &)> Externo, QWidget *owner = nullptr);

    // Shows the page `path` (a local HTML file). False, showing nothing new,
    // when the file cannot be read.
    bool MostrarPagina(const QString &path);

    QTextBrowser *pagina() const { return m_pagina; }

private:
    void Enlace(const QUrl &link);
    void TituloDePagina();

    QTextBrowser *m_pagina = nullptr;
    std::function<void(const QUrl &)> m_externo;
};

} // namespace rf
