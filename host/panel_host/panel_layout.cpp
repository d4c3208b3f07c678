#include "host/panel_host/panel_layout.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "host/common/text_builder.h"
#include "host/panel_files/scenario_file.h"
#include "host/pictures/png.h"
#include "host/pictures/render.h"
#include "host/pictures/text.h"

namespace panel_host {

namespace {

using text_builder::TextBuilder;

constexpr int kOutlineBox = 32;  // an outline without a given size
constexpr uint32_t kOutlineColour = 0xFFE8C040u;
constexpr size_t kMaxBackgroundBytes = 64u << 20;

HMODULE Library(const Layout& layout, int module) { return static_cast<HMODULE>(layout.modules[module].library); }

// The file of that name in folder, whatever its case; false when none.
bool FindWithoutCase(const char* folder, const char* name, char* path, size_t size) {
  char pattern[MAX_PATH];
  if (!TextBuilder(pattern, sizeof pattern).Format("%s\\*", folder)) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && _stricmp(found.cFileName, name) == 0)
      ok = TextBuilder(path, size).Format("%s\\%s", folder, found.cFileName);
  } while (!ok && FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

// Where a module's file is: the aircraft's panel folder, then each gauges
// folder, as the simulator loads from the panel folder and its Gauges folder.
bool FindModuleFile(const Sources& sources, const char* module, char* path, size_t size) {
  if (sources.modulePath != nullptr) return TextBuilder(path, size).Append(sources.modulePath);
  char file[panel_file::kNameSize + 8];
  if (!TextBuilder(file, sizeof file).Format("%s.gau", module)) return false;
  if (FindWithoutCase(sources.panelFolder, file, path, size)) return true;
  for (int f = 0; f < sources.gaugeFolderCount; ++f)
    if (FindWithoutCase(sources.gaugeFolders[f], file, path, size)) return true;
  return false;
}

enum class ModuleLookup { Loaded, Missing, Failed };

// The module's index in *m, loading it on first use; Missing when it is
// nowhere (warned of once), Failed on a fault (reported).
ModuleLookup ModuleOf(Layout* layout, const panel_file::Placement& p, const Sources& sources, int* m) {
  for (*m = 0; *m < layout->moduleCount; ++*m)
    if (_stricmp(layout->moduleNames[*m], p.module) == 0) return ModuleLookup::Loaded;
  for (int i = 0; i < layout->missingCount; ++i)
    if (_stricmp(layout->missing[i], p.module) == 0) return ModuleLookup::Missing;
  char path[MAX_PATH];
  if (!FindModuleFile(sources, p.module, path, sizeof path)) {
    std::fprintf(stderr,
                 "%s:%d: warning: no %s.gau in the panel folder or the gauges folders: its gauges are drawn as "
                 "outlines\n",
                 layout->panelPath, p.line, p.module);
    if (layout->missingCount < kMaxModules)
      TextBuilder(layout->missing[layout->missingCount++], sizeof layout->missing[0]).Append(p.module);
    return ModuleLookup::Missing;
  }
  if (layout->moduleCount == kMaxModules) {
    std::fprintf(stderr, "%s:%d: more than %d modules\n", layout->panelPath, p.line, kMaxModules);
    return ModuleLookup::Failed;
  }
  *m = layout->moduleCount;
  char error[2 * MAX_PATH + 160];
  if (!sim_host::OpenModule(path, &layout->modules[*m], error, sizeof error)) {
    std::fprintf(stderr, "%s:%d: %s\n", layout->panelPath, p.line, error);
    return ModuleLookup::Failed;
  }
  TextBuilder(layout->moduleNames[*m], sizeof layout->moduleNames[*m]).Append(p.module);
  layout->moduleCount += 1;
  return ModuleLookup::Loaded;
}


// The window's background bitmap, decoded: the first of its candidates for
// the screen that is there; a warning names those tried before it, or all
// of them and a flat colour. One that is not a BMP we read is false (reported).
bool ReadBackground(const Layout& layout, const panel_file::Window& w, const Sources& sources,
                    raster::Surface* out) {
  *out = raster::Surface{0, 0, nullptr};
  panel_file::Candidate candidates[panel_file::kMaxCandidates];
  int screenWidth = sources.screenWidth > 0 ? sources.screenWidth : kDefaultScreenWidth;
  int count = panel_file::BackgroundCandidates(w, screenWidth, candidates);
  if (count == 0) return true;
  char path[MAX_PATH];
  char tried[400];
  TextBuilder triedList(tried, sizeof tried);
  int found = -1;
  for (int c = 0; c < count && found < 0; ++c) {
    if (FindWithoutCase(sources.panelFolder, candidates[c].name, path, sizeof path)) found = c;
    else triedList.Format("%s%s (%s=)", c > 0 ? ", " : "", candidates[c].name, candidates[c].key);
  }
  if (found < 0) {
    std::fprintf(stderr, "%s:%d: warning: no background %s in %s: a flat colour\n", layout.panelPath,
                 candidates[0].line, tried, sources.panelFolder);
    return true;
  }
  const panel_file::Candidate& chosen = candidates[found];
  if (found > 0)
    std::fprintf(stderr, "%s:%d: warning: no background %s in %s: took %s (%s=, line %d)\n", layout.panelPath,
                 candidates[0].line, tried, sources.panelFolder, chosen.name, chosen.key, chosen.line);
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
    std::fprintf(stderr, "%s:%d: %s is not a BMP that the bench reads: %s\n", layout.panelPath, chosen.line,
                 chosen.name, why);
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
  panel_file::JoinGaugeName(p.module, p.gauge, label, sizeof label);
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

// Each placement's module, gauge, header and size; false on a fault (reported).
bool PlaceGauges(const panel_file::Panel& panel, const Sources& sources, Layout* layout) {
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    Placed& placed = layout->placed[i];
    placed = {};
    placed.module = -1;
    int m = -1;
    ModuleLookup lookup = ModuleOf(layout, p, sources, &m);
    if (lookup == ModuleLookup::Failed) return false;
    if (lookup == ModuleLookup::Loaded && p.gauge[0] == '\0') {
      // FS98's "Module, x, y": the module's first gauge, as the host places it.
      int gauges = sim_host::GaugeCount(layout->modules[m].module);
      placed.records = GaugeOfLine(layout->modules[m].module, p);
      if (placed.records == nullptr)
        std::fprintf(stderr, "%s:%d: warning: the line names only %s, which has no gauge: drawn as an outline\n",
                     sources.panelPath, p.line, p.module);
      else if (gauges > 1)
        std::fprintf(stderr, "%s:%d: warning: the line names only %s: its first gauge, \"%s\", of %d is placed\n",
                     sources.panelPath, p.line, p.module, placed.records->gaugeName, gauges);
      else
        std::fprintf(stderr, "%s:%d: the line names only %s: its one gauge, \"%s\", is placed\n", sources.panelPath,
                     p.line, p.module, placed.records->gaugeName);
    } else if (lookup == ModuleLookup::Loaded) {
      placed.records = sim_host::FindGauge(layout->modules[m].module, p.gauge);
      if (placed.records == nullptr)
        std::fprintf(stderr, "%s:%d: warning: %s has no gauge \"%s\": drawn as an outline\n", sources.panelPath,
                     p.line, p.module, p.gauge);
    }
    if (placed.records == nullptr) {
      OutlineSize(p, &placed.width, &placed.height);
      placed.gridWidth = placed.width;
      placed.gridHeight = placed.height;
    } else {
      placed.module = m;
      CopyHeader(*placed.records, &placed.header);
      placed.gauge = &placed.header;
      placed.first = true;
      for (int j = 0; j < i; ++j)
        if (layout->placed[j].records == placed.records) placed.first = false;
      // Drawn at defaultWidth unless the line gives one; clicks arrive in the
      // background bitmap's pixels, as the mouse areas are laid out.
      HMODULE library = Library(*layout, m);
      render::GaugeSize(library, placed.gauge, p.width, p.height, &placed.width, &placed.height);
      if (!render::GaugeGrid(library, placed.gauge, &placed.gridWidth, &placed.gridHeight)) {
        placed.gridWidth = placed.width;
        placed.gridHeight = placed.height;
      }
    }
    if (placed.width > raster::kMaxGaugeSide || placed.height > raster::kMaxGaugeSide) {
      std::fprintf(stderr, "%s:%d: gauge \"%s\" would be drawn %d x %d pixels, more than %d a side\n",
                   sources.panelPath, p.line, p.gauge, placed.width, placed.height, raster::kMaxGaugeSide);
      return false;
    }
  }
  return true;
}

// A module keeps one state for all its placements, so a gauge placed twice
// changes what the module does: one warning per module, naming the lines.
void WarnOfRepeats(const Layout& layout) {
  const panel_file::Panel& panel = *layout.panel;
  for (int m = 0; m < layout.moduleCount; ++m) {
    char lines[200];
    TextBuilder list(lines, sizeof lines);
    int first = 0, count = 0;
    for (int i = 0; i < panel.placementCount; ++i) {
      const Placed& placed = layout.placed[i];
      if (placed.module != m) continue;
      bool repeated = false;
      for (int j = 0; j < panel.placementCount && !repeated; ++j)
        repeated = j != i && layout.placed[j].records == placed.records;
      if (!repeated) continue;
      if (count++ == 0) first = panel.placements[i].line;
      list.Format("%s%d", count > 1 ? ", " : "", panel.placements[i].line);
    }
    if (count == 0) continue;
    std::fprintf(stderr,
                 "%s:%d: warning: gauges of %s are placed more than once (lines %s%s): each placement is a gauge "
                 "of its own, and all share the module's one state\n",
                 layout.panelPath, first, layout.moduleNames[m], lines, list.Fitted() ? "" : ", ...");
  }
}

// Each window as large as size_mm, else its background, else its gauges;
// with one size_mm value the height follows the background's aspect.
void PictureSize(const Layout& layout, int w, const raster::Surface& bitmap, int* width, int* height) {
  const panel_file::Panel& panel = *layout.panel;
  const panel_file::Window& window = panel.windows[w];
  *width = window.width;
  *height = window.height;
  if (bitmap.pixels != nullptr) {
    if (*width == 0) {
      *width = bitmap.width;
      *height = bitmap.height;
    } else if (*height == 0) {
      *height = int((long long)*width * bitmap.height / bitmap.width);
      if (*height < 1) *height = 1;
    }
  }
  if (*width != 0 && *height != 0) return;
  int extentX = 1, extentY = 1;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    if (p.window != w) continue;
    if (p.x + layout.placed[i].width > extentX) extentX = p.x + layout.placed[i].width;
    if (p.y + layout.placed[i].height > extentY) extentY = p.y + layout.placed[i].height;
  }
  if (*width == 0) *width = extentX;
  if (*height == 0) *height = extentY;
}

bool LayOutPictures(const panel_file::Panel& panel, const Sources& sources, Layout* layout) {
  for (int w = 0; w < panel.windowCount; ++w) {
    Picture& pic = layout->pictures[w];
    raster::Surface bitmap;
    if (!ReadBackground(*layout, panel.windows[w], sources, &bitmap)) return false;
    PictureSize(*layout, w, bitmap, &pic.width, &pic.height);
    if (bitmap.pixels != nullptr) {
      if (bitmap.width == pic.width && bitmap.height == pic.height) {
        pic.background = bitmap;
      } else {
        pic.background = raster::MakeSurface(pic.width, pic.height, raster::kOpaqueBlack);
        if (pic.background.pixels != nullptr) raster::ScaleArea(bitmap, &pic.background);
        raster::FreeSurface(&bitmap);
      }
    }
  }
  return true;
}

// The window a scenario's last "window NAME" line names, and that line; -1
// (line 0 without such a line) when none is shown by that name.
int NamedWindow(const Layout& layout, const scenario_file::Scenario& scenario, const char** wanted, int* line) {
  const panel_file::Panel& panel = *layout.panel;
  *wanted = "Window00";
  *line = 0;
  for (int i = 0; i < scenario.stepCount; ++i)
    if (scenario.steps[i].kind == scenario_file::StepKind::Window) {
      *wanted = scenario.steps[i].window.name;
      *line = scenario.steps[i].line;
    }
  for (int w = 0; w < panel.windowCount; ++w)
    if (!panel.windows[w].vcockpit && _stricmp(panel.windows[w].name, *wanted) == 0) return w;
  return -1;
}

// Open windows are served: those not visible=0, and the one the scenario
// looks at ("window NAME"), as a user opens a pop-up to work it.
void OpenWindows(const Sources& sources, Layout* layout) {
  const panel_file::Panel& panel = *layout->panel;
  for (int w = 0; w < panel.windowCount; ++w) layout->pictures[w].served = !panel.windows[w].hidden;
  if (sources.scenario == nullptr) return;
  const char* wanted;
  int line;
  int named = NamedWindow(*layout, *sources.scenario, &wanted, &line);
  if (named >= 0 && line > 0) layout->pictures[named].served = true;
}

void EachPlacement(const Layout& layout, const PlacementHook& hook, bool openOnly,
                   void (*call)(sim_host::AnyGaugeHeader* gauge)) {
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& placed = layout.placed[i];
    if (placed.gauge == nullptr) continue;
    if (openOnly && !layout.pictures[layout.panel->placements[i].window].served) continue;
    if (hook.before != nullptr) hook.before(hook.context, placed);
    call(placed.gauge);
    if (hook.after != nullptr) hook.after(hook.context, placed);
  }
}

}  // namespace

