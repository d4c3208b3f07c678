// The version resource of every built module, read as Windows reads it
// (the version library, as Explorer's properties page does).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What to expect of one module. A null string is skipped rather than required to be absent.
struct VersionRow {
  const char* module;
  // What the modules' rules give; null where they give nothing.
  const char* fileDescription;
  const char* productName;
  const char* fileVersionText;
  // Four 16-bit parts, two to a DWORD with the earlier one in the high half: 0x00010000 and
  // 0x00000000 are 1.0.0.0.
  DWORD fileVersionMS, fileVersionLS;  // 0, 0: not given
};

constexpr VersionRow kModules[] = {
    {"Karvo_Clock.gau", "Flight Simulator 2000 Gauge", "Clock", "1.0.0", 0x00010000, 0x00000000},
    // The other two: version 1.0.0.0, as the Clock.
    {"Orvane.gau", nullptr, nullptr, nullptr, 0x00010000, 0x00000000},
    {"ZK8_N1_APU.gau", nullptr, nullptr, nullptr, 0x00010000, 0x00000000},
};

// A string of the version resource's first translation, or null.
const char* StringValue(const std::vector<char>& info, const char* name) {
  // Mirrors the resource's layout, a language followed by a code page. Only the first pair is
  // used, and a block too short to hold one gives null.
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT size = 0;
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) ||
      size < sizeof *translation)
    return nullptr;
  char path[128];
  // String blocks are named by both numbers in hex, each padded to four digits: language 0x409 and
  // code page 1200 give 040904b0.
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage,
                name);
  char* value = nullptr;
  if (!VerQueryValueA(info.data(), path, reinterpret_cast<void**>(&value), &size)) return nullptr;
  // Points into info, so the caller must keep that buffer alive and unchanged while using the
  // string.
  return value;
}

TEST(ModuleVersion, EveryModuleCarriesTheVersionItsRulesGive) {
  for (const VersionRow& row : kModules) {
    SCOPED_TRACE(row.module);
    std::string path = std::string(GAUGE_DIR) + "\\" + row.module;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    // A failed ASSERT ends the whole test, so the modules after this one are not looked at.
    ASSERT_NE(size, 0u) << "no version resource (error " << GetLastError() << ")";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    ASSERT_GE(fixedSize, sizeof *fixed);
    // The signature Windows defines for this structure; it shows that the block really is one.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    if (row.fileVersionMS != 0 || row.fileVersionLS != 0) {
      EXPECT_EQ(fixed->dwFileVersionMS, row.fileVersionMS);
      EXPECT_EQ(fixed->dwFileVersionLS, row.fileVersionLS);
      EXPECT_EQ(fixed->dwProductVersionMS, row.fileVersionMS);
      EXPECT_EQ(fixed->dwProductVersionLS, row.fileVersionLS);
      // Only the bits set in the mask are valid, so the others are left out of the check.
      EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug, patched or private build";
    }

    const struct {
      const char* name;
      const char* expected;
    } strings[] = {
        {"FileDescription", row.fileDescription},
        {"ProductName", row.productName},
        {"FileVersion", row.fileVersionText},
    };
    for (const auto& s : strings) {
      // The rows with three null strings have only their fixed fields checked.
      if (s.expected == nullptr) continue;
      const char* value = StringValue(info, s.name);
      ASSERT_NE(value, nullptr) << s.name;
      EXPECT_STREQ(value, s.expected) << s.name;
    }
  }
}

}  // namespace
