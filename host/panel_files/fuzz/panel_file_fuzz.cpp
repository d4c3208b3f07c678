// The panel file parser on any bytes: it never reads or writes past what it
// was given or what it fills, and whatever it accepts holds together.
// Checked after every parse:
// - a refusal names a line of the file (or 0) and says what is wrong;
// - every name, file and message it keeps is terminated inside its field;
// - every placement lies in a shown window, and each window's gauges are
//   numbered 0, 1, 2, ... in order, as the simulator reads them;
// - no window is kept twice, and its background candidates are real names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/panel_files/panel_file.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "panel_file_fuzz: %s\n", what);
  std::abort();
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

panel_file::Panel panel;  // large: not on the stack
char text[1 << 16];

int LineCount(const char* t) {
  int lines = 1;
  for (const char* p = t; *p != '\0'; ++p) lines += *p == '\n';
  return lines;
}

void CheckPanel() {
  Check(panel.windowCount >= 0 && panel.windowCount <= panel_file::kMaxPictures, "window count");
  Check(panel.placementCount > 0 && panel.placementCount <= panel_file::kMaxPlacements, "placement count");
  Check(panel.warningCount >= 0 && panel.warningCount <= panel_file::kMaxWarnings, "warning count");
  for (int i = 0; i < panel.warningCount; ++i)
    Check(Terminated(panel.warnings[i].message, sizeof panel.warnings[i].message), "warning terminated");
  for (int w = 0; w < panel.windowCount; ++w) {
    const panel_file::Window& window = panel.windows[w];
    Check(Terminated(window.name, sizeof window.name) && Terminated(window.file, sizeof window.file) &&
              Terminated(window.texture, sizeof window.texture) && Terminated(window.title, sizeof window.title),
          "window fields terminated");
    for (int v = 0; v < w; ++v) Check(std::strcmp(panel.windows[v].name, window.name) != 0, "a window kept twice");
    Check(window.sizedCount >= 0 && window.sizedCount <= panel_file::kMaxSizedFiles, "file_NNNN count");
    for (int width : {640, 800, 1024, 1600}) {
      panel_file::Candidate candidates[panel_file::kMaxCandidates];
      int count = panel_file::BackgroundCandidates(window, width, candidates);
      Check(count >= 0 && count <= panel_file::kMaxCandidates, "candidate count");
      for (int c = 0; c < count; ++c) Check(candidates[c].name[0] != '\0', "an empty candidate");
    }
    int expected = 0;
    for (int i = 0; i < panel.placementCount; ++i)
      if (panel.placements[i].window == w) Check(panel.placements[i].key == expected++, "gauge numbers in order");
  }
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    Check(p.window >= 0 && p.window < panel.windowCount, "placement in a shown window");
    Check(Terminated(p.module, sizeof p.module) && Terminated(p.gauge, sizeof p.gauge) &&
              Terminated(p.parameter, sizeof p.parameter),
          "names terminated");
    Check(p.module[0] != '\0', "an empty module name");  // the gauge's is empty for a module alone
    Check(p.width >= 0 && p.height >= 0, "negative size");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= sizeof text) return 0;
  std::memcpy(text, data, size);
  text[size] = '\0';
  panel_file::Error error;
  if (panel_file::Parse(text, &panel, &error)) {
    if (panel.alias[0] == '\0') CheckPanel();
    else Check(Terminated(panel.alias, sizeof panel.alias), "alias terminated");
  } else {
    Check(error.line >= 0 && error.line <= LineCount(text), "the refusal's line");
    Check(Terminated(error.message, sizeof error.message) && error.message[0] != '\0', "the refusal's words");
  }
  return 0;
}
