// The offset client against a hostile server: the input decides every
// answer of the Windows side (how many sends fail, the message result) and
// what the server writes, anywhere in the block, before it answers.
//
// The block is a heap allocation of exactly the mapping's size, so that
// AddressSanitizer sees any access past it; every read's destination is a
// heap buffer of exactly the read's size with guard bytes on both sides.
// Checked after every call:
// - the error code and result follow from the input alone;
// - a failed exchange leaves every destination as it was;
// - a successful one gives each destination its own data area, no more;
// - no atom, mapping or view outlives the link.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu/offset_ipc/offset_ipc.h"
#include "apu/offset_ipc/windows_ops.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "offset_ipc_fuzz: %s\n", what);
  std::abort();
}

// --- the input ------------------------------------------------------------

struct Input {
  const uint8_t* at;
  size_t left;

  uint8_t Byte() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  uint16_t Half() { return uint16_t(Byte() | Byte() << 8); }
  uint32_t Word() { return uint32_t(Half()) | uint32_t(Half()) << 16; }
};

Input input;

// --- the hostile Windows side ---------------------------------------------

constexpr uint16_t kAtom = 0xC123;
constexpr uint32_t kMessage = 0xC0DE;
char windowToken;
char mappingToken;

struct Side {
  uint8_t* block;       // the mapping's memory, null when there is none
  uint32_t atoms;       // live atoms
  uint32_t handles;     // live mapping handles
  uint32_t views;       // live views
  uint32_t lastError;
  uint32_t sendsLeftToFail;  // failed attempts before one is delivered
  uint32_t sendError;        // last-error value of a failed send
  uint32_t sends;
  uint32_t delivered;
  bool helpful;              // answers the version query with passing values
  uint32_t queuedBytes;      // where the terminator must be, from our model
  bool inOpen;               // the version query: ends at 54, then at 40 a pass
  uint32_t lastResult;       // message result of the last delivered send
};

Side side;

void* FindWindowEx(void*, void*, const char*, const char*) { return &windowToken; }
uint32_t RegisterWindowMessage(const char*) { return kMessage; }
uint32_t GetCurrentProcessId() { return 0x1A4; }
uint16_t GlobalAddAtom(const char*) {
  side.atoms += 1;
  return kAtom;
}
uint16_t GlobalDeleteAtom(uint16_t atom) {
  Check(atom == kAtom && side.atoms == 1, "deletes an atom it does not hold");
  side.atoms -= 1;
  return 0;
}
void* CreateFileMapping(void*, void*, uint32_t, uint32_t, uint32_t size, const char*) {
  Check(side.handles == 0 && side.block == nullptr, "a second mapping while one is held");
  side.block = static_cast<uint8_t*>(std::malloc(size));
  std::memset(side.block, 0xEE, size);  // what another user left there
  side.handles = 1;
  side.lastError = 0;
  return &mappingToken;
}
uint32_t GetLastError() { return side.lastError; }
void* MapViewOfFile(void* mapping, uint32_t, uint32_t, uint32_t, uint32_t) {
  Check(mapping == &mappingToken && side.handles == 1, "maps a handle it does not hold");
  side.views += 1;
  return side.block;
}
int32_t UnmapViewOfFile(const void* base) {
  Check(base == side.block && side.views == 1, "unmaps a view it does not hold");
  side.views -= 1;
  return 1;
}
int32_t CloseHandle(void* handle) {
  Check(handle == &mappingToken && side.handles == 1, "closes a handle it does not hold");
  Check(side.views == 0, "closes the mapping before unmapping its view");
  side.handles -= 1;
  std::free(side.block);
  side.block = nullptr;
  return 1;
}

// The server's answer: scribbles from the input, anywhere in the block.
void Scribble() {
  uint32_t writes = input.Byte() % 8;
  for (uint32_t i = 0; i < writes; ++i) {
    uint32_t position = input.Half() % kIpcMappingSize;
    uint32_t length = input.Byte() % 64;
    if (length > kIpcMappingSize - position) length = kIpcMappingSize - position;
    for (uint32_t j = 0; j < length; ++j) side.block[position + j] = input.Byte();
  }
}

