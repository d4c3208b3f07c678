// panel_host --panel: the bench. Everything a session needs is read and
// checked first (panel file, scenario, modules, gauges); only then are the
// modules initialised and the steps run, so a bad line never leaves half a
// run behind.
#include "host/panel_host/panel_bench.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/offset_server/offset_server.h"
#include "host/panel_host/panel_file.h"
#include "host/panel_host/scenario_file.h"
#include "host/testing/sound_double.h"
#include "host/testing/test_host.h"

#ifdef PANEL_HOST_PICTURES
#include "host/panel_host/render.h"
#endif

using scenario_file::Step;
using scenario_file::StepKind;
using test_host::AnyGaugeHeader;

namespace {

constexpr int kMaxModules = 8;
// Distinct variables one trace row can hold; RecordRead drops a new one past this and still
// updates those it has.
constexpr int kMaxReads = 64;
constexpr int kMaxRules = 16;
constexpr int kMaxPlot = 200000;
constexpr int kPathSize = MAX_PATH;
// Fills the part of a snapshot that no window covers, such as the strip beside a window narrower
// than the widest one.
constexpr uint32_t kOutsidePanel = 0xFF101112u;

// The command line as given: the strings point into argv and are not copied. Only panelPath and
// gaugesDir must be set; a null scenarioPath means no steps, and a null seedPath means the server
// gets no seed file.
struct Options {
  const char* panelPath = nullptr;
  const char* gaugesDir = nullptr;
  const char* scenarioPath = nullptr;
  const char* outDir = ".";
  const char* seedPath = nullptr;
  bool server = false;
  bool desktop = false;
  bool window = false;
};

// One library, however many of its gauges are placed. name is the first spelling the panel file
// used, and later placements are matched to it without regard to case.
struct LoadedModule {
  char name[panel_file::kNameSize];
  HMODULE library;
  test_host::Module module;
};

struct Placed {
  int module;               // index into Bench::modules
  AnyGaugeHeader* gauge;
  bool first;               // first placement of this gauge: installed and cycled
  int left, top;            // on the whole panel
  int width, height;        // as drawn
  int designWidth, designHeight;  // background bitmap: the gauge's own pixels
};

// What a key event does to a variable. With toggle set, value is ignored and the variable flips
// between 0 and 1.
struct Rule {
  uint32_t event;
  uint32_t variable;
  bool toggle;
  double value;
};

struct Read {
  uint32_t id;
  double value;
};

// All state of the one run. It is static because plot alone takes 1.6 MB, too much for a default
// stack, and because the counters, lengths and path strings rely on starting at zero; RunBench
// does not reset them, so it is meant to run once per process.
struct Bench {
  Options options;
  panel_file::Panel panel;
  scenario_file::Scenario scenario;
  int stepGauge[scenario_file::kMaxSteps];  // placement of a click / expect value
  LoadedModule modules[kMaxModules];
  int moduleCount;
  Placed placed[panel_file::kMaxPlacements];
  int windowTop[panel_file::kMaxWindows];
  int windowWidth[panel_file::kMaxWindows];
  int windowHeight[panel_file::kMaxWindows];
  int panelWidth, panelHeight;
  int riPlacement;          // ZK8_N1_APU!RI, -1 when not on the panel

  Rule rules[kMaxRules];
  int ruleCount;

  // The trace: what happened since the last row.
  FILE* trace;
  char tracePath[kPathSize];
  Read reads[kMaxReads];
  int readCount;
  // How many key events and sound calls earlier rows have already dealt with; the next row starts
  // from these indexes.
  int reportedKeyEvents;
  int reportedSoundCalls;
  char writes[4096];
  int writesLength;
  int writeCount;           // all offset writes of the session
  int cycle;

  // The offset server's log, read as it grows.
  char logPath[kPathSize];
  long logConsumed;
  uint8_t block[0x10000];
  uint32_t blockSize;
  bool inBlock;
  bool blockServed;         // refused blocks changed nothing

