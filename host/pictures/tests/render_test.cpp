// Gauge pictures of the real modules under Wine: the bitmaps as the module's
// resources hold them, icon images chosen by value, the RI needle along its
// calibration, scaling to a width, and the rpm plot. Writes sample PNGs to
// the build's pictures folder.
#include "host/pictures/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "host/pictures/picture_cache.h"
#include "host/simulator/module_loader.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"

namespace {

// Pairs the library handle, which the render calls look bitmaps up in, with the module record that
// sim_host finds and runs gauges through. A null handle means the open failed.
struct Loaded {
  HMODULE handle;
  sim_host::Module module;
};

// The error text is dropped on failure, so callers must check the handle before using either
// member.
Loaded Open(const char* path) {
  sim_host::LoadedModule loaded;
  char error[400];
  if (!sim_host::OpenModule(path, &loaded, error, sizeof error)) return {nullptr, {nullptr, nullptr}};
  return {static_cast<HMODULE>(loaded.library), loaded.module};
}

// Opaque mid grey behind the drawings. The tests read a pixel that still has this value as one the
// gauge left alone.
constexpr uint32_t kCanvas = 0xFF808080u;

// Owns its pixels and frees them when it goes out of scope. Pass it by pointer or reference,
// because a copy would hold the same pixels and free them a second time.
struct Picture {
  raster::Surface canvas{0, 0, nullptr};
  ~Picture() { raster::FreeSurface(&canvas); }
  // Rows lie one after another from the top. Nothing checks the range, so x and y must be inside
  // the canvas.
  uint32_t At(int x, int y) const { return canvas.pixels[y * canvas.width + x]; }
};

// The gauge drawn alone at its size (width 0: default) on a canvas of its own.
bool Draw(const Loaded& m, sim_host::AnyGaugeHeader* gauge, Picture* p, int width = 0) {
  // The size is asked for first, with height 0 so that it follows from the width, and the same
  // width then goes to RenderGauge. Pass a fresh Picture each time: its canvas is replaced without
  // freeing an earlier one.
  int w = 0, h = 0;
  render::GaugeSize(m.handle, gauge, width, 0, &w, &h);
  p->canvas = raster::MakeSurface(w, h, kCanvas);
  return p->canvas.pixels != nullptr && render::RenderGauge(m.handle, gauge, &p->canvas, 0, 0, w, 0);
}

// Sizes are compared first, which keeps the one index valid for both pixel arrays.
bool Same(const Picture& a, const Picture& b) {
  if (a.canvas.width != b.canvas.width || a.canvas.height != b.canvas.height) return false;
  for (int i = 0; i < a.canvas.width * a.canvas.height; ++i)
    if (a.canvas.pixels[i] != b.canvas.pixels[i]) return false;
  return true;
}

// Also true for an empty canvas, so the tests assert that a surface was made or drawn before
// relying on it.
bool AllCanvas(const Picture& p) {
  for (int i = 0; i < p.canvas.width * p.canvas.height; ++i)
    if (p.canvas.pixels[i] != kCanvas) return false;
  return true;
}

// Sum of red, green and blue, from 0 to 765, with alpha ignored. The canvas grey gives 3 * 128 =
// 384, so a threshold above that cannot be met by bare canvas.
int Brightness(uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); }

