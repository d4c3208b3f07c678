/*
 * Holds the constant tables of simulator variables, key events and fuel tanks, and gives them out
 * by id, by index and as a Markdown page. The lookups, the counted accessors and Markdown read the
 * same arrays, so a new row reaches its table's accessors and the page together. The tables never
 * change, so the calls need no order, and the pointers and references handed out stay valid while
 * the program runs.
 */
#include "host/simulator/variable_names.h"

#include "host/common/text_builder.h"

namespace variable_names {

namespace {

// Short names for the kind column of kVariables. F makes Markdown add "(flag)" to the name, so it
// belongs only on variables that hold 0 or 1.
constexpr Kind N = Kind::Number;
constexpr Kind F = Kind::Flag;

// In the order the docs list them: the clocks, the APU's, the event sound's.
constexpr Variable kVariables[] = {
    {557, "time of day", "s", N, "Clock: hour, minute and the four stopwatch hands (element variable)",
     "seconds since midnight"},
    {5, "clock seconds", "s", N, "Clock: second hand (element variable)", "seconds of the current minute, 6 degrees each"},
    {604, "panel clock", "", N, "BleedairSwitch, StartButton, LampCheckButton (pre-update)",
     "the panel's clock: valve delay 8, start hold 20, lamp test 2"},
    {614, "RI trip input", "", N, "RI (pre-update, offset link open, MainSwitch on)",
     "trips the APU above 4400, or above 3300 while a start is held"},
    {61, "RI temperature input", "", N, "RI (as 614)", "times 1.859, trips the APU above 540"},
    {364, "battery on", "", F, "BatterySwitch (pre-update)",
     "the simulator's battery state, kept in line by key event 66241"},
    {60, "other source available", "", N, "GeneratorSwitch (pre-update, position 0)",
     "must be nonzero for the other source to feed"},
    {323, "other source level", "", N, "GeneratorSwitch (pre-update, position 0)",
     "must exceed 32000 for the other source to feed"},
    {634, "bleed load", "", N, "BleedairSwitch (pre-update, link open)",
     "the bleed feed is written only while it is below 60"},
    {769, "run permit", "", F, "RI needle (element variable)", "nonzero permits a start and a cold crank"},
    {751, "battery load", "", N, "BatteryLoadLamp icon (element variable)", "the lamp is lit while it is below 0.1"},
    {400, "sound trigger 1", "", F, "Vel-Sound (pre-update)", "Sound\\qdx1.wav; key event 65927"},
    {399, "sound trigger 2", "", F, "Vel-Sound (pre-update)", "Sound\\qdx2.wav; key event 65927"},
    {439, "sound trigger 3", "", F, "Vel-Sound (pre-update)", "qdx3.wav; key event 65933"},
    {438, "sound trigger 4", "", F, "Vel-Sound (pre-update)", "qdx4.wav; key event 65933"},
    {478, "sound trigger 5", "", F, "Vel-Sound (pre-update)", "qdx5.wav; key event 65939"},
    {477, "sound trigger 6", "", F, "Vel-Sound (pre-update)", "qdx6.wav; key event 65939"},
    {517, "sound trigger 7", "", F, "Vel-Sound (pre-update)", "qdx7.wav; key event 65945"},
    {516, "sound trigger 8", "", F, "Vel-Sound (pre-update)", "qdx8.wav; key event 65945"},
};

// These ids also stand in the text of kVariables, for example 66241 in the row of variable 364.
// Nothing ties the two together, so an id changed here must be changed there by hand.
constexpr KeyEvent kKeyEvents[] = {
    {66241, "battery toggle", "BatterySwitch",
     "every cycle in which variable 364 differs from the panel's battery wish (scenarios answer it with "
     "`on-event 66241 toggle 364`)"},
    {65927, "sound event 1", "Vel-Sound", "once, in the first cycle after the module is loaded; and for triggers 1 and 2"},
    {65933, "sound event 2", "Vel-Sound", "triggers 3 and 4"},
    {65939, "sound event 3", "Vel-Sound", "triggers 5 and 6"},
    {65945, "sound event 4", "Vel-Sound", "triggers 7 and 8"},
};

}  // namespace

// Returns the first match, so ids have to be unique: a second row with the same id would be listed
// by VariableAt and Markdown but never found here.
const Variable* FindVariable(uint32_t id) {
  // The loop variable has to be a reference, since its address is returned; that of a copy would
  // dangle.
  for (const Variable& v : kVariables)
    if (v.id == id) return &v;
  return nullptr;
}

const KeyEvent* FindKeyEvent(uint32_t id) {
  for (const KeyEvent& e : kKeyEvents)
    if (e.id == id) return &e;
  return nullptr;
}

int VariableCount() { return int(sizeof kVariables / sizeof kVariables[0]); }
// The index is not checked: it must lie from 0 to VariableCount() - 1.
const Variable& VariableAt(int index) { return kVariables[index]; }
int KeyEventCount() { return int(sizeof kKeyEvents / sizeof kKeyEvents[0]); }
const KeyEvent& KeyEventAt(int index) { return kKeyEvents[index]; }

// Level and capacity take 4 bytes each, so neighbouring tanks lie 8 apart, as 0x0B74 and 0x0B7C
// do; the last two form a block of their own from 0x1244. Callers see the tanks in row order, so a
// new row's place matters.
constexpr FuelTank kFuelTanks[] = {
    {0x0B74, "centre tank"},    {0x0B7C, "left main tank"},  {0x0B84, "left aux tank"},
    {0x0B8C, "left tip tank"},  {0x0B94, "right main tank"}, {0x0B9C, "right aux tank"},
    {0x0BA4, "right tip tank"}, {0x1244, "centre 2 tank"},   {0x124C, "centre 3 tank"},
};

int FuelTankCount() { return int(sizeof kFuelTanks / sizeof kFuelTanks[0]); }
const FuelTank& FuelTankAt(int index) { return kFuelTanks[index]; }

bool Markdown(char* buffer, size_t size) {
  text_builder::TextBuilder out(buffer, size);
  // The rows must follow the |---| line directly, since a blank line would end the table. The
  // prose is fixed text: what it says of single rows, such as 751 and 5, does not follow the
  // table.
  out.Append(
      "# Simulator variables and key events\n\n"
      "Made by `panel_host --help-variables=markdown` from the bench's one table of them\n"
      "(`host/simulator/variable_names.cpp`), which also names the live strip's rows.\n"
      "What the ids mean inside the simulator is the simulator's. Element variables (the\n"
      "`sourceVariable` of a needle or icon) are refreshed by the host before the element's\n"
      "value callback; the others are read with `LookupVariable`. Values are truncated toward\n"
      "zero before they are compared, except 751 and 5. A flag is 0 or 1: the strip gives it an\n"
      "on/off box.\n\n"
      "| variable | name | unit | read by | how it is used |\n"
      "|---|---|---|---|---|\n");
  // Variable 364 gives a row that begins "| 364 (0x16C) | battery on (flag) |". The texts go in as
  // they are, so a '|' or line break in one would split its row.
  for (const Variable& v : kVariables)
    out.Format("| %u (0x%X) | %s%s | %s | %s | %s |\n", v.id, v.id, v.name, v.kind == Kind::Flag ? " (flag)" : "",
               v.unit, v.readBy, v.use);
  // The leading newline closes the table above; without it this paragraph would be read as another
  // row.
  out.Append(
      "\nA Vel-Sound trigger arms in the first cycle in which its variable is nonzero; from then\n"
      "on every cycle in which it is nonzero plays its sound and fires its key event.\n\n"
      "| key event (value 0) | name | fired by | when |\n"
      "|---|---|---|---|\n");
  for (const KeyEvent& e : kKeyEvents)
    out.Format("| %u (0x%X) | %s | %s | %s |\n", e.id, e.id, e.name, e.firedBy, e.when);
  out.Append(
      "\nThe fuel tanks of the offset space, each by one name (the offsets pane, the strip and\n"
      "the pages use it), in the order the APU searches them for fuel: the level at the offset,\n"
      "the capacity 4 bytes on, both 4-byte unsigned; a level of 8388608 is a full tank.\n\n"
      "| tank | level at | capacity at |\n"
      "|---|---|---|\n");
  // Four hex digits keep the leading zero: the centre tank shows 0x0B74 and 0x0B78.
  for (const FuelTank& t : kFuelTanks) out.Format("| %s | 0x%04X | 0x%04X |\n", t.name, t.offset, t.offset + 4);
  return out.Fitted();
}

}  // namespace variable_names
