// The write-back's file work, natively: what lands on disk (the bytes of
// panel.cfg, its backup, its mode) and what the user is told, with the
// hostile cases a panel folder can hold (links, read-only files, backups of
// earlier sessions, a write that fails half way).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/panel_files/panel_cfg_writer.h"
#include "host/panel_files/panel_file.h"

namespace {

using panel_cfg_writer::Change;

constexpr char kText[] =
    "[Window Titles]\r\nWindow00=APU\r\n[Window00]\r\n"
    "gauge00=ZK8_N1_APU!RI, 10, 40\r\n"
    "gauge01=ZK8_N1_APU!MainSwitch, 228, 108, 20 // the switch\r\n";
constexpr char kMoved[] =
    "[Window Titles]\r\nWindow00=APU\r\n[Window00]\r\n"
    "gauge00=ZK8_N1_APU!RI, 10, 40\r\n"
    "gauge01=ZK8_N1_APU!MainSwitch, 1258, 1118, 20 // the switch\r\n";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  struct stat s;
  return lstat(path.c_str(), &s) == 0;
}

class PanelCfgFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/panel_cfg_file_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    panel_ = dir_ + "/panel.cfg";
    backup_[0] = '\0';  // a new session
    Put(panel_, kText);
    panel_file::Error error;
    ASSERT_TRUE(panel_file::Parse(kText, &parsed_, &error));
  }
  void TearDown() override { std::system(("chmod -R u+w " + dir_ + " && rm -rf " + dir_).c_str()); }

  // W with MainSwitch moved to (1258, 1118): true when written; the message.
  bool Write(const std::string& path, std::string* message, uint64_t fingerprint = 0) {
    const panel_file::Placement& p = parsed_.placements[1];
    change_ = {p.line, p.lineFingerprint, "Window00", p.module, p.gauge, {1258, 1118, 20, 0}, 0, 0};
    bool ok = panel_cfg_writer::WriteFile(path.c_str(), fingerprint != 0 ? fingerprint : parsed_.textFingerprint,
                                          &change_, 1, backup_, sizeof backup_, &result_);
    *message = result_.message;
    return ok;
  }

  std::string dir_, panel_;
  panel_file::Panel parsed_;
  Change change_;
  char backup_[600] = "";
  panel_cfg_writer::WriteResult result_;
};

