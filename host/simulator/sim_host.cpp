/*
 * Plays the panel host around a module: it answers the module's service calls and calls the
 * module's own routines in the host's order. Both directions meet in one process-wide state, where
 * tests set variables and the services read them, and where service calls land in logs that tests
 * read back. Reset comes first, as it builds the service table and empties the rest. Cycle then
 * copies variables into each element, runs the value callbacks and keeps their results for
 * LastValue. Calls into the module are made under a module_call::Scope, so a fault can be traced
 * to its routine.
 */
#include "host/simulator/sim_host.h"

#include "host/common/panel_constants.h"
#include "host/simulator/module_call.h"
#include "host/simulator/sound_stand_in.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace sim_host {
namespace {

constexpr int kMaxVariables = 256;
using panel_constants::kMaxLayers;
constexpr int kMaxGauges = 1024;  // one per placement of the largest panel
// Open-addressed indexes, at most half full: a lookup costs a hash and
// a probe or two, however many variables or gauges there are.
constexpr uint32_t kVariableIndexSize = 2 * kMaxVariables;
constexpr uint32_t kGaugeIndexSize = 2 * kMaxGauges;

struct VariableSlot {
  uint32_t id;
  double value;
  int lookups;
};

// All zero bytes must stay a valid empty state, since Reset clears it with memset: zero counts,
// free index entries, null hooks.
struct State {
  PanelServices services;
  VariableSlot variables[kMaxVariables];
  int variableCount;
  uint16_t variableIndex[kVariableIndexSize];  // slot + 1; 0: free
  RingLog<KeyEvent, kKeptEntries> keyEvents;
  RingLog<ServiceCall, kKeptEntries> serviceCalls;
  uint32_t serviceResult;
  RingLog<uint32_t, kKeptEntries> traps;
  void (*keyEventHook)(uint32_t, uint32_t);
  Watcher watcher;
  AnyGaugeHeader* valueGauges[kMaxGauges];
  // By slot, then by layer. Layers count from 1, so column 0 is never written by Cycle and the
  // extra column makes room for layer kMaxLayers.
  double values[kMaxGauges][kMaxLayers + 1];
  int valueGaugeCount;
  uint16_t gaugeIndex[kGaugeIndexSize];  // slot + 1; 0: free
};
static_assert(kMaxGauges < 0xFFFF && kMaxVariables < 0xFFFF, "an index entry holds every slot + 1");

// Static storage starts as zeros, so the service table holds null entries until Reset fills it.
State state;

uint32_t Hash(uint32_t key) { return key * 2654435761u; }  // Knuth's multiplicative hash

// Linear probing from the hash, wrapping at the end: if entry 511 is taken, entry 0 is next.
// Single entries are never removed, so the first free one proves that the id is absent, and a
// half-empty index ensures that the loop ends. Null means absent without create, or all 256 slots
// taken.
VariableSlot* FindVariable(uint32_t id, bool create) {
  uint32_t at = Hash(id) % kVariableIndexSize;
  for (;; at = (at + 1) % kVariableIndexSize) {
    uint16_t entry = state.variableIndex[at];
    if (entry == 0) break;
    if (state.variables[entry - 1].id == id) return &state.variables[entry - 1];
  }
  if (!create || state.variableCount == kMaxVariables) return nullptr;
  VariableSlot* slot = &state.variables[state.variableCount++];
  *slot = {id, 0.0, 0};
  // The count has already gone up, so it equals slot + 1: the first variable sits in slot 0 and is
  // indexed as 1.
  state.variableIndex[at] = uint16_t(state.variableCount);
  return slot;
}

void LogServiceCall(uint32_t position, ElementRecord* root, uint32_t parameter) {
  state.serviceCalls.Add({position, root, parameter});
}

// The module passes no position when it calls through the table, so each position gets an
// instantiation of its own that knows it.
template <uint32_t Position>
uint32_t GAUGE_CALL ElementService(ElementRecord* root) {
  LogServiceCall(Position, root, 0);
  return state.serviceResult;
}

template <uint32_t Position>
uint32_t GAUGE_CALL ElementServiceParam(ElementRecord* root, uint32_t parameter) {
  LogServiceCall(Position, root, parameter);
  return state.serviceResult;
}

// Logged first, so a hook that reads KeyEventCount or KeyEventAt already finds this event. The
// watcher comes last and therefore sees whatever the hook changed.
uint32_t GAUGE_CALL TriggerKeyEventService(uint32_t id, uint32_t value) {
  state.keyEvents.Add({id, value});
  if (state.keyEventHook != nullptr) state.keyEventHook(id, value);
  if (state.watcher.keyEvent != nullptr) state.watcher.keyEvent(state.watcher.context, id, value);
  return 0;
}

// Creates the slot even for an id that was never set, so that LookupCount counts the call; the
// module then reads 0. When the table is full the module's value stays as it was, and the watcher
// is told that value.
uint32_t GAUGE_CALL LookupVariableService(ModuleVariable* variable) {
  VariableSlot* slot = FindVariable(variable->variableId, true);
  if (slot != nullptr) {
    ++slot->lookups;
    variable->value = slot->value;
  }
  if (state.watcher.variableRead != nullptr)
    state.watcher.variableRead(state.watcher.context, variable->variableId, variable->value);
  return 0;
}

// A trap only records its position: a module that calls one is at fault.
template <uint32_t Position>
uint32_t GAUGE_CALL Trap() {
  state.traps.Add(Position);
  return 0;
}

// Positions are in bytes of 4-byte entries: entry 24 gets Trap<96>, which logs 96 when called.
template <size_t... Index>
void FillTraps(void** entries, std::index_sequence<Index...>) {
  ((entries[Index] = reinterpret_cast<void*>(&Trap<Index * 4>)), ...);
}

// Finds the gauge's row by its header address, or claims the next one, filled with NaN to tell
// "not evaluated" from a real 0. The hash takes only the low 32 bits, but the whole pointer is
// compared, so a clash merely costs a probe. Returns -1 once all rows are taken.
int ValueSlot(AnyGaugeHeader* gauge) {
  uint32_t at = Hash(uint32_t(reinterpret_cast<uintptr_t>(gauge))) % kGaugeIndexSize;
  for (;; at = (at + 1) % kGaugeIndexSize) {
    uint16_t entry = state.gaugeIndex[at];
    if (entry == 0) break;
    if (state.valueGauges[entry - 1] == gauge) return entry - 1;
  }
  if (state.valueGaugeCount == kMaxGauges) return -1;
  state.valueGauges[state.valueGaugeCount] = gauge;
  for (double& v : state.values[state.valueGaugeCount]) v = std::nan("");
  state.gaugeIndex[at] = uint16_t(state.valueGaugeCount + 1);
  return state.valueGaugeCount++;
}

}  // namespace

