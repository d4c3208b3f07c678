/*
 * Draws the control strip beside the panel and turns keys, clicks and the wheel into changes of
 * Strip, calls to the owner's hooks and an Action the owner carries out. A key goes to EntryKey
 * while an entry is open, else to its row in kKeys, the table the hints and the printed key list
 * are also made from. Drawing has two steps: Record lists fills and texts without touching pixels,
 * then DrawChanged compares that list with the last frame's and repaints the bands of rows that
 * differ. The kept list therefore has to match what the window's surface still shows.
 */
#include "host/panel_host/live/live_strip.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/panel_constants.h"
#include "host/common/path_parts.h"
#include "host/common/text_builder.h"
#include "host/common/text_lines.h"
#include "host/pictures/text.h"

namespace live_strip {

namespace {

using text_builder::TextBuilder;

constexpr uint32_t kBackground = 0xFF20242Au;
constexpr uint32_t kText = 0xFFE8E8E8u;
constexpr uint32_t kDim = 0xFF9AA4AEu;
constexpr uint32_t kAccent = 0xFFFFC040u;
constexpr uint32_t kEditColour = 0xFF40D0FFu;
constexpr uint32_t kWarn = 0xFFFF7060u;
constexpr uint32_t kBoxOff = 0xFF404852u;
constexpr uint32_t kBoxOn = 0xFF38A048u;
constexpr uint32_t kBoxHeld = 0xFFB07020u;
constexpr double kTextHeight = 13.0;
constexpr int kNameLeft = 52;
constexpr int kValueLeft = 212;
// Names are cut at 212 - 52 - 6 = 154 pixels, which leaves a gap of 6 before the value.
constexpr int kNameWidth = kValueLeft - kNameLeft - 6;

// A frame's drawing as it is recorded: the ops, to be drawn and kept.
struct Ops {
  // Room for kMostOps, owned by the caller; Fill and Text write at count and raise it.
  DrawnOp* op;
  int count;
  bool full;  // more than kMostOps: the frame is drawn whole
  const DrawnOp* was;  // the last frame's, whose pixels a text the same need not be measured again
  int wasCount;
};

// Records a rectangle. An empty one is left out, and one past kMostOps is dropped with full set,
// which keeps DrawChanged from comparing incomplete lists.
void Fill(Ops* ops, int x, int y, int w, int h, uint32_t colour) {
  if (w <= 0 || h <= 0) return;
  if (ops->count == kMostOps) {
    ops->full = true;
    return;
  }
  DrawnOp& op = ops->op[ops->count++];
  // The array is reused from frame to frame, so old words and sizes must be cleared or SameOp
  // would see differences that are not there.
  op = {};
  op.x = x, op.y = y, op.w = w, op.h = h, op.colour = colour;
  op.touched = {x, y, x + w, y + h};
}

// Declared ahead because Text looks for last frame's op with it.
bool SameOp(const DrawnOp& a, const DrawnOp& b);

// Records a text with the box of pixels it touches, which the band comparison needs. Measuring is
// the costly part, so the box is copied from an equal op of the last frame where one is near.
void Text(Ops* ops, int x, int y, const char* words, uint32_t colour, double height) {
  if (ops->count == kMostOps) {
    ops->full = true;
    return;
  }
  DrawnOp& op = ops->op[ops->count];
  op = {};
  op.text = true;
  op.x = x, op.y = y, op.colour = colour, op.height = height;
  TextBuilder(op.words, sizeof op.words).Append(words);  // what is kept is what is drawn
  // Mostly the op in this place in the last frame, so the pixels it touches are known.
  const DrawnOp* same = nullptr;
  // Looks at the same place and the one after it, so a match is still found when one op before it
  // has gone since the last frame. With no kept frame wasCount is -1 or 0 and the loop does not
  // run.
  for (int k = ops->count; k < ops->wasCount && k <= ops->count + 1 && same == nullptr; ++k)
    if (SameOp(ops->was[k], op)) same = &ops->was[k];
  op.touched = same != nullptr ? same->touched : text::Extent(x, y, op.words, height);
  // The op was written in place, but it counts only if it has pixels; otherwise the next op
  // overwrites it.
  if (!raster::IsEmpty(op.touched)) ++ops->count;
}

// The one place where an op becomes pixels, so whole frames and single bands look alike.
void Paint(const DrawnOp& op, raster::Surface* window) {
  if (op.text) text::Draw(window, op.x, op.y, op.words, op.colour, op.height);
  else raster::FillRect(window, op.x, op.y, op.x + op.w, op.y + op.h, op.colour);
}

// touched is left out because it follows from the other fields. Text depends on that: it compares
// a new op before its box is known.
bool SameOp(const DrawnOp& a, const DrawnOp& b) {
  return a.text == b.text && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.colour == b.colour &&
         a.height == b.height && std::strcmp(a.words, b.words) == 0;
}

void Say(Strip* strip, const char* message) {
  TextBuilder out(strip->status, sizeof strip->status);
  out.Append(message);
}

// The hex letters also let an exponent through, as in 1e3. H is not among them, which leaves it
// free to hold a variable from within an entry.
bool EntryCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X' ||
         c == '.' || c == '-' || c == '+' || c == ' ';
}

// A finite number filling text (blanks around it taken); why not, else.
const char* ParseNumber(const char* text, double* value) {
  while (*text == ' ') ++text;
  if (*text == '\0') return "no value";
  char* end = nullptr;
  // strtod also reads hex, so 0x10 gives 16.
  double number = std::strtod(text, &end);
  if (end == text) return "the value is not a number";
  // A number too large for a double, such as 1e999, comes back as infinity and is refused here.
  if (!std::isfinite(number)) return "the value is not a finite number";
  while (*end == ' ') ++end;
  // Catches leftovers such as "1 2"; value is written only once the whole text has passed.
  if (*end != '\0') return "text after the value";
  *value = number;
  return nullptr;
}

// An id as the user types it: decimal (a leading zero is no octal: 0100
// is 100), or hex after 0x.
unsigned long long ReadId(const char* p, char** end) {
  // The base is chosen by hand because base 0 would read 0100 as octal, which is 64.
  bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  return std::strtoull(p, end, hex ? 16 : 10);
}

// "ID VALUE": the id decimal or 0x.., the value a finite number. Null, or why not.
const char* ParseEntry(const char* entry, uint32_t* id, double* value) {
  const char* p = entry;
  while (*p == ' ') ++p;
  if (*p == '\0') return "empty";
  // Checked before the conversion, since strtoull takes a sign and would turn -1 into a huge
  // number.
  if (*p < '0' || *p > '9') return "the id is not a number";
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an older error must be
  // removed first.
  errno = 0;
  unsigned long long parsed = ReadId(p, &end);
  // Parsed wider than 32 bits, so that 0x100000000 is seen as too large and not cut down to 0.
  if (errno != 0 || parsed > 0xFFFFFFFFull) return "the id is past 0xFFFFFFFF";
  // The id has to end at a blank or the end of the text: "769x 1" is refused.
  if (*end != ' ' && *end != '\0') return "the id is not a number";
  // With "769" alone this starts at the end of the text and answers "no value".
  const char* why = ParseNumber(end, value);
  if (why != nullptr) return why;
  *id = uint32_t(parsed);
  return nullptr;
}

// Opens an entry with text already in it, such as the id of a clicked variable. Both prompts begin
// with "type ", by which Record tells a prompt from an error, so that beginning must stay.
void OpenEntry(Strip* strip, Entry kind, const char* start) {
  strip->entry = kind;
  TextBuilder out(strip->text, sizeof strip->text);
  out.Append(start);
  Say(strip, kind == Entry::Tank ? "type the level in %, Enter sets it, Escape cancels"
                                 : "type ID VALUE, Enter sets it, H holds it, Escape cancels");
}

// The id an entry starts with, for H: false when it has none yet.
bool EntryId(const Strip* strip, uint32_t* id) {
  // Reads just the id, so "769", "769 " and "769 1" all name 769. An overflow needs no errno here:
  // strtoull then returns its largest value, which fails the range test.
  char* end = nullptr;
  const char* p = strip->text;
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return false;
  unsigned long long parsed = ReadId(p, &end);
  if (parsed > 0xFFFFFFFFull || (*end != ' ' && *end != '\0')) return false;
  *id = uint32_t(parsed);
  return true;
}

// Searches the rows the hooks list. When it returns false, row holds whichever row was looked at
// last, so its fields must not be used.
bool FindRow(Strip* strip, uint32_t id, VariableRow* row) {
  int count = strip->hooks->variableCount(strip->context);
  for (int i = 0; i < count; ++i) {
    strip->hooks->variableAt(strip->context, i, row);
    if (row->id == id) return true;
  }
  return false;
}

// Shared by the hold box and the H key, so both give the same message.
void Hold(Strip* strip, uint32_t id, bool hold) {
  strip->hooks->holdVariable(strip->context, id, hold);
  char message[64];
  std::snprintf(message, sizeof message, hold ? "held %u at its value" : "released %u", id);
  Say(strip, message);
}

// H in an entry: holds or releases the variable the entry names.
Action HoldEntry(Strip* strip, int) {
  uint32_t id = 0;
  VariableRow row = {};
  if (!EntryId(strip, &id)) {
    Say(strip, "H holds the variable of the entry: type its id first");
    return Action::Redraw;
  }
  // A variable that is not in the list counts as not held, so H holds it. A value typed after the
  // id is not set.
  bool held = FindRow(strip, id, &row) && row.held;
  Hold(strip, id, !held);
  strip->entry = Entry::None;
  return Action::Redraw;
}

// A tank by its one name, as its row in the offsets pane starts (the text
// before its offset).
void TankName(const Strip* strip, int tank, char* name, int size) {
  // Empty first, so the name is a valid string even if the hook writes nothing. A row "Name
  // 0x0010: 50 %" is then cut to "Name".
  name[0] = '\0';
  strip->hooks->tankAt(strip->context, tank, name, size);
  if (char* offset = std::strstr(name, " 0x")) *offset = '\0';
}

// On bad input the entry stays open with the text in it, to be corrected; it closes after the
// level is set. 0 and 100 are both taken.
Action EnterTank(Strip* strip) {
  double value = 0;
  const char* why = ParseNumber(strip->text, &value);
  if (why == nullptr && (value < 0 || value > 100)) why = "a level is from 0 to 100 %";
  if (why != nullptr) {
    char message[128];
    std::snprintf(message, sizeof message, "%s: type 0 to 100, or Escape", why);
    Say(strip, message);
    return Action::Redraw;
  }
  // entryTank is an index into the rows of the offsets pane, remembered when the row was clicked.
  strip->hooks->setTank(strip->context, strip->entryTank, value);
  strip->entry = Entry::None;
  char name[64], message[128];
  TankName(strip, strip->entryTank, name, sizeof name);
  std::snprintf(message, sizeof message, "%s at %s %%", name, text_lines::Digits(value).text);
  Say(strip, message);
  return Action::Redraw;
}

// "769 1" calls setVariable with id 769 and value 1. As for a tank, an error leaves the entry
// open.
Action EnterVariable(Strip* strip) {
  uint32_t id = 0;
  double value = 0;
  const char* why = ParseEntry(strip->text, &id, &value);
  if (why != nullptr) {
    char message[128];
    std::snprintf(message, sizeof message, "%s: type ID VALUE (e.g. 769 1), or Escape", why);
    Say(strip, message);
    return Action::Redraw;
  }
  strip->hooks->setVariable(strip->context, id, value);
  strip->entry = Entry::None;
  char message[96];
  std::snprintf(message, sizeof message, "set %u %s", id, text_lines::Digits(value).text);
  Say(strip, message);
  return Action::Redraw;
}

// The count and EventLine must come from the same list, frozen or live, or the indexes would not
// fit.
int ShownEvents(const Strip* strip) {
  return strip->eventsPaused ? strip->frozenCount : strip->hooks->eventCount(strip->context);
}

// Line index of the list shown (oldest first): the owner's, or as it was when paused.
void EventLine(const Strip* strip, int index, char* text, int size) {
  if (strip->eventsPaused) std::snprintf(text, size_t(size), "%s", strip->frozen[index]);
  else strip->hooks->eventAt(strip->context, index, text, size);
}

// The newest lines, to read while the list stands still (folded lines go
// on counting at the owner's).
void Freeze(Strip* strip) {
  int count = strip->hooks->eventCount(strip->context);
  // With more lines than kFrozenLines the oldest are skipped, so the copy ends at the newest line.
  int first = count > kFrozenLines ? count - kFrozenLines : 0;
  strip->frozenCount = count - first;
  for (int i = 0; i < strip->frozenCount; ++i)
    strip->hooks->eventAt(strip->context, first + i, strip->frozen[i], kFrozenLineSize);
  // Kept for the pane's heading, which says as of which cycle the list stands.
  strip->frozenCycle = strip->hooks->cycle(strip->context);
}

void DrawBox(Ops* window, int x, int y, int w, uint32_t colour, const char* label) {
  Fill(window, x, y + 1, w, kRowHeight - 2, colour);
  // Centred by half the room left: a label 20 wide in a box of 40 starts 10 pixels in.
  Text(window, x + (w - text::Width(label, 12.0)) / 2, y, label, kText, 12.0);
}

// Text cut to width pixels, with "..." where it was cut.
void Fit(const char* text, int width, char* out, size_t size) {
  TextBuilder fitted(out, size);
  fitted.Append(text);
  if (text::Width(out, kTextHeight) <= width) return;
  // Takes one more character off each time and tries again with the dots: "Altimeter",
  // "Altimete...", "Altimet...". If not even the dots fit, the text ends up empty.
  for (size_t n = std::strlen(out); n > 0; --n) {
    fitted.Truncate(n - 1);
    fitted.Append("...");
    if (text::Width(out, kTextHeight) <= width) return;
    fitted.Truncate(n - 1);
  }
}

// Draws the lines from the newest down. scroll is how many newer lines are hidden above the first
// row shown.
void DrawEvents(Strip* strip, Ops* window) {
  const int x = strip->left;
  int count = ShownEvents(strip);
  int rows = (strip->height - kPaneRowsTop) / kPaneRowHeight;
  // The list can be shorter than at the last frame, so scroll is pulled back here before it is
  // used as an index.
  if (strip->scroll > count - 1) strip->scroll = count > 0 ? count - 1 : 0;
  char head[128];
  if (strip->eventsPaused)
    std::snprintf(head, sizeof head, "PAUSED (P): as after cycle %d; PageUp/PageDown, the wheel scroll",
                  strip->frozenCycle);
  else if (strip->scroll > 0)
    std::snprintf(head, sizeof head, "%d newer above; PageDown or the wheel go back", strip->scroll);
  else
    std::snprintf(head, sizeof head, "newest first, repeats folded; P pauses the list");
  Text(window, x + 8, kPaneRowsTop - 18, head, strip->eventsPaused ? kAccent : kDim, 12.0);
  for (int i = 0; i < rows && strip->scroll + i < count; ++i) {
    char line[128];
    // Lines are stored oldest first: with 50 lines and scroll 3 the top row is 50 - 1 - 3 - 0 =
    // 46.
    EventLine(strip, count - 1 - strip->scroll - i, line, sizeof line);
    Text(window, x + 8, kPaneRowsTop + i * kPaneRowHeight, line, i == 0 && strip->scroll == 0 ? kText : kDim,
               12.0);
  }
}

void DrawOffsets(Strip* strip, Ops* window) {
  const int x = strip->left;
  int count = strip->hooks->offsetCount(strip->context);
  // A negative count means there is no server, while 0 means nothing has been exchanged yet.
  if (count < 0) {
    Text(window, x + 8, kPaneRowsTop, "no offset server: run with --server", kDim, kTextHeight);
    return;
  }
  int tanks = strip->hooks->tankCount(strip->context);
  // Heading at kPaneRowsTop - 18, first tank row 16 below it: that is kTankRowsTop, from which
  // Click works out the tank, so these steps and that constant must change together.
  int y = kPaneRowsTop - 18;
  Text(window, x + 8, y, "fuel tanks (click to set the level)", kDim, 12.0);
  y += 16;
  for (int i = 0; i < tanks; ++i, y += kPaneRowHeight) {
    char line[128];
    strip->hooks->tankAt(strip->context, i, line, sizeof line);
    Text(window, x + 8, y, line, kText, 12.0);
  }
  y += 6;
  Text(window, x + 8, y, "last exchange: offset, size, value, gauge", kDim, 12.0);
  y += 16;
  // Stops at the last row that fits whole above the strip's bottom.
  for (int i = 0; i < count && y + kPaneRowHeight <= strip->height; ++i, y += kPaneRowHeight) {
    char line[128];
    strip->hooks->offsetAt(strip->context, i, line, sizeof line);
    Text(window, x + 8, y, line, kText, 12.0);
  }
  if (count == 0) Text(window, x + 8, y, "none yet", kDim, 12.0);
}

// The hook hears whether the offsets pane is the one now shown.
Action ShowPane(Strip* strip, Pane pane) {
  strip->pane = pane;
  strip->hooks->paneShown(strip->context, pane == Pane::Offsets);
  return Action::Redraw;
}

// The first tank row's top in the offsets pane.
constexpr int kTankRowsTop = kPaneRowsTop - 2;

Action EditKeyAction(Strip* strip, EditKey key) {
  char message[sizeof strip->status];
  message[0] = '\0';
  // False from the hook means the key had no effect: the old status stays and nothing is redrawn.
  if (!strip->hooks->editKey(strip->context, key, message, sizeof message)) return Action::None;
  Say(strip, message);
  return Action::Redraw;
}

// --- the keys: one row each, which drives Key, the strip's hint and the
// docs' table ---------------------------------------------------------------

enum class Mode { Any, Edit, Entry };  // where a key is looked up: outside an entry (in edit mode or not), ...

struct KeyRow {
  // The Shift+digit row fills all nine places, so a reader must stop at the array's end and cannot
  // count on a closing 0.
  int keys[9];           // letters in upper case (either case is taken); 0: no more
  bool editOnly;         // acts only in edit mode
  bool entry;            // acts in an open variable entry, and only there
  const char* hintKeys;  // the keys as the hint names them
  int hintLine;          // 1 or 2; 0: not in the hint
  const char* hint;      // its word there outside edit mode; null: not shown then
  const char* editHint;  // in edit mode; null: not shown then
  // Gets the key in upper case, so rows with several keys, or several rows, can share one
  // function.
  Action (*act)(Strip* strip, int key);
  const char* docKeys;  // Markdown
  const char* effect;   // Markdown
};

// The flag flips first, because the hook is told the new state.
Action TogglePause(Strip* strip, int) {
  strip->paused = !strip->paused;
  strip->hooks->runState(strip->context, strip->paused);
  Say(strip, strip->paused ? "paused" : "running");
  return Action::Redraw;
}

Action OneCycle(Strip* strip, int) {
  // The hook is told when a running simulator stops; when already paused there is no change to
  // report. The cycle itself is left to the owner, through Action::Step.
  if (!strip->paused) strip->hooks->runState(strip->context, true);
  strip->paused = true;
  Say(strip, "one cycle");
  return Action::Step;
}

Action ToggleOverlay(Strip* strip, int) {
  strip->overlay = !strip->overlay;
  return Action::Redraw;
}

Action TakeSnapshot(Strip* strip, int) {
  // A buffer of its own, because the message is built in status while the result is still being
  // read.
  char result[sizeof strip->status];
  bool ok = strip->hooks->snapshot(strip->context, result, sizeof result);
  TextBuilder message(strip->status, sizeof strip->status);
  if (ok) message.Append("wrote ");
  char shown[sizeof strip->status];  // a long path cut in its middle, to the room left
  // After "wrote " the path gets 6 characters less than the whole status. On failure the hook's
  // text stands alone.
  message.Append(path_parts::Shortened(result, shown, sizeof strip->status - message.Length()));
  return Action::Redraw;
}

Action OpenVariableEntry(Strip* strip, int) {
  OpenEntry(strip, Entry::Variable, "");
  return Action::Redraw;
}

// The hook gets the mode after the change, and the strip's frame, hint and key lookup follow the
// same flag.
Action ToggleEdit(Strip* strip, int) {
  strip->edit = !strip->edit;
  strip->hooks->editMode(strip->context, strip->edit);
  Say(strip, strip->edit ? "edit: drag a gauge, its corner sizes it (Shift: any aspect)" : "edit mode off");
  return Action::Redraw;
}

// Translates key codes to edit keys; 9 is Tab and 26 is Ctrl+Z. Write, undo and reload also arrive
// outside edit mode, where the hook decides whether they do anything.
Action EditKeyOf(Strip* strip, int key) {
  switch (key) {
    case 9: return EditKeyAction(strip, EditKey::Next);
    case kKeyBackTab: return EditKeyAction(strip, EditKey::Previous);
    case kKeyLeft: return EditKeyAction(strip, EditKey::Left);
    case kKeyRight: return EditKeyAction(strip, EditKey::Right);
    case kKeyUp: return EditKeyAction(strip, EditKey::Up);
    case kKeyDown: return EditKeyAction(strip, EditKey::Down);
    case 'W': return EditKeyAction(strip, EditKey::Write);
    case 26: return EditKeyAction(strip, EditKey::Undo);
    case 'R': return EditKeyAction(strip, EditKey::Reload);
  }
  return Action::None;
}

Action ZoomNext(Strip*, int) { return Action::Zoom; }
Action ChoosePane(Strip* strip, int key) { return ShowPane(strip, key == '1' ? Pane::Events : Pane::Offsets); }

Action ToggleEventList(Strip* strip, int) {
  strip->eventsPaused = !strip->eventsPaused;
  // Copied at the moment of pausing; resuming needs no copy, as the live list is read again.
  if (strip->eventsPaused) Freeze(strip);
  // A position in one list means nothing in the other, so both start at the newest line.
  strip->scroll = 0;
  strip->pane = Pane::Events;
  return Action::Redraw;
}

Action ScrollPage(Strip* strip, int key) {
  // One row less than fits, so that a line of the old page stays in sight: 20 rows scroll by 19.
  int page = (strip->height - kPaneRowsTop) / kPaneRowHeight - 1;
  return Scroll(strip, key == kKeyPageUp ? page : -page);
}

// The hook may refuse, for example to ask first; it then leaves its reason in status, and the
// redraw shows it. Without a hook the window quits at once.
Action QuitWindow(Strip* strip, int) {
  if (strip->hooks->quit != nullptr && !strip->hooks->quit(strip->context, strip->status, sizeof strip->status))
    return Action::Redraw;
  return Action::Quit;
}

Action ToggleWindow(Strip* strip, int key) {
  if (strip->hooks->toggleWindow == nullptr) return Action::None;
  char message[sizeof strip->status] = "";
  // Undoes what S adds, so Shift+1 passes 1 and Shift+9 passes 9.
  strip->hooks->toggleWindow(strip->context, key - kKeyShiftDigit, message, sizeof message);
  Say(strip, message);
  return Action::Redraw;
}

Action NextWindow(Strip* strip, int) {
  // The hook is optional; without it the key does nothing.
  if (strip->hooks->nextWindow == nullptr) return Action::None;
  char message[sizeof strip->status] = "";
  strip->hooks->nextWindow(strip->context, message, sizeof message);
  Say(strip, message);
  return Action::Redraw;
}

constexpr int S(int n) { return kKeyShiftDigit + n; }

// Adding a row is enough for a key to act, to appear in the hint and to be listed by
// WriteKeyTable; the order here is the order shown there. Letters must be upper case, since the
// lookup converts the key. The first matching row wins.
constexpr KeyRow kKeys[] = {
    {{' '}, false, false, "space", 1, "run/pause", "run/pause", TogglePause, "space",
     "pauses and resumes the cycles (the strip says PAUSED, and the cycle number stands)"},
    {{'N'}, false, false, "N", 1, "step", "step", OneCycle, "`N`", "one cycle, and pauses"},
    {{'O'}, false, false, "O", 1, "frames", "frames", ToggleOverlay, "`O`",
     "frames every gauge of the window and names it, and outlines its mouse areas; again hides it"},
    {{'S'}, false, false, "S", 1, "snapshot", "snapshot", TakeSnapshot, "`S`",
     "a snapshot as the `snapshot` step takes it, beside the trace in the session's folder: `live_N.png`, on a "
     "panel of several windows one picture each (`live_N_Window00.png`, ...)"},
    {{'V'}, false, false, "V", 1, "set", "set", OpenVariableEntry, "`V`",
     "an entry `ID VALUE` for any variable (a decimal id, a leading zero too, or `0x..`)"},
    {{'H'}, false, true, "H", 0, nullptr, nullptr, HoldEntry, "`H` (in an entry)",
     "holds or releases the variable the entry names"},
    {{'Z'}, false, false, "Z", 1, "zoom", "zoom", ZoomNext, "`Z`",
     "zoom: 1x, 2x (less where the window and the strip would not fit on a screen 1400 pixels wide), fitted to the window (the window can be resized), 1x again"},
    {{'E'}, false, false, "E", 2, "edit", "done", ToggleEdit, "`E`",
     "edit mode on and off (`EDIT` at the strip's top right, the gauges framed)"},
    {{9, kKeyBackTab}, true, false, "Tab/Shift+Tab", 2, nullptr, "pick", EditKeyOf, "`Tab`, `Shift+Tab`",
     "edit mode: the next / previous gauge of the window, in the panel file's order"},
    {{kKeyLeft, kKeyRight, kKeyUp, kKeyDown}, true, false, "arrows", 2, nullptr, "move", EditKeyOf, "arrows",
     "edit mode: the picked gauge one pixel"},
    {{'W'}, false, false, "W", 2, "write", "write", EditKeyOf, "`W`",
     "writes every changed `gaugeNN=` line back into the panel file"},
    {{26}, false, false, "Ctrl+Z", 2, "undo", "undo", EditKeyOf, "`Ctrl+Z`",
     "undoes the last move (a drag, a size, an arrow)"},
    {{'R'}, false, false, "R", 2, "reload", "reload", EditKeyOf, "`R`",
     "reloads the picked gauge's module (edit mode with a gauge picked), else every module"},
    {{'1', '2'}, false, false, "1/2", 2, "pane", nullptr, ChoosePane, "`1`, `2`",
     "the pane below the variables: events and sounds, or offsets (also a click on the tabs)"},
    {{'P'}, false, false, "P", 2, "pause list", nullptr, ToggleEventList, "`P`",
     "pauses and resumes the event list"},
    {{kKeyPageUp, kKeyPageDown}, false, false, "PageUp/PageDown", 0, nullptr, nullptr, ScrollPage,
     "`PageUp`, `PageDown`", "scroll the event list a page back or forward (as the mouse wheel does)"},
    {{S(1), S(2), S(3), S(4), S(5), S(6), S(7), S(8), S(9)}, false, false, "Shift+1-9", 0, nullptr, nullptr,
     ToggleWindow, "`Shift+1` ... `Shift+9`",
     "opens or closes the panel's window of that number, as the simulator does: `Shift+1` `Window00` (the main "
     "panel), `Shift+2` `Window01`, ...; several may be open at once. Each is a `window` or `close-window` step in "
     "`live.txt`; a window opened is shown, and closing the one shown shows the first still open"},
    {{'F'}, false, false, "F", 0, nullptr, nullptr, NextWindow, "`F`",
     "shows the next open window (the panel area is as large as the largest window)"},
    {{'Q', 27}, false, false, "Q", 2, "quit", nullptr, QuitWindow, "`Q`, `Escape`",
     "quits, writing `live.txt` as closing the window does; with moved gauges not written, asks first (Q or the "
     "close again quits, the moves kept in `live.txt` as comments); Escape in an entry only closes the entry"},
};

// The row of a key where it is looked up; null for none.
int Upper(int key) { return key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key; }

const KeyRow* RowOf(int key, Mode mode) {
  key = Upper(key);
  for (const KeyRow& row : kKeys) {
    // An open entry sees the entry rows alone, and those rows are hidden everywhere else. Tab
    // outside edit mode therefore finds nothing, and neither does H outside an entry.
    if (row.entry != (mode == Mode::Entry) || (row.editOnly && mode != Mode::Edit)) continue;
    // Unused places hold 0 and are skipped, so a key code of 0 cannot match one.
    for (int k : row.keys)
      if (k != 0 && k == key) return &row;
  }
  return nullptr;
}

// A hint line of the strip: its rows' keys and words, two spaces apart.
void Hint(bool edit, int line, char* text, size_t size) {
  TextBuilder out(text, size);
  for (const KeyRow& row : kKeys) {
    // The word can change with the mode: E reads "edit" outside edit mode and "done" in it. A null
    // word leaves the key out.
    const char* word = edit ? row.editHint : row.hint;
    if (row.hintLine != line || word == nullptr) continue;
    // The gap goes in front of each pair but the first, giving "space run/pause  N step".
    out.Format("%s%s %s", out.Length() > 0 ? "  " : "", row.hintKeys, word);
  }
}

// Markdown's code marks left out.
void Plain(const char* text, char* out, size_t size) {
  size_t n = 0;
  // Stops one short of size, which leaves room for the closing zero.
  for (const char* p = text; *p != '\0' && n + 1 < size; ++p)
    if (*p != '`') out[n++] = *p;
  out[n] = '\0';
}

// A key in an open entry: Escape cancels it, backspace takes the last
// character, Enter sets, an entry's key (H) acts, the rest is text.
Action EntryKey(Strip* strip, int c) {
  size_t length = std::strlen(strip->text);
  if (c == 27) {
    strip->entry = Entry::None;
    Say(strip, "");
  } else if (c == 8) {
    if (length > 0) strip->text[length - 1] = '\0';
  } else if (c == 13) {
    // Which parser runs depends on the kind of entry: a level alone, or an id and a value.
    return strip->entry == Entry::Tank ? EnterTank(strip) : EnterVariable(strip);
  } else if (const KeyRow* row = RowOf(c, Mode::Entry); row != nullptr && strip->entry == Entry::Variable) {
    // Entry keys are looked up before text is taken, and for a variable only: in a tank entry H
    // falls through to the message below.
    return row->act(strip, Upper(c));
  } else if (c < 0x100 && EntryCharacter(char(c)) && length + 1 < sizeof strip->text) {
    strip->text[length] = char(c);
    strip->text[length + 1] = '\0';
  } else {
    // A valid character can reach this point only because the text is full, so that case is told
    // apart first.
    char message[96];
    if (c < 0x100 && EntryCharacter(char(c)))
      std::snprintf(message, sizeof message, "the entry is full: %d characters at most", int(sizeof strip->text) - 1);
    else if (c >= 0x20 && c < 0x7F)
      std::snprintf(message, sizeof message, "'%c' does not belong in an entry: digits, 0x.., '.', '-'", c);
    else
      std::snprintf(message, sizeof message, "that key does not belong in an entry");
    Say(strip, message);
  }
  return Action::Redraw;
}

}  // namespace

