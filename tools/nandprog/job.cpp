#include "tools/nandprog/job.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <system_error>

#include "alg/rir_edur.h"
#include "alg/travok_algorithm.h"
#include "entry/device_definition.h"
#include "platform/host/module_session.h"
#include "platform/ose/ose.h"
#include "platform/sim/memory_map.h"
#include "tools/nandprog/dump.h"

namespace nandprog {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

bool Has(const std::vector<Op>& ops, Op op) {
  return std::find(ops.begin(), ops.end(), op) != ops.end();
}

bool IsUsed(const JobConfig& cfg, u32 socket) {
  return std::find(cfg.sockets.begin(), cfg.sockets.end(), socket) != cfg.sockets.end();
}

std::string Hex(u32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

std::string Page(u32 address) { return " page " + std::to_string(address & 0xFFF); }

// Where a failure's address lies, in the numbering the module used, with the device block
// first: "device block 100 page 3 (image block 98)", "OTP block 0 page 2".
std::string Location(const SocketFailure& f, bool with_page = true) {
  const u32 block = f.address >> 12;
  const std::string page = with_page ? Page(f.address) : "";
  switch (f.numbering) {
    case Numbering::Otp:
      return "OTP block " + std::to_string(block) + page;
    case Numbering::Image:
      if (!f.device_block) return "image block " + std::to_string(block) + page;
      return "device block " + std::to_string(*f.device_block) + page + " (image block " +
             std::to_string(block) + ")";
    default:
      return "device block " + std::to_string(block) + page;
  }
}

// Case-blind edit distance, for the nearest parameter name to a misspelt one.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Non-erased pages of a device, the OTP area's among them.
u64 PagesWithData(const sim::NandDevice& dev) {
  u64 n = 0;
  const u32 ppb = dev.config().pages_per_block;
  for (u32 b = 0; b < dev.total_blocks(); ++b)
    for (u32 p = 0; p < ppb; ++p) n += dev.page_is_erased(b, p) ? 0 : 1;
  for (u32 p = 0; p < dev.config().otp_pages; ++p) {
    const std::vector<u8> page = dev.otp_page(p);
    n += std::all_of(page.begin(), page.end(), [](u8 v) { return v == 0xFF; }) ? 0 : 1;
  }
  return n;
}

// The blocks `count` random factory bad blocks of one socket land on: distinct, never block 0,
// the same for the same seed and socket.
std::set<u32> RandomBadBlocks(const RandomBad& r, u32 socket, u32 blocks) {
  // Each socket's sequence starts at a point scrambled from the seed and the socket, so the
  // sockets' sequences do not overlap.
  Splitmix start{(u64{r.seed} << 32) | socket};
  Splitmix rng{start.next()};
  std::set<u32> out;
  while (out.size() < r.count) out.insert(1 + static_cast<u32>(rng.next() % (blocks - 1)));
  return out;
}

// "Verify blk B page P - pass SktN (E bit-errors)" and the fail lines of the same form.
bool ParseBitErrorLine(const std::string& line, u32& block, u32& page, u32& socket, u32& errors) {
  const auto at = line.find("Verify blk ");
  if (at == std::string::npos) return false;
  char verdict[16] = {};
  return std::sscanf(line.c_str() + at, "Verify blk %u page %u - %15s Skt%u (%u bit-errors", &block,
                     &page, verdict, &socket, &errors) == 5 &&
         (std::strcmp(verdict, "pass") == 0 || std::strcmp(verdict, "fail") == 0);
}

}  // namespace

// ---- configuration -------------------------------------------------------------------------

void ValidateConfig(const JobConfig& cfg) {
  const Geometry& g = cfg.geometry;
  if (cfg.sockets.empty()) throw UsageError("no socket in use");
  for (u32 s : cfg.sockets)
    if (s < 1 || s > 4) throw UsageError("socket " + std::to_string(s) + " is not 1-4");
  auto need_used = [&](u32 s, const std::string& what) {
    if (!IsUsed(cfg, s))
      throw UsageError(what + ": socket " + std::to_string(s) + " is not in use");
  };
  for (const auto& [s, blocks] : cfg.bad_blocks) {
    need_used(s, "bad blocks");
    for (u32 b : blocks)
      if (b >= g.blocks)
        throw UsageError("bad block " + std::to_string(b) + " of socket " + std::to_string(s) +
                         " is beyond the device (0-" + std::to_string(g.blocks - 1) + ")");
  }
  if (cfg.random_bad.count >= g.blocks) throw UsageError("too many random bad blocks");
  for (const Fault& f : cfg.faults) {
    need_used(f.socket, "fault " + Quote(f.text));
    if (f.block >= g.blocks || f.page >= g.pages_per_block)
      throw UsageError("fault " + Quote(f.text) + " is beyond the device");
  }
  if (ImageBytes(cfg) > ImageAreaBytes(cfg))
    throw UsageError(
        "image of " + std::to_string(ImageBytes(cfg)) + " bytes is larger than the image area of " +
        std::to_string(ImageAreaBytes(cfg)) + " bytes (" + std::to_string(g.image_blocks) +
        " blocks of " + std::to_string(g.pages_per_block) + " pages of " +
        std::to_string(g.page_bytes()) + " bytes" + (cfg.otp ? " and the OTP pages)" : ")"));
  if (cfg.otp) {
    if (cfg.otp->pages.empty()) throw UsageError("no OTP page");
    if (cfg.otp->commands.size() > 14) throw UsageError("more than 14 OTP commands");
    // One sector group for the blocks, one for each run of OTP sectors of one size.
    u32 groups = 1;
    for (std::size_t i = 0; i < cfg.otp->pages.size(); ++i)
      if (i == 0 || cfg.otp->pages[i].column != cfg.otp->pages[i - 1].column) ++groups;
    if (groups > std::size(DEVSECTORGROUPS{}.group))
      throw UsageError("too many OTP pages of different columns");
  }
  if (cfg.create_hook && (cfg.otp || !g.same_device(DeviceGeometry())))
    throw UsageError("OTP pages and other devices need the job's own algorithm creation");
  if (cfg.window_blocks == 0) throw UsageError("a window holds at least one block");
  if (cfg.read_socket != 0) need_used(cfg.read_socket, "read-back");
  if (!cfg.load_dir.empty()) {
    for (u32 s : cfg.sockets) {
      const auto file = DumpFile(cfg.load_dir, s);
      std::error_code ec;
      const auto size = std::filesystem::file_size(file, ec);
      if (ec)
        throw UsageError("cannot load socket " + std::to_string(s) + " from " +
                         Quote(file.string()) + ": " + ec.message());
      if (size != g.device_bytes())
        throw UsageError("dump " + Quote(file.string()) + " is " + std::to_string(size) +
                         " bytes, not the " + std::to_string(g.device_bytes()) +
                         " bytes of the device (" + std::to_string(g.blocks) + " blocks of " +
                         std::to_string(g.pages_per_block) + " pages of " +
                         std::to_string(g.page_bytes()) + " bytes)");
    }
  }
}

u64 ImageBytes(const JobConfig& cfg) {
  return cfg.image_memory ? cfg.image_memory->size : cfg.image.size();
}

u64 ImageAreaBytes(const JobConfig& cfg) {
  return cfg.geometry.image_area_bytes() + (cfg.otp ? cfg.otp->Bytes(cfg.geometry) : 0);
}

void ReadImageFile(JobConfig& cfg, const std::filesystem::path& path) {
  const Geometry& g = cfg.geometry;
  const u64 area = ImageAreaBytes(cfg);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > area)
    throw UsageError("image " + Quote(path.string()) + " is " + std::to_string(size) +
                     " bytes, larger than the image area of " + std::to_string(area) + " bytes (" +
                     std::to_string(g.image_blocks) + " blocks of " +
                     std::to_string(g.pages_per_block) + " pages of " +
                     std::to_string(g.page_bytes()) + " bytes" +
                     (cfg.otp ? " and the OTP pages)" : ")"));
  // Mapped, not read: only the operations that need the image read it, each page once.
  try {
    cfg.image_memory = host::MapImageFile(path.string());
  } catch (const std::system_error& e) {
    throw UsageError(std::string("image: ") + e.what());
  }
}