// Gauge header addresses start at word 6 of the Linkage and end with a zero word: words 6 and 7
// set and word 8 zero make 2 gauges.
int GaugeCount(const Module& module) {
  int count = 0;
  while (module.linkage[6 + count] != 0) ++count;
  return count;
}

// The index is not checked; it must be below GaugeCount.
AnyGaugeHeader* GaugeAt(const Module& module, int index) {
  return reinterpret_cast<AnyGaugeHeader*>(static_cast<uintptr_t>(module.linkage[6 + index]));
}

AnyGaugeHeader* FindGauge(const Module& module, const char* name) {
  for (int i = 0, n = GaugeCount(module); i < n; ++i)
    if (std::strcmp(GaugeAt(module, i)->gaugeName, name) == 0) return GaugeAt(module, i);
  return nullptr;
}

void Reset(const Module& module) {
  std::memset(&state, 0, sizeof state);
  auto** entries = reinterpret_cast<void**>(&state.services);
  // Every entry becomes a trap first; the real services then replace theirs. The other way round,
  // the traps would overwrite them.
  FillTraps(entries, std::make_index_sequence<kPanelServicesEntries>());
  state.services.elementListQuery = &ElementService<96>;
  state.services.elementListInstall = &ElementServiceParam<100>;
  state.services.elementListInitialize = &ElementService<104>;
  state.services.elementListUpdate = &ElementService<108>;
  state.services.elementListGenerate = &ElementServiceParam<112>;
  state.services.elementListDraw = &ElementService<116>;
  state.services.elementListKill = &ElementService<124>;
  state.services.triggerKeyEvent = &TriggerKeyEventService;
  state.services.lookupVariable = &LookupVariableService;
  if (module.importTable != nullptr) module.importTable->panelServices = &state.services;  // none: a panel of outlines
}

