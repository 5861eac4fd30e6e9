/*
 * Answers the module's host calls from state that a driver sets up beforehand and inspects
 * afterwards. Supply, pin, socket-state and notice calls are logged as text, and some of them are
 * passed on to the attached HostHardware when there is one. Parameters sit in three maps that the
 * setters keep exclusive, with callbacks as a fallback for numbers and texts. MemAlloc's table
 * also covers the buffers that SFDataGet and ImageBufGet hand out, so leak counts and forced
 * failures include them. ErrorRaise, and ParamValueGet when told to, leave by throwing.
 */
#include "platform/host/sim_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sim/memory_map.h"

namespace host {

namespace {
std::string fmt_call(const char* name, std::initializer_list<u32> args) {
  std::string s = name;
  s += '(';
  bool first = true;
  for (u32 a : args) {
    if (!first) s += ',';
    s += std::to_string(a);
    first = false;
  }
  s += ')';
  return s;
}
}  // namespace

SimHost::SimHost() {
  // Only nonzero addresses are stored; HwAddressGet answers 0 for an index that is not in the map.
  for (u32 i = 0; i < 32; ++i)
    if (u32 a = sim::map::hw_address(i)) hw_addresses[i] = a;
}

SimHost::~SimHost() {
  // Host memory the module did not give back is released here; tests check
  // outstanding_allocations() before this point.
  for (auto& [p, size] : allocations_) std::free(p);
}

// ---- supplies and pins ------------------------------------------------------------------------

void SimHost::VccSet(u32 level, u32 settle) {
  record(fmt_call("VccSet", {level, settle}));
  if (hw_) hw_->supply(HostHardware::Supply::Vcc, level, settle);
}
void SimHost::VppSet(u32 level, u32 settle) {
  record(fmt_call("VppSet", {level, settle}));
  if (hw_) hw_->supply(HostHardware::Supply::Vpp, level, settle);
}
void SimHost::VihSet(u32 level, u32 settle) {
  record(fmt_call("VihSet", {level, settle}));
  if (hw_) hw_->supply(HostHardware::Supply::Vih, level, settle);
}
// The last two arguments reach neither the record nor the hardware.
void SimHost::HostPinSet(u32 pin, u32 level, u32, u32) {
  record(fmt_call("HostPinSet", {pin, level}));
  if (hw_) hw_->host_pin(pin, level);
}
void SimHost::PinModeSet(u32 pin, u32 mode, u32 flag) {
  record(fmt_call("PinModeSet", {pin, mode, flag}));
}
void SimHost::PinGroupSet(u32 group, u32 we, u32 oe, u32 ale, u32 cle) {
  record(fmt_call("PinGroupSet", {group, we, oe, ale, cle}));
  if (hw_) hw_->pin_group(group, we, oe, ale, cle);
}
void SimHost::PinRelease(u32 pin) { record(fmt_call("PinRelease", {pin})); }
bool SimHost::PinUsable(u32 pin) {
  if (usable_pins.empty()) return pin != 0;
  return usable_pins.count(pin) != 0;
}
void SimHost::OtpControl(u32 value) { record(fmt_call("OtpControl", {value})); }
void SimHost::OtpStatusSet(u32 value) { record(fmt_call("OtpStatusSet", {value})); }

u32 SimHost::AbortCheck() {
  // With stop_after(3), calls one and two return 0; the third brings the countdown to 0, sets
  // stop_now and returns 1. From then on stop_now answers, so the stop lasts until the driver
  // clears it.
  ++abort_checks_;
  if (stop_now) return 1;
  if (abort_countdown_ && --abort_countdown_ == 0) {
    stop_now = true;
    return 1;
  }
  return 0;
}

// ---- addresses and information ----------------------------------------------------------------

u32 SimHost::InfoWord1Get() { return sim::map::kInfoWord1; }
u32 SimHost::GangBaseGet() { return sim::map::kGangPort; }
u32 SimHost::InfoWord3Get() { return sim::map::kComparePort; }
u32 SimHost::InfoWord4Get() { return sim::map::kCompareMask; }
u32 SimHost::SingleBaseGet() { return sim::map::kSinglePort; }
u32 SimHost::HwAddressGet(u32 index) {
  auto it = hw_addresses.find(index);
  return it == hw_addresses.end() ? 0 : it->second;
}

// The returned pointer refers to env_buf_, which the next call overwrites, so a caller must copy a
// text it wants to keep. A text set by the driver wins even for index 18; other unset indexes give
// an empty string.
const char* SimHost::EnvStringGet(u32 index) {
  auto it = env_.find(index);
  if (it != env_.end()) {
    env_buf_ = it->second;
  } else if (index == 18) {
    env_buf_ = std::to_string(image_size_ ? *image_size_ : image_bytes());
  } else {
    env_buf_.clear();
  }
  return env_buf_.c_str();
}

bool SimHost::OptionGet(u32 index) {
  auto it = options_.find(index);
  return it != options_.end() && it->second;
}

// Hands out the address of the member itself, so what the module writes there is visible to the
// driver.
u32* SimHost::JobOpGet() { return &job_op; }
u32 SimHost::ProgramJobCheck() { return program_job; }

// ---- socket failures and states -----------------------------------------------------------------

bool SimHost::SocketFail(AlgorithmTypes::DEV_OP_E op, u32 socket_mask, u32 address, u32 data) {
  SocketFailRecord r{op, socket_mask, address, data};
  // Recorded before the policy runs, so the report is kept even if the policy throws.
  socket_fails_.push_back(r);
  bool go_on = socket_fail_policy ? socket_fail_policy(r) : socket_fail_answer;
  // The host reads only the four socket bits of the mask.
  if (go_on && hw_) hw_->sockets_failed(socket_mask & 0xF);
  return go_on;
}

void SimHost::SocketStateSet(u32 state, u32 socket) {
  record(fmt_call("SocketStateSet", {state, socket}));
  // Only states 1 and 4 change the in-use flag. Any other state, or a socket outside 1-4, is still
  // recorded and passed to the hardware. Slot 0 of the array is unused.
  if (socket >= 1 && socket <= 4) {
    if (state == 1) socket_in_use_[socket] = true;
    if (state == 4) socket_in_use_[socket] = false;
  }
  if (hw_) hw_->socket_state(socket, state);
}

u32 SimHost::SocketStateGet(u32 socket) {
  return (socket >= 1 && socket <= 4 && socket_in_use_[socket]) ? 1 : 0;
}

void SimHost::set_socket_in_use(u32 socket, bool in_use) {
  if (socket >= 1 && socket <= 4) socket_in_use_[socket] = in_use;
}

// ---- block selection ----------------------------------------------------------------------------

bool SimHost::BlockSelected(u32 kind, u32 block) {
  if (kind > 1) return false;
  return deselected_[kind].count(block) == 0;
}

// Until BlockSelectDone runs, BlockSelected goes on answering from the old lists. The permanent
// record and the pending queue are separate, since the queue is emptied once applied.
void SimHost::BlockSelect(u32 kind, u32 block, u32 selected) {
  BlockSelectRecord r{kind, block, selected};
  block_selects_.push_back(r);
  pending_selects_.push_back(r);
}

void SimHost::BlockSelectDone() {
  ++block_select_done_;
  // Applied in call order, so the last request for a block wins. Kinds above 1 are dropped by
  // select_block.
  for (const auto& r : pending_selects_) select_block(r.kind, r.block, r.selected != 0);
  pending_selects_.clear();
}

void SimHost::select_block(u32 kind, u32 block, bool selected) {
  if (kind > 1) return;
  if (selected)
    deselected_[kind].erase(block);
  else
    deselected_[kind].insert(block);
}

void SimHost::select_all(u32 kind) {
  if (kind <= 1) deselected_[kind].clear();
}

// ---- memory -------------------------------------------------------------------------------------

void* SimHost::MemAlloc(u32 size) {
  ++mem_alloc_calls_;
  // The countdown fails one call and then rests at 0, which means off: fail_alloc_after(2) lets
  // one call pass and fails the next. The size limit below stays in force until it is cleared or
  // changed.
  if (fail_alloc_countdown_ && --fail_alloc_countdown_ == 0) return nullptr;
  if (fail_alloc_size_ && size >= fail_alloc_size_) return nullptr;
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  // The table keeps the size asked for, so such a block adds 0 to outstanding_bytes().
  void* p = std::malloc(size ? size : 1);
  if (!p) return nullptr;
  allocations_[p] = size;
  return p;
}

void SimHost::MemFree(void* mem) {
  if (!mem) return;
  auto it = allocations_.find(mem);
  // A second MemFree of the same block also ends here, because the first one removed its entry.
  if (it == allocations_.end()) {
    std::fprintf(stderr, "SimHost: MemFree of memory that MemAlloc did not give out\n");
    std::abort();
  }
  allocations_.erase(it);
  std::free(mem);
}

bool SimHost::holds(const void* p, std::size_t n) const {
  // The last block that starts at or before `p`.
  auto it = allocations_.upper_bound(const_cast<void*>(p));
  if (it == allocations_.begin()) return false;
  --it;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto base = reinterpret_cast<std::uintptr_t>(it->first);
  const std::size_t size = it->second ? it->second : 1;  // MemAlloc(0) gives one byte
  // Subtracting instead of adding p and n avoids overflow, and the first test keeps size - (at -
  // base) from wrapping. For a 16-byte block and p 4 bytes in, n = 12 fits and n = 13 does not.
  // The position just past the end holds only n = 0.
  return at - base <= size && n <= size - (at - base);
}

std::size_t SimHost::outstanding_bytes() const {
  std::size_t n = 0;
  for (const auto& [p, size] : allocations_) n += size;
  return n;
}

// ---- parameters ---------------------------------------------------------------------------------

void SimHost::set_param(const std::string& name, u32 value) {
  // Removing the name from the other two maps keeps it to one kind of value; each setter does the
  // same.
  texts_.erase(name);
  datas_.erase(name);
  values_[name] = value;
}
void SimHost::set_param_text(const std::string& name, const std::string& text) {
  values_.erase(name);
  datas_.erase(name);
  texts_[name] = text;
}
void SimHost::set_param_data(const std::string& name, std::vector<u8> bytes) {
  values_.erase(name);
  texts_.erase(name);
  if (bytes.empty())
    datas_.erase(name);
  else
    datas_[name] = std::move(bytes);
}
void SimHost::clear_param(const std::string& name) {
  values_.erase(name);
  texts_.erase(name);
  datas_.erase(name);
}
void SimHost::clear_params() {
  values_.clear();
  texts_.clear();
  datas_.clear();
}

// Looks for a number, then a text, then asks value_source. A name that holds a text never reaches
// the source: it either throws or counts as missing. A null value pointer just tests whether the
// number exists.
bool SimHost::ParamValueGet(const char* name, u32* value) {
  if (!name) return false;
  params_asked_.insert(name);
  auto it = values_.find(name);
  std::optional<u32> found;
  if (it != values_.end()) {
    found = it->second;
  } else if (auto t = texts_.find(name); t != texts_.end()) {
    if (text_value_stops) throw ParamNotNumber(name, t->second);
  } else if (value_source) {
    found = value_source(name);
  }
  if (!found) return false;
  if (value) *value = *found;
  return true;
}

bool SimHost::ParamStringGet(const char* name, char* buffer, u32 size) {
  if (!name) return false;
  params_asked_.insert(name);
  auto it = texts_.find(name);
  std::optional<std::string> found;
  if (it != texts_.end())
    found = it->second;
  else if (text_source && !values_.count(name))
    found = text_source(name);
  if (!found) return false;
  if (buffer && size) {
    // A text that is too long is cut and still counts as found: "abcdef" with size 4 gives "abc"
    // and the terminator. With a null buffer or size 0 nothing is written, but the answer is still
    // true.
    std::size_t n = std::min<std::size_t>(found->size(), size - 1);
    std::memcpy(buffer, found->data(), n);
    buffer[n] = '\0';
  }
  return true;
}

u32 SimHost::SFDataGet(const char* name, u8** data) {
  if (!name) return 0;
  params_asked_.insert(name);
  auto it = datas_.find(name);
  if (it == datas_.end() || !data || it->second.size() > 0xFFFFFFFFu) return 0;
  const u32 n = static_cast<u32>(it->second.size());
  // The module gets its own copy from MemAlloc and has to return it through MemFree. An injected
  // failure makes the call answer 0 and leaves *data untouched.
  u8* copy = static_cast<u8*>(MemAlloc(n));
  if (!copy) return 0;
  std::memcpy(copy, it->second.data(), n);
  *data = copy;
  return n;
}

// ---- log and errors -----------------------------------------------------------------------------

void SimHost::LogWrite(const char* text) {
  // A null text is logged as an empty line, since a std::string cannot be built from null.
  log_.emplace_back(text ? text : "");
  if (log_echo_) std::fprintf(stderr, "[log] %s\n", log_.back().c_str());
}

std::string SimHost::log_text() const {
  std::string s;
  for (const auto& l : log_) {
    s += l;
    s += '\n';
  }
  return s;
}

bool SimHost::log_contains(const std::string& needle) const {
  for (const auto& l : log_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

void SimHost::ErrorRaise(u32 error, u32 line, const char* file, const char* text) {
  throw HostError(error, line, file ? file : "", text ? text : "");
}

// ---- image --------------------------------------------------------------------------------------

void SimHost::ImageBaseGet(u8** base) {
  if (base) *base = image_data();
}

u32 SimHost::ImageBufGet(u64 offset, u8** buffer, u32 length) {
  if (!buffer) return 0;
  // A null *buffer asks the host to allocate, and the caller then owns that block. This happens
  // before the offset is checked, so *buffer can be set even when the call returns 0.
  if (!*buffer) {
    *buffer = static_cast<u8*>(MemAlloc(length));
    if (!*buffer) return 0;
  }
  if (offset >= image_bytes()) return 0;
  // The offset test above keeps this subtraction from wrapping. With a 100-byte image, offset 90
  // and length 32, 10 bytes are copied and 10 is returned; the rest of the buffer is not filled.
  u64 n = std::min<u64>(length, image_bytes() - offset);
  std::memcpy(*buffer, image_data() + offset, static_cast<std::size_t>(n));
  return static_cast<u32>(n);
}

// ---- notices ------------------------------------------------------------------------------------

void SimHost::ReadModeSet(u32 mode) { record(fmt_call("ReadModeSet", {mode})); }
void SimHost::ScanNotice(u32 state) { record(fmt_call("ScanNotice", {state})); }
void SimHost::PowerNotice(u32 state) { record(fmt_call("PowerNotice", {state})); }

std::vector<std::string> SimHost::calls_starting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls_)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// ---- image stream -------------------------------------------------------------------------------

u32 SimHost::SpeedUpControl(u32 request, u64* position, u32* state) {
  record(fmt_call("SpeedUpControl", {request}));
  switch (request) {
    case 1:
      if (state) *state = stream.state;
      if (position) *position = stream.position;
      return 0;
    case 2:
      if (position) {
        stream.position = *position;
        stream.reported_positions.push_back(*position);
      }
      return 0;
    case 3:
      // The seek is noted before the refusal, so refused seeks are listed too, but they leave the
      // position as it was.
      if (position) stream.seeks.push_back(*position);
      if (stream.refuse_seek) return 1;
      if (position) stream.position = *position;
      return 0;
    default:
      return 1;
  }
}

// ---- work space ---------------------------------------------------------------------------------

void SimHost::set_work_space_size(u32 bytes) {
  // Dropping the buffer invalidates pointers from earlier WorkSpaceGet calls, even when the size
  // stays the same.
  work_space_size_ = bytes;
  work_space_.clear();
  work_space_.shrink_to_fit();
}

u32 SimHost::WorkSpaceGet(u8** where) {
  ++work_space_calls_;
  if (work_space_size_ == 0) {
    if (where) *where = nullptr;
    return 0;
  }
  // The sizes differ at the first call and after a new size is set, and only then is a zeroed
  // buffer made. Other calls return the same memory with the module's contents intact.
  if (work_space_.size() != work_space_size_) work_space_.assign(work_space_size_, 0);
  if (where) *where = work_space_.data();
  return work_space_size_;
}

}  // namespace host
