// The offset client against the test double of its Windows calls.
#include <gtest/gtest.h>

#include <cstring>

#include "apu/offset_ipc/offset_ipc.h"
#include "apu/offset_ipc/offset_ipc_double.h"
#include "apu/offset_ipc/windows_ops.h"

namespace {

using ipc_double::Op;

// Each test starts from a closed link and a reset double; closing comes first because the global
// link outlives a test.
class OffsetIpc : public ::testing::Test {
 protected:
  void SetUp() override {
    IpcClose();
    ipc_double::Reset();
  }
  void TearDown() override { IpcClose(); }

  void Open() {
    int32_t error = -1;
    ASSERT_EQ(IpcOpen(0, &error), 1);
    ASSERT_EQ(error, IpcOk);
  }
};

TEST_F(OffsetIpc, OpenSendsTheVersionQueryOnce) {
  Open();
  EXPECT_EQ(ipc_double::SendsDelivered(), 1u);
  // Two reads of 16 + 4 bytes, a write of 12 + 2 and the 4-byte terminator.
  EXPECT_EQ(ipc_double::LastBlockSize(), 58u);
  EXPECT_EQ(ipc_double::SleptMs(), 100u);
  EXPECT_EQ(ipcLink.simulatorVersion, offset_space::kDefaultSimulatorCode);
}

}  // namespace
