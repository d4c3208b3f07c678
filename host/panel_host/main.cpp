// panel_host.exe: a small stand-in of the simulator's panel host. It loads
// gauge modules as the host does and drives them: one module from steps on
// the command line, a short demo of each module, or a panel of several
// modules with a scenario (the bench). See --help.
#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/panel_host/panel_run.h"
#include "host/panel_host/demo.h"
#include "host/panel_host/live/live_strip.h"
#include "host/panel_host/module_run.h"
#include "host/panel_host/wide_arguments.h"
#include "host/simulator/module_guard.h"
#include "host/simulator/variable_names.h"

namespace {

const char kUsage[] =
    "usage: panel_host.exe MODULE.gau [STEP...]\n"
    "       panel_host.exe --demo GAUGES_DIR SCENARIOS_DIR\n"
    "       panel_host.exe --panel PANEL.cfg --gauges DIR [--scenario FILE] ...\n"
    "                      (a panel of several modules: --panel alone for its usage)\n"
    "       panel_host.exe --help-steps[=markdown]   (the steps, as text or a Markdown table)\n"
    "       panel_host.exe --help-keys[=markdown]    (the live window's keys, the same)\n"
    "\n"
    "Loads MODULE.gau, fills its ImportTable, calls moduleInit, prints every\n"
    "gauge's records, installs every gauge (services 2 and 3), runs the steps\n"
    "in order, then removes the gauges (12), calls moduleDeinit and unloads.\n"
    "Key events, sound calls and trapped service calls are printed after the\n"
    "step that caused them. Steps that need installed gauges (their needs:\n"
    "--help-steps=markdown) install them first; the ones before act before.\n"
    "\n"
    "A step is a scenario line written --NAME ARG... (ID=VALUE and PATH=R\n"
    "may stand for two words); the steps:\n";

const char kExample[] =
    "\n"
    "Example:\n"
    "  panel_host.exe Z:/path/Module.gau --set 557=45000 --set 5=15 \\\n"
    "      --cycles 1 --print GAUGE --click GAUGE 10 130 --cycles 1 --print GAUGE\n"
    "\n"
    "FSSound.dll beside panel_host.exe only keeps books; with FSSOUND_PLAY=1\n"
    "it also plays the WAV files it loads.\n"
    "\n"
    "Exit status: 0; 1 when an expectation failed, a click met no mouse area\n"
    "or a trapped service was called; 2 for a bad command line or a module\n"
    "that does not load; 3 for a fault in module code (the line names the\n"
    "module, the gauge, the routine and the cycle).\n";

// The step table as the program prints it: one step a line for a usage
// text, or a Markdown table (docs/steps.md is this, committed).
void PrintSteps(FILE* out, scenario_file::TableFormat format, const char* prefix) {
  static char steps[16384];
  text_builder::TextBuilder table(steps, sizeof steps);
  scenario_file::WriteStepTable(&table, format, prefix);
  std::fputs(steps, out);
}

void PrintUsage(FILE* out) {
  std::fputs(kUsage, out);
  PrintSteps(out, scenario_file::TableFormat::Usage, "  --");
  std::fputs(kExample, out);
}

int Help(int, char**) {
  PrintUsage(stdout);
  return 0;
}

int HelpSteps(int argc, char** argv) {
  if (argc != 2) {
    PrintUsage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help-steps=markdown") == 0) {
    std::fputs("# Scenario steps\n\n"
               "One step a line of a scenario file (`#` starts a comment line), or on the command line of\n"
               "`panel_host.exe MODULE.gau` written `--NAME ARG...`. Printed by `panel_host.exe\n"
               "--help-steps=markdown` from the step table (`host/panel_files/scenario_file.cpp`).\n\n",
               stdout);
    PrintSteps(stdout, scenario_file::TableFormat::Markdown, "");
  } else {
    PrintSteps(stdout, scenario_file::TableFormat::Usage, "");
  }
  return 0;
}

// The live window's keys, as docs/live.md's table holds them.
int HelpKeys(int argc, char** argv) {
  if (argc != 2) {
    PrintUsage(stderr);
    return 2;
  }
  static char keys[8192];
  text_builder::TextBuilder table(keys, sizeof keys);
  bool markdown = std::strcmp(argv[1], "--help-keys=markdown") == 0;
  if (!live_strip::WriteKeyTable(&table, markdown ? live_strip::KeyTableFormat::Markdown
                                                  : live_strip::KeyTableFormat::Usage))
    return 2;
  std::fputs(keys, stdout);
  return 0;
}

// The simulator's variables and key events the bench knows, as
// docs/variables.md holds them.
int HelpVariables(int, char**) {
  static char text[16384];
  if (!variable_names::Markdown(text, sizeof text)) return 2;
  std::fputs(text, stdout);
  return 0;
}

int Demo(int argc, char** argv) {
  if (argc != 4) {
    PrintUsage(stderr);
    return 2;
  }
  return panel_host::RunDemo(argv[2], argv[3]);
}

int Module(int argc, char** argv) {
  static scenario_file::Scenario steps;  // large: not on the stack
  scenario_file::Error error;
  if (!scenario_file::FromArguments(argc - 2, argv + 2, &steps, &error)) {
    std::fprintf(stderr, "panel_host: step %d: %s (see --help)\n", error.line, error.message);
    return 2;
  }
  return panel_host::RunModule(argv[1], &steps, "command line step");
}

// Every way to run the program: the first argument names it, except the
// bench, whose --panel may stand anywhere.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};

const Command kCommands[] = {
    {"--help", Help},
    {"-h", Help},
    {"--demo", Demo},
    {"--help-steps", HelpSteps},
    {"--help-steps=markdown", HelpSteps},
    {"--help-keys", HelpKeys},
    {"--help-keys=markdown", HelpKeys},
    {"--help-variables=markdown", HelpVariables},
    {nullptr, nullptr},
};

}  // namespace

int main(int argc, char** argv) {
  // A fault in module code names itself and ends the program with 3, never
  // in a debugger; the bench adds the writing of its trace.
  module_guard::Install(nullptr);
  if (!panel_host::WideArguments(&argc, &argv)) return 2;
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--panel") == 0) return panel_host::RunPanel(argc, argv);
  for (const Command* c = kCommands; c->name != nullptr; ++c)
    if (std::strcmp(argv[1], c->name) == 0) return c->run(argc, argv);
  return Module(argc, argv);
}
