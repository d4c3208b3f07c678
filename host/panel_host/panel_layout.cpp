/*
 * Turns a parsed panel into placed, sized and drawable gauges and windows, then runs, draws and
 * searches them. LoadLayout finds and opens the modules, copies each gauge's header into its
 * placement, sizes the windows from the result and marks which are open. The Layout it fills is
 * the state the other functions work on: Install, Serve and Remove walk its placements, the
 * drawing functions paint background and then gauges, and the lookups go from names or pixels to
 * indices. A placement without a gauge stays in the list as an outline. CloseLayout comes last, as
 * drawing needs the modules open.
 */
#include "host/panel_host/panel_layout.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "host/common/text_builder.h"
#include "host/common/whole_file.h"
#include "host/panel_files/scenario_file.h"
#include "host/pictures/png.h"
#include "host/pictures/render.h"
#include "host/pictures/text.h"

namespace panel_host {

// Compares spellings made absolute, not the files themselves: "panel\a.gau" and ".\PANEL\A.gau"
// are equal, while two hard links to one file are not. Neither file has to exist.
bool SameFile(const char* a, const char* b) {
  char fullA[MAX_PATH], fullB[MAX_PATH];
  DWORD n = GetFullPathNameA(a, sizeof fullA, fullA, nullptr);
  DWORD m = GetFullPathNameA(b, sizeof fullB, fullB, nullptr);
  // GetFullPathNameA gives 0 on failure and the size it needs when the buffer is too small; in
  // both cases the buffer can't be used, so the paths are compared as they were given.
  if (n == 0 || n >= sizeof fullA || m == 0 || m >= sizeof fullB) return _stricmp(a, b) == 0;
  return _stricmp(fullA, fullB) == 0;
}

namespace {

using text_builder::TextBuilder;

constexpr uint32_t kOutlineColour = 0xFFE8C040u;
// 64 * 1048576 = 67108864 bytes, passed to ReadNew as its limit; the message in ReadBackground
// shifts it back by 20 bits to say 64 MB.
constexpr size_t kMaxBackgroundBytes = 64u << 20;

// For placements with a gauge only: an outline's module is -1, which is no index into modules.
HMODULE Library(const Layout& layout, int module) { return static_cast<HMODULE>(layout.modules[module].library); }

// The file of that name in folder, whatever its case; false when none.
bool FindWithoutCase(const char* folder, const char* name, char* path, size_t size) {
  char pattern[MAX_PATH];
  if (!TextBuilder(pattern, sizeof pattern).Format("%s\\*", folder)) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  do {
    // The result carries the name as the disk spells it, not as the panel file does. A path that
    // doesn't fit leaves ok false, so a cut path is never returned as found.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && _stricmp(found.cFileName, name) == 0)
      ok = TextBuilder(path, size).Format("%s\\%s", folder, found.cFileName);
  } while (!ok && FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

// The format takes three strings in a fixed order: the module, then first and second. A text that
// needs only one path still has to end in a %s for second, which is why one caller passes "".
void Note(Layout* layout, const panel_file::Placement& p, FolderNote kind, const char* format, const char* first,
          const char* second) {
  // With the notes full, the warning below is skipped along with the note.
  if (layout->noteCount == kMaxModules) return;
  ModuleNote& note = layout->notes[layout->noteCount++];
  note.kind = kind;
  note.line = p.line;
  TextBuilder(note.module, sizeof note.module).Append(p.module);
  TextBuilder(note.text, sizeof note.text).Format(format, p.module, first, second);
  bool hidden = kind == FolderNote::OnlyInPanelFolder;
  // A module only in the panel folder is something the 2000/2002 simulator would not draw, so it
  // is warned of as hidden; one in both folders is drawn either way and gets the plain warning.
  AddWarning(layout->warnings, layout->panelPath, p.line, hidden, hidden ? "the module is not found: nothing is drawn there" : nullptr,
             "%s", note.text);
}

// Where a module's file is, as the 2000/2002 simulator looks: each gauges
// folder (its Gauges folder) in turn. A module only in the aircraft's panel
// folder is loaded from there, as 2004 does; either way against 2000/2002
// is one note.
bool FindModuleFile(Layout* layout, const Sources& sources, const panel_file::Placement& p, char* path,
                    size_t size) {
  // A module path given by the caller wins over the folder search, whatever module the placement
  // names, and no folder note is made.
  if (sources.modulePath != nullptr) return TextBuilder(path, size).Append(sources.modulePath);
  char file[panel_file::kNameSize + 8];
  if (!TextBuilder(file, sizeof file).Format("%s.gau", p.module)) return false;
  bool inGauges = false;
  // The first gauges folder that has the file ends the loop, so the order of gaugeFolders is their
  // precedence.
  for (int f = 0; f < sources.gaugeFolderCount && !inGauges; ++f)
    inGauges = FindWithoutCase(sources.gaugeFolders[f], file, path, size);
  char panelCopy[MAX_PATH];
  bool inPanel = FindWithoutCase(sources.panelFolder, file, panelCopy, sizeof panelCopy);
  // The panel folder may itself be one of the gauges folders; then both searches give the same
  // path and there is nothing to note.
  if (inGauges && inPanel && !SameFile(path, panelCopy))
    Note(layout, p, FolderNote::InBothFolders,
         "%s.gau is in a gauges folder (%s) and in the panel folder (%s): the gauges folder's runs, as in the "
         "2000/2002 simulator; 2004 would run the panel folder's",
         path, panelCopy);
  if (inGauges) return true;
  if (!inPanel) return false;
  Note(layout, p, FolderNote::OnlyInPanelFolder,
       "%s.gau is only in the panel folder (%s): loaded from there, as 2004 does; the 2000/2002 simulator loads "
       "gauges from its Gauges folder only and will not find it: it belongs in the Gauges folder%s",
       panelCopy, "");
  return TextBuilder(path, size).Append(panelCopy);
}

// Missing lets the layout go on with outlines; Failed makes PlaceGauges, and so LoadLayout, give
// up.
enum class ModuleLookup { Loaded, Missing, Failed };

// The module's index in *m, loading it on first use; Missing when it is
// nowhere (warned of once), Failed on a fault (reported).
ModuleLookup ModuleOf(Layout* layout, const panel_file::Placement& p, const Sources& sources, int* m) {
  // When this loop finds nothing, *m is left equal to moduleCount, which is no loaded module;
  // callers may use *m only after Loaded.
  for (*m = 0; *m < layout->moduleCount; ++*m)
    if (_stricmp(layout->moduleNames[*m], p.module) == 0) return ModuleLookup::Loaded;
  for (int i = 0; i < layout->missingCount; ++i)
    if (_stricmp(layout->missing[i], p.module) == 0) return ModuleLookup::Missing;
  char path[MAX_PATH];
  if (!FindModuleFile(layout, sources, p, path, sizeof path)) {
    AddWarning(layout->warnings, layout->panelPath, p.line, true, "nothing is drawn there",
               "no %s.gau in the panel folder or the gauges folders: its gauges are drawn as outlines", p.module);
    if (layout->missingCount < kMaxModules)
      TextBuilder(layout->missing[layout->missingCount++], sizeof layout->missing[0]).Append(p.module);
    return ModuleLookup::Missing;
  }
  // Checked before the module is opened, so slot *m below exists.
  if (layout->moduleCount == kMaxModules) {
    std::fprintf(stderr, "%s:%d: more than %d modules\n", layout->panelPath, p.line, kMaxModules);
    return ModuleLookup::Failed;
  }
  *m = layout->moduleCount;
  char error[2 * MAX_PATH + 160];
  if (!sim_host::OpenModule(path, &layout->modules[*m], error, sizeof error)) {
    std::fprintf(stderr, "%s:%d: %s\n", layout->panelPath, p.line, error);
    return ModuleLookup::Failed;
  }
  // The name and the count are set only after OpenModule succeeded. A module that failed to open
  // is therefore not found by name and not closed by CloseLayout.
  TextBuilder(layout->moduleNames[*m], sizeof layout->moduleNames[*m]).Append(p.module);
  layout->moduleCount += 1;
  return ModuleLookup::Loaded;
}


// The window's background bitmap, decoded: the first of its candidates for
// the screen that is there; a warning names those tried before it, or all
// of them and a flat colour. One that is not a BMP we read is false (reported).
bool ReadBackground(const Layout& layout, const panel_file::Window& w, const Sources& sources,
                    raster::Surface* out) {
  *out = raster::Surface{0, 0, nullptr};
  // True with out->pixels null means a flat colour: no candidates, or none of them on disk. False
  // is kept for a file that is there but can't be decoded, and it stops the layout.
  panel_file::Candidate candidates[panel_file::kMaxCandidates];
  int screenWidth = sources.screenWidth > 0 ? sources.screenWidth : kDefaultScreenWidth;
  int count = panel_file::BackgroundCandidates(w, screenWidth, candidates);
  if (count == 0) return true;
  char path[MAX_PATH];
  char tried[400];
  TextBuilder triedList(tried, sizeof tried);
  int found = -1;
  for (int c = 0; c < count && found < 0; ++c) {
    // Each name that fails joins the tried list, so when the third candidate is found the warning
    // names the first two and says which was taken.
    if (FindWithoutCase(sources.panelFolder, candidates[c].name, path, sizeof path)) found = c;
    else triedList.Format("%s%s (%s=)", c > 0 ? ", " : "", candidates[c].name, candidates[c].key);
  }
  if (found < 0) {
    AddWarning(layout.warnings, layout.panelPath, candidates[0].line, false, nullptr,
               "no background %s in %s: a flat colour", tried, sources.panelFolder);
    return true;
  }
  const panel_file::Candidate& chosen = candidates[found];
  if (found > 0)
    AddWarning(layout.warnings, layout.panelPath, candidates[0].line, false, nullptr,
               "no background %s in %s: took %s (%s=, line %d)", tried, sources.panelFolder, chosen.name,
               chosen.key, chosen.line);
  bool ok = false;
  // These words stand when the read fails for a reason other than size, or when the file is empty,
  // since the decoder that would replace them isn't run then.
  char why[160] = "it cannot be read";
  size_t size = 0;
  whole_file::Status read;
  char* data = whole_file::ReadNew(path, kMaxBackgroundBytes, &size, &read);
  if (data != nullptr && size > 0)
    ok = raster::DecodeBmpFile(reinterpret_cast<const uint8_t*>(data), size, out, why, sizeof why);
  else if (read == whole_file::Status::TooLarge)
    std::snprintf(why, sizeof why, "the file is larger than %u MB", unsigned(kMaxBackgroundBytes >> 20));
  delete[] data;
  if (!ok)
    std::fprintf(stderr, "%s:%d: %s is not a BMP that the bench reads: %s\n", layout.panelPath, chosen.line,
                 chosen.name, why);
  return ok;
}

// A labelled outline in place of a gauge that is not there.
void DrawOutline(raster::Surface* canvas, const panel_file::Placement& p, int left, int top, int width,
                 int height) {
  // Drawn on a surface of its own and then copied, so the label is confined to the box. Without
  // memory for it the outline is left out and the rest of the picture still gets drawn.
  raster::Surface box = raster::MakeSurface(width, height, raster::kOpaqueBlack);
  if (box.pixels == nullptr) return;
  // Pixels lie row after row without padding: at 4 x 3 the bottom row starts at index 2 * 4 = 8,
  // and the right edge of row 1 is 1 * 4 + 3 = 7.
  for (int x = 0; x < width; ++x) box.pixels[x] = box.pixels[(height - 1) * width + x] = kOutlineColour;
  for (int y = 0; y < height; ++y) box.pixels[y * width] = box.pixels[y * width + width - 1] = kOutlineColour;
  char label[2 * panel_file::kNameSize + 2];
  panel_file::JoinGaugeName(p.module, p.gauge, label, sizeof label);
  text::Draw(&box, 3, 2, label, kOutlineColour, 11.0);
  raster::Blit(canvas, box, left, top, false);
  raster::FreeSurface(&box);
}

// Right and bottom edges are exclusive on both sides. A gauge at x 10, 20 wide, covers 10 to 29; a
// box starting at x0 = 30 doesn't reach it, as 30 < 30 is false. A null box means the whole
// picture.
bool Reaches(const panel_file::Placement& p, const Placed& placed, const raster::Box* within) {
  return within == nullptr || (p.x < within->x1 && within->x0 < p.x + placed.width && p.y < within->y1 &&
                               within->y0 < p.y + placed.height);
}

// Every gauge, or only the pixels within a box (an outline there is drawn whole).
void DrawGauges(const Layout& layout, int picture, raster::Surface* canvas, const raster::Box* within = nullptr) {
  const panel_file::Panel& panel = *layout.panel;
  // Placement order is drawing order, so a later gauge covers an earlier one; PlacementAt searches
  // backwards to agree with this.
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    if (p.window != picture) continue;
    const Placed& placed = layout.placed[i];
    if (!Reaches(p, placed, within)) continue;
    if (placed.gauge == nullptr)
      DrawOutline(canvas, p, p.x, p.y, placed.width, placed.height);
    else
      render::RenderGauge(Library(layout, placed.module), placed.gauge, canvas, p.x, p.y, placed.width,
                          placed.height, within);
  }
}

void DrawBackground(const Layout& layout, int picture, raster::Surface* canvas, const raster::Box* within = nullptr) {
  const Picture& pic = layout.pictures[picture];
  const raster::Box all = {0, 0, canvas->width, canvas->height};
  const raster::Box& box = within != nullptr ? *within : all;
  if (pic.background.pixels != nullptr) {
    raster::CopyOpaqueWithin(canvas, pic.background, box);
    return;
  }
  // The box may stick out of the picture, so it is cut to it first: x0 = -5 fills from 0, and x1
  // stops at the picture's width.
  raster::FillRect(canvas, box.x0 > 0 ? box.x0 : 0, box.y0 > 0 ? box.y0 : 0, box.x1 < pic.width ? box.x1 : pic.width,
                   box.y1 < pic.height ? box.y1 : pic.height, layout.panel->windows[picture].background);
}

// Each placement's module, gauge, header and size; false on a fault (reported).
bool PlaceGauges(const panel_file::Panel& panel, const Sources& sources, Layout* layout) {
  // Must go upwards: PlaceGauge decides which placement of a gauge is the first by looking at
  // those before it.
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    int m = -1;
    ModuleLookup lookup = ModuleOf(layout, p, sources, &m);
    if (lookup == ModuleLookup::Failed) return false;
    // A missing module is passed as -1, which gives an outline with a size, so the window still
    // gets its extent from it.
    Placing placing = PlaceGauge(layout, i, lookup == ModuleLookup::Loaded ? m : -1);
    const sim_host::AnyGaugeHeader* records = layout->placed[i].records;
    // A line without a gauge name is reported in each case, as a warning or a plain message,
    // because the gauge placed was chosen by the host and not by the panel file.
    if (lookup == ModuleLookup::Loaded && p.gauge[0] == '\0') {
      // FS98's "Module, x, y": the module's first gauge, as the host places it.
      int gauges = sim_host::GaugeCount(layout->modules[m].module);
      if (records == nullptr)
        AddWarning(layout->warnings, sources.panelPath, p.line, true, "nothing is drawn there",
                   "the line names only %s, which has no gauge: drawn as an outline", p.module);
      else if (gauges > 1)
        AddWarning(layout->warnings, sources.panelPath, p.line, false, nullptr,
                   "the line names only %s: its first gauge, \"%s\", of %d is placed", p.module,
                   records->gaugeName, gauges);
      else
        std::fprintf(stderr, "%s:%d: the line names only %s: its one gauge, \"%s\", is placed\n", sources.panelPath,
                     p.line, p.module, records->gaugeName);
    } else if (records == nullptr && lookup == ModuleLookup::Loaded) {
      AddWarning(layout->warnings, sources.panelPath, p.line, true, "nothing is drawn there",
                 "%s has no gauge \"%s\": drawn as an outline", p.module, p.gauge);
    }
    if (placing == Placing::TooLarge) {
      const Placed& placed = layout->placed[i];
      std::fprintf(stderr, "%s:%d: gauge \"%s\" would be drawn %d x %d pixels, more than %d a side\n",
                   sources.panelPath, p.line, p.gauge, placed.width, placed.height, raster::kMaxGaugeSide);
      return false;
    }
  }
  return true;
}

// A module keeps one state for all its placements, so a gauge placed twice
// changes what the module does: one warning per module, naming the lines.
void WarnOfRepeats(const Layout& layout) {
  // Placements repeat each other when they share a records pointer, whichever windows they are in.
  // Two different gauges of one module are no repeat.
  const panel_file::Panel& panel = *layout.panel;
  for (int m = 0; m < layout.moduleCount; ++m) {
    char lines[200];
    TextBuilder list(lines, sizeof lines);
    int first = 0, count = 0;
    for (int i = 0; i < panel.placementCount; ++i) {
      const Placed& placed = layout.placed[i];
      // This also passes over outlines, whose module is -1; their null records would otherwise all
      // look like one repeated gauge.
      if (placed.module != m) continue;
      bool repeated = false;
      for (int j = 0; j < panel.placementCount && !repeated; ++j)
        repeated = j != i && layout.placed[j].records == placed.records;
      if (!repeated) continue;
      if (count++ == 0) first = panel.placements[i].line;
      list.Format("%s%d", count > 1 ? ", " : "", panel.placements[i].line);
    }
    if (count == 0) continue;
    AddWarning(layout.warnings, layout.panelPath, first, false, nullptr,
               "gauges of %s are placed more than once (lines %s%s): each placement is a gauge of its own, and all "
               "share the module's one state",
               layout.moduleNames[m], lines, list.Fitted() ? "" : ", ...");
  }
}

// Each window as large as size_mm, else its background, else its gauges;
// with one size_mm value the height follows the background's aspect.
void PictureSize(const Layout& layout, int w, const raster::Surface& bitmap, int* width, int* height) {
  // Reads the placed sizes, so PlaceGauges has to have run.
  const panel_file::Panel& panel = *layout.panel;
  const panel_file::Window& window = panel.windows[w];
  *width = window.width;
  *height = window.height;
  if (bitmap.pixels != nullptr) {
    // A width of 0 counts as no size given. With a width of 512 and no height, a 1024 x 768 bitmap
    // gives 512 * 768 / 1024 = 384; the product is taken in long long so that large sides don't
    // overflow.
    if (*width == 0) {
      *width = bitmap.width;
      *height = bitmap.height;
    } else if (*height == 0) {
      *height = int((long long)*width * bitmap.height / bitmap.width);
      // A very flat bitmap can round to nothing: 2000 x 1 at width 100 gives 0, and a picture
      // needs at least one row.
      if (*height < 1) *height = 1;
    }
  }
  if (*width != 0 && *height != 0) return;
  // Starting from 1 gives a window without bitmap, size or gauges a picture of 1 x 1 instead of an
  // empty one.
  int extentX = 1, extentY = 1;
  for (int i = 0; i < panel.placementCount; ++i) {
    const panel_file::Placement& p = panel.placements[i];
    if (p.window != w) continue;
    if (p.x + layout.placed[i].width > extentX) extentX = p.x + layout.placed[i].width;
    if (p.y + layout.placed[i].height > extentY) extentY = p.y + layout.placed[i].height;
  }
  if (*width == 0) *width = extentX;
  if (*height == 0) *height = extentY;
}

bool LayOutPictures(const panel_file::Panel& panel, const Sources& sources, Layout* layout) {
  for (int w = 0; w < panel.windowCount; ++w) {
    Picture& pic = layout->pictures[w];
    raster::Surface bitmap;
    // Backgrounds of earlier windows stay in the layout on this return; CloseLayout frees them.
    if (!ReadBackground(*layout, panel.windows[w], sources, &bitmap)) return false;
    PictureSize(*layout, w, bitmap, &pic.width, &pic.height);
    if (bitmap.pixels != nullptr) {
      if (bitmap.width == pic.width && bitmap.height == pic.height) {
        // The picture takes over the bitmap's pixels here, so they must not be freed as in the
        // branch below.
        pic.background = bitmap;
      } else {
        // The scaled copy belongs to the picture and the original is freed. If there is no memory
        // for the copy, the background stays without pixels and DrawBackground fills with the flat
        // colour.
        pic.background = raster::MakeSurface(pic.width, pic.height, raster::kOpaqueBlack);
        if (pic.background.pixels != nullptr) raster::ScaleArea(bitmap, &pic.background);
        raster::FreeSurface(&bitmap);
      }
    }
  }
  return true;
}

// The window a scenario's last "window NAME" line names, and that line; -1
// (line 0 without such a line) when none is shown by that name.
int NamedWindow(const Layout& layout, const scenario_file::Scenario& scenario, const char** wanted, int* line) {
  *wanted = "Window00";
  *line = 0;
  // No break on a match: a later window line replaces an earlier one, so the last counts.
  for (int i = 0; i < scenario.stepCount; ++i)
    if (scenario.steps[i].kind == scenario_file::StepKind::Window) {
      *wanted = scenario.steps[i].window.name;
      *line = scenario.steps[i].line;
    }
  return WindowNamed(layout, *wanted);
}

// Open at the start are the windows not visible=0; a window line opens one
// when the session comes to it (and a close-window line closes it), as a
// user opens a pop-up to work it.
void OpenWindows(const Sources& sources, Layout* layout) {
  const panel_file::Panel& panel = *layout->panel;
  for (int w = 0; w < panel.windowCount; ++w) {
    // served is whether the window is open now; opened marks a hidden window that some scenario
    // line will open. Such a window still starts with served false.
    layout->pictures[w].served = !panel.windows[w].hidden;
    layout->pictures[w].opened = false;
  }
  if (sources.scenario == nullptr) return;
  for (int i = 0; i < sources.scenario->stepCount; ++i) {
    const scenario_file::Step& step = sources.scenario->steps[i];
    int w = step.kind == scenario_file::StepKind::Window ? WindowNamed(*layout, step.window.name) : -1;
    if (w >= 0 && panel.windows[w].hidden) layout->pictures[w].opened = true;
  }
}

// Calls one host function on the placement's own header, in placement order, with the hook's
// before and after around it. Outlines are passed over, hooks included.
void EachPlacement(const Layout& layout, const PlacementHook& hook, bool openOnly,
                   void (*call)(sim_host::AnyGaugeHeader* gauge)) {
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const Placed& placed = layout.placed[i];
    if (placed.gauge == nullptr) continue;
    if (openOnly && !layout.pictures[layout.panel->placements[i].window].served) continue;
    if (hook.before != nullptr) hook.before(hook.context, placed);
    call(placed.gauge);
    if (hook.after != nullptr) hook.after(hook.context, placed);
  }
}

}  // namespace

