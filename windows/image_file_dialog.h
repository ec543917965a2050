#pragma once
// The open-picture dialog: Qt's own (non-native) open-file dialog widened
// on the right by a preview pane, `fDialogEx`. Each time the selection in
// the file list changes, the pane loads the selected file with the picture
// loader into a picture scroller, fitted to the pane unless the user asked
// for real size ("Ver 100%", or "advanced" / "realsize" = "1"). For a type
// that needs FreeImage while FreeImage is missing, the pane also shows a
// hint where to get the library.
//
// The filter list comes from the first key line of section "filters" of the
// current language file, or from the built-in list of 29 entries (pairs of
// description and patterns joined by "|").
//
// While a scripted message handler is installed (tests), the dialog is not
// shown: the request goes to the handler's open-file answer instead, with
// the filter list in Qt's syntax.
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class ucPicScroll;

// The preview pane.
class fDialogEx : public QWidget
{
    Q_OBJECT

public:
    explicit fDialogEx(QWidget *parent = nullptr);

    QCheckBox *chkPreview() const { return m_chkPreview; }
    QLabel *lblWait() const { return m_lblWait; }
    QFrame *fraPreview() const { return m_fraPreview; }
    ucPicScroll *preview() const { return m_preview; }
    QCheckBox *chkFitMode() const { return m_chkFitMode; }
    QLabel *lSug() const { return m_lSug; }

    // The hint's design text (the program's own web-site address inside).
    static QString DesignHint();

private:
    void chkFitMode_Click();

    QCheckBox *m_chkPreview = nullptr;
    QLabel *m_lblWait = nullptr;
    QFrame *m_fraPreview = nullptr;
    ucPicScroll *m_preview = nullptr;
    QCheckBox *m_chkFitMode = nullptr;
    QLabel *m_lSug = nullptr;
};

// The dialog with its pane. Modal; run it with exec().
class ImageFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    // `filter`: pairs of description and patterns joined by "|".
    ImageFileDialog(QWidget *owner, const QString &filter, const QString &title, const QString &initialFolder);

    fDialogEx *pane() const { return m_pane; }
    // The chosen file after an accepted exec(), "" otherwise.
    QString ChosenFile() const;

    // Steps of the dialog (the dialog's signals call them; tests too).
    // Selection changed to `path`: preview it when "Previsualizar" is ticked.
    void SelectionChanged(const QString &path);
    // Folder changed: the file-name box is emptied.
    void FolderChanged();
    // Fills the preview from the path; leaves it unchanged for an empty
    // path, a missing file or a folder.
    void PreviewChosenImage(const QString &path);

private:
    void LayoutPreviewPane();

    fDialogEx *m_pane = nullptr;
};

namespace modImageOpenDlg {

// The built-in filter list (29 entries).
QString BuiltInFilters();
// The filter list for the dialog: the first key line of section "filters"
// of the current language file when it is not empty, else the built-in list.
QString ImageFileFilters();
// "desc|patterns|desc|patterns..." as Qt name filters ("desc (*.a *.b)").
QStringList ToQtFilters(const QString &filter);
// The part before the first NUL character, or the whole text.
QString TrimAtNull(const QString &text);
// Whether the hint for FreeImage applies to this path: its extension is not
// one the built-in readers handle and FreeImage is missing.
bool NeedsFreeImageHint(const QString &path, bool freeImageAvailable);

// Shows the dialog modally over `owner` and returns the chosen file's full
// path, or "" when the user cancels. The first filter entry is selected at
// start and the file-name box starts empty; an empty initial folder leaves
// the choice of folder to the dialog.
QString ShowImageFileDialog(QWidget *owner, const QString &filter, const QString &title,
                            const QString &initialFolder);

} // namespace modImageOpenDlg
