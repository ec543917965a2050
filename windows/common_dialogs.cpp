/*
 * Each dialog is described by a request, handed to the handler that rf::MessageService supplies
 * and judged by its answer, so no dialog widget is created here. A colour choice runs from
 * WinApplyColor through WinChooseColor to ShowColorDialog, and they share the table
 * common::CustomColors, which lives on between calls and is saved as text in the settings. The
 * modMisc functions work on windows that exist already, changing the topmost flag or restyling the
 * child controls.
 */
#include "windows/common_dialogs.h"

#include "controls/visual_styles.h"
#include "model/common_color.h"
#include "model/settings.h"
#include "platform/message_service.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

BoxColorTarget::~BoxColorTarget() = default;

namespace common {

ColorDialogResult ShowColorDialog(QWidget *owner, int /*centre: Qt centres dialogs over their owner*/)
{
    // A table of another size is replaced, so the offsets used below, at most 15 * 4 + 3 = 63,
    // stay inside it.
    if (CustomColors.size() != 64)
        CustomColors = QByteArray(64, char(254));
    rf::ColorRequest request;
    request.initial = FromOleColor(LastColor());
    for (int i = 0; i < 16; ++i) {
        // The bytes are read unsigned: a plain char may be signed, and 254 would then reach QColor
        // as -2, which makes the colour invalid.
        const auto *p = reinterpret_cast<const uint8_t *>(CustomColors.constData()) + i * 4;
        request.customColors.append(QColor(p[0], p[1], p[2]));
    }
    const rf::ColorAnswer answer = rf::MessageService::handler().chooseColor(owner, request);

    // The table takes what the dialog left; unchanged colours keep their
    // fourth byte.
    for (int i = 0; i < 16 && i < answer.customColors.size(); ++i) {
        // QColor also compares the colour model, so an answer given in HSV is brought to RGB
        // before the comparison and the split into bytes.
        const QColor c = answer.customColors[i].toRgb();
        if (!c.isValid() || c == request.customColors[i])
            continue;
        CustomColors[i * 4] = char(c.red());
        CustomColors[i * 4 + 1] = char(c.green());
        CustomColors[i * 4 + 2] = char(c.blue());
        CustomColors[i * 4 + 3] = 0;
    }

    ColorDialogResult result;
    // An accepted answer with an invalid colour counts as a cancel: the result keeps its defaults
    // and the last colour stays as it was.
    if (answer.accepted && answer.color.isValid()) {
        result.color = ToOleColor(answer.color);
        result.cancelled = false;
        SetLastColor(result.color);
    }
    return result;
}

} // namespace common

std::optional<uint32_t> WinChooseColor(uint8_t wacColor, BoxColorTarget &target, QWidget *owner)
{
    // ShowColorDialog leaves 64 bytes in the table, so the next call finds it filled and does not
    // load the settings over it.
    if (common::CustomColors.isEmpty())
        HtoU(GS(QStringLiteral("colordialog"), QStringLiteral("customcolors"), QString()).toString());
    const common::ColorDialogResult r = common::ShowColorDialog(owner, -1);
    if (r.cancelled)
        return std::nullopt;
    // Custom colours edited before a cancel stay in memory only; they reach the settings with the
    // next accepted dialog.
    SS(QStringLiteral("colordialog"), QStringLiteral("customcolors"), UtoH());
    if (wacColor == 0 || wacColor == 1)
        target.ApplyBoxColor(wacColor == 0 ? 1 : 2, r.color);
    return r.color;
}

uint32_t WinApplyColor(uint8_t wacColor, BoxColorTarget &target, QWidget *owner)
{
    return WinChooseColor(wacColor, target, owner).value_or(0);
}

namespace pobos {

QString ShowOpenDialog(QWidget *owner, const QString &title, const QString &initialFolder)
{
    rf::FileRequest request;
    request.title = title;
    request.folder = initialFolder;
    request.filter = QStringLiteral("All Files (*)");
    request.selectedFilter = request.filter;
    return rf::MessageService::handler().openFile(owner, request).trimmed();
}

QString ShowFontDialog(QWidget *owner)
{
    rf::FontRequest request;
    request.initial = QFont(QStringLiteral("Times New Roman"), 12);
    request.minPointSize = 10;
    request.maxPointSize = 72;
    const rf::FontAnswer answer = rf::MessageService::handler().chooseFont(owner, request);
    // The size and style picked in the dialog are dropped.
    return answer.accepted ? answer.font.family() : QString(QLatin1String(""));
}

} // namespace pobos

namespace modMisc {

void SetTopMost(QWidget *window)
{
    if (!window)
        return;
    // Read before the flag changes, since the window counts as hidden afterwards; one that was
    // hidden to begin with stays hidden.
    const bool visible = window->isVisible();
    // Changing window flags hides a shown window: show it again where it was.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible)
        window->show();
}

namespace {

// The main window's hover marker `sel`, found by name: its picture is the
// one the dialogs take over.
QPixmap MainWindowSelPicture()
{
    // Where the window, its toolbar or the label is not found, the search ends in a null pixmap,
    // and ApplyDialogLook then leaves the labels' pictures alone.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("Form1"))
            if (auto *bar = top->findChild<QWidget *>(QStringLiteral("toolbar")))
                if (auto *sel = bar->findChild<QLabel *>(QStringLiteral("sel")))
                    return sel->pixmap();
    return QPixmap();
}

} // namespace

void ApplyDialogLook(QWidget *dialog, bool eMenu, const QPixmap *selPicture)
{
    if (!eMenu || !dialog)
        return;
    // A picture passed in wins even when it is null; the main window is not searched then.
    const QPixmap marker = selPicture ? *selPicture : MainWindowSelPicture();
    const QList<QWidget *> controls = dialog->findChildren<QWidget *>();
    for (QWidget *w : controls) {
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            mdXpThemeSupport::ApplyEnhancedButtonLook(button);
        } else if (auto *image = qobject_cast<QLabel *>(w)) {
            if (!marker.isNull() && image->objectName() == QLatin1String("sel"))
                image->setPixmap(marker);
        }
    }
    mdXpThemeSupport::FixThemeSupport(controls);
}

} // namespace modMisc
