// The offset client against the test double of its Windows calls: the
// open and its version query, queuing limits, the exchange and delivery,
// and every error code, with faults injected call by call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apu/offset_ipc/offset_ipc.h"
#include "host/offset_server/windows_ops_twin.h"
#include "apu/offset_ipc/windows_ops.h"

namespace {

using windows_ops_twin::Op;

// Copies the word out because requests are packed without padding, so a field can start at an odd
// position such as 15.
uint32_t WordAt(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Every test begins with a closed link and a reset twin. No test relies on a starting value of
// openCount: those that check it read it first and compare against that.
class OffsetIpc : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing comes before the reset so that the release calls of a link still open do not show up
    // in the counts of the fresh twin.
    IpcClose();
    windows_ops_twin::Reset();
  }
  void TearDown() override { IpcClose(); }

  // A failed ASSERT leaves only this helper, so the calling test goes on after a failed open. The
  // -1 shows that the call really wrote its code.
  void Open() {
    int32_t error = -1;
    ASSERT_EQ(IpcOpen(0, &error), 1);
    ASSERT_EQ(error, IpcOk);
  }

  // Looks at both sides: the link's own fields and the twin's count of live objects. A field that
  // was cleared without its release call would pass the first half and fail the second. The
  // version values are not checked, since a close keeps them.
  static void ExpectNoResources() {
    EXPECT_EQ(ipcLink.serverWindow, nullptr);
    EXPECT_EQ(ipcLink.messageId, 0u);
    EXPECT_EQ(ipcLink.viewBase, nullptr);
    EXPECT_EQ(ipcLink.mappingHandle, nullptr);
    EXPECT_EQ(ipcLink.mappingAtom, 0);
    EXPECT_EQ(windows_ops_twin::LiveAtoms(), 0u);
    EXPECT_EQ(windows_ops_twin::LiveHandles(), 0u);
    EXPECT_EQ(windows_ops_twin::LiveViews(), 0u);
  }
};

// --- the open -------------------------------------------------------------

TEST_F(OffsetIpc, OpenNamesItsBlockAndSendsTheFirstVersionQuery) {
  uint32_t count = ipcLink.openCount;
  Open();
  EXPECT_EQ(ipcLink.openCount, count + 1);
  char name[64];
  // The names on the wire, written out once here; everywhere else by name.
  std::snprintf(name, sizeof name, "FsasmLib:IPC:1A4:%X", count + 1);
  // Atom and mapping bear the same name because the message carries only the atom, in wParam; the
  // server gets the name from the atom and opens the mapping by it.
  EXPECT_STREQ(windows_ops_twin::LastAtomName(), name);
  EXPECT_STREQ(windows_ops_twin::LastMappingName(), name);
  EXPECT_STREQ(windows_ops_twin::FindWindowClasses(), "UIPCMAIN;");

  auto mapping = windows_ops_twin::LastMapping();
  EXPECT_EQ(mapping.file, kIpcInvalidHandle);
  EXPECT_EQ(mapping.security, nullptr);
  EXPECT_EQ(mapping.protect, 0x04u);
  EXPECT_EQ(mapping.sizeHigh, 0u);
  EXPECT_EQ(mapping.sizeLow, 0x8000u);
  auto view = windows_ops_twin::LastView();
  EXPECT_EQ(view.access, 0x0002u);
  // The three values are ORed, so the check holds only if each is 0. A byte count of 0 maps
  // everything from the offset to the end of the mapping.
  EXPECT_EQ(view.offsetHigh | view.offsetLow | view.bytes, 0u);

  auto send = windows_ops_twin::LastSend();
  EXPECT_EQ(send.window, ipcLink.serverWindow);
  EXPECT_EQ(send.message, windows_ops_twin::kMessageId);
  EXPECT_EQ(send.wParam, ipcLink.mappingAtom);
  EXPECT_EQ(send.lParam, 0);
  EXPECT_EQ(send.flags, 1u);
  EXPECT_EQ(send.timeoutMs, 2000u);

  // Two reads, the 1004 write, the terminator: 58 bytes, then one wait.
  EXPECT_EQ(windows_ops_twin::SendsDelivered(), 1u);
  // A read takes a 16-byte header and its data area, a write a 12-byte header and its data: 20 +
  // 20 + 14 + 4 = 58.
  ASSERT_EQ(windows_ops_twin::LastBlockSize(), 58u);
  const uint8_t* b = windows_ops_twin::LastBlock();
  // Each read is kind, offset, size, destination address and a zeroed data area; the write is
  // kind, offset, size and then its data. These 13 words fill bytes 0 to 51, which puts the 16-bit
  // tag at 52 and the terminator at 54.
  const uint32_t words[] = {1, 0x3304, 4, uint32_t(uintptr_t(&ipcLink.serverVersion)), 0,
                            1, 0x3308, 4, uint32_t(uintptr_t(&ipcLink.simulatorVersion)), 0,
                            2, 0x330A, 2};
  for (uint32_t i = 0; i < std::size(words); ++i) EXPECT_EQ(WordAt(b + 4 * i), words[i]) << i;
  EXPECT_EQ(b[52] | b[53] << 8, 1004);
  EXPECT_EQ(WordAt(b + 54), 0u);
  EXPECT_EQ(windows_ops_twin::SleptMs(), 100u);
  EXPECT_EQ(windows_ops_twin::Space()->clientTag, 1004);
  EXPECT_EQ(ipcLink.serverVersion, 0x19980005u);
  // The server answers with the marker in the upper half of the word; the link keeps only the
  // lower 16 bits, here 8.
  EXPECT_EQ(ipcLink.simulatorVersion, offset_space::kDefaultSimulatorCode);
}

