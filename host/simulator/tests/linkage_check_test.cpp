// The loader's check of a module's records, on a small image of words laid
// out as a module's: sound records pass, and each kind of junk the host
// would otherwise read through is refused with what lies where.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "host/simulator/linkage_check.h"

namespace {

// The image's size in words, 8192 bytes in all. Cases that need a record cut off by the module's
// end place it by counting back from here.
constexpr int kWords = 2048;
alignas(8) uint32_t image[kWords];

// Records link to each other by 32-bit addresses, so a pointer is narrowed to one word. The
// module's base handed to the check is made the same way, which keeps links and bounds comparable.
uint32_t At(int word) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&image[word])); }

// Word offsets of the records in the image.
enum : int {
  // The gaps leave room for whole records: a 50-word header at 32 ends at word 81, before the name
  // at 100. A record that grows must not reach the next offset.
  kImport = 0, kLinkage = 8, kHeader = 32, kName = 100, kList = 110, kIcon = 120, kChildList = 160, kNeedle = 170,
  kTable = 240, kAreas = 260,
};

// A module's records: one gauge "Gauge" of two layers (an icon, then a
// calibrated needle) with one mouse area.
void Lay() {
  // Zero does much of the work here: it ends the gauge and element lists and leaves the callbacks
  // unset, so only words that matter are written below.
  std::memset(image, 0, sizeof image);
  // Word 1 is moduleInit, and the gauge list starts at word 6: one header address, then the 0 that
  // ends it.
  uint32_t linkage[] = {kLinkageId, 0, 0, 0, 0, 0x800, At(kHeader), 0};
  std::memcpy(&image[kLinkage], linkage, sizeof linkage);
  image[kHeader + 0] = 800;
  image[kHeader + 1] = At(kName);
  image[kHeader + 2] = At(kList);
  image[kHeader + 20] = At(kAreas);
  // Six bytes, so the terminating zero is copied too.
  std::memcpy(&image[kName], "Gauge", 6);
  image[kList] = At(kIcon);
  image[kIcon + 0] = Icon;
  // The icon leads to the needle through a list of its own, so the check must descend a level to
  // reach it.
  image[kIcon + 10] = At(kChildList);
  image[kChildList] = At(kNeedle);
  image[kNeedle + 0] = Needle;
  image[kNeedle + 28] = At(kTable);
  image[kNeedle + 29] = 2;
  image[kAreas + 0] = ChildArea;
  // An area takes 11 words, so the end mark stands where a second area would start.
  image[kAreas + 11] = ListEnd;
}