int ModuleNamed(const Layout& layout, const char* name) {
  for (int m = 0; m < layout.moduleCount; ++m)
    if (_stricmp(layout.moduleNames[m], name) == 0) return m;
  return -1;
}

// Fills slot i from scratch, with m = -1 for a module that isn't there. TooLarge is returned ahead
// of Gauge or NoGauge, and the slot is filled even then, so the caller can report the size.
Placing PlaceGauge(Layout* layout, int i, int m) {
  const panel_file::Placement& p = layout->panel->placements[i];
  Placed& placed = layout->placed[i];
  placed = {};
  placed.module = -1;
  sim_host::AnyGaugeHeader* records = m >= 0 ? GaugeOfLine(layout->modules[m].module, p) : nullptr;
  if (records != nullptr) {
    placed.module = m;
    placed.records = records;
    // The record's words, as long as its version makes them (30 for 700,
    // 50 for 800); the host's words after them zero.
    static_assert(sizeof(sim_host::AnyGaugeHeader) == 50 * 4);
    // Version 800 copies 50 * 4 = 200 bytes, any other 30 * 4 = 120. Copying 200 from a shorter
    // record would read past its end.
    std::memcpy(&placed.header, records, (records->headerVersion == 800 ? 50 : 30) * 4);
    // gauge points into this same Layout. Copying or moving the Layout would leave the pointer on
    // the old one, so it has to stay where it was loaded.
    placed.gauge = &placed.header;
    placed.first = true;
    // Only slots before i are looked at, so of several placements sharing records just the lowest
    // keeps first set.
    for (int j = 0; j < i; ++j)
      if (layout->placed[j].records == records) placed.first = false;
  }
  if (!SizeGauge(layout, i)) return Placing::TooLarge;
  return records != nullptr ? Placing::Gauge : Placing::NoGauge;
}

