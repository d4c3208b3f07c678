// The scenario parser on any text, and on any words as command-line steps:
// it returns, reads nothing past its input, writes nothing past a step, and
// every step it accepts is one the step table knows, with its text fields
// terminated; each accepted step written as a line (FormatStep) reads back
// to a step that is written the same. The first byte picks the way in (even: a file, odd: words
// split at NUL bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/panel_files/scenario_file.h"

namespace {

scenario_file::Scenario scenario, again;  // large: not on the stack

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

void CheckSteps() {
  Check(scenario.stepCount >= 0 && scenario.stepCount <= scenario_file::kMaxSteps);
  for (int i = 0; i < scenario.stepCount; ++i) {
    const scenario_file::Step& step = scenario.steps[i];
    Check(int(step.kind) >= 0 && step.kind <= scenario_file::StepKind::Release);
    Check(Terminated(step.gauge, sizeof step.gauge));
    if (step.kind == scenario_file::StepKind::Plot) {
      Check(step.plot.columnCount >= 1 && step.plot.columnCount <= scenario_file::kMaxPlotColumns);
      for (int c = 0; c < step.plot.columnCount; ++c) Check(Terminated(step.plot.columns[c], scenario_file::kTextSize));
    }
    if (step.kind == scenario_file::StepKind::Cycles)
      Check(step.cycles.count >= 1 && step.cycles.count <= scenario_file::kMaxCycles);
    char line[1024], back[1024];
    text_builder::TextBuilder written(line, sizeof line);
    Check(scenario_file::FormatStep(step, &written));
    scenario_file::Error error;
    Check(scenario_file::Parse(line, &again, &error) && again.stepCount == 1 && again.steps[0].kind == step.kind);
    text_builder::TextBuilder rewritten(back, sizeof back);
    Check(scenario_file::FormatStep(again.steps[0], &rewritten) && std::strcmp(line, back) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  scenario_file::Error error;
  std::vector<char> text(data + 1, data + size);
  if (data[0] % 2 == 0) {
    text.push_back('\0');
    if (scenario_file::Parse(text.data(), &scenario, &error)) CheckSteps();
  } else {
    text.push_back('\0');
    std::vector<char*> words;
    for (size_t at = 0; at < text.size() - 1; at += std::strlen(&text[at]) + 1) words.push_back(&text[at]);
    if (scenario_file::FromArguments(int(words.size()), words.data(), &scenario, &error)) CheckSteps();
  }
  Check(Terminated(error.message, sizeof error.message));
  return 0;
}
