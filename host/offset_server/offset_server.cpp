// The offset server's window, its thread and the serving of one message.
#include "host/offset_server/offset_server.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/offset_server/default_world.h"
#include "host/offset_server/request_text.h"
#include "host/offset_server/seed_file.h"

namespace offset_server {
namespace {

// A stall sleeps in slices this long, so that a stop ends it.
constexpr uint32_t kStallSliceMs = 10;
// Stop waits this long for the server's thread, then gives up on it.
constexpr DWORD kStopWaitMs = 10000;

// The view of the block last served, kept mapped while its name stays
// the same. The server holds no handle of the mapping: the client's
// close takes the name away, and a view of a closed block is mapped by no
// one else.
struct KeptView {
  char name[256];     // "" = none
  ATOM atom;          // the atom that named it
  uint8_t* bytes;
  uint32_t size;
  uint32_t firstWord;  // what the served mark replaced
};

struct Server {
  Options options;
  char windowClass[16];
  UINT ipcMessage;
  HANDLE thread;
  HANDLE ready;
  HWND window;
  bool created;
  volatile LONG stopping;
  CRITICAL_SECTION lock;
  bool lockMade;
  FILE* log;
  // Under the lock:
  uint32_t messageResult;
  bool answerZeros;
  uint32_t stallMs;
  uint32_t blocks;
  uint32_t lastSize;
  uint32_t lastResult;
  uint32_t received;
  offset_space::OffsetSpace space;
  volatile LONG forget;  // Forget was called: drop the kept view
  // The server thread's own:
  KeptView kept;
};

Server server;

uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void StoreWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

void LogBytes(const char* name, uint32_t size, const uint8_t* bytes, uint32_t shown, uint32_t result) {
  std::fprintf(server.log, "block %u %s size %u result %u\n", server.blocks, name, size, result);
  for (uint32_t i = 0; i < shown; ++i)
    std::fprintf(server.log, "%02X%s", bytes[i], (i % 16 == 15 || i + 1 == shown) ? "\n" : " ");
  std::fflush(server.log);
}

// A served block, a line a request as the offsets pane shows it: a
// write's value, a read's answer (what the space holds now; zeros when the
// server answers zeros); of a refused one, size 0 and its first bytes in
// hex as they are now, to show what was wrong.
void LogBlock(const char* name, const offset_block::Block* block, const uint8_t* view,
              uint32_t viewSize, uint32_t result) {
  if (server.log == nullptr) return;
  if (block != nullptr) {
    std::fprintf(server.log, "block %u %s size %u result %u\n", server.blocks, name, block->Length(), result);
    offset_block::Request request;
    for (uint32_t cursor = 0; block->Next(&cursor, &request);) {
      uint8_t value[8] = {};
      uint32_t kept = request.size < sizeof value ? request.size : uint32_t(sizeof value);
      bool write = request.kind == kIpcKindWrite;
      if (write || server.answerZeros) std::memcpy(value, request.data, kept);
      else offset_space::Peek(&server.space, request.offset, kept, value);
      char line[96];
      text_builder::TextBuilder text(line, sizeof line);
      request_text::AppendRequest(&text, write, request.offset, request.size, value);
      std::fprintf(server.log, "  %s\n", line);
    }
    std::fflush(server.log);
    return;
  }
  uint8_t first[64];
  uint32_t shown = viewSize < sizeof first ? viewSize : uint32_t(sizeof first);
  std::memcpy(first, view, shown);
  LogBytes(name, 0, first, shown, result);
}

// Serves the mapped view under the lock, which every path leaves. The
// view stays writable by the client's process (and anyone who opens the
// block's name) while this runs, so the block is read once, into the
// private copy that offset_space::ServeBlock validates and serves.
uint32_t ServeView(const char* name, uint8_t* view, uint32_t size, bool* served) {
  EnterCriticalSection(&server.lock);
  server.blocks += 1;
  offset_block::Block block;
  bool sound;
  uint32_t result;
  if (server.answerZeros) {
    static uint8_t copy[kIpcMappingSize];
    uint32_t n = size < sizeof copy ? size : uint32_t(sizeof copy);
    sound = offset_block::Block::CopyValidated(view, n, copy, &block);
    result = sound ? 1 : 0;
  } else {
    result = offset_space::ServeBlock(&server.space, view, size, &block);
    sound = result != 0;
  }
  server.lastSize = sound ? block.Length() : 0;
  LogBlock(name, sound ? &block : nullptr, view, size, result);
  if (server.messageResult != 0) result = server.messageResult;
  server.lastResult = result;
  LeaveCriticalSection(&server.lock);
  *served = sound;
  if (sound && server.options.onBlock != nullptr)
    server.options.onBlock(block, result, server.options.onBlockContext);
  return result;
}

void Unkeep() {
  if (server.kept.bytes != nullptr) UnmapViewOfFile(server.kept.bytes);
  server.kept = {};
}

// Maps the block of that name afresh, in place of the kept one.
bool Keep(ATOM atom, const char* name) {
  Unkeep();
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
  if (mapping == nullptr) return false;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  CloseHandle(mapping);  // the view alone keeps the memory; the name stays the client's
  if (view == nullptr) return false;
  MEMORY_BASIC_INFORMATION info;
  uint32_t size = VirtualQuery(view, &info, sizeof info) != 0 ? uint32_t(info.RegionSize) : 0;
  if (size < kIpcTerminator) {
    UnmapViewOfFile(view);
    return false;
  }
  text_builder::TextBuilder kept(server.kept.name, sizeof server.kept.name);
  kept.Append(name);  // the atom's name fits: both take 255 characters
  server.kept.atom = atom;
  server.kept.bytes = static_cast<uint8_t*>(view);
  server.kept.size = size;
  return true;
}

// The view to serve the block of that atom from. The kept view serves,
// with nothing asked of the system, while the message bears its atom and
// its first word is no longer the served mark: its client has written a
// new block into it since. Otherwise the atom's name is asked and the block
// mapped afresh: another atom; an atom whose number came back for a new
// name; a block sent again (a retry after a time-out: it still shows the
// mark, and gets back the word the mark replaced); a new block under a
// closed block's name (a module loaded anew counts its opens from 1 again),
// whose new memory the name now names. A closed block whose atom number
// and name both come back, with requests queued in its view and never
// sent, cannot be told from the kept one without asking: the embedder says
// when a client may have closed (Forget).
uint8_t* ViewFor(ATOM atom, uint32_t* size) {
  if (InterlockedExchange(&server.forget, 0) != 0) Unkeep();
  if (server.kept.bytes != nullptr && server.kept.atom == atom && LoadWord(server.kept.bytes) != kServedMark) {
    *size = server.kept.size;
    return server.kept.bytes;
  }
  char name[256];
  if (GlobalGetAtomNameA(atom, name, sizeof name) == 0) return nullptr;
  bool same = server.kept.bytes != nullptr && server.kept.atom == atom && std::strcmp(server.kept.name, name) == 0;
  uint32_t firstWord = server.kept.firstWord;
  if (!Keep(atom, name)) return nullptr;
  if (same && LoadWord(server.kept.bytes) == kServedMark) StoreWord(server.kept.bytes, firstWord);
  *size = server.kept.size;
  return server.kept.bytes;
}

// A stall ends early when the server stops.
bool Stall() {
  EnterCriticalSection(&server.lock);
  uint32_t left = server.stallMs;
  LeaveCriticalSection(&server.lock);
  while (left > 0 && server.stopping == 0) {
    uint32_t slice = left < kStallSliceMs ? left : kStallSliceMs;
    Sleep(slice);
    left -= slice;
  }
  return server.stopping == 0;
}

// Serves the block the atom names, returns the result. Only a served
// block gets the mark: a refused one is left as its sender wrote it.
uint32_t ServeMessage(WPARAM wParam) {
  if (!Stall()) return 0;
  uint32_t size = 0;
  uint8_t* view = ViewFor(ATOM(wParam), &size);
  if (view == nullptr) return 0;
  bool served = false;
  uint32_t result = ServeView(server.kept.name, view, size, &served);
  if (served) {
    server.kept.firstWord = LoadWord(view);
    StoreWord(view, kServedMark);
  }
  return result;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == server.ipcMessage && message != 0) {
    EnterCriticalSection(&server.lock);
    server.received += 1;
    LeaveCriticalSection(&server.lock);
    return LRESULT(ServeMessage(wParam));
  }
  if (message == WM_DESTROY) {
    if (!server.options.callerThread) PostQuitMessage(0);  // the caller's loop is not ours to end
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool MakeWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = server.windowClass;
  RegisterClassA(&windowClass);
  server.window = CreateWindowExA(0, server.windowClass, "Offset server", WS_OVERLAPPED, 0, 0,
                                  100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  server.created = server.window != nullptr;
  return server.created;
}

void DropWindow() {
  server.window = nullptr;
  Unkeep();
  UnregisterClassA(server.windowClass, GetModuleHandleA(nullptr));
}

DWORD WINAPI ServerThread(void*) {
  if (server.options.desktop != nullptr) SetThreadDesktop(server.options.desktop);
  bool made = MakeWindow();
  SetEvent(server.ready);
  if (!made) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  DropWindow();
  return 0;
}

void CloseLog() {
  if (server.log != nullptr) std::fclose(server.log);
  server.log = nullptr;
}

}  // namespace

bool Start(const Options& options) {
  if (server.thread != nullptr || server.window != nullptr) return false;
  if (!server.lockMade) {
    InitializeCriticalSection(&server.lock);
    server.lockMade = true;
  }
  server.options = options;
  text_builder::TextBuilder windowClass(server.windowClass, sizeof server.windowClass);
  if (!windowClass.Append(options.windowClass)) {
    std::fprintf(stderr, "offset_server: window class too long: %s\n", options.windowClass);
    return false;
  }
  offset_space::ResetSpace(&server.space, options.simulatorCode);
  char message[320];
  bool seeded = true;
  if (options.seedPath != nullptr)
    seeded = seed_file::SeedFromFile(&server.space, options.seedPath, message, sizeof message);
  else if (options.defaultWorld)
    seeded = default_world::Seed(&server.space, message, sizeof message);
  if (!seeded) {
    std::fprintf(stderr, "offset_server: %s\n", message);
    return false;
  }
  server.log = options.logPath != nullptr ? std::fopen(options.logPath, "w") : nullptr;
  server.messageResult = options.messageResult;
  server.answerZeros = options.answerZeros;
  server.stallMs = options.stallMs;
  server.blocks = 0;
  server.lastSize = 0;
  server.lastResult = 0;
  server.received = 0;
  server.stopping = 0;
  server.forget = 0;
  server.kept = {};
  server.ipcMessage = RegisterWindowMessageA(kIpcMessageName);
  if (options.callerThread) {
    if (MakeWindow()) return true;
    CloseLog();
    return false;
  }
  server.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  server.thread = CreateThread(nullptr, 0, ServerThread, nullptr, 0, nullptr);
  if (server.thread == nullptr) return false;
  WaitForSingleObject(server.ready, INFINITE);
  CloseHandle(server.ready);
  server.ready = nullptr;
  if (!server.created) {
    Stop();
    return false;
  }
  return true;
}

bool Stop() {
  if (server.options.callerThread) {
    if (server.window == nullptr) return true;
    InterlockedExchange(&server.stopping, 1);
    DestroyWindow(server.window);
    DropWindow();
    CloseLog();
    return true;
  }
  if (server.thread == nullptr) return true;
  InterlockedExchange(&server.stopping, 1);
  HWND window = server.window;
  if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(server.thread, kStopWaitMs) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "offset_server: the server's thread did not end within %lu ms\n",
                 static_cast<unsigned long>(kStopWaitMs));
    return false;
  }
  CloseHandle(server.thread);
  server.thread = nullptr;
  CloseLog();
  return true;
}