std::vector<Param> DeviceParams(const Geometry& g) {
  return {
      {"SFSPCFY: reserved1", 0x8000 | g.mark_offset, ""},
      {"SFSPCFY: reserved2", g.large_page() ? 1u : 0u, ""},
      {"BB: mark position", g.mark_offset, ""},
  };
}

std::string DescribeFailure(const SocketFailure& f) {
  switch (f.op) {
    case AlgorithmTypes::DEV_OP_ID_CHECK: {
      std::string what = f.address == 0   ? "manufacturer ID"
                         : f.address == 1 ? "device ID"
                         : (f.address & 0xFF00) == 0xED00
                             ? "extra ID " + std::to_string((f.address & 0xFF) + 1)
                             : "ID byte " + Hex(f.address);
      return "identification, " + what + " (expected " + Hex(f.data) + ")";
    }
    case AlgorithmTypes::DEV_OP_BLANK_CHECK:
      return "blank check at " + Location(f);
    case AlgorithmTypes::DEV_OP_ERASE:
      return "erase at " + Location(f, false);
    case AlgorithmTypes::DEV_OP_PROGRAM:
      return "program at " + Location(f);
    case AlgorithmTypes::DEV_OP_PROTECT:
      return "protect at " + Location(f);
    case AlgorithmTypes::DEV_OP_VERIFY:
      return "verify at " + Location(f);
    case AlgorithmTypes::DEV_OP_MISC:
      // The same operation code reports busy time-outs and the bad-block checks of power-up
      // and power-down; the step and the data tell them apart.
      if (f.address == 0 && f.data == 1 && f.step == "power-up")
        return "bad-block rules at power-up (see the event log)";
      if (f.address == 0 && f.data == 0 && f.step == "power-down")
        return "bad blocks changed during the job (see the event log)";
      return "busy time-out in " + f.step + " at " + Location(f);
    case AlgorithmTypes::DEV_OP_TABLE_STYLE:
      return "bad-block table scan";
    default:
      return "operation " + std::to_string(f.op) + " at " + Hex(f.address);
  }
}

