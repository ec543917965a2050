#pragma once
// frmTWAIN: the scanner window. The user chooses a source, acquires one
// picture into the window's scan file, looks at it with zoom and inserts it
// into the diagram of the main program as a new box, as often as wanted.
//
// The scan file lives in a private temporary folder of the window, written
// and read through the folder as made (ScanFolder): it is kept while the
// window is open, so that inserting again inserts the same picture, and
// removed with the window.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QToolBar;

namespace qzmtwain {

class PicView;
class ScanFolder;

class frmTWAIN : public QWidget
{
    Q_OBJECT
    // The window's scan file (empty before the first acquisition).
    Q_PROPERTY(QString ScanPath READ ScanPath)
public:
    explicit frmTWAIN(QWidget *parent = nullptr);
    ~frmTWAIN() override;

    // The main program's window that insertions go to.
    void setQZMObj(QObject *host) { m_host = host; }

    // Tool bar clicks, by 0-based button index.
    Q_INVOKABLE void tb1_Click(int index);
    Q_INVOKABLE void tb2_Click(int index);

    Q_INVOKABLE void SelectSource();
    Q_INVOKABLE void AcquireImage();
    Q_INVOKABLE void InsertIntoDocument();

    // ---- for the plug-in class and the tests ----
    QString ScanPath() const { return m_scanPath; }
    QAction *tb1Button(int index) const;
    QAction *tb2Button(int index) const;
    PicView *pic() const { return m_pic; }

    // The window of the loaded library, or nullptr when it is closed.
    static frmTWAIN *Current();
    // Shows the library's one window, making it first when it is closed.
    static frmTWAIN *ShowFor(QObject *host);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormLoad();
    void Layout();
    bool MakeScanPath();
    void Report(const QString &text);

    QPointer<QObject> m_host;
    QToolBar *m_tb1;
    QToolBar *m_tb2;
    PicView *m_pic;
    // Its lock is held while the folder is in use, so that the program's
    // start-up sweep removes the folder only once the instance that made it
    // is gone.
    std::unique_ptr<ScanFolder> m_scan;
    QString m_scanPath;
};

} // namespace qzmtwain