  double plot[kMaxPlot];
  int plotCount;
  int expectHeld, expectFailed;
  char outputs[16][kPathSize];
  int outputCount;
};

Bench bench;
// The service table's own lookup, saved before TracedLookup takes its place; TracedLookup calls it
// for the real answer.
uint32_t(GAUGE_CALL* hostLookup)(ModuleVariable*) = nullptr;

const char kBenchUsage[] =
    "usage: panel_host.exe --panel PANEL.cfg --gauges DIR [--scenario FILE] [--out DIR]\n"
    "                      [--server] [--seed FILE] [--desktop] [--window]\n"
    "\n"
    "Loads every module that PANEL.cfg names from DIR (DIR\\Module.gau), one\n"
    "service table for all, installs the gauges it places and runs the\n"
    "scenario's steps. Writes OUT\\trace.csv (one row per cycle), the\n"
    "scenario's snapshots and, when the panel holds ZK8_N1_APU!RI,\n"
    "OUT\\apu_rpm.png (apuRpm against cycles).\n"
    "  --server    run the offset server on a thread of this program\n"
    "  --seed F    the server's offsets from seed text F at start\n"
    "  --desktop   a desktop of this program's own, so that no other\n"
    "              program's offset server is found, nor ours by others\n"
    "  --window    after the scenario, the panel in a window until closed\n"
    "Exit status: 0, 1 when an expectation failed or a trapped service was\n"
    "called, 2 for bad input (each error names its file and line).\n";

// --- reading input ----------------------------------------------------------

// The whole file as text, or null (with a message).
char* ReadText(const char* path, char* buffer, size_t size) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "panel_host: cannot read %s\n", path);
    return nullptr;
  }
  // One byte is kept back for the terminator, and the extra fgetc tells a file that just fits from
  // a longer one: with a buffer of 262144, a file of 262143 bytes passes and one of 262144 does
  // not.
  size_t n = std::fread(buffer, 1, size - 1, file);
  bool more = std::fgetc(file) != EOF;
  std::fclose(file);
  if (more) {
    std::fprintf(stderr, "panel_host: %s is too large\n", path);
    return nullptr;
  }
  buffer[n] = '\0';
  // The parsers get a pointer without a length, so a zero byte in the file would end the text
  // early without a message.
  if (std::memchr(buffer, '\0', n) != nullptr) {
    std::fprintf(stderr, "panel_host: %s is not a text file\n", path);
    return nullptr;
  }
  return buffer;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Takes the next argument as the option's value and moves the loop past it, whatever it looks
    // like; false when there is none, which is then reported as a bad option.
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    bool ok = true;
    if (std::strcmp(arg, "--panel") == 0) ok = value(&options->panelPath);
    else if (std::strcmp(arg, "--gauges") == 0) ok = value(&options->gaugesDir);
    else if (std::strcmp(arg, "--scenario") == 0) ok = value(&options->scenarioPath);
    else if (std::strcmp(arg, "--out") == 0) ok = value(&options->outDir);
    else if (std::strcmp(arg, "--seed") == 0) ok = value(&options->seedPath);
    else if (std::strcmp(arg, "--server") == 0) options->server = true;
    else if (std::strcmp(arg, "--desktop") == 0) options->desktop = true;
    else if (std::strcmp(arg, "--window") == 0) options->window = true;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "panel_host: bad option %s\n\n%s", arg, kBenchUsage);
      return false;
    }
  }
  if (options->panelPath == nullptr || options->gaugesDir == nullptr) {
    std::fputs(kBenchUsage, stderr);
    return false;
  }
  if (options->seedPath != nullptr && !options->server) {
    std::fprintf(stderr, "panel_host: --seed needs --server\n");
    return false;
  }
  return true;
}

void OutputPath(char* path, const char* name) {
  std::snprintf(path, kPathSize, "%s\\%s", bench.options.outDir, name);
}