PanelServices* Services() { return &state.services; }

void SetVariable(uint32_t id, double value) {
  if (VariableSlot* slot = FindVariable(id, true)) slot->value = value;
}

// Looks up without creating, so that asking for an unknown id uses up no slot.
double Variable(uint32_t id) {
  VariableSlot* slot = FindVariable(id, false);
  return slot != nullptr ? slot->value : 0.0;
}

int LookupCount(uint32_t id) {
  VariableSlot* slot = FindVariable(id, false);
  return slot != nullptr ? slot->lookups : 0;
}

int KeyEventCount() { return state.keyEvents.total; }
KeyEvent KeyEventAt(int index) { return state.keyEvents.At(index); }
bool NextKeyEvent(LogCursor* cursor, KeyEvent* event) { return state.keyEvents.Next(cursor, event); }
void SetKeyEventHook(void (*hook)(uint32_t, uint32_t)) { state.keyEventHook = hook; }
void SetWatcher(const Watcher& watcher) { state.watcher = watcher; }

int ServiceCallCount() { return state.serviceCalls.total; }
ServiceCall ServiceCallAt(int index) { return state.serviceCalls.At(index); }
void SetServiceResult(uint32_t result) { state.serviceResult = result; }

int TrapCount() { return state.traps.total; }
uint32_t TrapPositionAt(int index) { return state.traps.At(index); }
bool NextTrap(LogCursor* cursor, uint32_t* position) { return state.traps.Next(cursor, position); }

void InitModule(const Module& module) {
  auto routine = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(module.linkage[1]));
  if (routine == nullptr) return;
  module_call::Scope call({module_call::Routine::ModuleInit, reinterpret_cast<const void*>(routine), nullptr, 0, 0});
  routine();
}

void DeinitModule(const Module& module) {
  auto routine = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(module.linkage[2]));
  if (routine == nullptr) return;
  module_call::Scope call({module_call::Routine::ModuleDeinit, reinterpret_cast<const void*>(routine), nullptr, 0, 0});
  routine();
}

void SendService(AnyGaugeHeader* gauge, uint32_t service) {
  if (gauge->gaugeCallback == nullptr) return;
  // The callback, not the header: a placement's header is the host's copy.
  module_call::Scope call({module_call::Routine::Service, reinterpret_cast<const void*>(gauge->gaugeCallback),
                           gauge->gaugeName, service, 0});
  gauge->gaugeCallback(gauge, service, 0);
}

void Install(AnyGaugeHeader* gauge) {
  SendService(gauge, PreInstall);
  SendService(gauge, PostInstall);
}

void Remove(AnyGaugeHeader* gauge) { SendService(gauge, PreKill); }

// The kind decides which record type the cast may assume, so it is tested before the cast.
ModuleVariable* SourceVariable(ElementRecord* element) {
  if (element->elementKind == Needle) return &reinterpret_cast<AnyNeedle*>(element)->sourceVariable;
  if (element->elementKind == Icon) return &reinterpret_cast<AnyIcon*>(element)->sourceVariable;
  return nullptr;
}

int LayerCount(AnyGaugeHeader* gauge) {
  int count = 0;
  while (Layer(gauge, count + 1) != nullptr) ++count;
  return count;
}

// Follows only the first child of each element. A layer of 1 or less gives the root.
ElementRecord* Layer(AnyGaugeHeader* gauge, int layer) {
  ElementList* list = gauge->elementList;
  ElementRecord* element = list != nullptr ? list[0] : nullptr;
  for (int i = 1; i < layer && element != nullptr; ++i)
    element = element->childList != nullptr ? element->childList[0] : nullptr;
  return element;
}