// Works from placed.gauge and placed.module, which must be set first. The grid is the gauge's own
// coordinate range, which PlacementAt scales clicks to.
bool SizeGauge(Layout* layout, int i) {
  const panel_file::Placement& p = layout->panel->placements[i];
  Placed& placed = layout->placed[i];
  bool grid = false;
  if (placed.gauge != nullptr) {
    HMODULE library = Library(*layout, placed.module);
    render::GaugeSize(library, placed.gauge, p.width, p.height, &placed.width, &placed.height);
    grid = render::GaugeGrid(library, placed.gauge, &placed.gridWidth, &placed.gridHeight);
  } else {
    placed.width = p.width > 0 ? p.width : kOutlineSide;
    // An outline given only a width is square: 80 without a height becomes 80 x 80.
    placed.height = p.height > 0 ? p.height : placed.width;
  }
  // Without a grid of its own a gauge gets its pixel size, and PlacementAt's scaling then changes
  // nothing.
  if (!grid) {
    placed.gridWidth = placed.width;
    placed.gridHeight = placed.height;
  }
  return placed.width <= raster::kMaxGaugeSide && placed.height <= raster::kMaxGaugeSide;
}

// The order matters: window sizes can depend on gauge sizes. moduleCount, missingCount and the
// backgrounds aren't reset here, so they must be empty on entry. The panel is kept by pointer and
// has to outlive the layout. After false, CloseLayout still has the modules opened so far to
// close.
bool LoadLayout(const panel_file::Panel& panel, const Sources& sources, Layout* layout) {
  layout->panel = &panel;
  layout->panelPath = sources.panelPath;
  layout->warnings = sources.warnings;
  layout->noteCount = 0;
  if (!PlaceGauges(panel, sources, layout)) return false;
  WarnOfRepeats(*layout);
  if (!LayOutPictures(panel, sources, layout)) return false;
  OpenWindows(sources, layout);
  return true;
}

