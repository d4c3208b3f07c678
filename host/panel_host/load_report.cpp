/*
 * Turns what loading a panel found into text, and decides whether the 2000/2002 simulator would
 * show each gauge line as written. Warnings are collected first through AddWarning, which keeps
 * them in a fixed-size list and counts those that no longer fit. PrintLoadReport then walks the
 * finished layout, windows with their gauge lines first and modules after, prints the kept
 * warnings and ends with the verdict it also returns. A placement whose gauge is null is an
 * outline throughout. When there will be no report, PrintLoadWarnings prints the same list alone.
 */
#include "host/panel_host/load_report.h"

#include <cstdarg>
#include <cstring>

#include "host/common/path_parts.h"
#include "host/common/text_builder.h"

namespace panel_host {

namespace {

using text_builder::TextBuilder;

// "FILE:LINE: warning: MESSAGE", and what 2000/2002 do instead below it.
void PrintWarning(FILE* out, const LoadWarning& w, const char* indent) {
  if (w.line > 0) std::fprintf(out, "%s%s:%d: warning: %s\n", indent, w.file, w.line, w.message);
  else std::fprintf(out, "%s%s: warning: %s\n", indent, w.file, w.message);
  // An empty text means the simulator does the same as the bench, and the second line is left out.
  if (w.simulator[0] != '\0') std::fprintf(out, "%s  2000/2002: %s\n", indent, w.simulator);
}

// Where a loaded module's file is: the panel folder, or a gauges folder
// (named in full when full).
void ModuleWhere(const Layout& layout, int module, const char* panelFolder, bool full, char* text, size_t size) {
  // The path is asked of the loaded library, so it names the file Windows really loaded and not
  // the one the panel line asked for.
  char path[MAX_PATH] = "";
  GetModuleFileNameA(static_cast<HMODULE>(layout.modules[module].library), path, sizeof path);
  char folder[MAX_PATH];
  TextBuilder(folder, sizeof folder).Append(path);
  // With no folder to cut to, the text is emptied, so that a bare file name is not compared with
  // the panel folder as if it were one.
  if (!path_parts::CutToFolder(folder)) folder[0] = '\0';
  bool inPanel = SameFile(folder, panelFolder);
  TextBuilder(text, size).Format("%s in the %s%s%s", path_parts::FileName(path),
                                 inPanel ? "panel folder" : "gauges folder", full ? " " : "", full ? folder : "");
}

// Prints one placement in two parts: the line as the panel file has it, then what was found for
// it. The first part ends in a colon and no newline, and one of the three branches below finishes
// it.
void PrintGaugeLine(FILE* out, const ReportInput& input, int i) {
  const Layout& layout = *input.layout;
  const panel_file::Placement& p = layout.panel->placements[i];
  const Placed& placed = layout.placed[i];
  char size[40] = "";
  // A width alone is shown as "wide". A height without a width shows nothing, since size then
  // stays empty.
  if (p.width > 0 && p.height > 0) TextBuilder(size, sizeof size).Format(", %d x %d", p.width, p.height);
  else if (p.width > 0) TextBuilder(size, sizeof size).Format(", %d wide", p.width);
  // A line naming its module alone is shown so, and the parameter as written.
  char parameter[panel_file::kParameterSize + 16] = "";
  // The 16 extra bytes leave room for the comma, the space and the two quotes around the longest
  // parameter.
  if (p.parameter[0] != '\0') TextBuilder(parameter, sizeof parameter).Format(", \"%s\"", p.parameter);
  // Key 0 prints as gauge00. The "!" appears only with a gauge name, so a line that names just its
  // module keeps that form.
  std::fprintf(out, "    line %d gauge%02d=%s%s%s at %d, %d%s%s: ", p.line, p.key, p.module, p.gauge[0] != '\0' ? "!" : "",
               p.gauge, p.x, p.y, size, parameter);
  // Tells the two reasons for an outline apart: the module was not found, or it was found but
  // lacks the gauge. Names are compared without regard to case.
  bool missing = false;
  for (int m = 0; m < layout.missingCount && !missing; ++m) missing = _stricmp(layout.missing[m], p.module) == 0;
  if (placed.gauge != nullptr) {
    char where[2 * MAX_PATH];
    ModuleWhere(layout, placed.module, input.panelFolder, false, where, sizeof where);
    std::fprintf(out, "%s, drawn %d x %d\n", where, placed.width, placed.height);
  } else if (missing) {
    std::fprintf(out, "no %s.gau: an outline\n", p.module);
  } else {
    std::fprintf(out, "its module has no gauge \"%s\": an outline\n", p.gauge);
  }
}

// Prints each window with the size of its picture, and under it the gauge lines that belong to it.
void PrintWindows(FILE* out, const ReportInput& input) {
  const Layout& layout = *input.layout;
  const panel_file::Panel& panel = *layout.panel;
  for (int w = 0; w < panel.windowCount; ++w) {
    const panel_file::Window& window = panel.windows[w];
    const Picture& picture = layout.pictures[w];
    // The order of the tests matters: a virtual-cockpit texture is described as one even if it is
    // also marked hidden, and opened is asked only of a window that starts closed.
    if (window.vcockpit)
      std::fprintf(out, "  [%s] a virtual-cockpit texture%s%s, %d x %d\n", window.name,
                   window.texture[0] != '\0' ? " " : "", window.texture, picture.width, picture.height);
    else if (!window.hidden)
      std::fprintf(out, "  [%s] open, %d x %d\n", window.name, picture.width, picture.height);
    else if (picture.opened)
      std::fprintf(out, "  [%s] starts closed (visible=0), opened by the scenario, %d x %d\n", window.name,
                   picture.width, picture.height);
    else
      std::fprintf(out,
                   "  [%s] starts closed (visible=0) and no scenario line opens it: its gauges are not served; the "
                   "simulator serves them once the user opens it (Shift and a number), %d x %d\n",
                   window.name, picture.width, picture.height);
    // Placements of all windows share one list, so it is scanned once for each window and keeps
    // the order of the list within a window.
    for (int i = 0; i < panel.placementCount; ++i)
      if (panel.placements[i].window == w) PrintGaugeLine(out, input, i);
  }
}

// What the panel's own arrangement does to a module: a gauge placed more
// than once is installed, served and removed once a placement, all on the
// module's one state.
void PrintModules(FILE* out, const ReportInput& input) {
  const Layout& layout = *input.layout;
  const panel_file::Panel& panel = *layout.panel;
  if (layout.moduleCount == 0) return;
  std::fprintf(out, "  modules:\n");
  for (int m = 0; m < layout.moduleCount; ++m) {
    int placements = 0;
    // Counts placements and not different gauges: one gauge placed three times adds three.
    for (int i = 0; i < panel.placementCount; ++i) placements += layout.placed[i].module == m ? 1 : 0;
    char where[2 * MAX_PATH];
    ModuleWhere(layout, m, input.panelFolder, true, where, sizeof where);
    std::fprintf(out, "    %s: %d placement%s\n", where, placements, placements == 1 ? "" : "s");
    for (int i = 0; i < panel.placementCount; ++i) {
      const Placed& placed = layout.placed[i];
      // Starts a group at the placement marked first, so that a gauge placed several times is
      // reported once and not again at its later placements.
      if (placed.module != m || !placed.first) continue;
      char lines[160];
      TextBuilder list(lines, sizeof lines);
      int count = 0;
      // Placements of one gauge are known by their shared records pointer. The count goes up for
      // each match, but only the first 12 line numbers are listed: 14 placements give count 14,
      // twelve numbers and ", ...". By the time the number is formatted the count includes it, so
      // the comma starts with the second.
      for (int j = i; j < panel.placementCount; ++j)
        if (layout.placed[j].records == placed.records && count++ < 12)
          list.Format("%s%d", count > 1 ? ", " : "", panel.placements[j].line);
      // A gauge placed once shares its state with no other placement of itself, so there is
      // nothing to tell.
      if (count < 2) continue;
      std::fprintf(out,
                   "      \"%s\" placed %d times (lines %s%s): the module's state is shared: each placement is "
                   "installed, served and removed in turn on that one state\n",
                   panel.placements[i].gauge, count, lines, count > 12 || !list.Fitted() ? ", ..." : "");
    }
  }
}

}  // namespace

void AddWarning(LoadWarnings* list, const char* file, int line, bool hidden, const char* simulator,
                const char* format, ...) {
  // Starts zeroed, so that simulator stays "" when the caller passes null. The warning is built in
  // full before its destination is chosen, and printed and kept ones read alike.
  LoadWarning w = {};
  w.line = line;
  w.hidden = hidden;
  TextBuilder(w.file, sizeof w.file).Append(file);
  TextBuilder message(w.message, sizeof w.message);
  va_list args;
  va_start(args, format);
  // FormatV uses up the argument list, which is why the second attempt below has to start it
  // again.
  bool whole = message.FormatV(format, args);
  va_end(args);
  if (!whole) {
    // Arrives whole or marked as cut, never cut silently.
    va_start(args, format);
    // The message holds 760 bytes. Formatting into 756 leaves at most 755 characters, and three
    // dots with the closing null then end at byte 759, inside the array.
    std::vsnprintf(w.message, sizeof w.message - 4, format, args);
    va_end(args);
    TextBuilder(w.message + std::strlen(w.message), 4).Append("...");
  }
  if (simulator != nullptr) TextBuilder(w.simulator, sizeof w.simulator).Append(simulator);
  if (list == nullptr) {
    PrintWarning(stderr, w, "");
    return;
  }
  // A full list keeps the earliest warnings. Later ones are counted, and the hiding ones counted
  // apart, so that the verdict stays right without their text.
  if (list->count == kMaxLoadWarnings) {
    list->dropped += 1;
    list->hiddenDropped += hidden ? 1 : 0;
    return;
  }
  list->items[list->count++] = w;
}

void PrintLoadWarnings(FILE* out, const LoadWarnings& warnings) {
  for (int i = 0; i < warnings.count; ++i) PrintWarning(out, warnings.items[i], "");
  if (warnings.dropped > 0) std::fprintf(out, "panel_host: %d more warnings not shown\n", warnings.dropped);
}

bool PrintLoadReport(FILE* out, const ReportInput& input) {
  const LoadWarnings& warnings = *input.warnings;
  std::fprintf(out, "load report: %s\n", input.panelPath);
  // The aircraft line is left out when there is no choice to show: a null pointer, an empty cfg
  // path or a negative index.
  if (input.aircraft != nullptr && input.aircraft->cfgPath[0] != '\0' && input.aircraft->chosen >= 0) {
    std::fputs("  ", out);
    PrintAircraftChoice(out, *input.aircraft);
  }
  PrintWindows(out, input);
  PrintModules(out, input);
  // The gauge lines drawn as outlines, then what the other hiding warnings name.
  char outlines[200], named[200];
  // These lists may be cut at 200 bytes. The counts are kept apart from them, so a cut list
  // changes neither the totals nor the verdict.
  TextBuilder outlineList(outlines, sizeof outlines), namedList(named, sizeof named);
  const panel_file::Panel& panel = *input.layout->panel;
  int outlineCount = 0, namedCount = 0;
  for (int i = 0; i < panel.placementCount; ++i)
    if (input.layout->placed[i].gauge == nullptr)
      outlineList.Format("%s%d", outlineCount++ > 0 ? ", " : "", panel.placements[i].line);
  for (int i = 0; i < warnings.count; ++i) {
    const LoadWarning& w = warnings.items[i];
    PrintWarning(out, w, "  ");
    if (!w.hidden) continue;
    bool outline = false;
    for (int j = 0; j < panel.placementCount && !outline; ++j)
      outline = input.layout->placed[j].gauge == nullptr && panel.placements[j].line == w.line &&
                std::strcmp(w.file, input.panelPath) == 0;
    if (outline) continue;
    if (w.line > 0) namedList.Format("%s%s:%d", namedCount++ > 0 ? ", " : "", path_parts::FileName(w.file), w.line);
    else namedList.Format("%s%s", namedCount++ > 0 ? ", " : "", path_parts::FileName(w.file));
  }
  if (warnings.dropped > 0)
    std::fprintf(out, "  panel_host: %d more warnings not shown%s\n", warnings.dropped,
                 warnings.hiddenDropped > 0 ? ", some of gauge lines not shown" : "");
  // Only whether this sum is zero matters, as it is never printed. Hiding warnings that were
  // dropped count too, so a full list cannot turn the verdict to true.
  int hidden = outlineCount + namedCount + warnings.hiddenDropped;
  if (hidden == 0) {
    std::fprintf(out, "  2000/2002: every gauge line is shown as written\n");
    return true;
  }
  std::fprintf(out, "  2000/2002: not every gauge line is shown as written:");
  if (outlineCount > 0)
    std::fprintf(out, " %d line%s whose module or gauge is not there (line%s %s%s)%s", outlineCount,
                 outlineCount == 1 ? "" : "s", outlineCount == 1 ? "" : "s", outlines,
                 outlineList.Fitted() ? "" : ", ...", namedCount > 0 ? ";" : "");
  if (namedCount > 0)
    std::fprintf(out, " lines read past or never opened, as said above at %s%s", named,
                 namedList.Fitted() ? "" : ", ...");
  std::fprintf(out, "\n");
  return false;
}

}  // namespace panel_host