TEST(LinkageCheck, RefusesJunkTheHostWouldReadThrough) {
  struct Case {
    const char* name;
    // Gets the addresses of both record pointers, so a case can move a record as well as spoil the
    // image.
    std::function<void(const uint32_t** linkage, const ImportTableRecord** import)> junk;
    const char* why;  // null: sound
  };
  // Not zero, which would read as absent, and far below the image.
  const uint32_t kJunk = 0x10;
  const Case cases[] = {
      {"sound", [](auto, auto) {}, nullptr},
      {"sound without areas or layers", [](auto, auto) { image[kHeader + 2] = image[kHeader + 20] = 0; }, nullptr},
      {"import table", [&](auto, const ImportTableRecord** import) {
         *import = reinterpret_cast<const ImportTableRecord*>(kJunk);
       }, "its ImportTable record lies outside the module"},
      {"linkage ending at the module's end, no gauges", [](const uint32_t** linkage, auto) {
         // Words 2041 to 2047: the record fits exactly, so this guards against a bound that is one
         // word too strict.
         image[kWords - 7] = kLinkageId;  // its seven words, the last the list's end
         *linkage = &image[kWords - 7];
       }, nullptr},
      {"linkage at the end", [](const uint32_t** linkage, auto) { *linkage = &image[kWords - 3]; },
       "its Linkage record lies outside the module"},
      {"module init", [&](auto, auto) { image[kLinkage + 1] = kJunk; },
       "its moduleInit or moduleDeinit (0x00000010, 0x00000000) lies outside the module"},
      {"gauge address", [](auto, auto) { image[kLinkage + 6] = 0x12345678; },
       "gauge 1 of its list (its header at 0x12345678) lies outside the module"},
      {"header past the end", [](auto, auto) {
         // Starts at word 2008 and would need words up to 2057, ten past the end.
         image[kWords - 40] = 800;  // a version 800 header is 50 words long
         image[kLinkage + 6] = At(kWords - 40);
       },
       "gauge 1 of its list (its header at 0x"},
      {"gauge list without end", [](const uint32_t** linkage, auto) {
         // From word 2034 on, the list's 14 entries all name a good header, so only the missing
         // end can be at fault.
         for (int w = kWords - 20; w < kWords; ++w) image[w] = At(kHeader);
         image[kWords - 20] = kLinkageId;
         for (int w = kWords - 19; w < kWords - 14; ++w) image[w] = 0;
         *linkage = &image[kWords - 20];
       }, "its gauge list has no end within the module"},
      {"name address", [&](auto, auto) { image[kHeader + 1] = kJunk; },
       "gauge 1 of its list has no name within the module (0x00000010)"},
      {"name without end", [](auto, auto) {
         // Fills the last four words, leaving no zero byte before the module's end.
         std::memset(&image[kWords - 4], 'A', 16);
         image[kHeader + 1] = At(kWords - 4);
       }, "gauge 1 of its list has no name within the module"},
      {"callback", [&](auto, auto) { image[kHeader + 21] = kJunk; },
       "gauge \"Gauge\": its callback lies outside the module"},
      {"element list", [&](auto, auto) { image[kHeader + 2] = kJunk; },
       "gauge \"Gauge\": its element list lies outside the module"},
      {"element past the end", [](auto, auto) {
         image[kWords - 20] = Icon;  // its head fits, an icon's length does not
         image[kList] = At(kWords - 20);
       }, "gauge \"Gauge\": its element record lies outside the module"},
      {"layers in a ring", [](auto, auto) { image[kNeedle + 10] = At(kList); },
       "gauge \"Gauge\": its element list (more layers than any gauge has) lies outside the module"},
      {"calibration table", [&](auto, auto) { image[kNeedle + 28] = kJunk; },
       "gauge \"Gauge\": its needle's calibration table lies outside the module"},
      {"calibration count", [](auto, auto) { image[kNeedle + 29] = 0x40000000; },
       "gauge \"Gauge\": its needle's calibration table lies outside the module"},
      {"value callback", [&](auto, auto) { image[kNeedle + 56] = kJunk; },
       "gauge \"Gauge\": its value callback lies outside the module"},
      {"mouse areas without end", [](auto, auto) {
         // Areas at words 2015, 2026 and 2037 fill the image to its last word, with no room for an
         // end mark.
         for (int w = kWords - 33; w < kWords; w += 11) image[w] = ChildArea;
         image[kHeader + 20] = At(kWords - 33);
       }, "gauge \"Gauge\": its mouse area list lies outside the module"},
      {"mouse callback", [&](auto, auto) { image[kAreas + 9] = kJunk; },
       "gauge \"Gauge\": its mouse callback lies outside the module"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Laid anew for each case, since the one before may have spoiled it.
    Lay();
    const uint32_t* linkage = &image[kLinkage];
    const auto* import = reinterpret_cast<const ImportTableRecord*>(&image[kImport]);
    c.junk(&linkage, &import);
    char why[256] = "";
    bool sound = sim_host::CheckRecords({At(0), sizeof image}, import, linkage, why, sizeof why);
    EXPECT_EQ(sound, c.why == nullptr) << why;
    if (c.why != nullptr) {
      // Only the start must match, so an expected text can stop before an address that differs
      // from run to run.
      EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << why;
    }
  }
}

}  // namespace