// Keeps hooks and context as pointers, so both must outlive the strip.
Strip Make(const Hooks* hooks, void* context, int left, int height) {
  Strip strip = {};
  strip.hooks = hooks;
  strip.context = context;
  strip.left = left;
  strip.height = height;
  strip.zoomPercent = 100;
  // No frame is kept yet, so the first DrawChanged paints everything.
  strip.drawnCount = -1;
  return strip;
}

// Closing the window takes the same path as Q, including the hook that may ask first.
Action Close(Strip* strip) { return QuitWindow(strip, 0); }

Action Key(Strip* strip, int c) {
  // An open entry gets every key first: Escape then cancels the entry and does not quit, and
  // letters do not start commands.
  if (strip->entry != Entry::None) return EntryKey(strip, c);
  const KeyRow* row = RowOf(c, strip->edit ? Mode::Edit : Mode::Any);
  return row != nullptr ? row->act(strip, Upper(c)) : Action::None;
}

// Writes kKeys as a Markdown table or as plain text with the effects aligned beside the keys.
bool WriteKeyTable(TextBuilder* out, KeyTableFormat format) {
  constexpr int kColumn = 22, kWidth = 79;
  if (format == KeyTableFormat::Markdown) out->Append("| key | what it does |\n|---|---|\n");
  for (const KeyRow& row : kKeys) {
    if (format == KeyTableFormat::Markdown) {
      out->Format("| %s | %s |\n", row.docKeys, row.effect);
      continue;
    }
    // Plain: the code marks left out, the effect wrapped beside the keys.
    char keys[64];
    Plain(row.docKeys, keys, sizeof keys);
    out->Format("  %s", keys);
    int column = 2 + int(std::strlen(keys));
    // "space" ends at column 7 and is padded by 15. "Shift+1 ... Shift+9" ends at 21, too close to
    // column 22, so its effect starts on the next line.
    if (column + 2 > kColumn) out->Format("\n%*s", kColumn, "");
    else out->Format("%*s", kColumn - column, "");
    text_builder::AppendWrapped(out, row.effect, kColumn, kColumn, kWidth);
  }
  return out->Fitted();
}

