// The offset server's window, its thread and the serving of one message.
#include "host/offset_server/offset_server.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace offset_server {
namespace {

struct Server {
  Options options;
  char windowClass[16];
  UINT ipcMessage;
  HANDLE thread;
  HANDLE ready;
  HWND window;
  bool created;
  CRITICAL_SECTION lock;
  bool lockMade;
  FILE* log;
  uint32_t messageResult;
  bool answerZeros;
  uint32_t stallMs;
  uint32_t blocks;
  uint32_t lastSize;
  uint32_t lastResult;
  uint32_t received;
  offset_space::OffsetSpace space;
};

Server server;

void LogBytes(const char* name, uint32_t size, const uint8_t* bytes, uint32_t shown, uint32_t result) {
  std::fprintf(server.log, "block %u %s size %u result %u\n", server.blocks, name, size, result);
  for (uint32_t i = 0; i < shown; ++i)
    std::fprintf(server.log, "%02X%s", bytes[i], (i % 16 == 15 || i + 1 == shown) ? "\n" : " ");
  std::fflush(server.log);
}

// A served block as it came, before the reads were answered; of a refused
// one, size 0 and its first bytes as they are now, to show what was wrong.
void LogBlock(const char* name, const offset_block::Block* block, const uint8_t* view,
              uint32_t viewSize, uint32_t result) {
  if (server.log == nullptr) return;
  if (block != nullptr) {
    LogBytes(name, block->Length(), block->Bytes(), block->Length(), result);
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
uint32_t ServeView(const char* name, uint8_t* view, uint32_t size) {
  EnterCriticalSection(&server.lock);
  server.blocks += 1;
  offset_block::Block block;
  bool sound;
  uint32_t result;
  if (server.answerZeros) {
    static uint8_t copy[kIpcMappingSize];
    uint32_t n = size < sizeof copy ? size : uint32_t(sizeof copy);
    std::memcpy(copy, view, n);
    sound = offset_block::Block::Validate(copy, n, &block);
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
  if (sound && server.options.onBlock != nullptr)
    server.options.onBlock(block, result, server.options.onBlockContext);
  return result;
}

// Opens the mapping named by the atom, serves it, returns the result.
uint32_t ServeMessage(WPARAM wParam) {
  if (server.stallMs != 0) Sleep(server.stallMs);
  char name[256];
  if (GlobalGetAtomNameA(ATOM(wParam), name, sizeof name) == 0) return 0;
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
  if (mapping == nullptr) return 0;
  uint32_t result = 0;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (view != nullptr) {
    MEMORY_BASIC_INFORMATION info;
    uint32_t size = VirtualQuery(view, &info, sizeof info) != 0 ? uint32_t(info.RegionSize) : 0;
    result = ServeView(name, static_cast<uint8_t*>(view), size);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return result;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == server.ipcMessage && message != 0) {
    server.received += 1;
    return LRESULT(ServeMessage(wParam));
  }
  switch (message) {
    case kControlSetResult: server.messageResult = uint32_t(lParam); return 1;
    case kControlAnswerZeros: server.answerZeros = lParam != 0; return 1;
    case kControlStall: server.stallMs = uint32_t(lParam); return 1;
    case kControlPeekWord: {
      uint32_t value = 0;
      Peek(uint32_t(wParam), 4, &value);
      return LRESULT(value);
    }
    case kControlPokeWord: {
      uint32_t value = uint32_t(lParam);
      return Poke(uint32_t(wParam), 4, &value) ? 1 : 0;
    }
    case kControlBlocks: return LRESULT(server.blocks);
    case kControlLastSize: return LRESULT(server.lastSize);
    case kControlLastResult: return LRESULT(server.lastResult);
    case kControlReceived: return LRESULT(server.received);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

DWORD WINAPI ServerThread(void*) {
  if (server.options.desktop != nullptr) SetThreadDesktop(server.options.desktop);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = server.windowClass;
  RegisterClassA(&windowClass);
  server.window = CreateWindowExA(0, server.windowClass, "Offset server", WS_OVERLAPPED, 0, 0,
                                  100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  server.created = server.window != nullptr;
  SetEvent(server.ready);
  if (!server.created) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  server.window = nullptr;
  UnregisterClassA(server.windowClass, windowClass.hInstance);
  return 0;
}

bool ReadSeed(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  static char text[1 << 20];
  size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[n] = '\0';
  uint32_t bad = offset_space::SeedFromText(&server.space, text);
  if (bad != 0) std::fprintf(stderr, "offset_server: %s: bad line %u\n", path, bad);
  return bad == 0;
}

}  // namespace

bool Start(const Options& options) {
  if (server.thread != nullptr) return false;
  if (!server.lockMade) {
    InitializeCriticalSection(&server.lock);
    server.lockMade = true;
  }
  server.options = options;
  std::snprintf(server.windowClass, sizeof server.windowClass, "%s", options.windowClass);
  offset_space::ResetSpace(&server.space, options.simulatorCode);
  if (options.seedPath != nullptr && !ReadSeed(options.seedPath)) return false;
  server.log = options.logPath != nullptr ? std::fopen(options.logPath, "w") : nullptr;
  server.messageResult = options.messageResult;
  server.answerZeros = options.answerZeros;
  server.stallMs = options.stallMs;
  server.blocks = 0;
  server.lastSize = 0;
  server.lastResult = 0;
  server.received = 0;
  server.ipcMessage = RegisterWindowMessageA("FsasmLib:IPC");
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

void Stop() {
  if (server.thread == nullptr) return;
  HWND window = server.window;
  if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  WaitForSingleObject(server.thread, INFINITE);
  CloseHandle(server.thread);
  server.thread = nullptr;
  if (server.log != nullptr) std::fclose(server.log);
  server.log = nullptr;
}

HWND Window() { return server.window; }

bool Running() {
  return server.thread != nullptr && WaitForSingleObject(server.thread, 0) == WAIT_TIMEOUT;
}

bool Poke(uint32_t offset, uint32_t size, const void* source) {
  EnterCriticalSection(&server.lock);
  bool ok = offset_space::Poke(&server.space, offset, size, source);
  if (ok && offset < offset_space::kVersionEnd && offset + size > offset_space::kVersionFirst) {
    std::memcpy(&server.space.serverVersion, server.space.bytes + kIpcServerVersionOffset, 4);
    std::memcpy(&server.space.simulatorWord, server.space.bytes + kIpcSimulatorVersionOffset, 4);
  }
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
    uint32_t value;
    std::memcpy(&value, server.space.bytes + offset, 4);
    if (value != 0) std::fprintf(file, "0x%04X 4 0x%08X\n", offset, value);
  }
  LeaveCriticalSection(&server.lock);
  std::fclose(file);
  return true;
}

}  // namespace offset_server