// The placements keep their pointers and module indices, so nothing may be served or drawn from
// the layout afterwards.
void CloseLayout(Layout* layout) {
  render::ReleasePictures();  // they name the modules' bitmaps
  for (int m = 0; m < layout->moduleCount; ++m) sim_host::CloseModule(&layout->modules[m]);
  layout->moduleCount = 0;
  for (Picture& pic : layout->pictures) raster::FreeSurface(&pic.background);
}

// Gauges in closed windows are installed too, so a window opened later has its gauges ready;
// RemovePlacements covers the same set.
void InstallPlacements(const Layout& layout, const PlacementHook& hook) {
  EachPlacement(layout, hook, false, sim_host::Install);
}

// Only gauges in windows whose served flag is set at the time of the call get their cycle.
void ServePlacements(const Layout& layout, const PlacementHook& hook) {
  EachPlacement(layout, hook, true, sim_host::Cycle);
}

void RemovePlacements(const Layout& layout, const PlacementHook& hook) {
  EachPlacement(layout, hook, false, sim_host::Remove);
}

// An empty gauge name means the module's first gauge; null comes back when the module has none.
sim_host::AnyGaugeHeader* GaugeOfLine(const sim_host::Module& module, const panel_file::Placement& p) {
  if (p.gauge[0] != '\0') return sim_host::FindGauge(module, p.gauge);
  return sim_host::GaugeCount(module) > 0 ? sim_host::GaugeAt(module, 0) : nullptr;
}

