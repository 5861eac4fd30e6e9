/*
 * Prepares small devices and job configurations for the end-to-end tests and checks what the jobs
 * leave behind. A geometry comes either from the process-wide device records, which ShrinkDevice
 * and BuiltInDevice overwrite, or from a shipped device file, which leaves those records alone;
 * Config then turns it into a job. After a run, DevicePages or DumpPages gives SkipLayoutMismatch
 * one way to read pages, whether from the simulated device or from a file. Because the records are
 * shared, a geometry taken before one of the overwriting calls no longer matches them afterwards.
 */
#include "e2e/e2e_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "entry/device_definition.h"
#include "tools/nandprog/dump.h"

namespace e2e {

namespace {

struct Definition {
  RirEdurParamsPins params;
  DEVPARMS parms;
  DEVSECTORS sects;
};

// The copy is taken on the first call and never refreshed, so that call has to come before
// anything changes the records.
const Definition& Original() {
  static const Definition d{device::alg_params, device::_parms, device::_sects};
  return d;
}

}  // namespace

// Also works when nothing was shrunk before: the first call to Original() then copies the records
// and they are written back unchanged.
nandprog::Geometry BuiltInDevice() {
  device::alg_params = Original().params;
  device::_parms = Original().parms;
  device::_sects = Original().sects;
  return nandprog::DeviceGeometry();
}

nandprog::Geometry LargePageDevice(u32 blocks, u32 pages_per_block, u32 max_bad) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "lp2048x8.device");
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = pages_per_block;
  g.max_bad = max_bad;
  return g;
}

std::vector<nandprog::Param> QmpPartitionParams(const std::vector<std::array<u32, 3>>& parts) {
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < 16; ++i) {
    // Unused slots still get their three parameters, so the list always has 48 entries; entries of
    // `parts` past the sixteenth are ignored.
    const std::array<u32, 3> w = i < parts.size() ? parts[i] : std::array<u32, 3>{~0u, ~0u, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w[0], ""});
    p.push_back({n + "End", w[1], ""});
    p.push_back({n + "Length", w[2], ""});
  }
  return p;
}

nandprog::Geometry ShrinkDevice(u32 blocks, u32 pages_per_block, u32 max_bad) {
  // Called only for its side effect: it saves the records before the lines below overwrite them,
  // which BuiltInDevice relies on.
  Original();
  RirEdurParamsPins& p = device::alg_params;
  p.blocks = blocks;
  p.image_blocks = blocks;
  p.pages_per_block = pages_per_block;
  p.max_bad_blocks = max_bad;
  p.main_size = 2048;
  p.spare_size = 64;
  device::_parms.num_sectors = p.blocks;
  // Sector bounds follow from the new sizes, with `end` inclusive. With the default 8 pages of
  // 2048 + 64, a block is 16896 words: sector 0 is 0 to 16895 and sector 1 starts at 16896.
  const u32 words = p.pages_per_block * (p.main_size + p.spare_size);
  for (u32 i = 0; i < p.blocks; ++i) {
    device::_sects.sector[i].start = i * words;
    device::_sects.sector[i].end = i * words + words - 1;
  }
  return nandprog::DeviceGeometry();
}

nandprog::JobConfig Config(const nandprog::Geometry& g, u32 image_blocks,
                           const std::map<u32, std::set<u32>>& bad) {
  nandprog::JobConfig cfg;
  cfg.geometry = g;
  cfg.params = nandprog::ReadParamFile(nandprog::DefaultParamsFile());
  cfg.image = nandprog::SampleImage(g, image_blocks, 7);
  cfg.bad_blocks = bad;
  return cfg;
}

PageSource DevicePages(const sim::NandDevice& dev) {
  // Holds a reference, so the device, and the job that owns it, must outlive the returned reader.
  return [&dev](u32 block, u32 page) { return dev.page(block, page); };
}

PageSource DumpPages(const std::filesystem::path& file, const nandprog::Geometry& g) {
  std::ifstream in(file, std::ios::binary);
  // The file is read once, and copies of the returned function share the buffer. A file that
  // cannot be opened leaves it empty, so every page then comes back empty.
  auto bytes = std::make_shared<std::vector<u8>>(std::istreambuf_iterator<char>(in),
                                                 std::istreambuf_iterator<char>());
  return [bytes, g](u32 block, u32 page) {
    const std::size_t at = (std::size_t{block} * g.pages_per_block + page) * g.page_bytes();
    if (at + g.page_bytes() > bytes->size()) return std::vector<u8>{};
    return std::vector<u8>(bytes->begin() + static_cast<std::ptrdiff_t>(at),
                           bytes->begin() + static_cast<std::ptrdiff_t>(at + g.page_bytes()));
  };
}

u32 SkipBlocks(const nandprog::Geometry& g) {
  // With ShrinkDevice's defaults this is min(96, 96 - 16) = 80, however many bad blocks a socket
  // really has.
  return std::min(g.image_blocks, g.blocks - g.max_bad);
}

