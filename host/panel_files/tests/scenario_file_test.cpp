// The scenario parser: every step read from a good file, and each kind of
// bad line named with its line number.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host/panel_files/scenario_file.h"

namespace {

using scenario_file::OffsetType;
using scenario_file::Scenario;
using scenario_file::StepKind;

// Shared by the tests below, each of which reads it right after its own call. Whatever must
// outlive a second parse has to be copied out first, as the round-trip test does with its first
// step.
Scenario scenario;  // large: not on the stack

// One text covers many step kinds, and the steps are then checked by index in the order of their
// lines. A step added in the middle of the text shifts every index after it, and the line numbers
// too. The first line ends in a carriage return and a newline, the others in a newline alone, so
// both endings are read.
TEST(ScenarioFile, ReadsEveryStep) {
  const char* text =
      "# the APU start\r\n"
      "say   dark panel, then power\n"
      "set 769 1\n"
      "advance 0x25C -2.5\n"
      "click ZK8_N1_APU!GeneratorSwitch 0 5\n"
      "\n"
      "cycles\t375\n"  // a tab parts words as a space does, after the step's name too
      "seed 0x0B7C 4 0x800000\n"
      "seed 0x0B80 4 -1\n"
      "seed 0x282C 8 10.5\n"
      "seed 0x2000 4 0.25\n"
      "dump offsets.txt\n"
      "snapshot at_100\n"
      "sound-ended SOUND\\ZK8_N1\\VSU_Strt.wav\n"
      "load-result Sound\\qdx1.wav 0\n"
      "play-result Sound\\qdx1.wav 0x2\n"
      "on-event 66241 toggle 364\n"
      "on-event 65927 set 400 0\n"
      "expect value RI 100\n"
      "expect offset 0x2870 double 28.0\n"
      "expect variable 364 1\n"
      "expect writes 0\n"
      "click-miss Clock 100 -3\n"
      "clock run\n"
      "clock hold\n";
  scenario_file::Error error;
  ASSERT_TRUE(scenario_file::Parse(text, &scenario, &error)) << error.line << ": " << error.message;
  // The text has 25 lines, but the comment and the blank line make no step, which leaves 23. This
  // is an ASSERT because the checks below index up to steps[22].
  ASSERT_EQ(scenario.stepCount, 23);
  const auto* s = scenario.steps;

  EXPECT_EQ(s[0].kind, StepKind::Say);
  // The three spaces after the step's name are dropped, while the comma and the single spaces
  // inside the text stay.
  EXPECT_STREQ(s[0].say.text, "dark panel, then power");
  EXPECT_EQ(s[0].line, 2);
  EXPECT_EQ(s[1].kind, StepKind::Set);
  EXPECT_EQ(s[1].set.id, 769u);
  EXPECT_EQ(s[1].set.value, 1.0);
  EXPECT_EQ(s[2].kind, StepKind::Advance);
  // Ids may be written in hexadecimal: 0x25C is 604.
  EXPECT_EQ(s[2].set.id, 0x25Cu);
  EXPECT_EQ(s[2].set.value, -2.5);
  EXPECT_EQ(s[3].kind, StepKind::Click);
  EXPECT_STREQ(s[3].gauge, "ZK8_N1_APU!GeneratorSwitch");
  EXPECT_EQ(s[3].click.x, 0);
  EXPECT_EQ(s[3].click.y, 5);
  EXPECT_EQ(s[4].kind, StepKind::Cycles);
  EXPECT_EQ(s[4].cycles.count, 375);
  EXPECT_EQ(s[4].line, 7);

  // What one seed line must become: where it goes, how many bytes it fills and the raw bits put
  // there.
  struct Seed {
    uint32_t offset, size;
    uint64_t bits;
  };
  double d = 10.5;
  float f = 0.25f;
  uint64_t dBits = 0;
  uint32_t fBits = 0;
  // The expected bits are copied out of real floating-point values, so the test compares the
  // stored pattern and not a rounded number. For 10.5 as a double that is 0x4025000000000000, for
  // 0.25 as a float 0x3E800000.
  std::memcpy(&dBits, &d, 8);
  std::memcpy(&fBits, &f, 4);
  // The spelling of the value decides the bits. A whole number is stored as an integer, so -1 in
  // four bytes is 0xFFFFFFFF with the upper half of the 64-bit field left zero. A number with a
  // decimal point is stored as a double when the size is 8 and as a float when it is 4.
  const Seed seeds[] = {{0x0B7C, 4, 0x800000}, {0x0B80, 4, 0xFFFFFFFFu}, {0x282C, 8, dBits}, {0x2000, 4, fBits}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The four seed lines follow five other steps, hence the 5 added to the index.
    EXPECT_EQ(s[5 + i].kind, StepKind::Seed);
    EXPECT_EQ(s[5 + i].seed.offset, seeds[i].offset);
    EXPECT_EQ(s[5 + i].seed.size, seeds[i].size);
    EXPECT_EQ(s[5 + i].seed.bits, seeds[i].bits);
  }
  EXPECT_EQ(s[9].kind, StepKind::Dump);
  EXPECT_STREQ(s[9].dump.name, "offsets.txt");
  EXPECT_EQ(s[10].kind, StepKind::Snapshot);
  EXPECT_STREQ(s[10].snapshot.name, "at_100");
  EXPECT_EQ(s[11].kind, StepKind::SoundEnded);
  EXPECT_STREQ(s[11].sound.path, "SOUND\\ZK8_N1\\VSU_Strt.wav");
  EXPECT_EQ(s[12].kind, StepKind::LoadResult);
  EXPECT_EQ(s[12].sound.result, 0);
  EXPECT_EQ(s[13].kind, StepKind::PlayResult);
  EXPECT_EQ(s[13].sound.result, 2);
  // The word after the event picks the kind: toggle and set are two step kinds of one on-event
  // line, and only set carries a value.
  EXPECT_EQ(s[14].kind, StepKind::OnEventToggle);
  EXPECT_EQ(s[14].onEvent.event, 66241u);
  EXPECT_EQ(s[14].onEvent.variable, 364u);
  EXPECT_EQ(s[15].kind, StepKind::OnEventSet);
  EXPECT_EQ(s[15].onEvent.variable, 400u);
  EXPECT_EQ(s[15].onEvent.value, 0.0);
  EXPECT_EQ(s[16].kind, StepKind::ExpectValue);
  EXPECT_STREQ(s[16].gauge, "RI");
  EXPECT_EQ(s[16].expectValue.value, 100.0);
  EXPECT_EQ(s[17].kind, StepKind::ExpectOffset);
  EXPECT_EQ(s[17].expectOffset.offset, 0x2870u);
  EXPECT_EQ(s[17].expectOffset.type, OffsetType::Double);
  // The line gives no size; it follows from the type, and a double takes 8 bytes.
  EXPECT_EQ(s[17].expectOffset.size, 8u);
  EXPECT_EQ(s[17].expectOffset.value, 28.0);
  EXPECT_EQ(s[18].kind, StepKind::ExpectVariable);
  EXPECT_EQ(s[18].expectVariable.id, 364u);
  EXPECT_EQ(s[18].expectVariable.value, 1.0);
  EXPECT_EQ(s[19].kind, StepKind::ExpectWrites);
  EXPECT_EQ(s[19].expectWrites.count, 0);
  EXPECT_EQ(s[20].kind, StepKind::ClickMiss);
  EXPECT_STREQ(s[20].gauge, "Clock");
  EXPECT_EQ(s[20].click.x, 100);
  // Click positions may be negative; the limit is 16384 either way, as the table of bad lines
  // below shows.
  EXPECT_EQ(s[20].click.y, -3);
  EXPECT_EQ(s[21].kind, StepKind::Clock);
  // One kind serves both clock lines, and the flag tells run from hold.
  EXPECT_TRUE(s[21].clock.run);
  EXPECT_EQ(s[22].kind, StepKind::Clock);
  EXPECT_FALSE(s[22].clock.run);
}

// Every row is put between a good comment and a good step, so the parser must refuse the text
// because of that row alone and report its line rather than the first or the last.
TEST(ScenarioFile, NamesTheLineAndTheFaultOfEachBadLine) {
  struct Case {
    const char* line;     // placed as line 2
    // Only this much of the message is compared, so a row may stop before the part that repeats
    // the usage or the faulty word.
    const char* message;  // the start of the message
  };
  // Many rows sit just past a limit. The offset space ends at 0x10000, so 4 bytes at 0xFFFE would
  // end at 0x10002 and a double at 0xFFFC at 0x10004. One byte holds up to 255, so 256 is refused.
  // The id 0x1FFFFFFFF needs 33 bits. The long plot line names nine columns, one more than
  // allowed. Step names are matched with their case, so Set is unknown, and click positions are
  // decimal only, so 0x10 is a bad x.
  const Case cases[] = {
      {"jump 3", "unknown step: jump"},
      {"Set 769 1", "unknown step: Set"},
      {"set 769", "wrong number of arguments: set ID VALUE"},
      {"set 769 1 2", "wrong number of arguments"},
      {"set x769 1", "bad variable id"},
      {"set -1 1", "bad variable id"},
      {"set 0x1FFFFFFFF 1", "bad variable id"},
      {"set 769 one", "bad value"},
      {"set 769 inf", "bad value"},
      {"advance 604", "wrong number of arguments: advance ID DELTA"},
      {"click RI 1", "wrong number of arguments: click GAUGE X Y"},
      {"click RI 1 y", "bad y"},
      {"click RI 0x10 1", "bad x"},
      {"click RI 16385 1", "bad x (a whole number from -16384 to 16384): 16385"},
      {"click-miss RI 1 -16385", "bad y (a whole number from -16384 to 16384): -16385"},
      {"click-miss RI 1", "wrong number of arguments: click-miss GAUGE X Y"},
      {"cycles 1000001", "cycles needs a count from 1 to 1000000: 1000001"},
      {"cycles 0", "cycles needs a count"},
      {"cycles -5", "cycles needs a count"},
      {"cycles 10x", "cycles needs a count"},
      {"cycles", "wrong number of arguments"},
      {"seed 0x0B7C 3 1", "size is not 1, 2, 4 or 8"},
      {"seed 0xFFFE 4 1", "offset outside the offset space"},
      {"seed 0x10000 1 1", "offset outside the offset space"},
      {"seed 0x0B7C 1 256", "value does not fit the size"},
      {"seed 0x0B7C 2 1.5", "value does not fit the size"},
      {"seed 0x0B7C 4 abc", "value does not fit the size"},
      {"seed 0x0100 4 1.0e300", "value does not fit the size"},  // past the float: refused, not +inf
      {"seed 0x0100 4 123456abc", "value does not fit the size"},
      {"dump ../offsets.txt", "not a plain file name"},
      {"dump C:\\offsets.txt", "not a plain file name"},
      {"snapshot a/b", "not a plain file name"},
      {"snapshot ..", "not a plain file name"},
      {"snapshot", "wrong number of arguments"},
      {"load-result Sound\\qdx1.wav", "wrong number of arguments"},
      {"play-result Sound\\qdx1.wav yes", "bad result"},
      {"on-event 66241", "missing arguments"},
      {"on-event 66241 flip 364", "on-event takes one of toggle, set: flip"},
      {"on-event 66241 toggle 364 1", "wrong number of arguments"},
      {"on-event 66241 set 364", "wrong number of arguments"},
      {"on-event key toggle 364", "bad key event"},
      {"on-event 66241 toggle var", "bad variable id"},
      {"expect", "missing arguments: expect value GAUGE VALUE | expect offset OFFSET TYPE VALUE | expect variable"},
      {"expect colour RI 1", "expect takes one of value, offset, variable, writes: colour"},
      {"clock", "missing arguments: clock run | clock hold"},
      {"clock stop", "clock takes one of run, hold: stop"},
      {"clock run 5", "wrong number of arguments: clock run"},
      {"expect value RI", "wrong number of arguments"},
      {"expect value RI full", "bad value"},
      {"expect offset 0x282C int 10", "type is not"},
      {"expect offset 0xFFFC double 10", "offset outside the offset space"},
      {"expect offset 0x282C double", "wrong number of arguments"},
      {"expect variable 364", "wrong number of arguments"},
      {"expect writes -1", "bad count"},
      {"say a\nset 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", "too many arguments"},
      {"plot rpm 0 110 a b c d e f g h i", "wrong number of arguments: plot FILE MIN MAX COLUMN... (at most 8 columns)"},
      {"print", "wrong number of arguments: print GAUGE"},
      {"service RI twelve", "bad service code"},
      {"trace rpm,x RI", "bad column name"},
      {"trace rpm", "wrong number of arguments: trace COLUMN GAUGE"},
      {"plot rpm 0 110", "wrong number of arguments: plot FILE MIN MAX COLUMN..."},
      {"window", "wrong number of arguments: window NAME"},
      {"plot ../rpm 0 110 rpm", "not a plain file name"},
      {"plot rpm low 110 rpm", "bad value"},
  };
  // The trace names the row in each failure, since all rows share the same checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char text[512];
    std::snprintf(text, sizeof text, "# first\n%s\ncycles 1\n", c.line);
    scenario_file::Error error;
    // An accepted row ends the whole test here, because without a refusal there is no error to
    // compare.
    ASSERT_FALSE(scenario_file::Parse(text, &scenario, &error));
    int expectedLine = std::strchr(c.line, '\n') != nullptr ? 3 : 2;
    EXPECT_EQ(error.line, expectedLine);
    // The comparison stops at the length of the row's text; on a mismatch the full message is
    // printed.
    EXPECT_EQ(std::strncmp(error.message, c.message, std::strlen(c.message)), 0) << error.message;
  }
}

