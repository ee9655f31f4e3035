// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::model {
struct BenchState;
class NoiseGenerator;
}  // namespace vetrel::model

namespace vetrel::platform {
class TCanvas;
}

namespace vetrel::screen {

// The oscilloscope's picture on any canvas of W x H pixels: the screen's colour, the dotted
// graticule, and the trace synthesised from `bench`, drawn from (0, H/2) through every point.
// Writes what the synthesis writes of `bench` (EnvelopeOffset, EnvelopeTarget) and draws from
// `noise` as it does.
void DrawOscilloscope(platform::TCanvas& canvas, int W, int H, model::BenchState& bench,
                      model::NoiseGenerator& noise);

// The steps of that picture, for a screen that draws its graticule by an operation of its own:
// the whole canvas in the screen's colour (the brush left in it); the trace from (0, H/2)
// through every point the synthesis gives, drawn over what is there.
void ClearScreen(platform::TCanvas& canvas, int W, int H);
void DrawTracePoints(platform::TCanvas& canvas, int W, int H, model::BenchState& bench,
                     model::NoiseGenerator& noise);

// The dotted black graticule on a canvas of W x H pixels: six divisions across, four down, the
// lines at multiples of W / 6 and H / 4 (integer division). Leaves the pen solid and white.
void DrawGraticule(platform::TCanvas& canvas, int W, int H);

}  // namespace vetrel::screen
