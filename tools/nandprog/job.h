// The job runner's driver: runs one job in-process, as the programmer's host software does. The
// command line (cli.h) and the end-to-end tests both use it.
//
//   nandprog::JobConfig cfg;
//   cfg.geometry = nandprog::ReadDeviceFile("tools/nandprog/devices/sp512x8.device");
//   cfg.params = nandprog::ReadParamFile(nandprog::DefaultParamsFile());
//   cfg.params.push_back({"Bad block handling type", 1, ""});   // a later name wins
//   cfg.image = nandprog::SampleImage(cfg.geometry, 16, 1);
//   cfg.bad_blocks[2] = {5, 17};                                 // device blocks
//   cfg.faults.push_back(nandprog::ParseFault("program:3:9:0", cfg.geometry));
//   nandprog::Job job(cfg);
//   nandprog::JobResult r = job.Run();   // r.exit_status(): 0, 1 or 2
//   job.board().dut(nandprog::Dut(2)).page(18, 0);   // what socket 2 holds
//   nandprog::WriteDumps(job, "dump");                // dump.h: DIR/socketN.bin
//
// The device. `geometry` describes the device in every socket and the device the module is
// created for. The default is the module's built-in device, created the way the module creates
// it (from its device definition). Any other device (a description file, ReadDeviceFile, or a
// Geometry set in code) gets records of its own, built as BuildDeviceRecords builds them, so
// 512-, 2048- and 8192-byte pages and 16-bit buses run without a change to the module. The host
// parameters start with the device's own (its mark position and whether it has large pages, as
// option words 1 and 2 and "BB: mark position"), then `params` in order.
//
// Starting from a dump. With `load_dir`, each socket's device starts from DIR/socketN.bin, a
// dump of an earlier job (dump.h), factory marks and the scheme's tables included: a block whose
// mark pages all hold the factory mark is a factory bad block again. So a second job reads back
// what the first one wrote. Tests without files use `before_load` and LoadDeviceImage.
//
// The run. The job loads the module (its main process and the signal handshake), calls
// Initialize and PowerUp, checks that the scheme programs every image block that holds data
// (anything but 0xFF), runs the operations, calls PowerDown and unloads the module. Program,
// Verify and Read get the image in windows of a few blocks over the host's image memory, one
// call per window, as a real host hands it over. Every host error is caught at the call that
// raised it and becomes that call's result; a numeric parameter the module asks for that holds
// a text stops the job at that query. The board and host stay after Run for inspection.
//
// Numbering. Host sockets are 1-4 (DUT 4 - s inside the module and the board). Bad blocks,
// faults and dumps count device blocks; the module reports program, verify and blank-check
// failures (and an erase through the scheme) by image block, which the job translates into the
// socket's device block through the scheme (SocketFailure).
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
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

class BadBlockMgr;

namespace nandprog {

// Host socket 1-4 <-> DUT 0-3 of the module and the board.
constexpr int Dut(u32 host_socket) { return static_cast<int>(4 - host_socket); }
constexpr u32 HostSocket(int dut) { return static_cast<u32>(4 - dut); }

// An operation starts (total_blocks 0), or a windowed one has handed over done_blocks of the
// total_blocks the scheme handles.
struct Progress {
  Op op;
  u32 done_blocks;
  u32 total_blocks;
};

struct JobConfig {
  // The device in every socket and the device the module is created for (see above).
  Geometry geometry = DeviceGeometry();
  std::vector<Param> params;                // set on the host in order; a later name wins
  std::vector<u32> sockets = {1, 2, 3, 4};  // host sockets in use
  std::map<u32, std::set<u32>> bad_blocks;  // host socket -> factory bad blocks
  RandomBad random_bad;
  std::vector<Fault> faults;
  u16 fpga_version = 0xF116;
  std::vector<Op> ops = DefaultOps();
  // The image's bytes; the host pads it with 0xFF to the image area. Run moves it into the
  // host's image memory (host().image()).
  std::vector<u8> image;
  // Each socket in use starts from DIR/socketN.bin (empty: every device starts erased).
  std::filesystem::path load_dir;
  // Or image memory held elsewhere, in place of `image`: the image file mapped (ReadImageFile;
  // read only where the operations read it), a buffer several jobs share.
  std::optional<host::ImageMemory> image_memory;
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

