// The client of the simulator's offset server: a link over a window
// message, a global atom and a named file mapping that carries a block of
// queued reads and writes. One link per module; nothing on the heap.
//
// Order of use: IpcOpen once; then batches of IpcRead/IpcWrite, each ended
// by IpcProcess; finally IpcClose. Every operation but IpcClose stores an
// IpcError through its last argument on every return and returns 1 on
// success, 0 on failure.
#pragma once

#include <cstdint>

enum IpcError : int32_t {
  IpcOk = 0,
  IpcAlreadyOpen = 1,               // open link stays open and usable
  IpcServerNotFound = 2,            // neither "UIPCMAIN" nor "FS98MAIN"
  IpcMessageFailed = 3,             // RegisterWindowMessageA gave 0
  IpcAtomFailed = 4,                // GlobalAddAtomA gave 0
  IpcMappingFailed = 5,             // no mapping, or one of that name existed
  IpcViewFailed = 6,                // MapViewOfFile gave null
  IpcVersionRejected = 7,           // version test failed, server "UIPCMAIN"
  IpcWrongSimulator = 8,            // requestedVersion differs from the code
  IpcNotOpen = 9,
  IpcNothingQueued = 10,
  IpcNoAnswer = 11,                 // nine sends failed, last error 0
  IpcSendFailed = 12,               // nine sends failed, last error nonzero
  IpcRequestRefused = 13,           // delivered, message result not 1
  IpcVersionRejectedFallback = 14,  // as 7, server found as "FS98MAIN"
  IpcBlockFull = 15,                // past the 32512-byte limit
};

// The names client and server meet by: the server's window class (the
// fallback class second), the registered message, and the prefix of each
// block's name ("FsasmLib:IPC:%X:%X", process id and open counter).
inline constexpr char kIpcWindowClass[] = "UIPCMAIN";
inline constexpr char kIpcFallbackWindowClass[] = "FS98MAIN";
inline constexpr char kIpcMessageName[] = "FsasmLib:IPC";
inline constexpr char kIpcBlockNamePrefix[] = "FsasmLib:IPC:";

// Sizes of the shared block.
inline constexpr uint32_t kIpcMappingSize = 0x8000;  // 32768
inline constexpr uint32_t kIpcBlockLimit = 0x7F00;   // requests + terminator
inline constexpr uint32_t kIpcReadHeader = 16;
inline constexpr uint32_t kIpcWriteHeader = 12;
inline constexpr uint32_t kIpcTerminator = 4;
inline constexpr uint32_t kIpcKindRead = 1;
inline constexpr uint32_t kIpcKindWrite = 2;

// Version query offsets and values.
inline constexpr uint32_t kIpcServerVersionOffset = 0x3304;
inline constexpr uint32_t kIpcSimulatorVersionOffset = 0x3308;
inline constexpr uint32_t kIpcClientTagOffset = 0x330A;
inline constexpr uint16_t kIpcClientTag = 1004;
inline constexpr uint32_t kIpcMinimumServerVersion = 0x19980005;
inline constexpr uint32_t kIpcServerMarker = 0xFADE;

// Send attempts and waits.
inline constexpr uint32_t kIpcSendAttempts = 9;
inline constexpr uint32_t kIpcSendTimeoutMs = 2000;
inline constexpr uint32_t kIpcWaitMs = 100;
inline constexpr uint32_t kIpcVersionPasses = 5;

// The client's record of one queued read.
struct IpcPendingRead {
  uint32_t dataPosition;  // from viewBase
  uint32_t size;
  void* destination;
};

// Every read takes at least 16 bytes of a 32512-byte block.
inline constexpr uint32_t kIpcMaxPendingReads = (kIpcBlockLimit - kIpcTerminator) / kIpcReadHeader;

struct IpcLink {
  void* serverWindow;
  uint32_t messageId;
  uint16_t mappingAtom;        // 0 = none
  void* mappingHandle;         // null = none
  uint8_t* viewBase;           // null = the link is closed
  uint8_t* queueEnd;
  IpcPendingRead pendingReads[kIpcMaxPendingReads];
  uint32_t pendingReadCount;
  uint32_t serverVersion;      // read at 0x3304 during the open
  uint32_t simulatorVersion;   // read at 0x3308; low 16 bits after an open
  uint32_t openCount;          // opens that named a block; never reset
};

// The module's one link, zero at load.
extern constinit IpcLink ipcLink;

// Opens the link; requestedVersion 0 accepts any simulator version code.
int32_t IpcOpen(uint32_t requestedVersion, int32_t* error);
// Queues a read; its data reach destination (if non-null) when the next
// IpcProcess succeeds. destination must stay valid until then.
int32_t IpcRead(uint32_t offset, uint32_t size, void* destination, int32_t* error);
// Queues a write; the size bytes at source are copied into the block now.
int32_t IpcWrite(uint32_t offset, uint32_t size, const void* source, int32_t* error);
// Sends every queued request in one exchange and delivers the reads.
int32_t IpcProcess(int32_t* error);
// Releases the link; harmless on a closed link.
void IpcClose();
