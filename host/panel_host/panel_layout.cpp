#include "host/panel_host/panel_layout.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "host/panel_files/scenario_file.h"
#include "host/pictures/png.h"
#include "host/pictures/render.h"
#include "host/pictures/text.h"

namespace panel_host {

namespace {

constexpr int kOutlineBox = 32;  // an outline without a given size
constexpr uint32_t kOutlineColour = 0xFFE8C040u;
constexpr size_t kMaxBackgroundBytes = 64u << 20;

HMODULE Library(const Layout& layout, int module) { return static_cast<HMODULE>(layout.modules[module].library); }

// The module's index, loading it on first use; -1 when it is in no gauges
// folder (warned of once), -2 on a fault (reported).
int ModuleOf(Layout* layout, const panel_file::Placement& p, const Sources& sources) {
  for (int m = 0; m < layout->moduleCount; ++m)
    if (_stricmp(layout->moduleNames[m], p.module) == 0) return m;
  for (int m = 0; m < layout->missingCount; ++m)
    if (_stricmp(layout->missing[m], p.module) == 0) return -1;
  char path[MAX_PATH] = "";
  if (sources.modulePath != nullptr) {
    std::snprintf(path, sizeof path, "%s", sources.modulePath);
  } else {
    for (int f = 0; f < sources.gaugeFolderCount && path[0] == '\0'; ++f) {
      char candidate[MAX_PATH];
      std::snprintf(candidate, sizeof candidate, "%s\\%s.gau", sources.gaugeFolders[f], p.module);
      if (GetFileAttributesA(candidate) != INVALID_FILE_ATTRIBUTES) std::snprintf(path, sizeof path, "%s", candidate);
    }
  }
  if (path[0] == '\0') {
    std::fprintf(stderr, "%s:%d: warning: no %s.gau in the gauges folders: its gauges are drawn as outlines\n",
                 layout->panelPath, p.line, p.module);
    if (layout->missingCount < kMaxModules)
      std::snprintf(layout->missing[layout->missingCount++], sizeof layout->missing[0], "%s", p.module);
    return -1;
  }
  if (layout->moduleCount == kMaxModules) {
    std::fprintf(stderr, "%s:%d: more than %d modules\n", layout->panelPath, p.line, kMaxModules);
    return -2;
  }
  int m = layout->moduleCount;
  char error[2 * MAX_PATH + 160];
  if (!sim_host::OpenModule(path, &layout->modules[m], error, sizeof error)) {
    std::fprintf(stderr, "%s:%d: %s\n", layout->panelPath, p.line, error);
    return -2;
  }
  std::snprintf(layout->moduleNames[m], sizeof layout->moduleNames[m], "%s", p.module);
  layout->moduleCount += 1;
  return m;
}

// The file of that name in folder, whatever its case; false when none.
bool FindWithoutCase(const char* folder, const char* name, char* path, size_t size) {
  char pattern[MAX_PATH];
  std::snprintf(pattern, sizeof pattern, "%s\\*", folder);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && _stricmp(found.cFileName, name) == 0) {
      std::snprintf(path, size, "%s\\%s", folder, found.cFileName);
      ok = true;
    }
  } while (!ok && FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

// The window's background bitmap, decoded; a missing one is a warning and
// null pixels, one that is not a BMP we read is false (reported).
bool ReadBackground(const Layout& layout, const panel_file::Window& w, const Sources& sources,
                    raster::Surface* out) {
  *out = raster::Surface{0, 0, nullptr};
  if (w.file[0] == '\0') return true;
  char path[MAX_PATH];
  if (!FindWithoutCase(sources.panelFolder, w.file, path, sizeof path)) {
    std::fprintf(stderr, "%s:%d: warning: no background %s in %s: a flat colour\n", layout.panelPath, w.fileLine,
                 w.file, sources.panelFolder);
    return true;
  }
  FILE* file = std::fopen(path, "rb");
  bool ok = false;
  char why[160] = "it cannot be read";
  if (file != nullptr) {
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size > 0 && size_t(size) <= kMaxBackgroundBytes) {
      auto* data = new (std::nothrow) uint8_t[size_t(size)];
      if (data != nullptr && std::fread(data, 1, size_t(size), file) == size_t(size))
        ok = raster::DecodeBmpFile(data, size_t(size), out, why, sizeof why);
      delete[] data;
    } else if (size > 0) {
      std::snprintf(why, sizeof why, "the file is larger than %u MB", unsigned(kMaxBackgroundBytes >> 20));
    }
    std::fclose(file);
  }
  if (!ok)
    std::fprintf(stderr, "%s:%d: %s is not a BMP that the bench reads: %s\n", layout.panelPath, w.fileLine, w.file,
                 why);
  return ok;
}

// Gauges of a missing module keep their given size, or a small box.
void OutlineSize(const panel_file::Placement& p, int* width, int* height) {
  *width = p.width > 0 ? p.width : kOutlineBox;
  *height = p.height > 0 ? p.height : *width;
}

// A labelled outline in place of a gauge that is not there.
void DrawOutline(raster::Surface* canvas, const panel_file::Placement& p, int left, int top, int width,
                 int height) {
  raster::Surface box = raster::MakeSurface(width, height, raster::kOpaqueBlack);
  if (box.pixels == nullptr) return;
  for (int x = 0; x < width; ++x) box.pixels[x] = box.pixels[(height - 1) * width + x] = kOutlineColour;
  for (int y = 0; y < height; ++y) box.pixels[y * width] = box.pixels[y * width + width - 1] = kOutlineColour;
  char label[2 * panel_file::kNameSize + 2];
  std::snprintf(label, sizeof label, "%s!%s", p.module, p.gauge);
  text::Draw(&box, 3, 2, label, kOutlineColour, 11.0);
  raster::Blit(canvas, box, left, top, false);
  raster::FreeSurface(&box);
}

void DrawGauges(const Layout& layout, int picture, raster::Surface* canvas) {
  const panel_file::Panel& panel = *layout.panel;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    if (p.window != picture) continue;
    const Placed& placed = layout.placed[i];
    if (placed.gauge == nullptr)
      DrawOutline(canvas, p, p.x, p.y, placed.width, placed.height);
    else
      render::RenderGauge(Library(layout, placed.module), placed.gauge, canvas, p.x, p.y, placed.width,
                          placed.height);
  }
}

