// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/oscilloscope.h"

#include "panel/main_form.h"
#include "platform/image.h"
#include "screen/oscilloscope.h"
#include "ui_main_form.h"

namespace vetrel::panel {

void DrawTrace() {
    platform::TImage* osc = Form1->ui().OscImage;
    screen::ClearScreen(osc->canvas(), osc->width(), osc->height());
    DrawGrid();
    screen::DrawTracePoints(osc->canvas(), osc->width(), osc->height(), Bench, Noise);
    // Every pixel of the control now shows the screen's picture, filled edge to edge: the
    // window need not paint what lies beneath it (the diagram) before each of the five repaints
    // a second. Until the first redraw the control has no picture and lets the diagram show.
    const bool covers = !osc->transparent() && osc->picture().width() >= osc->width() &&
                        osc->picture().height() >= osc->height();
    if (covers != osc->testAttribute(Qt::WA_OpaquePaintEvent)) {
        osc->setAttribute(Qt::WA_OpaquePaintEvent, covers);
    }
}

void DrawGrid() {
    platform::TImage* osc = Form1->ui().OscImage;
    screen::DrawGraticule(osc->canvas(), osc->width(), osc->height());
}

}  // namespace vetrel::panel
