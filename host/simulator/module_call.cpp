/*
 * Keeps one record of the module call in progress, shared by the whole program, with the cycle
 * number and a count of transitions beside it. A Scope swaps its call in and puts the saved one
 * back when destroyed, stepping the count both times.
 */
#include "host/simulator/module_call.h"

#include <atomic>
#include <cstdio>

namespace module_call {
namespace {

struct State {
  Call current;
  uint32_t cycle;
};
// All zero before any code runs, which reads as Routine::None in cycle 0.
constinit State state = {};
constinit std::atomic<uint32_t> transitions = 0;

}  // namespace

const Call& Current() { return state.current; }
void SetCycle(uint32_t cycle) { state.cycle = cycle; }
uint32_t CurrentCycle() { return state.cycle; }

uint32_t Transitions() { return transitions.load(std::memory_order_acquire); }

namespace {
// Only the thread that calls the modules writes it: a store, no locked add.
void Step() { transitions.store(transitions.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
}  // namespace

Scope::Scope(const Call& call) : saved_(state.current) {
  // The record changes before the count, so a thread that sees the new count also sees this write.
  state.current = call;
  Step();
}
Scope::~Scope() {
  state.current = saved_;
  Step();
}

void DescribeRoutine(const Call& call, char* text, size_t size) {
  switch (call.routine) {
    case Routine::None: std::snprintf(text, size, "no module call"); return;
    case Routine::ModuleInit: std::snprintf(text, size, "moduleInit"); return;
    case Routine::ModuleDeinit: std::snprintf(text, size, "moduleDeinit"); return;
    case Routine::MouseCallback: std::snprintf(text, size, "mouse callback"); return;
    case Routine::ValueCallback: std::snprintf(text, size, "value callback of layer %d", call.layer); return;
    case Routine::Service: break;
  }
  // Other codes get no name: 7 gives just "(service 7)".
  const char* name = call.service == 2    ? "pre-install "
                     : call.service == 3  ? "post-install "
                     : call.service == 6  ? "pre-update "
                     : call.service == 12 ? "pre-kill "
                                          : "";
  std::snprintf(text, size, "%s(service %u)", name, call.service);
}

}  // namespace module_call
