#include "panel/oscilloscope.h"

#include <cmath>

#include "model/trace.h"
#include "panel/main_form.h"
#include "platform/canvas.h"
#include "platform/image.h"

namespace vetrel::panel {

namespace {

constexpr platform::TColor kScreenColor = 0x365230;  // a dark green: red 48, green 82, blue 54

}  // namespace

void DrawGrid() {
    platform::TImage* screen = Form1->OscImage;
    platform::TCanvas& canvas = screen->canvas();
    const int W = screen->width();
    const int H = screen->height();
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

void DrawTrace() {
    platform::TImage* screen = Form1->OscImage;
    platform::TCanvas& canvas = screen->canvas();
    const int W = screen->width();
    const int H = screen->height();
    canvas.setBrushColor(kScreenColor);
    canvas.FillRect(0, 0, W, H);
    DrawGrid();
    canvas.MoveTo(0, static_cast<int>(std::trunc(H / 2.0)));
    model::SynthesizeTrace(Bench, Noise, W, H, [&canvas](std::int32_t c, std::int32_t row) {
        canvas.setPenColor(platform::clWhite);
        canvas.LineTo(c, row);
    });
}

}  // namespace vetrel::panel