// For a line that names only its module, this is the name of the gauge that was placed, so such a
// placement can be found by name. Without a gauge it stays empty.
const char* GaugeNameOf(const Layout& layout, int placement) {
  const char* gauge = layout.panel->placements[placement].gauge;
  const sim_host::AnyGaugeHeader* records = layout.placed[placement].records;
  return gauge[0] == '\0' && records != nullptr ? records->gaugeName : gauge;
}

// VC textures are left out, so a name found only among them gives -1.
int WindowNamed(const Layout& layout, const char* name) {
  const panel_file::Panel& panel = *layout.panel;
  for (int w = 0; w < panel.windowCount; ++w)
    if (!panel.windows[w].vcockpit && _stricmp(panel.windows[w].name, name) == 0) return w;
  return -1;
}

// Each name gets a space before it, as in " Window00 Window01", so the text can follow a colon
// directly.
void ShownWindows(const Layout& layout, char* text, size_t size) {
  TextBuilder list(text, size);
  const panel_file::Panel& panel = *layout.panel;
  for (int w = 0; w < panel.windowCount; ++w)
    if (!panel.windows[w].vcockpit) list.Format(" %s", panel.windows[w].name);
  if (text[0] == '\0') list.Append(" none");
  // A list that didn't fit has its last five bytes overwritten by four characters and the
  // terminator: with size 200 they start at 195.
  if (!list.Fitted() && size > 4) TextBuilder(text + size - 5, 5).Append(" ...");
}

