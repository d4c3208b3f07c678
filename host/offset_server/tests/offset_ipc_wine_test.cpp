// The real offset client, with the real Windows calls, against our offset
// server in another process: window messages, atoms and file mappings as
// Wine gives them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "apu/offset_ipc/offset_ipc.h"
#include "host/common/text_builder.h"
#include "host/offset_server/tests/server_process.h"

namespace {

using namespace offset_server;

std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  char path[MAX_PATH];
  text_builder::TextBuilder(path, sizeof path).Format("%sipc_%lu_%s", dir, GetCurrentProcessId(), name);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

class OffsetIpcWine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop is this program's own: any window now is a leftover.
    ASSERT_EQ(FindWindowExA(nullptr, nullptr, kIpcWindowClass, nullptr), nullptr);
    ASSERT_EQ(FindWindowExA(nullptr, nullptr, kIpcFallbackWindowClass, nullptr), nullptr);
  }
  void TearDown() override {
    IpcClose();
    server.Stop();
  }

  void Open() {
    int32_t error = -1;
    ASSERT_EQ(IpcOpen(0, &error), 1);
    ASSERT_EQ(error, IpcOk);
  }

  ServerProcess server;
};

TEST_F(OffsetIpcWine, BatchesLandInTheServersOffsetSpace) {
  std::string seed = TempPath("seed.txt"), dump = TempPath("dump.txt"), log = TempPath("log.txt");
  if (FILE* f = std::fopen(seed.c_str(), "w")) {
    std::fputs("0x0B7C 4 4194304\n0x0B80 4 12\n", f);
    std::fclose(f);
  }
  std::string arguments = "--seed \"" + seed + "\" --dump \"" + dump + "\" --log \"" + log + "\"";
  ASSERT_TRUE(server.Start(arguments.c_str()));
  Open();
  EXPECT_EQ(server.Control(kControlBlocks), 1u);
  EXPECT_EQ(server.Control(kControlLastSize), 58u);
  EXPECT_EQ(ipcLink.simulatorVersion, offset_space::kDefaultSimulatorCode);

  uint32_t level = 0, capacity = 0;
  double generator = 28.5;
  uint32_t bleed = 0x01020304;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &level, &error), 1);
  ASSERT_EQ(IpcRead(0x0B80, 4, &capacity, &error), 1);
  ASSERT_EQ(IpcWrite(0x282C, 8, &generator, &error), 1);
  ASSERT_EQ(IpcWrite(0x2870, 4, &bleed, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(error, IpcOk);
  EXPECT_EQ(level, 4194304u);
  EXPECT_EQ(capacity, 12u);
  EXPECT_EQ(server.Control(kControlPeekWord, 0x2870), 0x01020304u);
  uint64_t bits;
  std::memcpy(&bits, &generator, 8);
  EXPECT_EQ(server.Control(kControlPeekWord, 0x282C), uint32_t(bits));
  EXPECT_EQ(server.Control(kControlPeekWord, 0x2830), uint32_t(bits >> 32));

  // A second open is refused and the link goes on working.
  EXPECT_EQ(IpcOpen(0, &error), 0);
  EXPECT_EQ(error, IpcAlreadyOpen);
  server.Control(kControlPokeWord, 0x0B7C, 777);
  ASSERT_EQ(IpcRead(0x0B7C, 4, &level, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(level, 777u);

  IpcClose();
  server.Stop();
  std::string dumped = ReadFile(dump);
  EXPECT_NE(dumped.find("0x2870 4 0x01020304"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("0x0B7C 4 0x00000309"), std::string::npos) << dumped;
  std::string logged = ReadFile(log);
  EXPECT_NE(logged.find(std::string("block 1 ") + kIpcBlockNamePrefix), std::string::npos) << logged;
  EXPECT_NE(logged.find("size 58 result 1"), std::string::npos) << logged;
  DeleteFileA(seed.c_str());
  DeleteFileA(dump.c_str());
  DeleteFileA(log.c_str());
}

TEST_F(OffsetIpcWine, VersionAnswers) {
  const struct {
    const char* what;
    const char* windowClass;
    const char* arguments;
    uint32_t requested;
    int32_t code;
    uint32_t blocks;
  } cases[] = {
      {"found as the fallback class", kIpcFallbackWindowClass, "", 0, IpcOk, 1},
      {"zeros", kIpcWindowClass, "--zeros", 0, IpcVersionRejected, 5},
      {"zeros as the fallback class", kIpcFallbackWindowClass, "--zeros", 0, IpcVersionRejectedFallback, 5},
      {"other simulator", kIpcWindowClass, "--code 7", 8, IpcWrongSimulator, 1},
      {"old server", kIpcWindowClass, "--seed-version", 0, IpcVersionRejected, 1},
  };
  std::string seed = TempPath("old.txt");
  if (FILE* f = std::fopen(seed.c_str(), "w")) {
    std::fputs("0x3304 4 0x19980004\n", f);
    std::fclose(f);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string arguments = c.arguments;
    if (arguments == "--seed-version") arguments = "--seed \"" + seed + "\"";
    ASSERT_TRUE(server.Start(arguments.c_str(), c.windowClass));
    int32_t error = -1;
    EXPECT_EQ(IpcOpen(c.requested, &error), c.code == IpcOk ? 1 : 0);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(server.Control(kControlBlocks), c.blocks);
    EXPECT_EQ(ipcLink.viewBase != nullptr, c.code == IpcOk);
    IpcClose();
    server.Stop();
  }
  DeleteFileA(seed.c_str());
}

TEST_F(OffsetIpcWine, ServerThatReturnsTwoIsRefused) {
  ASSERT_TRUE(server.Start(""));
  Open();
  server.Control(kControlSetResult, 0, 2);
  server.Control(kControlPokeWord, 0x0B7C, 5);
  uint32_t value = 0xDEAD;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  EXPECT_EQ(IpcProcess(&error), 0);
  EXPECT_EQ(error, IpcRequestRefused);
  EXPECT_EQ(server.Control(kControlLastResult), 2u);
  EXPECT_EQ(value, 0xDEADu);
}

TEST_F(OffsetIpcWine, ServerThatIsGoneGivesNoAnswer) {
  ASSERT_TRUE(server.Start(""));
  Open();
  server.Stop();
  uint32_t value = 0xDEAD;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  DWORD started = GetTickCount();
  EXPECT_EQ(IpcProcess(&error), 0);
  DWORD took = GetTickCount() - started;
  EXPECT_TRUE(error == IpcNoAnswer || error == IpcSendFailed) << error;
  EXPECT_GE(took, 850u);  // nine waits of 100 ms
  std::printf("gone server: code %d after %lu ms\n", int(error), took);
  EXPECT_EQ(value, 0xDEADu);
  EXPECT_EQ(IpcProcess(&error), 0);
  EXPECT_EQ(error, IpcNothingQueued);
}

TEST_F(OffsetIpcWine, MappingOfTheNextNameMadeBeforehandIsRefused) {
  ASSERT_TRUE(server.Start(""));
  char name[64];
  std::snprintf(name, sizeof name, "%s%lX:%X", kIpcBlockNamePrefix, GetCurrentProcessId(),
                ipcLink.openCount + 1);
  HANDLE other = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x8000, name);
  ASSERT_NE(other, nullptr);
  int32_t error = -1;
  EXPECT_EQ(IpcOpen(0, &error), 0);
  EXPECT_EQ(error, IpcMappingFailed);
  EXPECT_EQ(GlobalFindAtomA(name), 0);  // the atom went with the failed open
  CloseHandle(other);
  Open();  // the next name is free
}

// Blocks a client could get wrong, sent by hand: refused, nothing stored.
TEST_F(OffsetIpcWine, ServerRefusesUnsoundBlocks) {
  ASSERT_TRUE(server.Start(""));
  const char* name = "OffsetServerTest:bad";
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x8000, name);
  ASSERT_NE(mapping, nullptr);
  auto* block = static_cast<uint32_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(block, nullptr);
  ATOM atom = GlobalAddAtomA(name);
  UINT message = RegisterWindowMessageA(kIpcMessageName);
  const struct {
    const char* what;
    uint32_t words[8];
    uint32_t result;
  } cases[] = {
      {"sound write", {2, 0x100, 4, 0xAAAAAAAA, 0}, 1},
      {"unknown kind", {2, 0x100, 4, 0xBBBBBBBB, 7, 0, 0, 0}, 0},
      {"write past the space", {2, 0x100, 4, 0xBBBBBBBB, 2, 0xFFFF, 4, 0}, 0},
      {"read past the block", {2, 0x100, 4, 0xBBBBBBBB, 1, 0, 0x8000, 0}, 0},
      {"offset wraps", {2, 0x100, 4, 0xBBBBBBBB, 2, 0xFFFFFFFE, 4, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(block, 0, 0x8000);
    std::memcpy(block, c.words, sizeof c.words);
    DWORD_PTR result = 99;
    ASSERT_NE(SendMessageTimeoutA(server.Window(), message, atom, 0, SMTO_BLOCK, 2000, &result), 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(server.Control(kControlPeekWord, 0x100), 0xAAAAAAAAu);
  }
  // A block with no terminator anywhere in the mapping.
  for (uint32_t i = 0; i < 0x8000 / 4; i += 4) {
    block[i] = 1;
    block[i + 1] = 0;
    block[i + 2] = 0;
    block[i + 3] = 0;
  }
  DWORD_PTR result = 99;
  ASSERT_NE(SendMessageTimeoutA(server.Window(), message, atom, 0, SMTO_BLOCK, 2000, &result), 0);
  EXPECT_EQ(result, 0u);
  GlobalDeleteAtom(atom);
  UnmapViewOfFile(block);
  CloseHandle(mapping);
}

// The library form, as panel_host.exe runs it: the server on a thread of
// this process.
TEST_F(OffsetIpcWine, LibraryFormServesOnItsOwnThread) {
  offset_server::Options options;
  options.desktop = GetThreadDesktop(GetCurrentThreadId());
  ASSERT_TRUE(offset_server::Start(options));
  uint32_t level = 4096;
  ASSERT_TRUE(offset_server::Poke(0x0B7C, 4, &level));
  Open();
  uint32_t read = 0, written = 1;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &read, &error), 1);
  ASSERT_EQ(IpcWrite(0x206C, 4, &written, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(read, 4096u);
  uint32_t stored = 0;
  ASSERT_TRUE(offset_server::Peek(0x206C, 4, &stored));
  EXPECT_EQ(stored, 1u);
  IpcClose();
  offset_server::Stop();
  EXPECT_FALSE(offset_server::Running());
  EXPECT_EQ(FindWindowExA(nullptr, nullptr, kIpcWindowClass, nullptr), nullptr);
}

// The embedder's view of the exchanges: every served block, decoded, with
// the result answered; the unsound one refused is not handed out.
struct Watched {
  uint32_t blocks;
  uint32_t results[4];
  uint32_t writes;
  uint32_t writeOffset, writeSize;
  uint8_t writeBytes[8];
  uint32_t reads;
};

void WatchBlock(const offset_block::Block& block, uint32_t result, void* context) {
  auto* w = static_cast<Watched*>(context);
  if (w->blocks < 4) w->results[w->blocks] = result;
  w->blocks += 1;
  uint32_t cursor = 0;
  offset_block::Request r;
  while (block.Next(&cursor, &r)) {
    if (r.kind == kIpcKindRead) {
      w->reads += 1;
      continue;
    }
    w->writes += 1;
    w->writeOffset = r.offset;
    w->writeSize = r.size;
    std::memcpy(w->writeBytes, r.data, r.size < 8 ? r.size : 8);
  }
}

TEST_F(OffsetIpcWine, EmbedderSeesEachServedBlock) {
  Watched watched = {};
  offset_server::Options options;
  options.desktop = GetThreadDesktop(GetCurrentThreadId());
  options.onBlock = WatchBlock;
  options.onBlockContext = &watched;
  ASSERT_TRUE(offset_server::Start(options));
  Open();  // the version query: one block, two reads and the 1004 write
  ASSERT_EQ(watched.blocks, 1u);
  EXPECT_EQ(watched.reads, 2u);
  EXPECT_EQ(watched.writeOffset, kIpcClientTagOffset);

  const double generator = 28.0;
  uint32_t level = 0;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &level, &error), 1);
  ASSERT_EQ(IpcWrite(0x2870, 8, &generator, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  ASSERT_EQ(watched.blocks, 2u);
  EXPECT_EQ(watched.results[1], 1u);
  EXPECT_EQ(watched.writes, 2u);
  EXPECT_EQ(watched.writeOffset, 0x2870u);
  EXPECT_EQ(watched.writeSize, 8u);
  EXPECT_EQ(std::memcmp(watched.writeBytes, &generator, 8), 0);

  // A read past the offset space: refused, not handed out.
  ASSERT_EQ(IpcRead(0xFFFE, 4, &level, &error), 1);
  EXPECT_EQ(IpcProcess(&error), 0);
  EXPECT_EQ(error, IpcRequestRefused);
  EXPECT_EQ(watched.blocks, 2u);
  IpcClose();
  offset_server::Stop();
}

// Whoever holds the block's mapping (its name is predictable) may rewrite
// it while the server serves. A thread keeps flipping the header words of
// the queued requests between sound and unsound values: every exchange is
// either refused or answered as queued, the server survives, and its lock
// is free afterwards (the dump and a clean exchange return).
struct Flipper {
  volatile uint32_t* words;
  volatile LONG stop;
  uint32_t flips;
};

DWORD WINAPI FlipHeaderWords(void* context) {
  auto* f = static_cast<Flipper*>(context);
  // A read of 4 at 0x100, then a write of 4 at 0x104: kind, size and the
  // write's size, each between its queued value and one that the server
  // must refuse (an unknown kind, sizes past the view).
  const struct { uint32_t word, sound, unsound; } flips[] = {
      {0, 1, 3}, {2, 4, 0xFFF0}, {5 + 2, 4, 0x10000},
  };
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < 50000000 && f->stop == 0; ++i) {
    seed = seed * 1103515245 + 12345;
    const auto& flip = flips[(seed >> 16) % 3];
    f->words[flip.word] = (seed >> 8) & 1 ? flip.unsound : flip.sound;
    f->flips += 1;
    if (i % 64 == 0) SwitchToThread();
  }
  return 0;
}

TEST_F(OffsetIpcWine, HeaderWordsFlippedMidExchangeAreRefusedOrServed) {
  offset_server::Options options;
  options.desktop = GetThreadDesktop(GetCurrentThreadId());
  ASSERT_TRUE(offset_server::Start(options));
  const uint32_t stored = 0x5EED5EED;
  ASSERT_TRUE(offset_server::Poke(0x100, 4, &stored));
  Open();

  Flipper flipper = {reinterpret_cast<volatile uint32_t*>(ipcLink.viewBase), 0, 0};
  HANDLE thread = CreateThread(nullptr, 0, FlipHeaderWords, &flipper, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  uint32_t served = 0, refused = 0;
  for (uint32_t i = 0; i < 400; ++i) {
    uint32_t read = 0, written = i;
    int32_t error = -1;
    ASSERT_EQ(IpcRead(0x100, 4, &read, &error), 1);
    ASSERT_EQ(IpcWrite(0x104, 4, &written, &error), 1);
    if (IpcProcess(&error) == 1) {
      served += 1;
      EXPECT_EQ(read, stored) << "exchange " << i;
    } else {
      refused += 1;
      ASSERT_EQ(error, IpcRequestRefused) << "exchange " << i;
      EXPECT_EQ(read, 0u);
    }
  }
  flipper.stop = 1;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  std::printf("%u served, %u refused, %u flips\n", served, refused, flipper.flips);
  EXPECT_GT(refused, 0u);  // the flips did reach the server

  uint32_t read = 0;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x100, 4, &read, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(read, stored);
  std::string dump = TempPath("flip_dump.txt");
  EXPECT_TRUE(offset_server::Dump(dump.c_str()));
  EXPECT_NE(ReadFile(dump).find("0x0100 4 0x5EED5EED"), std::string::npos);
  DeleteFileA(dump.c_str());
  IpcClose();
  offset_server::Stop();
}

// The server in this process, its window on this program's desktop.
bool StartHere(const char* seedPath = nullptr) {
  offset_server::Options options;
  options.desktop = GetThreadDesktop(GetCurrentThreadId());
  options.seedPath = seedPath;
  return offset_server::Start(options);
}

// A block made by hand under a name of the test's choosing, as a client
// (or one posing as one) would make it.
struct HandBlock {
  HANDLE mapping = nullptr;
  uint32_t* words = nullptr;
  ATOM atom = 0;
  bool Make(const char* name) {
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kIpcMappingSize, name);
    words = mapping ? static_cast<uint32_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    atom = GlobalAddAtomA(name);
    return words != nullptr && atom != 0;
  }
  // A read of 4 at offset, then the terminator.
  void QueueRead(uint32_t offset) {
    const uint32_t block[] = {kIpcKindRead, offset, 4, 0, 0, 0};
    std::memcpy(words, block, sizeof block);
  }
  uint32_t Send() {
    DWORD_PTR result = 99;
    if (SendMessageTimeoutA(offset_server::Window(), RegisterWindowMessageA(kIpcMessageName), atom, 0,
                            SMTO_BLOCK, 2000, &result) == 0)
      return 99;
    return uint32_t(result);
  }
  void Close() {
    if (atom != 0) GlobalDeleteAtom(atom);
    if (words != nullptr) UnmapViewOfFile(words);
    if (mapping != nullptr) CloseHandle(mapping);
    *this = {};
  }
};

bool MappingExists(const char* name) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping != nullptr) CloseHandle(mapping);
  return mapping != nullptr;
}

// The server keeps a block's view while its name stays; a closed block
// leaves nothing named behind, and a new block under an old name (a module
// loaded anew counts its opens from 1 again) is served from its own
// memory, as is a block sent again after a time-out.
TEST_F(OffsetIpcWine, KeptViewFollowsTheBlockItsNameNowNames) {
  ASSERT_TRUE(StartHere());
  const uint32_t first = 0x11111111, second = 0x22222222;
  ASSERT_TRUE(offset_server::Poke(0x100, 4, &first));
  ASSERT_TRUE(offset_server::Poke(0x200, 4, &second));
  const char* name = "OffsetServerTest:kept";
  HandBlock block;
  ASSERT_TRUE(block.Make(name));
  block.QueueRead(0x100);
  EXPECT_EQ(block.Send(), 1u);
  EXPECT_EQ(block.words[4], first);
  block.QueueRead(0x200);
  EXPECT_EQ(block.Send(), 1u);
  EXPECT_EQ(block.words[4], second) << "a new block in the kept view";
  block.words[4] = 0;
  EXPECT_EQ(block.Send(), 1u) << "the same block sent again";
  EXPECT_EQ(block.words[4], second);
  block.Close();
  EXPECT_FALSE(MappingExists(name)) << "the server holds the name of a closed block";

  ASSERT_TRUE(block.Make(name));
  block.QueueRead(0x100);
  EXPECT_EQ(block.Send(), 1u);
  EXPECT_EQ(block.words[4], first) << "the new block under the old name";
  block.Close();
  EXPECT_EQ(offset_server::Steer(kControlBlocks), 4u);
  EXPECT_TRUE(offset_server::Stop());
}

// The kept view serves, with nothing asked, while the message bears its
// atom; an atom whose number comes back for another name, and a closed
// block's name under another atom, are mapped afresh, so a write queued in
// a closed block and never sent is not applied, and the new block's read
// is answered in its own memory. With the same atom number and name back,
// the embedder's Forget tells the server.
TEST_F(OffsetIpcWine, NewBlockUnderAnOldAtomOrNameIsServedFromItsOwnMemory) {
  ASSERT_TRUE(StartHere());
  const uint32_t first = 0x11111111, written = 0x77777777;
  ASSERT_TRUE(offset_server::Poke(0x100, 4, &first));
  auto queueUnsentWrite = [](HandBlock& block) {
    const uint32_t request[] = {kIpcKindWrite, 0x300, 4, written, 0};
    std::memcpy(block.words, request, sizeof request);
  };
  struct Case {
    const char* what;
    const char* second;  // the new block's name
    bool filler;         // an atom takes the freed number first
    bool forget;         // the embedder says a client closed
    bool unsent;         // a write queued in the closed block, never sent
  };
  const Case cases[] = {
      {"the atom's number back for another name", "OffsetServerTest:other", false, false, false},
      {"the closed block's name under another atom", "OffsetServerTest:old", true, false, true},
      {"the same atom and name, told by Forget", "OffsetServerTest:old", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandBlock old;
    ASSERT_TRUE(old.Make("OffsetServerTest:old"));
    old.QueueRead(0x100);
    ASSERT_EQ(old.Send(), 1u);
    ATOM oldAtom = old.atom;
    if (c.unsent) queueUnsentWrite(old);
    old.Close();
    ATOM filler = c.filler ? GlobalAddAtomA("OffsetServerTest:filler") : 0;
    if (c.forget) offset_server::Forget();
    HandBlock fresh;
    ASSERT_TRUE(fresh.Make(c.second));
    if (c.filler) EXPECT_NE(fresh.atom, oldAtom);
    else EXPECT_EQ(fresh.atom, oldAtom) << "the atom table gave another number: the case is not shown";
    fresh.QueueRead(0x100);
    EXPECT_EQ(fresh.Send(), 1u);
    EXPECT_EQ(fresh.words[4], first) << "the new block's read is answered in its own memory";
    uint32_t stored = 0;
    ASSERT_TRUE(offset_server::Peek(0x300, 4, &stored));
    EXPECT_EQ(stored, 0u) << "a write never sent was applied";
    fresh.Close();
    if (filler != 0) GlobalDeleteAtom(filler);
  }
  EXPECT_TRUE(offset_server::Stop());
}

// The dump names a double by its first byte, as the write and the say
// lines do, in seed text that reads back to the same double; its log
// shows each request decoded, as the offsets pane does.
TEST_F(OffsetIpcWine, DumpAndLogNameADoubleByItsFirstByte) {
  std::string log = TempPath("double.log"), dump = TempPath("double.dump");
  offset_server::Options options;
  options.desktop = GetThreadDesktop(GetCurrentThreadId());
  options.logPath = log.c_str();
  ASSERT_TRUE(offset_server::Start(options));
  HandBlock block;
  ASSERT_TRUE(block.Make("OffsetServerTest:double"));
  const double ten = 10.0;
  uint32_t request[6] = {kIpcKindWrite, 0x282C, 8, 0, 0, 0};
  std::memcpy(&request[3], &ten, 8);
  std::memcpy(block.words, request, sizeof request);
  EXPECT_EQ(block.Send(), 1u);
  block.Close();
  ASSERT_TRUE(offset_server::Dump(dump.c_str()));
  EXPECT_TRUE(offset_server::Stop());
  std::string dumped = ReadFile(dump);
  EXPECT_NE(dumped.find("0x282C 8 10.0"), std::string::npos) << dumped;
  EXPECT_EQ(dumped.find("0x2830"), std::string::npos) << dumped;
  std::string logged = ReadFile(log);
  EXPECT_NE(logged.find("block 1 OffsetServerTest:double size 24 result 1"), std::string::npos) << logged;
  EXPECT_NE(logged.find("  write 0x282C 8  10"), std::string::npos) << logged;
  std::remove(log.c_str());
  std::remove(dump.c_str());
}

// A refused block is logged by its first bytes, as its sender wrote them,
// to show what was wrong with it.
TEST_F(OffsetIpcWine, LogShowsARefusedBlockByItsFirstBytes) {
  std::string log = TempPath("refused.log");
  offset_server::Options options;
  options.desktop = GetThreadDesktop(GetCurrentThreadId());
  options.logPath = log.c_str();
  ASSERT_TRUE(offset_server::Start(options));
  HandBlock block;
  ASSERT_TRUE(block.Make("OffsetServerTest:unsound"));
  const uint32_t unsound[] = {7, 0x100, 4, 0x11223344, 0};  // no such kind
  std::memcpy(block.words, unsound, sizeof unsound);
  EXPECT_EQ(block.Send(), 0u);
  block.Close();
  EXPECT_TRUE(offset_server::Stop());
  std::string logged;
  for (char c : ReadFile(log))
    if (c != '\r') logged += c;
  EXPECT_NE(logged.find("block 1 OffsetServerTest:unsound size 0 result 0\n"
                        "07 00 00 00 00 01 00 00 04 00 00 00 44 33 22 11\n"
                        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"),
            std::string::npos)
      << logged;
  std::remove(log.c_str());
}

// A refused block keeps what its sender wrote: the served mark is for
// served blocks only.
TEST_F(OffsetIpcWine, RefusedBlockIsNotMarked) {
  ASSERT_TRUE(StartHere());
  HandBlock block;
  ASSERT_TRUE(block.Make("OffsetServerTest:refused"));
  const uint32_t unsound[] = {7, 0x100, 4, 0, 0};  // no such kind
  std::memcpy(block.words, unsound, sizeof unsound);
  EXPECT_EQ(block.Send(), 0u);
  EXPECT_EQ(block.words[0], 7u);
  block.QueueRead(0x100);
  EXPECT_EQ(block.Send(), 1u) << "the block written anew in the same view";
  EXPECT_EQ(block.words[0], kServedMark);
  block.Close();
  EXPECT_TRUE(offset_server::Stop());
}

// The panel's way: the window on the calling thread, so a send from it is
// a call of the window procedure; the client works unchanged.
TEST_F(OffsetIpcWine, ServerOnTheCallersThreadServesItsSends) {
  offset_server::Options options;
  options.callerThread = true;
  ASSERT_TRUE(offset_server::Start(options));
  EXPECT_EQ(GetWindowThreadProcessId(offset_server::Window(), nullptr), GetCurrentThreadId());
  const uint32_t stored = 4096;
  ASSERT_TRUE(offset_server::Poke(0x0B7C, 4, &stored));
  Open();
  for (int i = 0; i < 3; ++i) {
    uint32_t read = 0;
    int32_t error = -1;
    ASSERT_EQ(IpcRead(0x0B7C, 4, &read, &error), 1);
    ASSERT_EQ(IpcProcess(&error), 1) << error;
    EXPECT_EQ(read, stored);
  }
  IpcClose();
  EXPECT_EQ(offset_server::Steer(kControlBlocks), 4u);  // the open's version query, then three
  EXPECT_TRUE(offset_server::Stop());
  EXPECT_FALSE(offset_server::Running());
  EXPECT_EQ(offset_server::Window(), nullptr);
  EXPECT_TRUE(offset_server::Start(options)) << "starts again after a stop";
  EXPECT_TRUE(offset_server::Stop());
}

// offset_server.exe --steer ends when the pipe it is steered by closes,
// also in the middle of a stall.
TEST_F(OffsetIpcWine, SteeredServerEndsWithItsPipeDuringAStall) {
  ASSERT_TRUE(server.Start(""));
  server.Control(kControlStall, 0, 60000);
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(server.Window(), RegisterWindowMessageA(kIpcMessageName), 0, 0, SMTO_BLOCK, 200, &answer);
  EXPECT_EQ(server.Control(kControlReceived), 1u) << "the stall is in progress";
  EXPECT_TRUE(server.CloseSteeringAndWait(10000));
}

// Any local process can send to the server's window: what used to steer it
// by message (result, zeros, a stall of about 50 days, pokes) is no longer
// taken, and the server serves and stops as ever.
TEST_F(OffsetIpcWine, MessagesFromOtherSendersDoNotSteerTheServer) {
  ASSERT_TRUE(StartHere());
  const uint32_t stored = 4096;
  ASSERT_TRUE(offset_server::Poke(0x0B7C, 4, &stored));
  for (UINT message = WM_APP + 1; message <= WM_APP + 9; ++message) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(offset_server::Window(), message, 0x0B7C, 0xFFFFFFFF, SMTO_BLOCK, 2000, &answer);
  }
  Open();
  uint32_t read = 0;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &read, &error), 1);
  EXPECT_EQ(IpcProcess(&error), 1) << error;  // no stall, no other result took
  EXPECT_EQ(read, stored);
  EXPECT_EQ(offset_server::Steer(kControlLastResult), 1u);
  IpcClose();
  EXPECT_TRUE(offset_server::Stop());
}

// A stall, however long, ends when the server stops: Stop returns and the
// thread is gone.
TEST_F(OffsetIpcWine, StopEndsAStall) {
  ASSERT_TRUE(StartHere());
  offset_server::Steer(kControlStall, 0, 0xFFFFFFFF);
  DWORD_PTR answer = 0;
  // Times out while the server sleeps in its stall.
  SendMessageTimeoutA(offset_server::Window(), RegisterWindowMessageA(kIpcMessageName), 0, 0, SMTO_BLOCK, 200,
                      &answer);
  EXPECT_EQ(offset_server::Steer(kControlReceived), 1u);
  EXPECT_TRUE(offset_server::Stop());
  EXPECT_FALSE(offset_server::Running());
}

// A seed file that cannot be read as written: the server does not start.
TEST_F(OffsetIpcWine, BadSeedFileKeepsTheServerFromStarting) {
  std::string seed = TempPath("bad.seed");
  if (FILE* f = std::fopen(seed.c_str(), "w")) {
    std::fputs("0x0B7C 4 8388608\n0x0B80 1 256\n", f);
    std::fclose(f);
  }
  EXPECT_FALSE(StartHere(seed.c_str()));
  EXPECT_FALSE(offset_server::Running());
  EXPECT_EQ(FindWindowExA(nullptr, nullptr, kIpcWindowClass, nullptr), nullptr);
  std::string arguments = "--seed \"" + seed + "\"";
  EXPECT_FALSE(server.Start(arguments.c_str())) << "nor as a process of its own";
  DeleteFileA(seed.c_str());
}

// offset_server.exe reads each number option whole and in range, or does
// not start.
TEST_F(OffsetIpcWine, ServerProcessRefusesOptionsItCannotRead) {
  const char* bad[] = {"--code 7x", "--code 65536", "--result 1.5", "--stall -1", "--lifetime 0x", "--stall",
                       "--seed"};
  for (const char* arguments : bad) {
    SCOPED_TRACE(arguments);
    EXPECT_FALSE(server.Start(arguments));
    server.Stop();
  }
  EXPECT_TRUE(server.Start("--code 0x7 --result 1 --stall 0")) << "the same options, sound";
}

// Takes nine time-outs of 2000 ms: run on its own (offset_ipc_wine_stall).
TEST_F(OffsetIpcWine, StallingServerTimesOut) {
  ASSERT_TRUE(server.Start(""));
  Open();
  server.Control(kControlStall, 0, 2500);
  uint32_t value = 0xDEAD;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  DWORD started = GetTickCount();
  EXPECT_EQ(IpcProcess(&error), 0);
  DWORD took = GetTickCount() - started;
  EXPECT_TRUE(error == IpcNoAnswer || error == IpcSendFailed) << error;
  EXPECT_GE(took, 9 * 2000u - 500u);  // nine time-outs, less the tick counter's grain
  std::printf("stalling server: code %d after %lu ms\n", int(error), took);
  EXPECT_EQ(value, 0xDEADu);
  IpcClose();
  server.Kill();  // it still has the queued messages to sleep through
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!ServerProcess::UsePrivateDesktop()) {
    std::fprintf(stderr, "no desktop of our own\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