TEST_F(OffsetIpc, BlockNameIsUpperHexWithoutLeadingZeros) {
  // The cases cover a short number, one that uses all eight digits with letters, and 0, which must
  // still give one digit and not an empty field.
  const struct { uint32_t pid; const char* prefix; } cases[] = {
      {0x1A4, "1A4:"},
      {0xABCDEF01, "ABCDEF01:"},
      {0, "0:"},
  };
  for (const auto& c : cases) {
    windows_ops_twin::Reset();
    windows_ops_twin::SetProcessId(c.pid);
    Open();
    char name[64];
    std::snprintf(name, sizeof name, "%s%s%X", kIpcBlockNamePrefix, c.prefix, ipcLink.openCount);
    EXPECT_STREQ(windows_ops_twin::LastMappingName(), name);
    IpcClose();
  }
}

TEST_F(OffsetIpc, OpenCounterAdvancesAlsoAfterAFailedOpen) {
  uint32_t count = ipcLink.openCount;
  windows_ops_twin::FailCall(Op::GlobalAddAtom);
  int32_t error = 0;
  EXPECT_EQ(IpcOpen(0, &error), 0);
  EXPECT_EQ(error, IpcAtomFailed);
  // The number is spent once the name is built: the failed atom uses up count + 1, the failed
  // message registration uses none, so the open that works below is named with count + 2.
  EXPECT_EQ(ipcLink.openCount, count + 1);
  // Failures before a name is built leave the counter alone.
  windows_ops_twin::FailCall(Op::RegisterWindowMessage);
  EXPECT_EQ(IpcOpen(0, &error), 0);
  EXPECT_EQ(error, IpcMessageFailed);
  EXPECT_EQ(ipcLink.openCount, count + 1);
  Open();
  char name[64];
  std::snprintf(name, sizeof name, "%s1A4:%X", kIpcBlockNamePrefix, count + 2);
  EXPECT_STREQ(windows_ops_twin::LastMappingName(), name);
}

