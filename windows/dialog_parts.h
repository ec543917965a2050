#pragma once
// Small helpers shared by the property dialogs: controls placed in twips
// (15 to a pixel), named as the translation tables and the tests find them.
#include <QRect>
#include <QString>

#include <span>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class hP;

namespace rf::dlg {

// A rectangle given in twips, in pixels.
QRect Tw(int left, int top, int width, int height);

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &r);
QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &r);
QCheckBox *Check(QWidget *parent, const char *name, const QString &text, const QRect &r);
QRadioButton *Option(QWidget *parent, const QString &name, const QString &text, const QRect &r);
QLineEdit *Edit(QWidget *parent, const char *name, const QString &text, const QRect &r);
// The help button "hp1" (the help button control, 375 x 375 twips) at the
// top left corner of `r`, enabled when `enabled`; `eMenu` gives it the
// enhanced look.
hP *HelpButton(QWidget *parent, const QRect &r, bool enabled, bool eMenu = false);

// A control keeps its designed size while its text fits, in the font in
// use; otherwise it grows to its text: wider (a one-line label, check box or
// option; the frames and the window round it widen with it where needed),
// or, for a word-wrapped label, taller at its designed width as far as its
// parent's bottom edge. Call after the text is translated.
void FitToText(QWidget *w);

// A window grows wider where needed so that its frame shows the whole
// title (the title in bold with room for the frame's icon and buttons); the
// pixels it grew by. Call after the title is translated.
int FitTitle(QWidget *window);

// Brings the frame of tab `tab` (1-based) to the front and hides the
// others, which would show through; false for a tab with no frame.
bool ShowTabFrame(std::span<QFrame *const> frames, int tab);

// A number typed by the user: by the regional settings, else in the plain
// form with a point; nullopt-like: `ok` false when it is no number.
double ParseNumber(const QString &text, bool *ok);

} // namespace rf::dlg