bool JobResult::any_failed() const {
  return std::any_of(sockets.begin(), sockets.end(),
                     [](const SocketResult& s) { return s.used && s.failed; });
}

int JobResult::exit_status() const {
  if (stopped) return 2;
  return any_failed() ? 1 : 0;
}

void JobResult::Stop(const std::string& reason) {
  stop_reason = stopped ? stop_reason + "; " + reason : reason;
  stopped = true;
}

// ---- the job ---------------------------------------------------------------------------------

Job::Job(JobConfig cfg) : cfg_(std::move(cfg)) {}

Job::~Job() = default;

void Job::SetUpBoard() {
  const Geometry& g = cfg_.geometry;
  board_.set_fpga_version(cfg_.fpga_version, 6);
  u16 mask = 0;
  for (u32 s = 1; s <= 4; ++s) {
    const int dut = Dut(s);
    if (!IsUsed(cfg_, s)) {
      board_.remove(dut);
      continue;
    }
    mask = static_cast<u16>(mask | (1u << dut));
    sim::NandConfig nand = g.nand_config();
    if (cfg_.otp) {
      // The OTP area as the record describes it; the row of an OTP access is its page number.
      nand.otp_entry = cfg_.otp->commands;
      for (const auto& p : cfg_.otp->pages)
        nand.otp_pages = std::max(nand.otp_pages, p.block * g.pages_per_block + p.page + 1);
      nand.otp_read_confirm = cfg_.otp->post_address.value_or(0x30);
      nand.otp_program_confirm = cfg_.otp->post_data.value_or(0x10);
    }
    board_.insert(dut, nand);
  }
  LoadDumps();
  for (u32 s : cfg_.sockets) {
    sim::NandDevice& dev = board_.dut(Dut(s));
    std::set<u32> bad;
    if (auto it = cfg_.bad_blocks.find(s); it != cfg_.bad_blocks.end()) bad = it->second;
    if (cfg_.random_bad.count) bad.merge(RandomBadBlocks(cfg_.random_bad, s, g.blocks));
    for (u32 b : bad) dev.add_factory_bad_block(b);
    factory_[s - 1].merge(bad);
  }
  board_.fpga().set_dut_mask(mask);
  if (cfg_.stream) {
    // The host's stream: the image from the stream position on, padded with 0xFF to the image
    // area, as the host pads it in its memory; the stream ends with the image area.
    board_.mass_storage().set_source([this](u8* dst, std::size_t n) -> std::size_t {
      const std::size_t size = host_.image_bytes();
      const u64 pos = host_.stream.position;
      const u64 area = ImageAreaBytes(cfg_);
      const std::size_t got =
          pos < area ? static_cast<std::size_t>(std::min<u64>(n, area - pos)) : 0;
      const std::size_t have =
          pos < size ? std::min<std::size_t>(got, size - static_cast<std::size_t>(pos)) : 0;
      if (have) std::memcpy(dst, host_.image_data() + pos, have);
      std::memset(dst + have, 0xFF, got - have);
      host_.stream.position = pos + n;
      return got;
    });
  }
  for (const Fault& f : cfg_.faults) {
    const int dut = Dut(f.socket);
    sim::NandDevice* dev = board_.device(dut);
    if (!dev) continue;  // an earlier fault emptied the socket
    switch (f.kind) {
      case Fault::Kind::Program:
        dev->fail_program(f.block, f.page);
        break;
      case Fault::Kind::Erase:
        dev->fail_erase(f.block);
        break;
      case Fault::Kind::Flip:
        break;  // armed when the job reads its pages back
      case Fault::Kind::Busy:
        dev->set_stuck_busy(true);
        break;
      case Fault::Kind::Id:
        dev->set_id_word(1, static_cast<u16>(f.value));
        break;
      case Fault::Kind::Empty:
        board_.remove(dut);
        break;
      case Fault::Kind::WriteProtect:
        // Program and erase leave the device as it is; its status shows the protection.
        dev->set_write_protect(true);
        break;
    }
  }
}

// Each socket's device from its dump, before the job's own bad blocks and faults go in.
void Job::LoadDumps() {
  if (cfg_.load_dir.empty()) return;
  for (u32 s : cfg_.sockets) {
    const auto file = DumpFile(cfg_.load_dir, s);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + Quote(file.string()));
    try {
      factory_[s - 1] = LoadDeviceImage(board_.dut(Dut(s)), in);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error("loading " + Quote(file.string()) + ": " + e.what());
    }
  }
}