  // The size of the host's work space (WorkSpaceGet); 0: the host offers none.
  u32 work_space_bytes = host::SimHost::kDefaultWorkSpaceBytes;
  // The host's answer to a socket failure: true goes on with the other sockets.
  bool socket_fail_answer = true;
  // The operation code JobOpGet answers; unset: 10 (program and verify) when the job programs
  // and verifies, else 0.
  std::optional<u32> job_op;
  // Called after the board and host are set up, before the module loads (tests add their own
  // faults or settings here).
  std::function<void(sim::Board&, host::SimHost&)> before_load;
  // Replaces the module's algorithm creation (tests that build the algorithm from records of
  // their own; only with the built-in device and no OTP pages).
  AlgoCreateFn create_hook = nullptr;
};

// Throws UsageError when the configuration does not fit the device or the sockets in use, or a
// dump to start from is missing or of the wrong size.
void ValidateConfig(const JobConfig& cfg);
// The image's bytes, from image_memory when set, else from image.
u64 ImageBytes(const JobConfig& cfg);
// The image area: the image blocks, then the OTP sectors.
u64 ImageAreaBytes(const JobConfig& cfg);
// The image file into cfg.image_memory, mapped (nothing is read before an operation reads it):
// UsageError when it cannot be mapped or is larger than the image area (set cfg.geometry and
// cfg.otp first). The one place an image file is opened.
void ReadImageFile(JobConfig& cfg, const std::filesystem::path& path);
// The host parameters the device itself brings: option word 1 (bit 15 and the mark position),
// option word 2 (bit 0, large page) and "BB: mark position".
std::vector<Param> DeviceParams(const Geometry& g);

// How the module numbered the block of a failure's address.
enum class Numbering {
  None,    // the address names no block (identification, table scan)
  Device,  // a device block (the scan at power-up, the whole-device erase)
  Image,   // an image block, placed by the scheme (program, verify, blank check, scheme erase)
  Otp,     // a block and page of the OTP area
};

struct SocketFailure {
  AlgorithmTypes::DEV_OP_E op;
  u32 address;  // as the module reported it: block << 12 | page
  u32 data;
  std::string step;  // the job step that reported it: "power-up", "program", ...
  Numbering numbering = Numbering::None;
  // The device block in this socket: the address's block, or the scheme's translation of an
  // image block (unset when the scheme could not translate it).
  std::optional<u32> device_block;
};
// "program at device block 100 page 3 (image block 98)", "erase at device block 7" and the like.
std::string DescribeFailure(const SocketFailure& f);

struct SocketResult {
  u32 socket = 0;  // host socket
  bool used = false;
  bool failed = false;
  std::optional<SocketFailure> first_failure;
  u32 failure_reports = 0;
  u32 factory_bad = 0;       // bad blocks the job put into the device (or the dump held)
  u32 bad_blocks = 0;        // bad blocks the device has at the end (factory and grown)
  u64 pages_programmed = 0;  // page programs that passed
  u64 data_pages = 0;        // of the device's pages, those the program step left holding data
  u64 pages_verified = 0;    // page reads of program (interleaved verify) and verify that passed
  u64 bit_errors = 0;        // bit errors the verify counted
  u32 pages_with_bit_errors = 0;
};

struct OpResult {
  std::string name;  // "initialize", "power-up", "id", ..., "power-down"
  int result = 0;
  std::optional<host::HostError> error;
  // An exception other than the host's error (or a parameter holding a text) ended the call:
  // its text. The module raises its errors through the host, so this is a fault of its own.
  std::optional<std::string> exception;
  bool passed = true;
  double seconds = 0;
  u32 calls = 0;  // module calls (windows) it took
};

struct JobResult {
  std::vector<OpResult> steps;
  std::array<SocketResult, 4> sockets;  // index host socket - 1
  bool stopped = false;
  std::string stop_reason;  // one line; with the error number and text when an error stopped it
  std::optional<host::HostError> error;
  bool skipped_for_no_socket = false;  // every socket failed before the last operation
  u64 image_bytes = 0;
  // Image blocks the scheme lays out: those it programs and reads back (0: the module's
  // algorithm has no scheme to ask).
  u32 scheme_blocks = 0;
  // Parameters that had no effect: given, yet never asked for by the module.
  std::vector<std::string> warnings;
  std::vector<std::string> log;
  std::vector<std::string> console;
  double seconds = 0;