// Positive lines go to older events. Other panes do not scroll.
Action Scroll(Strip* strip, int lines) {
  if (strip->pane != Pane::Events) return Action::None;
  int count = ShownEvents(strip);
  int scroll = strip->scroll + lines;
  if (scroll > count - 1) scroll = count - 1;
  // Comes after the upper limit on purpose: an empty list gives -1 there, and this brings it back
  // to 0.
  if (scroll < 0) scroll = 0;
  // At either end nothing moves, so no redraw is asked for.
  if (scroll == strip->scroll) return Action::None;
  strip->scroll = scroll;
  return Action::Redraw;
}

// Tests the tabs, then the tank rows, then the variable rows; within a variable row the boxes come
// before the rest of the row, which opens an entry.
Action Click(Strip* strip, int x, int y) {
  int column = x - strip->left;
  if (y >= kPaneTop && y < kPaneTop + 18) {
    int tab = (column - 8) / kTabWidth;
    // Division rounds toward zero, so a column a little left of 8 would also give tab 0; it has to
    // be ruled out by itself.
    if (column < 8 || tab > 1) return Action::None;
    return ShowPane(strip, tab == 0 ? Pane::Events : Pane::Offsets);
  }
  if (strip->pane == Pane::Offsets && y >= kTankRowsTop) {
    int tank = (y - kTankRowsTop) / kPaneRowHeight;
    // A click below the last tank, on the exchange list, ends here as well.
    if (strip->hooks->offsetCount(strip->context) < 0 || tank >= strip->hooks->tankCount(strip->context))
      return Action::None;
    strip->entryTank = tank;
    OpenEntry(strip, Entry::Tank, "");
    return Action::Redraw;
  }
  int row = (y - kVariableTop) / kRowHeight;
  // The test of y is needed for the same rounding: a click just above the first row would give row
  // 0.
  if (y < kVariableTop || row >= kMaxRows || row >= strip->hooks->variableCount(strip->context)) return Action::None;
  VariableRow v = {};
  strip->hooks->variableAt(strip->context, row, &v);
  if (column >= kHoldLeft && column < kHoldLeft + kHoldWidth) {
    Hold(strip, v.id, !v.held);
    // The box has answered for the variable, so an entry still open is closed unset.
    strip->entry = Entry::None;
    return Action::Redraw;
  }
  if (v.flag && column >= kToggleLeft && column < kToggleLeft + kToggleWidth) {
    // Anything but 0 counts as on: 0 becomes 1, and both 1 and 3 become 0.
    int to = v.value == 0.0 ? 1 : 0;
    strip->hooks->setVariable(strip->context, v.id, to);
    char message[64];
    std::snprintf(message, sizeof message, "set %u %d", v.id, to);
    Say(strip, message);
    strip->entry = Entry::None;
    return Action::Redraw;
  }
  char start[24];
  // "769 " with its blank, so the user can go on typing the value at once.
  std::snprintf(start, sizeof start, "%u ", v.id);
  OpenEntry(strip, Entry::Variable, start);
  return Action::Redraw;
}

