// SimHost: the stand-in for the programmer's host software, seen by the module as FlashProgAPI.
//
// It keeps what a real host keeps (named parameters, the image, the event log, block selection,
// socket states, host memory) and records every call a test may want to check. Hardware effects
// of host calls (supplies, pins, socket states) go to an attached HostHardware, normally the
// simulated programmer.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostif/prog_api.h"
#include "platform/host/host_error.h"
#include "platform/host/image_memory.h"

namespace host {

// The hardware side of host calls.
class HostHardware {
 public:
  enum class Supply { Vcc, Vpp, Vih };
  virtual ~HostHardware() = default;
  virtual void supply(Supply /*which*/, u32 /*level*/, u32 /*settle*/) {}
  virtual void host_pin(u32 /*pin*/, u32 /*level*/) {}
  virtual void pin_group(u32 /*group*/, u32 /*we*/, u32 /*oe*/, u32 /*ale*/, u32 /*cle*/) {}
  // Host socket 1-4; state 1 on, 4 off.
  virtual void socket_state(u32 /*socket*/, u32 /*state*/) {}
  // A socket failure was answered "go on": the host takes the failed DUTs (mask bit s = DUT s)
  // out of the operation.
  virtual void sockets_failed(u32 /*dut_mask*/) {}
};

struct SocketFailRecord {
  AlgorithmTypes::DEV_OP_E op;
  u32 mask;
  u32 address;
  u32 data;
  bool operator==(const SocketFailRecord&) const = default;
};

struct BlockSelectRecord {
  u32 kind;
  u32 block;
  u32 selected;
  bool operator==(const BlockSelectRecord&) const = default;
};

class SimHost : public FlashProgAPI {
 public:
  SimHost();
  ~SimHost() override;
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // ---- FlashProgAPI ------------------------------------------------------------------------
  void VccSet(u32 level, u32 settle) override;
  void VppSet(u32 level, u32 settle) override;
  void VihSet(u32 level, u32 settle) override;
  void HostPinSet(u32 pin, u32 level, u32 a, u32 b) override;
  u32 AbortCheck() override;
  void PinModeSet(u32 pin, u32 mode, u32 flag) override;
  void OtpControl(u32 value) override;
  void OtpStatusSet(u32 value) override;
  u32 InfoWord1Get() override;
  u32 GangBaseGet() override;
  u32 InfoWord3Get() override;
  u32 InfoWord4Get() override;
  const char* EnvStringGet(u32 index) override;
  bool OptionGet(u32 index) override;
  u32 SingleBaseGet() override;
  void PinGroupSet(u32 group, u32 we, u32 oe, u32 ale, u32 cle) override;
  bool SocketFail(AlgorithmTypes::DEV_OP_E op, u32 socket_mask, u32 address, u32 data) override;
  bool BlockSelected(u32 kind, u32 block) override;
  void BlockSelect(u32 kind, u32 block, u32 selected) override;
  void PinRelease(u32 pin) override;
  void* MemAlloc(u32 size) override;
  void MemFree(void* mem) override;
  bool ParamValueGet(const char* name, u32* value) override;
  bool ParamStringGet(const char* name, char* buffer, u32 size) override;
  void LogWrite(const char* text) override;
  bool PinUsable(u32 pin) override;
  [[noreturn]] void ErrorRaise(u32 error, u32 line, const char* file, const char* text) override;
  void SocketStateSet(u32 state, u32 socket) override;
  u32* JobOpGet() override;
  u32 SocketStateGet(u32 socket) override;
  void ImageBaseGet(u8** base) override;
  u32 ImageBufGet(u64 offset, u8** buffer, u32 length) override;
  void ReadModeSet(u32 mode) override;
  u32 HwAddressGet(u32 index) override;
  void ScanNotice(u32 state) override;
  void PowerNotice(u32 state) override;
  void BlockSelectDone() override;
  u32 ProgramJobCheck() override;
  u32 SpeedUpControl(u32 request, u64* position, u32* state) override;
  u32 WorkSpaceGet(u8** where) override;
  u32 SFDataGet(const char* name, u8** data) override;

  // ---- driver side -------------------------------------------------------------------------
  void attach_hardware(HostHardware* hw) { hw_ = hw; }

  // Named parameters: a number, a text or a block of data (a name holds one of the three).
  // Every name the module
  // asks for is recorded, found or not. With `text_value_stops`, ParamValueGet of a name that
  // holds a text throws ParamNotNumber instead of answering "not found".
  void set_param(const std::string& name, u32 value);
  void set_param_text(const std::string& name, const std::string& text);
  // A data parameter (SFDataGet): a block of bytes under a name; an empty block is none.
  void set_param_data(const std::string& name, std::vector<u8> bytes);
  void clear_param(const std::string& name);
  void clear_params();
  const std::set<std::string>& params_asked() const { return params_asked_; }
  bool text_value_stops = false;
  // Answers the parameters that are not set: a fuzzer answers each one from its input. A value
  // source answering nullopt (or none set) leaves the name missing. Its answer is not kept.
  std::function<std::optional<u32>(const std::string& name)> value_source;
  std::function<std::optional<std::string>(const std::string& name)> text_source;

  // The image: the host's image memory, as the module sees it through ImageBaseGet/ImageBufGet.
  std::vector<u8>& image() { return image_; }
  void set_image(std::vector<u8> bytes) {
    image_ = std::move(bytes);
    memory_ = {};
  }
  // Image memory held elsewhere (a mapped image file, a buffer several jobs share) in place of
  // image(), which is left empty; set_image() goes back to a buffer of the host's own.
  void set_image_memory(ImageMemory memory) {
    image_.clear();
    memory_ = std::move(memory);
  }
  // The image memory the module sees: the memory set, else image().
  u8* image_data() { return memory_.data ? memory_.data : image_.data(); }
  std::size_t image_bytes() const { return memory_.data ? memory_.size : image_.size(); }
  // The image size reported by EnvStringGet(18); defaults to the size of image().
  void set_image_size(std::optional<u64> size) { image_size_ = size; }
  void set_env_string(u32 index, const std::string& text) { env_[index] = text; }