void Job::SetUpHost() {
  host_.attach_hardware(&board_);
  // The device's own settings first, so that the job's parameters can override them.
  std::vector<Param> params = DeviceParams(cfg_.geometry);
  params.insert(params.end(), cfg_.params.begin(), cfg_.params.end());
  for (const Param& p : params) {
    if (p.number)
      host_.set_param(p.name, *p.number);
    else
      host_.set_param_text(p.name, p.text);
  }
  host_.text_value_stops = true;
  for (u32 s = 1; s <= 4; ++s) host_.set_socket_in_use(s, IsUsed(cfg_, s));
  // The image moves into the host's image memory; windows past its end are filled with 0xFF,
  // as the host pads the image to the image area.
  result_.image_bytes = ImageBytes(cfg_);
  if (cfg_.image_memory)
    host_.set_image_memory(std::move(*cfg_.image_memory));
  else
    host_.set_image(std::move(cfg_.image));
  cfg_.image.clear();
  cfg_.image_memory.reset();
  host_.set_image_size(result_.image_bytes);
  host_.socket_fail_answer = cfg_.socket_fail_answer;
  host_.set_work_space_size(cfg_.work_space_bytes);
  const bool programs = Has(cfg_.ops, Op::Program);
  host_.program_job = programs ? 1 : 0;
  host_.job_op = cfg_.job_op.value_or(programs && Has(cfg_.ops, Op::Verify) ? 10 : 0);
}

namespace {
Job* g_creating = nullptr;  // the job whose module is being created (one at a time)
}  // namespace

// The device's records, and with OTP pages the OTP record and sector groups: group 0 holds the
// blocks, the further groups the OTP sectors (one group per run of pages with the same column).
void Job::SetUpRecords() {
  const Geometry& g = cfg_.geometry;
  records_ = BuildDeviceRecords(g);
  if (!cfg_.otp) return;
  const OtpArea& otp = *cfg_.otp;
  DEVSECTORGROUPS& groups = records_.groups;
  u64 base = groups.group[0].size * g.image_blocks;
  for (std::size_t i = 0; i < otp.pages.size(); ++i) {
    const u64 words = g.main_words + g.spare_words - otp.pages[i].column;
    if (i == 0 || otp.pages[i].column != otp.pages[i - 1].column)
      groups.group[groups.num_groups++] = {base, words, 0};
    ++groups.group[groups.num_groups - 1].count;
    base += words;
  }
  otp_entries_.clear();
  for (std::size_t i = 0; i < otp.pages.size(); ++i) {
    NAND_OTP_Entry e;
    e.sector = static_cast<u32>(g.image_blocks + i);
    e.block = otp.pages[i].block;
    e.page = otp.pages[i].page;
    e.column = otp.pages[i].column;
    otp_entries_.push_back(e);
  }
  otp_info_ = {};
  otp_info_.num_entries = static_cast<u32>(otp_entries_.size());
  otp_info_.num_cmds = static_cast<u8>(otp.commands.size());
  std::copy(otp.commands.begin(), otp.commands.end(), otp_info_.cmds);
  otp_info_.flags = static_cast<u8>((otp.post_address ? 1 : 0) | (otp.post_data ? 2 : 0));
  otp_info_.post_addr_cmd = otp.post_address.value_or(0);
  otp_info_.post_data_cmd = otp.post_data.value_or(0);
  otp_info_.entries = otp_entries_.data();
}

// The algorithm from the job's records, as the module's creation builds it from its own.
TravokAlgorithm* Job::CreateFromRecords() {
  Job& job = *g_creating;
  DeviceRecords& r = job.records_;
  return RirEdur::CreateObj(&r.parms, &r.pins, &r.groups, &r.params,
                            job.cfg_.otp ? &job.otp_info_ : nullptr, nullptr, nullptr,
                            AlgorithmTypes::ALGO_TYPE_RIREDUR, 0, 0, 0, 0, 0, false);
}

// Bit errors show on the programmed page: they are armed when the job first programs, verifies
// or reads, so the blank check before the program does not see them (the engine's interleaved
// verify does).
void Job::ArmBitFlips() {
  if (flips_armed_) return;
  flips_armed_ = true;
  for (const Fault& f : cfg_.faults) {
    if (f.kind != Fault::Kind::Flip) continue;
    if (sim::NandDevice* dev = board_.device(Dut(f.socket)))
      dev->flip_bits(f.block, f.page, f.value, true);
  }
}

u32 Job::ActiveSockets() const {
  u32 failed = 0;
  for (const auto& r : host_.socket_fails()) failed |= r.mask & 0xF;
  u32 active = 0;
  for (u32 s : cfg_.sockets)
    if (!(failed & (1u << Dut(s)))) active |= 1u << (s - 1);
  return active;
}

void Job::StopJob(const std::string& reason, const host::HostError* e) {
  if (result_.stopped) return;
  result_.Stop(OneLine(reason));
  if (e) result_.error = *e;
}