// Width and height of a BITMAP resource, from its header.
bool BitmapSize(HMODULE library, uint32_t id, int* width, int* height) {
  HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
  if (found == nullptr || SizeofResource(library, found) < sizeof(BITMAPINFOHEADER)) return false;
  HGLOBAL loaded = LoadResource(library, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return false;
  // The resource starts at the info header, with no file header before it. A negative biHeight
  // marks rows stored top down, so only its size counts.
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  *width = header.biWidth;
  *height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  return *width > 0 && *height > 0;
}

// Loads the modules, finds every placed gauge and lays out the panel.
bool LoadPanel() {
  const panel_file::Panel& panel = bench.panel;
  bench.riPlacement = -1;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    // Ends at the module already loaded under this name, or at moduleCount when it is new; the new
    // entry is appended at that same index, so m is right in both cases.
    int m = 0;
    while (m < bench.moduleCount && _stricmp(bench.modules[m].name, p.module) != 0) ++m;
    if (m == bench.moduleCount) {
      if (m == kMaxModules) {
        std::fprintf(stderr, "%s:%d: more than %d modules\n", bench.options.panelPath, p.line, kMaxModules);
        return false;
      }
      char path[kPathSize];
      std::snprintf(path, sizeof path, "%s\\%s.gau", bench.options.gaugesDir, p.module);
      HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      if (library == nullptr) {
        std::fprintf(stderr, "%s:%d: cannot load %s (error %lu)\n", bench.options.panelPath, p.line, path,
                     GetLastError());
        return false;
      }
      auto* importTable = reinterpret_cast<ImportTableRecord*>(GetProcAddress(library, MAKEINTRESOURCEA(1)));
      auto* linkage = reinterpret_cast<uint32_t*>(GetProcAddress(library, MAKEINTRESOURCEA(2)));
      LoadedModule& loaded = bench.modules[bench.moduleCount++];
      std::snprintf(loaded.name, sizeof loaded.name, "%s", p.module);
      loaded.library = library;
      loaded.module = {importTable, linkage};
      if (importTable == nullptr || linkage == nullptr) {
        std::fprintf(stderr, "%s:%d: %s lacks export ordinal 1 (ImportTable) or 2 (Linkage)\n",
                     bench.options.panelPath, p.line, path);
        return false;
      }
    }
    Placed& placed = bench.placed[i];
    placed.module = m;
    placed.gauge = test_host::FindGauge(bench.modules[m].module, p.gauge);
    if (placed.gauge == nullptr) {
      std::fprintf(stderr, "%s:%d: %s has no gauge \"%s\"\n", bench.options.panelPath, p.line, p.module, p.gauge);
      return false;
    }
    // Placements of the same gauge share one header in the module, so only the first is installed,
    // cycled and removed; the others are just drawn and clicked. For A, B, A the flags are true,
    // true, false.
    placed.first = true;
    for (int j = 0; j < i; ++j)
      if (bench.placed[j].gauge == placed.gauge) placed.first = false;
    if (std::strcmp(p.gauge, "RI") == 0 && _stricmp(p.module, "ZK8_N1_APU") == 0 && bench.riPlacement < 0)
      bench.riPlacement = i;

    // Drawn at defaultWidth unless the line gives one; clicks arrive in the
    // background bitmap's pixels, as the mouse areas are laid out.
    HMODULE library = bench.modules[m].library;
    // Layer 1 is taken as the background. Without a bitmap of its own the gauge counts as a square
    // of its default width, or of 32 pixels, so dw is above zero and can divide below.
    ElementRecord* base = test_host::Layer(placed.gauge, 1);
    int dw = 0, dh = 0;
    if (base == nullptr || !BitmapSize(library, base->imageId, &dw, &dh)) {
      dw = placed.gauge->defaultWidth > 0 ? int(placed.gauge->defaultWidth) : 32;
      dh = dw;
    }
    placed.designWidth = dw;
    placed.designHeight = dh;
    placed.width = p.width > 0 ? p.width : placed.gauge->defaultWidth > 0 ? int(placed.gauge->defaultWidth) : dw;
    // Keeps the bitmap's proportions, rounded to nearest: width 150 for a 200 by 101 bitmap gives
    // (15150 + 100) / 200 = 76.
    placed.height = p.height > 0 ? p.height : (placed.width * dh + dw / 2) / dw;
#ifdef PANEL_HOST_PICTURES
    // The sizes go in by pointer, so what the renderer sets here is what the layout and the clicks
    // below use.
    render::GaugeSize(library, placed.gauge, p.width, p.height, &placed.width, &placed.height);
#endif
  }

  // Windows one below the other, each as large as asked or as its gauges.
  int top = 0;
  bench.panelWidth = 0;
  for (int w = 0; w < panel.windowCount; ++w) {
    int width = panel.windows[w].width, height = panel.windows[w].height;
    // A missing dimension grows to the furthest edge of the window's gauges: one at x 200, 100
    // wide, makes it 300. The extents start at 1, so an empty window still has a size. The other
    // dimension, when given, is left as it is.
    if (width == 0 || height == 0) {
      int extentX = 1, extentY = 1;
      for (int i = 0; i < panel.placementCount; ++i) {
        if (panel.placements[i].window != w) continue;
        const panel_file::Placement& p = panel.placements[i];
        if (p.x + bench.placed[i].width > extentX) extentX = p.x + bench.placed[i].width;
        if (p.y + bench.placed[i].height > extentY) extentY = p.y + bench.placed[i].height;
      }
      if (width == 0) width = extentX;
      if (height == 0) height = extentY;
    }
    // Heights of 300 and 200 give tops 0 and 300 and a panel height of 500; a gauge at y 20 in the
    // second window then gets top 320.
    bench.windowTop[w] = top;
    bench.windowWidth[w] = width;
    bench.windowHeight[w] = height;
    top += height;
    if (width > bench.panelWidth) bench.panelWidth = width;
  }
  bench.panelHeight = top;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    bench.placed[i].left = p.x;
    bench.placed[i].top = bench.windowTop[p.window] + p.y;
  }
  return true;
}

// The placement a scenario names: "Gauge" (unique on the panel) or "Module!Gauge".
int FindPlacement(const char* text, int line) {
  // Returns the first matching placement, or a negative number after printing why: -1 for no
  // match, -2 for an ambiguous name. Gauge names must match in case, module names need not.
  char module[panel_file::kNameSize], gauge[panel_file::kNameSize];
  scenario_file::SplitGaugeName(text, module, sizeof module, gauge, sizeof gauge);
  int found = -1;
  for (int i = 0; i < bench.panel.placementCount; ++i) {
    const panel_file::Placement& p = bench.panel.placements[i];
    if (std::strcmp(p.gauge, gauge) != 0 || (module[0] != '\0' && _stricmp(p.module, module) != 0)) continue;
    // Two placements of the same gauge are no conflict, since they share a header and so a value;
    // only different gauges of one name are.
    if (found >= 0 && bench.placed[found].gauge != bench.placed[i].gauge) {
      std::fprintf(stderr, "%s:%d: \"%s\" is on the panel more than once: say Module!Gauge\n",
                   bench.options.scenarioPath, line, text);
      return -2;
    }
    if (found < 0) found = i;
  }
  if (found == -1) std::fprintf(stderr, "%s:%d: no gauge \"%s\" on the panel\n", bench.options.scenarioPath, line, text);
  return found;
}

// Names, and what each step needs, before anything runs.
bool CheckScenario() {
  // Resolves gauge names once, so RunStep can use stepGauge without checking it. LoadPanel must
  // have run, because the search compares the gauges it found.
  for (int i = 0; i < bench.scenario.stepCount; ++i) {
    const Step& step = bench.scenario.steps[i];
    bench.stepGauge[i] = -1;
    if (step.kind == StepKind::Click || step.kind == StepKind::ExpectValue) {
      bench.stepGauge[i] = FindPlacement(step.text, step.line);
      if (bench.stepGauge[i] < 0) return false;
    }
    bool needsServer = step.kind == StepKind::Seed || step.kind == StepKind::Dump || step.kind == StepKind::ExpectOffset;
    if (needsServer && !bench.options.server) {
      std::fprintf(stderr, "%s:%d: this step needs the offset server (--server)\n", bench.options.scenarioPath,
                   step.line);
      return false;
    }
    bool rule = step.kind == StepKind::OnEventToggle || step.kind == StepKind::OnEventSet;
    // Counting here lets RunStep append rules without a bounds check. The count goes back to 0
    // below, because RunStep uses it as the place of the next rule.
    if (rule && ++bench.ruleCount > kMaxRules) {
      std::fprintf(stderr, "%s:%d: more than %d on-event rules\n", bench.options.scenarioPath, step.line, kMaxRules);
      return false;
    }
  }
  bench.ruleCount = 0;
  return true;
}

