/*
 * Shows local help pages in a text browser and decides itself where a clicked link leads. Enlace
 * loads a local target into the same browser and passes other links to the callback given at
 * construction. A change of the browser's source, from MostrarPagina or from a link, also renews
 * the window title.
 */
#include "windows/help_page.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace rf {

HelpPageWindow::HelpPageWindow(std::function<void(const QUrl &)> Externo, QWidget *owner)
    : QWidget(owner, Qt::Window), m_externo(std::move(Externo))
{
    setObjectName(QStringLiteral("ayudaPrograma"));
    setWindowTitle(QStringLiteral("Ramifloxia"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pagina = new QTextBrowser(this);
    m_pagina->setObjectName(QStringLiteral("pagina"));
    // Links are followed here, so that nothing but a local page is loaded.
    m_pagina->setOpenLinks(false);
    m_pagina->setOpenExternalLinks(false);
    layout->addWidget(m_pagina);
    connect(m_pagina, &QTextBrowser::anchorClicked, this, &HelpPageWindow::Enlace);
    connect(m_pagina, &QTextBrowser::sourceChanged, this, &HelpPageWindow::TituloDePagina);
    resize(760, 620);
}

bool HelpPageWindow::MostrarPagina(const QString &path)
{
    QFile file(path);
    // The trial opening shows that the page can be read before the one in view is replaced; the
    // browser reads the file by itself later.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // Setting the source already shown would not read the file again, so a repeated request
    // reloads it.
    if (m_pagina->source() == url)
        m_pagina->reload();
    else
        m_pagina->setSource(url, QTextDocument::HtmlResource);
    return true;
}

void HelpPageWindow::Enlace(const QUrl &link)
{
    // A bare "#x" resolves to the current page with that fragment and so counts as local.
    // toLocalFile leaves the fragment out, so the file test below sees the plain path.
    const QUrl target = m_pagina->source().resolved(link);
    if (target.isLocalFile()) {
        // Another section of the page scrolls to it; another page of the
        // help loads, when it is there.
        if (QFileInfo(target.toLocalFile()).isFile())
            m_pagina->setSource(target, QTextDocument::HtmlResource);
        return;
    }
    // The callback may be empty; the link then does nothing.
    if (m_externo)
        m_externo(link);
}

void HelpPageWindow::TituloDePagina()
{
    const QString title = m_pagina->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Ramifloxia") : title);
}

} // namespace rf