bool Job::Step(const std::string& name, const std::function<int()>& call, bool zero_passes) {
  OpResult step;
  step.name = name;
  const auto t0 = Clock::now();
  auto stop = [&](const std::string& reason, const host::HostError* e) {
    step.passed = false;
    StopJob(reason, e);
  };
  try {
    step.result = call();
    step.passed = zero_passes ? step.result == 0 : step.result != 0;
    if (!step.passed)
      stop(name + " returned " + std::to_string(step.result) + window_note_, nullptr);
  } catch (const host::HostError& e) {
    step.error = e;
    stop(name + window_note_ + ": error " + std::to_string(e.number) +
             (e.text.empty() ? "" : ": " + OneLine(e.text)) + " (" + e.file + " line " +
             std::to_string(e.line) + ")",
         &e);
  } catch (const host::ParamNotNumber& e) {
    stop(name + window_note_ + ": parameter " + Quote(e.name) + " is " + Quote(e.text) +
             ", not a number",
         nullptr);
  } catch (const std::exception& e) {
    step.exception = e.what();
    stop(name + window_note_ + ": " + e.what(), nullptr);
  }
  window_note_.clear();
  fail_notes_.resize(host_.socket_fails().size());
  for (FailNote& n : fail_notes_)
    if (n.step.empty()) n.step = name;
  step.seconds = Since(t0);
  step.calls = calls_;
  calls_ = 0;
  result_.steps.push_back(std::move(step));
  return result_.steps.back().passed;
}

// What the job takes from the scheme once the module has set it up: how many image blocks it
// handles and whether the erase goes through it.
void Job::LearnScheme(TravokAlgorithm* alg) {
  auto* rir = dynamic_cast<RirEdur*>(alg);
  if (!rir || !rir->m_bb_mgr_p) return;
  try {
    prog_blocks_ = rir->m_bb_mgr_p->NumBlocksProgGet();
    read_blocks_ = rir->m_bb_mgr_p->NumBlocksReadGet();
    erase_by_scheme_ =
        (rir->OptionWord4() & rir_opt::kW4SchemeErase) || rir->m_bb_mgr_p->NeedBBMStyleErase();
    scheme_ = rir->m_bb_mgr_p;
    result_.scheme_blocks = std::min(prog_blocks_, read_blocks_);
  } catch (const host::HostError&) {
    scheme_ = nullptr;
  }
}

// Image blocks the scheme handles in operation `op` (the image blocks when there is no scheme
// to ask): the verify covers the read range when the job's code asks for a verify over it.
u32 Job::SchemeBlocks(Op op) const {
  if (!scheme_) return cfg_.geometry.image_blocks;
  if (op == Op::Read || (op == Op::Verify && host_.job_op == 13)) return read_blocks_;
  return prog_blocks_;
}

// The job stops when the image holds data in blocks the scheme leaves out: that data would be
// on no device, yet every operation would pass. The scheme places as many image blocks as it
// both programs and reads back (a table block it adds to the program range holds no image data).
bool Job::CheckImageFits() {
  if (!scheme_ || (!Has(cfg_.ops, Op::Program) && !Has(cfg_.ops, Op::Verify))) return true;
  const u32 blocks = result_.scheme_blocks;
  const Geometry& g = cfg_.geometry;
  const u64 end = std::min<u64>(host_.image_bytes(), g.image_area_bytes());
  const u64 from = std::min<u64>(u64{blocks} * g.block_bytes(), end);
  // From the end back, a chunk at a time: padding is most of a large image.
  const u8* data = host_.image_data();
  constexpr u64 kChunk = 4096;
  static const std::vector<u8> erased(kChunk, 0xFF);
  u64 last = end;
  while (last - from >= kChunk && std::memcmp(data + last - kChunk, erased.data(), kChunk) == 0)
    last -= kChunk;
  while (last > from && data[last - 1] == 0xFF) --last;
  if (last == from) return true;
  const u64 data_blocks = (last - 1) / g.block_bytes() + 1;
  StopJob("the image holds data in " + std::to_string(data_blocks) +
              " blocks, but the scheme lays out " + std::to_string(blocks) +
              " image blocks: image blocks " + std::to_string(blocks) + "-" +
              std::to_string(data_blocks - 1) + " would be on no device",
          nullptr);
  return false;
}

void Job::PointWindow(ImagePageInfo& info, u32 first, u32 count, u64 offset, u64 size, Op op) {
  const std::size_t bytes = static_cast<std::size_t>(size);
  u8* const memory = host_.image_data();
  const std::size_t memory_size = host_.image_bytes();
  u8* data = nullptr;
  if (op != Op::Read && offset + bytes <= memory_size) {
    // The window lies in the host's image memory: the module reads it in place.
    data = memory + offset;
  } else if (op != Op::Read && offset >= memory_size) {
    // All padding: the host's padded image memory past the image, the same for every window.
    if (padding_.size() < bytes) padding_.assign(bytes, 0xFF);
    data = padding_.data();
  } else {
    window_.resize(bytes);
    std::size_t have = 0;
    if (op != Op::Read && offset < memory_size) {
      have = std::min<std::size_t>(bytes, memory_size - static_cast<std::size_t>(offset));
      std::memcpy(window_.data(), memory + offset, have);
    }
    std::memset(window_.data() + have, 0xFF, bytes - have);
    data = window_.data();
  }
  info = ImagePageInfo{};
  info.SetWindow(data, bytes);
  info.SetImageOffset(offset);
  info.firstBlock = first;
  info.blockCount = count;
}

