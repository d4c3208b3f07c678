// The panel configuration, in the simulator's own format:
//
//   [Window00]
//   size_mm=640,300                      // optional: the window's size
//   background_color=24,26,28            // optional
//   gauge00=ZK8_N1_APU!RI, 10, 10        // module!gauge, x, y
//   gauge01=Karvo_Clock!Clock, 420, 10, 180   // [, width[, height]]
//
// Gauges are placed only in [WindowNN] sections; other sections ([Window
// Titles], [Views], ...) and other keys are skipped. "//" and ";" start
// comments. Platform-neutral.
#pragma once

#include <cstdint>

#include "host/panel_files/text_lines.h"

namespace panel_file {

inline constexpr int kMaxWindows = 8;
inline constexpr int kMaxPlacements = 64;
inline constexpr int kNameSize = 64;

struct Window {
  char name[16];        // "Window00"
  int width;            // size_mm, 0 = the extent of its gauges
  int height;
  uint32_t background;  // 0xAARRGGBB
  int line;
};

struct Placement {
  char module[kNameSize];  // without ".gau"
  char gauge[kNameSize];
  int window;              // index into Panel::windows
  int x;
  int y;
  int width;               // 0 = the gauge's defaultWidth
  int height;              // 0 = keep the aspect
  int key;                 // NN of gaugeNN
  int line;
};

struct Panel {
  Window windows[kMaxWindows];
  int windowCount;
  Placement placements[kMaxPlacements];
  int placementCount;
};

using Error = text_lines::ParseError;

inline constexpr uint32_t kDefaultBackground = 0xFF2A2D30u;

// Parses a whole file. False with the first error; panel is then partial.
bool Parse(const char* text, Panel* panel, Error* error);

}  // namespace panel_file
