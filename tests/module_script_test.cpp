// A module's resource script against its records, natively, where no
// resources are built: every bitmap that an element names (each image of
// an icon) has its BITMAP line, no line names a bitmap beyond those and the
// module's unnamed ones, each file is there as an 8- or 24-bit BMP, and the
// version resource carries the fields the module's rules give. Under Wine
// the same resources are read from the built .gau (module_version_test and
// the bitmap tests); this catches a wrong number in the script without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "host/simulator/module_under_test.h"
#include "tests/resource_script.h"
#include "host/simulator/sim_host.h"

namespace {

struct ScriptRow {
  const char* module;
  std::set<uint32_t> unnamedBitmaps;  // carried though no record names them
  const char* fileDescription;
  const char* productName;
  const char* fileVersionText;
};

const ScriptRow kModules[] = {
    {"ZK8_N1_APU", {6145}, "ZK8 N1 APU panel gauges", "ZK8 N1 panel", "1.0.0.0"},
    {"Karvo_Clock", {}, "Flight Simulator 2000 Gauge", "Clock", "1.0.0"},
    {"Orvane", {}, "Flight Simulator 2000 Gauge", "Vel-Sound", "1.0.0.0"},
};

const ScriptRow* Row() {
  for (const ScriptRow& row : kModules)
    if (std::strcmp(row.module, MODULE_NAME) == 0) return &row;
  return nullptr;
}

// Every bitmap id that the loaded module's elements name.
std::set<uint32_t> NamedBitmaps() {
  sim_host::Module module = FreshModuleUnderTest();
  std::set<uint32_t> ids;
  for (int g = 0; g < sim_host::GaugeCount(module); ++g) {
    sim_host::AnyGaugeHeader* gauge = sim_host::GaugeAt(module, g);
    for (int layer = 1; layer <= sim_host::LayerCount(gauge); ++layer) {
      ElementRecord* element = sim_host::Layer(gauge, layer);
      uint32_t count = 1;
      if (element->elementKind == Icon) count = reinterpret_cast<sim_host::AnyIcon*>(element)->imageCount;
      for (uint32_t i = 0; i < count; ++i) ids.insert(element->imageId + i);
    }
  }
  return ids;
}

// The bits per pixel of a BMP file, or 0 if it is none.
int BmpBits(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  unsigned char head[30] = {};
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n < sizeof head || head[0] != 'B' || head[1] != 'M') return 0;
  return head[28] | head[29] << 8;
}

class ModuleScript : public ::testing::Test {
 protected:
  void SetUp() override {
    row = Row();
    ASSERT_NE(row, nullptr) << MODULE_NAME;
    script = resource_script::Read(MODULE_SCRIPT);
    ASSERT_TRUE(script.read) << MODULE_SCRIPT;
  }
  const ScriptRow* row = nullptr;
  resource_script::Script script;
};

TEST_F(ModuleScript, ABitmapLineForEveryBitmapTheRecordsNameAndNoOther) {
  std::set<uint32_t> wanted = NamedBitmaps();
  for (uint32_t id : row->unnamedBitmaps) {
    EXPECT_EQ(wanted.count(id), 0u) << id << " is named by a record after all";
    wanted.insert(id);
  }
  std::set<uint32_t> lines;
  for (const resource_script::Bitmap& bitmap : script.bitmaps) {
    EXPECT_TRUE(lines.insert(bitmap.id).second) << "bitmap " << bitmap.id << " given twice";
    std::string path = std::string(MODULE_SOURCE_DIR) + "/" + bitmap.file;
    if (BmpBits(path) == 0) path = std::string(PROJECT_DIR) + "/" + bitmap.file;
    int bits = BmpBits(path);
    EXPECT_TRUE(bits == 8 || bits == 24) << bitmap.id << ": " << bitmap.file << " (" << bits << " bits)";
  }
  EXPECT_EQ(lines, wanted);
}

TEST_F(ModuleScript, VersionResource) {
  using resource_script::Fields;
  using resource_script::Value;
  // Windows finds the version resource under id 1 (VS_VERSION_INFO) only.
  std::string name;
  for (const std::string& line : script.lines)
    if (line.size() > 12 && line.compare(line.size() - 12, 12, " VERSIONINFO") == 0) name = line.substr(0, line.size() - 12);
  EXPECT_TRUE(name == "1" || name == "VS_VERSION_INFO") << "VERSIONINFO under \"" << name << "\"";
  const std::vector<std::string> one = {"1", "0", "0", "0"};
  EXPECT_EQ(Fields(script, "FILEVERSION"), one);
  EXPECT_EQ(Fields(script, "PRODUCTVERSION"), one);
  EXPECT_EQ(Fields(script, "FILEFLAGS"), std::vector<std::string>{"0"}) << "no debug, patched or private build";
  EXPECT_EQ(Fields(script, "FILETYPE"), std::vector<std::string>{"VFT_DLL"});
  std::vector<std::string> subtype = Fields(script, "FILESUBTYPE");
  ASSERT_EQ(subtype.size(), 1u);
  EXPECT_TRUE(subtype[0] == "0" || subtype[0] == "VFT2_UNKNOWN") << subtype[0];

  EXPECT_EQ(Value(script, "FileDescription"), row->fileDescription);
  EXPECT_EQ(Value(script, "ProductName"), row->productName);
  EXPECT_EQ(Value(script, "FileVersion"), row->fileVersionText);
  EXPECT_EQ(Value(script, "ProductVersion"), row->fileVersionText);
  EXPECT_EQ(Value(script, "InternalName"), row->module);
  EXPECT_EQ(Value(script, "OriginalFilename"), std::string(row->module) + ".gau");

  // Every string is plain text: no escape but the optional terminating \0.
  for (const std::string& line : script.lines) {
    if (line.compare(0, 7, "VALUE \"") != 0 || line.back() != '"') continue;
    std::string name = line.substr(7, line.find('"', 7) - 7);
    std::string text = Value(script, name);
    for (char ch : text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F && ch != '\\') << name << ": " << text;
  }

  // The translation names the string block: language 0x409, code page 1200.
  std::string value = Value(script, "Translation");
  ASSERT_FALSE(value.empty());
  unsigned language = 0, codePage = 0;
  ASSERT_EQ(std::sscanf(value.c_str(), "%i , %u", &language, &codePage), 2) << value;
  EXPECT_EQ(language, 0x409u);
  EXPECT_EQ(codePage, 1200u);
  char block[16];
  std::snprintf(block, sizeof block, "%04X%04X", language, codePage);
  EXPECT_EQ(resource_script::StringBlock(script), block);
}

}  // namespace