int Job::Windowed(Op op, AlgImagePaging& paging) {
  const u32 total = cfg_.geometry.image_blocks;
  const u32 handled = SchemeBlocks(op);
  const u32 w = cfg_.window_blocks;
  if (op == Op::Read) {
    // The read-data port reads the read socket (FPGA control bits 8-9).
    u32 socket = cfg_.read_socket;
    if (socket == 0) socket = cfg_.sockets.front();
    const u32 ctrl_reg = sim::map::kCtrl - sim::map::kFpgaBase;
    const u32 ctrl = board_.fpga().reg(ctrl_reg, 2);
    board_.fpga().set_reg(ctrl_reg, (ctrl & ~0x0300u) | (static_cast<u32>(Dut(socket)) << 8), 2);
  }
  const u64 block = cfg_.geometry.block_bytes();
  for (u32 first = 0; first < total; first += w) {
    const u32 count = std::min(w, total - first);
    if (const int r =
            Call(op, paging, first, count, u64{first} * block, u64{count} * block, cfg_.stream))
      return r;
    if (result_.skipped_for_no_socket) return 0;
    if (cfg_.progress && first < handled)
      cfg_.progress(Progress{op, std::min(first + count, handled), handled});
  }
  if (cfg_.otp) {
    // The OTP sectors follow the blocks: one call for all of them.
    const u32 count = static_cast<u32>(cfg_.otp->pages.size());
    if (const int r = Call(op, paging, total, count, cfg_.geometry.image_area_bytes(),
                           cfg_.otp->Bytes(cfg_.geometry), false, true))
      return r;
  }
  window_note_.clear();
  return 0;
}

// One module call over image blocks (or sectors) [first, first + count), whose bytes lie at
// `offset` in the image area.
int Job::Call(Op op, AlgImagePaging& paging, u32 first, u32 count, u64 offset, u64 bytes,
              bool streamed, bool otp) {
  if (ActiveSockets() == 0) {
    result_.skipped_for_no_socket = true;
    return 0;
  }
  ImagePageInfo info;
  PointWindow(info, first, count, offset, bytes, op);
  if (streamed && op != Op::Read) {
    info.imageKind = 4;
    info.streamPos = offset;
  }
  window_note_ =
      otp ? " (OTP sectors)"
          : " (blocks " + std::to_string(first) + "-" + std::to_string(first + count - 1) + ")";
  ++calls_;
  // The failures the OTP call reports lie in the OTP area, also when the call ends in an error.
  struct NoteOtp {
    Job& job;
    bool otp;
    std::size_t from;
    ~NoteOtp() {
      if (!otp) return;
      const std::size_t to = job.host_.socket_fails().size();
      if (job.fail_notes_.size() < to) job.fail_notes_.resize(to);
      for (std::size_t i = from; i < to; ++i) job.fail_notes_[i].otp = true;
    }
  } note{*this, otp, host_.socket_fails().size()};
  int r = 0;
  switch (op) {
    case Op::Program:
      r = paging.Program(info);
      break;
    case Op::Verify:
      r = paging.Verify(info);
      break;
    default:
      r = paging.Read(info);
      break;
  }
  if (r == 0 && op == Op::Read && cfg_.read_sink)
    cfg_.read_sink(info.data, static_cast<std::size_t>(info.dataEnd - info.data) + 1);
  return r;
}