TEST_F(OffsetIpc, SecondOpenKeepsTheFirstLinkUsable) {
  Open();
  uint8_t* view = ipcLink.viewBase;
  uint32_t count = ipcLink.openCount;
  uint32_t sends = windows_ops_twin::SendsDelivered();
  int32_t error = 0;
  EXPECT_EQ(IpcOpen(0, &error), 0);
  EXPECT_EQ(error, IpcAlreadyOpen);
  // The refused open must leave view, counter and server alone: a new view or another version
  // query would disturb the link in use.
  EXPECT_EQ(ipcLink.viewBase, view);
  EXPECT_EQ(ipcLink.openCount, count);
  EXPECT_EQ(windows_ops_twin::SendsDelivered(), sends);

  // One exchange in both directions proves that the first link still works, beyond its fields
  // being unchanged.
  windows_ops_twin::PokeWord(0x0B7C, 1234);
  uint32_t value = 0, written = 77;
  EXPECT_EQ(IpcWrite(0x206C, 4, &written, &error), 1);
  EXPECT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  EXPECT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(error, IpcOk);
  EXPECT_EQ(value, 1234u);
  EXPECT_EQ(windows_ops_twin::PeekWord(0x206C), 77u);
}

// Version answers, windows found and requested versions.
TEST_F(OffsetIpc, VersionTest) {
  // kGood is the least version that passes, as the row with 0x19980004 shows; 0xFFFFFFFF passes
  // too, so the comparison is unsigned. kMarked has the marker in its upper half and leaves the
  // lower 16 bits for the simulator code.
  constexpr uint32_t kGood = 0x19980005, kMarked = 0xFADE0000;
  const struct {
    const char* what;
    bool uipcmain, fs98main;
    // A requested code of 0 accepts whatever code the server has. Any other is compared in full,
    // so 0x10008 does not match code 8 although its lower half does.
    uint32_t serverVersion, simulatorWord, requested;
    int32_t code;
    // Number of version queries sent. The query is repeated while either word is still zero, five
    // times at most; a nonzero pair ends it even if the values are then rejected, as with 1 and 1.
    uint32_t passes;
  } cases[] = {
      {"passes", true, false, kGood, kMarked + 8, 0, IpcOk, 1},
      {"passes found as FS98MAIN", false, true, kGood, kMarked + 8, 0, IpcOk, 1},
      {"top server version passes", true, false, 0xFFFFFFFF, kMarked + 8, 0, IpcOk, 1},
      {"old server", true, false, 0x19980004, kMarked + 8, 0, IpcVersionRejected, 1},
      {"old server as FS98MAIN", false, true, 0x19980004, kMarked + 8, 0, IpcVersionRejectedFallback, 1},
      {"old server, both windows", true, true, 0x19980004, kMarked + 8, 0, IpcVersionRejected, 1},
      {"no marker", true, false, kGood, 0xFADF0008, 0, IpcVersionRejected, 1},
      {"zeros", true, false, 0, 0, 0, IpcVersionRejected, 5},
      {"zeros as FS98MAIN", false, true, 0, 0, 0, IpcVersionRejectedFallback, 5},
      {"simulator word zero", true, false, kGood, 0, 0, IpcVersionRejected, 5},
      {"any nonzero pair ends the query", true, false, 1, 1, 0, IpcVersionRejected, 1},
      {"requested code matches", true, false, kGood, kMarked + 8, 8, IpcOk, 1},
      {"requested code differs", true, false, kGood, kMarked + 8, 7, IpcWrongSimulator, 1},
      {"requested above 0xFFFF", true, false, kGood, kMarked + 8, 0x10008, IpcWrongSimulator, 1},
      {"simulator code 0, request 0", true, false, kGood, kMarked, 0, IpcOk, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IpcClose();
    windows_ops_twin::Reset();
    windows_ops_twin::SetWindows(c.uipcmain, c.fs98main);
    windows_ops_twin::SetVersionAnswers(c.serverVersion, c.simulatorWord);
    int32_t error = -1;
    EXPECT_EQ(IpcOpen(c.requested, &error), c.code == IpcOk ? 1 : 0);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(windows_ops_twin::SendsDelivered(), c.passes);
    // Each query is followed by one wait of 100 ms, so five passes sleep 500 ms.
    EXPECT_EQ(windows_ops_twin::SleptMs(), 100 * c.passes);
    EXPECT_EQ(windows_ops_twin::Space()->clientTagWrites, 1u);  // first pass only
    if (c.passes > 1) {
      // Later passes carry the two reads but no tag write: 20 + 20 + 4 = 44 bytes, against 58 for
      // the first.
      EXPECT_EQ(windows_ops_twin::LastBlockSize(), 44u);
    }
    if (c.code == IpcOk) {
      EXPECT_EQ(ipcLink.simulatorVersion, c.simulatorWord & 0xFFFF);
    } else {
      ExpectNoResources();
    }
  }
}

// Which Windows call fails -> which code; every failed open holds nothing.
TEST_F(OffsetIpc, FaultInjection) {
  const struct {
    Op op;
    // Which call of op fails, counted from now: 1 is the next one.
    uint32_t countdown;
    int32_t code;
  } cases[] = {
      {Op::FindWindowEx, 1, IpcServerNotFound},  // UIPCMAIN missed, no FS98MAIN
      {Op::RegisterWindowMessage, 1, IpcMessageFailed},
      {Op::GlobalAddAtom, 1, IpcAtomFailed},
      {Op::CreateFileMapping, 1, IpcMappingFailed},
      {Op::MapViewOfFile, 1, IpcViewFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.op));
    IpcClose();
    windows_ops_twin::Reset();
    windows_ops_twin::FailCall(c.op, c.countdown);
    int32_t error = -1;
    EXPECT_EQ(IpcOpen(0, &error), 0);
    EXPECT_EQ(error, c.code);
    // All these faults strike before the version exchange, so the server must not have been sent
    // anything.
    EXPECT_EQ(windows_ops_twin::CallCount(Op::SendMessageTimeout), 0u);
    // The later the failing call, the more there is to give back: when the view fails, the atom
    // and the mapping handle already exist and both must be released.
    ExpectNoResources();
    // The fault was one call only: the next open works.
    Open();
    IpcClose();
    ExpectNoResources();
  }
}