// --- what the trace records -------------------------------------------------

void RecordRead(uint32_t id, double value) {
  // Each id keeps one entry per row, in order of first read, with the latest value. When the table
  // is full, i reaches kMaxReads for a new id and nothing is stored.
  int i = 0;
  while (i < bench.readCount && bench.reads[i].id != id) ++i;
  if (i == bench.readCount && bench.readCount < kMaxReads) ++bench.readCount;
  if (i < kMaxReads) bench.reads[i] = {id, value};
}

uint32_t GAUGE_CALL TracedLookup(ModuleVariable* variable) {
  // The host goes first, because the value to record is the one in the variable after its answer.
  uint32_t result = hostLookup(variable);
  RecordRead(variable->variableId, variable->value);
  return result;
}

// The host reads the sourceVariable of every needle and icon for its gauge.
void RecordSourceReads(AnyGaugeHeader* gauge) {
  for (int layer = 1;; ++layer) {
    ElementRecord* element = test_host::Layer(gauge, layer);
    if (element == nullptr) break;
    const ModuleVariable* source = nullptr;
    if (element->elementKind == Needle) source = &reinterpret_cast<test_host::AnyNeedle*>(element)->sourceVariable;
    else if (element->elementKind == Icon) source = &reinterpret_cast<test_host::AnyIcon*>(element)->sourceVariable;
    if (source != nullptr && source->variableId != 0) RecordRead(source->variableId, source->value);
  }
}

// The simulator's answers to key events, as the scenario set them up.
void OnKeyEvent(uint32_t id, uint32_t) {
  // Every rule for the event runs, in the order the steps added them, and each sees the effect of
  // the one before: two toggles of one variable on the same event cancel out. Before its on-event
  // step has run, a rule does not exist here.
  for (int i = 0; i < bench.ruleCount; ++i) {
    const Rule& rule = bench.rules[i];
    if (rule.event != id) continue;
    double value = rule.toggle ? (test_host::Variable(rule.variable) != 0.0 ? 0.0 : 1.0) : rule.value;
    test_host::SetVariable(rule.variable, value);
  }
}

void AppendWrite(const char* text) {
  int room = int(sizeof bench.writes) - bench.writesLength;
  int n = std::snprintf(bench.writes + bench.writesLength, room, "%s%s", bench.writesLength > 0 ? " " : "", text);
  if (n > 0 && n < room) bench.writesLength += n;
}

uint32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The write requests of one served block, as the client sent it.
void DecodeBlock() {
  // Walks the requests until kind 0, an unknown kind or the end of the bytes. A refused block
  // leaves the loop at once but still reaches the reset at the end, so its bytes do not run into
  // the next block.
  const uint8_t* b = bench.block;
  uint32_t at = 0;
  while (at + 4 <= bench.blockSize) {
    uint32_t kind = Word(b + at);
    if (!bench.blockServed || kind == 0 || at + 12 > bench.blockSize) break;
    uint32_t offset = Word(b + at + 4), size = Word(b + at + 8);
    // A request is its header plus size bytes: a 4-byte write at 0 takes 12 + 4, so the next one
    // starts at 16.
    uint32_t header = kind == 1 ? 16 : 12;
    if (kind != 1 && kind != 2) break;
    if (size > bench.blockSize - at - header) break;
    if (kind == 2) {
      const uint8_t* data = b + at + header;
      char text[64];
      // The size alone picks the format: 8 bytes print as a double, and 1, 2 or 4 as an unsigned
      // integer, low byte first. The bytes 34 12 (hex) at offset 0x0100 give 0x0100=4660, and a
      // 4-byte float would show as its bit pattern.
      if (size == 8) {
        double d;
        std::memcpy(&d, data, 8);
        std::snprintf(text, sizeof text, "0x%04X=%.9g", offset, d);
      } else if (size == 4) {
        std::snprintf(text, sizeof text, "0x%04X=%u", offset, Word(data));
      } else if (size == 2) {
        std::snprintf(text, sizeof text, "0x%04X=%u", offset, unsigned(data[0] | data[1] << 8));
      } else if (size == 1) {
        std::snprintf(text, sizeof text, "0x%04X=%u", offset, unsigned(data[0]));
      } else {
        std::snprintf(text, sizeof text, "0x%04X:%u-bytes", offset, size);
      }
      AppendWrite(text);
      // Counted for the whole session and not cleared by a row; ExpectWrites compares against it.
      bench.writeCount += 1;
    }
    at += header + size;
  }
  bench.blockSize = 0;
  bench.inBlock = false;
}

