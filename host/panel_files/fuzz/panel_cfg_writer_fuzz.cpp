// The writer of gauge lines against any text: every placement the parser
// reads is moved and sized, the result must parse to exactly those
// positions, and a rewrite back must give the numbers as they were. The
// lines are found by their position and their bytes, as the bench finds
// them in a file unchanged since it was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/panel_files/panel_cfg_writer.h"
#include "host/panel_files/panel_file.h"

namespace {

panel_file::Panel panel, again;
panel_cfg_writer::Change changes[panel_file::kMaxPlacements], back[panel_file::kMaxPlacements];
char text[1 << 16], written[1 << 17], restored[1 << 17];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= sizeof text) return 0;
  std::memcpy(text, data, size);
  text[size] = '\0';
  if (std::strlen(text) != size) return 0;  // the bench reads no NUL
  panel_file::Error error;
  if (!panel_file::Parse(text, &panel, &error) || panel.alias[0] != '\0') return 0;
  int count = 0;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    // Moved and, every other one, sized, staying within the parser's range.
    bool sized = (p.line + i) % 2 == 0;
    panel_cfg_writer::Geometry to = {p.x < 0 ? p.x + 3 : p.x - 3, p.y < 0 ? p.y + 2 : p.y - 2, p.width, p.height};
    if (sized) to.width = p.width > 100 ? p.width - 5 : p.width + 5;
    if (sized && p.height > 0) to.height = p.height > 100 ? p.height - 1 : p.height + 1;
    const char* window = panel.windows[p.window].name;
    changes[count] = {p.line, p.lineFingerprint, window, p.module, p.gauge, to, 0, 0};
    back[count] = {p.line, 0, window, p.module, p.gauge, {p.x, p.y, p.width, p.height}, 0, 0};
    ++count;
  }
  size_t length = 0;
  panel_cfg_writer::Report report;
  if (!panel_cfg_writer::Rewrite(text, size, panel.textFingerprint, changes, count, written, sizeof written, &length,
                                 &report))
    return 0;
  written[length] = '\0';
  if (!panel_file::Parse(written, &again, &error) || again.placementCount != panel.placementCount) std::abort();
  for (int i = 0; i < count; ++i) {
    const panel_file::Placement& p = again.placements[i];
    const panel_cfg_writer::Geometry& to = changes[i].to;
    if (p.x != to.x || p.y != to.y || p.width != to.width || p.height != to.height || p.line != changes[i].line)
      std::abort();
  }
  for (int i = 0; i < count; ++i) {
    if (changes[i].foundLine != changes[i].line) std::abort();
    back[i].fingerprint = changes[i].written;
  }
  size_t restoredLength = 0;
  if (!panel_cfg_writer::Rewrite(written, length, panel_file::Fingerprint(written, length), back, count, restored,
                                 sizeof restored, &restoredLength, &report))
    std::abort();
  // Back to the same numbers, though a number's spelling ("+5", "007") is
  // the writer's own: compare what the panel reads.
  restored[restoredLength] = '\0';
  if (!panel_file::Parse(restored, &again, &error)) std::abort();
  for (int i = 0; i < count; ++i)
    if (again.placements[i].x != panel.placements[i].x || again.placements[i].y != panel.placements[i].y ||
        again.placements[i].width != panel.placements[i].width ||
        again.placements[i].height != panel.placements[i].height)
      std::abort();
  return 0;
}