// Walks the whole device, bad and unused blocks included, building each expected page and
// comparing it. With block 1 bad, device block 17 is image block 16; at 8 pages a block and 131
// pages landed, its page 2 (index 130) must hold image data and its page 3 (index 131) must be
// erased.
std::string SkipLayoutMismatch(const nandprog::Geometry& g, const std::set<u32>& bad,
                               const std::vector<u8>& image, const PageSource& pages,
                               u64 pages_landed) {
  const u32 pb = g.page_bytes();
  std::vector<u8> expected(pb);
  auto differs = [&](u32 block, u32 page, const std::string& what) -> std::string {
    const std::vector<u8> got = pages(block, page);
    // Checked before any byte is compared, since DumpPages returns an empty page past the end of
    // its file.
    if (got.size() != pb) return "block " + std::to_string(block) + " is missing";
    for (u32 i = 0; i < pb; ++i) {
      if (got[i] != expected[i]) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "device block %u page %u (%s) byte %u: 0x%02X, expected 0x%02X", block, page,
                      what.c_str(), i, got[i], expected[i]);
        return buf;
      }
    }
    return "";
  };
  u32 image_block = 0;
  for (u32 b = 0; b < g.blocks; ++b) {
    for (u32 p = 0; p < g.pages_per_block; ++p) {
      std::string what;
      // The buffer is reused for every page, so it goes back to the erased state first; the
      // branches below fill in only what differs from that.
      std::memset(expected.data(), 0xFF, pb);
      if (bad.count(b)) {
        what = "factory bad";
        for (u32 mp : g.mark_pages)
          if (mp == p)
            std::memset(&expected[g.main_bytes() + g.mark_offset * g.word_bytes()], 0x00,
                        g.word_bytes());
      } else if (image_block < SkipBlocks(g)) {
        what = "image block " + std::to_string(image_block);
        const u64 index = u64{image_block} * g.pages_per_block + p;
        const u64 at = index * pb;
        // Pages past the image's end stay 0xFF. The test looks at the page's first byte but the
        // copy takes a full page, so the image must be a whole number of pages.
        if (index < pages_landed && at < image.size())
          std::memcpy(expected.data(), &image[static_cast<std::size_t>(at)], pb);
      } else {
        what = "good block past the image";
      }
      if (auto d = differs(b, p, what); !d.empty()) return d;
    }
    // A bad block uses up no image number, which shifts all later image blocks up by one device
    // block.
    if (!bad.count(b)) ++image_block;
  }
  return "";
}

std::string CliRun::Row(u32 socket) const {
  char head[16];
  // Matches the table's right-aligned socket column: socket 3 gives five spaces, the digit and two
  // spaces. Lines before the table's heading are not considered.
  std::snprintf(head, sizeof head, "%6u  ", socket);
  std::istringstream lines(out);
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (line.rfind("Socket  Result", 0) == 0)
      in_table = true;
    else if (in_table && line.rfind(head, 0) == 0)
      return line;
  }
  return "";
}

CliRun Cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CliRun r;
  r.status = nandprog::RunCli(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

TempDir::TempDir(const std::string& name)
    : path(std::filesystem::path(::testing::TempDir()) /
           (name + "_" + std::to_string(::getpid()))) {
  // Clears what an earlier process with the same name and process ID may have left.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, as an exception leaving a destructor
  // would end the test process.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns.
void WriteFile(const std::filesystem::path& path, const std::vector<u8>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void ClearFactoryMarks(const std::filesystem::path& dir, const nandprog::Geometry& g,
                       const std::map<u32, std::set<u32>>& bad) {
  for (const auto& [s, blocks] : bad) {
    // Opening for both reading and writing keeps the dump's contents; a stream opened for output
    // alone would truncate it.
    std::fstream f(nandprog::DumpFile(dir, s), std::ios::in | std::ios::out | std::ios::binary);
    for (u32 b : blocks)
      for (u32 p : g.mark_pages) {
        f.seekp(static_cast<std::streamoff>((u64{b} * g.pages_per_block + p) * g.page_bytes() +
                                            g.main_bytes() + g.mark_offset));
        f.put(static_cast<char>(0xFF));
      }
  }
}

void ExpectVerifyFromTables(const nandprog::JobConfig& cfg,
                            const std::map<u32, std::set<u32>>& bad) {
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_TRUE(AnyLineContains(r.console, "BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE"));
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    // Shows that the loaded devices carry no factory marks, so the blocks in the log line below
    // cannot have come from them.
    EXPECT_TRUE(job.factory_bad(s).empty());
    EXPECT_FALSE(r.sockets[s - 1].failed);
    EXPECT_GT(r.sockets[s - 1].pages_verified, 0u);
    // A socket without an entry in `bad` is expected to report zero bad blocks.
    const auto it = bad.find(s);
    const std::set<u32> blocks = it == bad.end() ? std::set<u32>{} : it->second;
    char count[16];
    // The count is padded to two places and the set lists blocks in ascending order: socket 2 with
    // blocks 5 and 40 gives "Skt2 bad blocks= < 2> 5, 40,". The count also keeps a longer list
    // from matching as a prefix.
    std::snprintf(count, sizeof count, "%2u", static_cast<unsigned>(blocks.size()));
    std::string line = "Skt" + std::to_string(s) + " bad blocks= <" + count + ">";
    for (u32 b : blocks) line += " " + std::to_string(b) + ",";
    EXPECT_TRUE(AnyLineContains(r.log, line)) << line;
  }
}

bool AnyLineContains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace e2e
