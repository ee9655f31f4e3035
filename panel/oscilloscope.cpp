// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/oscilloscope.h"

#include "panel/main_form.h"
#include "platform/image.h"
#include "screen/oscilloscope.h"
#include "ui_main_form.h"

namespace vetrel::panel {

void DrawGrid() {
    platform::TImage* osc = Form1->ui().OscImage;
    screen::DrawGraticule(osc->canvas(), osc->width(), osc->height());
}

void DrawTrace() {
    platform::TImage* osc = Form1->ui().OscImage;
    screen::DrawOscilloscope(osc->canvas(), osc->width(), osc->height(), Bench, Noise);
}

}  // namespace vetrel::panel