  // Event log.
  const std::vector<std::string>& log() const { return log_; }
  std::string log_text() const;  // every line followed by a line feed
  bool log_contains(const std::string& needle) const;
  void clear_log() { log_.clear(); }
  void set_log_echo(bool on) { log_echo_ = on; }

  // Socket failures: every report is recorded; the answer is `socket_fail_answer` unless a
  // policy function is set.
  const std::vector<SocketFailRecord>& socket_fails() const { return socket_fails_; }
  void clear_socket_fails() { socket_fails_.clear(); }
  bool socket_fail_answer = true;
  std::function<bool(const SocketFailRecord&)> socket_fail_policy;

  // Block selection: two lists (kind 0 erase, kind 1 program/verify/read/blank), every block
  // selected until the driver or the module deselects it. BlockSelect calls are recorded and
  // take effect at BlockSelectDone.
  void select_block(u32 kind, u32 block, bool selected);
  void select_all(u32 kind);
  const std::vector<BlockSelectRecord>& block_selects() const { return block_selects_; }
  u32 block_select_done_count() const { return block_select_done_; }

  // Host memory: every MemAlloc is tracked until MemFree. Failure injection: the n-th call from
  // now (1 = the next one) or any request of at least `fail_size` bytes returns null.
  std::size_t outstanding_allocations() const { return allocations_.size(); }
  // Whether the `n` bytes from `p` lie inside one block MemAlloc gave out and MemFree has not
  // taken back.
  bool holds(const void* p, std::size_t n) const;
  std::size_t outstanding_bytes() const;
  u32 mem_alloc_calls() const { return mem_alloc_calls_; }
  void fail_alloc_after(u32 n) { fail_alloc_countdown_ = n; }
  void fail_alloc_at_least(u32 size) { fail_alloc_size_ = size; }
  void clear_alloc_failures() {
    fail_alloc_countdown_ = 0;
    fail_alloc_size_ = 0;
  }

  // Socket states (host sockets 1-4). All four in use by default.
  void set_socket_in_use(u32 socket, bool in_use);
  // Options (OptionGet) and job.
  void set_option(u32 index, bool value) { options_[index] = value; }
  u32 job_op = 0;
  u32 program_job = 0;
  // Stop request: AbortCheck answers nonzero from the n-th call on (0 = never), or at once.
  void stop_after(u32 calls) { abort_countdown_ = calls; }
  bool stop_now = false;
  u32 abort_checks() const { return abort_checks_; }
  // Pins that PinUsable answers true for; empty means every nonzero pin.
  std::set<u32> usable_pins;
  // Register addresses handed out by HwAddressGet (index -> address).
  std::map<u32, u32> hw_addresses;

  // Image stream of the mass-storage path (SpeedUpControl).
  struct Stream {
    u64 position = 0;
    u32 state = 1;                        // answered by request 1
    bool refuse_seek = false;             // request 3 answers failure
    std::vector<u64> reported_positions;  // request 2
    std::vector<u64> seeks;               // request 3
  } stream;

  // The work space WorkSpaceGet hands out: one buffer of work_space_size() bytes (2 MiB unless
  // set; 0: the host has none), obtained at the first call and kept for the host's life.
  // Setting a size after that call replaces the buffer.
  static constexpr u32 kDefaultWorkSpaceBytes = 2u * 1024 * 1024;
  void set_work_space_size(u32 bytes);
  u32 work_space_size() const { return work_space_size_; }
  u32 work_space_calls() const { return work_space_calls_; }

  // Every notable call in order, as text: supplies "VccSet(180,1)", pins "HostPinSet(12,1)",
  // "PinModeSet(188,1,0)", "PinGroupSet(16,10,187,188,189)", "PinRelease(0)",
  // "ReadModeSet(1)", "ScanNotice(0)", "PowerNotice(1)", "OtpControl(50000)",
  // "OtpStatusSet(5)", "SocketStateSet(4,2)", "SpeedUpControl(1)".
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  std::vector<std::string> calls_starting(const std::string& prefix) const;

 private:
  void record(std::string text) { calls_.push_back(std::move(text)); }
  HostHardware* hw_ = nullptr;
  std::map<std::string, u32> values_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::vector<u8>> datas_;
  std::set<std::string> params_asked_;
  std::vector<u8> image_;
  ImageMemory memory_;
  std::optional<u64> image_size_;
  std::map<u32, std::string> env_;
  std::string env_buf_;
  std::vector<std::string> log_;
  bool log_echo_ = false;
  std::vector<SocketFailRecord> socket_fails_;
  std::set<u32> deselected_[2];
  std::vector<BlockSelectRecord> block_selects_;
  std::vector<BlockSelectRecord> pending_selects_;
  u32 block_select_done_ = 0;
  std::map<void*, u32> allocations_;
  u32 mem_alloc_calls_ = 0;
  u32 fail_alloc_countdown_ = 0;
  u32 fail_alloc_size_ = 0;
  bool socket_in_use_[5] = {false, true, true, true, true};
  std::map<u32, bool> options_;
  u32 work_space_size_ = kDefaultWorkSpaceBytes;
  std::vector<u8> work_space_;
  u32 work_space_calls_ = 0;
  u32 abort_countdown_ = 0;
  u32 abort_checks_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace host