namespace {

ValueCallback CallbackOf(ElementRecord* element) {
  if (element->elementKind == Needle) return reinterpret_cast<AnyNeedle*>(element)->valueCallback;
  if (element->elementKind == Icon) return reinterpret_cast<AnyIcon*>(element)->valueCallback;
  return nullptr;
}

double EvaluateLayer(ElementRecord* element, int layer) {
  ValueCallback callback = CallbackOf(element);
  if (callback == nullptr) return 0.0;
  ModuleVariable* source = SourceVariable(element);
  // Taken straight from the table, not through the lookup service, so it neither raises
  // LookupCount nor reaches the watcher. source cannot be null here, as only needles and icons
  // have a callback.
  source->value = Variable(source->variableId);
  auto* gauge = reinterpret_cast<AnyGaugeHeader*>(element->ownerGauge);
  module_call::Scope call({module_call::Routine::ValueCallback, gauge != nullptr ? static_cast<const void*>(gauge) : element,
                           gauge != nullptr ? gauge->gaugeName : nullptr, 0, layer});
  return callback(element);
}

}  // namespace

double Evaluate(ElementRecord* element) { return EvaluateLayer(element, 0); }

// The layer must not exceed LayerCount, since the element is read without a null test.
double Evaluate(AnyGaugeHeader* gauge, int layer) { return EvaluateLayer(Layer(gauge, layer), layer); }

void Cycle(AnyGaugeHeader* gauge) {
  SendService(gauge, PreUpdate);
  int slot = ValueSlot(gauge);
  ElementRecord* element = Layer(gauge, 1);
  // Walks the chain once instead of calling Layer for each step, and stops at kMaxLayers, the last
  // column of a row. Without a slot the callbacks still run; only their values are not kept.
  for (int layer = 1; layer <= kMaxLayers && element != nullptr; ++layer) {
    double value = EvaluateLayer(element, layer);
    if (slot >= 0) state.values[slot][layer] = value;
    element = element->childList != nullptr ? element->childList[0] : nullptr;
  }
}

void BeginPanelCycle() { sound_stand_in::AdvanceCycle(); }

void PanelCycle(const Module& module) {
  BeginPanelCycle();
  for (int i = 0, n = GaugeCount(module); i < n; ++i) Cycle(GaugeAt(module, i));
}

// NaN for a layer that is out of range or was never evaluated.
double LastValue(AnyGaugeHeader* gauge, int layer) {
  int slot = ValueSlot(gauge);
  return slot >= 0 && layer >= 1 && layer <= kMaxLayers ? state.values[slot][layer] : std::nan("");
}

// Areas are tried in array order up to the ListEnd record, so the earlier of two overlapping ones
// wins. Right and bottom edges are exclusive: areaX 10 with areaWidth 20 holds x from 10 to 29.
const MouseArea* AreaAt(AnyGaugeHeader* gauge, int32_t x, int32_t y) {
  for (const MouseArea* area = gauge->mouseAreas; area != nullptr && area->areaKind != ListEnd; ++area) {
    if (area->areaKind != ChildArea || area->mouseCallback == nullptr) continue;
    if (x < area->areaX || y < area->areaY || x >= area->areaX + area->areaWidth ||
        y >= area->areaY + area->areaHeight)
      continue;
    return area;
  }
  return nullptr;
}

int32_t Click(AnyGaugeHeader* gauge, int32_t x, int32_t y, uint32_t mouseFlags) {
  const MouseArea* area = AreaAt(gauge, x, y);
  if (area == nullptr) return -1;
  // Passed in gauge pixels, not relative to the area; it lives only until Click returns.
  ClickPoint point{x, y};
  module_call::Scope call(
      {module_call::Routine::MouseCallback, reinterpret_cast<const void*>(area->mouseCallback), gauge->gaugeName, 0, 0});
  return area->mouseCallback(&point, mouseFlags);
}

}  // namespace sim_host