// The module is loaded once for the suite, while the simulator state is reset and the gauges are
// installed and removed around each test. Tests click or set variables, run Cycle() to turn that
// into new values, and only then draw.
class ApuPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { apu_ = Open(GAUGES_DIR "/ZK8_N1_APU.gau"); }
  void SetUp() override {
    // A load that failed in SetUpTestSuite surfaces here, and the fatal failure keeps the test
    // body from running.
    ASSERT_NE(apu_.handle, nullptr);
    sim_host::Reset(apu_.module);
    sound_stand_in::Reset();
    for (int i = 0; i < sim_host::GaugeCount(apu_.module); ++i) sim_host::Install(G(i));
  }
  void TearDown() override {
    for (int i = 0; i < sim_host::GaugeCount(apu_.module); ++i) sim_host::Remove(G(i));
  }
  sim_host::AnyGaugeHeader* G(int i) { return sim_host::GaugeAt(apu_.module, i); }
  sim_host::AnyGaugeHeader* G(const char* name) { return sim_host::FindGauge(apu_.module, name); }
  void Cycle() {
    for (int i = 0; i < sim_host::GaugeCount(apu_.module); ++i) sim_host::Cycle(G(i));
  }
  // Value 2 of RI's last cycle, in percent. It changes only when a cycle runs.
  double Rpm() { return sim_host::LastValue(G("RI"), 2); }

  // The whole panel: RI on the left, the controls and lamps beside it.
  void DrawPanel(const char* path) {
    // An ASSERT in this helper returns from the helper alone; the calling test goes on, marked as
    // failed.
    Picture panel;
    panel.canvas = raster::MakeSurface(520, 200, 0xFF3A4048u);
    ASSERT_TRUE(render::RenderGauge(apu_.handle, G("RI"), &panel.canvas, 7, 7, 0, 0));
    // RI is 186 wide and starts at 7, so it ends at 193 and the controls begin just right of it.
    int x = 205;
    for (int i = 1; i <= 9; ++i, x += 24) {
      ASSERT_TRUE(render::RenderGauge(apu_.handle, G(i), &panel.canvas, x, 10, 0, 0));
    }
    for (int i = 10; i < 20; ++i) {
      // Five to a row: gauge 17 gives column 2, row 1 and lands at (329, 116).
      int col = (i - 10) % 5, row = (i - 10) / 5;
      ASSERT_TRUE(render::RenderGauge(apu_.handle, G(i), &panel.canvas, 205 + col * 62, 80 + row * 36, 0, 0));
    }
    EXPECT_TRUE(render::WritePng(panel.canvas, path));
  }

  static Loaded apu_;
};
Loaded ApuPictures::apu_;