bool Job::RunOp(Op op, TravokAlgorithm* alg) {
  auto* flash = dynamic_cast<FlashAlg*>(alg);
  auto* paging = dynamic_cast<AlgImagePaging*>(alg);
  const char* name = OpName(op);
  if (!flash || (!paging && (op == Op::Program || op == Op::Verify || op == Op::Read)))
    return Step(name, [name]() -> int {
      throw std::runtime_error(std::string("the module's algorithm has no ") + name + " operation");
    });

  if (op == Op::Program || op == Op::Verify || op == Op::Read) ArmBitFlips();
  if (cfg_.progress) cfg_.progress(Progress{op, 0, 0});

  // What the devices did during the operation is counted from their command counts, less the
  // page each failing socket failed on.
  std::array<u64, 4> programs{}, reads{}, data{};
  auto count = [&](bool after) {
    for (int d = 0; d < 4; ++d) {
      const sim::NandDevice* dev = board_.device(d);
      if (!dev) continue;
      auto delta = [after](u64& into, u64 n) { into = after ? n - into : n; };
      delta(programs[d], dev->count_commands(0x10));
      delta(reads[d], dev->page_reads());
      if (op == Op::Program) delta(data[d], PagesWithData(*dev));
    }
  };
  count(false);
  const std::size_t fails_from = host_.socket_fails().size();
  const std::size_t log_from = host_.log().size();
  const std::size_t console_from = ose::console_lines().size();

  bool ok = false;
  switch (op) {
    case Op::Id:
      ok = Step(
          name, [&] { return flash->IDCheck(); }, false);
      break;
    case Op::Erase:
      ok = Step(name, [&] { return flash->Erase(); });
      break;
    case Op::Blank:
      ok = Step(name, [&] { return flash->BlankCheck(); });
      break;
    default:
      ok = Step(name, [&] { return Windowed(op, *paging); });
      break;
  }

  count(true);
  // A failing socket leaves the operation at its failing page: one page of its count failed.
  auto failed = [&](int d, AlgorithmTypes::DEV_OP_E kind) -> u64 {
    const auto& fails = host_.socket_fails();
    for (std::size_t i = fails_from; i < fails.size(); ++i)
      if (fails[i].op == kind && (fails[i].mask & (1u << d))) return 1;
    return 0;
  };
  for (int d = 0; d < 4; ++d) {
    SocketResult& s = result_.sockets[HostSocket(d) - 1];
    if (op == Op::Program) {
      s.pages_programmed +=
          programs[d] - std::min(programs[d], failed(d, AlgorithmTypes::DEV_OP_PROGRAM));
      s.data_pages += data[d];
    }
    // Page reads of a program are the engine's interleaved verify ("Verify After Programming").
    if (op == Op::Program || op == Op::Verify)
      s.pages_verified += reads[d] - std::min(reads[d], failed(d, AlgorithmTypes::DEV_OP_VERIFY));
  }
  if (op == Op::Program || op == Op::Verify) CountBitErrors(log_from, console_from);
  return ok;
}

void Job::CountBitErrors(std::size_t log_from, std::size_t console_from) {
  // The module reports each verified page that showed bit errors, passed or failed, with its
  // socket; a failed page may be reported once per allowance it broke.
  std::set<std::array<u32, 3>> seen;
  auto scan = [&](const std::vector<std::string>& lines, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i) {
      u32 block = 0, page = 0, socket = 0, errors = 0;
      if (!ParseBitErrorLine(lines[i], block, page, socket, errors)) continue;
      if (socket < 1 || socket > 4 || !seen.insert({block, page, socket}).second) continue;
      SocketResult& s = result_.sockets[socket - 1];
      s.bit_errors += errors;
      ++s.pages_with_bit_errors;
    }
  };
  scan(host_.log(), log_from);
  scan(ose::console_lines(), console_from);
}

// The module numbers the blocks of the operations it runs through the scheme by image block: the
// blank check, program, verify and read, and an erase through the scheme. The scan and the
// whole-device erase go by device block.
bool Job::ByImageBlock(const FailNote& note) const {
  if (note.otp) return false;
  return note.step == "blank" || note.step == "program" || note.step == "verify" ||
         note.step == "read" || (note.step == "erase" && erase_by_scheme_);
}

// The device block of each failure the module reported by image block, in each failing socket,
// asked of the scheme while it is still there.
void Job::TranslateFailures() {
  const auto& fails = host_.socket_fails();
  fail_blocks_.assign(fails.size(), {});
  if (!scheme_) return;
  std::map<u32, std::array<u32, 4>> known;
  for (std::size_t i = 0; i < fails.size(); ++i) {
    const u32 block = fails[i].address >> 12;
    if (!ByImageBlock(fail_notes_[i]) || fails[i].op == AlgorithmTypes::DEV_OP_ID_CHECK ||
        block >= std::max(prog_blocks_, read_blocks_))
      continue;
    auto it = known.find(block);
    if (it == known.end()) {
      std::array<u32, 4> phys{};
      try {
        scheme_->BlockNumTranslate(block, phys.data());
      } catch (const host::HostError&) {
        continue;
      }
      it = known.emplace(block, phys).first;
    }
    for (int d = 0; d < 4; ++d)
      if (fails[i].mask & (1u << d)) fail_blocks_[i][d] = it->second[d];
  }
}

