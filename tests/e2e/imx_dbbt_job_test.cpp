// Whole jobs through the i.MX6 DBBT scheme: four sockets with different bad blocks, the FCB
// verified, each socket's DBBT and list pages and its chip-ID page checked byte for byte against
// the format (parity from the textbook BCH code), the devices against the scheme's whole
// layout; then a second job on the same devices takes the bad blocks from the tables. And a job
// through the sixteen-partition skip scheme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "bbm/schemes/imx_pages.h"
#include "e2e/e2e_support.h"
#include "e2e/imx_job_parts.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using imxpages::Bytes;

using Part = e2e::ImxPart;

// 96 blocks of 8 pages of 2048 + 64 bytes: partition 1 the boot blocks (FCB 0..3, DBBT 4..7)
// and firmware, partition 2 one to one with DBBT pages, partition 3 skipping.
const std::vector<Part> kParts = {{0, 15, 16}, {16, 31, 16}, {32, 95, 40}};
constexpr u32 kImageBlocks = 72;  // the data of partition 3 ends at block 71
constexpr u32 kChipBlock = 90;    // behind the image

// Per host socket: none; a DBBT block and one in partition 3; an FCB block and two adjacent in
// partition 3; a DBBT block, and one in partition 3 below the chip-ID block and its last block.
const std::map<u32, std::set<u32>> kBad = {
    {1, {}}, {2, {5, 40}}, {3, {2, 33, 34}}, {4, {7, 60, 95}}};

std::array<u8, 32> Signature() {
  std::array<u8, 32> sig;
  for (u32 i = 0; i < 32; ++i) sig[i] = static_cast<u8>(0xC0 + i);
  return sig;
}

nandprog::JobConfig ImxJob(const nandprog::Geometry& g) {
  nandprog::JobConfig cfg = e2e::SchemeJob(0x145, g, kImageBlocks, kBad,
                                           {{"iMX DBBT Create?", 1, ""},
                                            {"ChipID-Programming", 1, ""},
                                            {"ChipID-Sector", kChipBlock, ""},
                                            {"bad block detection", 2, ""}});
  e2e::AddImxParts(cfg, kParts, true);
  // Block 0 page 0 a valid FCB page, block 4 page 0 the image's DBBT page.
  const u32 pb = g.page_bytes();
  Bytes fcb(cfg.image.begin(), cfg.image.begin() + pb);
  imxpages::MakeFcb(fcb);
  std::copy(fcb.begin(), fcb.end(), cfg.image.begin());
  std::memcpy(&cfg.image[4 * g.pages_per_block * pb + 14], "DBBT", 4);
  const std::array<u8, 32> sig = Signature();
  cfg.before_load = [sig](sim::Board&, host::SimHost& host) {
    host.set_param_data("SIGNATURE", Bytes(sig.begin(), sig.end()));
  };
  return cfg;
}

// Where socket `bad`'s skipping partition 3 puts logical block l.
u32 Partition3Block(const std::set<u32>& bad, u32 l) {
  u32 phys = kParts[2].start;
  for (u32 k = kParts[2].start; k <= l; ++k) {
    while (bad.count(phys)) ++phys;
    if (k < l) ++phys;
  }
  return phys;
}

