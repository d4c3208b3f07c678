// A panel laid out: the modules its file names, loaded through the one
// loader from the gauges folders, every placed gauge found in them, each
// window's background, and where each gauge is drawn. All of it before any
// module is initialised. Gauges of modules that are not there, or that
// their module lacks, are drawn as labelled outlines.
#pragma once

#include <windows.h>

#include "host/panel_files/panel_file.h"
#include "host/panel_files/scenario_file.h"
#include "host/panel_host/load_warnings.h"
#include "host/pictures/raster.h"
#include "host/simulator/module_loader.h"

namespace panel_host {

inline constexpr int kMaxModules = 64;  // real panels draw on dozens of modules
inline constexpr int kMaxGaugeFolders = 8;
inline constexpr int kDefaultScreenWidth = 1024;
inline constexpr int kOutlineSide = 32;  // an outline whose line gives no size

// One gaugeNN line: a gauge of its own, installed, served and removed on its
// own, as the simulator does. Its callbacks get its own copy of the gauge's
// header, as the host keeps one per placement; the module's state is still
// one for all its placements.
struct Placed {
  int module;                        // index into Layout::modules; -1: drawn as an outline
  sim_host::AnyGaugeHeader* records;  // the module's own header; null for an outline
  sim_host::AnyGaugeHeader* gauge;    // &header, what the host hands the gauge; null for an outline
  sim_host::AnyGaugeHeader header;
  bool first;                     // the gauge's first placement: its lamp column, its warnings
  int width, height;              // as drawn
  int gridWidth, gridHeight;      // background bitmap: the gauge's own pixels
};

// A window or a virtual-cockpit texture: a picture of its own.
struct Picture {
  int width, height;
  raster::Surface background;  // at the picture's size; null pixels: a flat colour
  bool served;                 // open now: its gauges are served in every panel cycle
  bool opened;                 // starts closed, and a scenario's window line opens it (the load report)
};

// Where the 2000/2002 simulator parts from the bench over a module's folder,
// one a module, said before anything runs: printed, and kept for the load
// report.
enum class FolderNote {
  OnlyInPanelFolder,  // loaded from there, as 2004 does; 2000/2002 look in Gauges only
  InBothFolders,      // the gauges folder's copy runs; 2004 would run the panel folder's
};
struct ModuleNote {
  FolderNote kind;
  int line;  // the panel file's line that first names the module
  char module[panel_file::kNameSize];
  char text[2 * MAX_PATH + 240];  // as printed after "FILE:LINE: warning: "
};

struct Layout {
  const panel_file::Panel* panel;
  const char* panelPath;  // for messages
  LoadWarnings* warnings;  // null: printed at once
  char moduleNames[kMaxModules][panel_file::kNameSize];
  sim_host::LoadedModule modules[kMaxModules];
  int moduleCount;
  char missing[kMaxModules][panel_file::kNameSize];  // modules found nowhere, warned of once
  int missingCount;
  ModuleNote notes[kMaxModules];
  int noteCount;
  Placed placed[panel_file::kMaxPlacements];
  Picture pictures[panel_file::kMaxPictures];  // as Panel::windows
};

struct Sources {
  const char* panelPath;    // the panel.cfg read, for messages
  const char* panelFolder;  // where backgrounds and then modules are looked up (no case)
  const char* const* gaugeFolders;
  int gaugeFolderCount;
  const char* modulePath;   // instead of the folders, for a panel of one module
  int screenWidth;          // which file_NNNN= background; 0: kDefaultScreenWidth
  const scenario_file::Scenario* scenario;  // its window lines, for the load report; may be null
  LoadWarnings* warnings;  // where the warnings go, for the load report; null: printed at once
};

// Loads Module.gau for each module the panel names, from the first gauges
// folder that has it, else the panel folder, without regard to case; finds
// every placed gauge, reads the backgrounds and lays the panel out. Missing
// modules and gauges and a missing background are one warning each, and so
// is a module whose gauges are placed more than once; any other fault is
// false with the panel file's line.
bool LoadLayout(const panel_file::Panel& panel, const Sources& sources, Layout* layout);
// Unloads the modules and frees the backgrounds.
void CloseLayout(Layout* layout);

// The layout's index of the module of that name (no case), or -1.
int ModuleNamed(const Layout& layout, const char* name);
// The same file or folder by two paths: another separator, case, or a
// relative path (a panel folder also given as a gauges folder).
bool SameFile(const char* a, const char* b);

// Placing one gauge line, the one way: at the first load, after a reload of
// its module and (its size) after an edit of the line.
enum class Placing { Gauge, NoGauge, TooLarge };
// Placement i anew from module m (-1: no module): its gauge found there,
// its own copy of the header (the record's words, the host's after them
// zero), its size and click grid (SizeGauge). NoGauge: the module lacks
// it, or there is none: an outline. TooLarge: as SizeGauge.
Placing PlaceGauge(Layout* layout, int placement, int module);
// Where placement i is drawn and clicked, from its line: the gauge's
// defaultWidth unless the line gives a width, the height by the gauge's
// aspect unless given; clicks arrive in the background bitmap's pixels, as
// the mouse areas are laid out. An outline keeps the line's size, or
// kOutlineSide. False when that is more than raster::kMaxGaugeSide a side
// (the size is then set all the same).
bool SizeGauge(Layout* layout, int placement);

// What the session does around each call of a placement's gauge: its echo
// and its trace. Either may be null.
struct PlacementHook {
  void* context;
  void (*before)(void* context, const Placed& placed);
  void (*after)(void* context, const Placed& placed);
};
// Every placement, in panel order (the windows in file order, each one's
// gauges by number), also those of closed windows: pre-install and
// post-install once each.
void InstallPlacements(const Layout& layout, const PlacementHook& hook);
// One panel cycle's service of every placement in an open window, in panel order.
void ServePlacements(const Layout& layout, const PlacementHook& hook);
// Every placement, in panel order: pre-kill.
void RemovePlacements(const Layout& layout, const PlacementHook& hook);

// The gauge a line places: the one it names, or, for a line naming only
// its module, the module's first (as the host did); null when there is none.
sim_host::AnyGaugeHeader* GaugeOfLine(const sim_host::Module& module, const panel_file::Placement& p);
// The placement's gauge name: its line's, or, for a line naming only its
// module, the module's first gauge's.
const char* GaugeNameOf(const Layout& layout, int placement);

// The placement a scenario names: "Gauge" (unique on the panel) or
// "Module!Gauge"; of a gauge placed more than once, the first in an open
// window. open: which pictures are open at the step (null: as now).
enum class Found { Placement, Absent, Ambiguous, OutlineOnly, Closed };
Found FindPlacement(const Layout& layout, const char* name, const bool* open, int* placement);

// The window (not a VC texture) of that section name, without regard to
// case; -1 when the panel shows none so named.
int WindowNamed(const Layout& layout, const char* name);
// " Window00 Window01 ..." (or " none"), the windows shown, for a message.
void ShownWindows(const Layout& layout, char* text, size_t size);

// One window or VC texture at its own size, as drawn now (the values of the
// last cycle).
void DrawPicture(const Layout& layout, int picture, raster::Surface* canvas);
// Only the pixels of box drawn again on a canvas that holds the picture, as
// DrawPicture draws them; false (nothing drawn) when an outline of a missing
// gauge reaches into it.
bool DrawPictureWithin(const Layout& layout, int picture, raster::Surface* canvas, const raster::Box& box);
// The picture as drawn now, on a canvas of the background colour, written
// as PNG to path (png::WriteDrawn: the one way a snapshot becomes a file);
// false with why in words.
bool WritePicturePng(const Layout& layout, int picture, uint32_t background, const char* path, char* why,
                     size_t whySize);
// What a picture's file is called: the window's section, or the VC's texture
// as a plain file name.
void PictureName(const Layout& layout, int picture, char* name, size_t size);
// The window a panel window shows: the scenario's last "window NAME" line,
// else Window00 (a panel of VC textures alone: the first). -1 (reported with
// the line) when the scenario names a window that is not shown.
int ChosenWindow(const Layout& layout, const scenario_file::Scenario& scenario, const char* scenarioPath);
// The top-most gauge under pixel (x, y) of a picture, with the point in the
// gauge's own pixels; -1 when none.
int PlacementAt(const Layout& layout, int picture, int x, int y, int* gaugeX, int* gaugeY);

}  // namespace panel_host