TEST_F(OffsetIpc, OpenFailsWhenTheVersionExchangeFails) {
  const struct {
    const char* what;
    bool failSends;
    // The last-error value alone tells the two send failures apart: 0 gives IpcNoAnswer, anything
    // else IpcSendFailed.
    uint32_t lastError;
    uint32_t messageResult;
    int32_t code;
  } cases[] = {
      {"time-out, last error 0", true, 0, 0, IpcNoAnswer},
      {"time-out, last error set", true, windows_ops_twin::kErrorTimeout, 0, IpcSendFailed},
      {"server answers 2", false, 0, 2, IpcRequestRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IpcClose();
    windows_ops_twin::Reset();
    // Without this successful open the version values might be zero anyway, and the checks for
    // zero below would prove nothing.
    Open();  // leaves both version values set
    IpcClose();
    windows_ops_twin::FailSends(c.failSends, c.lastError);
    windows_ops_twin::SetMessageResult(c.messageResult);
    int32_t error = -1;
    EXPECT_EQ(IpcOpen(0, &error), 0);
    EXPECT_EQ(error, c.code);
    // The first open accounts for one delivery. Failing sends add none, while a refused block did
    // reach the server and makes it two.
    EXPECT_EQ(windows_ops_twin::SendsDelivered(), c.failSends ? 1u : 2u);  // this open queried
    EXPECT_EQ(ipcLink.serverVersion, 0u);  // cleared before its query, nothing delivered
    EXPECT_EQ(ipcLink.simulatorVersion, 0u);
    ExpectNoResources();
  }
}

TEST_F(OffsetIpc, ServerNotFoundUnderEitherClass) {
  windows_ops_twin::SetWindows(false, false);
  int32_t error = -1;
  EXPECT_EQ(IpcOpen(0, &error), 0);
  EXPECT_EQ(error, IpcServerNotFound);
  // Both classes are tried, the fallback last, and the search comes before the message is
  // registered, hence the count of 0 below.
  std::string both = std::string(kIpcWindowClass) + ";" + kIpcFallbackWindowClass + ";";
  EXPECT_STREQ(windows_ops_twin::FindWindowClasses(), both.c_str());
  EXPECT_EQ(windows_ops_twin::CallCount(Op::RegisterWindowMessage), 0u);
  ExpectNoResources();
}

TEST_F(OffsetIpc, MappingOfTheNextNameThatExistsIsRefused) {
  char name[64];
  // The next open will use openCount + 1, so a mapping of that name is put in its way beforehand.
  std::snprintf(name, sizeof name, "%s1A4:%X", kIpcBlockNamePrefix, ipcLink.openCount + 1);
  windows_ops_twin::CreateForeignMapping(name);
  int32_t error = -1;
  EXPECT_EQ(IpcOpen(0, &error), 0);
  EXPECT_EQ(error, IpcMappingFailed);
  // Creating a mapping under a name in use still yields a handle, to the existing object. The
  // client has to close that handle as well, or the count here would be 2.
  EXPECT_EQ(windows_ops_twin::LiveHandles(), 1u);  // only the other owner's
  EXPECT_EQ(windows_ops_twin::LiveAtoms(), 0u);
  EXPECT_EQ(ipcLink.viewBase, nullptr);
  Open();  // the next name is free
}

// --- queuing ----------------------------------------------------------------

TEST_F(OffsetIpc, SizeLimits) {
  // The block's limit is 32512 bytes, with 4 kept for the terminator. A read of n bytes needs n +
  // 20 and a write n + 16, so 32492 and 32496 are the largest that fit an empty block.
  const struct {
    bool read;
    uint32_t size;
    int32_t code;
  } cases[] = {
      {true, 32492, IpcOk},          {true, 32493, IpcBlockFull},
      {false, 32496, IpcOk},         {false, 32497, IpcBlockFull},
      {true, 0xFFFFFFEC, IpcBlockFull},  // + 20 wraps to 0
      {false, 0xFFFFFFF0, IpcBlockFull}, // + 16 wraps to 0
      {true, 0xFFFFFFFF, IpcBlockFull},
  };
  static uint8_t source[32768];
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    int32_t error = -1;
    int32_t ok = c.read ? IpcRead(0, c.size, nullptr, &error) : IpcWrite(0, c.size, source, &error);
    EXPECT_EQ(ok, c.code == IpcOk ? 1 : 0);
    EXPECT_EQ(error, c.code);
    // An accepted request moves the end by header and data only, as the terminator is not queued
    // yet; a refused one does not move it at all.
    EXPECT_EQ(ipcLink.queueEnd - ipcLink.viewBase,
              c.code == IpcOk ? int32_t(c.size + (c.read ? 16 : 12)) : 0);
    // The end and the count of pending reads describe one queue and are reset together. Otherwise
    // a row that fits would leave the block full for the next.
    ipcLink.queueEnd = ipcLink.viewBase;  // empty again without an exchange
    ipcLink.pendingReadCount = 0;
  }
}