uint32_t SendMessageTimeout(void* window, uint32_t message, uint32_t wParam, int32_t, uint32_t,
                            uint32_t, uint32_t* result) {
  Check(window == &windowToken && message == kMessage && wParam == kAtom, "sends elsewhere");
  Check(side.block != nullptr && side.views == 1, "sends without a block");
  side.sends += 1;
  if (side.sendsLeftToFail > 0) {
    side.sendsLeftToFail -= 1;
    side.lastError = side.sendError;
    return 0;
  }
  side.delivered += 1;
  if (side.inOpen) side.queuedBytes = side.delivered == 1 ? 54 : 40;
  uint32_t terminator;
  std::memcpy(&terminator, side.block + side.queuedBytes, 4);
  Check(terminator == 0, "the block is not ended where the queue ends");
  if (side.helpful) {
    // The version query's two reads: data areas at 16 and 36.
    uint32_t server = kIpcMinimumServerVersion, simulator = 0xFADE0008;
    std::memcpy(side.block + 16, &server, 4);
    std::memcpy(side.block + 36, &simulator, 4);
  }
  Scribble();
  uint8_t kind = input.Byte();
  *result = kind < 160 ? 1 : kind < 200 ? 0 : kind < 230 ? 2 : input.Word();
  side.lastResult = *result;
  return 1;
}

void Sleep(uint32_t) {}

// --- our model of the queue -----------------------------------------------

constexpr uint32_t kGuard = 16;
constexpr uint8_t kGuardByte = 0xA5;

struct Read {
  uint32_t dataPosition;
  uint32_t size;
  uint8_t* buffer;  // guard, size bytes, guard; null for a null destination
  uint8_t fill;     // the destination's bytes before delivery
};

Read reads[kIpcMaxPendingReads];
uint32_t readCount;
uint32_t queued;  // bytes in the block, terminator not counted
bool open;

uint8_t* Destination(const Read& r) { return r.buffer ? r.buffer + kGuard : nullptr; }

void CheckGuards(const Read& r) {
  if (!r.buffer) return;
  for (uint32_t i = 0; i < kGuard; ++i) {
    Check(r.buffer[i] == kGuardByte, "a destination was written before its start");
    Check(r.buffer[kGuard + r.size + i] == kGuardByte, "a destination got more than its size");
  }
}

void CheckUnchanged(const Read& r) {
  CheckGuards(r);
  const uint8_t* d = Destination(r);
  for (uint32_t i = 0; d && i < r.size; ++i)
    Check(d[i] == r.fill, "a destination changed although nothing was delivered");
}

void DropReads() {
  for (uint32_t i = 0; i < readCount; ++i) std::free(reads[i].buffer);
  readCount = 0;
  queued = 0;
}

void CheckNothingHeld() {
  Check(side.atoms == 0 && side.handles == 0 && side.views == 0, "a closed link holds a resource");
  Check(ipcLink.viewBase == nullptr && ipcLink.mappingAtom == 0 && ipcLink.mappingHandle == nullptr,
        "a closed link keeps a resource's name");
}

// --- the operations -------------------------------------------------------

void DoOpen() {
  bool wasOpen = open;
  side.helpful = input.Byte() & 1;
  side.sendsLeftToFail = input.Byte() % 12;
  side.sendError = input.Byte() & 1 ? 1460 : 0;
  uint32_t requested = input.Byte() < 32 ? input.Word() : 0;
  side.inOpen = true;
  side.delivered = 0;
  int32_t error = -1;
  int32_t result = IpcOpen(requested, &error);
  side.inOpen = false;
  if (wasOpen) {
    Check(result == 0 && error == IpcAlreadyOpen, "a second open does not say already open");
    return;
  }
  Check((result == 1) == (error == IpcOk), "open result and error disagree");
  open = result == 1;
  if (!open) {
    CheckNothingHeld();
    return;
  }
  Check(ipcLink.serverVersion >= kIpcMinimumServerVersion, "open accepted a low server version");
  Check(requested == 0 || requested == ipcLink.simulatorVersion, "open accepted a wrong simulator");
  queued = 0;
  readCount = 0;
}

void DoRead() {
  uint32_t offset = input.Word();
  uint8_t sizeKind = input.Byte();
  uint32_t size = sizeKind < 200 ? sizeKind % 33 : sizeKind < 250 ? input.Half() : input.Word();
  bool nullDestination = input.Byte() < 24;
  uint8_t* buffer = nullptr;
  uint8_t fill = uint8_t(0x40 + readCount);
  bool fits = size <= kIpcBlockLimit;  // keeps the allocation bounded
  if (!nullDestination && fits) {
    buffer = static_cast<uint8_t*>(std::malloc(size + 2 * kGuard));
    std::memset(buffer, kGuardByte, size + 2 * kGuard);
    std::memset(buffer + kGuard, fill, size);
  }
  int32_t error = -1;
  int32_t result = IpcRead(offset, size, buffer ? buffer + kGuard : nullptr, &error);
  uint64_t after = uint64_t(queued) + size + kIpcReadHeader + kIpcTerminator;
  int32_t expected = !open ? IpcNotOpen : after > kIpcBlockLimit ? IpcBlockFull : IpcOk;
  Check(error == expected && result == (expected == IpcOk), "read: wrong outcome");
  if (result != 1) {
    std::free(buffer);
    return;
  }
  reads[readCount++] = {queued + kIpcReadHeader, size, buffer, fill};
  queued += kIpcReadHeader + size;
}