void Forget() { InterlockedExchange(&server.forget, 1); }

HWND Window() { return server.window; }

bool Running() {
  if (server.options.callerThread) return server.window != nullptr;
  return server.thread != nullptr && WaitForSingleObject(server.thread, 0) == WAIT_TIMEOUT;
}

uint32_t Steer(Control control, uint32_t first, uint32_t second) {
  EnterCriticalSection(&server.lock);
  uint32_t answer = 1;
  switch (control) {
    case kControlSetResult: server.messageResult = second; break;
    case kControlAnswerZeros: server.answerZeros = second != 0; break;
    case kControlStall: server.stallMs = second; break;
    case kControlPeekWord:
      answer = 0;
      offset_space::Peek(&server.space, first, 4, &answer);
      break;
    case kControlPokeWord: {
      LeaveCriticalSection(&server.lock);
      return Poke(first, 4, &second) ? 1 : 0;
    }
    case kControlBlocks: answer = server.blocks; break;
    case kControlLastSize: answer = server.lastSize; break;
    case kControlLastResult: answer = server.lastResult; break;
    case kControlReceived: answer = server.received; break;
    default: answer = 0; break;
  }
  LeaveCriticalSection(&server.lock);
  return answer;
}

bool Poke(uint32_t offset, uint32_t size, const void* source) {
  EnterCriticalSection(&server.lock);
  bool ok = offset_space::Poke(&server.space, offset, size, source);
  LeaveCriticalSection(&server.lock);
  return ok;
}