TEST(ImxDbbtJob, TablesAndChipIdInFourSocketsThenReadBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const nandprog::JobConfig cfg = ImxJob(g);
  const Bytes image = cfg.image;
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  const u32 pb = g.page_bytes();
  const auto image_page = [&](u32 b, u32 p) {
    const std::size_t at = (std::size_t{b} * g.pages_per_block + p) * pb;
    if (at >= image.size()) return Bytes(pb, 0xFF);
    return Bytes(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + pb));
  };
  EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(), [](const std::string& l) {
    return l.find("ECC-SED: recalculated & Verified with image.") != std::string::npos;
  }));

  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::set<u32>& bad = kBad.at(s);
    const std::vector<u32> listed(bad.begin(), bad.end());
    const Bytes dbbt =
        imxpages::Dbbt28(image_page(4, 0), static_cast<u32>(listed.size()), 2048, false);
    const Bytes list = imxpages::List28(pb, 2048, listed, false);
    for (u32 b = 4; b < 8; ++b) {
      if (bad.count(b)) continue;
      EXPECT_EQ(dev.page(b, 0), dbbt) << "block " << b;
      EXPECT_EQ(dev.page(b, 4), list) << "block " << b;
    }
    EXPECT_EQ(dev.page(0, 0), image_page(0, 0));  // the FCB as it came
    const u32 chip = Partition3Block(bad, kChipBlock);
    EXPECT_EQ(dev.page(chip, 0), imxpages::ChipId(image_page(kChipBlock, 0), Signature(), false))
        << "chip-ID block " << chip;
  }

  // Every page of every device is what the scheme lays out, and nothing else (the harness
  // goes before the next job loads the module).
  {
    std::array<std::set<u32>, 4> factory;
    for (u32 s = 1; s <= 4; ++s) factory[s - 1] = job.factory_bad(s);
    const auto h = e2e::HarnessFor(cfg, factory, [](bbmtest::SchemeHarness& hh) {
      const std::array<u8, 32> sig = Signature();
      hh.host().set_param_data("SIGNATURE", Bytes(sig.begin(), sig.end()));
    });
    const bbmtest::Devices written = h->Program();
    for (u32 s = 1; s <= 4; ++s)
      EXPECT_EQ(e2e::DeviceMismatch(g, factory[s - 1], {}, written[nandprog::Dut(s)],
                                    e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
                "")
          << "socket " << s;
  }

  // The second job starts from these devices: the scan finds the tables and takes each
  // socket's bad blocks from them, and the devices verify as they are.
  e2e::TempDir dir("imx_dbbt_read_back");
  ASSERT_EQ(nandprog::WriteDumps(job, dir.path), "");
  nandprog::JobConfig again = ImxJob(g);
  again.bad_blocks.clear();
  again.load_dir = dir.path;
  again.ops = {nandprog::Op::Verify};
  nandprog::Job second(again);
  const nandprog::JobResult r2 = second.Run();
  ASSERT_EQ(r2.exit_status(), 0) << r2.stop_reason;
  for (u32 s = 1; s <= 4; ++s) {
    const std::string found = "DBBT-Table found in Dut: " + std::to_string(s) + " ";
    EXPECT_TRUE(std::any_of(r2.log.begin(), r2.log.end(),
                            [&](const std::string& l) { return l.rfind(found, 0) == 0; }))
        << "socket " << s;
    EXPECT_EQ(r2.sockets[s - 1].bad_blocks, kBad.at(s).size());
  }
  EXPECT_FALSE(std::any_of(r2.log.begin(), r2.log.end(), [](const std::string& l) {
    return l.find("Fresh and Reprogram") != std::string::npos;
  }));
  EXPECT_TRUE(std::any_of(r2.console.begin(), r2.console.end(), [](const std::string& l) {
    return l.find("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE") != std::string::npos;
  }));
}

// With "iMX DBBT last partition included in DBBT" the tables list only the bad blocks up to
// that partition's End; the power-down scan, which reads the tables back, still finds the bad
// blocks past it that the power-up found, so no socket fails as changed. A second job on the
// same devices takes those from the factory marks and programs none of them.
TEST(ImxDbbtJob, TablesCutAtAPartitionPassTheClosingScanAndTheNextJob) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = ImxJob(g);
  cfg.params.push_back({"iMX DBBT last partition included in DBBT", 1, ""});
  const Bytes image = cfg.image;
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_FALSE(e2e::AnyLineContains(r.log, "Inconsistent Bad Block Info"));
  const u32 pb = g.page_bytes();
  const Bytes dbbt_image(image.begin() + 4 * g.pages_per_block * pb,
                         image.begin() + (4 * g.pages_per_block + 1) * pb);
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    std::vector<u32> listed;
    for (u32 b : kBad.at(s))
      if (b <= kParts[0].end) listed.push_back(b);
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    for (u32 b = 4; b < 8; ++b) {
      if (kBad.at(s).count(b)) continue;
      EXPECT_EQ(dev.page(b, 0),
                imxpages::Dbbt28(dbbt_image, static_cast<u32>(listed.size()), 2048, false));
      EXPECT_EQ(dev.page(b, 4), imxpages::List28(pb, 2048, listed, false));
    }
    EXPECT_EQ(r.sockets[s - 1].bad_blocks, kBad.at(s).size());
  }

  e2e::TempDir dir("imx_dbbt_cut_read_back");
  ASSERT_EQ(nandprog::WriteDumps(job, dir.path), "");
  nandprog::JobConfig again = cfg;
  again.bad_blocks.clear();
  again.load_dir = dir.path;
  nandprog::Job second(again);
  const nandprog::JobResult r2 = second.Run();
  ASSERT_EQ(r2.exit_status(), 0) << r2.stop_reason;
  EXPECT_FALSE(e2e::AnyLineContains(r2.log, "Inconsistent Bad Block Info"));
  for (u32 s = 1; s <= 4; ++s) {
    EXPECT_EQ(r2.sockets[s - 1].bad_blocks, kBad.at(s).size()) << "socket " << s;
    const sim::NandDevice& dev = second.board().dut(nandprog::Dut(s));
    for (u32 b : kBad.at(s))
      EXPECT_TRUE(dev.page_is_erased(b, 2)) << "socket " << s << " block " << b;
  }
}

// The sixteen-partition skip scheme: each partition's data in its window's good blocks of every
// socket, everything outside the data left erased.
TEST(SkipBch8Imx6Job, EachPartitionInItsWindow) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::SchemeJob(
      0x162, g, g.blocks, {{1, {}}, {2, {5, 6, 31}}, {3, {40, 41, 42, 43}}, {4, {1, 70, 95}}});
  e2e::AddImxParts(cfg, {{2, 30, 24}, {34, 60, 20}, {64, 95, 28}}, false);
  e2e::ExpectJobLayout(cfg);
}

}  // namespace
