// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::bench {

// Makes the program end at its first drawn frame: the first time a top-level window is exposed,
// the window paints and puts its picture on the screen (Qt does both while it handles the
// exposure); the program then waits until the window system has taken the picture
// (QGuiApplication::sync, a round trip to the X server), writes "first-frame NS" to its
// standard output, NS being CLOCK_MONOTONIC in nanoseconds ("first-frame-realtime NS", the
// system time since 1970, on Windows), and quits its event loop - or,
// with `runMs` above 0, quits that many milliseconds later, for the peak memory of a program
// that has run for a while. Needs the QGuiApplication; call it before any window is shown.
void EndAtFirstFrame(int runMs);

// The milliseconds to run after the first frame that the program's first argument asks for
// (0 without one).
int RunMsAsked(int argc, char** argv);

}  // namespace vetrel::bench