bool Peek(uint32_t offset, uint32_t size, void* destination) {
  EnterCriticalSection(&server.lock);
  bool ok = offset_space::Peek(&server.space, offset, size, destination);
  LeaveCriticalSection(&server.lock);
  return ok;
}

bool Dump(const char* path) {
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  EnterCriticalSection(&server.lock);
  for (uint32_t offset = 0; offset < offset_space::kSpaceSize; offset += 4) {
    const uint8_t* at = server.space.bytes + offset;
    // A double by its first byte, as the request that wrote it names it.
    if (offset_space::DoubleAt(&server.space, offset) && offset + 8 <= offset_space::kSpaceSize) {
      double d;
      std::memcpy(&d, at, 8);
      char text[40];
      text_builder::TextBuilder seed(text, sizeof text);
      if (request_text::AppendSeedDouble(&seed, d)) {
        if (d != 0 || std::signbit(d)) std::fprintf(file, "0x%04X 8 %s\n", offset, text);
        offset += 4;
        continue;
      }
    }
    uint32_t value;
    std::memcpy(&value, at, 4);
    if (value != 0) std::fprintf(file, "0x%04X 4 0x%08X\n", offset, value);
  }
  LeaveCriticalSection(&server.lock);
  std::fclose(file);
  return true;
}

}  // namespace offset_server
