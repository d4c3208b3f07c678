// The offset client: queuing in the shared block, the exchange, delivery.
// Every Windows call goes through ipcWindowsOps.
#include "apu/offset_ipc/offset_ipc.h"

#include <cstring>

#include "apu/offset_ipc/windows_ops.h"

// Requests pile up in a shared memory block at queueEnd, and one window message hands the whole
// block to the server, whose answers are then copied out to the callers' destinations. All state
// sits in this one object, without locking, and a null viewBase marks the link as closed. IpcOpen
// has to succeed first; it runs its version query through the same IpcRead, IpcWrite and
// IpcProcess that callers use. Once IpcProcess starts an exchange the queue is emptied, whether or
// not the exchange succeeds.
constinit IpcLink ipcLink = {};

namespace {

void StoreWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

int32_t Fail(int32_t* error, IpcError code) {
  *error = code;
  return 0;
}

int32_t Succeed(int32_t* error) {
  *error = IpcOk;
  return 1;
}

// Upper-case hexadecimal without leading zeros; returns the end.
char* AppendHex(char* at, uint32_t value) {
  char digits[8];
  int count = 0;
  // Digits come out lowest first and are then copied in reverse: 0x1A4 gives 4, A, 1 and is
  // written "1A4". Testing at the end lets 0 still produce one digit.
  do {
    digits[count++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

// "FsasmLib:IPC:%X:%X" with the process id and the open counter.
void BuildBlockName(char* name, uint32_t processId, uint32_t openCount) {
  std::memcpy(name, kIpcBlockNamePrefix, sizeof kIpcBlockNamePrefix - 1);
  char* at = AppendHex(name + sizeof kIpcBlockNamePrefix - 1, processId);
  *at++ = ':';
  at = AppendHex(at, openCount);
  *at = '\0';
}

uint32_t QueuedBytes() { return uint32_t(ipcLink.queueEnd - ipcLink.viewBase); }

// Fails the open from step 6 on: nothing of it is kept.
int32_t FailOpen(int32_t* error, int32_t code) {
  // IpcClose skips whatever was not acquired, so this serves an open that stopped at any stage.
  IpcClose();
  *error = code;
  return 0;
}

}  // namespace

int32_t IpcOpen(uint32_t requestedVersion, int32_t* error) {
  if (ipcLink.viewBase != nullptr) return Fail(error, IpcAlreadyOpen);
  // IpcClose leaves both versions in place, and the query loop below stops on nonzero values, so
  // leftovers from an earlier open would end it before anything was asked.
  ipcLink.serverVersion = 0;
  ipcLink.simulatorVersion = 0;

  bool fellBack = false;
  ipcLink.serverWindow = ipcWindowsOps.findWindowEx(nullptr, nullptr, kIpcWindowClass, nullptr);
  if (ipcLink.serverWindow == nullptr) {
    ipcLink.serverWindow = ipcWindowsOps.findWindowEx(nullptr, nullptr, kIpcFallbackWindowClass, nullptr);
    fellBack = true;
  }
  if (ipcLink.serverWindow == nullptr) return Fail(error, IpcServerNotFound);

  ipcLink.messageId = ipcWindowsOps.registerWindowMessage(kIpcMessageName);
  if (ipcLink.messageId == 0) {
    ipcLink.serverWindow = nullptr;
    return Fail(error, IpcMessageFailed);
  }

  // The counter gives each open in this process a different block name.
  ipcLink.openCount += 1;
  // The prefix's sizeof already counts the terminating null; the rest is two numbers of up to 8
  // digits and a colon.
  char name[sizeof kIpcBlockNamePrefix + 8 + 1 + 8];
  BuildBlockName(name, ipcWindowsOps.getCurrentProcessId(), ipcLink.openCount);

  ipcLink.mappingAtom = ipcWindowsOps.globalAddAtom(name);
  if (ipcLink.mappingAtom == 0) return FailOpen(error, IpcAtomFailed);

  ipcLink.mappingHandle = ipcWindowsOps.createFileMapping(
      kIpcInvalidHandle, nullptr, kIpcPageReadWrite, 0, kIpcMappingSize, name);
  // Asked at once, before any other call can change it.
  uint32_t mappingError = ipcWindowsOps.getLastError();
  // When the name exists, Windows still returns a valid handle to the existing mapping, so
  // FailOpen has a handle to close here too.
  if (ipcLink.mappingHandle == nullptr || mappingError == kIpcErrorAlreadyExists)
    return FailOpen(error, IpcMappingFailed);

  ipcLink.viewBase = static_cast<uint8_t*>(
      ipcWindowsOps.mapViewOfFile(ipcLink.mappingHandle, kIpcFileMapWrite, 0, 0, 0));
  if (ipcLink.viewBase == nullptr) return FailOpen(error, IpcViewFailed);
  ipcLink.queueEnd = ipcLink.viewBase;
  ipcLink.pendingReadCount = 0;

  static constexpr uint16_t clientTag = kIpcClientTag;
  // Asks until both versions are nonzero, at most five times; if one is still 0 by then, the test
  // after the loop rejects it. The client tag goes out with the first pass only.
  for (uint32_t pass = 0; pass < kIpcVersionPasses; ++pass) {
    if (ipcLink.serverVersion != 0 && ipcLink.simulatorVersion != 0) break;
    int32_t code = IpcOk;
    if (IpcRead(kIpcServerVersionOffset, 4, &ipcLink.serverVersion, &code) == 0 ||
        IpcRead(kIpcSimulatorVersionOffset, 4, &ipcLink.simulatorVersion, &code) == 0 ||
        (pass == 0 && IpcWrite(kIpcClientTagOffset, 2, &clientTag, &code) == 0) ||
        IpcProcess(&code) == 0)
      return FailOpen(error, code);
    ipcWindowsOps.sleep(kIpcWaitMs);
  }

  // The simulator word carries the marker in its high half and the code in its low half:
  // 0xFADE0008 passes and leaves code 8.
  if (ipcLink.serverVersion < kIpcMinimumServerVersion ||
      (ipcLink.simulatorVersion >> 16) != kIpcServerMarker)
    return FailOpen(error, fellBack ? IpcVersionRejectedFallback : IpcVersionRejected);
  ipcLink.simulatorVersion &= 0xFFFF;
  if (requestedVersion != 0 && requestedVersion != ipcLink.simulatorVersion)
    return FailOpen(error, IpcWrongSimulator);
  return Succeed(error);
}

int32_t IpcRead(uint32_t offset, uint32_t size, void* destination, int32_t* error) {
  if (ipcLink.viewBase == nullptr) return Fail(error, IpcNotOpen);
  // Summed in 64 bits because a huge size would wrap in 32: 0xFFFFFFF0 + 16 + 4 would come to 4
  // and seem to fit.
  if (uint64_t{QueuedBytes()} + size + kIpcReadHeader + kIpcTerminator > kIpcBlockLimit)
    return Fail(error, IpcBlockFull);
  uint8_t* at = ipcLink.queueEnd;
  StoreWord(at, kIpcKindRead);
  StoreWord(at + 4, offset);
  StoreWord(at + 8, size);
  StoreWord(at + 12, uint32_t(reinterpret_cast<uintptr_t>(destination)));
  // The block is reused from its start for each batch, so without this an area the server leaves
  // alone would deliver bytes of an earlier batch.
  std::memset(at + kIpcReadHeader, 0, size);
  // The array cannot overflow: the limit check admits at most 2031 reads, even of size 0, which is
  // its length. QueuedBytes must be taken before queueEnd moves on.
  ipcLink.pendingReads[ipcLink.pendingReadCount++] = {
      .dataPosition = QueuedBytes() + kIpcReadHeader,
      .size = size,
      .destination = destination,
  };
  ipcLink.queueEnd = at + kIpcReadHeader + size;
  return Succeed(error);
}

int32_t IpcWrite(uint32_t offset, uint32_t size, const void* source, int32_t* error) {
  if (ipcLink.viewBase == nullptr) return Fail(error, IpcNotOpen);
  if (uint64_t{QueuedBytes()} + size + kIpcWriteHeader + kIpcTerminator > kIpcBlockLimit)
    return Fail(error, IpcBlockFull);
  uint8_t* at = ipcLink.queueEnd;
  StoreWord(at, kIpcKindWrite);
  StoreWord(at + 4, offset);
  StoreWord(at + 8, size);
  if (size != 0) std::memcpy(at + kIpcWriteHeader, source, size);
  ipcLink.queueEnd = at + kIpcWriteHeader + size;
  return Succeed(error);
}

int32_t IpcProcess(int32_t* error) {
  if (ipcLink.viewBase == nullptr) return Fail(error, IpcNotOpen);
  if (ipcLink.queueEnd == ipcLink.viewBase) return Fail(error, IpcNothingQueued);
  // The limit checks in IpcRead and IpcWrite kept these 4 bytes free.
  StoreWord(ipcLink.queueEnd, 0);
  // Reset before sending, so a failed exchange drops its batch and the caller must queue it again.
  // The block's contents stay for the server to read.
  ipcLink.queueEnd = ipcLink.viewBase;
  uint32_t readCount = ipcLink.pendingReadCount;
  ipcLink.pendingReadCount = 0;

  uint32_t result = 0;
  uint32_t delivered = 0;
  uint32_t lastError = 0;
  // Blocks the caller: with nine timeouts of 2000 ms and a 100 ms wait after each, about 18.9 s.
  for (uint32_t attempt = 0; attempt < kIpcSendAttempts && delivered == 0; ++attempt) {
    delivered = ipcWindowsOps.sendMessageTimeout(ipcLink.serverWindow, ipcLink.messageId,
                                                 ipcLink.mappingAtom, 0, kIpcSmtoBlock,
                                                 kIpcSendTimeoutMs, &result);
    if (delivered == 0) {
      // Read before the sleep, which could change it; the last attempt's value decides the error
      // code.
      lastError = ipcWindowsOps.getLastError();
      ipcWindowsOps.sleep(kIpcWaitMs);
    }
  }
  if (delivered == 0) return Fail(error, lastError == 0 ? IpcNoAnswer : IpcSendFailed);
  if (result != 1) return Fail(error, IpcRequestRefused);

  // Positions and sizes come from the client's own records, not from the headers in the block,
  // which the server can overwrite.
  for (uint32_t i = 0; i < readCount; ++i) {
    const IpcPendingRead& read = ipcLink.pendingReads[i];
    if (read.destination != nullptr && read.size != 0)
      std::memcpy(read.destination, ipcLink.viewBase + read.dataPosition, read.size);
  }
  return Succeed(error);
}

// Each resource is cleared once released, so a repeated call releases nothing twice. The view goes
// before the mapping it belongs to. openCount survives, so the next open gets a new name.
void IpcClose() {
  ipcLink.serverWindow = nullptr;
  ipcLink.messageId = 0;
  if (ipcLink.mappingAtom != 0) {
    ipcWindowsOps.globalDeleteAtom(ipcLink.mappingAtom);
    ipcLink.mappingAtom = 0;
  }
  if (ipcLink.viewBase != nullptr) {
    ipcWindowsOps.unmapViewOfFile(ipcLink.viewBase);
    ipcLink.viewBase = nullptr;
  }
  if (ipcLink.mappingHandle != nullptr) {
    ipcWindowsOps.closeHandle(ipcLink.mappingHandle);
    ipcLink.mappingHandle = nullptr;
  }
  ipcLink.queueEnd = nullptr;
  ipcLink.pendingReadCount = 0;
}