  bool any_failed() const;
  // 0 every socket in use passed, 1 a socket failed, 2 the job stopped on an error.
  int exit_status() const;
  // The job (or what the host did with its results, a dump or a read-back file) stopped on an
  // error: exit status 2, the reason added to any earlier one.
  void Stop(const std::string& reason);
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
  // The factory bad blocks of each host socket, as the job placed them (with those of a dump).
  const std::set<u32>& factory_bad(u32 host_socket) const { return factory_[host_socket - 1]; }
  // Whether the erase went through the scheme's blocks rather than over the whole device.
  bool erase_by_scheme() const { return erase_by_scheme_; }

 private:
  struct FailNote {
    std::string step;
    bool otp = false;
  };
  void SetUpBoard();
  void LoadDumps();
  void SetUpHost();
  void SetUpRecords();
  static TravokAlgorithm* CreateFromRecords();
  void ArmBitFlips();
  void StopJob(const std::string& reason, const host::HostError* e);
  bool Step(const std::string& name, const std::function<int()>& call, bool zero_passes = true);
  void LearnScheme(TravokAlgorithm* alg);
  bool CheckImageFits();
  bool RunOp(Op op, TravokAlgorithm* alg);
  u32 SchemeBlocks(Op op) const;
  int Windowed(Op op, AlgImagePaging& paging);
  int Call(Op op, AlgImagePaging& paging, u32 first, u32 count, u64 offset, u64 bytes,
           bool streamed, bool otp = false);
  void PointWindow(ImagePageInfo& info, u32 first, u32 count, u64 offset, u64 bytes, Op op);
  u32 ActiveSockets() const;  // used sockets that have not failed
  bool ByImageBlock(const FailNote& note) const;
  void TranslateFailures();
  void Collect();
  void WarnUnaskedParams();
  void CountBitErrors(std::size_t log_from, std::size_t console_from);

  JobConfig cfg_;
  sim::Board board_;
  host::SimHost host_;
  JobResult result_;
  std::array<std::set<u32>, 4> factory_;
  std::vector<u8> window_;   // a window across the image's end, or the read window
  std::vector<u8> padding_;  // the image area past the image: 0xFF
  // The records the module is created from when the job builds its own (another device, or
  // OTP pages).
  bool own_records_ = false;
  DeviceRecords records_{};
  NAND_OTP_Info otp_info_{};
  std::vector<NAND_OTP_Entry> otp_entries_;
  // The scheme, once the module has set it up, and what the job learnt from it.
  BadBlockMgr* scheme_ = nullptr;
  u32 prog_blocks_ = 0;  // NumBlocksProgGet
  u32 read_blocks_ = 0;  // NumBlocksReadGet
  bool erase_by_scheme_ = false;
  std::vector<FailNote> fail_notes_;  // one per host failure record
  // Device block of each failure record in each DUT, when translated.
  std::vector<std::array<std::optional<u32>, 4>> fail_blocks_;
  bool flips_armed_ = false;
  std::string window_note_;  // the window of the running call, for messages
  u32 calls_ = 0;            // module calls of the running step
};

}  // namespace nandprog
