// The job runner's driver: runs one job in-process, as the programmer's host software does.
//
//   nandprog::JobConfig cfg;
//   cfg.params = nandprog::ReadParamFile("tools/nandprog/xt61m4g8d2ta.params");
//   cfg.image = nandprog::SampleImage(nandprog::DeviceGeometry(), 16, 1);
//   cfg.bad_blocks[2] = {5, 17};
//   nandprog::Job job(cfg);
//   nandprog::JobResult r = job.Run();   // r.exit_status(): 0, 1 or 2
//   job.board().dut(nandprog::Dut(2)).page(18, 0);   // what socket 2 holds
//
// The job loads the module (its main process and the signal handshake), calls Initialize and
// PowerUp, runs the operations, calls PowerDown and unloads the module. Program, Verify and Read
// get the image in windows of a few blocks over the host's image memory, one call per window,
// as a real host hands it over. Every host error is caught at the call that raised it and
// becomes that call's result. The board and host stay after Run for inspection.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "entry/lm_entry.h"
#include "platform/host/sim_host.h"
#include "platform/sim/board.h"
#include "tools/nandprog/geometry.h"
#include "tools/nandprog/values.h"

namespace nandprog {

// Host socket 1-4 <-> DUT 0-3 of the module and the board.
constexpr int Dut(u32 host_socket) { return static_cast<int>(4 - host_socket); }
constexpr u32 HostSocket(int dut) { return static_cast<u32>(4 - dut); }

// An operation starts (total_blocks 0), or a windowed one has handed over done_blocks.
struct Progress {
  Op op;
  u32 done_blocks;
  u32 total_blocks;
};

struct JobConfig {
  Geometry geometry = DeviceGeometry();
  std::vector<Param> params;                // set on the host in order; a later name wins
  std::vector<u32> sockets = {1, 2, 3, 4};  // host sockets in use
  std::map<u32, std::set<u32>> bad_blocks;  // host socket -> factory bad blocks
  RandomBad random_bad;
  std::vector<Fault> faults;
  u16 fpga_version = 0xF116;
  std::vector<Op> ops = DefaultOps();
  // The image file's bytes; the host pads it with 0xFF to the image area. Run moves it into the
  // host's image memory (host().image()).
  std::vector<u8> image;
  // Image blocks per Program, Verify or Read call.
  u32 window_blocks = 16;
  // The image as a stream (image kind 4, each window's stream position its image offset): the
  // mass-storage path takes it on an FPGA that has one.
  bool stream = false;
  // The device's OTP pages: the module is created with the OTP record and sector groups that
  // put them after the image blocks, the devices get an OTP area, and one more call after each
  // operation's block windows hands over their data (which follows the image area).
  std::optional<OtpArea> otp;
  // The socket Read reads back (0: the first socket in use).
  u32 read_socket = 0;
  // Receives the read-back image area in order, one window at a time.
  std::function<void(const u8* data, std::size_t n)> read_sink;
  bool echo_console = false;
  std::function<void(const Progress&)> progress;

  // The host's answer to a socket failure: true goes on with the other sockets.
  bool socket_fail_answer = true;
  // The operation code JobOpGet answers; unset: 10 (program and verify) when the job programs
  // and verifies, else 0.
  std::optional<u32> job_op;
  // Called after the board and host are set up, before the module loads (tests add their own
  // faults or settings here).
  std::function<void(sim::Board&, host::SimHost&)> before_load;
  // Replaces the module's algorithm creation (tests that build the algorithm from records of
  // their own).
  AlgoCreateFn create_hook = nullptr;
};

// Throws UsageError when the configuration does not fit the device or the sockets in use.
void ValidateConfig(const JobConfig& cfg);
// The image area: the image blocks, then the OTP sectors.
u64 ImageAreaBytes(const JobConfig& cfg);

struct SocketFailure {
  AlgorithmTypes::DEV_OP_E op;
  u32 address;
  u32 data;
  std::string step;  // the job step that reported it: "power-up", "program", ...
};
// "program at block 17 page 3 (0xC0)" and the like.
std::string DescribeFailure(const SocketFailure& f);

struct SocketResult {
  u32 socket = 0;  // host socket
  bool used = false;
  bool failed = false;
  std::optional<SocketFailure> first_failure;
  u32 failure_reports = 0;
  u32 factory_bad = 0;  // bad blocks the job put into the device
  u32 bad_blocks = 0;   // bad blocks the device has at the end (factory and grown)
  u64 pages_programmed = 0;
  u64 pages_verified = 0;  // page reads of program (interleaved verify) and verify
  u64 bit_errors = 0;      // bit errors the verify counted
  u32 pages_with_bit_errors = 0;
};

struct OpResult {
  std::string name;  // "initialize", "power-up", "id", ..., "power-down"
  int result = 0;
  std::optional<host::HostError> error;
  bool passed = true;
  double seconds = 0;
  u32 calls = 0;  // module calls (windows) it took
};

struct JobResult {
  std::vector<OpResult> steps;
  std::array<SocketResult, 4> sockets;  // index host socket - 1
  bool stopped = false;
  std::string stop_reason;  // with the error number and text when an error stopped the job
  std::optional<host::HostError> error;
  bool skipped_for_no_socket = false;  // every socket failed before the last operation
  u64 image_bytes = 0;
  std::vector<std::string> log;
  std::vector<std::string> console;
  double seconds = 0;

  bool any_failed() const;
  // 0 every socket in use passed, 1 a socket failed, 2 the job stopped on an error.
  int exit_status() const;
};

class Job {
 public:
  explicit Job(JobConfig cfg);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  JobResult Run();

  const JobConfig& config() const { return cfg_; }
  sim::Board& board() { return board_; }
  host::SimHost& host() { return host_; }
  // The factory bad blocks of each host socket, as the job placed them.
  const std::set<u32>& factory_bad(u32 host_socket) const { return factory_[host_socket - 1]; }

 private:
  void SetUpBoard();
  void SetUpHost();
  void ArmBitFlips();
  bool Step(const std::string& name, const std::function<int()>& call, bool zero_passes = true);
  bool RunOp(Op op, TravokAlgorithm* alg);
  int Windowed(Op op, AlgImagePaging& paging);
  int Call(Op op, AlgImagePaging& paging, u32 first, u32 count, u64 offset, u64 bytes,
           bool streamed);
  void PointWindow(ImagePageInfo& info, u32 first, u32 count, u64 offset, u64 bytes, Op op);
  void SetUpOtp();
  static TravokAlgorithm* CreateWithOtp();
  u32 ActiveSockets() const;  // used sockets that have not failed
  void Collect();
  void CountBitErrors(std::size_t log_from, std::size_t console_from);

  JobConfig cfg_;
  sim::Board board_;
  host::SimHost host_;
  JobResult result_;
  std::array<std::set<u32>, 4> factory_;
  std::vector<u8> window_;   // a window across the image's end, or the read window
  std::vector<u8> padding_;  // the image area past the image: 0xFF
  // The records the module is created from when the device has OTP pages.
  DEVSECTORGROUPS groups_{};
  NAND_OTP_Info otp_info_{};
  std::vector<NAND_OTP_Entry> otp_entries_;
  std::vector<std::string> fail_steps_;  // the step of each of the host's failure records
  bool flips_armed_ = false;
  std::string window_note_;  // the window of the running call, for messages
  u32 calls_ = 0;            // module calls of the running step
};

}  // namespace nandprog
