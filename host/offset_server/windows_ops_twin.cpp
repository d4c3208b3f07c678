// The test double of the offset client's Windows calls (see the header).
#include "host/offset_server/windows_ops_twin.h"

#include <cstring>

#include "apu/offset_ipc/offset_ipc.h"
#include "apu/offset_ipc/windows_ops.h"

namespace windows_ops_twin {
namespace {

// Fixed capacities stand in for system limits. When they run out, the calls fail as Windows calls
// do: a null handle with an error code, or atom 0. Names are cut to 63 characters and a NUL.
constexpr uint32_t kSlots = 4;
constexpr uint32_t kHandles = 8;
constexpr uint32_t kAtoms = 8;
constexpr uint32_t kNameSize = 64;

// A named shared memory object. It lives while a handle or a view remains, so a view keeps it
// alive after its last handle is closed. Views are pointers to memory itself, so client and server
// see the same bytes.
struct Mapping {
  bool used;
  char name[kNameSize];
  uint32_t handles;  // open handles
  uint32_t views;    // mapped views
  alignas(8) uint8_t memory[kIpcMappingSize];
};

// A failure planned for one operation. With countdown 3 the next two calls pass and the third
// fails; with persist set, firing then makes the later ones fail too.
struct Fault {
  uint32_t countdown;  // 0 = none
  bool persist;
  bool firing;
};

// The whole simulated system: settings made by the test, objects the client created, and records
// of its calls. Keeping it in one object lets Reset clear everything at once.
struct World {
  bool ready;  // false at load: the first use resets
  bool uipcmain;
  bool fs98main;
  bool vanished;
  uint32_t processId;
  uint32_t lastError;
  // Leaves the block unserved but still reports success, so the answers are whatever the client
  // had put in their place.
  bool answerZeros;
  uint32_t messageResult;
  bool failSends;
  void (*serveHook)(uint8_t* block);
  // Used for failed sends when no list of sendErrors is set.
  uint32_t failSendsError;
  uint32_t sendErrors[16];
  uint32_t sendErrorCount;
  uint32_t failedSends;  // since SetSendErrors
  Fault faults[int(Op::Count)];
  uint32_t calls[int(Op::Count)];
  uint32_t sleptMs;
  uint32_t delivered;
  Mapping mappings[kSlots];
  int32_t handleSlot[kHandles];  // -1 = free
  struct { uint16_t atom; char name[kNameSize]; } atoms[kAtoms];
  uint8_t lastBlock[kIpcMappingSize];
  uint32_t lastBlockSize;
  char lastMappingName[kNameSize];
  char lastAtomName[kNameSize];
  // The class names searched for, in order, each followed by a semicolon.
  char classes[256];
  SendArguments lastSend;
  MappingArguments lastMapping;
  ViewArguments lastView;
  offset_space::OffsetSpace space;
};

// Zeroed at load, which is not yet a usable state: a zero in handleSlot means slot 0, not free.
// Reset puts that right on first use.
World world;

// Tokens that stand for the windows and handles; never dereferenced.
char uipcmainWindow;
char fs98mainWindow;
// Handle i is the address of token i, and handleSlot[i] tells which mapping it opens. A closed
// handle's address is given out again later.
char handleTokens[kHandles];

void CopyName(char* to, const char* from) {
  std::strncpy(to, from ? from : "", kNameSize - 1);
  // strncpy adds no NUL when the source fills the room, so the last byte is set by hand.
  to[kNameSize - 1] = '\0';
}

void EnsureReady() {
  // Setters call this before storing anything; otherwise the first operation would reset the world
  // and wipe their setting.
  if (!world.ready) Reset();
}

// Counts the call and says whether it is to fail.
bool Enter(Op op) {
  EnsureReady();
  // Counted before the fault is looked at, so failed calls are in the count as well.
  world.calls[int(op)] += 1;
  Fault& f = world.faults[int(op)];
  if (f.firing) return true;
  if (f.countdown == 0) return false;
  // With countdown 2 the first call lowers it to 1 and passes, and the second reaches 0 and fails.
  // Without persist, the third finds 0 and passes again.
  f.countdown -= 1;
  if (f.countdown != 0) return false;
  f.firing = f.persist;
  return true;
}

int32_t SlotOfName(const char* name) {
  for (uint32_t i = 0; i < kSlots; ++i)
    if (world.mappings[i].used && std::strcmp(world.mappings[i].name, name) == 0) return int32_t(i);
  return -1;
}

void ReleaseIfUnused(int32_t slot) {
  Mapping& m = world.mappings[slot];
  // To be called whenever either count drops. The contents stay until NewSlot takes the slot again
  // and clears them.
  if (m.handles == 0 && m.views == 0) m.used = false;
}

void* NewHandle(int32_t slot) {
  for (uint32_t i = 0; i < kHandles; ++i) {
    if (world.handleSlot[i] < 0) {
      world.handleSlot[i] = slot;
      // The count rises only when a token was free, so a null result leaves the mapping as it was.
      world.mappings[slot].handles += 1;
      return &handleTokens[i];
    }
  }
  return nullptr;
}

int32_t NewSlot(const char* name) {
  for (uint32_t i = 0; i < kSlots; ++i) {
    Mapping& m = world.mappings[i];
    if (!m.used) {
      m.used = true;
      CopyName(m.name, name);
      // The slot starts with no handle and no view, so the caller must take a handle or release
      // it; otherwise it stays in use until Reset.
      m.handles = 0;
      m.views = 0;
      // New shared memory reads as zeros on Windows too, so nothing of an earlier mapping may show
      // through.
      std::memset(m.memory, 0, sizeof m.memory);
      return int32_t(i);
    }
  }
  return -1;
}

// --- the operations -------------------------------------------------------

void* FindWindowEx(void* parent, void* childAfter, const char* className, const char* windowName) {
  // Needed ahead of Enter because the class is recorded first, and a reset inside Enter would
  // erase the record.
  EnsureReady();
  size_t used = std::strlen(world.classes);
  size_t length = className != nullptr ? std::strlen(className) : 0;
  // The 2 are the semicolon and the NUL. A name that does not fit is left out whole rather than
  // cut.
  if (used + length + 2 <= sizeof world.classes) {
    std::memcpy(world.classes + used, className, length);
    std::memcpy(world.classes + used + length, ";", 2);
  }
  // Enter stands first so that the call is counted whatever the arguments are. Only a search among
  // top-level windows, from the start and by class alone, can find anything.
  if (Enter(Op::FindWindowEx) || parent != nullptr || childAfter != nullptr ||
      windowName != nullptr || world.vanished)
    return nullptr;
  if (className == nullptr) return nullptr;
  if (std::strcmp(className, kIpcWindowClass) == 0 && world.uipcmain) return &uipcmainWindow;
  if (std::strcmp(className, kIpcFallbackWindowClass) == 0 && world.fs98main) return &fs98mainWindow;
  return nullptr;
}

uint32_t RegisterWindowMessage(const char* name) {
  if (Enter(Op::RegisterWindowMessage)) return 0;
  // Another name gets a different id. A message sent with it is delivered but answered with 0, so
  // a wrong name shows up in the client.
  return std::strcmp(name, kIpcMessageName) == 0 ? kMessageId : kMessageId + 1;
}

uint32_t GetCurrentProcessId() {
  // The result is ignored: this call is counted but cannot be made to fail.
  Enter(Op::GetCurrentProcessId);
  return world.processId;
}

uint16_t GlobalAddAtom(const char* name) {
  CopyName(world.lastAtomName, name);
  if (Enter(Op::GlobalAddAtom)) return 0;
  for (uint32_t i = 0; i < kAtoms; ++i) {
    if (world.atoms[i].atom == 0) {
      // Windows numbers string atoms from 0xC000 as well. The number follows the entry, so a
      // deleted atom's number is reused. Adding one name twice takes two entries, each needing its
      // own delete.
      world.atoms[i].atom = uint16_t(0xC000 + i);
      CopyName(world.atoms[i].name, name);
      return world.atoms[i].atom;
    }
  }
  return 0;
}

uint16_t GlobalDeleteAtom(uint16_t atom) {
  // The return values run opposite to the other calls: 0 is success, and the atom itself means
  // failure.
  if (Enter(Op::GlobalDeleteAtom)) return atom;
  for (uint32_t i = 0; i < kAtoms; ++i) {
    if (atom != 0 && world.atoms[i].atom == atom) {
      world.atoms[i].atom = 0;
      return 0;
    }
  }
  return atom;
}

const char* AtomName(uint16_t atom) {
  for (uint32_t i = 0; i < kAtoms; ++i)
    if (atom != 0 && world.atoms[i].atom == atom) return world.atoms[i].name;
  return nullptr;
}

void* CreateFileMapping(void* file, void* security, uint32_t protect, uint32_t sizeHigh,
                        uint32_t sizeLow, const char* name) {
  CopyName(world.lastMappingName, name);
  // Recorded before the fault check, so the arguments of a failing call can be inspected too.
  world.lastMapping = {file, security, protect, sizeHigh, sizeLow};
  if (Enter(Op::CreateFileMapping)) {
    world.lastError = 5;  // ERROR_ACCESS_DENIED
    return nullptr;
  }
  int32_t slot = SlotOfName(name);
  // As on Windows, opening an existing name gives a valid handle, with the last error telling that
  // the memory is not new. Its contents are left alone.
  if (slot >= 0) {
    void* handle = NewHandle(slot);
    world.lastError = kIpcErrorAlreadyExists;
    return handle;
  }
  slot = NewSlot(name);
  void* handle = slot >= 0 ? NewHandle(slot) : nullptr;
  if (handle == nullptr) {
    // Gives back a slot that got no handle, since no later close would free it.
    if (slot >= 0) ReleaseIfUnused(slot);
    world.lastError = 8;  // ERROR_NOT_ENOUGH_MEMORY
    return nullptr;
  }
  // Cleared on success, so that an earlier "already exists" is not taken for this call's.
  world.lastError = 0;
  return handle;
}

uint32_t GetLastError() {
  Enter(Op::GetLastError);
  return world.lastError;
}

int32_t HandleIndex(void* handle) {
  for (uint32_t i = 0; i < kHandles; ++i)
    if (handle == &handleTokens[i] && world.handleSlot[i] >= 0) return int32_t(i);
  return -1;
}

void* MapViewOfFile(void* mapping, uint32_t access, uint32_t offsetHigh, uint32_t offsetLow,
                    uint32_t bytes) {
  world.lastView = {access, offsetHigh, offsetLow, bytes};
  int32_t index = HandleIndex(mapping);
  // The arguments are recorded but not enforced: whatever access and size are asked for, the view
  // is the whole memory.
  if (Enter(Op::MapViewOfFile) || index < 0) return nullptr;
  Mapping& m = world.mappings[world.handleSlot[index]];
  m.views += 1;
  return m.memory;
}

int32_t UnmapViewOfFile(const void* base) {
  if (Enter(Op::UnmapViewOfFile)) return 0;
  for (uint32_t i = 0; i < kSlots; ++i) {
    Mapping& m = world.mappings[i];
    // Only the start address of a view matches, not one inside it.
    if (m.used && m.views > 0 && base == m.memory) {
      m.views -= 1;
      ReleaseIfUnused(int32_t(i));
      return 1;
    }
  }
  return 0;
}

int32_t CloseHandle(void* handle) {
  // A planned failure leaves the handle open, so it still counts in LiveHandles.
  if (Enter(Op::CloseHandle)) return 0;
  int32_t index = HandleIndex(handle);
  if (index < 0) return 0;
  int32_t slot = world.handleSlot[index];
  world.handleSlot[index] = -1;
  world.mappings[slot].handles -= 1;
  ReleaseIfUnused(slot);
  return 1;
}

// The server's side of one delivered message.
uint32_t Serve(uint32_t wParam) {
  // wParam carries the atom, the atom gives a name, and the name finds the mapping. The client
  // must therefore use one name for both and keep both alive during the send.
  const char* name = AtomName(uint16_t(wParam));
  int32_t slot = name ? SlotOfName(name) : -1;
  if (slot < 0) return 0;
  uint8_t* block = world.mappings[slot].memory;
  // Copied before serving, because the answers overwrite the block; LastBlock thus shows what the
  // client sent. Its size is 0 when the block is not sound.
  std::memcpy(world.lastBlock, block, kIpcMappingSize);
  offset_block::Block sent;
  world.lastBlockSize =
      offset_block::Block::Validate(world.lastBlock, kIpcMappingSize, &sent) ? sent.Length() : 0;
  uint32_t result = 1;
  if (!world.answerZeros) result = offset_space::ServeBlock(&world.space, block, kIpcMappingSize);
  // Runs after serving, so a hook can alter the answers before the client reads them.
  if (world.serveHook != nullptr) world.serveHook(block);
  return world.messageResult != 0 ? world.messageResult : result;
}

uint32_t SendMessageTimeout(void* window, uint32_t message, uint32_t wParam, int32_t lParam,
                            uint32_t flags, uint32_t timeoutMs, uint32_t* result) {
  world.lastSend = {window, message, wParam, lParam, flags, timeoutMs};
  // Checked at each send, so a window found earlier stops working once the test removes it.
  bool alive = !world.vanished && ((window == &uipcmainWindow && world.uipcmain) ||
                                   (window == &fs98mainWindow && world.fs98main));
  if (Enter(Op::SendMessageTimeout) || world.failSends) {
    // Failed sends take the listed errors in turn and then repeat the last: with two errors, the
    // third failure gets the second again. With an empty list the subtraction wraps, but n is then
    // not used.
    uint32_t n = world.failedSends < world.sendErrorCount ? world.failedSends : world.sendErrorCount - 1;
    world.lastError = world.sendErrorCount != 0 ? world.sendErrors[n] : world.failSendsError;
    world.failedSends += 1;
    return 0;
  }
  // Comes after planned failures, so their error wins when the server is gone as well.
  if (!alive) {
    world.lastError = kErrorInvalidWindow;
    return 0;
  }
  // Counts messages with an unknown id too, since they reach the window.
  world.delivered += 1;
  // A message the server does not know is answered by its default handling.
  *result = message == kMessageId ? Serve(wParam) : 0;
  return 1;
}

void Sleep(uint32_t milliseconds) {
  Enter(Op::Sleep);
  // Only adds up the time; no test really waits.
  world.sleptMs += milliseconds;
}

}  // namespace

void Reset() {
  // Clears the space along with the rest, which is why ResetSpace has to come after it.
  std::memset(&world, 0, sizeof world);
  world.ready = true;
  world.uipcmain = true;
  world.processId = kDefaultProcessId;
  world.failSendsError = kErrorTimeout;
  // Zero would mark each handle as open on slot 0.
  for (auto& slot : world.handleSlot) slot = -1;
  offset_space::ResetSpace(&world.space);
}

void SetWindows(bool uipcmain, bool fs98main) {
  EnsureReady();
  world.uipcmain = uipcmain;
  world.fs98main = fs98main;
}
// Unlike SetWindows, this hides both windows at once, and only Reset brings them back.
void VanishServer() { EnsureReady(); world.vanished = true; }
void SetProcessId(uint32_t pid) { EnsureReady(); world.processId = pid; }

offset_space::OffsetSpace* Space() { EnsureReady(); return &world.space; }
void Poke(uint32_t offset, uint32_t size, const void* source) {
  offset_space::Poke(Space(), offset, size, source);
}
void Peek(uint32_t offset, uint32_t size, void* destination) {
  offset_space::Peek(Space(), offset, size, destination);
}
uint32_t PeekWord(uint32_t offset) {
  uint32_t value = 0;
  Peek(offset, 4, &value);
  return value;
}
void PokeWord(uint32_t offset, uint32_t value) { Poke(offset, 4, &value); }
void SetVersionAnswers(uint32_t serverVersion, uint32_t simulatorWord) {
  EnsureReady();
  world.space.serverVersion = serverVersion;
  world.space.simulatorWord = simulatorWord;
}

void AnswerZeros(bool on) { EnsureReady(); world.answerZeros = on; }
void SetMessageResult(uint32_t result) { EnsureReady(); world.messageResult = result; }
// lastError is what the client then reads, unless SetSendErrors has given a list, which goes
// first.
void FailSends(bool on, uint32_t lastError) {
  EnsureReady();
  world.failSends = on;
  world.failSendsError = lastError;
}
void SetSendErrors(const uint32_t* errors, uint32_t count) {
  EnsureReady();
  // Errors past 16 are dropped. The list only chooses codes; FailSends or FailCall must make the
  // sends fail. A count of 0 returns to the single error code.
  world.sendErrorCount = count < 16 ? count : 16;
  std::memcpy(world.sendErrors, errors, world.sendErrorCount * sizeof *errors);
  world.failedSends = 0;
}
void SetServeHook(void (*hook)(uint8_t* block)) {
  EnsureReady();
  world.serveHook = hook;
}
void FailCall(Op op, uint32_t countdown, bool persist) {
  EnsureReady();
  // Replaces an earlier plan for the same operation; a countdown of 0 cancels it.
  world.faults[int(op)] = {countdown, persist, false};
}

void CreateForeignMapping(const char* name) {
  EnsureReady();
  int32_t slot = SlotOfName(name);
  if (slot < 0) slot = NewSlot(name);
  // The handle is not returned, so nobody closes it. The mapping lasts until Reset, the client's
  // own create finds the name taken, and LiveHandles counts it.
  if (slot >= 0) NewHandle(slot);
}

uint32_t CallCount(Op op) { return world.calls[int(op)]; }
uint32_t SleptMs() { return world.sleptMs; }
uint32_t SendsDelivered() { return world.delivered; }
// Points into the world, so the next served message or a Reset changes what it shows.
const uint8_t* LastBlock() { return world.lastBlock; }
uint32_t LastBlockSize() { return world.lastBlockSize; }
const char* LastMappingName() { return world.lastMappingName; }
const char* LastAtomName() { return world.lastAtomName; }
const char* FindWindowClasses() { return world.classes; }
uint32_t LiveAtoms() {
  uint32_t n = 0;
  for (auto& a : world.atoms) n += a.atom != 0;
  return n;
}
uint32_t LiveHandles() {
  uint32_t n = 0;
  for (auto s : world.handleSlot) n += s >= 0;
  return n;
}
uint32_t LiveViews() {
  uint32_t n = 0;
  // Views are counted per mapping, so two views of one mapping count as 2.
  for (auto& m : world.mappings) n += m.used ? m.views : 0;
  return n;
}
SendArguments LastSend() { return world.lastSend; }
MappingArguments LastMapping() { return world.lastMapping; }
ViewArguments LastView() { return world.lastView; }

}  // namespace windows_ops_twin

// The table through which the client makes its Windows calls, filled here with the doubles.
// constinit has it ready before any constructor of a static object runs, and the doubles reset the
// world on first use.
constinit IpcWindowsOps ipcWindowsOps = {
    .findWindowEx = windows_ops_twin::FindWindowEx,
    .registerWindowMessage = windows_ops_twin::RegisterWindowMessage,
    .getCurrentProcessId = windows_ops_twin::GetCurrentProcessId,
    .globalAddAtom = windows_ops_twin::GlobalAddAtom,
    .globalDeleteAtom = windows_ops_twin::GlobalDeleteAtom,
    .createFileMapping = windows_ops_twin::CreateFileMapping,
    .getLastError = windows_ops_twin::GetLastError,
    .mapViewOfFile = windows_ops_twin::MapViewOfFile,
    .unmapViewOfFile = windows_ops_twin::UnmapViewOfFile,
    .closeHandle = windows_ops_twin::CloseHandle,
    .sendMessageTimeout = windows_ops_twin::SendMessageTimeout,
    .sleep = windows_ops_twin::Sleep,
};
