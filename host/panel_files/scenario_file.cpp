#include "host/panel_files/scenario_file.h"

#include <cstdio>
#include <cstring>

#include "host/panel_files/text_lines.h"

namespace scenario_file {
namespace {

using text_lines::ParseDouble;
using text_lines::Fail;
using text_lines::ParseInt;

constexpr int kMaxWords = 8;
constexpr long long kSpaceSize = 0x10000;

// Splits at runs of spaces and tabs; returns the count, or -1 past the limit.
int SplitWords(char* text, char** words) {
  int count = 0;
  for (char* p = text; *p != '\0';) {
    while (*p == ' ' || *p == '\t') *p++ = '\0';
    if (*p == '\0') break;
    if (count == kMaxWords) return -1;
    words[count++] = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
  return count;
}

// The step table: every step of a scenario or a command line is one row.
// "expect" and "on-event" read their second word themselves (ParseExpect,
// ParseOnEvent); their rows give the usage and the needs.
struct Syntax {
  const char* name;
  StepKind kind;
  int words;  // after the step name; -1: the rest of the line as text
  const char* usage;
  unsigned needs;
  bool assigns;  // on a command line, the first two words may be "A=B"
};

const Syntax kSteps[] = {
    {"say", StepKind::Say, -1, "say TEXT", 0, false},
    {"set", StepKind::Set, 2, "set ID VALUE", 0, true},
    {"advance", StepKind::Advance, 2, "advance ID DELTA", 0, true},
    {"click", StepKind::Click, 3, "click GAUGE X Y", kNeedsGauge | kNeedsInstalled, false},
    {"click-miss", StepKind::ClickMiss, 3, "click-miss GAUGE X Y", kNeedsGauge | kNeedsInstalled, false},
    {"cycles", StepKind::Cycles, 1, "cycles N", kNeedsInstalled, false},
    {"seed", StepKind::Seed, 3, "seed OFFSET SIZE VALUE", kNeedsServer, false},
    {"dump", StepKind::Dump, 1, "dump FILE", kNeedsServer, false},
    {"snapshot", StepKind::Snapshot, 1, "snapshot NAME", kNeedsInstalled, false},
    {"sound-ended", StepKind::SoundEnded, 1, "sound-ended PATH", 0, false},
    {"load-result", StepKind::LoadResult, 2, "load-result PATH R", 0, true},
    {"play-result", StepKind::PlayResult, 2, "play-result PATH R", 0, true},
    {"on-event", StepKind::OnEventToggle, 3, "on-event EVENT toggle ID", 0, false},
    {"on-event", StepKind::OnEventSet, 4, "on-event EVENT set ID VALUE", 0, false},
    {"expect", StepKind::ExpectValue, 3, "expect value GAUGE VALUE", kNeedsGauge | kNeedsInstalled, false},
    {"expect", StepKind::ExpectOffset, 4, "expect offset OFFSET TYPE VALUE", kNeedsServer, false},
    {"expect", StepKind::ExpectVariable, 3, "expect variable ID VALUE", 0, false},
    {"expect", StepKind::ExpectWrites, 2, "expect writes N", 0, false},
    {"print", StepKind::Print, 1, "print GAUGE", kNeedsGauge | kNeedsInstalled, false},
    {"service", StepKind::Service, 2, "service GAUGE CODE", kNeedsGauge | kNeedsInstalled, false},
    {"trace", StepKind::Trace, 2, "trace COLUMN GAUGE", kNeedsGauge, false},
    {"plot", StepKind::Plot, -2, "plot FILE MIN MAX COLUMN...", 0, false},
    {"window", StepKind::Window, 1, "window NAME", 0, false},
    {"reload", StepKind::Reload, 1, "reload MODULE", kNeedsInstalled, false},
};

const Syntax* FindSyntax(const char* name) {
  for (const Syntax& s : kSteps)
    if (std::strcmp(name, s.name) == 0) return &s;
  return nullptr;
}

// "WHAT from LOW to HIGH: detail", and a closing bracket when WHAT opens one.
bool FailOutside(Error* error, int line, const char* what, long long low, long long high, const char* detail) {
  char message[96];
  std::snprintf(message, sizeof message, "%s from %lld to %lld%s", what, low, high,
                std::strchr(what, '(') != nullptr ? ")" : "");
  return Fail(error, line, message, detail);
}

bool ParseId(const char* text, uint32_t* out) {
  long long value = 0;
  if (!ParseInt(text, 0, 0xFFFFFFFFll, &value, 0)) return false;
  *out = uint32_t(value);
  return true;
}

bool ParseName(const char* text, Step* step, int line, Error* error) {
  if (!text_lines::CopyName(step->text, sizeof step->text, text))
    return Fail(error, line, "name longer than 127 characters");
  return true;
}

// The bytes of a seed value: a whole number that fits size bytes, or with
// a '.' a float (size 4) or double (size 8).
bool ParseSeedValue(const char* text, uint32_t size, Step* step) {
  if (std::strchr(text, '.') != nullptr) {
    double value = 0;
    if (!ParseDouble(text, &value)) return false;
    step->value = value;
    if (size == 4) {
      float f = static_cast<float>(value);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      step->bits = bits;
    } else if (size == 8) {
      std::memcpy(&step->bits, &value, 8);
    } else {
      return false;
    }
    return true;
  }
  long long value = 0;
  long long high = size == 8 ? 0x7FFFFFFFFFFFFFFFll : (1ll << (8 * size)) - 1;
  long long low = size == 8 ? -0x7FFFFFFFFFFFFFFFll : -(1ll << (8 * size - 1));
  if (!ParseInt(text, low, high, &value, 0)) return false;
  step->value = double(value);
  step->bits = uint64_t(value);
  if (size < 8) step->bits &= (uint64_t{1} << (8 * size)) - 1;
  return true;
}

bool ParseOffsetType(const char* text, OffsetType* type) {
  const char* names[] = {"u8", "u16", "u32", "float", "double"};
  const OffsetType types[] = {OffsetType::U8, OffsetType::U16, OffsetType::U32, OffsetType::Float,
                              OffsetType::Double};
  for (int i = 0; i < 5; ++i)
    if (std::strcmp(text, names[i]) == 0) {
      *type = types[i];
      return true;
    }
  return false;
}

uint32_t SizeOf(OffsetType type) {
  switch (type) {
    case OffsetType::U8: return 1;
    case OffsetType::U16: return 2;
    case OffsetType::U32: case OffsetType::Float: return 4;
    case OffsetType::Double: return 8;
  }
  return 4;
}

bool ParseOffset(const char* text, uint32_t size, uint32_t* out) {
  long long value = 0;
  if (!ParseInt(text, 0, kSpaceSize - size, &value, 0)) return false;
  *out = uint32_t(value);
  return true;
}

bool ParseOnEvent(char** w, int n, Step* step, int line, Error* error) {
  const char* usage = "on-event EVENT toggle ID | on-event EVENT set ID VALUE";
  if (n < 3) return Fail(error, line, "missing arguments", usage);
  if (!ParseId(w[0], &step->id)) return Fail(error, line, "bad key event", w[0]);
  if (std::strcmp(w[1], "toggle") == 0) {
    if (n != 3) return Fail(error, line, "wrong number of arguments", usage);
    step->kind = StepKind::OnEventToggle;
  } else if (std::strcmp(w[1], "set") == 0) {
    if (n != 4) return Fail(error, line, "wrong number of arguments", usage);
    step->kind = StepKind::OnEventSet;
    if (!ParseDouble(w[3], &step->value)) return Fail(error, line, "bad value", w[3]);
  } else {
    return Fail(error, line, "expected toggle or set", w[1]);
  }
  if (!ParseId(w[2], &step->target)) return Fail(error, line, "bad variable id", w[2]);
  return true;
}

bool ParseExpect(char** w, int n, Step* step, int line, Error* error) {
  if (n == 0) return Fail(error, line, "expect what? (value, offset, variable, writes)");
  const char* what = w[0];
  if (std::strcmp(what, "value") == 0) {
    if (n != 3) return Fail(error, line, "wrong number of arguments", "expect value GAUGE VALUE");
    step->kind = StepKind::ExpectValue;
    if (!ParseName(w[1], step, line, error)) return false;
    if (!ParseDouble(w[2], &step->value)) return Fail(error, line, "bad value", w[2]);
  } else if (std::strcmp(what, "offset") == 0) {
    if (n != 4) return Fail(error, line, "wrong number of arguments", "expect offset OFFSET TYPE VALUE");
    step->kind = StepKind::ExpectOffset;
    if (!ParseOffsetType(w[2], &step->type)) return Fail(error, line, "type is not u8, u16, u32, float or double", w[2]);
    step->size = SizeOf(step->type);
    if (!ParseOffset(w[1], step->size, &step->id)) return Fail(error, line, "offset outside the offset space", w[1]);
    if (!ParseDouble(w[3], &step->value)) return Fail(error, line, "bad value", w[3]);
  } else if (std::strcmp(what, "variable") == 0) {
    if (n != 3) return Fail(error, line, "wrong number of arguments", "expect variable ID VALUE");
    step->kind = StepKind::ExpectVariable;
    if (!ParseId(w[1], &step->id)) return Fail(error, line, "bad variable id", w[1]);
    if (!ParseDouble(w[2], &step->value)) return Fail(error, line, "bad value", w[2]);
  } else if (std::strcmp(what, "writes") == 0) {
    long long count = 0;
    if (n != 2) return Fail(error, line, "wrong number of arguments", "expect writes N");
    step->kind = StepKind::ExpectWrites;
    if (!ParseInt(w[1], 0, 0x7FFFFFFF, &count)) return Fail(error, line, "bad count", w[1]);
    step->count = int32_t(count);
  } else {
    return Fail(error, line, "expect what? (value, offset, variable, writes)", what);
  }
  return true;
}

bool ParseStep(char* content, int line, Step* step, Error* error) {
  *step = {};
  step->line = line;
  char* rest = content;
  while (*rest != '\0' && *rest != ' ' && *rest != '\t') ++rest;
  if (*rest != '\0') *rest++ = '\0';
  const char* name = content;

  if (std::strcmp(name, "say") == 0) {
    step->kind = StepKind::Say;
    return ParseName(text_lines::Trim(rest), step, line, error);
  }
  char* w[kMaxWords];
  int n = SplitWords(rest, w);
  if (n < 0) return Fail(error, line, "too many arguments");
  if (std::strcmp(name, "on-event") == 0) return ParseOnEvent(w, n, step, line, error);
  if (std::strcmp(name, "expect") == 0) return ParseExpect(w, n, step, line, error);

  const Syntax* syntax = FindSyntax(name);
  if (syntax == nullptr) return Fail(error, line, "unknown step", name);
  if (syntax->words == -2 ? n < 4 : n != syntax->words)
    return Fail(error, line, "wrong number of arguments", syntax->usage);
  step->kind = syntax->kind;

  long long number = 0;
  switch (step->kind) {
    case StepKind::Set:
    case StepKind::Advance:
      if (!ParseId(w[0], &step->id)) return Fail(error, line, "bad variable id", w[0]);
      if (!ParseDouble(w[1], &step->value)) return Fail(error, line, "bad value", w[1]);
      return true;
    case StepKind::Click:
    case StepKind::ClickMiss:
      if (!ParseName(w[0], step, line, error)) return false;
      if (!ParseInt(w[1], -kMaxClick, kMaxClick, &number))
        return FailOutside(error, line, "bad x (a whole number", -kMaxClick, kMaxClick, w[1]);
      step->x = int32_t(number);
      if (!ParseInt(w[2], -kMaxClick, kMaxClick, &number))
        return FailOutside(error, line, "bad y (a whole number", -kMaxClick, kMaxClick, w[2]);
      step->y = int32_t(number);
      return true;
    case StepKind::Cycles:
      if (!ParseInt(w[0], 1, kMaxCycles, &number))
        return FailOutside(error, line, "cycles needs a count", 1, kMaxCycles, w[0]);
      step->count = int32_t(number);
      return true;
    case StepKind::Seed:
      if (!ParseInt(w[1], 1, 8, &number) || (number != 1 && number != 2 && number != 4 && number != 8))
        return Fail(error, line, "size is not 1, 2, 4 or 8", w[1]);
      step->size = uint32_t(number);
      if (!ParseOffset(w[0], step->size, &step->id)) return Fail(error, line, "offset outside the offset space", w[0]);
      if (!ParseSeedValue(w[2], step->size, step)) return Fail(error, line, "value does not fit the size", w[2]);
      return true;
    case StepKind::Dump:
    case StepKind::Snapshot:
      if (!text_lines::IsPlainFileName(w[0]))
        return Fail(error, line, "not a plain file name (letters, digits, - _ .)", w[0]);
      return ParseName(w[0], step, line, error);
    case StepKind::SoundEnded:
      return ParseName(w[0], step, line, error);
    case StepKind::LoadResult:
    case StepKind::PlayResult:
      if (!ParseInt(w[1], -0x7FFFFFFFll, 0x7FFFFFFFll, &number, 0)) return Fail(error, line, "bad result", w[1]);
      step->count = int32_t(number);
      return ParseName(w[0], step, line, error);
    case StepKind::Print:
    case StepKind::Window:
    case StepKind::Reload:
      return ParseName(w[0], step, line, error);
    case StepKind::Service:
      if (!ParseId(w[1], &step->id)) return Fail(error, line, "bad service code", w[1]);
      return ParseName(w[0], step, line, error);
    case StepKind::Trace:
      if (!text_lines::CopyName(step->label, sizeof step->label, w[0]) || std::strchr(w[0], ',') != nullptr)
        return Fail(error, line, "bad column name (no commas, at most 127 characters)", w[0]);
      return ParseName(w[1], step, line, error);
    case StepKind::Plot: {
      if (!text_lines::IsPlainFileName(w[0]))
        return Fail(error, line, "not a plain file name (letters, digits, - _ .)", w[0]);
      if (!text_lines::CopyName(step->label, sizeof step->label, w[0]))
        return Fail(error, line, "name longer than 127 characters");
      if (!ParseDouble(w[1], &step->value)) return Fail(error, line, "bad value", w[1]);
      if (!ParseDouble(w[2], &step->high)) return Fail(error, line, "bad value", w[2]);
      int at = 0;
      for (int i = 3; i < n; ++i) {
        int room = int(sizeof step->text) - at;
        int written = std::snprintf(step->text + at, size_t(room), "%s%s", i > 3 ? " " : "", w[i]);
        if (written < 0 || written >= room) return Fail(error, line, "name longer than 127 characters");
        at += written;
      }
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

bool Parse(const char* text, Scenario* scenario, Error* error) {
  scenario->stepCount = 0;
  *error = {};
  text_lines::LineReader reader = text_lines::ReadLines(text);
  char buffer[512];
  bool tooLong = false;
  while (text_lines::NextLine(&reader, buffer, sizeof buffer, &tooLong)) {
    int line = reader.number;
    if (tooLong) return Fail(error, line, "line longer than 511 characters");
    char* content = text_lines::Trim(buffer);
    if (*content == '\0' || *content == '#') continue;
    if (scenario->stepCount == kMaxSteps) return Fail(error, line, "too many steps (at most 512)");
    if (!ParseStep(content, line, &scenario->steps[scenario->stepCount], error)) return false;
    scenario->stepCount += 1;
  }
  return true;
}

bool FromArguments(int count, char** arguments, Scenario* scenario, Error* error) {
  scenario->stepCount = 0;
  *error = {};
  for (int i = 0; i < count;) {
    int line = scenario->stepCount + 1;
    const char* name = arguments[i];
    if (std::strncmp(name, "--", 2) != 0) return Fail(error, line, "a step starts with --", name);
    const Syntax* syntax = FindSyntax(name + 2);
    char buffer[512];
    int at = std::snprintf(buffer, sizeof buffer, "%s", name + 2);
    int words = 0;
    for (++i; i < count && std::strncmp(arguments[i], "--", 2) != 0; ++i, ++words) {
      const char* word = arguments[i];
      const char* equals = std::strrchr(word, '=');
      int room = int(sizeof buffer) - at;
      int written = syntax != nullptr && syntax->assigns && words == 0 && equals != nullptr
                        ? std::snprintf(buffer + at, size_t(room), " %.*s %s", int(equals - word), word, equals + 1)
                        : std::snprintf(buffer + at, size_t(room), " %s", word);
      if (written < 0 || written >= room) return Fail(error, line, "line longer than 511 characters");
      at += written;
    }
    if (scenario->stepCount == kMaxSteps) return Fail(error, line, "too many steps (at most 512)");
    if (!ParseStep(buffer, line, &scenario->steps[scenario->stepCount], error)) return false;
    scenario->stepCount += 1;
  }
  return true;
}

unsigned NeedsOf(StepKind kind) {
  for (const Syntax& s : kSteps)
    if (s.kind == kind) return s.needs;
  return 0;
}

void Usage(char* buffer, int size, const char* prefix) {
  int at = 0;
  buffer[0] = '\0';
  for (const Syntax& s : kSteps) {
    int written = std::snprintf(buffer + at, size_t(size - at), "%s%s%s\n", prefix, s.usage,
                                (s.needs & kNeedsServer) != 0 ? "   (needs the offset server)" : "");
    if (written < 0 || written >= size - at) return;
    at += written;
  }
}

void SplitGaugeName(const char* text, char* module, int moduleSize, char* gauge, int gaugeSize) {
  const char* bang = std::strchr(text, '!');
  if (bang == nullptr) {
    module[0] = '\0';
    std::snprintf(gauge, gaugeSize, "%s", text);
  } else {
    std::snprintf(module, moduleSize, "%.*s", int(bang - text), text);
    std::snprintf(gauge, gaugeSize, "%s", bang + 1);
  }
}

}  // namespace scenario_file