// Lists a whole frame from the strip's state and the hooks. No pixels are drawn here, but
// DrawEvents may correct scroll.
void Record(Strip* strip, Ops* window) {
  const int x = strip->left;
  // Has to stay the first op: DrawChanged takes its colour to clear bands and skips it when
  // comparing.
  Fill(window, x, 0, kWidth, strip->height, kBackground);
  char state[96];
  int cycle = strip->hooks->cycle(strip->context);
  char zoom[16];
  // A zoom of 0 or less stands for fitted to the window.
  if (strip->zoomPercent > 0) std::snprintf(zoom, sizeof zoom, "%d%%", strip->zoomPercent);
  else std::snprintf(zoom, sizeof zoom, "fit");
  std::snprintf(state, sizeof state, "%s   cycle %d   zoom %s", strip->paused ? "PAUSED" : "RUNNING", cycle, zoom);
  Text(window, x + 8, 6, state, strip->paused ? kWarn : kAccent, 15.0);
  if (strip->edit) {
    Fill(window, x + kWidth - 58, 5, 50, 18, kEditColour);
    Text(window, x + kWidth - 48, 6, "EDIT", 0xFF000000u, 14.0);
  }
  char hint[160];
  Hint(strip->edit, 1, hint, sizeof hint);
  Text(window, x + 8, 26, hint, kDim, 12.0);
  Hint(strip->edit, 2, hint, sizeof hint);
  Text(window, x + 8, 41, hint, strip->edit ? kEditColour : kDim, 12.0);
  if (strip->entry != Entry::None) {
    char line[128], name[64];
    if (strip->entry == Entry::Tank) TankName(strip, strip->entryTank, name, sizeof name);
    // The underscore after the text serves as a cursor.
    if (strip->entry == Entry::Tank) std::snprintf(line, sizeof line, "%s level %%: %s_", name, strip->text);
    else std::snprintf(line, sizeof line, "set: %s_", strip->text);
    Fill(window, x + 4, 57, kWidth - 8, 18, kBoxOff);
    Text(window, x + 8, 59, line, kText, kTextHeight);
    // Dim for a prompt, which starts with "type ", and the warning colour for errors. "no value:
    // type ID VALUE" holds the word further on and still counts as an error.
    Text(window, x + 8, 76, strip->status, std::strstr(strip->status, "type ") == strip->status ? kDim : kWarn, 12.0);
  } else {
    Text(window, x + 8, 59, strip->status, kText, kTextHeight);
    // A notice from the owner takes the place of the column heading while there is one.
    const char* notice = strip->hooks->notice != nullptr ? strip->hooks->notice(strip->context) : nullptr;
    if (notice != nullptr) Text(window, x + 8, 78, notice, kWarn, 12.0);
    else Text(window, x + 8, 78, "variables read: id, name, value (click: set)", kDim, 12.0);
  }
  int count = strip->hooks->variableCount(strip->context);
  for (int i = 0; i < count && i < kMaxRows; ++i) {
    VariableRow v = {};
    strip->hooks->variableAt(strip->context, i, &v);
    int y = kVariableTop + i * kRowHeight;
    char cell[64], fitted[64];
    std::snprintf(cell, sizeof cell, "%u", v.id);
    Text(window, x + 8, y, cell, kText, kTextHeight);
    Fit(v.name, kNameWidth, fitted, sizeof fitted);
    Text(window, x + kNameLeft, y, fitted, kDim, kTextHeight);
    std::snprintf(cell, sizeof cell, "%s%s%s", text_lines::Digits(v.value).text, v.unit[0] != '\0' ? " " : "", v.unit);
    // The value and its unit are cut 4 pixels before the toggle box, whether or not the row has
    // one.
    Fit(cell, kToggleLeft - kValueLeft - 4, fitted, sizeof fitted);
    Text(window, x + kValueLeft, y, fitted, kText, kTextHeight);
    if (v.flag) DrawBox(window, x + kToggleLeft, y, kToggleWidth, v.value != 0.0 ? kBoxOn : kBoxOff, v.value != 0.0 ? "on" : "off");
    DrawBox(window, x + kHoldLeft, y, kHoldWidth, v.held ? kBoxHeld : kBoxOff, v.held ? "held" : "hold");
  }
  // Rows past kMaxRows are counted but not drawn, and Click ignores them too.
  if (count > kMaxRows) {
    char more[48];
    std::snprintf(more, sizeof more, "and %d more", count - kMaxRows);
    Text(window, x + 8, kVariableTop + kMaxRows * kRowHeight - 4, more, kDim, kTextHeight);
  }
  const char* tabs[] = {"1 events", "2 offsets"};
  for (int t = 0; t < 2; ++t) {
    // The tabs' order must match the values of Pane, and Click maps them the same way.
    bool chosen = int(strip->pane) == t;
    Fill(window, x + 8 + t * kTabWidth, kPaneTop, kTabWidth - 4, 18, chosen ? 0xFF3A4A5Cu : kBoxOff);
    Text(window, x + 16 + t * kTabWidth, kPaneTop + 1, tabs[t], chosen ? kText : kDim, kTextHeight);
  }
  if (strip->pane == Pane::Events) DrawEvents(strip, window);
  else DrawOffsets(strip, window);
}