TEST_F(ApuPictures, IconsShowTheImageOfTheirValue) {
  Cycle();
  Picture leverDown, lampDark, guardClosed;
  // The first three pictures show the state straight after install and serve as the reference for
  // those drawn after the clicks.
  ASSERT_TRUE(Draw(apu_, G("MainSwitch"), &leverDown));
  ASSERT_TRUE(Draw(apu_, G("ZabornikLamp"), &lampDark));
  ASSERT_TRUE(Draw(apu_, G("FuelSwitch"), &guardClosed));
  EXPECT_EQ(leverDown.canvas.width, 10);
  EXPECT_EQ(leverDown.canvas.height, 32);
  EXPECT_TRUE(AllCanvas(lampDark)) << "a dark lamp is black all over, and its black lets the panel through";

  // The clicks alone are not enough for new pictures: the Cycle() after them lets the gauges act
  // on the new positions.
  ASSERT_EQ(sim_host::Click(G("MainSwitch"), 0, 0), 1);
  ASSERT_EQ(sim_host::Click(G("FuelSwitch"), 0, 0), 1);
  Cycle();
  Picture leverUp, lampLit, guardLifted;
  ASSERT_TRUE(Draw(apu_, G("MainSwitch"), &leverUp));
  ASSERT_TRUE(Draw(apu_, G("ZabornikLamp"), &lampLit));
  ASSERT_TRUE(Draw(apu_, G("FuelSwitch"), &guardLifted));
  EXPECT_FALSE(Same(leverDown, leverUp));
  EXPECT_FALSE(Same(guardClosed, guardLifted));
  int green = 0;
  for (int i = 0; i < lampLit.canvas.width * lampLit.canvas.height; ++i) {
    uint32_t p = lampLit.canvas.pixels[i];
    // Both limits are strict, and the canvas has green exactly 0x80, so panel showing through the
    // lamp is not counted as green.
    green += ((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x80;
  }
  EXPECT_GT(green, 10) << "the lit ZabornikLamp shows its green legend";

  // A lever centred (index 2) draws the background's own picture over it.
  Picture generatorOff;
  ASSERT_TRUE(Draw(apu_, G("GeneratorSwitch"), &generatorOff));
  // Confirms that the picture just drawn belongs to index 2, so the comparisons below set the
  // centred lever against both other positions.
  EXPECT_EQ(sim_host::LastValue(G("GeneratorSwitch"), 2), 2.0);
  EXPECT_FALSE(Same(generatorOff, leverDown));
  EXPECT_FALSE(Same(generatorOff, leverUp));

  EXPECT_TRUE(render::WritePng(leverUp.canvas, PICTURES_DIR "/MainSwitch_up.png"));
  EXPECT_TRUE(render::WritePng(lampLit.canvas, PICTURES_DIR "/ZabornikLamp_lit.png"));
}

TEST_F(ApuPictures, RiNeedleFollowsItsCalibrationThroughARunUp) {
  // Sample 50 pixels out from the turning point (93, 93) towards the table's
  // points for 0 % (153, 45) and 100 % (89, 16).
  auto along = [](double px, double py, int* x, int* y) {
    // Dividing by the distance leaves only the direction, so both samples lie 50 pixels out
    // however far the table's points are. (153, 45) is (60, -48) from the centre at distance 76.8,
    // which gives (132, 62); (89, 16) gives (90, 43).
    double dx = px - 93, dy = py - 93, d = std::sqrt(dx * dx + dy * dy);
    *x = int(std::lround(93 + dx / d * 50));
    *y = int(std::lround(93 + dy / d * 50));
  };
  int x0, y0, x100, y100;
  along(153, 45, &x0, &y0);
  along(89, 16, &x100, &y100);

  Cycle();
  ASSERT_EQ(Rpm(), 0.0);
  Picture atZero;
  ASSERT_TRUE(Draw(apu_, G("RI"), &atZero));
  ASSERT_EQ(atZero.canvas.width, 186);
  // Above the canvas's 384, so only something brighter than bare panel passes.
  EXPECT_GT(Brightness(atZero.At(x0, y0)), 500) << "the white needle lies towards 0 %";
  EXPECT_EQ(atZero.At(x100, y100), kCanvas) << "the dial's black face (flags 0x4001) shows the panel";
  DrawPanel(PICTURES_DIR "/apu_panel_off.png");

  // A start: MainSwitch, FuelSwitch, RezhimSwitch, run permitted, StartButton;
  // the run-up to 100, a hold, then the StopButton and the spool-down.
  for (const char* name : {"MainSwitch", "FuelSwitch", "RezhimSwitch"}) {
    ASSERT_EQ(sim_host::Click(G(name), 0, 0), 1);
  }
  sim_host::SetVariable(769, 1.0);
  ASSERT_EQ(sim_host::Click(G("StartButton"), 0, 0), 1);
  // One sample per cycle, so its size also counts the cycles since the start.
  std::vector<double> rpm;
  bool halfDrawn = false;
  // The first 500 cycles run whatever the rpm, since it begins at 0; after that the loop ends once
  // the rpm is back at 0. The limit of 3000 ends a run that never spools down.
  for (int i = 0; i < 3000 && (rpm.size() < 500 || Rpm() > 0); ++i) {
    // Each pass adds one sample, so this holds once, and the StopButton is pressed just before
    // cycle 501.
    if (rpm.size() == 500) {
      ASSERT_EQ(sim_host::Click(G("StopButton"), 0, 0), 1);
    }
    Cycle();
    rpm.push_back(Rpm());
    // The rpm need not hit 50 exactly: the first cycle at or past it is drawn, and the flag
    // prevents further pictures.
    if (!halfDrawn && Rpm() >= 50) {
      halfDrawn = true;
      Picture half;
      ASSERT_TRUE(Draw(apu_, G("RI"), &half));
      EXPECT_TRUE(render::WritePng(half.canvas, PICTURES_DIR "/RI_half.png"));
    }
    // Fifty cycles before the stop, when the run-up must be over and the rpm holding at exactly
    // 100.
    if (rpm.size() == 450) {
      ASSERT_EQ(Rpm(), 100.0);
      Picture full;
      ASSERT_TRUE(Draw(apu_, G("RI"), &full));
      EXPECT_GT(Brightness(full.At(x100, y100)), 400) << "the needle lies towards 100 %";
      // The needle has left the 0 % direction, so the panel shows there again.
      EXPECT_EQ(full.At(x0, y0), kCanvas);
      EXPECT_TRUE(render::WritePng(full.canvas, PICTURES_DIR "/RI_full.png"));
      DrawPanel(PICTURES_DIR "/apu_panel_running.png");
      // Half the width: averaged down, the needle still shows.
      Picture small;
      ASSERT_TRUE(Draw(apu_, G("RI"), &small, 93));
      EXPECT_EQ(small.canvas.width, 93);
      EXPECT_EQ(small.canvas.height, 93);
      EXPECT_GT(Brightness(small.At(x100 / 2, y100 / 2)), 300);
      EXPECT_TRUE(render::WritePng(small.canvas, PICTURES_DIR "/RI_half_width.png"));
    }
  }
  // Without this, a run-up that skipped the half-way picture would go unnoticed.
  EXPECT_TRUE(halfDrawn);
  // Also fails when the loop ended at its cycle limit with the rpm still above 0.
  EXPECT_EQ(Rpm(), 0.0) << "spooled down";
  EXPECT_TRUE(render::WritePlot(PICTURES_DIR "/apu_rpm.png", "APU start, hold and stop", "apuRpm, %",
                                rpm.data(), int(rpm.size()), 0, 100));
}

// Records of our own over the APU module's bitmaps: a lever whose value
// callback returns what the test says, and a root that names no bitmap.
double leverValue = 0;
// The record is ignored. Set leverValue, then cycle fakeSwitch, then draw. The variable outlives a
// test, so each test that uses it sets it first.
double GAUGE_CALL LeverValue(ElementRecord*) { return leverValue; }

// Their imageFlags: every bit but 0x1, so black is drawn.
constexpr uint32_t kAllButBlackTransparent = ~raster::kImageBlackIsTransparent;
sim_host::AnyIcon fakeLever = {.head = {.elementKind = Icon, .imageId = 8192, .imageFlags = kAllButBlackTransparent},
                               .imageCount = 3,
                               .valueCallback = LeverValue};
ElementRecord* fakeLeverList[] = {&fakeLever.head, nullptr};
StaticImageElement fakeBase = {
    .head = {.elementKind = StaticImage, .imageId = 8194, .childList = fakeLeverList, .imageFlags = kAllButBlackTransparent}};
ElementRecord* fakeBaseList[] = {&fakeBase.head, nullptr};
// Not one of the module's own gauges, so the fixture's install and cycle loops do not reach it and
// tests cycle it themselves. Its bitmap ids are looked up in whichever handle is passed along,
// here the APU module's.
sim_host::AnyGaugeHeader fakeSwitch = {.headerVersion = 800, .gaugeName = "FakeSwitch",
                                        .elementList = fakeBaseList, .defaultWidth = 20};
StaticImageElement noBitmap = {.head = {.elementKind = StaticImage, .imageId = 4321}};
ElementRecord* noBitmapList[] = {&noBitmap.head, nullptr};
// The default width still gives this gauge a size, although its picture cannot be made.
sim_host::AnyGaugeHeader fakeMissing = {.headerVersion = 800, .gaugeName = "FakeMissing",
                                         .elementList = noBitmapList, .defaultWidth = 40};

TEST_F(ApuPictures, WildIconValuesStayWithinTheImagesAndMissingBitmapsFail) {
  // Drawn at twice the size: 20 x 64 from the 10 x 32 grid.
  auto drawLever = [&](double value, Picture* p) {
    leverValue = value;
    sim_host::Cycle(&fakeSwitch);
    return Draw(apu_, &fakeSwitch, p);
  };
  Picture atTwo, atNine, atMinus, atZero;
  ASSERT_TRUE(drawLever(2, &atTwo));
  ASSERT_TRUE(drawLever(9, &atNine));
  ASSERT_TRUE(drawLever(-3, &atMinus));
  ASSERT_TRUE(drawLever(0, &atZero));
  EXPECT_EQ(atTwo.canvas.width, 20);
  EXPECT_EQ(atTwo.canvas.height, 64);
  EXPECT_TRUE(Same(atNine, atTwo)) << "past the last image: the last image";
  EXPECT_TRUE(Same(atMinus, atZero)) << "below 0: image 0";
  EXPECT_FALSE(Same(atTwo, atZero));

  int w = 0, h = 0;
  render::GaugeSize(apu_.handle, &fakeMissing, 0, 0, &w, &h);
  EXPECT_EQ(w, 40);
  render::GaugeSize(apu_.handle, &fakeSwitch, 0, 50, &w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 50) << "a given height is kept";
  // A width alone: the height of the 10 x 32 grid's aspect, to the nearest pixel.
  const struct {
    int width, height;
  } widths[] = {{0, 64}, {11, 35}, {13, 42}, {3, 10}, {1, 3}, {7, 22}};
  for (const auto& c : widths) {
    SCOPED_TRACE(c.width);
    render::GaugeSize(apu_.handle, &fakeSwitch, c.width, 0, &w, &h);
    EXPECT_EQ(h, c.height);
  }
  Picture missing;
  missing.canvas = raster::MakeSurface(40, 40, 0xFF808080u);
  EXPECT_FALSE(render::RenderGauge(apu_.handle, &fakeMissing, &missing.canvas, 0, 0, 0, 0));
  EXPECT_EQ(missing.At(0, 0), 0xFF808080u) << "nothing drawn";
}

// The MainSwitch's own bitmaps in records whose imageFlags lack bit 0x1:
// there black is drawn, where the real gauge lets the canvas show.
TEST_F(ApuPictures, BlackShowsThePanelOnlyWhereTheFlagsSaySo) {
  Cycle();
  leverValue = 0;  // lever down, as MainSwitch after install
  sim_host::Cycle(&fakeSwitch);
  Picture flagged, unflagged;
  ASSERT_TRUE(Draw(apu_, G("MainSwitch"), &flagged));
  // Width 10 overrides the default 20, so both pictures have the same size and can be compared
  // pixel by pixel.
  ASSERT_TRUE(Draw(apu_, &fakeSwitch, &unflagged, 10));
  ASSERT_EQ(flagged.canvas.width, unflagged.canvas.width);
  ASSERT_EQ(flagged.canvas.height, unflagged.canvas.height);
  int through = 0;
  for (int i = 0; i < flagged.canvas.width * flagged.canvas.height; ++i) {
    uint32_t drawn = unflagged.canvas.pixels[i];
    // The unflagged picture shows where the bitmaps are black. There the flagged one must show
    // canvas, and everywhere else the two must agree.
    if (drawn == raster::kOpaqueBlack) {
      EXPECT_EQ(flagged.canvas.pixels[i], kCanvas) << i;
      ++through;
    } else {
      EXPECT_EQ(flagged.canvas.pixels[i], drawn) << i;
    }
  }
  // Makes sure the black branch was really taken, not just that no pixel disagreed.
  EXPECT_GT(through, 20) << "the switch's black shows the panel";
}

// Sixteen placements of one gauge at one size: composed and scaled once,
// each then a copy; a changed value or another size makes it again; a part
// off the canvas is that part of the whole; a gauge past the limit is not
// drawn.
TEST_F(ApuPictures, PicturesAreKeptPerSizeAndMadeAgainWhenTheyChange) {
  Cycle();
  render::ReleasePictures();
  Picture panel;
  panel.canvas = raster::MakeSurface(4 * 150, 4 * 150, kCanvas);
  for (int i = 0; i < 16; ++i)
    ASSERT_TRUE(render::RenderGauge(apu_.handle, G("RI"), &panel.canvas, (i % 4) * 150, (i / 4) * 150, 150, 0));
  picture_cache::Counts once = picture_cache::Stats();
  EXPECT_EQ(once.kept, 3u) << "the two bitmaps and one picture";
  EXPECT_GE(once.found, 15u);
  for (int i = 1; i < 16; ++i)
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 150; ++x)
        ASSERT_EQ(panel.At((i % 4) * 150 + x, (i / 4) * 150 + y), panel.At(x, y)) << i;

  // Half off the canvas: the part that shows is the whole's.
  Picture corner;
  corner.canvas = raster::MakeSurface(100, 100, kCanvas);
  ASSERT_TRUE(render::RenderGauge(apu_.handle, G("RI"), &corner.canvas, -50, -40, 150, 0));
  for (int y = 0; y < 100 && y + 40 < 150; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(corner.At(x, y), panel.At(x + 50, y + 40)) << x << "," << y;
  // Dragged further off: the part that shows now, not the one kept before.
  for (int left : {60, 20, 60}) {
    Picture further;
    further.canvas = raster::MakeSurface(100, 100, kCanvas);
    ASSERT_TRUE(render::RenderGauge(apu_.handle, G("RI"), &further.canvas, -left, -40, 150, 0));
    for (int y = 0; y < 100 && y + 40 < 150; ++y)
      for (int x = 0; x < 100 && x + left < 150; ++x)
        ASSERT_EQ(further.At(x, y), panel.At(x + left, y + 40)) << left << ": " << x << "," << y;
  }

  leverValue = 0;
  sim_host::Cycle(&fakeSwitch);
  Picture a, b, c;
  ASSERT_TRUE(Draw(apu_, &fakeSwitch, &a));
  leverValue = 1;
  sim_host::Cycle(&fakeSwitch);
  uint64_t before = picture_cache::Stats().kept;
  ASSERT_TRUE(Draw(apu_, &fakeSwitch, &b));
  EXPECT_GT(picture_cache::Stats().kept, before) << "another image: made again";
  EXPECT_FALSE(Same(a, b));
  ASSERT_TRUE(Draw(apu_, &fakeSwitch, &c, 30));
  EXPECT_EQ(c.canvas.width, 30);

  Picture huge;
  huge.canvas = raster::MakeSurface(64, 64, kCanvas);
  EXPECT_FALSE(render::RenderGauge(apu_.handle, G("RI"), &huge.canvas, 0, 0, raster::kMaxGaugeSide + 1, 0));
  EXPECT_TRUE(AllCanvas(huge)) << "nothing drawn";
  render::ReleasePictures();
  EXPECT_EQ(picture_cache::Stats().entries, 0);
}

TEST(ClockPicture, HandsAtASetTimeAtDefaultWidth) {
  Loaded clock = Open(GAUGES_DIR "/Karvo_Clock.gau");
  ASSERT_NE(clock.handle, nullptr);
  sim_host::Reset(clock.module);
  sim_host::AnyGaugeHeader* gauge = sim_host::FindGauge(clock.module, "Clock");
  ASSERT_NE(gauge, nullptr);
  sim_host::Install(gauge);
  // Seconds since midnight: 36000 + 600 + 30 = 36630.
  sim_host::SetVariable(557, 10 * 3600 + 10 * 60 + 30);  // 10:10:30
  sim_host::SetVariable(5, 30);
  sim_host::Cycle(gauge);
  sim_host::Cycle(gauge);
  Picture p, full;
  ASSERT_TRUE(Draw(clock, gauge, &p));
  EXPECT_EQ(p.canvas.width, 110);  // defaultWidth, half the 220 x 206 face
  EXPECT_EQ(p.canvas.height, 103);
  // The same cycle's hands again at the face's full width, so the two PNGs differ only in scale.
  ASSERT_TRUE(Draw(clock, gauge, &full, 220));
  EXPECT_TRUE(render::WritePng(p.canvas, PICTURES_DIR "/Clock_101030.png"));
  EXPECT_TRUE(render::WritePng(full.canvas, PICTURES_DIR "/Clock_101030_full.png"));
  sim_host::Remove(gauge);
}

// The Clock at 140 pixels, as on the APU panel, frame after frame while
// its hands move: each picture is mended from the last where the hands
// moved, and is the very picture a fresh composition makes (the cache
// emptied), for a start, a run of 18 cycles a second, jumps of the time and
// the stopwatch. The fresh pictures are byte for byte the ones the bench
// drew before pictures were mended (their hashes, taken from that bench).
TEST(ClockPicture, MendedFramesAreTheFreshPictures) {
  Loaded clock = Open(GAUGES_DIR "/Karvo_Clock.gau");
  ASSERT_NE(clock.handle, nullptr);
  sim_host::Reset(clock.module);
  sim_host::AnyGaugeHeader* gauge = sim_host::FindGauge(clock.module, "Clock");
  ASSERT_NE(gauge, nullptr);
  sim_host::Install(gauge);
  auto hash = [](const Picture& p) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < p.canvas.width * p.canvas.height; ++i) h = (h ^ p.canvas.pixels[i]) * 1099511628211ull;
    return h;
  };
  struct Frame {
    double time, seconds;
    bool click;        // the stopwatch's button before the frame
    uint64_t hash;     // of the fresh picture, as the bench drew it before mending
  } frames[] = {
      {45015, 15, false, 0x4ec03ab396cfaa7bull},
      {45015 + 1 / 18.0, 15 + 1 / 18.0, false, 0xa494b8ed78407dc0ull},
      {45015 + 2 / 18.0, 15 + 2 / 18.0, false, 0x9cf8659d2777d03eull},
      {37830.5, 30.5, false, 0x148975d2e799ba8eull},
      {37830.5 + 1 / 18.0, 30.5 + 1 / 18.0, true, 0xc549e071f7f57c44ull},
      {38443.8, 43.8, false, 0x4ca71d144e7216bbull},
      {38443.8 + 7 / 18.0, 44.1, true, 0x9ae5a2edddb419e0ull},
      {86399.9, 59.9, false, 0x740767cb3ef3ca2aull},
      {0, 0, false, 0x7622989fd1238473ull},
  };
  render::ReleasePictures();
  uint64_t composedBefore = 0;
  for (const Frame& f : frames) {
    if (f.click) sim_host::Click(gauge, 10, 130, 0x20000000);
    sim_host::SetVariable(557, f.time);
    sim_host::SetVariable(5, f.seconds);
    sim_host::Cycle(gauge);
    Picture mended, fresh;
    ASSERT_TRUE(Draw(clock, gauge, &mended, 140));
    picture_cache::Counts counts = picture_cache::Stats();
    EXPECT_GE(counts.kept + counts.reused, composedBefore + 1) << f.time << ": the hands moved: made again";
    composedBefore = counts.kept + counts.reused;
    Picture again;
    ASSERT_TRUE(Draw(clock, gauge, &again, 140));
    EXPECT_EQ(picture_cache::Stats().kept + picture_cache::Stats().reused, composedBefore)
        << f.time << ": nothing changed: not composed again";
    // A fresh one, with nothing kept, then the kept pictures made again
    // from this frame on as they were.
    render::ReleasePictures();
    ASSERT_TRUE(Draw(clock, gauge, &fresh, 140));
    EXPECT_TRUE(Same(mended, fresh)) << f.time << ": the mended picture differs from a fresh one";
    EXPECT_TRUE(Same(again, fresh)) << f.time;
    EXPECT_EQ(hash(fresh), f.hash) << f.time << ": not the picture the bench drew before";
    render::ReleasePictures();
    // Two frames before this one, so that the next is mended.
    Picture warm;
    ASSERT_TRUE(Draw(clock, gauge, &warm, 140));
    sim_host::SetVariable(557, f.time + 0.01);
    sim_host::Cycle(gauge);
    ASSERT_TRUE(Draw(clock, gauge, &warm, 140));
    composedBefore = picture_cache::Stats().kept + picture_cache::Stats().reused;
  }
  sim_host::Click(gauge, 10, 130, 0x20000000);  // the stopwatch back at reset, for the next test
  sim_host::Remove(gauge);
}