void Job::Collect() {
  for (u32 s = 1; s <= 4; ++s) {
    SocketResult& r = result_.sockets[s - 1];
    r.socket = s;
    r.used = IsUsed(cfg_, s);
    r.factory_bad = static_cast<u32>(factory_[s - 1].size());
    if (const sim::NandDevice* dev = board_.device(Dut(s))) {
      r.bad_blocks = 0;
      for (u32 b = 0; b < dev->total_blocks(); ++b) r.bad_blocks += dev->is_bad(b) ? 1 : 0;
    }
  }
  const auto& fails = host_.socket_fails();
  fail_notes_.resize(fails.size(), FailNote{"job"});
  fail_blocks_.resize(fails.size());
  for (std::size_t i = 0; i < fails.size(); ++i) {
    const auto& f = fails[i];
    const FailNote& note = fail_notes_[i];
    for (int d = 0; d < 4; ++d) {
      if (!(f.mask & (1u << d))) continue;
      SocketResult& r = result_.sockets[HostSocket(d) - 1];
      if (!r.used) continue;
      r.failed = true;
      ++r.failure_reports;
      if (r.first_failure) continue;
      SocketFailure sf{f.op, f.address, f.data, note.step, Numbering::None, std::nullopt};
      if (f.op == AlgorithmTypes::DEV_OP_ID_CHECK || f.op == AlgorithmTypes::DEV_OP_TABLE_STYLE) {
        sf.numbering = Numbering::None;
      } else if (note.otp) {
        sf.numbering = Numbering::Otp;
      } else if (ByImageBlock(note)) {
        sf.numbering = Numbering::Image;
        sf.device_block = fail_blocks_[i][d];
      } else {
        sf.numbering = Numbering::Device;
        sf.device_block = f.address >> 12;
      }
      r.first_failure = sf;
    }
  }
  result_.log = host_.log();
  result_.console = ose::console_lines();
  WarnUnaskedParams();
}

// A parameter the module never asked for had no effect: a misspelt name, or one this scheme
// does not read. Only a job that ran to its end gave the module every chance to ask.
void Job::WarnUnaskedParams() {
  if (result_.stopped || result_.skipped_for_no_socket) return;
  const std::set<std::string>& asked = host_.params_asked();
  std::set<std::string> warned;
  for (const Param& p : cfg_.params) {
    if (asked.count(p.name) || !warned.insert(p.name).second) continue;
    std::string text = "parameter " + Quote(p.name) + " was never asked for by the module";
    const std::string* nearest = nullptr;
    std::size_t best = 0;
    for (const std::string& name : asked) {
      const std::size_t d = Distance(p.name, name);
      if (!nearest || d < best) nearest = &name, best = d;
    }
    // Close: a few letters or a case apart.
    if (nearest && best <= std::max<std::size_t>(2, nearest->size() / 5))
      text += "; did you mean " + Quote(*nearest) + "?";
    result_.warnings.push_back(text);
  }
}

JobResult Job::Run() {
  const auto t0 = Clock::now();
  result_ = JobResult{};
  fail_notes_.clear();
  fail_blocks_.clear();
  scheme_ = nullptr;
  flips_armed_ = false;
  for (auto& f : factory_) f.clear();
  // A job starts from the module's state at load, whatever ran in this process before. The
  // module writes the host's "SFSPCFY: ..." values into its device record, which a module loaded
  // anew holds as built: the record is put back after the job, so that no later job in this
  // process inherits them.
  LmModuleReset();
  struct RecordAtLoad {
    const DEVPARMS parms = device::_parms;
    ~RecordAtLoad() { device::_parms = parms; }
  } record_at_load;
  ose::reset();
  if (cfg_.create_hook) SetAlgoCreateHook(cfg_.create_hook);
  own_records_ = cfg_.otp || !cfg_.geometry.same_device(DeviceGeometry());
  if (own_records_) {
    SetUpRecords();
    g_creating = this;
    SetAlgoCreateHook(&Job::CreateFromRecords);
  }
  ose::set_console_echo(cfg_.echo_console);
  board_.install();
  try {
    SetUpBoard();
  } catch (const std::exception& e) {
    StopJob(std::string("setting up the devices: ") + e.what(), nullptr);
  }
  SetUpHost();
  if (cfg_.before_load) cfg_.before_load(board_, host_);
  if (!result_.stopped) {
    host::ModuleSession session(host_, lm_alg_main);
    TravokAlgorithm* alg = session.Handshake();
    g_creating = nullptr;
    if (!alg) {
      Step("load",
           []() -> int { throw std::runtime_error("the module did not answer the handshake"); });
    } else {
      bool ok = Step("initialize", [&] {
        alg->Initialize();
        return 0;
      });
      const bool power = ok;
      if (ok) ok = Step("power-up", [&] { return alg->PowerUp(); });
      if (ok) {
        LearnScheme(alg);
        ok = CheckImageFits();
      }
      for (std::size_t i = 0; ok && i < cfg_.ops.size(); ++i) {
        if (ActiveSockets() == 0) {
          result_.skipped_for_no_socket = true;
          break;
        }
        ok = RunOp(cfg_.ops[i], alg);
      }
      TranslateFailures();
      if (power) Step("power-down", [&] { return alg->PowerDown(); });
      if (!session.Unload())
        Step("unload", []() -> int {
          throw std::runtime_error("the module did not acknowledge the unload");
        });
    }
  }
  g_creating = nullptr;
  Collect();
  result_.seconds = Since(t0);
  return result_;
}

}  // namespace nandprog
