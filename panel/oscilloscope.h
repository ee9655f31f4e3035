#pragma once

namespace vetrel::model {
struct BenchState;
class NoiseGenerator;
}  // namespace vetrel::model

namespace vetrel::platform {
class TCanvas;
}

namespace vetrel::panel {

// The oscilloscope's picture on any canvas of W x H pixels: the screen's colour, the dotted
// graticule, and the trace synthesised from `bench`, drawn from (0, H/2) through every point.
// Writes what the synthesis writes of `bench` and draws from `noise` as it does.
void DrawOscilloscope(platform::TCanvas& canvas, int W, int H, model::BenchState& bench,
                      model::NoiseGenerator& noise);

// Redraws the whole oscilloscope screen (Form1->OscImage) from the bench state: the screen's
// colour, the graticule, and the trace from (0, H/2) through every synthesised point.
// Updates EnvelopeOffset and EnvelopeTarget of the bench state and draws from the noise
// generator, as the synthesis does.
void DrawTrace();

// The dotted black graticule of the main window's screen: six divisions across, four down.
// Leaves the pen solid and white.
void DrawGrid();

}  // namespace vetrel::panel