// Frames as the live window draws them, one a cycle with nothing emptied
// between them (the stopwatch started, stopped and reset on the way, the
// time jumping once): the run is byte for byte the bench's pictures from
// before pictures were mended (their hash, taken from that bench). A
// mended pixel made otherwise than a whole scaling makes it shows here.
TEST(ClockPicture, FramesOfARunAreTheBenchsPictures) {
  Loaded clock = Open(GAUGES_DIR "/Karvo_Clock.gau");
  ASSERT_NE(clock.handle, nullptr);
  sim_host::Reset(clock.module);
  sim_host::AnyGaugeHeader* gauge = sim_host::FindGauge(clock.module, "Clock");
  ASSERT_NE(gauge, nullptr);
  sim_host::Install(gauge);
  render::ReleasePictures();
  uint64_t all = 1469598103934665603ull;
  for (int frame = 0; frame < 40; ++frame) {
    if (frame == 8 || frame == 16 || frame == 30) sim_host::Click(gauge, 10, 130, 0x20000000);
    sim_host::SetVariable(557, 45015 + frame / 18.0 + (frame >= 20 ? 95.5 : 0));
    sim_host::SetVariable(5, 15 + frame / 18.0);
    sim_host::Cycle(gauge);
    Picture p;
    ASSERT_TRUE(Draw(clock, gauge, &p, 140));
    for (int i = 0; i < p.canvas.width * p.canvas.height; ++i) all = (all ^ p.canvas.pixels[i]) * 1099511628211ull;
  }
  EXPECT_EQ(all, 0xa4d1ef78662d0702ull) << "a frame differs from the bench's picture before mending";
  sim_host::Remove(gauge);
}

}  // namespace
