#pragma once
// The program's small standard dialogs and window helpers: the colour dialog
// with its remembered custom colours, the open-file and font dialogs, the
// dialog look of the enhanced menus and keeping a window on top. Every
// dialog goes through the message service, so tests script the answers.
#include <QString>

#include <cstdint>
#include <optional>

class QPixmap;
class QWidget;

// Receives the colour that WinApplyColor chose for the selected boxes. The
// main window implements it; `code` is the box property code (1 the back
// colour, 2 the text colour).
class BoxColorTarget
{
public:
    virtual ~BoxColorTarget();
    virtual void ApplyBoxColor(int code, uint32_t color) = 0;
};

namespace common {

struct ColorDialogResult
{
    uint32_t color = 0;      // red in the low byte; 0 when cancelled
    bool cancelled = true;
};

// Shows the colour dialog through the message service, starting on the last
// colour chosen in this run and offering the 16 custom colours of the table
// (filled with 254 first when the table is empty). The table takes back what
// the dialog left, also after a cancel; a custom colour the dialog did not
// change keeps its fourth byte, a changed one gets 0 there.
// `centre` -1 centres over the owner (the Qt dialog does that already).
ColorDialogResult ShowColorDialog(QWidget *owner, int centre = -1);

} // namespace common

// Shows the colour dialog (owner `owner`) with the remembered custom colours:
// loads them from the settings file before the first dialog of the run,
// saves them after each accepted dialog; wacColor 0 hands the colour to
// `target` as back colour (code 1), 1 as text colour (code 2), anything else
// applies nothing. Returns the colour (red in the low byte), 0 when cancelled.
uint32_t WinApplyColor(uint8_t wacColor, BoxColorTarget &target, QWidget *owner = nullptr);
// The same, telling a cancelled dialog (nullopt) apart from a chosen black.
std::optional<uint32_t> WinChooseColor(uint8_t wacColor, BoxColorTarget &target, QWidget *owner = nullptr);

namespace pobos {

// Open-file dialog with the single filter "All Files"; the path or "" on cancel.
QString ShowOpenDialog(QWidget *owner, const QString &title, const QString &initialFolder);
// Font dialog starting on "Times New Roman" 12 pt (sizes 10 to 72); the face
// name or "" on cancel.
QString ShowFontDialog(QWidget *owner);

} // namespace pobos

namespace modMisc {

// Keeps `window` above all other windows, without moving or resizing it.
void SetTopMost(QWidget *window);

// The enhanced look of one dialog; does nothing unless `eMenu` is true.
// Every push button of the dialog takes the enhanced button look (button
// type 9, colour scheme 1: flat, highlighted under the mouse); every label
// named exactly "sel" shows `selPicture`, or when none is given the picture
// of the main window's hover marker `sel`; then the visual-style fix-up runs
// over the dialog's controls.
void ApplyDialogLook(QWidget *dialog, bool eMenu, const QPixmap *selPicture = nullptr);

} // namespace modMisc
