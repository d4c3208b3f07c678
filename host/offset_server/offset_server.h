// Our stand-in of the simulator's offset server, for Windows (Wine): a
// top-level window of class kIpcWindowClass (or kIpcFallbackWindowClass)
// on a thread of its own that handles the registered message
// kIpcMessageName by serving the named block against a 64 KiB offset
// space (offset_space.h).
//
// Library form: panel_host.exe (or a test) calls Start and, when done,
// Stop. offset_server.exe wraps the same for a process of its own.
// With Options::callerThread the window is made on the thread that calls
// Start, as the simulator has it on the thread that runs the panel: a
// SendMessage from that thread is a call of the window procedure, with no
// thread switch and no Wine server round trip. A fault in the server's
// code is then one of the routine that sent the message. Such a server
// serves no other thread while its caller is busy, so a stall (or a hung
// server) needs the server's own thread.
//
// The window handles the exchange message and nothing else of ours: any
// local process can send to a top-level window, so the steering of the
// server (Steer) is a call of the embedding process. offset_server.exe
// takes the same requests from the process that started it, over its
// standard input (offset_server_main.cpp).
//
// Cost of an exchange: the server keeps the view of a block mapped while
// the blocks it is sent bear the same atom, asks the atom's name only when
// the kept view cannot be the block (offset_server.cpp, ViewFor), and
// copies of a block only its length. After serving a block it writes kServedMark over the block's
// first word (the client reads nothing of an answered block but its
// reads' data), so that a block name that comes back for a new mapping
// (a module loaded anew counts its opens from 1 again) is told from the
// kept one: a kept view that still shows the mark is mapped afresh.
//
// An embedder in the same process watches the exchanges through
// Options::onBlock; --log writes the same blocks as text.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/offset_server/offset_space.h"

namespace offset_server {

// Written over a served block's first word: no kind of request.
inline constexpr uint32_t kServedMark = 0x5E4FED00;

// Steering requests and what each answers (Steer).
enum Control : uint32_t {
  kControlSetResult = 1,  // second: message result after serving (0 = as served)
  kControlAnswerZeros,    // second: nonzero = fill nothing, store nothing
  kControlStall,          // second: ms to wait before serving (past 2000 the
                          // client's sends time out); a stop ends the wait
  kControlPeekWord,       // first: offset -> the 4 bytes there
  kControlPokeWord,       // first: offset, second: the 4 bytes to store -> 1 if stored
  kControlBlocks,         // -> number of blocks handled
  kControlLastSize,       // -> size of the last block up to and with its
                          // terminator (0 if it was refused as unsound)
  kControlLastResult,     // -> the message result of the last block
  kControlReceived,       // -> number of exchange messages received, counted on
                          // arrival (before a stall; also those the server could
                          // not serve, and those whose sender had given up)
};

// Hands the embedder each block the server served, in the manner of a
// debug callback: on the server's thread, before the exchange returns,
// with the block validated and as it came (the reads not yet answered;
// walk it with offset_block::Block::Next) and the message result that the
// server answers. Blocks refused as unsound are not handed out.
using BlockCallback = void (*)(const offset_block::Block& block, uint32_t result, void* context);

struct Options {
  const char* windowClass = kIpcWindowClass;  // or kIpcFallbackWindowClass
  uint16_t simulatorCode = offset_space::kDefaultSimulatorCode;
  const char* seedPath = nullptr;  // seed file read at start (seed_file.h)
  bool defaultWorld = false;       // with no seedPath: default_world.seed, not an empty space
  const char* logPath = nullptr;   // each block served, byte for byte, in hex
  bool answerZeros = false;
  uint32_t messageResult = 0;      // 0 = 1 when served, 0 when refused
  uint32_t stallMs = 0;
  HDESK desktop = nullptr;         // desktop for the window (null = the process's)
  bool callerThread = false;       // the window on the thread that calls Start and Stop
  BlockCallback onBlock = nullptr;  // each block served (null = none)
  void* onBlockContext = nullptr;   // given to onBlock
};

// Creates the window on a new thread; returns once it exists (false, with
// the reason on stderr, when the seed file is bad or the window could not
// be made).
bool Start(const Options& options);
// Ends a stall, destroys the window, ends the thread, unmaps the kept view
// and closes the log. Waits a bounded time: false (the server left as it
// is) if the thread did not end.
bool Stop();
// A client of this process may have closed its block (a module stopped):
// the kept view is dropped before the next message is served.
void Forget();
// The window, or null when not running.
HWND Window();
// True while the server thread runs (it ends when the window is closed);
// with callerThread, while the window exists.
bool Running();

// A steering request (Control) and its answer; from any thread.
uint32_t Steer(Control control, uint32_t first = 0, uint32_t second = 0);

// Locked access to the offset space, from any thread.
bool Poke(uint32_t offset, uint32_t size, const void* source);
bool Peek(uint32_t offset, uint32_t size, void* destination);
// Every nonzero aligned word as "0xOFFSET 4 value" lines, seed-text form;
// a double (the last store there was of its 8 bytes) as "0xOFFSET 8 10.0",
// by its first byte.
bool Dump(const char* path);

}  // namespace offset_server