// The offset server logs every block it serves before it answers, so when
// a cycle is over its blocks are all in the log.
void ReadServerLog() {
  if (bench.logPath[0] == '\0') return;
  HANDLE file = CreateFileA(bench.logPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  static char text[1 << 16];
  for (;;) {
    SetFilePointer(file, bench.logConsumed, nullptr, FILE_BEGIN);
    DWORD n = 0;
    if (!ReadFile(file, text, sizeof text - 1, &n, nullptr) || n == 0) break;
    text[n] = '\0';
    // Uses whole lines only. With "ab", a newline and "cd" in the buffer, logConsumed moves by 3
    // and "cd" is read again on the next pass.
    char* last = std::strrchr(text, '\n');
    if (last == nullptr) break;
    *last = '\0';
    bench.logConsumed += long(last - text + 1);
    for (char* line = text; line != nullptr;) {
      char* next = std::strchr(line, '\n');
      if (next != nullptr) *next++ = '\0';
      if (std::strncmp(line, "block ", 6) == 0) {
        // A new block line is what ends the block before it; the last block has no such line and
        // is decoded after the loop.
        if (bench.inBlock) DecodeBlock();
        const char* result = std::strstr(line, " result ");
        bench.inBlock = true;
        bench.blockServed = result != nullptr && std::strtoul(result + 8, nullptr, 10) != 0;
      } else if (bench.inBlock) {
        for (char* p = line; *p != '\0';) {
          char* end = nullptr;
          unsigned long byte = std::strtoul(p, &end, 16);
          if (end == p) break;
          if (bench.blockSize < sizeof bench.block) bench.block[bench.blockSize++] = uint8_t(byte);
          p = end;
        }
      }
      line = next;
    }
  }
  CloseHandle(file);
  if (bench.inBlock) DecodeBlock();
}

bool IsLamp(int placement) {
  // The header row and the data rows both ask this, so their columns line up. The name needs
  // something before Lamp, and a repeated placement gets no second column.
  const char* name = bench.panel.placements[placement].gauge;
  size_t n = std::strlen(name);
  return n > 4 && std::strcmp(name + n - 4, "Lamp") == 0 && bench.placed[placement].first;
}

double TopValue(int placement) {
  AnyGaugeHeader* gauge = bench.placed[placement].gauge;
  return test_host::LastValue(gauge, test_host::LayerCount(gauge));
}

bool OpenTrace() {
  OutputPath(bench.tracePath, "trace.csv");
  bench.trace = std::fopen(bench.tracePath, "w");
  if (bench.trace == nullptr) {
    std::fprintf(stderr, "panel_host: cannot write %s\n", bench.tracePath);
    return false;
  }
  std::fputs("cycle,variables read,apuRpm", bench.trace);
  for (int i = 0; i < bench.panel.placementCount; ++i)
    if (IsLamp(i)) std::fprintf(bench.trace, ",%s", bench.panel.placements[i].gauge);
  std::fputs(",key events,sound operations,offset writes\n", bench.trace);
  return true;
}

const char* OpName(sound_double::Op op) {
  switch (op) {
    case sound_double::Op::Load: return "load";
    case sound_double::Op::IsPlaying: return "playing?";
    case sound_double::Op::Play: return "play";
    case sound_double::Op::SetVolume: return "volume";
    case sound_double::Op::Stop: return "stop";
    case sound_double::Op::Free: return "free";
  }
  return "?";
}

void Number(FILE* f, double value) {
  if (!std::isnan(value)) std::fprintf(f, "%.9g", value);  // NaN: not yet drawn
}

// One row: everything since the last one. label: the cycle, or null for it.
void TraceRow(const char* label = nullptr) {
  // Comes first, so that the writes of this cycle are in bench.writes before the row is printed.
  ReadServerLog();
  FILE* f = bench.trace;
  if (label != nullptr) std::fprintf(f, "%s,", label);
  else std::fprintf(f, "%d,", bench.cycle);
  for (int i = 0; i < bench.readCount; ++i)
    std::fprintf(f, "%s%u=%.9g", i > 0 ? " " : "", bench.reads[i].id, bench.reads[i].value);
  std::fputs(",", f);
  if (bench.riPlacement >= 0) Number(f, TopValue(bench.riPlacement));
  for (int i = 0; i < bench.panel.placementCount; ++i)
    if (IsLamp(i)) {
      std::fputs(",", f);
      Number(f, TopValue(i));
    }
  std::fputs(",", f);
  bool first = true;
  for (int n = test_host::KeyEventCount(); bench.reportedKeyEvents < n; ++bench.reportedKeyEvents) {
    test_host::KeyEvent event = test_host::KeyEventAt(bench.reportedKeyEvents);
    std::fprintf(f, "%s%u:%u", first ? "" : " ", event.id, event.value);
    first = false;
  }
  std::fputs(",", f);
  first = true;
  for (int n = sound_double::CallCount(); bench.reportedSoundCalls < n; ++bench.reportedSoundCalls) {
    sound_double::Call call = sound_double::CallAt(bench.reportedSoundCalls);
    if (call.op == sound_double::Op::IsPlaying) continue;  // every cycle: noise
    std::fprintf(f, "%s%s %s", first ? "" : " ", OpName(call.op), call.path);
    if (call.op == sound_double::Op::Play) std::fprintf(f, " loop%d", call.argument);
    // Only load and play get their answer noted, and only when it is not 1: a load answered with 0
    // adds ->0 after its path.
    bool answers = call.op == sound_double::Op::Load || call.op == sound_double::Op::Play;
    if (answers && call.result != 1) std::fprintf(f, " ->%d", call.result);
    first = false;
  }
  std::fprintf(f, ",%s\n", bench.writes);
  bench.readCount = 0;
  bench.writesLength = 0;
  bench.writes[0] = '\0';
}

void Cycle() {
  bench.cycle += 1;
  // Each gauge is cycled before its sources are recorded, and the plot point and the row come
  // after all of them, so they show the state at the end of the cycle.
  for (int i = 0; i < bench.panel.placementCount; ++i)
    if (bench.placed[i].first) {
      test_host::Cycle(bench.placed[i].gauge);
      RecordSourceReads(bench.placed[i].gauge);
    }
  if (bench.riPlacement >= 0 && bench.plotCount < kMaxPlot) bench.plot[bench.plotCount++] = TopValue(bench.riPlacement);
  TraceRow();
}

// --- pictures ---------------------------------------------------------------

#ifdef PANEL_HOST_PICTURES
void DrawPanel(render::Canvas* canvas) {
  for (int w = 0; w < bench.panel.windowCount; ++w) {
    uint32_t colour = bench.panel.windows[w].background;
    for (int y = bench.windowTop[w]; y < bench.windowTop[w] + bench.windowHeight[w] && y < canvas->height; ++y)
      for (int x = 0; x < bench.windowWidth[w] && x < canvas->width; ++x) canvas->pixels[y * canvas->width + x] = colour;
  }
  // Gauges go on after all the window backgrounds and in panel order, so a later one covers an
  // earlier one; WindowClick searches in reverse to match.
  for (int i = 0; i < bench.panel.placementCount; ++i) {
    const Placed& p = bench.placed[i];
    render::RenderGauge(bench.modules[p.module].library, p.gauge, canvas, p.left, p.top, p.width, p.height);
  }
}
#endif

void Remember(const char* path) {
  if (bench.outputCount < 16) std::snprintf(bench.outputs[bench.outputCount++], kPathSize, "%s", path);
}

bool Snapshot(const char* name) {
#ifdef PANEL_HOST_PICTURES
  char path[kPathSize];
  char file[160];
  std::snprintf(file, sizeof file, "%s.png", name);
  OutputPath(path, file);
  render::Canvas canvas = render::MakeCanvas(bench.panelWidth, bench.panelHeight, kOutsidePanel);
  if (canvas.pixels == nullptr) return false;
  DrawPanel(&canvas);
  bool ok = render::WritePng(canvas, path);
  render::FreeCanvas(&canvas);
  if (ok) {
    std::printf("snapshot %s\n", path);
    Remember(path);
  }
  return ok;
#else
  // Counts as success, so a scenario with snapshots also runs through in a build without pictures.
  std::printf("snapshot %s: pictures are not built into this panel_host\n", name);
  return true;
#endif
}

void WriteRpmPlot() {
#ifdef PANEL_HOST_PICTURES
  if (bench.riPlacement < 0 || bench.plotCount == 0) return;
  char path[kPathSize];
  OutputPath(path, "apu_rpm.png");
  if (render::WritePlot(path, "APU speed (RI)", "apuRpm %", bench.plot, bench.plotCount, 0.0, 110.0)) Remember(path);
  else std::fprintf(stderr, "panel_host: cannot write %s\n", path);
#endif
}

// --- the steps ----------------------------------------------------------------

void Expectation(const Step& step, bool held, double actual) {
  // A failed expectation is counted and printed, and the steps go on; RunBench turns the count
  // into exit status 1 at the end.
  if (held) {
    bench.expectHeld += 1;
    return;
  }
  bench.expectFailed += 1;
  std::printf("%s:%d: expected %.9g, found %.9g\n", bench.options.scenarioPath, step.line, step.value, actual);
}

bool Near(double actual, double expected) {
  // Relative above 1 and absolute below it: 45000 may be off by 0.045, 0 by 0.000001. NaN compares
  // false, so a gauge not yet drawn fails its expectation.
  return std::fabs(actual - expected) <= 1e-6 * (std::fabs(expected) > 1.0 ? std::fabs(expected) : 1.0);
}

double OffsetValue(const Step& step) {
  uint8_t bytes[8] = {};
  offset_server::Peek(step.id, step.size, bytes);
  switch (step.type) {
    case scenario_file::OffsetType::U8: return bytes[0];
    case scenario_file::OffsetType::U16: return bytes[0] | bytes[1] << 8;
    case scenario_file::OffsetType::U32: return Word(bytes);
    case scenario_file::OffsetType::Float: {
      float f;
      std::memcpy(&f, bytes, 4);
      return f;
    }
    case scenario_file::OffsetType::Double: {
      double d;
      std::memcpy(&d, bytes, 8);
      return d;
    }
  }
  return 0;
}

// Runs one step that CheckScenario has passed. False means an output file could not be made, which
// stops the scenario; a failed expectation or a click that hits nothing still returns true.
bool RunStep(int index) {
  const Step& step = bench.scenario.steps[index];
  char path[kPathSize];
  switch (step.kind) {
    case StepKind::Say:
      std::printf("# %s\n", step.text);
      break;
    case StepKind::Set:
      test_host::SetVariable(step.id, step.value);
      break;
    case StepKind::Advance:
      test_host::SetVariable(step.id, test_host::Variable(step.id) + step.value);
      break;
    case StepKind::Click: {
      const Placed& p = bench.placed[bench.stepGauge[index]];
      if (test_host::Click(p.gauge, step.x, step.y) == -1)
        std::printf("%s:%d: no mouse area of \"%s\" at (%d, %d)\n", bench.options.scenarioPath, step.line,
                    p.gauge->gaugeName, step.x, step.y);
      break;
    }
    case StepKind::Cycles:
      for (int i = 0; i < step.count; ++i) Cycle();
      break;
    case StepKind::Seed:
      offset_server::Poke(step.id, step.size, &step.bits);
      break;
    case StepKind::Dump:
      OutputPath(path, step.text);
      if (!offset_server::Dump(path)) {
        std::fprintf(stderr, "panel_host: cannot write %s\n", path);
        return false;
      }
      std::printf("dump %s\n", path);
      Remember(path);
      break;
    case StepKind::Snapshot:
      if (!Snapshot(step.text)) {
        std::fprintf(stderr, "%s:%d: snapshot failed\n", bench.options.scenarioPath, step.line);
        return false;
      }
      break;
    case StepKind::SoundEnded:
      sound_double::SetPlaying(step.text, false);
      break;
    case StepKind::LoadResult:
      sound_double::SetLoadResult(step.text, step.count);
      break;
    case StepKind::PlayResult:
      sound_double::SetPlayResult(step.text, step.count);
      break;
    case StepKind::OnEventToggle:
    case StepKind::OnEventSet:
      bench.rules[bench.ruleCount++] = {step.id, step.target, step.kind == StepKind::OnEventToggle, step.value};
      break;
    case StepKind::ExpectValue: {
      double actual = TopValue(bench.stepGauge[index]);
      Expectation(step, Near(actual, step.value), actual);
      break;
    }
    case StepKind::ExpectOffset: {
      double actual = OffsetValue(step);
      Expectation(step, Near(actual, step.value), actual);
      break;
    }
    case StepKind::ExpectVariable: {
      double actual = test_host::Variable(step.id);
      Expectation(step, Near(actual, step.value), actual);
      break;
    }
    case StepKind::ExpectWrites:
      // Brings in writes made since the last row, by a click for instance; their text waits in
      // bench.writes for the next row. The total compared is that of the whole session.
      ReadServerLog();
      Expectation(step, bench.writeCount == step.count, bench.writeCount);
      break;
  }
  return true;
}

// --- the window -------------------------------------------------------------

#ifdef PANEL_HOST_PICTURES
void WindowCycle(void*) { Cycle(); }
void WindowDraw(void*, render::Canvas* canvas) { DrawPanel(canvas); }
void WindowClick(void*, int x, int y) {
  for (int i = bench.panel.placementCount - 1; i >= 0; --i) {  // the last drawn is on top
    const Placed& p = bench.placed[i];
    if (x < p.left || y < p.top || x >= p.left + p.width || y >= p.top + p.height) continue;
    // From drawn pixels to bitmap pixels: a gauge at left 100, drawn 300 wide from a 600 wide
    // bitmap, turns x 250 into 150 * 600 / 300 = 300.
    int gx = (x - p.left) * p.designWidth / p.width;
    int gy = (y - p.top) * p.designHeight / p.height;
    test_host::Click(p.gauge, gx, gy);
    // The topmost gauge takes the click even if it has no mouse area there; gauges beneath do not
    // get it.
    return;
  }
}
#endif

// --- the session ------------------------------------------------------------

bool StartServer() {
  offset_server::Options options;
  options.seedPath = bench.options.seedPath;
  OutputPath(bench.logPath, "offsets.log");
  options.logPath = bench.logPath;
  // SetThreadDesktop affects just the calling thread, so the server's own thread must be told
  // which desktop to join; RunBench has put this thread on the private one by now.
  options.desktop = bench.options.desktop ? GetThreadDesktop(GetCurrentThreadId()) : nullptr;
  if (!offset_server::Start(options)) {
    std::fprintf(stderr, "panel_host: the offset server could not start%s\n",
                 bench.options.seedPath != nullptr ? " (is the seed file sound?)" : "");
    return false;
  }
  return true;
}

// The output folder and any missing folder above it.
void MakeFolders(const char* path) {
  char partial[kPathSize];
  std::snprintf(partial, sizeof partial, "%s", path);
  // Creates each folder from the top down: Z:\out\run skips the drive, then makes Z:\out and,
  // after the loop, Z:\out\run. Results are ignored because the call also fails for a folder that
  // exists; one that is really missing shows when OpenTrace cannot create its file.
  for (char* p = partial + 1; *p != '\0'; ++p) {
    if (*p != '\\' && *p != '/') continue;
    if (p[-1] == ':') continue;  // a drive: "Z:\"
    char kept = *p;
    *p = '\0';
    CreateDirectoryA(partial, nullptr);
    *p = kept;
  }
  CreateDirectoryA(partial, nullptr);
}

// A desktop of our own: FindWindow on this thread then sees only our server.
bool UsePrivateDesktop() {
  char name[64];
  std::snprintf(name, sizeof name, "panel_host_%lu", GetCurrentProcessId());
  HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  // Windows refuses this once the thread has a window or hook, so it must come before the panel
  // window is made.
  if (desktop == nullptr || !SetThreadDesktop(desktop)) {
    std::fprintf(stderr, "panel_host: cannot make a desktop of its own (error %lu)\n", GetLastError());
    return false;
  }
  return true;
}

}  // namespace

