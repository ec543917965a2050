#pragma once
// Visual-style support: the program's windows follow the running Qt style.
//
// The common-controls set-up has nothing to load under Qt (the toolkit's
// widgets are always there), so its calls only report success. Whether
// visual styles are "in use" is asked of the running style once per run: a
// themed style (Fusion, a desktop theme, ...) is in use; the plain
// "Windows" style, the unthemed look, is not. The fix-up of a dialog's
// controls gives frames the parent's background and lets picture buttons
// show the style's hot, pressed, default and disabled looks.
#include <QColor>
#include <QList>
#include <QObject>

class QPushButton;
class QWidget;

namespace mComCtrls {

// Nothing to initialise under Qt; true (the call could be made).
bool InitComCtrls();

} // namespace mComCtrls

namespace mdXpThemeSupport {

// True when the running style draws with a theme. Decided on the first call
// and kept for the rest of the run.
bool IsVisualStyleActive();
// Once per run: the set-up done when styles are in use (nothing more is
// needed under Qt); it marks the set-up as done in any case.
void InitVisualStyles();
bool VisualStylesInitialised();

// When visual styles are in use: every frame (group box or plain frame)
// stops filling its own background so the themed parent shows through, and
// every picture button (a push, option or check button showing a picture)
// is hooked so the style draws its hot, pressed, default and disabled looks.
// Returns true when styles are in use and every control was visited; false,
// changing nothing, otherwise.
bool FixThemeSupport(const QList<QWidget *> &controls);

// The window properties kept on a hooked button ("Hot", "Painted"; 1 set,
// 0 clear).
bool GetHotProp(const QWidget *button);
void SetHotProp(QWidget *button, bool on);
bool GetPaintedProp(const QWidget *button);
void SetPaintedProp(QWidget *button);
// True when the button is hooked by FixThemeSupport.
bool IsHooked(const QWidget *button);

// Colour numbers: a system colour (&H800000nn) becomes the running style's
// colour; any other value is used as it stands. OLE order (red low byte).
qint32 ResolveColor(qint32 colour);
// Hundredths of a millimetre to screen pixels (15 twips a pixel), rounded.
int HimetricToPixels(int length);

// The enhanced (flat, highlight-on-hover) look of a push button of the
// dialogs: button type 9 with colour scheme 1 (the system colours), kept as
// the button's "ButtonType" and "ColorScheme" properties.
void ApplyEnhancedButtonLook(QPushButton *button);
// The selection fill of the enhanced look: three tenths of the style's
// highlight colour over seven tenths of its window colour.
QColor EnhancedSelectionColor();

// For tests: forget the decision (the next query decides again).
void ResetForTest();

} // namespace mdXpThemeSupport
