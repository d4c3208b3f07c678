// The bench never hides a failure: panel_host.exe runs in a child process on
// small panels of the faulting fixture (Faulty.gau: variable 951 names the
// routine that writes to address 0, 952 the cycle), and each failure must
// end it with its own status and words.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/guard_fixture/faulty_ids.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// PANEL_HOST, GAUGES (the built modules) and SCRATCH (this test's folder):
// paths set by the build.
const std::string kScratch = SCRATCH;

// What one run of the child leaves behind. A status of ~0u means the child never ran, and out then
// holds the reason; the tests expect statuses from 0 to 3, so such a run fails their first check
// and prints that reason.
struct Outcome {
  DWORD status;
  std::string out;
  std::string err;
};

// Binary mode keeps each "\n" a single byte, so the child reads the text just as the case spells
// it. ASSERT_NE returns from this function only, which is why it must be void: the test is marked
// failed but its caller goes on.
void Write(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

// A missing file reads as the words "(no file)", not as an empty text, so a test can tell a trace
// never made from one left empty. InputThatCannotRunStopsItWith2AndSaysWhy compares with these
// very words.
std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "(no file)";
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

// The TRUE in the attributes marks the handle as inheritable; without it the child could not write
// through it. CREATE_ALWAYS empties an older file. The caller closes the handle.
HANDLE Inheritable(const std::string& path) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
}

// A folder of the case's own, emptied of what an earlier run left.
std::string Folder(const std::string& name) {
  std::string folder = kScratch + "\\" + name;
  // CreateDirectoryA makes one level at a time, so the scratch folder comes first. A folder that
  // already exists makes the call fail, which is the usual case on a second run and is ignored.
  CreateDirectoryA(kScratch.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  // A trace.csv from an earlier run would pass for this run's, and the checks that no trace was
  // made would fail. DeleteFileA on a file that is not there just fails, which does no harm here.
  for (const char* file : {"trace.csv", "out.txt", "err.txt", "shot.png"}) DeleteFileA((folder + "\\" + file).c_str());
  return folder;
}

// panel_host.exe ARGUMENTS, its standard output and error kept apart.
Outcome RunPanelHost(const std::string& folder, const std::string& arguments) {
  std::string outPath = folder + "\\out.txt", errPath = folder + "\\err.txt";
  HANDLE out = Inheritable(outPath), err = Inheritable(errPath);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) return {~0u, "cannot make " + outPath, ""};
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // Without this flag Windows ignores the three handles set below, and the child's words would not
  // reach the files.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  // The quotes keep a path with spaces in one piece: CreateProcessA gets no separate program name
  // and takes the first word of this line for it. The string is not const because the call wants a
  // writable buffer.
  std::string command = std::string("\"") + PANEL_HOST + "\" " + arguments;
  PROCESS_INFORMATION process = {};
  BOOL started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // Closed before the result is looked at, so that both the failed start and the normal path
  // release them. A started child holds inherited copies of its own.
  CloseHandle(out);
  CloseHandle(err);
  if (!started) return {~0u, "cannot start " + command, ""};
  // The two files are read only after the child has ended, when all it wrote is in them. The wait
  // has no time limit.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return {status, ReadAll(outPath), ReadAll(errPath)};
}

// The bench on PANEL and SCENARIO (texts), written into the case's folder.
Outcome RunBench(const std::string& name, const std::string& panel, const std::string& scenario,
                 const std::string& more = "") {
  // Folder has to come first: it makes the place the two files are written to and clears the old
  // outputs. MORE goes at the end of the command line, after --out, so a case can give an option a
  // second time.
  std::string folder = Folder(name);
  Write(folder + "\\panel.cfg", panel);
  Write(folder + "\\scenario.txt", scenario);
  return RunPanelHost(folder, "--panel \"" + folder + "\\panel.cfg\" --gauges \"" GAUGES "\" --scenario \"" + folder +
                         "\\scenario.txt\" --out \"" + folder + "\" " + more);
}

const char kFaultyPanel[] = "[Window Titles]\nWindow00=Test\n[Window00]\ngauge00=Faulty!Faulter, 0, 0\n";

// The first column of every row of the trace, the header's left out.
std::vector<std::string> RowLabels(const std::string& trace) {
  std::vector<std::string> labels;
  // AT stands on the line break before the next row, so the first one found skips the header. For
  // "cycle,x\ninstall,\n1,\n" the labels are "install" and "1"; the last line break has nothing
  // after it and ends the loop. A text without a line break, such as "(no file)", gives no labels.
  size_t at = trace.find('\n');
  while (at != std::string::npos && at + 1 < trace.size()) {
    size_t start = at + 1;
    // Cutting at the comma relies on WriteRow, which puts one straight after the label, even in a
    // row with nothing else to show.
    labels.push_back(trace.substr(start, trace.find(',', start) - start));
    at = trace.find('\n', start);
  }
  return labels;
}