// An open placement is preferred to a closed one, and the first of each kind is taken. open, when
// given, replaces the layout's served flags and is indexed by window. Gauge names must match in
// case, module names need not.
Found FindPlacement(const Layout& layout, const char* name, const bool* open, int* placement) {
  char module[panel_file::kNameSize], gauge[panel_file::kNameSize];
  scenario_file::SplitGaugeName(name, module, sizeof module, gauge, sizeof gauge);
  int found = -1, closed = -1;
  bool outline = false;
  for (int i = 0; i < layout.panel->placementCount; ++i) {
    const panel_file::Placement& p = layout.panel->placements[i];
    if (std::strcmp(GaugeNameOf(layout, i), gauge) != 0 || (module[0] != '\0' && _stricmp(p.module, module) != 0))
      continue;
    const Placed& placed = layout.placed[i];
    if (placed.gauge == nullptr) {
      outline = true;
      continue;
    }
    int seen = found >= 0 ? found : closed;
    // Two placements of one gauge share records and are no conflict; the same name in two modules
    // is, even if one is in a closed window. *placement isn't written on this return.
    if (seen >= 0 && layout.placed[seen].records != placed.records) return Found::Ambiguous;
    if (!(open != nullptr ? open[p.window] : layout.pictures[p.window].served)) {
      if (closed < 0) closed = i;
    } else if (found < 0) {
      found = i;
    }
  }
  *placement = found >= 0 ? found : closed;
  if (found >= 0) return Found::Placement;
  if (closed >= 0) return Found::Closed;
  return outline ? Found::OutlineOnly : Found::Absent;
}

