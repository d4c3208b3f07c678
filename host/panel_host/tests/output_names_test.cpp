// The one rule for the bench's files: plain names, no devices, no two
// outputs of a run that Windows would take for one file, no cut paths.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/panel_host/output_names.h"

namespace {

using output_names::Claim;
using output_names::Outputs;

Outputs outputs;  // large: not on the stack

// OUTPUTS is shared by the tests and outlives each of them, so a test starts here; otherwise
// earlier claims would shift the indexes and clash with new names.
void Fresh(const char* folder) {
  outputs = {};
  outputs.folder = folder;
}

TEST(OutputNames, RefusesWhatWindowsWouldNotTakeAsAPlainFileOfItsOwn) {
  struct Case {
    const char* name;
    const char* why;  // the start of why; null: claimed
  };
  const Case cases[] = {
      {"shot.png", nullptr},
      {"COM1", "COM1 is a device name"},
      {"nul", "nul is a device name"},
      {"prn", "prn is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9), not a file"},
      {"PRN.csv", "PRN.csv is a device name"},
      {"AUX.log", "AUX.log is a device name"},
      {"com9.txt", "com9.txt is a device name"},
      {"Lpt1", "Lpt1 is a device name"},
      {"prn1.png", nullptr},
      {"comz.png", nullptr},  // a port is a digit
      {"LPT:.png", "not a plain file name"},
      {"pr.png", nullptr},
      {"abc.png", nullptr},  // three letters, no device
      {"aux.x", "aux.x is a device name"},
      {"Con.txt.", "Con.txt. is a device name"},
      {"lpt9.png", "lpt9.png is a device name"},
      {"COM0.png", nullptr},   // no such port
      {"LPT10.png", nullptr},  // nor this
      {"console.png", nullptr},
      {"nul_Window00.png", nullptr},
      {"...", "not a plain file name"},
      {"a/b.png", "not a plain file name"},
      {"a\\b.png", "not a plain file name"},
      {"", "not a plain file name"},
      {"trace.csv", "trace.csv is already an output of this run (trace.csv)"},
      {"TRACE.CSV", "TRACE.CSV is already an output of this run (trace.csv)"},
      {"offsets.log.", "offsets.log. is already an output of this run (offsets.log)"},
      {"offsets.log..", "offsets.log.. is already an output of this run"},
      {"s.png", "s.png is already an output of this run (line 4: S.png)"},
      {"offsets.lo", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh("Z:\\out");
    char why[300] = "";
    ASSERT_GE(Claim(&outputs, "trace.csv", 0, why, sizeof why), 0) << why;
    ASSERT_GE(Claim(&outputs, "offsets.log", 0, why, sizeof why), 0) << why;
    ASSERT_GE(Claim(&outputs, "S.png", 4, why, sizeof why), 0) << why;
    int claimed = Claim(&outputs, c.name, 7, why, sizeof why);
    if (c.why == nullptr) {
      EXPECT_EQ(claimed, 3) << why;
      EXPECT_EQ(std::string(outputs.outputs[3].path), std::string("Z:\\out\\") + c.name);
      EXPECT_STREQ(outputs.outputs[3].name, c.name);
    } else {
      EXPECT_EQ(claimed, -1);
      EXPECT_EQ(std::strncmp(why, c.why, std::strlen(c.why)), 0) << why;
      EXPECT_EQ(outputs.count, 3);
    }
  }
}

// An output's path joins its name with the folder's own separator, so a
// message shows one kind ("Z:/out\trace.csv" mixed them).
TEST(OutputNames, JoinsWithTheFoldersOwnSeparator) {
  struct Case {
    const char* folder;
    const char* path;
  } cases[] = {{"Z:/tmp/out", "Z:/tmp/out/trace.csv"},
               {"Z:\\tmp\\out", "Z:\\tmp\\out\\trace.csv"},
               {"Z:\\tmp/out", "Z:\\tmp/out\\trace.csv"},
               {"out", "out\\trace.csv"}};
  for (const Case& c : cases) {
    Fresh(c.folder);
    char why[400];
    int index = Claim(&outputs, "trace.csv", 0, why, sizeof why);
    ASSERT_GE(index, 0) << why;
    EXPECT_STREQ(outputs.outputs[index].path, c.path);
    EXPECT_STREQ(outputs.outputs[index].name, "trace.csv");
  }
}

// Two window pictures whose paths a long folder would cut to one: the
// second path does not fit and is refused, never cut.
TEST(OutputNames, RefusesAPathThatDoesNotFitWhole) {
  // 3 + 242 makes 245 characters. With the separator and a name of 14 that is 260, one more than
  // fits beside the closing zero in a buffer of 260.
  std::string folder = "Z:\\" + std::string(242, 'f');
  Fresh(folder.c_str());
  char why[400];
  ASSERT_GE(Claim(&outputs, "s_Window0.png", 1, why, sizeof why), 0) << why;  // 245 + 1 + 13: 259, all there is
  for (const char* name : {"s_Window00.png", "s_Window01.png"}) {
    EXPECT_EQ(Claim(&outputs, name, 1, why, sizeof why), -1);
    EXPECT_NE(std::strstr(why, "would be 260 characters, more than 259"), nullptr) << why;
  }
  EXPECT_EQ(outputs.count, 1);
  // 273 + 1 + 9 gives the 283 below: here the folder alone is already too long.
  std::string longer = "Z:\\" + std::string(270, 'f');
  Fresh(longer.c_str());
  EXPECT_EQ(Claim(&outputs, "trace.csv", 0, why, sizeof why), -1);
  EXPECT_NE(std::strstr(why, "would be 283 characters, more than 259"), nullptr) << why;
}

TEST(OutputNames, ComparesNamesAsWindowsDoes) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {{"VC01.png", "vc01.PNG", true}, {"a.", "a", true},     {"a...", "A", true},
                        {"a.b", "a", false},            {"ab", "a", false},    {"s_VC01.png", "s_VC01.png", true},
                        {"x.png.", "x.png", true},       {"x.png", "x.pn", false}, {"x.png . ", "X.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(output_names::SameName(c.a, c.b), c.same);
    EXPECT_EQ(output_names::SameName(c.b, c.a), c.same);
  }
}

TEST(OutputNames, KeepsTheWrittenApartFromTheClaimed) {
  Fresh(".");
  char why[200];
  int first = Claim(&outputs, "a.png", 1, why, sizeof why);
  int second = Claim(&outputs, "b.png", 2, why, sizeof why);
  // Claim only reserves the name. Written marks that one entry and returns its path, so the checks
  // below must follow it.
  EXPECT_STREQ(output_names::Written(&outputs, second), ".\\b.png");
  EXPECT_FALSE(outputs.outputs[first].written);
  EXPECT_TRUE(outputs.outputs[second].written);
}

// A file the run reads is never written, however it is named: the output's
// path and the input's are compared as files, so another spelling, a link or
// a hard link is found in either order of claiming. (Natively the output's
// path FOLDER\NAME is one file name in the folder above.)
TEST(OutputNames, NoInputIsAnOutputByAnyName) {
  auto make = [](const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
  };
#ifdef _WIN32
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  std::string dir = std::string(temp) + "output_names_" + std::to_string(GetCurrentProcessId());
  std::string folder = dir + "\\Out";
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string output = folder + "\\live.txt", other = dir + "\\other.txt", hard = dir + "\\hard.txt";
  ASSERT_TRUE(make(output));
  ASSERT_TRUE(make(other));
  DeleteFileA(hard.c_str());
  ASSERT_TRUE(CreateHardLinkA(hard.c_str(), output.c_str(), nullptr));
  std::vector<std::string> same = {output, dir + "\\OUT\\LIVE.TXT", dir + "\\.\\Out\\live.txt",
                                   dir + "\\Out\\..\\Out\\live.txt", dir + "/Out/live.txt", hard};
  std::vector<std::string> made = {hard, other, output};
#else
  char temp[] = "/tmp/output_names_XXXXXX";
  ASSERT_NE(mkdtemp(temp), nullptr);
  std::string dir = temp, folder = dir + "/out";
  std::string output = folder + "/live.txt";  // what Claim makes of live.txt: the folder's own separator
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string other = dir + "/other.txt", link = dir + "/link.txt", hard = dir + "/hard.txt";
  ASSERT_TRUE(make(output));
  ASSERT_TRUE(make(other));
  ASSERT_EQ(symlink(output.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(output.c_str(), hard.c_str()), 0);
  std::vector<std::string> same = {output, dir + "/./out/live.txt",
                                   dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/out/live.txt", link, hard};
  std::vector<std::string> made = {link, hard, other, output};
#endif
  struct Case {
    std::string input;
    bool same;
  };
  std::vector<Case> cases = {{other, false}, {dir + "/missing.txt", false}};  // no file, no input
  for (const std::string& path : same) cases.push_back({path, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    char why[600] = "";
    // The input first: the claim is refused.
    Fresh(folder.c_str());
    ASSERT_TRUE(output_names::AddInput(&outputs, "the scenario", c.input.c_str(), why, sizeof why)) << why;
    int claimed = Claim(&outputs, "live.txt", 0, why, sizeof why);
    if (c.same) {
      EXPECT_EQ(claimed, -1);
      EXPECT_EQ(std::string(why), "live.txt is the scenario this run reads (" + c.input +
                                      "): the run would write over it; choose another --out or name");
    } else {
      EXPECT_EQ(claimed, 0) << why;
    }
    // The output first: the input is refused.
    Fresh(folder.c_str());
    ASSERT_EQ(Claim(&outputs, "x.png", 0, why, sizeof why), 0) << why;
    ASSERT_EQ(Claim(&outputs, "live.txt", 3, why, sizeof why), 1) << why;
    why[0] = '\0';
    EXPECT_EQ(output_names::AddInput(&outputs, "the scenario", c.input.c_str(), why, sizeof why), !c.same);
    if (c.same) {
      // The output it is, and no word of the other.
      EXPECT_EQ(std::string(why), "live.txt is the scenario this run reads (" + c.input +
                                      "): the run would write over it; choose another --out or name"
                                      " (the output of line 3)");
    }
  }
  for (const std::string& path : made) std::remove(path.c_str());
#ifdef _WIN32
  RemoveDirectoryA(folder.c_str());
  RemoveDirectoryA(dir.c_str());
#else
  rmdir(folder.c_str());
  rmdir(dir.c_str());
#endif
}

}  // namespace
