#include "host/panel_host/panel_layout.h"

#include <cstdio>
#include <cstring>

#include "host/panel_files/scenario_file.h"
#include "host/pictures/render.h"

namespace bench {

namespace {

HMODULE Library(const Layout& layout, int module) { return static_cast<HMODULE>(layout.modules[module].library); }

// The module's index, loading it on first use; -1 on a fault (reported).
int ModuleOf(Layout* layout, const panel_file::Placement& p, const char* gaugesDir, const char* modulePath) {
  for (int m = 0; m < layout->moduleCount; ++m)
    if (_stricmp(layout->moduleNames[m], p.module) == 0) return m;
  if (layout->moduleCount == kMaxModules) {
    std::fprintf(stderr, "%s:%d: more than %d modules\n", layout->panelPath, p.line, kMaxModules);
    return -1;
  }
  char path[MAX_PATH];
  if (modulePath != nullptr) std::snprintf(path, sizeof path, "%s", modulePath);
  else std::snprintf(path, sizeof path, "%s\\%s.gau", gaugesDir, p.module);
  int m = layout->moduleCount;
  char error[2 * MAX_PATH + 160];
  if (!test_host::OpenModule(path, &layout->modules[m], error, sizeof error)) {
    std::fprintf(stderr, "%s:%d: %s\n", layout->panelPath, p.line, error);
    return -1;
  }
  std::snprintf(layout->moduleNames[m], sizeof layout->moduleNames[m], "%s", p.module);
  layout->moduleCount += 1;
  return m;
}

}  // namespace

bool LoadLayout(const panel_file::Panel& panel, const char* panelPath, const char* gaugesDir,
                const char* modulePath, Layout* layout) {
  layout->panel = &panel;
  layout->panelPath = panelPath;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    int m = ModuleOf(layout, p, gaugesDir, modulePath);
    if (m < 0) return false;
    Placed& placed = layout->placed[i];
    placed.module = m;
    placed.gauge = test_host::FindGauge(layout->modules[m].module, p.gauge);
    if (placed.gauge == nullptr) {
      std::fprintf(stderr, "%s:%d: %s has no gauge \"%s\"\n", panelPath, p.line, p.module, p.gauge);
      return false;
    }
    placed.first = true;
    for (int j = 0; j < i; ++j)
      if (layout->placed[j].gauge == placed.gauge) placed.first = false;
    // Drawn at defaultWidth unless the line gives one; clicks arrive in the
    // background bitmap's pixels, as the mouse areas are laid out.
    HMODULE library = Library(*layout, m);
    render::GaugeSize(library, placed.gauge, p.width, p.height, &placed.width, &placed.height);
    if (!render::GaugeGrid(library, placed.gauge, &placed.gridWidth, &placed.gridHeight)) {
      placed.gridWidth = placed.width;
      placed.gridHeight = placed.height;
    }
  }

  // Windows one below the other, each as large as asked or as its gauges.
  int top = 0;
  layout->width = 0;
  for (int w = 0; w < panel.windowCount; ++w) {
    int width = panel.windows[w].width, height = panel.windows[w].height;
    if (width == 0 || height == 0) {
      int extentX = 1, extentY = 1;
      for (int i = 0; i < panel.placementCount; ++i) {
        const panel_file::Placement& p = panel.placements[i];
        if (p.window != w) continue;
        if (p.x + layout->placed[i].width > extentX) extentX = p.x + layout->placed[i].width;
        if (p.y + layout->placed[i].height > extentY) extentY = p.y + layout->placed[i].height;
      }
      if (width == 0) width = extentX;
      if (height == 0) height = extentY;
    }
    layout->windowTop[w] = top;
    layout->windowWidth[w] = width;
    layout->windowHeight[w] = height;
    top += height;
    if (width > layout->width) layout->width = width;
  }
  layout->height = top;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    layout->placed[i].left = p.x;
    layout->placed[i].top = layout->windowTop[p.window] + p.y;
  }
  return true;
}

void CloseLayout(Layout* layout) {
  for (int m = 0; m < layout->moduleCount; ++m) test_host::CloseModule(&layout->modules[m]);
  layout->moduleCount = 0;
}

int FindPlacement(const Layout& layout, const char* name) {
  char module[panel_file::kNameSize], gauge[panel_file::kNameSize];
  scenario_file::SplitGaugeName(name, module, sizeof module, gauge, sizeof gauge);
  int found = -1;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const panel_file::Placement& p = layout.panel->placements[i];
    if (std::strcmp(p.gauge, gauge) != 0 || (module[0] != '\0' && _stricmp(p.module, module) != 0)) continue;
    if (found >= 0 && layout.placed[found].gauge != layout.placed[i].gauge) return -2;
    if (found < 0) found = i;
  }
  return found;
}

void DrawPanel(const Layout& layout, raster::Surface* canvas) {
  const panel_file::Panel& panel = *layout.panel;
  for (int w = 0; w < panel.windowCount; ++w) {
    uint32_t colour = panel.windows[w].background;
    for (int y = layout.windowTop[w]; y < layout.windowTop[w] + layout.windowHeight[w] && y < canvas->height; ++y)
      for (int x = 0; x < layout.windowWidth[w] && x < canvas->width; ++x) canvas->pixels[y * canvas->width + x] = colour;
  }
  for (int i = 0; i < panel.placementCount; ++i) {
    const Placed& p = layout.placed[i];
    render::RenderGauge(Library(layout, p.module), p.gauge, canvas, p.left, p.top, p.width, p.height);
  }
}

int PlacementAt(const Layout& layout, int x, int y, int* gaugeX, int* gaugeY) {
  for (int i = layout.panel->placementCount - 1; i >= 0; --i) {  // the last drawn is on top
    const Placed& p = layout.placed[i];
    if (x < p.left || y < p.top || x >= p.left + p.width || y >= p.top + p.height) continue;
    *gaugeX = (x - p.left) * p.gridWidth / p.width;
    *gaugeY = (y - p.top) * p.gridHeight / p.height;
    return i;
  }
  return -1;
}

}  // namespace bench
