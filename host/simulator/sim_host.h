// A stand-in of the panel host for tests, natively and under Wine.
//
// It serves a PanelServices table of 41 entries: the nine services that the
// modules call, and a trap at every other position that records the call.
// It keeps a table of simulator variables, a log of key events and a log of
// element-list calls, and drives a module's gauges as the host does:
// install (2, 3), cycles (6, then each value callback with its element's
// sourceVariable refreshed first), clicks and removal (12).
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"
#include "frame/host_services.h"
#include "host/simulator/ring_log.h"

namespace sim_host {

// The host reads records by word position; the 800 layout names every word
// that a 700 record has too.
using AnyGaugeHeader = GaugeHeaderT<800>;
using AnyNeedle = NeedleElementT<800>;
using AnyIcon = IconElementT<800>;

// --- the loaded module --------------------------------------------------

struct Module {
  ImportTableRecord* importTable;
  uint32_t* linkage;  // the Linkage export, by word
};

int GaugeCount(const Module& module);
AnyGaugeHeader* GaugeAt(const Module& module, int index);
AnyGaugeHeader* FindGauge(const Module& module, const char* name);  // null if absent

// --- the service table --------------------------------------------------

// Clears variables, logs, counters and hooks, and writes the table's address
// into the module's ImportTable.
void Reset(const Module& module);
PanelServices* Services();

void SetVariable(uint32_t id, double value);
double Variable(uint32_t id);  // 0 until set
int LookupCount(uint32_t id);  // LookupVariable calls for this id

struct KeyEvent {
  uint32_t id;
  uint32_t value;
};
// The logs (key events, element-list calls, traps) keep their last
// kKeptEntries entries; the counts stay exact however many there were.
constexpr int kKeptEntries = 65536;
int KeyEventCount();             // every key event since Reset
KeyEvent KeyEventAt(int index);  // a zero entry once the log no longer keeps it
// A reader of the key-event log from where the cursor stands ({0, 0}: the
// first; {KeyEventCount(), 0}: the next one): false at the end.
bool NextKeyEvent(LogCursor* cursor, KeyEvent* event);
// Called after each key event is logged, e.g. to let the "simulator" act.
void SetKeyEventHook(void (*hook)(uint32_t id, uint32_t value));

// What an embedder (the bench) watches, with a context of its own: each
// variable a module looked up, with the value it got, and each key event
// once it is logged (after the key event hook). Reset forgets it.
struct Watcher {
  void* context;
  void (*variableRead)(void* context, uint32_t id, double value);
  void (*keyEvent)(void* context, uint32_t id, uint32_t value);
};
void SetWatcher(const Watcher& watcher);

struct ServiceCall {
  uint32_t position;  // byte position in PanelServices
  ElementRecord* root;
  uint32_t parameter;  // 0 for the services without one
};
int ServiceCallCount();
ServiceCall ServiceCallAt(int index);
void SetServiceResult(uint32_t result);  // what every element-list service returns

// Calls of positions that no module may call.
int TrapCount();
uint32_t TrapPositionAt(int index);  // 0 once the log no longer keeps it
bool NextTrap(LogCursor* cursor, uint32_t* position);  // as NextKeyEvent

// --- driving gauges -----------------------------------------------------
// Every call into the module below is marked in host/simulator/module_call.h
// while it runs.

// The Linkage's moduleInit and moduleDeinit (words 1 and 2), if not null.
void InitModule(const Module& module);
void DeinitModule(const Module& module);

void SendService(AnyGaugeHeader* gauge, uint32_t service);  // its gaugeCallback, if any
void Install(AnyGaugeHeader* gauge);                        // 2 then 3
void Remove(AnyGaugeHeader* gauge);                         // 12

// The variable the host refreshes before an element's value callback: a
// needle's or an icon's sourceVariable; null for other kinds.
ModuleVariable* SourceVariable(ElementRecord* element);

// Element chain from the root (layer 1) upward; returns the number of layers.
int LayerCount(AnyGaugeHeader* gauge);
ElementRecord* Layer(AnyGaugeHeader* gauge, int layer);  // 1-based, null past the top

// Refreshes the element's sourceVariable and calls its value callback.
// An element without one yields 0 (an icon then shows imageId).
double Evaluate(ElementRecord* element);
double Evaluate(AnyGaugeHeader* gauge, int layer);

// One panel cycle of one gauge: pre-update, then every value callback from
// the bottom layer up. The values land in LastValue.
void Cycle(AnyGaugeHeader* gauge);
// What passes once a panel cycle, before its gauges are cycled: the sound
// stand-in's one-shot sounds play on (sound_stand_in::AdvanceCycle).
void BeginPanelCycle();
// A whole panel cycle of a module's gauges: BeginPanelCycle, then Cycle of
// each gauge in the Linkage's order.
void PanelCycle(const Module& module);
double LastValue(AnyGaugeHeader* gauge, int layer);

// The first ChildArea with a mouse callback that holds gauge pixel (x, y),
// or null: where a click lands.
const MouseArea* AreaAt(AnyGaugeHeader* gauge, int32_t x, int32_t y);
// A click at gauge pixel (x, y): calls the mouse callback of AreaAt.
// Returns its result, or -1 if no area holds the point.
int32_t Click(AnyGaugeHeader* gauge, int32_t x, int32_t y, uint32_t mouseFlags = 0x20000000);

}  // namespace sim_host