// Covers the remaining kinds that name a column, a file, a gauge or a window, and then the needs
// that the table gives for a few kinds.
TEST(ScenarioFile, ReadsTraceAndPlotLines) {
  scenario_file::Error error;
  ASSERT_TRUE(scenario_file::Parse("trace apuRpm ZK8_N1_APU!RI\nplot apu_rpm 0 110 apuRpm n2\nprint Clock\n"
                                   "service Clock 0x0C\nwindow Window01\n",
                                   &scenario, &error))
      << error.message;
  ASSERT_EQ(scenario.stepCount, 5);
  const auto* s = scenario.steps;
  EXPECT_EQ(s[0].kind, StepKind::Trace);
  EXPECT_STREQ(s[0].trace.name, "apuRpm");
  // The column's name goes into the trace part of the step, while the gauge goes into the same
  // field that click and print use.
  EXPECT_STREQ(s[0].gauge, "ZK8_N1_APU!RI");
  EXPECT_EQ(s[1].kind, StepKind::Plot);
  EXPECT_STREQ(s[1].plot.file, "apu_rpm");
  EXPECT_EQ(s[1].plot.low, 0.0);
  EXPECT_EQ(s[1].plot.high, 110.0);
  // Every word after the two limits of a plot line is a column, so "apuRpm n2" makes two. The
  // count is asserted before the columns are indexed.
  ASSERT_EQ(s[1].plot.columnCount, 2);
  EXPECT_STREQ(s[1].plot.columns[0], "apuRpm");
  EXPECT_STREQ(s[1].plot.columns[1], "n2");
  EXPECT_EQ(s[2].kind, StepKind::Print);
  EXPECT_EQ(s[3].kind, StepKind::Service);
  EXPECT_STREQ(s[3].gauge, "Clock");
  // Service codes may be hexadecimal as well: 0x0C is 12.
  EXPECT_EQ(s[3].service.code, 12u);
  EXPECT_EQ(s[4].kind, StepKind::Window);
  EXPECT_STREQ(s[4].window.name, "Window01");
  // Which steps name a gauge, need the server or installed gauges: the table's word.
  EXPECT_EQ(scenario_file::NeedsOf(StepKind::Click), scenario_file::kNeedsGauge | scenario_file::kNeedsInstalled);
  // Needs are flags joined in one number: both click kinds carry two of them, trace one and set
  // none.
  EXPECT_EQ(scenario_file::NeedsOf(StepKind::ClickMiss), scenario_file::kNeedsGauge | scenario_file::kNeedsInstalled);
  EXPECT_EQ(scenario_file::NeedsOf(StepKind::ExpectOffset), unsigned(scenario_file::kNeedsServer));
  EXPECT_EQ(scenario_file::NeedsOf(StepKind::Set), 0u);
  EXPECT_EQ(scenario_file::NeedsOf(StepKind::Trace), unsigned(scenario_file::kNeedsGauge));
}