// Runs the bench from command line to exit status. Up to CheckScenario it reads and checks, and
// returns 2 without having made any output file; from the first moduleInit on it no longer returns
// early, so the gauges are removed, the modules deinitialised and the trace closed even after a
// failed step.
int RunBench(int argc, char** argv) {
  Options& options = bench.options;
  if (!ParseOptions(argc, argv, &options)) return 2;

  static char panelText[1 << 18];
  static char scenarioText[1 << 18];
  if (ReadText(options.panelPath, panelText, sizeof panelText) == nullptr) return 2;
  panel_file::Error panelError;
  if (!panel_file::Parse(panelText, &bench.panel, &panelError)) {
    std::fprintf(stderr, "%s:%d: %s\n", options.panelPath, panelError.line, panelError.message);
    return 2;
  }
  if (options.scenarioPath != nullptr) {
    if (ReadText(options.scenarioPath, scenarioText, sizeof scenarioText) == nullptr) return 2;
    scenario_file::Error scenarioError;
    if (!scenario_file::Parse(scenarioText, &bench.scenario, &scenarioError)) {
      std::fprintf(stderr, "%s:%d: %s\n", options.scenarioPath, scenarioError.line, scenarioError.message);
      return 2;
    }
  }
  if (options.window && options.desktop) {
    std::fprintf(stderr, "panel_host: --window shows nothing on a desktop of its own\n");
    return 2;
  }
#ifndef PANEL_HOST_PICTURES
  if (options.window) {
    std::fprintf(stderr, "panel_host: --window: pictures are not built into this panel_host\n");
    return 2;
  }
#endif
  if (!LoadPanel() || !CheckScenario()) return 2;
  MakeFolders(options.outDir);
  if (!OpenTrace()) return 2;
  if (options.desktop && !UsePrivateDesktop()) return 2;
  if (options.server && !StartServer()) return 2;

  // One service table for every module, as the simulator has.
  test_host::Reset(bench.modules[0].module);
  // Reset was given the first module; the others are pointed at the same table, so one replaced
  // entry serves them all.
  for (int m = 1; m < bench.moduleCount; ++m) bench.modules[m].module.importTable->panelServices = test_host::Services();
  // The tracer goes in before any moduleInit runs, so lookups made there are traced, even by a
  // module that keeps the pointer.
  hostLookup = test_host::Services()->lookupVariable;
  test_host::Services()->lookupVariable = &TracedLookup;
  test_host::SetKeyEventHook(OnKeyEvent);
  sound_double::Reset();

  for (int m = 0; m < bench.moduleCount; ++m) {
    // Entries 1 and 2 of linkage hold the addresses of the init and deinit routines as 32-bit
    // numbers, 0 for none, so this needs a 32-bit program.
    auto init = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(bench.modules[m].module.linkage[1]));
    if (init != nullptr) init();
  }
  for (int i = 0; i < bench.panel.placementCount; ++i)
    if (bench.placed[i].first) test_host::Install(bench.placed[i].gauge);
  // Holds what the inits and installs looked up, sent and played, so that the first cycle's row
  // shows only what came after.
  TraceRow("install");

  int status = 0;
  // A step that returns false ends the steps with status 2, but the clean-up below still runs.
  for (int i = 0; i < bench.scenario.stepCount && status == 0; ++i)
    if (!RunStep(i)) status = 2;