void DoWrite() {
  uint32_t offset = input.Word();
  uint8_t sizeKind = input.Byte();
  uint32_t size = sizeKind < 200 ? sizeKind % 33 : sizeKind < 250 ? input.Half() : input.Word();
  static uint8_t source[0x10000 + 1];
  uint32_t copied = size < sizeof source ? size : 0;
  for (uint32_t i = 0; i < copied; ++i) source[i] = uint8_t(i * 7 + offset);
  int32_t error = -1;
  // A size past our source is always refused (it cannot fit), so the
  // client never reads past it.
  int32_t result = IpcWrite(offset, size, source, &error);
  uint64_t after = uint64_t(queued) + size + kIpcWriteHeader + kIpcTerminator;
  int32_t expected = !open ? IpcNotOpen : after > kIpcBlockLimit ? IpcBlockFull : IpcOk;
  Check(error == expected && result == (expected == IpcOk), "write: wrong outcome");
  if (result != 1) return;
  const uint8_t* at = side.block + queued;
  uint32_t header[3];
  std::memcpy(header, at, sizeof header);
  Check(header[0] == kIpcKindWrite && header[1] == offset && header[2] == size, "write: bad header");
  Check(std::memcmp(at + kIpcWriteHeader, source, size) == 0, "write: data not copied");
  queued += kIpcWriteHeader + size;
}

void DoProcess() {
  side.sendsLeftToFail = input.Byte() % 12;
  side.sendError = input.Byte() & 1 ? 1460 : 0;
  side.helpful = false;
  side.queuedBytes = queued;
  uint32_t sendsBefore = side.sends, deliveredBefore = side.delivered;
  int32_t error = -1;
  int32_t result = IpcProcess(&error);
  uint32_t sends = side.sends - sendsBefore;
  Check((result == 1) == (error == IpcOk), "process result and error disagree");
  if (!open || queued == 0) {
    Check(error == (open ? IpcNothingQueued : IpcNotOpen) && sends == 0, "process: wrong refusal");
    return;
  }
  if (side.delivered == deliveredBefore) {
    Check(sends == kIpcSendAttempts, "process: not nine attempts");
    Check(error == (side.sendError ? IpcSendFailed : IpcNoAnswer), "process: wrong send failure");
  } else {
    Check(side.delivered == deliveredBefore + 1, "process: more than one exchange");
    Check(error == (side.lastResult == 1 ? IpcOk : IpcRequestRefused), "process: message result ignored");
  }
  if (result == 0) {
    for (uint32_t i = 0; i < readCount; ++i) CheckUnchanged(reads[i]);
  } else {
    for (uint32_t i = 0; i < readCount; ++i) {
      CheckGuards(reads[i]);
      const uint8_t* d = Destination(reads[i]);
      if (d && reads[i].size)
        Check(std::memcmp(d, side.block + reads[i].dataPosition, reads[i].size) == 0,
              "a destination did not get its own data area");
    }
  }
  DropReads();
}

void DoClose() {
  IpcClose();
  open = false;
  DropReads();
  CheckNothingHeld();
}

}  // namespace

constinit IpcWindowsOps ipcWindowsOps = {
    .findWindowEx = FindWindowEx,
    .registerWindowMessage = RegisterWindowMessage,
    .getCurrentProcessId = GetCurrentProcessId,
    .globalAddAtom = GlobalAddAtom,
    .globalDeleteAtom = GlobalDeleteAtom,
    .createFileMapping = CreateFileMapping,
    .getLastError = GetLastError,
    .mapViewOfFile = MapViewOfFile,
    .unmapViewOfFile = UnmapViewOfFile,
    .closeHandle = CloseHandle,
    .sendMessageTimeout = SendMessageTimeout,
    .sleep = Sleep,
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input = {data, size};
  side = {};
  open = false;
  readCount = 0;
  queued = 0;
  DoOpen();
  for (int steps = 0; input.left > 0 && steps < 4096; ++steps) {
    switch (input.Byte() % 8) {
      case 0: case 1: case 2: DoRead(); break;
      case 3: case 4: DoWrite(); break;
      case 5: case 6: DoProcess(); break;
      default: input.Byte() & 1 ? DoClose() : DoOpen(); break;
    }
  }
  DoClose();
  return 0;
}
