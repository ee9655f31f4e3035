// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::testing {

// A box of the block diagram that a picture button covers: its top-left corner in the diagram,
// in pixels. Every box is 80 x 21.
struct DiagramBox {
    int left;
    int top;
};

inline constexpr DiagramBox kSineBox{34, 122};
inline constexpr DiagramBox kRadioPulseBox{34, 144};
inline constexpr DiagramBox kSignalOffBox{34, 166};
inline constexpr DiagramBox kLimiterBox{204, 30};
inline constexpr DiagramBox kCompressorBox{204, 52};
inline constexpr DiagramBox kExpanderBox{204, 74};
inline constexpr DiagramBox kPeakClipperBox{204, 96};
inline constexpr DiagramBox kCompanderCompressorBox{204, 118};
inline constexpr DiagramBox kDeviceOffBox{204, 140};
inline constexpr DiagramBox kCompanderExpanderBox{315, 118};
inline constexpr DiagramBox kNoiseBox{315, 162};

}  // namespace vetrel::testing