void DrawBackground(const Layout& layout, int picture, raster::Surface* canvas) {
  const Picture& pic = layout.pictures[picture];
  if (pic.background.pixels != nullptr) {
    raster::Blit(canvas, pic.background, 0, 0, true);
    return;
  }
  raster::FillRect(canvas, 0, 0, pic.width, pic.height, layout.panel->windows[picture].background);
}

}  // namespace

bool LoadLayout(const panel_file::Panel& panel, const Sources& sources, Layout* layout) {
  layout->panel = &panel;
  layout->panelPath = sources.panelPath;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    Placed& placed = layout->placed[i];
    int m = ModuleOf(layout, p, sources);
    if (m == -2) return false;
    placed.module = m;
    placed.gauge = m >= 0 ? sim_host::FindGauge(layout->modules[m].module, p.gauge) : nullptr;
    if (m >= 0 && placed.gauge == nullptr) {
      std::fprintf(stderr, "%s:%d: warning: %s has no gauge \"%s\": drawn as an outline\n", sources.panelPath, p.line,
                   p.module, p.gauge);
      placed.module = -1;
    }
    if (placed.gauge == nullptr) {
      placed.first = false;  // nothing to install or cycle
      OutlineSize(p, &placed.width, &placed.height);
      placed.gridWidth = placed.width;
      placed.gridHeight = placed.height;
      continue;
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

  // Each window as large as size_mm, else its background, else its gauges;
  // with one size_mm value the height follows the background's aspect.
  for (int w = 0; w < panel.windowCount; ++w) {
    const panel_file::Window& window = panel.windows[w];
    Picture& pic = layout->pictures[w];
    raster::Surface bitmap;
    if (!ReadBackground(*layout, window, sources, &bitmap)) return false;
    int width = window.width, height = window.height;
    if (bitmap.pixels != nullptr) {
      if (width == 0) {
        width = bitmap.width;
        height = bitmap.height;
      } else if (height == 0) {
        height = int((long long)width * bitmap.height / bitmap.width);
        if (height < 1) height = 1;
      }
    }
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
    pic.width = width;
    pic.height = height;
    if (bitmap.pixels != nullptr) {
      if (bitmap.width == width && bitmap.height == height) {
        pic.background = bitmap;
      } else {
        pic.background = raster::MakeSurface(width, height, raster::kOpaqueBlack);
        if (pic.background.pixels != nullptr) raster::ScaleArea(bitmap, &pic.background);
        raster::FreeSurface(&bitmap);
      }
    }
  }
  return true;
}

void CloseLayout(Layout* layout) {
  render::ReleasePictures();  // they name the modules' bitmaps
  for (int m = 0; m < layout->moduleCount; ++m) sim_host::CloseModule(&layout->modules[m]);
  layout->moduleCount = 0;
  for (Picture& pic : layout->pictures) raster::FreeSurface(&pic.background);
}

int FindPlacement(const Layout& layout, const char* name) {
  char module[panel_file::kNameSize], gauge[panel_file::kNameSize];
  scenario_file::SplitGaugeName(name, module, sizeof module, gauge, sizeof gauge);
  int found = -1;
  bool outline = false;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const panel_file::Placement& p = layout.panel->placements[i];
    if (std::strcmp(p.gauge, gauge) != 0 || (module[0] != '\0' && _stricmp(p.module, module) != 0)) continue;
    if (layout.placed[i].gauge == nullptr) {
      outline = true;
      continue;
    }
    if (found >= 0 && layout.placed[found].gauge != layout.placed[i].gauge) return -2;
    if (found < 0) found = i;
  }
  return found < 0 && outline ? -3 : found;
}