namespace {

// The band of rows an op's pixels lie in, within the strip's height.
void RowsOf(const DrawnOp& op, int height, int* top, int* bottom) {
  *top = op.touched.y0 < 0 ? 0 : op.touched.y0;
  *bottom = op.touched.y1 > height ? height : op.touched.y1;
}

// Whether the ops of a and b whose rows lie in [top, bottom) are the same, in order.
bool SameBand(const DrawnOp* a, int an, const DrawnOp* b, int bn, int top, int bottom) {
  // Any overlap counts, with the lower edge outside: an op ending at row 20 does not belong to a
  // band starting at 20.
  auto in = [&](const DrawnOp& op) { return op.touched.y0 < bottom && op.touched.y1 > top; };
  int i = 0, j = 0;
  for (;;) {
    while (i < an && !in(a[i])) ++i;
    while (j < bn && !in(b[j])) ++j;
    // Equal only if both lists run out together; an op left over on one side was added or removed.
    if (i == an || j == bn) return i == an && j == bn;
    // Order matters, since later ops paint over earlier ones.
    if (!SameOp(a[i++], b[j++])) return false;
  }
}

}  // namespace

// A full repaint for callers that do not need to know which part changed.
void Draw(Strip* strip, raster::Surface* window) {
  raster::Box changed;
  DrawChanged(strip, window, true, &changed, 1);
}

