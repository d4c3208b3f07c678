#include "host/simulator/module_guard.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/common/path_parts.h"
#include "host/simulator/module_call.h"

namespace module_guard {
namespace {

struct State {
  void (*flush)();
  bool installed;
  LONG dying;  // set by the first fault; a second one ends the program without more words
  HANDLE caller;  // the thread that calls the modules, for the watchdog
  volatile LONG callLimitMs;
  bool watching;
};
constinit State state = {};

// The file name of the module that holds address, or "" when none does.
void ModuleOf(const void* address, char* name, size_t size, uintptr_t* base) {
  name[0] = '\0';
  *base = 0;
  HMODULE module = nullptr;
  if (address == nullptr ||
      !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module))
    return;
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  std::snprintf(name, size, "%s", path_parts::FileName(path));
  *base = reinterpret_cast<uintptr_t>(module);
}

void DescribeException(const EXCEPTION_RECORD* record, char* text, size_t size) {
  DWORD code = record->ExceptionCode;
  if ((code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR) && record->NumberParameters >= 2) {
    ULONG_PTR kind = record->ExceptionInformation[0];
    const char* verb = kind == 0 ? "reading" : kind == 1 ? "writing" : kind == 8 ? "executing" : "touching";
    std::snprintf(text, size, "%s %s address 0x%08lX",
                  code == EXCEPTION_ACCESS_VIOLATION ? "access violation" : "in-page error", verb,
                  static_cast<unsigned long>(record->ExceptionInformation[1]));
    return;
  }
  struct Name {
    DWORD code;
    const char* words;
  };
  static constexpr Name kNames[] = {
      {EXCEPTION_ACCESS_VIOLATION, "access violation"},
      {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
      {EXCEPTION_BREAKPOINT, "breakpoint"},
      {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
      {EXCEPTION_FLT_DENORMAL_OPERAND, "floating-point denormal operand"},
      {EXCEPTION_FLT_DIVIDE_BY_ZERO, "floating-point division by zero"},
      {EXCEPTION_FLT_INEXACT_RESULT, "floating-point inexact result"},
      {EXCEPTION_FLT_INVALID_OPERATION, "invalid floating-point operation"},
      {EXCEPTION_FLT_OVERFLOW, "floating-point overflow"},
      {EXCEPTION_FLT_STACK_CHECK, "floating-point stack check"},
      {EXCEPTION_FLT_UNDERFLOW, "floating-point underflow"},
      {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
      {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
      {EXCEPTION_INT_OVERFLOW, "integer overflow"},
      {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
      {EXCEPTION_SINGLE_STEP, "single step"},
      {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
      {0xC0000409, "stack buffer overrun"},
  };
  for (const Name& name : kNames)
    if (name.code == code) {
      std::snprintf(text, size, "%s", name.words);
      return;
    }
  std::snprintf(text, size, "exception 0x%08lX", static_cast<unsigned long>(code));
}

// Informational and warning codes (the debug output of OutputDebugString,
// thread names) pass; errors, breakpoints and single steps do not.
bool IsFault(DWORD code) {
  return (code & 0xC0000000u) == 0xC0000000u || code == EXCEPTION_BREAKPOINT || code == EXCEPTION_SINGLE_STEP ||
         code == EXCEPTION_DATATYPE_MISALIGNMENT;
}

// "0x67A4154C, Faulty.gau+0x154C": an address and the module that holds it.
void DescribeAddress(uintptr_t address, char* text, size_t size) {
  char module[MAX_PATH];
  uintptr_t base = 0;
  ModuleOf(reinterpret_cast<const void*>(address), module, sizeof module, &base);
  if (module[0] != '\0')
    std::snprintf(text, size, "0x%08lX, %s+0x%lX", static_cast<unsigned long>(address), module,
                  static_cast<unsigned long>(address - base));
  else
    std::snprintf(text, size, "0x%08lX", static_cast<unsigned long>(address));
}

// The line (kind: "module fault"), the flush, the end: what happened is
// "what" after the module, gauge, routine and cycle.
[[noreturn]] void Finish(const char* kind, const char* what) {
  const module_call::Call& call = module_call::Current();
  if (call.routine == module_call::Routine::None) {
    std::fprintf(stderr, "fault outside any module call, cycle %u: %s\n", module_call::CurrentCycle(), what);
  } else {
    char routine[64], module[MAX_PATH];
    uintptr_t base = 0;
    ModuleOf(call.where, module, sizeof module, &base);
    module_call::DescribeRoutine(call, routine, sizeof routine);
    char gauge[96] = "";
    if (call.gauge != nullptr) std::snprintf(gauge, sizeof gauge, ", gauge \"%.63s\"", call.gauge);
    std::fprintf(stderr, "%s: %s%s, %s, cycle %u: %s\n", kind, module[0] != '\0' ? module : "unknown module", gauge,
                 routine, module_call::CurrentCycle(), what);
  }
  std::fflush(stderr);
  if (state.flush != nullptr) state.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  // At once: no DLL detach code of a broken module runs, nothing waits.
  TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  for (;;) {
  }
}

[[noreturn]] void Die(const EXCEPTION_RECORD* record) {
  if (InterlockedExchange(&state.dying, 1) != 0) TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  std::fflush(stdout);
  char exception[96], at[MAX_PATH + 32], what[MAX_PATH + 160];
  DescribeException(record, exception, sizeof exception);
  DescribeAddress(reinterpret_cast<uintptr_t>(record->ExceptionAddress), at, sizeof at);
  std::snprintf(what, sizeof what, "%s (exception 0x%08lX at %s)", exception,
                static_cast<unsigned long>(record->ExceptionCode), at);
  Finish("module fault", what);
}

// The caller stopped where it is, named with where its code was.
[[noreturn]] void DieOfHang(unsigned limitMs) {
  if (InterlockedExchange(&state.dying, 1) != 0) TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  char at[MAX_PATH + 32] = "";
  if (SuspendThread(state.caller) != DWORD(-1)) {
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    if (GetThreadContext(state.caller, &context)) {
      char where[MAX_PATH + 16];
      DescribeAddress(context.Eip, where, sizeof where);
      std::snprintf(at, sizeof at, " (at %s)", where);
    }
  }
  std::fflush(stdout);
  char what[MAX_PATH + 160];
  if (limitMs % 1000 == 0)
    std::snprintf(what, sizeof what, "has not returned after %u s%s", limitMs / 1000, at);
  else
    std::snprintf(what, sizeof what, "has not returned after %u ms%s", limitMs, at);
  Finish("module hang", what);
}

// One call that lasts past the limit: the count of calls begun and ended
// has not moved while one is marked.
DWORD WINAPI Watch(void*) {
  uint32_t seen = module_call::Transitions();
  ULONGLONG since = GetTickCount64();
  for (;;) {
    Sleep(20);
    uint32_t now = module_call::Transitions();
    ULONGLONG tick = GetTickCount64();
    unsigned limit = static_cast<unsigned>(state.callLimitMs);
    if (now != seen || limit == 0 || module_call::Current().routine == module_call::Routine::None) {
      seen = now;
      since = tick;
      continue;
    }
    if (tick - since >= limit) DieOfHang(limit);
  }
}

HMODULE Holder(const void* address) {
  HMODULE module = nullptr;
  if (address != nullptr)
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
  return module;
}

// Only a fault in the called module's own code ends the program here: a
// system DLL may raise and handle an exception of its own during the call.
LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  const module_call::Call& call = module_call::Current();
  if (call.routine == module_call::Routine::None || !IsFault(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  HMODULE module = Holder(call.where);
  if (module == nullptr || Holder(record->ExceptionAddress) != module) return EXCEPTION_CONTINUE_SEARCH;
  Die(record);
}

// The last net: whatever no handler took, in module code or not (a host
// service that a module handed a bad record faults in the host's code).
LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* pointers) { Die(pointers->ExceptionRecord); }

}  // namespace

void Install(void (*flush)()) {
  state.flush = flush;
  if (state.installed) return;
  state.installed = true;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // Room for the line when module code has run this thread's stack out.
  ULONG guarantee = 64 * 1024;
  SetThreadStackGuarantee(&guarantee);
  AddVectoredExceptionHandler(1, &OnException);
  SetUnhandledExceptionFilter(&OnUnhandled);
  SetCallLimit(kDefaultCallLimitMs);
}

void SetCallLimit(unsigned milliseconds) {
  InterlockedExchange(&state.callLimitMs, static_cast<LONG>(milliseconds));
  if (state.watching || milliseconds == 0) return;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &state.caller,
                       THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0))
    return;
  HANDLE watcher = CreateThread(nullptr, 64 * 1024, &Watch, nullptr, 0, nullptr);
  if (watcher == nullptr) return;
  CloseHandle(watcher);
  state.watching = true;
}

}  // namespace module_guard
