// The NAND algorithm on the simulated programmer: a board with four devices of the built-in
// device's geometry, the host stand-in attached to it with the parameters a job for that device
// needs, and a RirEdur built from (copies of) the device definition's records.
//
//   testing_support::RirRig rig;          // board, devices, host, default parameters
//   rig.dut(2).add_factory_bad_block(7);  // per-socket factory bad blocks and faults
//   rig.Create();                         // CreateObj + ProgApiPtrSet(&host)
//   ASSERT_TRUE(rig.Initialize().ok());
//   ASSERT_EQ(rig.PowerUp().code, 0);
//   auto r = rig.Run([&] { return rig.alg().Erase(); });
//
// Sockets are DUTs 0-3 as inside the algorithm; the host numbers DUT s as socket 4 - s.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "alg/rir_edur.h"
#include "platform/host/sim_host.h"
#include "platform/sim/board.h"

namespace testing_support {

// The built-in device (the device definition's geometry) as a simulated device: x8, 2048
// blocks of 64 pages of 4096 + 256 bytes, style-6 addressing, IDs 0x98 0xAC, marks at spare
// offset 0 of pages 0 and 1.
sim::NandConfig BuiltInNandConfig();

// The host parameters a job for the built-in device needs beyond the device definition: the
// Skip scheme and the option words ("SFSPCFY: reserved1" 0x8000: mark at spare offset 0;
// "SFSPCFY: reserved2" 1: large page; option words 3 and 4 zero).
void SetBuiltInParams(host::SimHost& host);

// What an operation gave: its result code, or the host error it raised.
struct OpResult {
  int code = 0;
  std::optional<host::HostError> error;
  bool ok() const { return !error && code == 0; }
  u32 error_number() const { return error ? error->number : 0; }
  std::string error_text() const { return error ? error->text : std::string(); }
};

// Runs `op` (returning an int or a bool) as the host does, catching the host error it raises.
template <class F>
OpResult RunOp(F&& op) {
  OpResult r;
  try {
    r.code = static_cast<int>(op());
  } catch (const host::HostError& e) {
    r.error = e;
  }
  return r;
}

class RirRig {
 public:
  // Installs the board (four devices of `cfg`), attaches the host and sets the default
  // parameters. The records take the page geometry and bus width of `cfg`. The algorithm is not
  // created yet, so tests can change the records first.
  explicit RirRig(const sim::NandConfig& cfg = BuiltInNandConfig());
  ~RirRig();  // destroys the algorithm and returns the module-wide state to its state at load
  RirRig(const RirRig&) = delete;
  RirRig& operator=(const RirRig&) = delete;

  // Builds the algorithm from the records below with the pin-set form (as the module does) and
  // hands it the host; with OTP pages or a die table, the form that takes them. Null when
  // creation failed; a raised construction error propagates.
  RirEdur* Create(NAND_OTP_Info* otp = nullptr, NandDieInfo* dies = nullptr);
  // Destroys the algorithm as the module's main process does (AlgorithmDestruct).
  void Destroy();
  RirEdur& alg();
  bool created() const { return alg_ != nullptr; }

  OpResult Initialize() { return Run([&] { return alg().Initialize(); }); }
  OpResult PowerUp() { return Run([&] { return alg().PowerUp(); }); }
  OpResult PowerDown() { return Run([&] { return alg().PowerDown(); }); }
  OpResult IDCheck() { return Run([&] { return alg().IDCheck(); }); }
  // Create, Initialize and PowerUp; fails the test when one of them does not pass.
  void StartJob();
  template <class F>
  OpResult Run(F&& op) {
    return RunOp(std::forward<F>(op));
  }

  sim::NandDevice& dut(int socket) { return board.dut(socket); }
  void AddBadBlocks(int socket, std::initializer_list<u32> blocks);

  // An image window over `bytes` (first byte to last byte) at image offset `offset`.
  static ImagePageInfo Window(std::vector<u8>& bytes, u64 offset = 0, u32 firstBlock = 0,
                              u32 blockCount = 0);
  // The host socket number of DUT s.
  static u32 HostSocket(int socket) { return static_cast<u32>(4 - socket); }

  // Copies of the device definition's records; the algorithm keeps pointers to them.
  DEVPARMS parms;
  DEVPINS pins;
  DEVSECTORS sects;
  RirEdurParamsPins params;

  sim::Board board;
  host::SimHost host;

 private:
  RirEdur* alg_ = nullptr;
};

// A test with a rig whose algorithm is created in SetUp.
class RirEdurTest : public ::testing::Test {
 protected:
  void SetUp() override;
  RirRig rig;
};

}  // namespace testing_support