// A full block ends with its terminator at 32508; the last 256 bytes of
// the mapping stay untouched.
TEST_F(OffsetIpc, FullBlockLeavesTheTailAlone) {
  Open();
  // The tail gets a nonzero pattern so that even a stray zero written there would show.
  std::memset(ipcLink.viewBase + 32512, 0xEE, 256);
  static uint8_t destination[32492];
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0, 32492, destination, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  // 16 bytes of header, 32492 of data and the terminator's 4 make 32512.
  EXPECT_EQ(windows_ops_twin::LastBlockSize(), 32512u);
  for (uint32_t i = 32512; i < 32768; ++i) ASSERT_EQ(ipcLink.viewBase[i], 0xEE) << i;
}

TEST_F(OffsetIpc, LimitCountsWhatIsQueued) {
  Open();
  int32_t error = -1;
  uint32_t value = 0;
  // The write takes 12 + 4 bytes. That leaves 32496 for a read with its header and terminator, so
  // 32476 data bytes fit and 32477 do not.
  ASSERT_EQ(IpcWrite(0x100, 4, &value, &error), 1);             // 16 bytes
  EXPECT_EQ(IpcRead(0, 32512 - 16 - 19, nullptr, &error), 0);   // one byte over
  EXPECT_EQ(error, IpcBlockFull);
  EXPECT_EQ(IpcRead(0, 32512 - 16 - 20, nullptr, &error), 1);   // exactly full
  // Even a write of no data needs its 12-byte header, so a full block refuses it.
  EXPECT_EQ(IpcWrite(0, 0, &value, &error), 0);
  EXPECT_EQ(error, IpcBlockFull);
}

