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
//   - the document's undo snapshot writer belongs here as well, stopped in
//     its turn below.
//
// Stop ends the work in this order, each step once:
//   1. the arrivals: nothing more is told to the window (no repaint, no
//      progress) from here on;
//   2. the picture decoding: the queued jobs are dropped, those under way
//      stopped (their helper processes killed) and the threads joined; the
//      copies not taken are dropped;
//   3. the snapshot writer: the snapshots still queued are dropped and the
//      one being written is waited for (a level file is never left half
//      written);
//   4. the band pool: this window's share is let go of; the last share ends
//      the pool's idle threads.
// Nothing of it runs after Stop: no thread is left to be ended by a static
// destructor or by the application's teardown after main returns. The
// window's end stops it, and so does the end of the application's event
// loop, should the window outlive it.
#include <memory>

class PagePictures;
class QObject;
class PagePicturesHost;

namespace rf {
class BandPool;
namespace pictures {
class PictureWork;
}
} // namespace rf

class DocumentWork
{
public:
    explicit DocumentWork(std::unique_ptr<PagePicturesHost> pictureHost);
    // Stops (Stop).
    ~DocumentWork();
    DocumentWork(const DocumentWork &) = delete;
    DocumentWork &operator=(const DocumentWork &) = delete;

    // The pictures still being read for the page, and the waits for them.
    PagePictures &Pictures() { return *m_pictures; }

    // Ends the work in the order above; later calls do nothing.
    void Stop();

private:
    bool m_stopped = false;
    std::shared_ptr<rf::BandPool> m_bands;
    std::unique_ptr<rf::pictures::PictureWork> m_decoding;
    std::unique_ptr<PagePictures> m_pictures;
    // Holds the connection to the end of the application's event loop.
    std::unique_ptr<QObject> m_quitWatch;
};
