/*
 * Gathers what happens between two rows and writes it as one CSV line. The Record functions fill
 * fixed buffers in the Trace; WriteRow prints them beside the columns' current gauge values, then
 * empties them. Key events and sound calls are pulled from the simulator's logs through cursors
 * that stay where the last row ended. Columns must be added before OpenTrace, which makes the
 * header and the sample buffers from them; CloseTrace ends the file and frees the samples.
 */
#include "host/panel_host/trace.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/simulator/sound_stand_in.h"

namespace panel_host {

namespace {

void Number(FILE* f, double value) {
  if (!std::isnan(value)) std::fprintf(f, "%.9g", value);  // NaN: not yet drawn
}

void AppendWrite(Trace* trace, const char* text) {
  // The builder gets only the unused tail of the buffer, and the length grows only when the text
  // fitted, so after a write too long for the rest a shorter one may still go in.
  text_builder::TextBuilder row(trace->writes + trace->writesLength, sizeof trace->writes - size_t(trace->writesLength));
  if (row.Format("%s%s", trace->writesLength > 0 ? " " : "", text)) trace->writesLength += int(row.Length());
  else trace->writesLost += 1;
}

}  // namespace

bool AddColumn(Trace* trace, const char* name, sim_host::AnyGaugeHeader* gauge, bool sampled) {
  if (trace->columnCount == kMaxColumns) return false;
  TraceColumn& column = trace->columns[trace->columnCount++];
  std::snprintf(column.name, sizeof column.name, "%s", name);
  column.gauge = gauge;
  column.sampled = sampled;
  return true;
}

bool OpenTrace(Trace* trace, const char* path) {
  std::snprintf(trace->path, sizeof trace->path, "%s", path);
  for (int i = 0; i < trace->columnCount; ++i) {
    if (!trace->columns[i].sampled) continue;
    // Only sampled columns get a buffer; WriteRow and SamplesOf test the others for null, so a
    // Trace must start zeroed. After a failure, buffers already made stay with the trace until
    // CloseTrace.
    trace->samples[i] = static_cast<double*>(std::malloc(sizeof(double) * kMaxSamples));
    if (trace->samples[i] == nullptr) {
      std::fprintf(stderr, "panel_host: no memory for the samples of %s\n", trace->columns[i].name);
      return false;
    }
  }
  trace->file = std::fopen(path, "w");
  if (trace->file == nullptr) {
    std::fprintf(stderr, "panel_host: cannot write %s\n", path);
    return false;
  }
  std::fputs("cycle,variables read", trace->file);
  for (int i = 0; i < trace->columnCount; ++i) std::fprintf(trace->file, ",%s", trace->columns[i].name);
  std::fputs(",key events,sound operations,offset writes\n", trace->file);
  return true;
}

void CloseTrace(Trace* trace) {
  if (trace->file != nullptr) std::fclose(trace->file);
  trace->file = nullptr;
  for (double*& samples : trace->samples) {
    std::free(samples);
    samples = nullptr;
  }
}

void RecordRead(Trace* trace, uint32_t id, double value) {
  int i = 0;
  while (i < trace->readCount && trace->reads[i].id != id) ++i;
  // Reached only when the table is full and the id is not in it. A known id takes its new value in
  // its old place: reads 5=1, 557=2, 5=3 show as "5=3 557=2".
  if (i == kMaxReads) {
    trace->readsLost += 1;
    return;
  }
  if (i == trace->readCount) ++trace->readCount;
  trace->reads[i] = {id, value};
}

void RecordWrite(Trace* trace, uint32_t offset, uint32_t size, const uint8_t* data) {
  char text[64];
  uint32_t word = 0;
  if (size == 8) {
    double d;
    std::memcpy(&d, data, 8);
    std::snprintf(text, sizeof text, "0x%04X=%.9g", offset, d);
  } else if (size == 4 || size == 2 || size == 1) {
    // On a little-endian machine this fills the low bytes of the zeroed word: the two bytes 34 12
    // (hex) print as 4660.
    std::memcpy(&word, data, size);
    std::snprintf(text, sizeof text, "0x%04X=%u", offset, word);
  } else {
    std::snprintf(text, sizeof text, "0x%04X:%u-bytes", offset, size);
  }
  AppendWrite(trace, text);
  trace->writeCount += 1;
}

void RecordSourceReads(Trace* trace, sim_host::AnyGaugeHeader* gauge) {
  for (int layer = 1;; ++layer) {
    ElementRecord* element = sim_host::Layer(gauge, layer);
    if (element == nullptr) break;
    const ModuleVariable* source = sim_host::SourceVariable(element);
    if (source != nullptr && source->variableId != 0) RecordRead(trace, source->variableId, source->value);
  }
}

void WriteRow(Trace* trace, const char* label, bool sample) {
  FILE* f = trace->file;
  std::fprintf(f, "%s,", label);
  for (int i = 0; i < trace->readCount; ++i)
    std::fprintf(f, "%s%u=%.9g", i > 0 ? " " : "", trace->reads[i].id, trace->reads[i].value);
  if (trace->readsLost > 0) std::fprintf(f, " and %d more reads (at most %d ids a row)", trace->readsLost, kMaxReads);
  for (int i = 0; i < trace->columnCount; ++i) {
    std::fputs(",", f);
    // A placement drawn as an outline (its module did not load) shows nothing.
    double value = trace->columns[i].gauge != nullptr ? TopValue(trace->columns[i].gauge) : std::nan("");
    Number(f, value);
    // NaN is stored too, so one index means the same row in every sampled column. Past kMaxSamples
    // the rows go on, but the samples stop.
    if (sample && trace->samples[i] != nullptr && trace->sampleCount < kMaxSamples)
      trace->samples[i][trace->sampleCount] = value;
  }
  if (sample && trace->sampleCount < kMaxSamples) trace->sampleCount += 1;
  std::fputs(",", f);
  bool first = true;
  sim_host::KeyEvent event;
  // NextKeyEvent moves the cursor and adds to its dropped count what the log no longer holds; the
  // growth since the last look is the loss to print. With 100 events more than the log keeps, the
  // cell opens with "(100 not kept)".
  for (int dropped = trace->keyEvents.dropped; sim_host::NextKeyEvent(&trace->keyEvents, &event); first = false) {
    if (trace->keyEvents.dropped > dropped) {  // more in one row than the log keeps
      std::fprintf(f, "%s(%d not kept)", first ? "" : " ", trace->keyEvents.dropped - dropped);
      dropped = trace->keyEvents.dropped;
      first = false;
    }
    std::fprintf(f, "%s%u:%u", first ? "" : " ", event.id, event.value);
  }
  std::fputs(",", f);
  first = true;
  sound_stand_in::Call call;
  for (int dropped = trace->soundCalls.dropped; sound_stand_in::NextCall(&trace->soundCalls, &call);) {
    if (trace->soundCalls.dropped > dropped) {
      std::fprintf(f, "%s(%d not kept)", first ? "" : " ", trace->soundCalls.dropped - dropped);
      dropped = trace->soundCalls.dropped;
      first = false;
    }
    // Skipped only after the check for lost calls, so a loss noticed at a poll is still reported.
    // Here first changes only where something was printed; otherwise a skipped poll would put a
    // space before the first call shown.
    if (call.op == sound_stand_in::Op::IsPlaying) continue;  // every cycle: noise
    std::fprintf(f, "%s%s %s", first ? "" : " ", sound_stand_in::OpName(call.op), call.path);
    if (call.op == sound_stand_in::Op::Play) std::fprintf(f, " loop%d", call.argument);
    bool answers = call.op == sound_stand_in::Op::Load || call.op == sound_stand_in::Op::Play;
    if (answers && call.result != 1) std::fprintf(f, " ->%d", call.result);
    first = false;
  }
  std::fprintf(f, ",%s", trace->writes);
  if (trace->writesLost > 0)
    std::fprintf(f, " and %d more writes (at most %u characters a row)", trace->writesLost,
                 unsigned(sizeof trace->writes - 1));
  std::fputs("\n", f);
  trace->readCount = 0;
  trace->readsLost = 0;
  trace->writesLength = 0;
  trace->writesLost = 0;
  // The next row prints this text even if no write comes before it, so the old text must be cut
  // here.
  trace->writes[0] = '\0';
}

const double* SamplesOf(const Trace& trace, const char* column, int* count) {
  for (int i = 0; i < trace.columnCount; ++i)
    if (trace.samples[i] != nullptr && std::strcmp(trace.columns[i].name, column) == 0) {
      *count = trace.sampleCount;
      // The array still belongs to the trace, and CloseTrace frees it.
      return trace.samples[i];
    }
  *count = 0;
  return nullptr;
}

double TopValue(sim_host::AnyGaugeHeader* gauge) {
  // An outline's header is all zeros: no layer, so no value (and no value
  // slot taken for it).
  int layers = sim_host::LayerCount(gauge);
  return layers > 0 ? sim_host::LastValue(gauge, layers) : std::nan("");
}

bool IsLamp(sim_host::AnyGaugeHeader* gauge) {
  ElementRecord* top = sim_host::Layer(gauge, sim_host::LayerCount(gauge));
  return top != nullptr && top->elementKind == Icon && gauge->mouseAreas == nullptr && gauge->gaugeCallback == nullptr;
}

}  // namespace panel_host