// The placement's own header: the module's record, as long as its version
// makes it (30 words for 700, 50 for 800), the host's words after it zero.
void CopyHeader(const sim_host::AnyGaugeHeader& records, sim_host::AnyGaugeHeader* copy) {
  std::memset(copy, 0, sizeof *copy);
  size_t words = records.headerVersion == 800 ? 50 : 30;
  static_assert(sizeof(sim_host::AnyGaugeHeader) == 50 * 4);
  std::memcpy(copy, &records, words * 4);
}

bool LoadLayout(const panel_file::Panel& panel, const Sources& sources, Layout* layout) {
  layout->panel = &panel;
  layout->panelPath = sources.panelPath;
  if (!PlaceGauges(panel, sources, layout)) return false;
  WarnOfRepeats(*layout);
  if (!LayOutPictures(panel, sources, layout)) return false;
  OpenWindows(sources, layout);
  return true;
}

void CloseLayout(Layout* layout) {
  render::ReleasePictures();  // they name the modules' bitmaps
  for (int m = 0; m < layout->moduleCount; ++m) sim_host::CloseModule(&layout->modules[m]);
  layout->moduleCount = 0;
  for (Picture& pic : layout->pictures) raster::FreeSurface(&pic.background);
}

void InstallPlacements(const Layout& layout, const PlacementHook& hook) {
  EachPlacement(layout, hook, false, sim_host::Install);
}

