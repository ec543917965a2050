/*
 * Checks at compile time that three pointer values match in both enums, and builds the window's
 * canvas adapter.
 */
#include "app/form_canvas_host.h"

static_assert(int(CanvasHost::PointerDefault) == int(Form1::PunteroDefault));
static_assert(int(CanvasHost::PointerHourglass) == int(Form1::PunteroHourglass));
static_assert(int(CanvasHost::PointerCustom) == int(Form1::PunteroCustom));

std::unique_ptr<CanvasHost> MakeFormCanvasHost(Form1 &form)
{
    return std::make_unique<FormCanvasHost>(form);
}