TEST_F(OffsetIpc, RefusedRequestKeepsWhatWasQueued) {
  Open();
  windows_ops_twin::PokeWord(0x0B7C, 0x11223344);
  uint32_t value = 0;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  EXPECT_EQ(IpcRead(0, 40000, &value, &error), 0);
  EXPECT_EQ(error, IpcBlockFull);
  EXPECT_EQ(IpcWrite(0, 40000, &value, &error), 0);
  EXPECT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(value, 0x11223344u);
  // 16 + 4 + 4 bytes: only the first read was sent, and neither refused request left a partial
  // header behind.
  EXPECT_EQ(windows_ops_twin::LastBlockSize(), 24u);
}

TEST_F(OffsetIpc, WriteSourceIsCopiedWhenQueued) {
  Open();
  double source = 42.5;
  int32_t error = -1;
  ASSERT_EQ(IpcWrite(0x282C, 8, &source, &error), 1);
  // Changing the source between queuing and exchange shows that the caller may reuse it as soon as
  // IpcWrite returns.
  source = -1.0;
  ASSERT_EQ(IpcProcess(&error), 1);
  double stored = 0;
  windows_ops_twin::Peek(0x282C, 8, &stored);
  EXPECT_EQ(stored, 42.5);
}

// Requests back to back at any alignment; null and size-0 reads take
// their room and deliver nothing, and the others still land right.
TEST_F(OffsetIpc, BatchOfMixedRequests) {
  Open();
  const uint8_t three[3] = {0xA1, 0xA2, 0xA3};
  windows_ops_twin::PokeWord(0x0B7C, 0xCAFEF00D);
  windows_ops_twin::PokeWord(0x0B80, 0x0BADBEEF);
  uint32_t first = 0, zero = 0x5555, second = 0;
  uint8_t one = 0;
  int32_t error = -1;
  ASSERT_EQ(IpcWrite(0x2870, 3, three, &error), 1);       // 15 bytes
  ASSERT_EQ(IpcRead(0x0B7C, 4, &first, &error), 1);       // at 15
  ASSERT_EQ(IpcRead(0x0B7C, 0, &zero, &error), 1);        // at 35, 16 bytes
  ASSERT_EQ(IpcRead(0x0B80, 4, nullptr, &error), 1);      // at 51
  ASSERT_EQ(IpcRead(0x2870, 3, &second, &error), 1);      // at 71, sees the write
  ASSERT_EQ(IpcRead(0x2871, 1, &one, &error), 1);         // at 90
  ASSERT_EQ(IpcWrite(0x2874, 1, three, &error), 1);       // at 107
  // 15 + 20 + 16 + 20 + 19 + 17 + 13 = 120, with no padding between requests; the terminator
  // brings the block sent to 124.
  EXPECT_EQ(ipcLink.queueEnd - ipcLink.viewBase, 120);
  ASSERT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(error, IpcOk);
  EXPECT_EQ(windows_ops_twin::LastBlockSize(), 124u);
  EXPECT_EQ(one, 0xA2);
  EXPECT_EQ(windows_ops_twin::Space()->bytes[0x2874], 0xA1);
  const uint8_t* b = windows_ops_twin::LastBlock();
  EXPECT_EQ(WordAt(b + 15), 1u);
  EXPECT_EQ(WordAt(b + 35 + 8), 0u);
  EXPECT_EQ(WordAt(b + 51 + 12), 0u);  // null destination sent as 0
  EXPECT_EQ(first, 0xCAFEF00Du);
  EXPECT_EQ(zero, 0x5555u);
  // Three bytes arrive in little-endian order, and the top byte keeps its initial 0.
  EXPECT_EQ(second, 0xA3A2A1u);
}

