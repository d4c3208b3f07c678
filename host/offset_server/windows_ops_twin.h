// A test double of the Windows side of the offset client: it defines
// ipcWindowsOps for the native tests and plays the offset server and the
// system around it. After Reset() (and at first use) it is a well-behaved server: one
// "UIPCMAIN" window, the message registers, atoms and mappings work, and
// each exchange is served (offset_space::ServeBlock) against a 64 KiB
// offset space that tests seed and read through Space(), Poke and Peek.
//
// Faults, SQLite test_syscall style: FailCall(op, n) makes the n-th call
// of op from now fail (and every later one when persist is set); the
// failing call gives what Windows gives (null, 0), and a failed send sets
// the last-error value given to FailSends.
//
// Sleep never sleeps; the waits are only counted.
#pragma once

#include <cstdint>

#include "host/offset_server/offset_space.h"

namespace windows_ops_twin {

enum class Op : int32_t {
  FindWindowEx,
  RegisterWindowMessage,
  GetCurrentProcessId,
  GlobalAddAtom,
  GlobalDeleteAtom,
  CreateFileMapping,
  GetLastError,
  MapViewOfFile,
  UnmapViewOfFile,
  CloseHandle,
  SendMessageTimeout,
  Sleep,
  Count,
};

inline constexpr uint32_t kMessageId = 0xC0DE;           // "FsasmLib:IPC"
inline constexpr uint32_t kErrorInvalidWindow = 1400;    // ERROR_INVALID_WINDOW_HANDLE
inline constexpr uint32_t kErrorTimeout = 1460;          // ERROR_TIMEOUT
inline constexpr uint32_t kDefaultProcessId = 0x1A4;

// Back to a well-behaved "UIPCMAIN" server, process id 0x1A4, the offset
// space reset (offset_space::ResetSpace), every count and fault cleared.
// Does not touch the client's own state (ipcLink).
void Reset();

// Which server windows exist (after Reset: only "UIPCMAIN").
void SetWindows(bool uipcmain, bool fs98main);
// The server's windows go away: later sends fail with last error 1400.
void VanishServer();
void SetProcessId(uint32_t pid);

// The server's offset space, its version answers included.
offset_space::OffsetSpace* Space();
void Poke(uint32_t offset, uint32_t size, const void* source);
void Peek(uint32_t offset, uint32_t size, void* destination);
uint32_t PeekWord(uint32_t offset);
void PokeWord(uint32_t offset, uint32_t value);
// Version answers (kIpcServerVersionOffset, kIpcSimulatorVersionOffset), any values.
void SetVersionAnswers(uint32_t serverVersion, uint32_t simulatorWord);

// The server takes the block but fills nothing and stores nothing.
void AnswerZeros(bool on);
// Message result given after serving (the block is still served);
// 0 = the result of ServeBlock (1 served, 0 refused).
void SetMessageResult(uint32_t result);
// Every send fails (times out) and leaves lastError as the thread's
// last-error value (0 or not).
void FailSends(bool on, uint32_t lastError = kErrorTimeout);
// Failed sends from now leave errors[0], errors[1], ... as the last-error
// value, the last one for every further failure (count 0 = as above).
void SetSendErrors(const uint32_t* errors, uint32_t count);

// Called with the block after the server has served it, before the send
// returns: a server that scribbles over the block (nullptr = none).
void SetServeHook(void (*hook)(uint8_t* block));

// The countdown-th call of op from now fails; with persist every later one too.
void FailCall(Op op, uint32_t countdown = 1, bool persist = false);

// A mapping that someone else created under name, before the client.
void CreateForeignMapping(const char* name);

// Observations.
uint32_t CallCount(Op op);
uint32_t SleptMs();               // sum of every Sleep
uint32_t SendsDelivered();        // sends that reached the server
const uint8_t* LastBlock();       // copy of the last delivered block as sent
uint32_t LastBlockSize();         // up to and with its terminator; 0 if unsound
const char* LastMappingName();    // name given to the last CreateFileMapping
const char* LastAtomName();       // name given to the last GlobalAddAtom
const char* FindWindowClasses();  // every class asked for, ';'-separated
uint32_t LiveAtoms();             // atoms added and not deleted
uint32_t LiveHandles();           // mapping handles not closed (foreign ones too)
uint32_t LiveViews();             // views not unmapped

struct SendArguments {
  void* window;
  uint32_t message;
  uint32_t wParam;
  int32_t lParam;
  uint32_t flags;
  uint32_t timeoutMs;
};
SendArguments LastSend();

struct MappingArguments {
  void* file;
  void* security;
  uint32_t protect;
  uint32_t sizeHigh;
  uint32_t sizeLow;
};
MappingArguments LastMapping();

struct ViewArguments {
  uint32_t access;
  uint32_t offsetHigh;
  uint32_t offsetLow;
  uint32_t bytes;
};
ViewArguments LastView();

}  // namespace windows_ops_twin
