#include "fuzz/scheme_fuzz.h"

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
#include "fuzz/fuzz_support.h"
#include "fuzz/input_layout.h"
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

using bbmtest::Geometry;
using bbmtest::SocketLists;

namespace {

u32 Clamp32(u64 v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v); }

}  // namespace

// ---- reading the input ----------------------------------------------------------------------

u32 SchemeBlocksCap(u32 page_bytes) {
  return static_cast<u32>(std::max<u64>(8, kSchemeDeviceBudget / page_bytes));
}

u32 SchemeImageBlocksCap(u32 page_bytes, u32 pages_per_block, u32 dev_blocks, bool whole) {
  const u64 block_bytes = u64{page_bytes} * pages_per_block;
  const u32 cap = static_cast<u32>(std::max<u64>(
      1, std::min(kSchemeImageBudget / block_bytes, kSchemeImagePages / pages_per_block)));
  if (whole && block_bytes * dev_blocks <= kSchemeWholeImageBudget &&
      u64{pages_per_block} * dev_blocks <= kSchemeWholeImagePages)
    return std::max(cap, dev_blocks);
  return cap;
}

Geometry ReadSchemeGeometry(ByteReader& in) {
  Geometry g;
  const PageFormat f = kSchemeFormats[in.U8() % 16];
  const u8 shape = in.U8();
  g.bus_width = (shape & 0x80) ? 16 : 8;
  g.main_words = f.main / g.word_bytes();
  g.spare_words = f.spare / g.word_bytes();
  g.pages_per_block = kSchemePagesPerBlock[(shape & 0x7F) % 5];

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
  g.dev_blocks = std::min(g.dev_blocks, SchemeBlocksCap(g.page_bytes()));
  const u64 block_bytes = u64{g.page_bytes()} * g.pages_per_block;
  const u16 image = in.U16();
  g.img_blocks = std::min<u32>(1 + (image & ~kSchemeWholeImage) % g.dev_blocks,
                               SchemeImageBlocksCap(g.page_bytes(), g.pages_per_block, g.dev_blocks,
                                                    (image & kSchemeWholeImage) != 0));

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

SocketLists ReadSchemeBadBlocks(ByteReader& in, const Geometry& g) {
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

namespace {

using bbmtest::Devices;
using bbmtest::SchemeHarness;

// The host refuses (MemAlloc answers null) requests this large, as a real host with limited
// memory does; a scheme must cope with the refusal.
constexpr u32 kHostMemoryLimit = 64u << 20;

// ---- per-ID statistics ----------------------------------------------------------------------

// How far the inputs of each scheme got: constructed, past the Initialize calls, past a
// power-up that passed, past a whole program pass, past the read-back.
enum Reached { kInputs, kInitialized, kPoweredUp, kProgrammed, kReadBack };
IdTable& Stats() {
  static auto* stats =
      new IdTable({"inputs", "initialized", "powered-up", "programmed", "read-back"});
  return *stats;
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

class SchemeRun {
 public:
  SchemeRun(ByteReader& in, u32 id)
      : id_(id),
        geo_(ReadSchemeGeometry(in)),
        active_(in.U8() & 0xFu),
        fail_answers_(in.U8()),
        bad_(ReadSchemeBadBlocks(in, geo_)),
        params_(in, ParamEdges{geo_.dev_blocks, geo_.img_blocks, geo_.pages_per_block,
                               geo_.main_words * geo_.word_bytes(),
                               geo_.spare_words * geo_.word_bytes(), geo_.max_bad}),
        job_op_(in.U8() % 16u),
        read_pick_(in.U8()),
        image_(ReadImage(in, geo_.page_bytes(), u64{geo_.page_bytes()} * geo_.pages_per_block,
                         u64{geo_.page_bytes()} * geo_.pages_per_block * geo_.img_blocks, true)),
        scan_(ReadScan(in, geo_)) {
    if (!active_) active_ = 0xF;
  }

  void Run(SchemeOutcome& out) {
    if (Verbose()) Describe();
    SchemeHarness h(geo_);
    Prepare(h);
    const std::size_t held_before = h.host().outstanding_allocations();
    try {
      Steps(h);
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
    out.reached = reached_;
    out.asked = params_.asked();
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
    ApplyAllowances(h, id_);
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

  void Steps(SchemeHarness& h) {
    h.Create(id_);
    Reach(kInitialized);
    if (h.MarkScanWords() > kSchemeScanBudget) return;
    Devices pages = Planted(Devices{});
    if (h.PowerUp(pages, bad_)) return;
    Reach(kPoweredUp);
    Devices programmed = h.Program();
    CheckNothingLost(h);
    Reach(kProgrammed);
    if (scan_.round_trip) {
      // A later power-up on the devices as programmed, with some bytes changed: the scans read
      // the scheme's own tables and marks.
      if (h.PowerUp(Planted(Mutated(std::move(programmed))), bad_)) return;
      programmed = h.Program();
    }
    const u32 socket = ReadSocket();
    h.ReadBack(socket, programmed);
    Reach(kReadBack);
  }

  // NANDALG_FUZZ_LOSS=1 (or "log"): an image block the host selects whose image bytes are not
  // all 0xFF must be programmed somewhere by every socket that did not fail: a socket that
  // translates it to no block, or a block at or past NumBlocksProgGet (which the algorithm never
  // programs), passes with its data lost. "log" prints each such run ("LOSS id=N ...") and lets
  // it go on; otherwise it is a finding. Off by default: the blocks past NumBlocksProgGet are
  // the area some layouts keep for bad blocks, where an image's data are not programmed.
  void CheckNothingLost(SchemeHarness& h) {
    const char* mode = std::getenv("NANDALG_FUZZ_LOSS");
    if (!mode) return;
    BadBlockMgr& m = h.scheme();
    u32 failed = 0;
    for (const auto& f : h.host().socket_fails()) failed |= f.mask;
    const u32 passing = active_ & ~failed & 0xFu;
    if (!passing) return;
    std::set<u32> pre;
    const u32 npre = m.GetNumBlocksPreProg();
    for (u32 i = 0; static_cast<s32>(npre) > 0 && i < npre; ++i) {
      u32 phys[4] = {};
      pre.insert(m.GetPreProgBlock(i, phys));
    }
    const u64 block_bytes = u64{geo_.page_bytes()} * geo_.pages_per_block;
    const std::vector<u8>& img = h.host().image();
    const u64 size = image_.reported ? std::min<u64>(img.size(), image_.reported) : img.size();
    const u32 n = m.NumBlocksProgGet();
    for (u32 b = 0; b < geo_.img_blocks && u64{b} * block_bytes < size; ++b) {
      const u64 start = u64{b} * block_bytes;
      if (pre.count(b) || !h.host().BlockSelected(1, b)) continue;
      const auto first = img.begin() + static_cast<std::ptrdiff_t>(start);
      const auto last =
          img.begin() + static_cast<std::ptrdiff_t>(std::min(size, start + block_bytes));
      if (std::all_of(first, last, [](u8 v) { return v == 0xFF; })) continue;
      u32 phys[4] = {b, b, b, b};
      if (b < n) {
        try {
          m.BlockNumTranslate(b, phys);
        } catch (const host::HostError&) {
          continue;
        }
      }
      for (u32 s = 0; s < 4; ++s) {
        if (!((passing >> s) & 1u) || (b < n && phys[s] != 0xFFFFFFFFu)) continue;
        const std::string what = "image block " + std::to_string(b) +
                                 " holds data and is selected, but socket " + std::to_string(s) +
                                 " passes programming it nowhere" +
                                 (b >= n ? " (past the blocks programmed)" : "");
        if (std::string(mode) != "log") throw Finding(what);
        std::fprintf(stderr, "LOSS id=%u %s\n", id_, what.c_str());
        return;
      }
    }
  }

  void Reach(Reached stage) {
    Stats().Count(id_, stage);
    reached_ = stage;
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
  Reached reached_ = kInputs;
};

}  // namespace

SchemeOutcome RunScheme(const u8* data, std::size_t size, std::optional<u32> pinned_id) {
  SchemeOutcome out;
  ByteReader in(data, size);
  out.id = PickScheme(in.U16(), pinned_id);
  Stats().Count(out.id, kInputs);
  {
    SchemeRun run(in, out.id);
    run.Run(out);
  }
  if (Verbose())
    std::fprintf(stderr, "  %s\n",
                 !out.finding.empty() ? ("finding: " + out.finding).c_str()
                 : !out.error.empty() ? ("ended with " + out.error).c_str()
                                      : "passed");
  ose::console_clear();
  return out;
}

void PrintSchemeTable(std::FILE* out) { Stats().Print(out, "fuzz_scheme"); }

}  // namespace fuzz
