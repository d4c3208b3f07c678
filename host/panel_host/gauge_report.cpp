/*
 * Prints a loaded module's records and what it did to stdout. PrintModule, PrintGauge and
 * PrintValues read the records afresh at each call, while PrintNewEvents drains three host logs
 * through cursors kept in this file. Because the key event hook and the ordinary reports share
 * those cursors, an entry printed by one is not printed again by the other. When the logs are
 * cleared, ResetReport has to follow, or the cursors would still stand at places in the old logs.
 */
#include "host/panel_host/gauge_report.h"

#include <cmath>

#include "host/common/text_lines.h"
#include "host/simulator/sound_stand_in.h"

using sim_host::AnyGaugeHeader;
using sim_host::AnyIcon;
using sim_host::AnyNeedle;

namespace panel_host {
namespace {

// How far each log has been printed, and how many of its entries were lost before being printed.
sim_host::LogCursor keyEvents = {};
sim_host::LogCursor soundCalls = {};
sim_host::LogCursor traps = {};

const char* KindName(uint32_t kind) {
  switch (kind) {
    case StaticImage: return "StaticImage";
    case Needle: return "Needle";
    case Icon: return "Icon";
    default: return "unknown-kind";
  }
}

const char* AreaName(uint32_t kind) {
  switch (kind) {
    case ListEnd: return "ListEnd";
    case ParentBegin: return "ParentBegin";
    case ChildArea: return "ChildArea";
    case ParentEnd: return "ParentEnd";
    default: return "unknown-area";
  }
}

void PrintElement(int layer, ElementRecord* element) {
  std::printf("  layer %d: %s image %u at (%d, %d) flags 0x%x", layer, KindName(element->elementKind),
              element->imageId, element->positionX, element->positionY, element->imageFlags);
  if (element->elementKind == Needle) {
    // The kind tells which larger record starts at this address, so the cast is valid only after
    // the test above.
    auto* needle = reinterpret_cast<AnyNeedle*>(element);
    std::printf(" pivot (%d, %d) variable %u%s%s", element->pivotX, element->pivotY,
                needle->sourceVariable.variableId,
                needle->calibrationTable != nullptr ? " calibrated" : "",
                needle->valueCallback != nullptr ? "" : " no-callback");
    if (needle->calibrationTable != nullptr) std::printf(" (%u points)", needle->calibrationCount);
  } else if (element->elementKind == Icon) {
    auto* icon = reinterpret_cast<AnyIcon*>(element);
    std::printf(" images %u variable %u%s", icon->imageCount, icon->sourceVariable.variableId,
                icon->valueCallback != nullptr ? "" : " no-callback");
  }
  if (element->failureList != nullptr) std::printf(" failures");
  std::printf("\n");
}

}  // namespace

void PrintModule(const char* path, const sim_host::Module& module) {
  int count = sim_host::GaugeCount(module);
  std::printf("module %s: linkage id %u, version 0x%x, %d gauge%s\n", path, module.linkage[0],
              module.linkage[5], count, count == 1 ? "" : "s");
}

void PrintGauge(AnyGaugeHeader* gauge) {
  std::printf("gauge \"%s\": header version %u, width %u%s\n", gauge->gaugeName, gauge->headerVersion,
              gauge->defaultWidth, gauge->gaugeCallback != nullptr ? "" : ", no callback");
  // Layers are numbered from 1, so the last one is n itself.
  for (int layer = 1, n = sim_host::LayerCount(gauge); layer <= n; ++layer)
    PrintElement(layer, sim_host::Layer(gauge, layer));
  // The mouse areas are an array closed by a ListEnd entry, not by a count; the break keeps the
  // loop from stepping past it. Parent entries are passed over and only child areas are printed.
  for (MouseArea* area = gauge->mouseAreas; area != nullptr; ++area) {
    if (area->areaKind == ChildArea)
      std::printf("  mouse %s at (%d, %d) %d x %d cursor %d flags 0x%x\n", AreaName(area->areaKind), area->areaX,
                  area->areaY, area->areaWidth, area->areaHeight, area->cursor, area->mouseFlags);
    if (area->areaKind == ListEnd) break;
  }
}

void PrintValues(AnyGaugeHeader* gauge) {
  std::printf("values \"%s\":", gauge->gaugeName);
  for (int layer = 1, n = sim_host::LayerCount(gauge); layer <= n; ++layer) {
    ElementRecord* element = sim_host::Layer(gauge, layer);
    // Static images have no value to show, so the layer numbers on the line can have gaps: with an
    // image as layer 1 the line starts at " 2=".
    if (element->elementKind == StaticImage) continue;
    double value = sim_host::LastValue(gauge, layer);
    // NaN compares unequal to everything, itself included, so it needs isnan.
    if (std::isnan(value))
      std::printf(" %d=-", layer);  // not cycled yet
    else
      std::printf(" %d=%s", layer, text_lines::Digits(value).text);
  }
  std::printf("\n");
}

void ResetReport() {
  keyEvents = {};
  soundCalls = {};
  traps = {};
}

// Sound calls before key events: called from the key event hook, this puts
// the lines in the order the module made the calls.
void PrintNewEvents() {
  sound_stand_in::Call call;
  // dropped holds the cursor's count from before NextCall, which may raise it. If it goes from 3
  // to 5, two calls were lost just ahead of the one returned, and that is said before the call is
  // printed.
  for (int dropped = soundCalls.dropped; sound_stand_in::NextCall(&soundCalls, &call); dropped = soundCalls.dropped) {
    if (soundCalls.dropped > dropped) std::printf("  (%d sound calls not kept)\n", soundCalls.dropped - dropped);
    std::printf("  %s \"%s\"", sound_stand_in::OpName(call.op), call.path);
    if (call.op == sound_stand_in::Op::Play) std::printf(" loop %d", call.argument);
    if (call.op == sound_stand_in::Op::SetVolume) std::printf(" level %d", call.argument);
    std::printf(" -> %d\n", call.result);
  }
  sim_host::KeyEvent event;
  for (int dropped = keyEvents.dropped; sim_host::NextKeyEvent(&keyEvents, &event); dropped = keyEvents.dropped) {
    if (keyEvents.dropped > dropped) std::printf("  (%d key events not kept)\n", keyEvents.dropped - dropped);
    std::printf("  key event %u value %u\n", event.id, event.value);
  }
  uint32_t position;
  // Same scheme as the two loops above, for calls to service positions that are closed to modules.
  for (int dropped = traps.dropped; sim_host::NextTrap(&traps, &position); dropped = traps.dropped) {
    if (traps.dropped > dropped) std::printf("  (%d trapped calls not kept)\n", traps.dropped - dropped);
    std::printf("  TRAP: the module called PanelServices position %u, which no module may call\n", position);
  }
}

// The hook's arguments are not used: the event is taken from the log along with whatever else is
// new, so it prints once and after the sound calls made before it.
void PrintKeyEventNow(uint32_t, uint32_t) { PrintNewEvents(); }

// Counts come from the logs, not from the cursors, so printing or not printing events does not
// change them.
void PrintEventTotals() {
  std::printf("total: %d key events, %d sound calls, %d traps\n", sim_host::KeyEventCount(),
              sound_stand_in::CallCount(), sim_host::TrapCount());
}

}  // namespace panel_host
