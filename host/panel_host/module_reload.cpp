#include "host/panel_host/module_reload.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/offset_server/offset_server.h"
#include "host/panel_host/gauge_report.h"
#include "host/pictures/render.h"

namespace panel_host {

namespace {

// The file each module was loaded from, kept for a module whose reload
// failed (it has no library to ask), so that the next reload finds it.
char paths[kMaxModules][MAX_PATH];

// Where the gauge of placement i is drawn and clicked: its size and grid,
// as the layout first found them.
void Measure(Layout* layout, int i) {
  const panel_file::Placement& p = layout->panel->placements[i];
  Placed& placed = layout->placed[i];
  HMODULE library = static_cast<HMODULE>(layout->modules[placed.module].library);
  render::GaugeSize(library, placed.gauge, p.width, p.height, &placed.width, &placed.height);
  if (!render::GaugeGrid(library, placed.gauge, &placed.gridWidth, &placed.gridHeight)) {
    placed.gridWidth = placed.width;
    placed.gridHeight = placed.height;
  }
}

// The trace's columns follow their gauges into the new module.
void Repoint(Trace* trace, sim_host::AnyGaugeHeader* from, sim_host::AnyGaugeHeader* to) {
  if (trace == nullptr || from == nullptr) return;
  for (int c = 0; c < trace->columnCount; ++c)
    if (trace->columns[c].gauge == from) trace->columns[c].gauge = to;
}

void AsOutline(Placed* placed, const panel_file::Placement& p) {
  placed->module = -1;
  placed->records = nullptr;
  placed->gauge = nullptr;
  placed->first = false;
  placed->width = p.width > 0 ? p.width : 32;
  placed->height = p.height > 0 ? p.height : placed->width;
  placed->gridWidth = placed->width;
  placed->gridHeight = placed->height;
}

}  // namespace

int ModuleNamed(const Layout& layout, const char* name) {
  for (int m = 0; m < layout.moduleCount; ++m)
    if (_stricmp(layout.moduleNames[m], name) == 0) return m;
  return -1;
}

bool ReloadModule(Session* s, int m, char* why, size_t size) {
  Layout& layout = *s->layout;
  const panel_file::Panel& panel = *layout.panel;
  text_builder::TextBuilder reason(why, size);
  char path[MAX_PATH] = "";
  bool loaded = layout.modules[m].library != nullptr;
  if (loaded) GetModuleFileNameA(static_cast<HMODULE>(layout.modules[m].library), path, sizeof path);
  else std::snprintf(path, sizeof path, "%s", paths[m]);

  // Its gauges as the simulator removes them, then the module.
  sim_host::AnyGaugeHeader* old[panel_file::kMaxPlacements] = {};
  for (int i = 0; i < panel.placementCount; ++i) {
    Placed& placed = layout.placed[i];
    if (placed.module != m && !(placed.gauge == nullptr && _stricmp(panel.placements[i].module, layout.moduleNames[m]) == 0))
      continue;
    old[i] = placed.gauge;
    if (placed.gauge != nullptr && s->installed) {  // each placement is a gauge of its own
      sim_host::Remove(placed.gauge);
      if (s->options.echo) PrintNewEvents();
    }
  }
  // The kept pictures point into the module's bitmaps: gone with it.
  render::ReleasePictures();
  offset_server::Forget();  // its block closed; the new module's may bear the same name and atom
  if (loaded) {
    sim_host::StopModule(layout.modules[m]);
    sim_host::CloseModule(&layout.modules[m]);
  }
  std::snprintf(paths[m], sizeof paths[m], "%s", path);

  char error[2 * MAX_PATH + 160];
  bool ok = sim_host::OpenModule(path, &layout.modules[m], error, sizeof error);
  if (ok) sim_host::StartModule(layout.modules[m]);
  else reason.Append(error);

  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    if (_stricmp(p.module, layout.moduleNames[m]) != 0) continue;
    Placed& placed = layout.placed[i];
    sim_host::AnyGaugeHeader* records = ok ? sim_host::FindGauge(layout.modules[m].module, p.gauge) : nullptr;
    if (records == nullptr) {
      if (ok) std::fprintf(stderr, "%s:%d: warning: %s has no gauge \"%s\" now: drawn as an outline\n",
                           layout.panelPath, p.line, p.module, p.gauge);
      Repoint(s->trace, old[i], nullptr);
      AsOutline(&placed, p);
      continue;
    }
    placed.module = m;
    placed.records = records;
    CopyHeader(*records, &placed.header);
    placed.gauge = &placed.header;
    placed.first = true;
    for (int j = 0; j < i; ++j)
      if (layout.placed[j].records == records) placed.first = false;
    Measure(&layout, i);
    Repoint(s->trace, old[i], placed.gauge);
  }
  // Installed again in panel order, as at the start.
  for (int i = 0; ok && s->installed && i < panel.placementCount; ++i) {
    if (layout.placed[i].module != m || layout.placed[i].gauge == nullptr) continue;
    sim_host::Install(layout.placed[i].gauge);
    if (s->options.echo) PrintNewEvents();
  }
  if (s->trace != nullptr) WriteRow(s->trace, "reload", false);
  return ok;
}

}  // namespace panel_host