void ServePlacements(const Layout& layout, const PlacementHook& hook) {
  EachPlacement(layout, hook, true, sim_host::Cycle);
}

void RemovePlacements(const Layout& layout, const PlacementHook& hook) {
  EachPlacement(layout, hook, false, sim_host::Remove);
}

sim_host::AnyGaugeHeader* GaugeOfLine(const sim_host::Module& module, const panel_file::Placement& p) {
  if (p.gauge[0] != '\0') return sim_host::FindGauge(module, p.gauge);
  return sim_host::GaugeCount(module) > 0 ? sim_host::GaugeAt(module, 0) : nullptr;
}

const char* GaugeNameOf(const Layout& layout, int placement) {
  const char* gauge = layout.panel->placements[placement].gauge;
  const sim_host::AnyGaugeHeader* records = layout.placed[placement].records;
  return gauge[0] == '\0' && records != nullptr ? records->gaugeName : gauge;
}

Found FindPlacement(const Layout& layout, const char* name, int* placement) {
  char module[panel_file::kNameSize], gauge[panel_file::kNameSize];
  scenario_file::SplitGaugeName(name, module, sizeof module, gauge, sizeof gauge);
  int found = -1, closed = -1;
  bool outline = false;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const panel_file::Placement& p = layout.panel->placements[i];
    if (std::strcmp(GaugeNameOf(layout, i), gauge) != 0 || (module[0] != '\0' && _stricmp(p.module, module) != 0))
      continue;
    const Placed& placed = layout.placed[i];
    if (placed.gauge == nullptr) {
      outline = true;
      continue;
    }
    int seen = found >= 0 ? found : closed;
    if (seen >= 0 && layout.placed[seen].records != placed.records) return Found::Ambiguous;
    if (!layout.pictures[p.window].served) {
      if (closed < 0) closed = i;
    } else if (found < 0) {
      found = i;
    }
  }
  *placement = found >= 0 ? found : closed;
  if (found >= 0) return Found::Placement;
  if (closed >= 0) return Found::Closed;
  return outline ? Found::OutlineOnly : Found::Absent;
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
  if (n == 0) TextBuilder(name, size).Append(w.name);
}

int ChosenWindow(const Layout& layout, const scenario_file::Scenario& scenario, const char* scenarioPath) {
  const panel_file::Panel& panel = *layout.panel;
  const char* wanted;
  int line;
  int named = NamedWindow(layout, scenario, &wanted, &line);
  if (named >= 0) return named;
  // Shown windows start at Window00, so only a panel of VC textures alone
  // lacks it: the window then shows the first texture.
  if (line == 0) return 0;
  char shown[200];
  TextBuilder list(shown, sizeof shown);
  for (int w = 0; w < panel.windowCount; ++w)
    if (!panel.windows[w].vcockpit) list.Format(" %s", panel.windows[w].name);
  std::fprintf(stderr, "%s:%d: no window \"%s\" is shown on the panel (shown:%s%s)\n", scenarioPath, line, wanted,
               shown[0] != '\0' ? shown : " none", list.Fitted() ? "" : " ...");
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