// A read is delivered by the exchange that carried it and by no later one.
TEST_F(OffsetIpc, EachExchangeDeliversOnlyItsOwnReads) {
  Open();
  const uint32_t serverVersion = ipcLink.serverVersion;
  windows_ops_twin::PokeWord(0x0B7C, 0x11111111);
  windows_ops_twin::PokeWord(0x0B80, 0x22222222);
  uint32_t first = 0, second = 0;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &first, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  ASSERT_EQ(first, 0x11111111u);
  // If the first read were still pending, the next exchange would overwrite this value.
  first = 0xF1F1F1F1;
  ASSERT_EQ(IpcRead(0x0B80, 4, &second, &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(second, 0x22222222u);
  EXPECT_EQ(first, 0xF1F1F1F1u);
  EXPECT_EQ(ipcLink.serverVersion, serverVersion);  // the open's reads are done with too
}

// The server may scribble over the headers: delivery goes by what was queued.
TEST_F(OffsetIpc, DeliveryUsesOnlyWhatWasQueued) {
  Open();
  // The hook rewrites the answered read's header, its size at 8 to 4000 and its destination at 12
  // to null, and then fills its data area at 16, which is the only part that the client may take
  // over.
  windows_ops_twin::SetServeHook([](uint8_t* block) {
    const uint32_t big = 4000;
    std::memcpy(block + 8, &big, 4);
    std::memset(block + 12, 0, 4);
    std::memset(block + 16, 0x7E, 4);
  });
  // The second word lies right behind the destination, so a delivery by the forged size would
  // change it.
  uint32_t guard[2] = {0, 0x12345678};
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &guard[0], &error), 1);
  ASSERT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(guard[0], 0x7E7E7E7Eu);
  EXPECT_EQ(guard[1], 0x12345678u);
}

// --- the exchange -----------------------------------------------------------

TEST_F(OffsetIpc, NothingQueuedSendsNothing) {
  Open();
  // Counted after the open, whose version query is itself a send.
  uint32_t sends = windows_ops_twin::CallCount(Op::SendMessageTimeout);
  int32_t error = -1;
  EXPECT_EQ(IpcProcess(&error), 0);
  EXPECT_EQ(error, IpcNothingQueued);
  EXPECT_EQ(windows_ops_twin::CallCount(Op::SendMessageTimeout), sends);
}