TEST_F(PanelCfgFile, WritesBesideTheFileAndRenamesItInKeepingItsModeAndEveryOlderBackup) {
  chmod(panel_.c_str(), 0640);
  Put(panel_ + ".bak", "an earlier session's backup");
  std::string message;
  ASSERT_TRUE(Write(panel_, &message)) << message;
  EXPECT_EQ(message, "wrote 1 changed line to " + panel_);
  EXPECT_EQ(Slurp(panel_), kMoved);
  EXPECT_EQ(Slurp(panel_ + ".bak"), "an earlier session's backup");
  EXPECT_EQ(std::string(backup_), panel_ + ".bak1");  // the next free name
  EXPECT_EQ(Slurp(panel_ + ".bak1"), kText);
  struct stat s;
  ASSERT_EQ(stat(panel_.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  EXPECT_FALSE(Exists(panel_ + ".new"));
  // The next write of the session finds the line as written, and makes no
  // second backup.
  parsed_.placements[1].lineFingerprint = change_.written;
  uint64_t written = result_.fingerprint;
  ASSERT_TRUE(Write(panel_, &message, written)) << message;
  EXPECT_EQ(message, "wrote 0 changed lines to " + panel_);
  EXPECT_FALSE(Exists(panel_ + ".bak2"));
}

// Each refusal leaves panel.cfg as it was and says why.
TEST_F(PanelCfgFile, RefusesWhatItCannotWriteSafelyAndSaysWhy) {
  struct Case {
    const char* what;
    void (*arrange)(const std::string& panel);
    const char* says;
    bool backupLeft;
    bool newFilesLeft = false;  // the arrangement's own PATH.new files, untouched
  } cases[] = {
      {"a read-only panel.cfg, as an editor refuses it", [](const std::string& p) { chmod(p.c_str(), 0444); },
       "it is read-only", false},
      {"100 backups of earlier sessions",
       [](const std::string& p) {
         Put(p + ".bak", "old");
         for (int n = 1; n < panel_cfg_writer::kMaxBackups; ++n) Put(p + ".bak" + std::to_string(n), "old");
       },
       "no free backup name", true},
      {"a panel.cfg past 1 MB", [](const std::string& p) { Put(p, kText + std::string(size_t(1) << 20, ';')); },
       "larger than 1 MB, too large to write back", false},
      {"100 new files beside it that are not ours",
       [](const std::string& p) {
         Put(p + ".new", "someone's");
         for (int n = 1; n < panel_cfg_writer::kMaxBackups; ++n) Put(p + ".new" + std::to_string(n), "someone's");
       },
       "no free name for the new file beside it", true, true},
      {"the gauge's line edited since it was read",
       [](const std::string& p) {
         std::string text = kText;
         text.replace(text.find("228"), 3, "229");
         Put(p, text);
       },
       ":5: the gauge's line is gone or was edited since it was read", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.arrange(panel_);
    std::string before = Slurp(panel_);
    struct stat was;
    stat(panel_.c_str(), &was);
    std::string message;
    EXPECT_FALSE(Write(panel_, &message));
    EXPECT_EQ(message.rfind("not written: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(Slurp(panel_), before);
    struct stat now;
    stat(panel_.c_str(), &now);
    EXPECT_EQ(now.st_mode, was.st_mode);
    if (c.newFilesLeft) {
      EXPECT_EQ(Slurp(panel_ + ".new"), "someone's");
      EXPECT_EQ(Slurp(panel_ + ".new" + std::to_string(panel_cfg_writer::kMaxBackups - 1)), "someone's");
    } else {
      EXPECT_FALSE(Exists(panel_ + ".new"));
    }
    if (!c.backupLeft) {
      EXPECT_FALSE(Exists(panel_ + ".bak"));
    }
  }
}

// A write that fails half way (a full disk, here a file size limit): the
// old file whole, no new file left, the reason said.
TEST_F(PanelCfgFile, AFailedWriteLeavesTheOldFileWhole) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit was;
  getrlimit(RLIMIT_FSIZE, &was);
  struct rlimit limit = was;
  limit.rlim_cur = sizeof kText - 1;  // the backup fits, the longer new text does not
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string message;
  bool written = Write(panel_, &message);
  setrlimit(RLIMIT_FSIZE, &was);
  EXPECT_FALSE(written);
  EXPECT_NE(message.find("cannot write " + panel_ + ".new: File too large"), std::string::npos) << message;
  EXPECT_EQ(Slurp(panel_), kText);
  EXPECT_FALSE(Exists(panel_ + ".new"));
}

// Links: a panel.cfg.new planted as a link to a file outside is never
// followed; a panel.cfg that is a link is written through, the link kept.
TEST_F(PanelCfgFile, FollowsNoPlantedLinkAndWritesThroughALinkedPanelFile) {
  std::string outside = dir_ + "/outside.txt";
  Put(outside, "not the bench's");
  ASSERT_EQ(symlink(outside.c_str(), (panel_ + ".new").c_str()), 0);
  std::string message;
  ASSERT_TRUE(Write(panel_, &message)) << message;
  EXPECT_EQ(Slurp(outside), "not the bench's");
  EXPECT_EQ(Slurp(panel_), kMoved);
  struct stat s;
  ASSERT_EQ(lstat((panel_ + ".new").c_str(), &s), 0);
  EXPECT_TRUE(S_ISLNK(s.st_mode));  // left as it was
  ASSERT_EQ(lstat(panel_.c_str(), &s), 0);
  EXPECT_TRUE(S_ISREG(s.st_mode));

  TearDown();
  SetUp();
  ASSERT_EQ(mkdir((dir_ + "/real").c_str(), 0755), 0);
  std::string real = dir_ + "/real/panel.cfg";
  ASSERT_EQ(rename(panel_.c_str(), real.c_str()), 0);
  ASSERT_EQ(symlink("real/panel.cfg", panel_.c_str()), 0);
  ASSERT_TRUE(Write(panel_, &message)) << message;
  EXPECT_TRUE(result_.throughLink);
  EXPECT_EQ(message, "wrote 1 changed line to " + real);
  ASSERT_EQ(lstat(panel_.c_str(), &s), 0);
  EXPECT_TRUE(S_ISLNK(s.st_mode));
  EXPECT_EQ(Slurp(real), kMoved);
  EXPECT_EQ(Slurp(real + ".bak"), kText);
}

}  // namespace
