#pragma once
// The background work of one open window and its document, with one owner:
// the window makes it as it is built and ends it first as it goes.
//
// What it owns:
//   - the decoding of the page's pictures (its threads, the pictures
//     decoded in the background, the copies made for the page), one per
//     window: a second window in the same process decodes on its own, and
//     ending one window leaves the other's decoding alone;
//   - the arrivals of those pictures at the window (PagePictures: the page
//     drawn again, the progress bar, the waits of exports and prints);
//   - a share of the band pool that splits rows among the cores
//     (platform/bands.h), shared with the other windows' owners: its work
//     never outlives a call, and the last share to go ends its threads;
//   - the document's undo levels (rf::UndoHistory: the window's own folder,
//     the diagrams kept in memory and the store's writer thread), made at
//     their first use;
//   - what the page's redraws keep from one to the next (KeptDrawing
//     below): no thread of its own.
//
// Stop ends the work in this order, each step once:
//   1. the arrivals: nothing more is told to the window (no repaint, no
//      progress) from here on;
//   2. the picture decoding: the queued jobs are dropped, those under way
//      stopped (their helper processes killed) and the threads joined; the
//      copies not taken are dropped;
//   3. the undo levels: the store's queued pictures and records are
//      dropped and the one being written is waited for (a stored file is
//      never left half written); the diagrams kept in memory are let go of.
//      The levels' files go with the history, when the owner goes;
//   4. the band pool: this window's share is let go of; the last share ends
//      the pool's idle threads;
//   5. what the redraws keep: let go of (a redraw afterwards draws the
//      whole page).
// Nothing of it runs after Stop: no thread is left to be ended by a static
// destructor or by the application's teardown after main returns. The
// window's end stops it, and so does the end of the application's event
// loop, should the window outlive it.
#include <functional>
#include <memory>

class PagePictures;
class QObject;
class PagePicturesHost;

namespace rf {
class BandPool;
class UndoHistory;
namespace pictures {
class PictureWork;
}
namespace render {
class KeptPage;
}
} // namespace rf

class DocumentWork
{
public:
    // `makeUndo` makes the undo levels at their first use (with the window's
    // way of telling what could not be kept).
    DocumentWork(std::unique_ptr<PagePicturesHost> pictureHost,
                 std::function<std::unique_ptr<rf::UndoHistory>()> makeUndo);
    // Stops (Stop).
    ~DocumentWork();
    DocumentWork(const DocumentWork &) = delete;
    DocumentWork &operator=(const DocumentWork &) = delete;

    // The pictures still being read for the page, and the waits for them.
    PagePictures &Pictures() { return *m_pictures; }
    // The document's undo levels, made at their first use.
    rf::UndoHistory &UndoLevels();

    // Ends the work in the order above; later calls do nothing.
    void Stop();

    // ---- what the page's redraws keep ----------------------------------
    //
    // The record of the page's last redraw (rf::render::KeptPage): what it
    // drew from, so that the next one draws again only where something
    // changed. Its size follows the document's boxes and links, within
    // KeptPage::kMaxBytes; the page picture itself is the page's.
    rf::render::KeptPage &KeptDrawing() { return *m_kept; }
    // A redraw of the page is over. When memory is short (rf::MemoryShort)
    // what the redraws keep is let go of:
    // the record above, the boxes' shadows kept at their sizes (but those
    // made from pictures, which would wait for their pictures again), the
    // copies of the pictures the page took and the curves of the links; the
    // next redraw draws the whole page and makes them again.
    void RedrawEnded();
    // Lets go of what the redraws keep, as when memory is short.
    void DropKeptDrawing();

private:
    bool m_stopped = false;
    std::shared_ptr<rf::BandPool> m_bands;
    std::unique_ptr<rf::pictures::PictureWork> m_decoding;
    std::unique_ptr<PagePictures> m_pictures;
    std::function<std::unique_ptr<rf::UndoHistory>()> m_makeUndo;
    std::unique_ptr<rf::UndoHistory> m_undo;
    // Holds the connection to the end of the application's event loop.
    std::unique_ptr<QObject> m_quitWatch;
    std::unique_ptr<rf::render::KeptPage> m_kept;
};
