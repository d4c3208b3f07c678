#include "host/panel_host/module_reload.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/offset_server/offset_server.h"
#include "host/pictures/render.h"

namespace panel_host {

namespace {

// The file each module was loaded from, kept for a module whose reload
// failed (it has no library to ask), so that the next reload finds it.
char paths[kMaxModules][MAX_PATH];

void Call(const PlacementHook& hook, const Placed& placed, void (*call)(sim_host::AnyGaugeHeader* gauge)) {
  if (hook.before != nullptr) hook.before(hook.context, placed);
  call(placed.gauge);
  if (hook.after != nullptr) hook.after(hook.context, placed);
}

}  // namespace

bool ReloadModule(Layout* layout, int m, bool installed, const PlacementHook& hook, char* why, size_t size) {
  const panel_file::Panel& panel = *layout->panel;
  text_builder::TextBuilder reason(why, size);
  char path[MAX_PATH] = "";
  bool loaded = layout->modules[m].library != nullptr;
  if (loaded) GetModuleFileNameA(static_cast<HMODULE>(layout->modules[m].library), path, sizeof path);
  else std::snprintf(path, sizeof path, "%s", paths[m]);

  // Its gauges as the simulator removes them (each placement is a gauge of
  // its own), then the module.
  for (int i = 0; installed && i < panel.placementCount; ++i)
    if (layout->placed[i].module == m && layout->placed[i].gauge != nullptr)
      Call(hook, layout->placed[i], sim_host::Remove);
  // The kept pictures point into the module's bitmaps: gone with it.
  render::ReleasePictures();
  offset_server::Forget();  // its block closed; the new module's may bear the same name and atom
  if (loaded) {
    sim_host::StopModule(layout->modules[m]);
    sim_host::CloseModule(&layout->modules[m]);
  }
  std::snprintf(paths[m], sizeof paths[m], "%s", path);

  char error[2 * MAX_PATH + 160];
  bool ok = sim_host::OpenModule(path, &layout->modules[m], error, sizeof error);
  if (ok) sim_host::StartModule(layout->modules[m]);
  else reason.Append(error);

  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    if (_stricmp(p.module, layout->moduleNames[m]) != 0) continue;
    Placing placing = PlaceGauge(layout, i, ok ? m : -1);
    const Placed& placed = layout->placed[i];
    if (ok && placed.gauge == nullptr)
      std::fprintf(stderr, "%s:%d: warning: %s has no gauge \"%s\" now: drawn as an outline\n", layout->panelPath,
                   p.line, p.module, p.gauge);
    if (placing == Placing::TooLarge)
      std::fprintf(stderr, "%s:%d: warning: gauge \"%s\" would now be drawn %d x %d pixels, more than %d a side\n",
                   layout->panelPath, p.line, p.gauge, placed.width, placed.height, raster::kMaxGaugeSide);
  }
  // Installed again in panel order, as at the start.
  for (int i = 0; ok && installed && i < panel.placementCount; ++i)
    if (layout->placed[i].module == m && layout->placed[i].gauge != nullptr)
      Call(hook, layout->placed[i], sim_host::Install);
  return ok;
}

}  // namespace panel_host
