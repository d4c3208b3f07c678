/*
 * Turns scenario steps into Step records and back, for script lines and command-line arguments
 * alike, with one table, kSteps, behind both directions. Parse and FromArguments bring each step
 * to one line of text, and ParseStep cuts it into words, finds its row, checks the word count and
 * calls the row's reader. FormatStep and StepRow go the other way through the row's writer, and
 * WriteStepTable prints the same rows as help. A reader and its writer must agree on word order,
 * with the keyword counted by the reader and left out by the writer.
 */
#include "host/panel_files/scenario_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/common/text_lines.h"
#include "host/panel_files/panel_file.h"

namespace scenario_file {
namespace {

using text_builder::TextBuilder;
using text_lines::Fail;
using text_lines::ParseDouble;
using text_lines::ParseInt;

// Sizes both the word pointers of a line being read and the Words of a step being written. The
// longest step is plot, with 3 fixed words and 8 columns, so 11 of the 16 are used.
constexpr int kMaxWords = 16;  // more than any step takes: plot FILE MIN MAX and 8 columns
constexpr long long kSpaceSize = 0x10000;

// The words of one line after the step's name, and where they go.
struct Line {
  // The pointers lead into the line buffer, which does not outlast the step being read, so a
  // reader has to copy whatever text the step keeps.
  char** w;
  int n;
  Step* step;
  int number;
  Error* error;
};

// Passes on Fail's result as the reader's own. Forms such as "ReadId(...) || Bad(...)" count on
// that result being false.
bool Bad(const Line& l, const char* what, const char* word = nullptr) { return Fail(l.error, l.number, what, word); }

// --- the arguments, one reader each ----------------------------------------

bool ReadId(const char* text, uint32_t* out) {
  long long value = 0;
  // The bounds are those of uint32_t, so the narrowing below loses nothing; long long is needed to
  // hold the upper one.
  if (!ParseInt(text, 0, 0xFFFFFFFFll, &value, 0)) return false;
  *out = uint32_t(value);
  return true;
}

// The destination must have room for kTextSize bytes. The 127 in the message is written by hand
// and has to follow kTextSize if that changes.
bool ReadName(const Line& l, char* destination, const char* text) {
  if (!text_lines::CopyName(destination, kTextSize, text)) return Bad(l, "name longer than 127 characters");
  return true;
}

// A file the bench writes into the output folder: a plain name, no path.
bool ReadFileName(const Line& l, char* destination, const char* text) {
  if (!text_lines::IsPlainFileName(text)) return Bad(l, "not a plain file name (letters, digits, - _ .)", text);
  return ReadName(l, destination, text);
}

// The gauge name goes into a field of the step itself, not of one kind's part, so click, expect
// value, print, service and trace share it.
bool ReadGauge(const Line& l, const char* text) { return ReadName(l, l.step->gauge, text); }

bool ReadVariable(const Line& l, const char* text, uint32_t* id) {
  return ReadId(text, id) || Bad(l, "bad variable id", text);
}

bool ReadValue(const Line& l, const char* text, double* value) {
  return ParseDouble(text, value) || Bad(l, "bad value", text);
}

// "bad x (a whole number from -16384 to 16384): 20000"
bool ReadCoordinate(const Line& l, const char* text, const char* what, int32_t* out) {
  long long number = 0;
  if (ParseInt(text, -kMaxClick, kMaxClick, &number)) {
    *out = int32_t(number);
    return true;
  }
  char message[96];
  // The range is printed from the constant that the check used, so the message stays right when
  // kMaxClick changes.
  TextBuilder(message, sizeof message).Format("bad %s (a whole number from %d to %d)", what, -kMaxClick, kMaxClick);
  return Bad(l, message, text);
}

bool ReadOffset(const char* text, uint32_t size, uint32_t* out) {
  long long value = 0;
  // The upper bound leaves room for the whole item, not just its first byte: with size 4 the last
  // offset taken is 0x10000 - 4 = 0xFFFC, with size 8 it is 0xFFF8. The caller must therefore know
  // the size before it reads the offset.
  if (!ParseInt(text, 0, kSpaceSize - size, &value, 0)) return false;
  *out = uint32_t(value);
  return true;
}

// The bytes of a seed value: a whole number that fits size bytes, or with
// a '.' a float (size 4) or double (size 8).
bool ReadSeedValue(const char* text, Seed* seed) {
  text_lines::SeedValue value;
  // seed->size must be set by now, since it decides which numbers fit. Both the bits and the
  // number are kept: WriteSeed compares the two to find out which way the value was written.
  if (!text_lines::ParseSeedValue(text, seed->size, &value)) return false;
  seed->bits = value.bits;
  seed->value = value.value;
  return true;
}

struct TypeName {
  const char* name;
  OffsetType type;
  uint32_t size;
};
// Looked up by name when reading and by type when writing, so a name and a type may each stand
// here once: a type given twice would make WriteExpectOffset add two words.
constexpr TypeName kTypes[] = {{"u8", OffsetType::U8, 1},       {"u16", OffsetType::U16, 2},
                               {"u32", OffsetType::U32, 4},     {"float", OffsetType::Float, 4},
                               {"double", OffsetType::Double, 8}};

// --- one reader per step -----------------------------------------------------

bool ReadSay(const Line& l) { return ReadName(l, l.step->say.text, l.w[0]); }

// Serves set and advance alike: the DELTA of an advance also lands in set.value, and only the
// step's kind tells a new value from an amount to add.
bool ReadAssign(const Line& l) {
  return ReadVariable(l, l.w[0], &l.step->set.id) && ReadValue(l, l.w[1], &l.step->set.value);
}

// Used for click and click-miss, which differ only in the step's kind. The && chain stops at the
// first bad word, so the error is about the leftmost one.
bool ReadClick(const Line& l) {
  return ReadGauge(l, l.w[0]) && ReadCoordinate(l, l.w[1], "x", &l.step->click.x) &&
         ReadCoordinate(l, l.w[2], "y", &l.step->click.y);
}

bool ReadCycles(const Line& l) {
  long long number = 0;
  if (!ParseInt(l.w[0], 1, kMaxCycles, &number)) {
    char message[64];
    TextBuilder(message, sizeof message).Format("cycles needs a count from 1 to %d", kMaxCycles);
    return Bad(l, message, l.w[0]);
  }
  l.step->cycles.count = int32_t(number);
  return true;
}

// The word "run" was already matched by FindRow, so there is nothing left to read from the line.
bool ReadClockRun(const Line& l) {
  l.step->clock.run = true;
  return true;
}

bool ReadClockHold(const Line& l) {
  l.step->clock.run = false;
  return true;
}

// Reads the words out of order, SIZE before OFFSET and VALUE, because the size limits both. For
// "seed 0xFFFC 8 1" the size passes and the offset is refused, as 8 bytes from there would run
// past 0xFFFF.
bool ReadSeed(const Line& l) {
  Seed& seed = l.step->seed;
  long long number = 0;
  // The range 1 to 8 still lets 3, 5, 6 and 7 through, hence the four comparisons after it.
  if (!ParseInt(l.w[1], 1, 8, &number) || (number != 1 && number != 2 && number != 4 && number != 8))
    return Bad(l, "size is not 1, 2, 4 or 8", l.w[1]);
  seed.size = uint32_t(number);
  if (!ReadOffset(l.w[0], seed.size, &seed.offset)) return Bad(l, "offset outside the offset space", l.w[0]);
  if (!ReadSeedValue(l.w[2], &seed)) return Bad(l, "value does not fit the size", l.w[2]);
  return true;
}

bool ReadDump(const Line& l) { return ReadFileName(l, l.step->dump.name, l.w[0]); }
bool ReadSnapshot(const Line& l) { return ReadFileName(l, l.step->snapshot.name, l.w[0]); }
bool ReadSoundEnded(const Line& l) { return ReadName(l, l.step->sound.path, l.w[0]); }

bool ReadSoundResult(const Line& l) {
  long long number = 0;
  // The bounds are symmetric, so the result fits int32_t; -2147483648 itself is outside them.
  if (!ParseInt(l.w[1], -0x7FFFFFFFll, 0x7FFFFFFFll, &number, 0)) return Bad(l, "bad result", l.w[1]);
  l.step->sound.result = int32_t(number);
  return ReadName(l, l.step->sound.path, l.w[0]);
}

// Reads both on-event rows. In "66241 toggle 364" word 1 is the keyword, so the variable is word
// 2; a set line has a fourth word, its value.
bool ReadOnEvent(const Line& l) {
  OnEvent& rule = l.step->onEvent;
  if (!ReadId(l.w[0], &rule.event)) return Bad(l, "bad key event", l.w[0]);
  if (!ReadVariable(l, l.w[2], &rule.variable)) return false;
  // With three words it is a toggle, and rule.value stays as ParseStep's reset left it.
  return l.n < 4 || ReadValue(l, l.w[3], &rule.value);
}

// Word 0 is the keyword that FindRow matched, so the arguments start at word 1; the other expect
// readers count the same way.
bool ReadExpectValue(const Line& l) {
  return ReadGauge(l, l.w[1]) && ReadValue(l, l.w[2], &l.step->expectValue.value);
}

bool ReadExpectOffset(const Line& l) {
  ExpectOffset& e = l.step->expectOffset;
  const TypeName* type = nullptr;
  // The type comes before the offset in reading though after it on the line: its size sets the
  // highest offset allowed, 0xFFFF for u8 but 0xFFF8 for double.
  for (const TypeName& t : kTypes)
    if (std::strcmp(l.w[2], t.name) == 0) type = &t;
  if (type == nullptr) return Bad(l, "type is not u8, u16, u32, float or double", l.w[2]);
  e.type = type->type;
  e.size = type->size;
  if (!ReadOffset(l.w[1], e.size, &e.offset)) return Bad(l, "offset outside the offset space", l.w[1]);
  return ReadValue(l, l.w[3], &e.value);
}

bool ReadExpectVariable(const Line& l) {
  return ReadVariable(l, l.w[1], &l.step->expectVariable.id) && ReadValue(l, l.w[2], &l.step->expectVariable.value);
}

bool ReadExpectWrites(const Line& l) {
  long long count = 0;
  if (!ParseInt(l.w[1], 0, 0x7FFFFFFF, &count)) return Bad(l, "bad count", l.w[1]);
  l.step->expectWrites.count = int32_t(count);
  return true;
}

bool ReadPrint(const Line& l) { return ReadGauge(l, l.w[0]); }

bool ReadService(const Line& l) {
  if (!ReadId(l.w[1], &l.step->service.code)) return Bad(l, "bad service code", l.w[1]);
  return ReadGauge(l, l.w[0]);
}

bool ReadTrace(const Line& l) {
  // One message covers both refusals, the name that is too long and the one with a comma in it.
  if (!text_lines::CopyName(l.step->trace.name, kTextSize, l.w[0]) || std::strchr(l.w[0], ',') != nullptr)
    return Bad(l, "bad column name (no commas, at most 127 characters)", l.w[0]);
  return ReadGauge(l, l.w[1]);
}

// Counts on two things done in ParseStep: the reset of the step, from which columnCount starts,
// and CountFits, which lets at most 3 + kMaxPlotColumns words through and so keeps the columns
// inside their array.
bool ReadPlot(const Line& l) {
  Plot& plot = l.step->plot;
  if (!ReadFileName(l, plot.file, l.w[0]) || !ReadValue(l, l.w[1], &plot.low) || !ReadValue(l, l.w[2], &plot.high))
    return false;
  // Words 0 to 2 are the file and the two limits; a line of 5 words gives columns 3 and 4, and
  // columnCount ends at 2.
  for (int i = 3; i < l.n; ++i)
    if (!ReadName(l, plot.columns[plot.columnCount++], l.w[i])) return false;
  return true;
}

bool ReadWindow(const Line& l) { return ReadName(l, l.step->window.name, l.w[0]); }
bool ReadReload(const Line& l) { return ReadName(l, l.step->reload.name, l.w[0]); }
// Shared by hold and release, both of which need just the variable's id.
bool ReadHold(const Line& l) { return ReadVariable(l, l.w[0], &l.step->hold.id); }

// --- one writer per step: the reader's inverse ---------------------------------

// The words of a step's line after its name, the keyword left out (the
// table puts it in its place).
struct Words {
  // Each word has room for a full kTextSize text, since the TEXT of a say goes into a single word,
  // blanks included.
  char w[kMaxWords][kTextSize + 32];
  int n;
};

// The attribute has the compiler check the arguments against the format, as it does for printf:
// parameter 2 is the format and the values start at 3.
__attribute__((format(printf, 2, 3))) void Add(Words* words, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // A word past kMaxWords is dropped without a sign, so a new writer has to stay within it. The
  // test stands between va_start and va_end so that the two pair up on either path.
  if (words->n < kMaxWords) TextBuilder(words->w[words->n++], sizeof words->w[0]).FormatV(format, arguments);
  va_end(arguments);
}

// The shortest text that reads back as the very same double.
void AddValue(Words* words, double value) { Add(words, "%s", text_lines::Digits(value).text); }

// Add returns nothing, so the comma operator supplies the true that the table's writers return.
// The one-line writers below use the same form.
bool WriteSay(const Step& s, Words* w) { return Add(w, "%s", s.say.text), true; }
bool WriteAssign(const Step& s, Words* w) { return Add(w, "%u", s.set.id), AddValue(w, s.set.value), true; }
bool WriteClick(const Step& s, Words* w) {
  return Add(w, "%s", s.gauge), Add(w, "%d", int(s.click.x)), Add(w, "%d", int(s.click.y)), true;
}
bool WriteCycles(const Step& s, Words* w) { return Add(w, "%d", int(s.cycles.count)), true; }
// False for a clock that holds sends FormatStep and StepRow on to the next row of the kind, the
// one for hold. No word is added because the keyword is the whole argument.
bool WriteClockRun(const Step& s, Words*) { return s.clock.run; }
bool WriteClockHold(const Step& s, Words*) { return !s.clock.run; }

// A seed's value as the reader takes it back to the same bytes: a whole
// number where that is what it was, else a float or double with its '.'.
bool WriteSeed(const Step& s, Words* w) {
  const Seed& seed = s.seed;
  Add(w, "0x%04X", unsigned(seed.offset));
  Add(w, "%u", unsigned(seed.size));
  char text[48];
  // Eight bytes are printed from the bits, since a double holds whole numbers exactly only up to
  // 2^53 and larger ones could come out changed through seed.value.
  if (seed.size == 8) TextBuilder(text, sizeof text).Format("%lld", static_cast<long long>(seed.bits));
  else TextBuilder(text, sizeof text).Format("%.0f", seed.value);
  text_lines::SeedValue back;
  // The whole number is kept only if it reads back to the same bits and the same value. A float
  // 2.0 gives "2", whose bits are 2 and not 0x40000000. A double 10.0 gives "4621819117588971520",
  // with the right bits but the wrong value. Both go on to the form with a point. The search for
  // 'n' keeps out "nan" and "inf".
  if (std::strchr(text, 'n') == nullptr && text_lines::ParseSeedValue(text, seed.size, &back) &&
      back.bits == seed.bits && back.value == seed.value) {
    Add(w, "%s", text);
    return true;
  }
  // A scratch set of words, used only to get the digits as text; nothing in it reaches w directly.
  Words number = {};
  AddValue(&number, seed.value);
  const char* digits = number.w[0];
  const char* exponent = std::strpbrk(digits, "eE");
  // The reader takes a number for a float or double by its point, so one is put in where the
  // digits have none: "10" becomes "10.0", and "1e+20" becomes "1.0e+20", with the ".0" before the
  // exponent.
  if (std::strchr(digits, '.') != nullptr) Add(w, "%s", digits);
  else if (exponent != nullptr) Add(w, "%.*s.0%s", int(exponent - digits), digits, exponent);
  else Add(w, "%s.0", digits);
  return true;
}

// Adds one text just as it stands. Besides file names it serves sound paths, gauges, windows and
// modules.
bool WriteFile(const char* name, Words* w) { return Add(w, "%s", name), true; }
bool WriteDump(const Step& s, Words* w) { return WriteFile(s.dump.name, w); }
bool WriteSnapshot(const Step& s, Words* w) { return WriteFile(s.snapshot.name, w); }
bool WriteSoundEnded(const Step& s, Words* w) { return WriteFile(s.sound.path, w); }
bool WriteSoundResult(const Step& s, Words* w) {
  return Add(w, "%s", s.sound.path), Add(w, "%d", int(s.sound.result)), true;
}
// Gives the event and the variable only; FormatStep puts "toggle" or "set" between them.
// WriteOnEventSet starts with these two words and adds the value.
bool WriteOnEventToggle(const Step& s, Words* w) {
  return Add(w, "%u", s.onEvent.event), Add(w, "%u", s.onEvent.variable), true;
}
bool WriteOnEventSet(const Step& s, Words* w) { return WriteOnEventToggle(s, w), AddValue(w, s.onEvent.value), true; }
bool WriteExpectValue(const Step& s, Words* w) { return Add(w, "%s", s.gauge), AddValue(w, s.expectValue.value), true; }
bool WriteExpectOffset(const Step& s, Words* w) {
  const ExpectOffset& e = s.expectOffset;
  Add(w, "0x%04X", unsigned(e.offset));
  // Turns the type back into the word that the reader looked up; e.size is not written, as the
  // type implies it.
  for (const TypeName& t : kTypes)
    if (t.type == e.type) Add(w, "%s", t.name);
  AddValue(w, e.value);
  return true;
}
bool WriteExpectVariable(const Step& s, Words* w) {
  return Add(w, "%u", s.expectVariable.id), AddValue(w, s.expectVariable.value), true;
}
bool WriteExpectWrites(const Step& s, Words* w) { return Add(w, "%d", int(s.expectWrites.count)), true; }
bool WritePrint(const Step& s, Words* w) { return WriteFile(s.gauge, w); }
bool WriteService(const Step& s, Words* w) { return Add(w, "%s", s.gauge), Add(w, "%u", s.service.code), true; }
bool WriteTrace(const Step& s, Words* w) { return Add(w, "%s", s.trace.name), Add(w, "%s", s.gauge), true; }
bool WritePlot(const Step& s, Words* w) {
  Add(w, "%s", s.plot.file);
  AddValue(w, s.plot.low);
  AddValue(w, s.plot.high);
  for (int c = 0; c < s.plot.columnCount; ++c) Add(w, "%s", s.plot.columns[c]);
  return true;
}
bool WriteWindow(const Step& s, Words* w) { return WriteFile(s.window.name, w); }
bool WriteReload(const Step& s, Words* w) { return WriteFile(s.reload.name, w); }
bool WriteHold(const Step& s, Words* w) { return Add(w, "%u", s.hold.id), true; }

// --- the step table ------------------------------------------------------------

// One row per step. Rows of one name are told apart by a keyword among
// their arguments (expect value ..., on-event EVENT toggle ...).
struct Row {
  // Two rows may share a kind, as clock run and clock hold do. Their writers must then tell them
  // apart, by returning false for a step that belongs to the other.
  StepKind kind;
  const char* name;
  const char* arguments;  // as in the usage; the keyword, if any, among them
  int keywordAt;          // the keyword's place among the arguments; -1: none
  const char* keyword;
  // The keyword is counted here: "value GAUGE VALUE" is 3 words, though its writer adds only 2.
  int words;      // arguments after the name; -1: the rest of the line as text
  int mostWords;  // more than words: a list of at most this many
  unsigned needs;
  bool assigns;  // on a command line, the first word may be "A=B" for two
  // Called once the word count has passed, so a reader may use the words its row promises without
  // looking at n.
  bool (*read)(const Line& line);
  bool (*write)(const Step& step, Words* words);  // false: the step is another row's of its kind
  const char* effect;  // for people: Markdown with `code` spans
};

constexpr unsigned kOnPanel = kNeedsGauge | kNeedsInstalled;

// Rows that share a name must all have a keyword, and in the same place, because FindRow words its
// errors from the last of them. The effect texts are printed as they stand, both in the Markdown
// table and in the wrapped usage text.
constexpr Row kSteps[] = {
    {StepKind::Say, "say", "TEXT", -1, nullptr, -1, 0, 0, false, ReadSay, WriteSay, "print TEXT"},
    {StepKind::Set, "set", "ID VALUE", -1, nullptr, 2, 0, 0, true, ReadAssign, WriteAssign,
     "simulator variable ID = VALUE"},
    {StepKind::Advance, "advance", "ID DELTA", -1, nullptr, 2, 0, 0, true,
     ReadAssign, WriteAssign, "add DELTA to variable ID"},
    {StepKind::Click, "click", "GAUGE X Y", -1, nullptr, 3, 0, kOnPanel, false, ReadClick, WriteClick,
     "a left click at gauge pixel (X, Y), to the `ChildArea` that holds it; one that meets no mouse area fails the "
     "scenario (exit status 1), with the gauge's areas in the message"},
    {StepKind::ClickMiss, "click-miss", "GAUGE X Y", -1, nullptr, 3, 0, kOnPanel, false, ReadClick, WriteClick,
     "a click that must meet no mouse area (where a miss is the point); one that meets an area fails"},
    {StepKind::Cycles, "cycles", "N", -1, nullptr, 1, 0, kNeedsInstalled, false, ReadCycles, WriteCycles,
     "N panel cycles (1 to 1000000), one trace row each: each gauge gets service 6, then every value callback, its "
     "`sourceVariable` refreshed first"},
    {StepKind::Clock, "clock", "run", 0, "run", 1, 0, 0, false, ReadClockRun, WriteClockRun,
     "from now on the simulator's clocks run, from whatever they hold: 557 (time of day) and 5 (its seconds) by 1/18 "
     "s a cycle, 557 wrapping at 86400 and 5 at 60, and 604 (the panel's clock) by 1 every 18 cycles"},
    {StepKind::Clock, "clock", "hold", 0, "hold", 1, 0, 0, false, ReadClockHold, WriteClockHold,
     "from now on the clocks keep what they hold (the default): they change only when a step sets them"},
    {StepKind::Seed, "seed", "OFFSET SIZE VALUE", -1, nullptr, 3, 0, kNeedsServer, false, ReadSeed, WriteSeed,
     "store VALUE (size 1, 2, 4 or 8; with a `.`, a float or double) in the offset server"},
    {StepKind::Dump, "dump", "FILE", -1, nullptr, 1, 0, kNeedsServer, false, ReadDump, WriteDump,
     "the server's nonzero aligned words to `OUT\\FILE` as seed text (`0xOFFSET 4 value` lines; a double "
     "written whole by its first byte, `0x282C 8 10.0`)"},
    {StepKind::Snapshot, "snapshot", "NAME", -1, nullptr, 1, 0, kNeedsInstalled, false, ReadSnapshot, WriteSnapshot,
     "the panel as drawn now to `OUT\\NAME.png`; with several windows or VC textures one picture each, "
     "`OUT\\NAME_Window00.png`, ..."},
    {StepKind::SoundEnded, "sound-ended", "PATH", -1, nullptr, 1, 0, 0, false, ReadSoundEnded, WriteSoundEnded,
     "the sound of PATH stops playing"},
    {StepKind::LoadResult, "load-result", "PATH R", -1, nullptr, 2, 0, 0, true, ReadSoundResult, WriteSoundResult,
     "what later loads of the sound of PATH return"},
    {StepKind::PlayResult, "play-result", "PATH R", -1, nullptr, 2, 0, 0, true, ReadSoundResult, WriteSoundResult,
     "what later plays of the sound of PATH return"},
    {StepKind::OnEventToggle, "on-event", "EVENT toggle ID", 1, "toggle", 3, 0, 0, false,
     ReadOnEvent, WriteOnEventToggle,
     "from now on the simulator answers key event EVENT by toggling variable ID between 0 and 1 (`on-event 66241 "
     "toggle 364`: the battery follows the APU panel's battery events)"},
    {StepKind::OnEventSet, "on-event", "EVENT set ID VALUE", 1, "set", 4, 0, 0, false, ReadOnEvent, WriteOnEventSet,
     "from now on the simulator answers key event EVENT by setting variable ID to VALUE"},
    {StepKind::ExpectValue, "expect", "value GAUGE VALUE", 0, "value", 3, 0, kOnPanel, false,
     ReadExpectValue, WriteExpectValue,
     "GAUGE's top layer returned VALUE in the last cycle"},
    {StepKind::ExpectOffset, "expect", "offset OFFSET TYPE VALUE", 0, "offset", 4, 0, kNeedsServer, false,
     ReadExpectOffset, WriteExpectOffset,
     "the server holds VALUE at OFFSET (TYPE `u8`, `u16`, `u32`, `float`, `double`)"},
    {StepKind::ExpectVariable, "expect", "variable ID VALUE", 0, "variable", 3, 0, 0, false,
     ReadExpectVariable, WriteExpectVariable,
     "variable ID holds VALUE"},
    {StepKind::ExpectWrites, "expect", "writes N", 0, "writes", 2, 0, 0, false, ReadExpectWrites, WriteExpectWrites,
     "N offset writes so far in the session"},
    {StepKind::Print, "print", "GAUGE", -1, nullptr, 1, 0, kOnPanel, false, ReadPrint, WritePrint,
     "the values that GAUGE's layers returned in the last cycle (`layer=value`)"},
    {StepKind::Service, "service", "GAUGE CODE", -1, nullptr, 2, 0, kOnPanel, false, ReadService, WriteService,
     "send GAUGE's callback the service CODE"},
    {StepKind::Trace, "trace", "COLUMN GAUGE", -1, nullptr, 2, 0, kNeedsGauge, false, ReadTrace, WriteTrace,
     "a trace column: GAUGE's top layer in every row (wherever the line stands)"},
    {StepKind::Plot, "plot", "FILE MIN MAX COLUMN...", -1, nullptr, 4, 3 + kMaxPlotColumns, 0, false,
     ReadPlot, WritePlot,
     "at the end, `OUT\\FILE.png`: up to 8 trace columns against panel cycles and seconds, from MIN to MAX (MIN = "
     "MAX: their own range)"},
    {StepKind::Window, "window", "NAME", -1, nullptr, 1, 0, 0, false, ReadWindow, WriteWindow,
     "opens the window NAME (a `[WindowNN]` that is shown), as Shift and its number does in the simulator: from "
     "now on its gauges are served every cycle, until a `close-window` line; the last such line names the window "
     "that `--window` shows (default `Window00`)"},
    {StepKind::CloseWindow, "close-window", "NAME", -1, nullptr, 1, 0, 0, false, ReadWindow, WriteWindow,
     "closes the window NAME: its gauges are no longer served (nor named by a step) until a `window` line opens it "
     "again (the live window's Shift and a number writes both)"},
    {StepKind::Reload, "reload", "MODULE", -1, nullptr, 1, 0, kNeedsInstalled, false, ReadReload, WriteReload,
     "MODULE.gau removed, unloaded, loaded again from its file and its gauges installed again, the variables kept "
     "(the live window's R writes it to `live.txt`)"},
    {StepKind::Hold, "hold", "ID", -1, nullptr, 1, 0, 0, false, ReadHold, WriteHold,
     "from now on variable ID keeps the value it holds now: set back to it in every cycle after the clocks' tick, "
     "before any gauge reads it, whatever moves it (the clocks, an on-event rule); a `set` or `advance` of it holds the new value (the live window's hold box)"},
    {StepKind::Release, "release", "ID", -1, nullptr, 1, 0, 0, false, ReadHold, WriteHold,
     "variable ID held no longer: left to whatever moves it"},
};

// Every kind has a row, and the rows of a kind stand together in the
// enum's order, so that a new step without its row does not build.
constexpr bool EveryKindHasARow() {
  // Follows the rows with the number of the kind reached so far. A row may repeat it or go one up:
  // 5, 6, 6, 7 passes, while 5, 7 or 6, 5 fails.
  int kind = 0;
  for (const Row& row : kSteps) {
    if (int(row.kind) == kind + 1) ++kind;
    else if (int(row.kind) != kind) return false;
  }
  // Release stands for the last kind, here and in the size of NeedsByKind. A row of a kind after
  // it keeps the build from passing until both name the new last kind.
  return kind == int(StepKind::Release);
}
static_assert(EveryKindHasARow(), "one row (or a run of rows) per StepKind, in its order");

// What each kind needs, looked up by kind rather than searched for in the
// table at every step (the rows of one kind need the same).
struct NeedsByKind {
  unsigned needs[int(StepKind::Release) + 1];
};
constexpr NeedsByKind NeedsOfEveryKind() {
  NeedsByKind table = {};
  // Where a kind has several rows the last one's needs stay, which is why they have to be equal.
  // Being constexpr, the table is filled at compile time.
  for (const Row& row : kSteps) table.needs[int(row.kind)] = row.needs;
  return table;
}
constexpr NeedsByKind kNeedsOfKind = NeedsOfEveryKind();

// Splits at runs of spaces and tabs; returns the count, or -1 past the limit.
int SplitWords(char* text, char** words) {
  // Cuts the text in place: blanks are overwritten with '\0', which ends the word before them, and
  // the words point into the text. "a  b" gives two words, and leading or trailing blanks give
  // none.
  int count = 0;
  for (char* p = text; *p != '\0';) {
    while (*p == ' ' || *p == '\t') *p++ = '\0';
    if (*p == '\0') break;
    // Tested before storing, so 16 words are accepted and the 17th gives -1 without a write past
    // the array.
    if (count == kMaxWords) return -1;
    words[count++] = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
  return count;
}

bool Named(const Row& row, const char* name) { return std::strcmp(row.name, name) == 0; }

// "expect value GAUGE VALUE | expect offset ..." or "value, offset, ...":
// every row of the name, for a message.
void RowsOf(const char* name, bool keywords, char* text, size_t size) {
  TextBuilder out(text, size);
  bool first = true;
  for (const Row& row : kSteps) {
    if (!Named(row, name)) continue;
    // The keyword is printed without a null test, so this form is only for names whose rows all
    // have one; FindRow sees to that by returning earlier for the others.
    if (keywords) out.Format("%s%s", first ? "" : ", ", row.keyword);
    else out.Format("%s%s %s", first ? "" : " | ", row.name, row.arguments);
    first = false;
  }
}

// The row a line names, by its name and, where several share it, the keyword.
const Row* FindRow(const char* name, const Line& l) {
  const Row* named = nullptr;
  for (const Row& row : kSteps) {
    if (!Named(row, name)) continue;
    // Remembers a row of this name even if its keyword does not match, so that a wrong or absent
    // keyword is not reported as an unknown step.
    named = &row;
    if (row.keyword == nullptr) return &row;
    // keywordAt is compared with n first, as the words from n on are not set.
    if (row.keywordAt < l.n && std::strcmp(l.w[row.keywordAt], row.keyword) == 0) return &row;
  }
  if (named == nullptr) {
    Bad(l, "unknown step", name);
    return nullptr;
  }
  char choices[256];
  // The line ends before the keyword's place: "clock" alone is answered with "clock run | clock
  // hold". If there is a word but not a known one, as in "expect foo", the message lists the
  // keywords: value, offset, variable, writes.
  if (named->keywordAt >= l.n) {
    RowsOf(name, false, choices, sizeof choices);
    Bad(l, "missing arguments", choices);
  } else {
    char message[160];
    RowsOf(name, true, choices, sizeof choices);
    TextBuilder(message, sizeof message).Format("%s takes one of %s", name, choices);
    Bad(l, message, l.w[named->keywordAt]);
  }
  return nullptr;
}

bool CountFits(const Row& row, int n) {
  // Ask only for rows with words of 0 or more. A text row has words -1 and mostWords 0 and would
  // look like a list here, so ParseStep tests words first.
  if (row.mostWords > row.words) return n >= row.words && n <= row.mostWords;
  return n == row.words;
}

// Cuts content up in place, so the caller's buffer no longer holds the line afterwards. On failure
// the step is partly filled, and the callers do not count it.
bool ParseStep(char* content, int number, Step* step, Error* error) {
  *step = {};
  step->line = number;
  // No reader sets these two, so they leave the parse as -1.
  step->placement = step->output = -1;
  char* rest = content;
  while (*rest != '\0' && *rest != ' ' && *rest != '\t') ++rest;
  // Ends the name and moves past the blank, so that name and rest become two separate strings in
  // one buffer.
  if (*rest != '\0') *rest++ = '\0';
  const char* name = content;

  char* w[kMaxWords];
  Line l = {w, 0, step, number, error};
  bool text = false;
  // Has to be known before the row is looked up, because SplitWords would put '\0' into the text
  // and "say two words" would keep only "two".
  for (const Row& row : kSteps) text |= Named(row, name) && row.words < 0;
  if (text) {  // the rest of the line as it stands
    w[0] = text_lines::Trim(rest);
    l.n = 1;
  } else {
    l.n = SplitWords(rest, w);
    if (l.n < 0) return Bad(l, "too many arguments");
  }
  const Row* row = FindRow(name, l);
  if (row == nullptr) return false;
  // A text row has no count to check; its whole text is word 0.
  if (row->words >= 0 && !CountFits(*row, l.n)) {
    char usage[160];
    if (row->mostWords > row->words && l.n > row->mostWords)
      TextBuilder(usage, sizeof usage).Format("%s %s (at most %d columns)", row->name, row->arguments, kMaxPlotColumns);
    else
      TextBuilder(usage, sizeof usage).Format("%s %s", row->name, row->arguments);
    return Bad(l, "wrong number of arguments", usage);
  }
  step->kind = row->kind;
  return row->read(l);
}

// A command line's step as the scenario line it stands for.
bool LineOfArguments(int count, char** arguments, int* at, char* buffer, size_t size, int number, Error* error) {
  // On entry *at is the index of a step's "--name"; on success it is that of the next one, or
  // count. "--set 557=3600" and "--set 557 3600" both give the line "set 557 3600".
  const char* name = arguments[*at];
  if (std::strncmp(name, "--", 2) != 0) return Fail(error, number, "a step starts with --", name);
  bool assigns = false;
  for (const Row& row : kSteps) assigns |= Named(row, name + 2) && row.assigns;
  TextBuilder line(buffer, size);
  line.Append(name + 2);
  int words = 0;
  // Two dashes end the step's words, so a negative number such as -5 is still taken as a word. The
  // words are joined by blanks and cut again by ParseStep, so an argument with a blank inside
  // counts as two, except in a text step.
  for (++*at; *at < count && std::strncmp(arguments[*at], "--", 2) != 0; ++*at, ++words) {
    const char* word = arguments[*at];
    // Searched from the end, so that a path may itself hold a '=': "a=b=2" splits into "a=b" and
    // "2". Only the first word of a step that assigns is split.
    const char* equals = std::strrchr(word, '=');
    if (assigns && words == 0 && equals != nullptr) line.Format(" %.*s %s", int(equals - word), word, equals + 1);
    else line.Format(" %s", word);
  }
  if (!line.Fitted()) {
    char message[64];
    TextBuilder(message, sizeof message).Format("step longer than %u characters", unsigned(size - 1));
    char start[40];
    TextBuilder(start, sizeof start).Format("%.24s...", name);
    return Fail(error, number, message, start);
  }
  return true;
}

// --- the table for people ------------------------------------------------------

// The needs column: what the step must have before it runs.
void NeedsInWords(unsigned needs, char* text, size_t size) {
  TextBuilder out(text, size);
  // Empty until the first need is written, so two needs read "a; b" and none leaves an empty cell.
  const char* separator = "";
  auto add = [&](unsigned need, const char* words) {
    if ((needs & need) == 0) return;
    out.Format("%s%s", separator, words);
    separator = "; ";
  };
  add(kNeedsGauge, "a gauge on the panel");
  add(kNeedsInstalled, "installed gauges (installs them first)");
  add(kNeedsServer, "the offset server (`--server`)");
}

}  // namespace

// Stops at the first error; the steps before it stay in the scenario and stepCount covers just
// those. Blank lines and lines starting with '#' take no step but still count in the line numbers.
bool Parse(const char* text, Scenario* scenario, Error* error) {
  scenario->stepCount = 0;
  *error = {};
  text_lines::LineReader reader = text_lines::ReadLines(text);
  // Its size sets the longest line; the 511 in the message below has to change with it.
  char buffer[512];
  bool tooLong = false;
  while (text_lines::NextLine(&reader, buffer, sizeof buffer, &tooLong)) {
    int line = reader.number;
    if (tooLong) return Fail(error, line, "line longer than 511 characters");
    char* content = text_lines::Trim(buffer);
    if (*content == '\0' || *content == '#') continue;
    if (scenario->stepCount == kMaxSteps) return Fail(error, line, "too many steps (at most 512)");
    if (!ParseStep(content, line, &scenario->steps[scenario->stepCount], error)) return false;
    // Raised only once the step has been read whole, so a failed one lies beyond the count.
    scenario->stepCount += 1;
  }
  return true;
}

bool FromArguments(int count, char** arguments, Scenario* scenario, Error* error) {
  scenario->stepCount = 0;
  *error = {};
  // No increment here: LineOfArguments moves i past the name and its words, which is at least one
  // argument, so the loop comes to an end.
  for (int i = 0; i < count;) {
    // There are no lines on a command line, so errors and step->line give the step's place
    // instead, counted from 1.
    int line = scenario->stepCount + 1;
    char buffer[512];
    if (!LineOfArguments(count, arguments, &i, buffer, sizeof buffer, line, error)) return false;
    if (scenario->stepCount == kMaxSteps) return Fail(error, line, "too many steps (at most 512)");
    if (!ParseStep(buffer, line, &scenario->steps[scenario->stepCount], error)) return false;
    scenario->stepCount += 1;
  }
  return true;
}

// Indexes the table directly, so kind must be one of the enum's own values.
unsigned NeedsOf(StepKind kind) { return kNeedsOfKind.needs[int(kind)]; }

int StepRowCount() { return int(sizeof kSteps / sizeof kSteps[0]); }

// The row's index in kSteps, or -1. The kind alone is not enough, as a clock step has two rows, so
// the writer is run just for its answer and its words are thrown away.
int StepRow(const Step& step) {
  for (const Row& row : kSteps) {
    Words words = {};
    if (row.kind == step.kind && row.write(step, &words)) return int(&row - kSteps);
  }
  return -1;
}

// Appends the step as one line without a line end. False when no row takes the step or when out is
// too small, in which case out may hold part of it.
bool FormatStep(const Step& step, TextBuilder* out) {
  for (const Row& row : kSteps) {
    if (row.kind != step.kind) continue;
    Words words = {};
    if (!row.write(step, &words)) continue;
    out->Append(row.name);
    int total = words.n + (row.keyword != nullptr ? 1 : 0);
    // i counts places on the line and word counts the writer's words, which fall one behind after
    // the keyword. For "on-event 66241 toggle 364" there are 2 words and 3 places, with the
    // keyword at place 1. A keywordAt of -1 meets no i.
    for (int i = 0, word = 0; i < total; ++i) {
      if (i == row.keywordAt) out->Format(" %s", row.keyword);
      else out->Format(" %s", words.w[word++]);
    }
    return out->Fitted();
  }
  return false;
}

bool WriteStepTable(TextBuilder* out, TableFormat format, const char* prefix) {
  constexpr int kUsageColumn = 36, kWidth = 79;
  if (format == TableFormat::Markdown) {
    out->Append("| step | effect | needs |\n|---|---|---|\n");
    for (const Row& row : kSteps) {
      char needs[160];
      NeedsInWords(row.needs, needs, sizeof needs);
      out->Format("| `%s %s` | %s | %s |\n", row.name, row.arguments, row.effect, needs);
    }
    return out->Fitted();
  }
  for (const Row& row : kSteps) {
    char usage[96];
    TextBuilder(usage, sizeof usage).Format("%s%s %s", prefix, row.name, row.arguments);
    int column = int(std::strlen(usage));
    out->Append(usage);
    // Keeps at least two blanks before the effect: a usage of 34 characters still shares its line,
    // one of 35 puts the effect on the next, indented to the same column.
    if (column + 2 > kUsageColumn) {
      out->Format("\n%*s", kUsageColumn, "");
    } else {
      out->Format("%*s", kUsageColumn - column, "");
    }
    text_builder::AppendWrapped(out, row.effect, kUsageColumn, kUsageColumn, kWidth);
    if (row.needs & kNeedsServer) out->Format("%*s(needs the offset server: --server)\n", kUsageColumn, "");
  }
  return out->Fitted();
}

// Leaves out the result of panel_file's function, so a caller here is not told when a part was too
// long and has been cut. The sizes must not be negative, as they are converted to size_t.
void SplitGaugeName(const char* text, char* module, int moduleSize, char* gauge, int gaugeSize) {
  panel_file::SplitGaugeName(text, module, size_t(moduleSize), gauge, size_t(gaugeSize));
}

}  // namespace scenario_file
