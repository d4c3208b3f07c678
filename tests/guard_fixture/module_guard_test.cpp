// The module guard, from outside: the driver runs the faulting module in a
// child process for each routine; the child must end with status 3 and one
// line that names the module, the gauge, the routine, the cycle and the
// fault, then run its flush.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/guard_fixture/faulty_ids.h"

namespace {

struct Outcome {
  DWORD status;
  std::string output;
};

// GUARD_DRIVER, FAULTY_MODULE: paths set by the build.
Outcome RunDriver(int routine, int cycle) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {~0u, "no pipe"};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::string command = std::string("\"") + GUARD_DRIVER + "\" \"" + FAULTY_MODULE + "\" " +
                        std::to_string(routine) + " " + std::to_string(cycle);
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return {~0u, "cannot start " + command};
  }
  std::string output;
  char buffer[512];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return {status, output};
}

TEST(ModuleGuard, NamesTheRoutineAndCycleOfAFaultAndExitsWith3) {
  struct Case {
    int routine;
    int cycle;
    const char* where;  // what the line says between the module and the fault
    const char* fault = "access violation writing address 0x00000000 (exception 0xC0000005";
  };
  const Case cases[] = {
      {kFaultModuleInit, 0, "Faulty.gau, moduleInit, cycle 0"},
      {kFaultPreInstall, 0, "Faulty.gau, gauge \"Faulter\", pre-install (service 2), cycle 0"},
      {kFaultPostInstall, 0, "Faulty.gau, gauge \"Faulter\", post-install (service 3), cycle 0"},
      {kFaultPreUpdate, 2, "Faulty.gau, gauge \"Faulter\", pre-update (service 6), cycle 2"},
      {kFaultValueCallback, 3, "Faulty.gau, gauge \"Faulter\", value callback of layer 2, cycle 3"},
      {kFaultMouseCallback, 1, "Faulty.gau, gauge \"Faulter\", mouse callback, cycle 1"},
      {kFaultPreKill, 0, "Faulty.gau, gauge \"Faulter\", pre-kill (service 12), cycle 3"},
      {kFaultModuleDeinit, 0, "Faulty.gau, moduleDeinit, cycle 3"},
      {kFaultStackOverflow, 2, "Faulty.gau, gauge \"Faulter\", pre-update (service 6), cycle 2", "stack overflow (exception 0xC00000FD"},
      {kFaultBreakpoint, 1, "Faulty.gau, gauge \"Faulter\", pre-update (service 6), cycle 1", "breakpoint (exception 0x80000003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Outcome outcome = RunDriver(c.routine, c.cycle);
    EXPECT_EQ(outcome.status, 3u) << outcome.output;
    std::string line = std::string("module fault: ") + c.where + ": " + c.fault + " at 0x";
    size_t at = outcome.output.find(line);
    ASSERT_NE(at, std::string::npos) << outcome.output;
    size_t end = outcome.output.find('\n', at);
    // The fault's place as an offset into the module, which is far smaller than 1 MiB.
    size_t offset = outcome.output.find(", Faulty.gau+0x", at);
    ASSERT_NE(offset, std::string::npos) << outcome.output;
    EXPECT_LT(std::stoul(outcome.output.substr(offset + 15, 8), nullptr, 16), 0x100000ul) << outcome.output;
    EXPECT_NE(outcome.output.find("flushed", end), std::string::npos) << "flush after the line:\n" << outcome.output;
    EXPECT_EQ(outcome.output.find("no fault"), std::string::npos) << outcome.output;
  }
}

TEST(ModuleGuard, AFaultInTheHostDuringAModuleCallIsNamedToo) {
  // The module hands the host's LookupVariable a null record: the read
  // faults in the driver's code, not the module's, and the last net names it.
  Outcome outcome = RunDriver(kFaultInHost, 2);
  EXPECT_EQ(outcome.status, 3u) << outcome.output;
  EXPECT_NE(outcome.output.find("module fault: Faulty.gau, gauge \"Faulter\", pre-update (service 6), cycle 2: "
                                "access violation reading address 0x00000000"),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("guard_driver.exe+0x"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("flushed"), std::string::npos) << outcome.output;
}

TEST(ModuleGuard, ARunWithoutAFaultEndsNormally) {
  // The fault asked for a cycle that never comes: nothing is caught.
  Outcome outcome = RunDriver(kFaultPreUpdate, 7);
  EXPECT_EQ(outcome.status, 0u) << outcome.output;
  EXPECT_NE(outcome.output.find("no fault"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("flushed"), std::string::npos) << outcome.output;
}

}  // namespace
