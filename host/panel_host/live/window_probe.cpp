// window_probe.exe MODULE.gau: the MainSwitch and the ZabornikLamp of the APU
// module in a panel window, drawn three times their size, so that a test
// under Xvfb can click the switch and see the lamp light.
#include <windows.h>

#include <cstdio>

#include "host/panel_host/live/window.h"
#include "host/pictures/render.h"
#include "host/simulator/module_loader.h"

namespace {

// Drawing enlarges by this factor and ProbeClick divides by it, so both must use the same value.
constexpr int kScale = 3;

// Position and drawn size are in panel pixels; main fills in the gauge and its size before the
// window opens, since the callbacks use them unchecked.
struct Placed {
  const char* name;
  int x, y;
  sim_host::AnyGaugeHeader* gauge;
  int width, height;  // as drawn
};

struct Probe {
  HMODULE module;
  Placed gauges[2];
};

void ProbeCycle(void* context) {
  auto* probe = static_cast<Probe*>(context);
  for (Placed& p : probe->gauges) sim_host::Cycle(p.gauge);
}

// Ignores the whole flag and the box list: the canvas still holds the last frame, so it is filled
// with the background before both gauges are drawn again.
int ProbeDraw(void* context, raster::Surface* canvas, bool, raster::Box*, int) {
  auto* probe = static_cast<Probe*>(context);
  for (int i = 0; i < canvas->width * canvas->height; ++i) canvas->pixels[i] = 0xFF3A4048u;
  for (Placed& p : probe->gauges)
    render::RenderGauge(probe->module, p.gauge, canvas, p.x, p.y, p.width, p.height);
  // Minus one means the change may be anywhere, so Redraw compares the whole panel with what was
  // last shown and places only the boxes that differ.
  return -1;
}

void ProbeClick(void* context, int x, int y) {
  auto* probe = static_cast<Probe*>(context);
  for (Placed& p : probe->gauges) {
    if (x < p.x || y < p.y || x >= p.x + p.width || y >= p.y + p.height) continue;
    // For MainSwitch at x 20, a click at panel x 50 gives (50 - 20) / 3 = 10.
    sim_host::Click(p.gauge, (x - p.x) / kScale, (y - p.y) / kScale);  // into the gauge's grid
    std::printf("click %s %d %d\n", p.name, (x - p.x) / kScale, (y - p.y) / kScale);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_probe MODULE.gau\n");
    return 2;
  }
  sim_host::LoadedModule loaded;
  char error[400];
  if (!sim_host::OpenModule(argv[1], &loaded, error, sizeof error)) {
    std::fprintf(stderr, "%s\n", error);
    return 2;
  }
  HMODULE module = static_cast<HMODULE>(loaded.library);
  const sim_host::Module& records = loaded.module;
  sim_host::Reset(records);
  sim_host::StartModule(loaded);

  Probe probe{module, {{"MainSwitch", 20, 20, nullptr, 0, 0}, {"ZabornikLamp", 80, 38, nullptr, 0, 0}}};
  for (Placed& p : probe.gauges) {
    p.gauge = sim_host::FindGauge(records, p.name);
    if (p.gauge == nullptr) {
      std::fprintf(stderr, "no gauge %s\n", p.name);
      return 2;
    }
    int w = 0, h = 0;
    render::GaugeSize(module, p.gauge, 0, 0, &w, &h);
    p.width = w * kScale;
    p.height = h * kScale;
    sim_host::Install(p.gauge);
  }
  // With live null there is no strip, no keys and no zoom change, so the panel stays at 1x and the
  // positions printed below are also client pixels.
  live_window::WindowPanel panel{.width = 230,
                                 .height = 136,
                                 .context = &probe,
                                 .cycle = ProbeCycle,
                                 .draw = ProbeDraw,
                                 .click = ProbeClick,
                                 .live = nullptr};
  std::printf("window %dx%d, MainSwitch at (%d, %d) %dx%d, ZabornikLamp at (%d, %d) %dx%d\n", panel.width,
              panel.height, probe.gauges[0].x, probe.gauges[0].y, probe.gauges[0].width, probe.gauges[0].height,
              probe.gauges[1].x, probe.gauges[1].y, probe.gauges[1].width, probe.gauges[1].height);
  // Flushed now because RunPanelWindow returns only after the window closes, and a test reading a
  // pipe needs the positions before that.
  std::fflush(stdout);
  live_window::WindowResult shown = live_window::RunPanelWindow(panel);
  if (!shown.ok) std::fprintf(stderr, "window_probe: %s\n", shown.reason);
  int result = shown.ok ? 0 : 1;
  // Undoes the setup in reverse: gauges are removed while their module is still started and
  // loaded.
  for (Placed& p : probe.gauges) sim_host::Remove(p.gauge);
  sim_host::StopModule(loaded);
  sim_host::CloseModule(&loaded);
  return result;
}
