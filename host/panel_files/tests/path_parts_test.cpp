// Taking paths apart, with either separator and at a drive's root.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/common/path_parts.h"

namespace {

TEST(PathParts, FolderAndFileNameWithEitherSeparator) {
  struct Case {
    const char* path;
    const char* folder;  // null: no folder part, left unchanged
    const char* file;
  };
  const Case cases[] = {
      {"Z:\\sim\\Gauges\\ZK8_N1_APU.gau", "Z:\\sim\\Gauges", "ZK8_N1_APU.gau"},
      {"Z:/work/panels\\apu/panel.cfg", "Z:/work/panels\\apu", "panel.cfg"},
      {"Z:\\panel.cfg", "Z:\\", "panel.cfg"},
      {"Z:\\sim\\Gauges\\", "Z:\\sim", ""},
      {"\\panel.cfg", "\\", "panel.cfg"},
      {"panel.cfg", nullptr, "panel.cfg"},
      {"", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(path_parts::FileName(c.path), c.file);
    // CutToFolder edits its argument in place, so each case hands it a fresh copy and keeps the
    // original path for the checks.
    char folder[64];
    std::snprintf(folder, sizeof folder, "%s", c.path);
    EXPECT_EQ(path_parts::CutToFolder(folder), c.folder != nullptr);
    // Where CutToFolder returns false, the buffer must still hold the whole path, as with
    // "panel.cfg". At a root the separator stays: "Z:\panel.cfg" is cut to "Z:\", not to "Z:".
    EXPECT_STREQ(folder, c.folder != nullptr ? c.folder : c.path);
  }
}

}  // namespace
