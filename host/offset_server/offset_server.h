// Our stand-in of the simulator's offset server, for Windows (Wine): a
// top-level window of class "UIPCMAIN" (or "FS98MAIN") on a thread of its
// own that handles the registered message "FsasmLib:IPC" by serving the
// named block against a 64 KiB offset space (offset_space.h).
//
// Library form: panel_host.exe (or a test) calls Start and, when done,
// Stop. offset_server.exe wraps the same for a process of its own.
//
// Besides the exchange the window takes control messages, so that a test
// in another process can steer and inspect the server (SendMessage to the
// window; the message result is the answer):
//   kControlSetResult   lParam: message result after serving (0 = as served)
//   kControlAnswerZeros lParam: nonzero = fill nothing, store nothing
//   kControlStall       lParam: ms to wait before serving (past 2000 the
//                       client's sends time out)
//   kControlPeekWord    wParam: offset -> the 4 bytes there
//   kControlPokeWord    wParam: offset, lParam: the 4 bytes to store
//   kControlBlocks      -> number of blocks handled
//   kControlLastSize    -> size of the last block up to and with its
//                       terminator (0 if it was refused as unsound)
//   kControlLastResult  -> the message result of the last block
//   kControlReceived    -> number of exchange messages received, counted on
//                       arrival (before a stall; also those the server could
//                       not serve, and those whose sender had given up)
//
// An embedder in the same process watches the exchanges through
// Options::onBlock; --log writes the same blocks as text.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/offset_server/offset_space.h"

namespace offset_server {

enum Control : UINT {
  kControlSetResult = WM_APP + 1,
  kControlAnswerZeros,
  kControlStall,
  kControlPeekWord,
  kControlPokeWord,
  kControlBlocks,
  kControlLastSize,
  kControlLastResult,
  kControlReceived,
};

// Hands the embedder each block the server served, in the manner of a
// debug callback: on the server's thread, before the exchange returns,
// with the block validated and as it came (the reads not yet answered;
// walk it with offset_block::Block::Next) and the message result that the
// server answers. Blocks refused as unsound are not handed out.
using BlockCallback = void (*)(const offset_block::Block& block, uint32_t result, void* context);

struct Options {
  const char* windowClass = "UIPCMAIN";          // or "FS98MAIN"
  uint16_t simulatorCode = offset_space::kDefaultSimulatorCode;
  const char* seedPath = nullptr;  // seed text read at start (offset_space.h)
  const char* logPath = nullptr;   // each block served, byte for byte, in hex
  bool answerZeros = false;
  uint32_t messageResult = 0;      // 0 = 1 when served, 0 when refused
  uint32_t stallMs = 0;
  HDESK desktop = nullptr;         // desktop for the window (null = the process's)
  BlockCallback onBlock = nullptr;  // each block served (null = none)
  void* onBlockContext = nullptr;   // given to onBlock
};

// Creates the window on a new thread; returns once it exists (false when
// the seed file is bad or the window could not be made).
bool Start(const Options& options);
// Destroys the window, ends the thread and closes the log.
void Stop();
// The window, or null when not running.
HWND Window();
// True while the server thread runs (it ends when the window is closed).
bool Running();

// Locked access to the offset space, from any thread.
bool Poke(uint32_t offset, uint32_t size, const void* source);
bool Peek(uint32_t offset, uint32_t size, void* destination);
// Every nonzero aligned word as "0xOFFSET 4 value" lines, seed-text form.
bool Dump(const char* path);

}  // namespace offset_server