void DrawPicture(const Layout& layout, int picture, raster::Surface* canvas) {
  DrawBackground(layout, picture, canvas);
  DrawGauges(layout, picture, canvas);
}

// False means nothing was drawn: an outline reaches the box, and outlines can't be cut to it, so
// drawing one would paint over pixels outside. The caller then has to draw the whole picture.
bool DrawPictureWithin(const Layout& layout, int picture, raster::Surface* canvas, const raster::Box& box) {
  const panel_file::Panel& panel = *layout.panel;
  for (int i = 0; i < panel.placementCount; ++i)
    if (panel.placements[i].window == picture && layout.placed[i].gauge == nullptr &&
        Reaches(panel.placements[i], layout.placed[i], &box))
      return false;
  DrawBackground(layout, picture, canvas, &box);
  DrawGauges(layout, picture, canvas, &box);
  return true;
}

bool WritePicturePng(const Layout& layout, int picture, uint32_t background, const char* path, char* why,
                     size_t whySize) {
  struct Drawn {
    const Layout* layout;
    int picture;
  } drawn{&layout, picture};
  // The lambda captures nothing, so that it can be passed as a plain function pointer; the layout
  // and picture reach it through context, which points at the local drawn.
  auto draw = [](const void* context, raster::Surface* canvas) {
    auto* d = static_cast<const Drawn*>(context);
    DrawPicture(*d->layout, d->picture, canvas);
  };
  const Picture& pic = layout.pictures[picture];
  return png::WriteDrawn(pic.width, pic.height, background, draw, &drawn, path, why, whySize);
}