// Repaints what differs from the last frame and puts the boxes to be shown into changed, returning
// their count. Unless whole is set, the surface must still hold the last frame, because unchanged
// bands are left as they are.
int DrawChanged(Strip* strip, raster::Surface* window, bool whole, raster::Box* changed, int most) {
  static DrawnOp now[kMostOps];  // one thread, the panel's
  Ops ops = {now, 0, false, strip->drawn, strip->drawnCount};
  Record(strip, &ops);
  const int x = strip->left, height = strip->height;
  const raster::Box all = {x, 0, x + kWidth, height};
  // The first op is the strip's background, the same in every frame of one size.
  whole = whole || ops.full || strip->drawnCount <= 0 || ops.count == 0 || !SameOp(now[0], strip->drawn[0]) || most < 1;
  int count = 0;
  if (whole) {
    for (int i = 0; i < ops.count; ++i) Paint(now[i], window);
    changed[count++] = all;
  } else {
    // Bands: the rows of the ops before and now, those that overlap joined.
    int tops[2 * kMostOps], bottoms[2 * kMostOps], n = 0;
    // Inserts an op's rows in order of their tops, which the joining below depends on. The arrays
    // hold two frames, so the ops of both fit.
    auto add = [&](const DrawnOp& op) {
      int top, bottom;
      RowsOf(op, height, &top, &bottom);
      // An op wholly above or below the strip has no rows to repaint.
      if (bottom <= top) return;
      int at = n++;
      while (at > 0 && tops[at - 1] > top) {  // kept in order of their tops
        tops[at] = tops[at - 1];
        bottoms[at] = bottoms[at - 1];
        --at;
      }
      tops[at] = top;
      bottoms[at] = bottom;
    };
    // The old ops are needed too, or a text that has gone would stay on the screen. Both loops
    // start at 1: the background covers all rows and would join everything into one band.
    for (int i = 1; i < strip->drawnCount; ++i) add(strip->drawn[i]);
    for (int i = 1; i < ops.count; ++i) add(now[i]);
    for (int i = 0; i < n;) {
      // Bands that merely touch stay apart: 10-24, 20-30 and 30-40 become 10-30 and 30-40.
      int top = tops[i], bottom = bottoms[i];
      for (++i; i < n && tops[i] < bottom; ++i)
        if (bottoms[i] > bottom) bottom = bottoms[i];
      if (SameBand(strip->drawn + 1, strip->drawnCount - 1, now + 1, ops.count - 1, top, bottom)) continue;
      // Every op there lies wholly in the band: cleared, it is drawn as a whole frame draws it.
      raster::FillRect(window, x, top, x + kWidth, bottom, now[0].colour);
      // Clearing wiped the unchanged ops of the band as well, so all of them are painted again, in
      // their recorded order.
      for (int k = 1; k < ops.count; ++k)
        if (now[k].touched.y0 < bottom && now[k].touched.y1 > top) Paint(now[k], window);
      // When the boxes run out the last one grows downward. With room for 2, bands 10-20, 40-50
      // and 80-90 give 10-20 and 40-90.
      if (count < most) changed[count++] = {x, top, x + kWidth, bottom};
      else changed[most - 1] = {x, changed[most - 1].y0, x + kWidth, bottom};
    }
  }
  if (ops.full) {
    // An incomplete list cannot be compared with, so the next frame is drawn whole.
    strip->drawnCount = -1;
  } else {
    // Becomes the last frame, for the next comparison and for the boxes Text reuses.
    std::memcpy(strip->drawn, now, sizeof now[0] * size_t(ops.count));
    strip->drawnCount = ops.count;
  }
  return count;
}

// Gives the panel's size at zoom 2x, or less where the screen has no room for it beside the frame
// and the strip.
void PanelAtTwice(int width, int height, int frameWidth, bool withStrip, int* w, int* h) {
  *w = width * 2;
  *h = height * 2;
  int room = kScreenWidth - frameWidth - (withStrip ? kWidth : 0);
  // The panel does not go below its own size, even if that is wider than the room.
  if (room < width) room = width;
  // A panel of 800 by 600 with room for 1000 becomes 1000 by 750, keeping its shape. The product
  // is taken in 64 bits so that it cannot overflow.
  if (*w > room) {
    *w = room;
    *h = int(int64_t(room) * height / width);
  }
}

}  // namespace live_strip