TEST(BenchFailure, AFaultInModuleCodeEndsTheRunWith3AndTheTraceSoFar) {
  struct Case {
    const char* name;
    std::string steps;  // after "trace shown Faulter"
    const char* where;  // what the line says between the module and the fault
    std::vector<std::string> rows;
  };
  auto fault = [](int routine, int cycle) {
    return "set " + std::to_string(kFaultRoutineVariable) + " " + std::to_string(routine) + "\nset " +
           std::to_string(kFaultCycleVariable) + " " + std::to_string(cycle) + "\n";
  };
  const Case cases[] = {
      {"pre_update", fault(kFaultPreUpdate, 2) + "cycles 3\n", "gauge \"Faulter\", pre-update (service 6), cycle 2",
       {"install", "1", "fault"}},
      {"value", fault(kFaultValueCallback, 3) + "cycles 5\n", "gauge \"Faulter\", value callback of layer 2, cycle 3",
       {"install", "1", "2", "fault"}},
      {"click", fault(kFaultMouseCallback, 1) + "cycles 1\nclick Faulter 5 5\ncycles 1\n",
       "gauge \"Faulter\", mouse callback, cycle 1", {"install", "1", "fault"}},
      {"install", "cycles 1\n" + fault(kFaultPreInstall, 0) + "service Faulter 2\ncycles 1\n",
       "gauge \"Faulter\", pre-install (service 2), cycle 1", {"install", "1", "fault"}},
      {"kill", fault(kFaultPreKill, 0) + "cycles 2\n", "gauge \"Faulter\", pre-kill (service 12), cycle 2",
       {"install", "1", "2", "fault"}},
      // A reload removes its own module's gauges first.
      {"kill_at_reload", fault(kFaultPreKill, 0) + "cycles 1\nreload Faulty\ncycles 1\n",
       "gauge \"Faulter\", pre-kill (service 12), cycle 1", {"install", "1", "fault"}},
      {"deinit", fault(kFaultModuleDeinit, 0) + "cycles 1\n", "moduleDeinit, cycle 1", {"install", "1", "fault"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunBench(std::string("fault_") + c.name, kFaultyPanel, "trace shown Faulter\n" + c.steps);
    EXPECT_EQ(outcome.status, 3u) << outcome.out << outcome.err;
    std::string line = std::string("module fault: Faulty.gau, ") + c.where +
                       ": access violation writing address 0x00000000 (exception 0xC0000005 at 0x";
    EXPECT_NE(outcome.err.find(line), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("the trace so far, up to the fault"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out.find("cycles, "), std::string::npos) << "no summary after a fault:\n" << outcome.out;
    std::string trace = ReadAll(kScratch + "\\fault_" + c.name + "\\trace.csv");
    EXPECT_EQ(trace.rfind("cycle,variables read,shown,", 0), 0u) << trace;
    EXPECT_EQ(RowLabels(trace), c.rows) << trace;
  }
}

// A routine that never returns is a fault once the time limit has passed:
// the same line, the routine and cycle, and where its code was.
TEST(BenchFailure, AModuleCallPastTheTimeLimitEndsTheRunWith3) {
  std::string steps = "trace shown Faulter\nset " + std::to_string(kFaultRoutineVariable) + " " +
                      std::to_string(kFaultHang) + "\nset " + std::to_string(kFaultCycleVariable) + " 2\ncycles 5\n";
  Outcome outcome = RunBench("hang", kFaultyPanel, steps, "--call-limit 1");
  EXPECT_EQ(outcome.status, 3u) << outcome.out << outcome.err;
  EXPECT_NE(outcome.err.find("module hang: Faulty.gau, gauge \"Faulter\", pre-update (service 6), cycle 2: has not "
                             "returned after 1 s (at 0x"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("the trace so far, up to the fault in cycle 2"), std::string::npos) << outcome.err;
  std::string trace = ReadAll(kScratch + "\\hang\\trace.csv");
  EXPECT_EQ(RowLabels(trace), (std::vector<std::string>{"install", "1", "fault"})) << trace;

  Outcome bad = RunBench("hang_option", kFaultyPanel, "cycles 1\n", "--call-limit forever");
  EXPECT_EQ(bad.status, 2u) << bad.err;
  EXPECT_NE(bad.err.find("--call-limit needs whole seconds from 0 to 86400"), std::string::npos) << bad.err;
}

// What the panel names may be missing, gone or junk: the run goes on with
// outlines, or stops with words naming the module, never with a fault.
TEST(BenchFailure, ModulesMissingGoneOrJunkAreOutlinesOrWordsNeverAFault) {
  // None of the panel's modules found: every gauge an outline, a snapshot of them.
  const std::string empty = Folder("no_modules_empty");
  for (const std::string& gauges : {empty, kScratch + "\\no_such_folder", std::string("NUL")}) {
    SCOPED_TRACE(gauges);
    std::string folder = Folder("no_modules");
    Write(folder + "\\panel.cfg", kFaultyPanel);
    Write(folder + "\\scenario.txt", "cycles 2\nsnapshot shot\n");
    Outcome outcome = RunPanelHost(folder, "--panel \"" + folder + "\\panel.cfg\" --gauges \"" + gauges +
                                               "\" --scenario \"" + folder + "\\scenario.txt\" --out \"" + folder + "\"");
    EXPECT_EQ(outcome.status, 0u) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find("Faulty"), std::string::npos) << outcome.err;  // the module's warning
    EXPECT_NE(outcome.out.find("2 cycles"), std::string::npos) << outcome.out;
    EXPECT_NE(ReadAll(folder + "\\shot.png"), "(no file)");
  }

  // A module whose file is gone when it is reloaded: the reload says why,
  // its gauge is an outline, and the run and its removal go on. The copy is
  // the gauges folder, so that the build's own module stays where it is.
  {
    // A gauges folder of its own: the module moves its own file, and a gauges
    // folder's module runs before the panel folder's.
    std::string folder = Folder("reload_gone"), gauges = folder + "\\gauges";
    CreateDirectoryA(gauges.c_str(), nullptr);
    DeleteFileA((gauges + "\\Faulty.gau.gone").c_str());
    ASSERT_TRUE(CopyFileA(GAUGES "\\Faulty.gau", (gauges + "\\Faulty.gau").c_str(), FALSE));
    std::string steps = "trace shown Faulter\nset " + std::to_string(kFaultRoutineVariable) + " " +
                        std::to_string(kFaultMoveAway) + "\nset " + std::to_string(kFaultCycleVariable) +
                        " 1\ncycles 2\nreload Faulty\ncycles 2\nsnapshot shot\n";
    Write(folder + "\\panel.cfg", kFaultyPanel);
    Write(folder + "\\scenario.txt", steps);
    Outcome outcome = RunPanelHost(folder, "--panel \"" + folder + "\\panel.cfg\" --gauges \"" + gauges +
                                               "\" --scenario \"" + folder + "\\scenario.txt\" --out \"" + folder + "\"");
    EXPECT_EQ(outcome.status, 0u) << outcome.out << outcome.err;
    EXPECT_EQ(GetFileAttributesA(GAUGES "\\Faulty.gau.gone"), INVALID_FILE_ATTRIBUTES) << "the shared module was moved";
    EXPECT_NE(outcome.err.find("scenario.txt:5: reload Faulty: cannot load "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Faulty.gau: not found"), std::string::npos) << outcome.err;
    std::string trace = ReadAll(folder + "\\trace.csv");
    EXPECT_EQ(RowLabels(trace), (std::vector<std::string>{"install", "1", "2", "reload", "3", "4", "remove"}))
        << trace;
    DeleteFileA((gauges + "\\Faulty.gau.gone").c_str());
    DeleteFileA((gauges + "\\Faulty.gau").c_str());
    RemoveDirectoryA(gauges.c_str());
  }

  // Junk in the Linkage record: refused at load with the module's name,
  // before the bench reads through it.
  {
    std::string folder = Folder("junk_linkage");
    Write(folder + "\\panel.cfg", "[Window Titles]\nWindow00=Test\n[Window00]\ngauge00=Junk!Anything, 0, 0\n");
    Outcome outcome = RunPanelHost(folder, "--panel \"" + folder + "\\panel.cfg\" --gauges \"" GAUGES "\"");
    EXPECT_EQ(outcome.status, 2u) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find("Junk.gau: gauge 1 of its list (its header at 0x12345678) lies outside the module"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.err.find("fault"), std::string::npos) << outcome.err;
  }
}

// No file the run reads is one of its outputs, by whatever name it is
// reached: the run is refused before it starts and the file is as it was.
TEST(BenchFailure, TheRunsInputsAreNeverItsOutputs) {
  struct Case {
    const char* name;
    std::string scenario;
    std::string options;  // FOLDER stands for the case's folder
    const char* words;    // on standard error
    const char* kept;     // the input that must be as it was, in the folder
  };
  const std::string kServer = "--server --desktop";  // a dump is the server's
  const Case cases[] = {
      {"dump_panel", "dump panel.cfg\n", kServer, "scenario.txt:1: panel.cfg is the panel file this run reads (", "panel.cfg"},
      {"dump_panel_case", "dump PANEL.CFG.\n", kServer, "scenario.txt:1: PANEL.CFG. is the panel file this run reads (",
       "panel.cfg"},
      {"dump_scenario", "dump scenario.txt\n", kServer, "scenario.txt:1: scenario.txt is the scenario this run reads (",
       "scenario.txt"},
      {"dump_module", "dump Faulty.gau\n", kServer, "scenario.txt:1: Faulty.gau is a module this run reads (", "Faulty.gau"},
      // The scenario replayed from the output folder it was recorded in.
      {"scenario_is_trace", "cycles 1\n", "--scenario \"FOLDER\\trace.csv\"",
       "panel_host: --out FOLDER: trace.csv is the scenario this run reads (FOLDER\\trace.csv): the run would write "
       "over it; choose another --out or name",
       "trace.csv"},
      {"seed_is_log", "cycles 1\n", "--server --desktop --seed \"FOLDER\\offsets.log\"",
       "offsets.log is the seed file this run reads (", "offsets.log"},
  };
  auto fill = [](std::string text, const std::string& folder) {
    for (size_t at; (at = text.find("FOLDER")) != std::string::npos;) text.replace(at, 6, folder);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = Folder(std::string("input_") + c.name);
    Write(folder + "\\panel.cfg", kFaultyPanel);
    Write(folder + "\\scenario.txt", c.scenario);
    Write(folder + "\\trace.csv", c.scenario);
    Write(folder + "\\offsets.log", "0x0B7C 4 8388608\n");
    ASSERT_TRUE(CopyFileA(GAUGES "\\Faulty.gau", (folder + "\\Faulty.gau").c_str(), FALSE));
    std::string before = ReadAll(folder + "\\" + c.kept);
    std::string options = fill(c.options, folder);
    if (options.find("--scenario") == std::string::npos) options += " --scenario \"" + folder + "\\scenario.txt\"";
    // The folder is its own gauges folder, so that its Faulty.gau is the one the run reads.
    Outcome outcome = RunPanelHost(folder, "--panel \"" + folder + "\\panel.cfg\" --gauges \"" + folder + "\" --out \"" +
                                               folder + "\" " + options);
    EXPECT_EQ(outcome.status, 2u) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find(fill(c.words, folder)), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out.find("install"), std::string::npos) << outcome.out;
    EXPECT_EQ(ReadAll(folder + "\\" + c.kept), before);
    DeleteFileA((folder + "\\Faulty.gau").c_str());
  }
}

// A click must hit a mouse area and a click-miss must not; either one gone wrong ends the run with
// status 1. These messages are part of the report and so are looked for on standard output.
TEST(BenchFailure, AClickThatMeetsNoMouseAreaFailsTheScenarioUnlessAMissIsThePoint) {
  struct Case {
    const char* name;
    const char* steps;
    DWORD status;
    std::vector<std::string> lines;  // in the output, each
    const char* panel = kFaultyPanel;
  };
  // Faulter's area is 20 x 20 from (0, 0), so 0 to 19 are inside and 20 is already out. In
  // "misses" the click at 20 and the click-miss at (19, 19) fail, while the click-miss at 25 and
  // the variable hold: 2 held, 2 failed, which also shows that the steps go on after a failure. In
  // "held" only the click-miss is counted; a click that hits adds nothing, hence 1 held.
  const Case cases[] = {
      {"misses",
       "cycles 1\nclick Faulter 20 5\nclick-miss Faulter 25 0\nclick-miss Faulter 19 19\nexpect variable 951 0\n", 1,
       {"scenario.txt:2: click \"Faulter\" (20, 5) meets no mouse area; the mouse areas of \"Faulter\": (0, 0) 20 x 20",
        "scenario.txt:4: click-miss \"Faulter\" (19, 19) meets a mouse area; the mouse areas of \"Faulter\": (0, 0) 20 x "
        "20",
        "expectations: 2 held, 2 failed"}},
      {"held", "cycles 1\nclick Faulter 0 0\nclick-miss Faulter -1 0\n", 0, {"expectations: 1 held, 0 failed"}},
      // Every area of a gauge that has two.
      {"two_areas", "cycles 1\nclick Clock 100 3\n", 1,
       {"scenario.txt:2: click \"Clock\" (100, 3) meets no mouse area; the mouse areas of \"Clock\": (188, 126) 31 x 31, "
        "(0, 126) 31 x 31"},
       "[Window Titles]\nWindow00=Test\n[Window00]\ngauge00=Karvo_Clock!Clock, 0, 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunBench(std::string("click_") + c.name, c.panel, c.steps);
    EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
    for (const std::string& line : c.lines) EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out;
  }
}

// The module is named directly and the steps come as options, with no panel or scenario file.
// Statuses and words must match those of a scenario; only the file and line in front are not asked
// for.
TEST(BenchFailure, OneModuleFromTheCommandLineFailsAsTheBenchDoes) {
  struct Case {
    const char* name;
    const char* steps;
    DWORD status;
    const char* words;  // in the output
  };
  const Case cases[] = {
      {"missed", "--cycles 1 --click Faulter 30 30", 1,
       "click \"Faulter\" (30, 30) meets no mouse area; the mouse areas of \"Faulter\": (0, 0) 20 x 20"},
      {"expected", "--cycles 1 --expect variable 951 1", 1, "expectations: 0 held, 1 failed"},
      {"held", "--cycles 1 --click-miss Faulter 30 30 --click Faulter 1 1", 0, "expectations: 1 held, 0 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No --out is given: the folder here serves for the child's two redirected streams.
    Outcome outcome = RunPanelHost(Folder(std::string("line_") + c.name), "\"" GAUGES "\\Faulty.gau\" " +
                                                                         std::string(c.steps));
    EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find(c.words), std::string::npos) << outcome.out;
  }
}

TEST(BenchFailure, InputThatCannotRunStopsItWith2AndSaysWhy) {
  struct Case {
    const char* name;
    std::string scenario;
    const char* words;  // on standard error
    std::string panel = kFaultyPanel;
    std::string more = "";  // options
    bool ran = false;       // the steps started before the fault was met
  };
  std::string traced;  // a column more than the trace has room for
  for (int i = 0; i <= 80; ++i) traced += "trace c" + std::to_string(i) + " Faulter\n";
  std::string rules;  // an on-event rule more than the session keeps
  for (int i = 0; i <= 16; ++i) rules += "on-event " + std::to_string(66000 + i) + " set 900 1\n";
  const std::string server = "--server --desktop";
  const std::string textures = std::string(kFaultyPanel) +
                               "[Vcockpit01]\ntexture=$VC01\npixel_size=32,32\ngauge00=Faulty!Faulter, 0, 0\n"
                               "[Vcockpit02]\ntexture=VC01\npixel_size=32,32\ngauge00=Faulty!Faulter, 0, 0\n";
  const Case cases[] = {
      // A gauge that reaches below what a picture may hold.
      {"tall", "cycles 1\nsnapshot shot\n",
       "scenario.txt:2: snapshot failed: the picture would be 30 x 17000 pixels, more than 16384 a side",
       "[Window Titles]\nWindow00=Test\n[Window00]\ngauge00=Faulty!Faulter, 0, 16000, 30, 1000\n", "", true},
      // Every file the run writes: a plain name of its own in the output folder.
      {"device", "cycles 1\nsnapshot COM1\n", "scenario.txt:2: COM1.png is a device name on Windows"},
      {"device_extension", "snapshot aux.x\n", "scenario.txt:1: aux.x.png is a device name on Windows"},
      {"device_printer", "cycles 1\nsnapshot prn\n", "scenario.txt:2: prn.png is a device name on Windows"},
      // A seed value is read as written or refused, never guessed.
      {"seed_signed_hex", "seed 0x100 4 0x-10\n", "scenario.txt:1: value does not fit the size: 0x-10", kFaultyPanel,
       server},
      {"device_dump", "dump nul\n", "scenario.txt:1: nul is a device name on Windows", kFaultyPanel, server},
      {"own_trace", "dump trace.csv\n", "scenario.txt:1: trace.csv is already an output of this run (trace.csv)",
       kFaultyPanel, server},
      {"own_log", "dump offsets.log.\n",
       "scenario.txt:1: offsets.log. is already an output of this run (offsets.log)", kFaultyPanel, server},
      {"plot_and_snapshot", "trace shown Faulter\nplot s 0 1 shown\ncycles 1\nsnapshot S\n",
       "scenario.txt:4: S.png is already an output of this run (line 2: s.png)"},
      {"textures", "snapshot s\n", "scenario.txt:1: s_VC01.png is already an output of this run (line 1: s_VC01.png)",
       textures},
      {"snapshot_twice", "snapshot s\ncycles 1\nsnapshot s\n",
       "scenario.txt:3: s.png is already an output of this run (line 1: s.png)"},
      // The run's limits, for the whole run, before it starts where they can be.
      {"cycles", "cycles 600000\ncycles 400000\ncycles 1\n",
       "scenario.txt:3: the steps' cycles come to 1000001 by this line, more than the run's limit of 1000000 cycles "
       "(--max-cycles N raises it)"},
      // A limit's value: a whole number in its range, or the run does not start.
      {"limit_zero", "cycles 1\n", "--max-log-mb needs a whole number from 1 to 1048576: 0", kFaultyPanel,
       "--max-log-mb 0"},
      {"limit_word", "cycles 1\n", "--max-cycles needs a whole number from 1 to ", kFaultyPanel, "--max-cycles 5x"},
      {"limit_past_its_top", "cycles 1\n", "--call-limit needs whole seconds from 0 to 86400: 86401", kFaultyPanel,
       "--call-limit 86401"},
      {"progress_past_its_top", "cycles 1\n", "--progress needs whole seconds from 0 to 3600: 3601", kFaultyPanel,
       "--progress 3601"},
      {"cycles_option", "cycles 3\ncycles 3\n",
       "scenario.txt:2: the steps' cycles come to 6 by this line, more than the run's limit of 5 cycles", kFaultyPanel,
       "--max-cycles 5"},
      {"trace_size", "cycles 100000\n",
       "scenario.txt:1: the trace has grown past 1 MB, the run's limit (--max-trace-mb N raises it): stopped after "
       "cycle ",
       kFaultyPanel, "--max-trace-mb 1", true},
      // The APU with its main switch on exchanges every cycle.
      {"server_log_size", "click MainSwitch 5 5\ncycles 100000\n",
       "scenario.txt:2: the server's log has grown past 1 MB, the run's limit (--max-log-mb N raises it): stopped "
       "after cycle ",
       "[Window Titles]\nWindow00=Test\n[Window00]\ngauge00=ZK8_N1_APU!RI, 0, 0\ngauge01=ZK8_N1_APU!MainSwitch, 200, 0\n",
       "--max-log-mb 1 " + server, true},
      {"on_event_rules", rules, "scenario.txt:17: more than 16 on-event rules"},
      {"trace_columns", traced,
       "scenario.txt:81: more trace columns than the trace has room for (at most 80 columns, 0 of them the panel's "
       "lamps)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunBench(std::string("stop_") + c.name, c.panel, c.scenario, c.more);
    EXPECT_EQ(outcome.status, 2u) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find(c.words), std::string::npos) << outcome.err;
    if (!c.ran) {
      EXPECT_EQ(outcome.out.find("install"), std::string::npos) << outcome.out;
      EXPECT_EQ(ReadAll(kScratch + "\\stop_" + c.name + "\\trace.csv"), "(no file)");
    }
  }

  {
    // An output folder too long for its files: refused, and no folder made
    // under a name cut to fit.
    std::string out = kScratch + "\\" + std::string(270 - kScratch.size() - 1, 'o');
    Outcome outcome = RunBench("stop_long_out", kFaultyPanel, "cycles 1\n", "--out \"" + out + "\"");
    EXPECT_EQ(outcome.status, 2u) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find("trace.csv would be 280 characters, more than 259"), std::string::npos) << outcome.err;
    EXPECT_EQ(GetFileAttributesA(out.substr(0, 259).c_str()), INVALID_FILE_ATTRIBUTES);
  }

  // A file that is no DLL at all, in a gauges folder of its own: the loader's
  // words, not a number.
  std::string folder = Folder("stop_not_a_dll");
  Write(folder + "\\Broken.gau", "this is text\n");
  Write(folder + "\\panel.cfg", "[Window Titles]\nWindow00=Test\n[Window00]\ngauge00=Broken!Gauge, 0, 0\n");
  Outcome outcome = RunPanelHost(folder, "--panel \"" + folder + "\\panel.cfg\" --gauges \"" + folder + "\"");
  EXPECT_EQ(outcome.status, 2u) << outcome.err;
  EXPECT_NE(outcome.err.find("Broken.gau: not a 32-bit Windows DLL"), std::string::npos) << outcome.err;
}

TEST(BenchFailure, AGaugeWithoutItsBitmapsIsAWarningOnce) {
  // Faulty.gau carries no bitmap at all; placed twice, it is still one gauge.
  Outcome outcome = RunBench("bitmap", kFaultyPanel + std::string("gauge01=Faulty!Faulter, 30, 0\n"), "cycles 2\n");
  // A missing bitmap does not fail the run: it ends with 0 and the warning is all there is to see.
  EXPECT_EQ(outcome.status, 0u) << outcome.out << outcome.err;
  std::string warning = "panel.cfg:4: warning: gauge \"Faulter\" names bitmap 100, which its module lacks";
  size_t first = outcome.err.find(warning);
  EXPECT_NE(first, std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("warning", first + warning.size()), std::string::npos) << outcome.err;
}

TEST(BenchFailure, ProgressGoesToStandardErrorAndTheSummarySaysHowLargeTheLogsAre) {
  // Interval 0: a line after every cycle, whatever the machine's speed.
  Outcome outcome = RunBench("progress", kFaultyPanel, "cycles 1\ncycles 3\n", "--progress 0");
  EXPECT_EQ(outcome.status, 0u) << outcome.out << outcome.err;
  for (const char* line : {"scenario.txt:1: cycle 1 of 1 (1 in all); trace ", "scenario.txt:2: cycle 1 of 3 (2 in all)",
                           "scenario.txt:2: cycle 3 of 3 (4 in all); trace "}) {
    size_t at = outcome.err.find(line);
    ASSERT_NE(at, std::string::npos) << outcome.err;
    // The trace's size so far, in bytes while it is that short.
    size_t end = outcome.err.find('\n', at);
    std::string rest = outcome.err.substr(at, end - at);
    if (rest.find("; trace ") == std::string::npos) continue;
    std::string size = rest.substr(rest.find("; trace ") + 8);
    EXPECT_GT(std::strspn(size.c_str(), "0123456789"), 0u) << rest;
    EXPECT_EQ(size.substr(std::strspn(size.c_str(), "0123456789"), 6), " bytes") << rest;
  }
  EXPECT_EQ(outcome.out.find("cycle 1 of"), std::string::npos) << "progress is not output:\n" << outcome.out;
  size_t trace = outcome.out.find("progress\\trace.csv (");
  ASSERT_NE(trace, std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find(" bytes)", trace), std::string::npos) << outcome.out;

  // An hour apart: a short run says nothing on the way.
  Outcome quiet = RunBench("progress_quiet", kFaultyPanel, "cycles 3\n", "--progress 3600");
  EXPECT_EQ(quiet.status, 0u) << quiet.out << quiet.err;
  EXPECT_EQ(quiet.err.find("cycle 1 of"), std::string::npos) << quiet.err;
}

// What a scenario's expect steps print and the status they give: the
// gauge's top layer as the trace shows it, expected then found; a module
// that called a trapped service fails the run as a failed expect does.
TEST(BenchFailure, ExpectationsAndTrappedCallsFailTheRunWith1) {
  struct Case {
    const char* name;
    std::string steps;
    DWORD status;
    std::vector<std::string> lines;  // in the output, each
  };
  const std::string shown = "set " + std::to_string(kShownVariable) + " 7.25\n";
  const std::string trapped = "set " + std::to_string(kFaultRoutineVariable) + " " + std::to_string(kCallTrapped) +
                              "\nset " + std::to_string(kFaultCycleVariable) + " 2\n";
  const Case cases[] = {
      {"top_layer", "trace shown Faulter\n" + shown + "cycles 1\nexpect value Faulter 7.25\n", 0,
       {"expectations: 1 held, 0 failed", "\n1,", ",7.25"}},
      {"expected_then_found", shown + "cycles 1\nexpect value Faulter 7.2500073\n", 1,
       {"scenario.txt:3: expected 7.2500073, found 7.25", "expectations: 0 held, 1 failed"}},
      {"within_a_millionth", shown + "cycles 1\nexpect value Faulter 7.250007\n", 0, {"expectations: 1 held"}},
      {"trapped", trapped + "cycles 3\n", 1, {"3 cycles, ", ", 1 trapped calls"}},
      {"not_trapped", trapped + "cycles 1\n", 0, {", 0 trapped calls"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunBench(std::string("expect_") + c.name, kFaultyPanel, c.steps);
    EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
    std::string trace = ReadAll(kScratch + "\\expect_" + c.name + "\\trace.csv");
    for (const std::string& line : c.lines)
      EXPECT_NE((outcome.out + trace).find(line), std::string::npos) << outcome.out << trace;
  }
}

// The placements as the simulator serves them, with the faulting fixture as
// the witness (it faults when loaded twice, when a gauge is removed after its
// module's deinit, when two placements installed at once share a header, and,
// asked to, in a pre-update): each placement has a header of its own; a pop-up that starts
// closed is installed but not served; module names match without case, so
// one load; at the end every gauge gets its pre-kill, then the module its
// deinit.
TEST(BenchFailure, PlacementsAreServedAsTheSimulatorServesThem) {
  const std::string preUpdateFault = "set " + std::to_string(kFaultRoutineVariable) + " " +
                                     std::to_string(kFaultPreUpdate) + "\nset " +
                                     std::to_string(kFaultCycleVariable) + " 1\ncycles 3\n";
  struct Case {
    const char* name;
    std::string panel, steps;
    DWORD status;
  };
  const Case cases[] = {
      {"closed_popup",
       "[Window Titles]\nWindow00=Main\nWindow01=Popup\n[Window00]\ngauge00=Orvane!Vel-Sound, 0, 0\n"
       "[Window01]\nvisible=0\ngauge00=Faulty!Faulter, 0, 0\n",
       preUpdateFault, 0},
      {"open_popup",
       "[Window Titles]\nWindow00=Main\nWindow01=Popup\n[Window00]\ngauge00=Orvane!Vel-Sound, 0, 0\n"
       "[Window01]\nvisible=1\ngauge00=Faulty!Faulter, 0, 0\n",
       preUpdateFault, 3},
      {"names_without_case",
       std::string(kFaultyPanel) + "gauge01=FAULTY!Faulter, 30, 0\ngauge02=faulty!Faulter, 60, 0\n",
       "cycles 2\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunBench(std::string("placed_") + c.name, c.panel, c.steps);
    EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
    if (c.status == 0) {
      EXPECT_NE(outcome.out.find(" cycles, "), std::string::npos) << "the summary:\n" << outcome.out;
    }
  }
}

// Overlapping gauges are drawn in the panel file's order, the later on top:
// in a snapshot, where two overlap, each pixel is the later one's alone.
TEST(BenchFailure, OverlappingGaugesAreDrawnInPanelOrder) {
  const std::string head = "[Window Titles]\nWindow00=Test\n[Window00]\nsize_mm=260,260\nbackground_color=0,0,80\n";
  const std::string clock = "Karvo_Clock!Clock, 0, 0", ri = "ZK8_N1_APU!RI, 40, 40";
  struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  };
  auto shoot = [&](const char* name, const std::string& gauges) {
    Shot shot;
    Outcome outcome = RunBench(std::string("overlap_") + name, head + gauges, "cycles 1\nsnapshot s\n");
    EXPECT_EQ(outcome.status, 0u) << outcome.out << outcome.err;
    std::string path = kScratch + "\\overlap_" + name + "\\s.png";
    int n = 0;
    unsigned char* rgba = stbi_load(path.c_str(), &shot.width, &shot.height, &n, 4);
    EXPECT_NE(rgba, nullptr) << path;
    if (rgba == nullptr) return shot;
    for (int i = 0; i < shot.width * shot.height; ++i)
      shot.pixels.push_back(uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2]);
    stbi_image_free(rgba);
    return shot;
  };
  Shot clockAlone = shoot("clock", "gauge00=" + clock + "\n");
  Shot riAlone = shoot("ri", "gauge00=" + ri + "\n");
  Shot riOnTop = shoot("ri_on_top", "gauge00=" + clock + "\ngauge01=" + ri + "\n");
  Shot clockOnTop = shoot("clock_on_top", "gauge00=" + ri + "\ngauge01=" + clock + "\n");
  ASSERT_FALSE(clockAlone.pixels.empty());
  ASSERT_EQ(riAlone.pixels.size(), clockAlone.pixels.size());
  ASSERT_EQ(riOnTop.pixels.size(), clockAlone.pixels.size());
  ASSERT_EQ(clockOnTop.pixels.size(), clockAlone.pixels.size());
  const uint32_t background = 0x000050;
  int told = 0;  // points where both draw and differ: they tell the order
  for (int y = 0; y < clockAlone.height; ++y)
    for (int x = 0; x < clockAlone.width; ++x) {
      uint32_t c = clockAlone.At(x, y), r = riAlone.At(x, y);
      if (c == background || r == background || c == r) continue;
      ++told;
      ASSERT_EQ(riOnTop.At(x, y), r) << x << "," << y;
      ASSERT_EQ(clockOnTop.At(x, y), c) << x << "," << y;
    }
  EXPECT_GT(told, 500);
}

}  // namespace