void DrawPicture(const Layout& layout, int picture, raster::Surface* canvas) {
  DrawBackground(layout, picture, canvas);
  DrawGauges(layout, picture, canvas);
}

bool WritePicturePng(const Layout& layout, int picture, uint32_t background, const char* path, char* why,
                     size_t whySize) {
  struct Drawn {
    const Layout* layout;
    int picture;
  } drawn{&layout, picture};
  auto draw = [](const void* context, raster::Surface* canvas) {
    auto* d = static_cast<const Drawn*>(context);
    DrawPicture(*d->layout, d->picture, canvas);
  };
  const Picture& pic = layout.pictures[picture];
  return png::WriteDrawn(pic.width, pic.height, background, draw, &drawn, path, why, whySize);
}

void PictureName(const Layout& layout, int picture, char* name, size_t size) {
  const panel_file::Window& w = layout.panel->windows[picture];
  const char* from = w.vcockpit && w.texture[0] != '\0' ? w.texture : w.name;
  size_t n = 0;
  for (const char* p = from; *p != '\0' && n + 1 < size; ++p) {
    bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '-' ||
                 *p == '_' || *p == '.';
    if (plain) name[n++] = *p;  // "$VC01" -> "VC01"
  }
  name[n] = '\0';
  if (n == 0) std::snprintf(name, size, "%s", w.name);
}

int ChosenWindow(const Layout& layout, const scenario_file::Scenario& scenario, const char* scenarioPath) {
  const panel_file::Panel& panel = *layout.panel;
  const char* wanted = "Window00";
  int line = 0;
  for (int i = 0; i < scenario.stepCount; ++i)
    if (scenario.steps[i].kind == scenario_file::StepKind::Window) {
      wanted = scenario.steps[i].text;
      line = scenario.steps[i].line;
    }
  for (int w = 0; w < panel.windowCount; ++w)
    if (!panel.windows[w].vcockpit && _stricmp(panel.windows[w].name, wanted) == 0) return w;
  // Shown windows start at Window00, so only a panel of VC textures alone
  // lacks it: the window then shows the first texture.
  if (line == 0) return 0;
  char shown[200] = "";
  for (int w = 0; w < panel.windowCount; ++w) {
    size_t used = std::strlen(shown);
    if (!panel.windows[w].vcockpit && used + 12 < sizeof shown)
      std::snprintf(shown + used, sizeof shown - used, " %s", panel.windows[w].name);
  }
  std::fprintf(stderr, "%s:%d: no window \"%s\" is shown on the panel (shown:%s)\n", scenarioPath, line, wanted,
               shown[0] != '\0' ? shown : " none");
  return -1;
}

int PlacementAt(const Layout& layout, int picture, int x, int y, int* gaugeX, int* gaugeY) {
  for (int i = layout.panel->placementCount - 1; i >= 0; --i) {  // the last drawn is on top
    const panel_file::Placement& at = layout.panel->placements[i];
    const Placed& p = layout.placed[i];
    if (p.gauge == nullptr || at.window != picture) continue;
    if (x < at.x || y < at.y || x >= at.x + p.width || y >= at.y + p.height) continue;
    *gaugeX = (x - at.x) * p.gridWidth / p.width;
    *gaugeY = (y - at.y) * p.gridHeight / p.height;
    return i;
  }
  return -1;
}

}  // namespace panel_host
