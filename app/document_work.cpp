#include "app/document_work.h"

#include "app/page_pictures.h"
#include "docfile/undo.h"
#include "pictures/picture_work.h"
#include "platform/bands.h"
#include "platform/memory_info.h"
#include "render/kept_page.h"
#include "render/lines.h"
#include "render/shadows.h"

#include <QCoreApplication>

DocumentWork::DocumentWork(std::unique_ptr<PagePicturesHost> pictureHost,
                           std::function<std::unique_ptr<rf::UndoHistory>()> makeUndo)
    : m_bands(rf::BandPool::Share()), m_decoding(std::make_unique<rf::pictures::PictureWork>()),
      m_pictures(std::make_unique<PagePictures>(std::move(pictureHost), *m_decoding)),
      m_makeUndo(std::move(makeUndo)),
      m_quitWatch(std::make_unique<QObject>()), m_kept(std::make_unique<rf::render::KeptPage>())
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_quitWatch.get(), [this] { Stop(); });
}

DocumentWork::~DocumentWork()
{
    Stop();
}

void DocumentWork::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // 1. The arrivals.
    m_pictures->StopListening();
    // 2. The picture decoding.
    m_decoding->Stop();
    // 3. The undo levels' store.
    if (m_undo)
        m_undo->Stop();
    // 4. The band pool.
    m_bands.reset();
    // 5. What the redraws keep.
    m_kept->Forget();
}

// ---- what the page's redraws keep ------------------------------------------

void DocumentWork::RedrawEnded()
{
    if (rf::MemoryShort())
        DropKeptDrawing();
}

void DocumentWork::DropKeptDrawing()
{
    m_kept->Forget();
    m_decoding->Copies().ForgetTaken();
    rf::render::ClearDrawnAlphaShadows();
    rf::render::ClearLineCurves();
}

rf::UndoHistory &DocumentWork::UndoLevels()
{
    if (!m_undo) {
        m_undo = m_makeUndo ? m_makeUndo() : std::make_unique<rf::UndoHistory>();
        // Made after Stop (a redraw while the window is taken apart or after
        // the event loop ended): it starts no store thread either.
        if (m_stopped)
            m_undo->Stop();
    }
    return *m_undo;
}
