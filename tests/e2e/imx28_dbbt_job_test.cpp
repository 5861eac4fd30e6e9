// A whole job through "Generic MPF NFC IMX28 BBT" with DBBT creation and a chip-ID page: four
// sockets with different bad blocks, the FCB verified, each socket's checksummed DBBT page and
// its list page at pages 0 and 4 of the DBBT blocks checked byte for byte against the format
// (checksum by summing, parity from the textbook BCH code), the chip-ID page likewise, and every
// device against the scheme's whole layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "bbm/schemes/imx_pages.h"
#include "e2e/e2e_support.h"
#include "e2e/imx_job_parts.h"
#include "e2e/layout_check.h"

namespace {

using imxpages::Bytes;

// 96 blocks of 8 pages: partition 1 the boot blocks (FCB 0..3, DBBT 4..7) and firmware,
// partition 2 in place with the DBBT pages, partition 3 skipping.
const std::vector<e2e::ImxPart> kParts = {{0, 15, 16}, {16, 31, 16}, {32, 95, 40}};
constexpr u32 kImageBlocks = 72;
constexpr u32 kChipBlock = 90;
// Per host socket: none; a DBBT block and one in partition 3; an FCB block and two in
// partition 2; a DBBT block and two in partition 3.
const std::map<u32, std::set<u32>> kBad = {
    {1, {}}, {2, {5, 40}}, {3, {2, 20, 21}}, {4, {7, 60, 61}}};

std::string Signature() {
  std::string sig;
  for (u32 i = 0; i < 32; ++i) sig.push_back(static_cast<char>(0xC0 + i));
  return sig;
}

TEST(Imx28DbbtJob, DbbtListAndChipIdPagesOfFourSockets) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::SchemeJob(281, g, kImageBlocks, kBad,
                                           {{"iMX DBBT Create?", 1, ""},
                                            {"ChipID-Programming", 1, ""},
                                            {"ChipID-Sector", kChipBlock, ""}});
  e2e::AddImxParts(cfg, kParts, false);
  const u32 pb = g.page_bytes();
  Bytes fcb(cfg.image.begin(), cfg.image.begin() + pb);
  imxpages::MakeFcb(fcb);
  std::copy(fcb.begin(), fcb.end(), cfg.image.begin());
  std::memcpy(&cfg.image[4 * g.pages_per_block * pb + 14], "DBBT", 4);
  cfg.before_load = [](sim::Board&, host::SimHost& host) {
    host.set_param_text("SIGNATURE", Signature());
  };
  const Bytes image = cfg.image;
  const auto image_page = [&](u32 b, u32 p) {
    const std::size_t at = (std::size_t{b} * g.pages_per_block + p) * pb;
    if (at >= image.size()) return Bytes(pb, 0xFF);
    return Bytes(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + pb));
  };
  std::array<u8, 32> sig;
  const std::string text = Signature();
  std::copy(text.begin(), text.end(), sig.begin());

  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_TRUE(e2e::AnyLineContains(r.log, "ECC-SED: recalculated & Verified with image."));
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::vector<u32> listed(kBad.at(s).begin(), kBad.at(s).end());
    const Bytes dbbt = imxpages::Dbbt6(image_page(4, 0), static_cast<u32>(listed.size()), false);
    const Bytes list = imxpages::List6(pb, 2048, listed, false);
    EXPECT_EQ(load_le32(&dbbt[22]), listed.size());
    for (u32 b = 4; b < 8; ++b) {
      if (kBad.at(s).count(b)) {
        EXPECT_TRUE(dev.page_is_erased(b, 0) || dev.page(b, 0) != dbbt) << "block " << b;
        continue;
      }
      EXPECT_EQ(dev.page(b, 0), dbbt) << "block " << b;
      EXPECT_EQ(dev.page(b, 4), list) << "block " << b;
    }
    EXPECT_EQ(dev.page(0, 0), image_page(0, 0));
  }
  // Host socket 1 has no bad block: the chip-ID block is where the image has it.
  EXPECT_EQ(job.board().dut(nandprog::Dut(1)).page(kChipBlock, 0),
            imxpages::ChipId(image_page(kChipBlock, 0), sig, false));
  // Every page of every device is what the scheme lays out, and nothing else.
  // No page goes into a bad block, the boot partitions' included.
  e2e::ExpectJobLayout(
      cfg, [](bbmtest::SchemeHarness& h) { h.host().set_param_text("SIGNATURE", Signature()); });
}

}  // namespace
