// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/oscilloscope.h"

#include <cmath>

#include "model/trace.h"
#include "platform/canvas.h"

namespace vetrel::screen {

namespace {

constexpr platform::TColor kScreenColor = 0x365230;  // a dark green: red 48, green 82, blue 54

}  // namespace

void DrawGraticule(platform::TCanvas& canvas, int W, int H) {
    canvas.setPenStyle(platform::TPenStyle::psDot);
    canvas.setPenColor(platform::clBlack);
    for (int i = 0; i <= 6; ++i) {
        const int x = i * (W / 6);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, H);
    }
    for (int i = 0; i <= 4; ++i) {
        const int y = i * (H / 4);
        canvas.MoveTo(0, y);
        canvas.LineTo(W, y);
    }
    canvas.setPenStyle(platform::TPenStyle::psSolid);
    canvas.setPenColor(platform::clWhite);
}

void ClearScreen(platform::TCanvas& canvas, int W, int H) {
    canvas.setBrushColor(kScreenColor);
    canvas.FillRect(0, 0, W, H);
}

void DrawOscilloscope(platform::TCanvas& canvas, int W, int H, model::BenchState& bench,
                      model::NoiseGenerator& noise) {
    ClearScreen(canvas, W, H);
    DrawGraticule(canvas, W, H);
    DrawTracePoints(canvas, W, H, bench, noise);
}

void DrawTracePoints(platform::TCanvas& canvas, int W, int H, model::BenchState& bench,
                     model::NoiseGenerator& noise) {
    canvas.MoveTo(0, static_cast<int>(std::trunc(H / 2.0)));
    model::SynthesizeTrace(bench, noise, W, H, [&canvas](std::int32_t c, std::int32_t row) {
        canvas.setPenColor(platform::clWhite);
        canvas.LineTo(c, row);
    });
}

}  // namespace vetrel::screen
