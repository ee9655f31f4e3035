// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::panel {

// Redraws the whole oscilloscope screen (OscImage of Form1) from the bench state: the screen's
// colour, the graticule, and the trace from (0, H/2) through every synthesised point.
// Updates EnvelopeOffset and EnvelopeTarget of the bench state and draws from the noise
// generator, as the synthesis does.
void DrawTrace();

// The dotted black graticule of the main window's screen: six divisions across, four down.
// Leaves the pen solid and white. Called only by DrawTrace, between the screen's colour and
// the trace.
void DrawGrid();

}  // namespace vetrel::panel
