#include "fuzz/scheme_fuzz.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "bbm/scheme_registration.h"
#include "bbm/scheme_registry.h"
#include "fuzz/byte_reader.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NANDALG_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NANDALG_FUZZ_ASAN 1
#endif
#ifdef NANDALG_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fuzz {

namespace {

using bbmtest::Devices;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

// ---- what the input may choose, and the bounds that keep one run short ---------------------

// Main and spare bytes of the usual NAND pages; the most common appear more than once so that
// the fuzzer meets them more often.
struct PageFormat {
  u32 main;
  u32 spare;
};
constexpr PageFormat kFormats[16] = {
    {512, 16},   {512, 16},   {512, 16},   {2048, 64},  {2048, 64},  {2048, 64},
    {256, 8},    {2048, 128}, {4096, 128}, {4096, 218}, {4096, 224}, {4096, 256},
    {8192, 436}, {8192, 448}, {8192, 640}, {8192, 744},
};
constexpr u32 kPagesPerBlock[5] = {16, 32, 64, 128, 256};
// The scans read every block's pages word by word, and the program pass copies the whole
// image: the device (in page bytes) and the image area are bounded so that one input runs in
// milliseconds. Larger devices only repeat the same code with larger numbers.
constexpr u64 kDeviceBudget = 8u << 20;
constexpr u64 kImageBudget = 256u << 10;
constexpr u64 kImagePages = 256;
// The host refuses (MemAlloc answers null) requests this large, as a real host with limited
// memory does; a scheme must cope with the refusal.
constexpr u32 kHostMemoryLimit = 64u << 20;

// Where a scheme's layout does on purpose what the harness's strict checks refuse.
struct Allowance {
  u32 id;
  enum Kind { kTwice, kBadTarget, kBeyond } kind;
  const char* reason;
};
constexpr Allowance kAllowances[] = {
    {0, Allowance::kBadTarget, "None writes every block where the image has it, bad or not"},
    {0, Allowance::kTwice, "None writes bad blocks too, after their zero fill or marks"},
};

// The harness's failure texts for what the algorithm answers with an error of its own (a
// guarded error, not a fault of the module) carry this phrase.
constexpr const char* kAlgorithmRaises = "(the algorithm raises error";

// With NANDALG_FUZZ_VERBOSE set, a run says what the input chose and how it ended (for a
// finding replayed by hand).
bool Verbose() {
  static const bool verbose = std::getenv("NANDALG_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

// ---- the registered schemes ---------------------------------------------------------------

std::map<u32, std::string> RegisteredSchemes() {
  std::map<u32, std::string> out;
  const auto& reg = bbm::g_scheme_registry;
  for (int i = 0; i < reg.Count(); ++i) {
    const BadBlockMgr::QueryFn fn = reg.Entry(i);
    void* id = nullptr;
    void* name = nullptr;
    if (!fn || !fn(BadBlockMgr::BB_QUERY_UNIQUE_ID, &id) || !fn(BadBlockMgr::BB_QUERY_NAME, &name))
      continue;
    // The first registration of an ID is the one Construct finds.
    out.emplace(static_cast<u32>(bbm::QueryItemToId(id)),
                name ? static_cast<const char*>(name) : "");
  }
  return out;
}

// The tables below live to the end of the process (the exit handler prints them).
const std::map<u32, std::string>& Schemes() {
  static const auto* schemes = new std::map<u32, std::string>(RegisteredSchemes());
  return *schemes;
}

[[noreturn]] void BadFilter(const std::string& filter, const std::string& why) {
  std::fprintf(stderr, "NANDALG_FUZZ_IDS=\"%s\": %s\n", filter.c_str(), why.c_str());
  std::exit(2);
}

std::vector<u32> SelectIds() {
  std::vector<u32> all;
  for (const auto& [id, name] : Schemes()) all.push_back(id);
  const char* env = std::getenv("NANDALG_FUZZ_IDS");
  if (!env || !*env) return all;
  const std::string filter = env;
  std::set<u32> wanted;
  std::size_t at = 0;
  while (at <= filter.size()) {
    const std::size_t comma = std::min(filter.find(',', at), filter.size());
    const std::string item = filter.substr(at, comma - at);
    at = comma + 1;
    if (item.empty()) continue;
    char* end = nullptr;
    const unsigned long lo = std::strtoul(item.c_str(), &end, 10);
    unsigned long hi = lo;
    if (*end == '-') hi = std::strtoul(end + 1, &end, 10);
    if (*end || hi < lo) BadFilter(filter, "\"" + item + "\" is not an ID or a range A-B");
    for (u32 id : all)
      if (id >= lo && id <= hi) wanted.insert(id);
  }
  if (wanted.empty()) BadFilter(filter, "no registered scheme has such an ID");
  return {wanted.begin(), wanted.end()};
}

// ---- per-ID statistics ----------------------------------------------------------------------

struct Reached {
  u64 inputs = 0;       // runs that constructed the scheme
  u64 initialized = 0;  // past the Initialize calls
  u64 powered_up = 0;   // past a power-up that passed
  u64 programmed = 0;   // past a whole program pass
  u64 read_back = 0;    // past the read-back
};
std::map<u32, Reached>& Stats() {
  static auto* stats = new std::map<u32, Reached>;
  return *stats;
}

// ---- reading the input ----------------------------------------------------------------------

u32 Clamp32(u64 v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v); }

Geometry ReadGeometry(ByteReader& in) {
  Geometry g;
  const PageFormat f = kFormats[in.U8() % 16];
  const u8 shape = in.U8();
  g.bus_width = (shape & 0x80) ? 16 : 8;
  g.main_words = f.main / g.word_bytes();
  g.spare_words = f.spare / g.word_bytes();
  g.pages_per_block = kPagesPerBlock[(shape & 0x7F) % 5];

  const u16 blocks = in.U16();
  const u32 low = blocks & 0x3FFFu;
  switch (blocks >> 14) {
    case 0:
      g.dev_blocks = 8 + low % 57;
      break;  // 8 to 64
    case 1:
      g.dev_blocks = 8 + low % 1017;
      break;  // 8 to 1024
    case 2:
      g.dev_blocks = 1u << (3 + low % 11);
      break;  // a power of two, 8 to 8192
    default:
      g.dev_blocks = 8 + low % 8185;
      break;  // 8 to 8192
  }
  g.dev_blocks = std::min<u64>(g.dev_blocks, std::max<u64>(8, kDeviceBudget / g.page_bytes()));
  const u64 block_bytes = u64{g.page_bytes()} * g.pages_per_block;
  const u32 img_cap = static_cast<u32>(
      std::max<u64>(1, std::min(kImageBudget / block_bytes, kImagePages / g.pages_per_block)));
  g.img_blocks = std::min<u32>(1 + in.U16() % g.dev_blocks, img_cap);

  const u16 bad = in.U16();
  g.max_bad =
      (bad & 0x8000) ? g.dev_blocks * (bad % 64) / 1024 : (bad & 0x7FFF) % (g.dev_blocks + 1);

  if (in.U8() & 1) {
    const u64 device = block_bytes * g.dev_blocks;
    const u64 image = block_bytes * g.img_blocks;
    auto field = [&] {
      const u8 code = in.U8();
      const u32 v = in.U32();
      switch (code % 4) {
        case 0:
          return u32{0};
        case 1:
          return v;
        case 2:
          return Clamp32(device * (v % 5) / 4);
        default:
          return Clamp32(image * (v % 5) / 4);
      }
    };
    g.whole_max_size = field();
    g.die_area_start = field();
    g.die_area_end = field();
    g.die_img_start = field();
    g.die_img_end = field();
  }
  return g;
}

// Per socket: up to 64 entries, each a block or a run of up to 128 blocks from it; 0xFF for
// sockets 1 to 3 repeats socket 0's blocks.
SocketLists ReadBadBlocks(ByteReader& in, const Geometry& g) {
  SocketLists out;
  for (u32 s = 0; s < 4; ++s) {
    const u8 count = in.U8();
    if (count == 0xFF && s > 0) {
      out[s] = out[0];
      continue;
    }
    std::set<u32> blocks;
    for (u32 i = 0; i < count % 65u; ++i) {
      const u16 v = in.U16();
      const u32 first = (v & 0x1FFFu) % g.dev_blocks;
      const u32 run = 1u << (v >> 13);
      for (u32 b = first; b < g.dev_blocks && b - first < run; ++b) blocks.insert(b);
    }
    out[s].assign(blocks.begin(), blocks.end());
  }
  return out;
}

// The answers to the host parameters the scheme asks for: the n-th name asked (numeric or
// text) gets entry n, and keeps it for the run, as a host's settings stay put during a job.
class ParamAnswers {
 public:
  ParamAnswers(ByteReader& in, const Geometry& g) : g_(g) {
    const u32 n = in.U8() % 33u;
    for (u32 i = 0; i < n; ++i) {
      const u8 tag = in.U8();
      entries_.push_back({tag, in.U32()});
    }
  }

  std::optional<u32> Value(const std::string& name) {
    const Entry* e = Find(name);
    std::optional<u32> v;
    if (e && (e->tag & 7) != 0) v = Number(*e);
    if (Verbose())
      std::fprintf(stderr, "  parameter \"%s\": %s\n", name.c_str(),
                   v ? std::to_string(*v).c_str() : "missing");
    return v;
  }
  std::optional<std::string> Text(const std::string& name) {
    const Entry* e = Find(name);
    std::optional<std::string> t;
    if (e && (e->tag & 7) != 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, (e->tag & 0x80) ? "0x%X" : "%u", Number(*e));
      t = (e->tag & 0x40) ? std::string(e->value % 600, static_cast<char>('0' + e->tag % 10))
                          : std::string(buf);
    }
    if (Verbose())
      std::fprintf(stderr, "  text parameter \"%s\": %s\n", name.c_str(),
                   t ? ("\"" + t->substr(0, 40) + "\"").c_str() : "missing");
    return t;
  }

 private:
  struct Entry {
    u8 tag;
    u32 value;
  };
  const Entry* Find(const std::string& name) {
    const auto it = order_.emplace(name, order_.size()).first;
    return it->second < entries_.size() ? &entries_[it->second] : nullptr;
  }
  u32 Number(const Entry& e) const {
    const u32 v = e.value;
    switch (e.tag & 7) {
      case 1:
        return v & 0xFFu;
      case 2:
        return v & 0xFFFFu;
      case 3:
        return v;
      case 4:
        return v % g_.dev_blocks;
      case 5:
        return g_.dev_blocks - 1 - v % g_.dev_blocks;
      case 6: {
        const u32 edges[] = {0,
                             1,
                             2,
                             g_.dev_blocks - 1,
                             g_.dev_blocks,
                             g_.dev_blocks + 1,
                             g_.img_blocks,
                             g_.pages_per_block - 1,
                             g_.pages_per_block,
                             g_.main_words * g_.word_bytes(),
                             g_.spare_words * g_.word_bytes(),
                             g_.page_bytes(),
                             g_.max_bad,
                             0x7FFFFFFFu,
                             0x80000000u,
                             0xFFFFFFFEu,
                             0xFFFFFFFFu};
        return edges[v % (sizeof edges / sizeof edges[0])];
      }
      default:
        return v % 64;
    }
  }
  const Geometry& g_;
  std::vector<Entry> entries_;
  std::map<std::string, std::size_t> order_;
};

struct ImageChoice {
  std::vector<u8> bytes;  // the whole image area
  u64 reported = 0;       // the size EnvStringGet(18) reports
};

ImageChoice ReadImage(ByteReader& in, const Geometry& g) {
  const u64 page = g.page_bytes();
  const u64 block = page * g.pages_per_block;
  const u64 area = block * g.img_blocks;
  const u8 mode = in.U8();
  const std::vector<u8> given = in.Bytes(in.U16());
  ImageChoice out;
  out.bytes.assign(static_cast<std::size_t>(area), 0xFF);
  auto put = [&](u64 at) {
    const u64 n = std::min<u64>(given.size(), area - at);
    std::copy_n(given.begin(), static_cast<std::size_t>(n),
                out.bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  switch (mode % 4) {
    case 0:
      put(0);
      break;  // the bytes, then erased
    case 1:
      for (u64 at = 0; at < area; at += page) put(at);
      break;  // at every page's start
    case 2:
      for (u64 at = 0; at < area; at += block) put(at);
      break;  // at every block's start
    default:  // the harness's pattern, the bytes first
      for (u64 i = 0; i < area; ++i) out.bytes[i] = SchemeHarness::PatternByte(i);
      put(0);
      break;
  }
  const u8 size_code = in.U8();
  const u32 v = in.U32();
  switch (size_code % 4) {
    case 0:
      out.reported = area;
      break;
    case 1:
      out.reported = std::min<u64>(given.size(), area);
      break;
    case 2:
      out.reported = v % (area + 1);
      break;
    default:
      out.reported = v % (2 * area + 1);
      break;  // may exceed what the device holds
  }
  return out;
}

struct PlantedPage {
  u32 block;
  u32 page;
  u32 sockets;
  std::vector<u8> bytes;
};
struct Mutation {
  u32 socket;
  u32 index;  // among the socket's programmed pages
  u32 offset;
  u8 mask;
};
struct ScanChoice {
  bool round_trip = false;  // a second power-up reads the devices as the first program left them
  std::vector<PlantedPage> planted;
  std::vector<Mutation> mutations;
};

ScanChoice ReadScan(ByteReader& in, const Geometry& g) {
  ScanChoice out;
  out.round_trip = in.Bit();
  const u32 planted = in.U8() % 17u;
  for (u32 i = 0; i < planted; ++i) {
    PlantedPage p;
    const u16 b = in.U16();
    p.block = (b & 0x8000) ? g.dev_blocks - 1 - (b & 0x7FFFu) % g.dev_blocks : b % g.dev_blocks;
    const u8 pg = in.U8();
    p.page = (pg & 0x80) ? g.pages_per_block - 1 - (pg & 0x7Fu) % g.pages_per_block
                         : pg % g.pages_per_block;
    p.sockets = in.U8() & 0xFu;
    if (!p.sockets) p.sockets = 0xF;
    const u8 fill = in.U8();
    const std::vector<u8> given = in.Bytes(in.U16() % (g.page_bytes() + 1));
    p.bytes.assign(g.page_bytes(), fill);
    std::copy(given.begin(), given.end(), p.bytes.begin());
    out.planted.push_back(std::move(p));
  }
  const u32 mutations = in.U8() % 33u;
  for (u32 i = 0; i < mutations; ++i) {
    Mutation m;
    m.socket = in.U8() % 4u;
    m.index = in.U16();
    m.offset = in.U16();
    m.mask = in.U8();
    if (!m.mask) m.mask = 0xFF;
    out.mutations.push_back(m);
  }
  return out;
}

// ---- the checks -----------------------------------------------------------------------------

// Where a page pointer may lie: inside the window the call was given, for all the bytes taken,
// or inside host memory the scheme holds; anything else (the scheme object, its own buffers,
// constant tables) must at least be memory the process may touch. A pointer into the host's
// image outside the window, or one that runs across the window's edge, is wrong whatever it
// points at.
std::string PointerProblem(const SchemeHarness::PagePointer& p, host::SimHost& host) {
  if (!p.data || !p.bytes) return {};
  const auto at = reinterpret_cast<std::uintptr_t>(p.data);
  const u64 n = p.bytes;
  const auto lo = reinterpret_cast<std::uintptr_t>(p.window.data);
  const auto hi = reinterpret_cast<std::uintptr_t>(p.window.dataEnd);
  auto where = [&] {
    return std::string(p.read ? "read-back target" : "page data") + " of image block " +
           std::to_string(p.image_block) + " page " + std::to_string(p.page) + " socket " +
           std::to_string(p.socket) + " (" + std::to_string(n) + " bytes)";
  };
  if (p.window.data && at >= lo && at <= hi) {
    if (n <= hi - at + 1) return {};
    return where() + " runs " + std::to_string(n - (hi - at + 1)) + " bytes past the window's end";
  }
  if (p.window.data && at < lo && n > lo - at) return where() + " starts before the window";
  if (host.holds(p.data, n)) return {};
  const std::vector<u8>& image = host.image();
  if (!image.empty()) {
    const auto img_lo = reinterpret_cast<std::uintptr_t>(image.data());
    const auto img_hi = img_lo + image.size();
    if (at < img_hi && at + n > img_lo)
      return where() + " lies in the host's image outside the window";
  }
#ifdef NANDALG_FUZZ_ASAN
  if (const void* bad = __asan_region_is_poisoned(const_cast<u8*>(p.data), n))
    return where() + " reaches memory the process may not touch, " +
           std::to_string(reinterpret_cast<std::uintptr_t>(bad) - at) + " bytes in";
#endif
  return {};
}

// ---- the run --------------------------------------------------------------------------------

// A finding the run's own checks make; unwinds out of the harness.
struct Finding : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// While it lives, harness failures throw instead of failing a test, and are kept here.
class FailureTrap {
 public:
  FailureTrap()
      : reporter_(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                  &results_),
        saved_(GTEST_FLAG_GET(throw_on_failure)) {
    GTEST_FLAG_SET(throw_on_failure, true);
  }
  ~FailureTrap() { GTEST_FLAG_SET(throw_on_failure, saved_); }
  FailureTrap(const FailureTrap&) = delete;
  FailureTrap& operator=(const FailureTrap&) = delete;

  // The first failure's text, or empty.
  std::string First() const {
    for (int i = 0; i < results_.size(); ++i) {
      if (!results_.GetTestPartResult(i).failed()) continue;
      std::string text = results_.GetTestPartResult(i).message();
      if (text.rfind("Failed\n", 0) == 0) text.erase(0, 7);  // ADD_FAILURE's first line
      return text;
    }
    return {};
  }

 private:
  testing::TestPartResultArray results_;
  testing::ScopedFakeTestPartResultReporter reporter_;
  bool saved_;
};

class SchemeRun {
 public:
  SchemeRun(ByteReader& in, u32 id)
      : id_(id),
        geo_(ReadGeometry(in)),
        active_(in.U8() & 0xFu),
        fail_answers_(in.U8()),
        bad_(ReadBadBlocks(in, geo_)),
        params_(in, geo_),
        job_op_(in.U8() % 16u),
        read_pick_(in.U8()),
        image_(ReadImage(in, geo_)),
        scan_(ReadScan(in, geo_)) {
    if (!active_) active_ = 0xF;
  }

  void Run(SchemeOutcome& out, Reached& reached) {
    if (Verbose()) Describe();
    SchemeHarness h(geo_);
    Prepare(h);
    const std::size_t held_before = h.host().outstanding_allocations();
    try {
      Steps(h, reached);
      h.Destroy();
    } catch (const host::HostError& e) {
      out.error = e.what();
      Release(h);
    } catch (const Finding& e) {
      out.finding = e.what();
      Release(h);
    } catch (const std::exception& e) {
      // A harness failure comes here as gtest's exception; anything else the module threw.
      const std::string failed = trap_.First();
      if (failed.empty())
        out.finding = std::string("exception other than the host's error: ") + e.what();
      else if (failed.find(kAlgorithmRaises) != std::string::npos)
        out.error = failed;
      else
        out.finding = failed;
      Release(h);
    }
    if (out.finding.empty()) {
      if (h.host().outstanding_allocations() != held_before)
        out.finding = "host memory still held after DeleteObj: " +
                      std::to_string(h.host().outstanding_allocations() - held_before) + " blocks";
      else if (LM_Phapi::AlignedBufInUse() != 0)
        out.finding = "aligned pool elements still held after DeleteObj: " +
                      std::to_string(LM_Phapi::AlignedBufInUse());
    }
  }

 private:
  void Prepare(SchemeHarness& h) {
    host::SimHost& host = h.host();
    h.SetActiveSockets(active_);
    host.socket_fail_policy = [this](const host::SocketFailRecord&) {
      const u32 bit = std::min<u32>(fail_calls_++, 7);
      return ((fail_answers_ >> bit) & 1u) != 0;
    };
    host.value_source = [this](const std::string& name) { return params_.Value(name); };
    host.text_source = [this](const std::string& name) { return params_.Text(name); };
    host.fail_alloc_at_least(kHostMemoryLimit);
    host.job_op = job_op_;
    h.SetImage(std::move(image_.bytes));
    host.set_image_size(image_.reported);
    for (const Allowance& a : kAllowances) {
      if (a.id != id_) continue;
      if (a.kind == Allowance::kTwice) h.AllowTwice(a.reason);
      if (a.kind == Allowance::kBadTarget) h.AllowBadTarget(a.reason);
      if (a.kind == Allowance::kBeyond) h.AllowBeyondDevice(a.reason);
    }
    h.page_observer = [&h](const SchemeHarness::PagePointer& p) {
      const std::string problem = PointerProblem(p, h.host());
      if (!problem.empty()) throw Finding(problem);
    };
  }

  void Describe() const {
    const Geometry& g = geo_;
    std::fprintf(stderr,
                 "scheme ID %u: %u blocks (%u for the image, %u bad allowed) of %u pages of "
                 "%u + %u words, x%u; die fields %u %u %u %u %u\n",
                 id_, g.dev_blocks, g.img_blocks, g.max_bad, g.pages_per_block, g.main_words,
                 g.spare_words, g.bus_width, g.whole_max_size, g.die_area_start, g.die_area_end,
                 g.die_img_start, g.die_img_end);
    std::fprintf(stderr, "  active sockets 0x%X, SocketFail answers 0x%02X, job %u\n", active_,
                 fail_answers_, job_op_);
    for (u32 s = 0; s < 4; ++s) {
      std::string list;
      for (u32 b : bad_[s]) list += " " + std::to_string(b);
      std::fprintf(stderr, "  socket %u bad:%s\n", s, list.c_str());
    }
    std::fprintf(stderr, "  image size %llu of %zu; %zu planted pages, %zu changes, %s\n",
                 static_cast<unsigned long long>(image_.reported), image_.bytes.size(),
                 scan_.planted.size(), scan_.mutations.size(),
                 scan_.round_trip ? "a second power-up" : "one power-up");
  }

  void Steps(SchemeHarness& h, Reached& reached) {
    h.Create(id_);
    ++reached.initialized;
    Devices pages = Planted(Devices{});
    if (h.PowerUp(pages, bad_)) return;
    ++reached.powered_up;
    Devices programmed = h.Program();
    ++reached.programmed;
    if (scan_.round_trip) {
      // A later power-up on the devices as programmed, with some bytes changed: the scans read
      // the scheme's own tables and marks.
      if (h.PowerUp(Planted(Mutated(std::move(programmed))), bad_)) return;
      programmed = h.Program();
    }
    const u32 socket = ReadSocket();
    h.ReadBack(socket, programmed);
    ++reached.read_back;
  }

  // The end of the job after an error: the power cycle's end and DeleteObj, as the algorithm
  // unloads; an error raised on the way is the scheme's to raise, the object goes all the same.
  static void Release(SchemeHarness& h) {
    for (int attempt = 0; attempt < 2 && h.has_scheme(); ++attempt) {
      try {
        h.Destroy();
      } catch (const host::HostError&) {
      }
    }
  }

  Devices Planted(Devices dev) const {
    for (const PlantedPage& p : scan_.planted)
      for (u32 s = 0; s < 4; ++s)
        if ((p.sockets >> s) & 1u) dev[s][{p.block, p.page}] = p.bytes;
    return dev;
  }

  Devices Mutated(Devices dev) const {
    for (const Mutation& m : scan_.mutations) {
      auto& socket = dev[m.socket];
      if (socket.empty()) continue;
      auto it = socket.begin();
      std::advance(it, static_cast<std::ptrdiff_t>(m.index % socket.size()));
      std::vector<u8>& bytes = it->second;
      if (!bytes.empty()) bytes[m.offset % bytes.size()] ^= m.mask;
    }
    return dev;
  }

  u32 ReadSocket() const {
    std::vector<u32> sockets;
    for (u32 s = 0; s < 4; ++s)
      if ((active_ >> s) & 1u) sockets.push_back(s);
    return sockets[read_pick_ % sockets.size()];
  }

  u32 id_;
  Geometry geo_;
  u32 active_;
  u8 fail_answers_;
  u32 fail_calls_ = 0;
  SocketLists bad_;
  ParamAnswers params_;
  u32 job_op_;
  u8 read_pick_;
  ImageChoice image_;
  ScanChoice scan_;
  FailureTrap trap_;
};

}  // namespace

const std::vector<u32>& FuzzedSchemeIds() {
  static const auto* ids = new std::vector<u32>(SelectIds());
  return *ids;
}

SchemeOutcome RunScheme(const u8* data, std::size_t size, std::optional<u32> pinned_id) {
  SchemeOutcome out;
  ByteReader in(data, size);
  const std::vector<u32>& ids = FuzzedSchemeIds();
  const u16 pick = in.U16();
  out.id = pinned_id ? *pinned_id : ids[pick % ids.size()];
  Reached& reached = Stats()[out.id];
  ++reached.inputs;
  {
    SchemeRun run(in, out.id);
    run.Run(out, reached);
  }
  if (Verbose())
    std::fprintf(stderr, "  %s\n",
                 !out.finding.empty() ? ("finding: " + out.finding).c_str()
                 : !out.error.empty() ? ("ended with " + out.error).c_str()
                                      : "passed");
  ose::console_clear();
  return out;
}

void PrintSchemeTable(std::FILE* out) {
  std::fprintf(out, "fuzz_scheme: inputs per scheme ID\n");
  std::fprintf(out, "%6s %11s %11s %11s %11s %11s  %s\n", "ID", "inputs", "initialized",
               "powered-up", "programmed", "read-back", "name");
  for (u32 id : FuzzedSchemeIds()) {
    const auto it = Stats().find(id);
    const Reached r = it == Stats().end() ? Reached{} : it->second;
    std::fprintf(out, "%6u %11llu %11llu %11llu %11llu %11llu  %s\n", id,
                 static_cast<unsigned long long>(r.inputs),
                 static_cast<unsigned long long>(r.initialized),
                 static_cast<unsigned long long>(r.powered_up),
                 static_cast<unsigned long long>(r.programmed),
                 static_cast<unsigned long long>(r.read_back), Schemes().at(id).c_str());
  }
  std::fflush(out);
}

}  // namespace fuzz
