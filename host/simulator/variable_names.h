// The simulator's variables and key events that the bench knows: what the
// modules read and fire, each with a name, a unit and whether it is a flag
// (0 or 1). One table, from which the live strip names its rows and events
// and docs/variables.md is made (panel_host --help-variables=markdown).
// Platform-neutral.
#pragma once

#include <cstddef>
#include <cstdint>

namespace variable_names {

enum class Kind { Number, Flag };

struct Variable {
  uint32_t id;
  const char* name;
  const char* unit;  // "" for none
  Kind kind;
  const char* readBy;
  const char* use;
};

struct KeyEvent {
  uint32_t id;
  const char* name;
  const char* firedBy;
  const char* when;
};

// A fuel tank of the simulator's offset space: its level at offset, its
// capacity at offset + 4. The nine in the order the APU searches them; the
// one name of each, for the offsets pane, the strip and the pages.
struct FuelTank {
  uint32_t offset;
  const char* name;
};
int FuelTankCount();
const FuelTank& FuelTankAt(int index);

// Null for an id the table does not hold.
const Variable* FindVariable(uint32_t id);
const KeyEvent* FindKeyEvent(uint32_t id);

int VariableCount();
const Variable& VariableAt(int index);
int KeyEventCount();
const KeyEvent& KeyEventAt(int index);

// The tables in Markdown, as docs/variables.md holds them; false when
// buffer is too small.
bool Markdown(char* buffer, size_t size);

}  // namespace variable_names