#ifdef PANEL_HOST_PICTURES
  if (status == 0 && options.window) {
    // Cycles run from the window go through Cycle as well, so they add trace rows and plot points;
    // the plot is therefore written afterwards.
    render::WindowPanel window = {bench.panelWidth, bench.panelHeight, nullptr, WindowCycle, WindowDraw, WindowClick};
    render::RunPanelWindow(window);
  }
#endif
  WriteRpmPlot();

  for (int i = 0; i < bench.panel.placementCount; ++i)
    if (bench.placed[i].first) test_host::Remove(bench.placed[i].gauge);
  for (int m = 0; m < bench.moduleCount; ++m) {
    auto deinit = reinterpret_cast<ModuleRoutine>(static_cast<uintptr_t>(bench.modules[m].module.linkage[2]));
    if (deinit != nullptr) deinit();
  }
  // Needs the modules still loaded, since the row reads values from their gauges, and picks up the
  // last writes from the server's log. Hence the libraries are freed only after it.
  TraceRow("remove");
  std::fclose(bench.trace);
  if (options.server) offset_server::Stop();
  for (int m = 0; m < bench.moduleCount; ++m) FreeLibrary(bench.modules[m].library);

  std::printf("\n%d cycles, %d key events, %d sound calls, %d offset writes, %d trapped calls\n", bench.cycle,
              test_host::KeyEventCount(), sound_double::CallCount(), bench.writeCount, test_host::TrapCount());
  std::printf("trace %s\n", bench.tracePath);
  for (int i = 0; i < bench.outputCount; ++i) std::printf("wrote %s\n", bench.outputs[i]);
  if (bench.expectHeld + bench.expectFailed > 0)
    std::printf("expectations: %d held, %d failed\n", bench.expectHeld, bench.expectFailed);
  // Only a run that was otherwise successful gets 1; a failed step keeps its 2.
  if (status == 0 && (bench.expectFailed > 0 || test_host::TrapCount() > 0)) status = 1;
  return status;
}