// The command line speaks the scenario's words: "--NAME ARG...", and A=B for
// two words where a step takes an assignment.
TEST(ScenarioFile, ReadsCommandLineSteps) {
  // Eight steps in one argument list, each begun by a word with two dashes and ended by the next
  // such word. "902=-2.9" is split at the equals sign into the id 902 and the value -2.9, and the
  // sound path is parted from its result in the same way.
  const char* words[] = {"--set", "902=-2.9", "--advance", "557", "600", "--cycles", "1", "--print", "First",
                         "--play-result", "Sound\\fixture.wav=0", "--click", "First", "10", "10",
                         "--say", "a=b", "c", "--service", "First", "4"};
  scenario_file::Error error;
  // The cast only fits the argv type that main hands over. The words are string literals, so the
  // callee must not write through the pointers.
  ASSERT_TRUE(scenario_file::FromArguments(int(std::size(words)), const_cast<char**>(words), &scenario, &error))
      << error.line << ": " << error.message;
  ASSERT_EQ(scenario.stepCount, 8);
  const auto* s = scenario.steps;
  EXPECT_EQ(s[0].kind, StepKind::Set);
  EXPECT_EQ(s[0].set.id, 902u);
  EXPECT_EQ(s[0].set.value, -2.9);
  EXPECT_EQ(s[1].kind, StepKind::Advance);
  EXPECT_EQ(s[1].set.value, 600.0);
  EXPECT_EQ(s[2].cycles.count, 1);
  EXPECT_STREQ(s[3].gauge, "First");
  EXPECT_EQ(s[4].kind, StepKind::PlayResult);
  EXPECT_STREQ(s[4].sound.path, "Sound\\fixture.wav");
  EXPECT_EQ(s[4].sound.result, 0);
  EXPECT_EQ(s[5].click.x, 10);
  EXPECT_STREQ(s[6].say.text, "a=b c");  // say takes its words as they are
  EXPECT_EQ(s[7].service.code, 4u);
  // With no lines to count, a step's line is its place on the command line, here the eighth.
  EXPECT_EQ(s[7].line, 8);

  // A refused command line: the place of the faulty step in it and the complete message.
  struct Case {
    std::vector<const char*> words;
    int line;
    const char* message;
  };
  // A step past a scenario line's room, by its name or its words: refused,
  // never written past the line.
  const std::string longName = "--" + std::string(600, 'x');
  // The rows below keep bare pointers into this string and longName, so both must live until the
  // loop ends.
  const std::string longWord(600, 'y');
  // The messages shorten an overlong name, and for overlong words give only the step's name. The
  // last row shows that click does not split at the equals sign: were "1=2" parted, click would
  // get four words and fail on their number, but the whole word is reported as a bad x.
  const Case bad[] = {
      {{longName.c_str()}, 1, "step longer than 511 characters: --xxxxxxxxxxxxxxxxxxxxxx..."},
      {{"--cycles", "1", "--say", "a", longWord.c_str()}, 2, "step longer than 511 characters: --say..."},
      {{"cycles", "1"}, 1, "a step starts with --: cycles"},
      {{"--cycles", "1", "--jump"}, 2, "unknown step: jump"},
      {{"--set", "902"}, 1, "wrong number of arguments: set ID VALUE"},
      {{"--click", "First", "1=2", "3"}, 1, "bad x (a whole number from -16384 to 16384): 1=2"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(scenario_file::FromArguments(int(c.words.size()), const_cast<char**>(c.words.data()), &scenario,
                                              &error));
    EXPECT_EQ(error.line, c.line);
    // The whole message is compared here, unlike in the table of bad lines, so the shortened names
    // and the quoted words are checked to their end.
    EXPECT_STREQ(error.message, c.message);
  }
}

// Three limits in turn: the number of steps, the length of a line and the length of a name. The
// one buffer is refilled for each, so every refill has to end its own text.
TEST(ScenarioFile, RefusesTooManyStepsAndLongLines) {
  // Each step line takes 9 characters, so the buffer has room for 910 of them and the terminator.
  // A kMaxSteps above 909 needs a larger buffer.
  static char text[8192];
  int at = 0;
  // The loop runs to kMaxSteps inclusive and so writes one step too many; each line overwrites the
  // terminator of the one before.
  for (int i = 0; i <= scenario_file::kMaxSteps; ++i) at += std::snprintf(text + at, sizeof text - at, "cycles 1\n");
  scenario_file::Error error;
  EXPECT_FALSE(scenario_file::Parse(text, &scenario, &error));
  // The first step over the limit is the one reported, not the end of the text.
  EXPECT_EQ(error.line, scenario_file::kMaxSteps + 1);

  std::memset(text, 'x', 700);
  std::memcpy(text, "say ", 4);
  // Ends the text here; otherwise the step lines left from the first part would follow. The result
  // is a single line of 700 characters without a newline.
  text[700] = '\0';
  EXPECT_FALSE(scenario_file::Parse(text, &scenario, &error));
  EXPECT_EQ(error.line, 1);
  EXPECT_STREQ(error.message, "line longer than 511 characters");

  std::memset(text, 'x', 200);
  std::memcpy(text, "click ", 6);
  // Five bytes, so the terminator is copied too. The line is then 199 characters long, within the
  // limit of 511, but the gauge name from position 6 to 194 has 189 characters, and so the name's
  // own limit is the one that refuses it.
  std::memcpy(text + 195, " 1 1", 5);
  EXPECT_FALSE(scenario_file::Parse(text, &scenario, &error));
  EXPECT_STREQ(error.message, "name longer than 127 characters");
}

// The formatter is the reader's inverse: each row's line read and written
// again is the same line, and a line written from what was read in another
// spelling reads back to the very same values.
TEST(ScenarioFile, WritesEveryRowOfTheTableAsItReadsIt) {
  // Each line must be spelled just as the formatter writes it: ids in decimal, offsets in
  // hexadecimal with four digits. "1.0" keeps its point because a bare 1 would be read as an
  // integer and seed other bits. -9223372036854775808 is the lowest value of a signed 64-bit
  // number.
  const char* lines[] = {
      "say dark panel, then power",
      "set 557 79205.994",
      "set 769 1",
      "advance 604 -2.5",
      "click ZK8_N1_APU!GeneratorSwitch 0 5",
      "click-miss Clock 100 -3",
      "cycles 375",
      "clock run",
      "clock hold",
      "seed 0x0B7C 4 8388608",
      "seed 0x0B80 4 -1",
      "seed 0x282C 8 10.5",
      "seed 0x2000 4 0.25",
      "seed 0x2008 8 -9223372036854775808",
      "seed 0x0010 1 255",
      "seed 0x2000 4 1.0",
      "dump offsets.txt",
      "snapshot at_100",
      "sound-ended SOUND\\ZK8_N1\\VSU_Strt.wav",
      "load-result Sound\\qdx1.wav 0",
      "play-result Sound\\qdx1.wav -2",
      "on-event 66241 toggle 364",
      "on-event 65927 set 400 0.1",
      "expect value RI 100",
      "expect offset 0x2870 double 28",
      "expect offset 0x0B74 u32 4194304",
      "expect variable 364 1",
      "expect writes 0",
      "print Clock",
      "service Clock 4",
      "trace rpm ZK8_N1_APU!RI",
      "plot apu_rpm 0 110 rpm n2",
      "window Window01",
      "close-window Window01",
      "reload Karvo_Clock",
      "hold 557",
      "release 557",
  };
  // One flag for each row of the step table, set when a line above lands on it. A row added to the
  // table without a line here fails the check after the loop.
  std::vector<bool> rows(size_t(scenario_file::StepRowCount()), false);
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    scenario_file::Error error;
    // The lines have no newline at the end, so this also shows that the last line of a text needs
    // none.
    ASSERT_TRUE(scenario_file::Parse(line, &scenario, &error)) << error.message;
    ASSERT_EQ(scenario.stepCount, 1);
    char written[512];
    text_builder::TextBuilder out(written, sizeof written);
    ASSERT_TRUE(scenario_file::FormatStep(scenario.steps[0], &out));
    EXPECT_STREQ(written, line);
    int row = scenario_file::StepRow(scenario.steps[0]);
    // The row is used as an index next, so a negative one must stop the test.
    ASSERT_GE(row, 0);
    rows[size_t(row)] = true;
  }
  for (size_t row = 0; row < rows.size(); ++row) EXPECT_TRUE(rows[row]) << "row " << row << " has no line here";

  // Other spellings: written in the table's own, read back the same.
  struct Case {
    const char* line;
    // The formatter's own spelling, which may differ from the line but has to read back as the
    // same values.
    const char* written;
  } cases[] = {
      {"advance 0x25C -2.5", "advance 604 -2.5"},
      {"seed 0x0B7C 4 0x800000", "seed 0x0B7C 4 8388608"},
      {"seed 0x282C 8 1.0e300", "seed 0x282C 8 1.0e+300"},
      {"seed 0x282C 8 -0.0", "seed 0x282C 8 -0.0"},
      {"expect offset 10 float 1e-3", "expect offset 0x000A float 0.001"},
      {"service Clock 0x10", "service Clock 16"},
      {"say   spaced   words  ", "say spaced   words"},
      {"set 1 0.1", "set 1 0.1"},
      {"set 1 1e-320", "set 1 9.99988867182683e-321"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    scenario_file::Error error;
    ASSERT_TRUE(scenario_file::Parse(c.line, &scenario, &error)) << error.message;
    // A copy, because parsing the written line below overwrites the shared scenario.
    scenario_file::Step first = scenario.steps[0];
    char written[512];
    text_builder::TextBuilder out(written, sizeof written);
    ASSERT_TRUE(scenario_file::FormatStep(first, &out));
    EXPECT_STREQ(written, c.written);
    ASSERT_TRUE(scenario_file::Parse(written, &scenario, &error)) << error.message;
    const scenario_file::Step& again = scenario.steps[0];
    EXPECT_EQ(again.kind, first.kind);
    EXPECT_EQ(again.set.id, first.set.id);
    // Compared by bytes, which also tells -0.0 from 0.0 and shows a loss in the last digit. The
    // row 1e-320 is written as 9.99988867182683e-321: at that size doubles are so coarse that both
    // texts name the same one.
    EXPECT_EQ(std::memcmp(&again.set.value, &first.set.value, sizeof first.set.value), 0);
    EXPECT_EQ(std::memcmp(&again.seed, &first.seed, sizeof first.seed), 0);
    // All these parts are compared for every row, whatever its kind, so a row needs no check of
    // its own.
    EXPECT_EQ(std::memcmp(&again.expectOffset, &first.expectOffset, sizeof first.expectOffset), 0);
  }
}

// The exclamation mark parts module from gauge. Without one the module comes back empty and the
// whole text is the gauge; a hyphen in the gauge's name splits nothing.
TEST(ScenarioFile, SplitsGaugeNames) {
  struct Case {
    const char* text;
    const char* module;
    const char* gauge;
  };
  const Case cases[] = {{"RI", "", "RI"}, {"ZK8_N1_APU!RI", "ZK8_N1_APU", "RI"}, {"Orvane!Vel-Sound", "Orvane", "Vel-Sound"}};
  for (const Case& c : cases) {
    char module[64], gauge[64];
    scenario_file::SplitGaugeName(c.text, module, sizeof module, gauge, sizeof gauge);
    EXPECT_STREQ(module, c.module);
    EXPECT_STREQ(gauge, c.gauge);
  }
}

}  // namespace