TEST_F(OffsetIpc, FailedExchangeDropsTheQueueAndKeepsDestinations) {
  const struct {
    const char* what;
    // Runs after the open, so that the version exchange succeeds and only the exchange under test
    // meets the fault.
    void (*arrange)();
    int32_t code;
    // A failed send is tried 9 times in all. An answer that refuses the block is final and is not
    // sent again.
    uint32_t attempts;
  } cases[] = {
      {"server gone", [] { windows_ops_twin::VanishServer(); }, IpcSendFailed, 9},
      {"time-out, last error 0", [] { windows_ops_twin::FailSends(true, 0); }, IpcNoAnswer, 9},
      {"time-out, last error set", [] { windows_ops_twin::FailSends(true, 1460); }, IpcSendFailed, 9},
      // The code follows the last attempt's last-error value.
      {"eight time-outs, then last error 0", [] {
         static const uint32_t errors[] = {1460, 1460, 1460, 1460, 1460, 1460, 1460, 1460, 0};
         windows_ops_twin::FailSends(true);
         windows_ops_twin::SetSendErrors(errors, 9);
       }, IpcNoAnswer, 9},
      {"last error 0, then set on the ninth", [] {
         static const uint32_t errors[] = {0, 0, 0, 0, 0, 0, 0, 0, 1400};
         windows_ops_twin::FailSends(true);
         windows_ops_twin::SetSendErrors(errors, 9);
       }, IpcSendFailed, 9},
      {"server answers 2", [] { windows_ops_twin::SetMessageResult(2); }, IpcRequestRefused, 1},
      {"server answers 0", [] { windows_ops_twin::SetMessageResult(0xFFFFFFFF); }, IpcRequestRefused, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IpcClose();
    windows_ops_twin::Reset();
    Open();
    windows_ops_twin::PokeWord(0x0B7C, 0x600D);
    c.arrange();
    uint32_t sends = windows_ops_twin::CallCount(Op::SendMessageTimeout);
    uint32_t slept = windows_ops_twin::SleptMs();
    uint32_t value = 0xDEAD;
    uint32_t written = 9;
    int32_t error = -1;
    ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
    ASSERT_EQ(IpcWrite(0x206C, 4, &written, &error), 1);
    EXPECT_EQ(IpcProcess(&error), 0);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(windows_ops_twin::CallCount(Op::SendMessageTimeout) - sends, c.attempts);
    // Every failed attempt is followed by 100 ms, the ninth included: 9 * 100 = 900. A refusal
    // does not wait.
    EXPECT_EQ(windows_ops_twin::SleptMs() - slept, c.attempts == 9 ? 900u : 0u);
    EXPECT_EQ(value, 0xDEADu);
    // The failed exchange has emptied the queue, so a caller that wants another try must queue its
    // requests again.
    EXPECT_EQ(IpcProcess(&error), 0);
    EXPECT_EQ(error, IpcNothingQueued);
    EXPECT_NE(ipcLink.viewBase, nullptr);  // open until closed
  }
}

TEST_F(OffsetIpc, SendThatGetsThroughLateDelivers) {
  Open();
  windows_ops_twin::PokeWord(0x0B7C, 31);
  // Only the next send fails, so the second attempt carries the same block through and the caller
  // sees plain success.
  windows_ops_twin::FailCall(Op::SendMessageTimeout, 1);
  uint32_t value = 0;
  int32_t error = -1;
  uint32_t sends = windows_ops_twin::CallCount(Op::SendMessageTimeout);
  ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  EXPECT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(windows_ops_twin::CallCount(Op::SendMessageTimeout) - sends, 2u);
  EXPECT_EQ(value, 31u);
}

TEST_F(OffsetIpc, ServerThatAnswersZerosDeliversZeros) {
  Open();
  // Switched on after the open, because version answers of zero would make the open itself fail.
  windows_ops_twin::AnswerZeros(true);
  windows_ops_twin::PokeWord(0x0B7C, 31);
  // A nonzero start proves that the zero was delivered. To the client such an exchange is a
  // success like any other.
  uint32_t value = 0xFFFF;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  EXPECT_EQ(IpcProcess(&error), 1);
  EXPECT_EQ(value, 0u);
}

// --- closing ----------------------------------------------------------------

TEST_F(OffsetIpc, OperationsAfterCloseAreRefused) {
  Open();
  uint32_t value = 0;
  int32_t error = -1;
  ASSERT_EQ(IpcRead(0x0B7C, 4, &value, &error), 1);
  IpcClose();
  ExpectNoResources();
  IpcClose();
  ExpectNoResources();
  // One release each after two closes: the second close finds nothing left to give back.
  EXPECT_EQ(windows_ops_twin::CallCount(Op::GlobalDeleteAtom), 1u);
  EXPECT_EQ(windows_ops_twin::CallCount(Op::CloseHandle), 1u);

  EXPECT_EQ(IpcRead(0x0B7C, 4, &value, &error), 0);
  EXPECT_EQ(error, IpcNotOpen);
  // Set back before each call, so that the code of the previous refusal cannot pass for that of
  // the next.
  error = -1;
  EXPECT_EQ(IpcWrite(0x0B7C, 4, &value, &error), 0);
  EXPECT_EQ(error, IpcNotOpen);
  error = -1;
  EXPECT_EQ(IpcProcess(&error), 0);
  EXPECT_EQ(error, IpcNotOpen);
  // A close leaves the version values readable; the next open clears them before its query.
  EXPECT_EQ(ipcLink.serverVersion, 0x19980005u);  // kept

  // Reopened, the block starts empty: what was queued is forgotten.
  Open();
  EXPECT_EQ(ipcLink.queueEnd, ipcLink.viewBase);
  EXPECT_EQ(IpcProcess(&error), 0);
  EXPECT_EQ(error, IpcNothingQueued);
}

}  // namespace