// Keeps only letters, digits, '-', '_' and '.', so the result can serve in a file name. size must
// be at least 1 for the terminator.
void PictureName(const Layout& layout, int picture, char* name, size_t size) {
  const panel_file::Window& w = layout.panel->windows[picture];
  const char* from = w.vcockpit && w.texture[0] != '\0' ? w.texture : w.name;
  size_t n = 0;
  for (const char* p = from; *p != '\0' && n + 1 < size; ++p) {
    bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '-' ||
                 *p == '_' || *p == '.';
    if (plain) name[n++] = *p;  // "$VC01" -> "VC01"
  }
  name[n] = '\0';
  // A texture name with no such character, like "$$", leaves nothing, and the window's name is
  // used as it stands.
  if (n == 0) TextBuilder(name, size).Append(w.name);
}

int ChosenWindow(const Layout& layout, const scenario_file::Scenario& scenario, const char* scenarioPath) {
  const char* wanted;
  int line;
  int named = NamedWindow(layout, scenario, &wanted, &line);
  if (named >= 0) return named;
  // Shown windows start at Window00, so only a panel of VC textures alone
  // lacks it: the window then shows the first texture.
  if (line == 0) return 0;
  char shown[200];
  ShownWindows(layout, shown, sizeof shown);
  std::fprintf(stderr, "%s:%d: no window \"%s\" is shown on the panel (shown:%s)\n", scenarioPath, line, wanted, shown);
  return -1;
}

// Gives the placement under a picture pixel and the point in that gauge's grid. gaugeX and gaugeY
// are written only on a hit; outlines are no hit and don't block a gauge beneath them.
int PlacementAt(const Layout& layout, int picture, int x, int y, int* gaugeX, int* gaugeY) {
  for (int i = layout.panel->placementCount - 1; i >= 0; --i) {  // the last drawn is on top
    const panel_file::Placement& at = layout.panel->placements[i];
    const Placed& p = layout.placed[i];
    if (p.gauge == nullptr || at.window != picture) continue;
    // Past this test width and height are above 0, so the divisions below have a divisor. With a
    // gauge 200 wide and a grid of 100, offset 50 gives 25 and the last pixel, 199, gives 99,
    // still inside the grid.
    if (x < at.x || y < at.y || x >= at.x + p.width || y >= at.y + p.height) continue;
    *gaugeX = (x - at.x) * p.gridWidth / p.width;
    *gaugeY = (y - at.y) * p.gridHeight / p.height;
    return i;
  }
  return -1;
}

}  // namespace panel_host
