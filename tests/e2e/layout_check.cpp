/*
 * Works out what a finished job should have left in each simulated device and compares every byte
 * with it. The job's configuration is replayed on a scheme harness, which is given bad-block lists
 * and returns the pages it writes; those are laid over the device's factory state to give the
 * expected bytes. One entry point runs the job itself, the other takes a job that has already run.
 * Lists held per socket are indexed by socket number less one, the harness's own results by
 * Dut(s).
 */
#include "e2e/layout_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

namespace e2e {

nandprog::JobConfig SchemeJob(u32 id, const nandprog::Geometry& g, u32 image_blocks,
                              const std::map<u32, std::set<u32>>& bad,
                              const std::vector<nandprog::Param>& params) {
  nandprog::JobConfig cfg = Config(g, image_blocks, bad);
  cfg.params.push_back({"Bad block handling type", id, ""});
  cfg.params.insert(cfg.params.end(), params.begin(), params.end());
  return cfg;
}

bbmtest::Geometry HarnessGeometry(const nandprog::Geometry& g, u32 max_bad) {
  return bbmtest::Geometry{
      .dev_blocks = g.blocks,
      .img_blocks = g.image_blocks,
      .pages_per_block = g.pages_per_block,
      .max_bad = max_bad,
      .main_words = g.main_words,
      .spare_words = g.spare_words,
      .bus_width = static_cast<u8>(g.bus_width),
  };
}

// Parameters, sockets and image are set first, then `setup` can add to or replace them before the
// scheme is created. The scan comes last, so the harness returned is ready for Program.
std::unique_ptr<bbmtest::SchemeHarness> HarnessFor(
    const nandprog::JobConfig& cfg, const std::array<std::set<u32>, 4>& bad,
    const std::function<void(bbmtest::SchemeHarness&)>& setup) {
  const nandprog::Geometry& g = cfg.geometry;
  // The module's bad-block allowance, as its Initialize settles it.
  u32 max_bad = g.max_bad;
  u32 id = 0;
  for (const nandprog::Param& p : cfg.params) {
    // An allowance of g.blocks or more is ignored: with 2048 blocks, 2047 is taken while 2048
    // leaves g.max_bad in force.
    if (p.name == "BB: max allowed" && p.number && *p.number < g.blocks) max_bad = *p.number;
    if (p.name == "Bad block handling type" && p.number) id = *p.number;
  }
  auto h = std::make_unique<bbmtest::SchemeHarness>(HarnessGeometry(g, max_bad));
  for (const nandprog::Param& p : cfg.params) {
    if (p.number)
      h->host().set_param(p.name, *p.number);
    else
      h->host().set_param_text(p.name, p.text);
  }
  u32 in_use = 0;
  for (u32 s : cfg.sockets) in_use |= 1u << nandprog::Dut(s);
  h->SetActiveSockets(in_use);
  h->SetImage(cfg.image);
  if (setup) setup(*h);
  h->Create(id);
  bbmtest::SocketLists lists;
  for (u32 s = 1; s <= 4; ++s) lists[nandprog::Dut(s)].assign(bad[s - 1].begin(), bad[s - 1].end());
  // Scan returns true on failure. The expectation is not fatal, so the caller still gets a
  // harness.
  EXPECT_FALSE(h->Scan(lists)) << "the harness's power-up failed";
  return h;
}

// The mark offset counts words, not bytes: with 2048 main bytes, two-byte words and offset 5,
// bytes 2058 and 2059 are zero.
std::vector<u8> FactoryMarkPage(const nandprog::Geometry& g) {
  std::vector<u8> page(g.page_bytes(), 0xFF);
  if (g.mark_whole_spare)
    std::fill(page.begin() + g.main_bytes(), page.end(), u8{0x00});
  else
    std::fill_n(page.begin() + g.main_bytes() + g.mark_offset * g.word_bytes(), g.word_bytes(),
                u8{0x00});
  return page;
}

// The answer is all or nothing: since the marks are alike in every factory-bad block, the scan
// finds either the whole set or none of it.
std::set<u32> MarksTheScanSees(bbmtest::SchemeHarness& h, const nandprog::Geometry& g,
                               const std::set<u32>& factory_bad, const FactoryScan& scan) {
  const bool reads_a_mark_page = std::any_of(scan.pages.begin(), scan.pages.end(), [&](u32 p) {
    return std::find(g.mark_pages.begin(), g.mark_pages.end(), p) != g.mark_pages.end();
  });
  if (factory_bad.empty() || !reads_a_mark_page) return {};
  // Every mark page of a factory-bad block holds the same bytes.
  if (const std::optional<std::vector<u16>> codes = h.SpecialMarks())
    return h.SpecialMarkFindsBad(*codes, FactoryMarkPage(g), scan.zero_is_bad) ? factory_bad
                                                                               : std::set<u32>{};
  // The module's own list for x16 pages below 1024 words tests the device's mark word. The
  // mark word is 0 in every bit the scan compares, so comparing with 0 finds the same blocks.
  const bool own_list = g.bus_width == 16 && g.main_words < 1024;
  // Without a column of its own the scan reads the device's mark column. Where the whole spare is
  // marked, any column inside it hits: with 64 spare words, 63 does and 64 does not.
  const u32 column = scan.column.value_or(g.mark_offset);
  if (own_list || column == g.mark_offset || (g.mark_whole_spare && column < g.spare_words))
    return factory_bad;
  return {};
}

// Returns an empty string when the device matches, otherwise a description of the first
// difference. Blocks in `unseen` were taken for good ones, so their mark pages may hold the mark
// or have lost it to an erase; both are accepted.
std::string DeviceMismatch(const nandprog::Geometry& g, const std::set<u32>& factory_bad,
                           const std::set<u32>& erased, const bbmtest::DeviceImage& written,
                           const PageSource& pages, const std::set<u32>& unseen,
                           const std::vector<u32>& zeroed) {
  const u32 pb = g.page_bytes();
  const std::vector<u8> mark = FactoryMarkPage(g);
  const std::vector<u8> blank(pb, 0xFF);
  const std::vector<u8> zeros(pb, 0x00);
  std::vector<u8> want(pb);
  // What page (b, p) holds from `start` (erased, or the mark page) with what was written.
  auto expect = [&](u32 b, u32 p, const std::vector<u8>& start) {
    // Programming only clears bits, so written bytes are ANDed onto the start state: 0xA5 over
    // 0xFF gives 0xA5, over a zero mark byte it stays 0. `want` is shared and overwritten by each
    // call.
    want = start;
    const auto it = written.find({b, p});
    if (it != written.end())
      for (std::size_t i = 0; i < it->second.size() && i < pb; ++i)
        want[i] = static_cast<u8>(want[i] & it->second[i]);
  };
  for (u32 b = 0; b < g.blocks; ++b) {
    const bool marked = factory_bad.count(b) && !erased.count(b);
    const bool maybe_gone = marked && unseen.count(b);
    for (u32 p = 0; p < g.pages_per_block; ++p) {
      const bool mark_page =
          marked && std::find(g.mark_pages.begin(), g.mark_pages.end(), p) != g.mark_pages.end();
      // Zero filling is expected only in blocks the scan recognised as bad, and it takes
      // precedence over the mark page.
      const bool zero_page =
          marked && !maybe_gone && std::find(zeroed.begin(), zeroed.end(), p) != zeroed.end();
      const std::vector<u8> got = pages(b, p);
      // The byte search further down relies on both pages having the same length.
      if (got.size() != pb) return "block " + std::to_string(b) + " is missing";
      expect(b, p, zero_page ? zeros : mark_page ? mark : blank);
      if (got == want) continue;
      // Second try, as if the block had been erased. If that fails too, the marked state is
      // restored so that the message reports against it.
      if (mark_page && maybe_gone) {
        expect(b, p, blank);
        if (got == want) continue;
        expect(b, p, mark);
      }
      u32 i = 0;
      while (got[i] == want[i]) ++i;
      char buf[200];
      std::snprintf(buf, sizeof buf,
                    "device block %u page %u (%s) byte %u: 0x%02X, expected 0x%02X", b, p,
                    written.count({b, p}) ? "programmed"
                    : zero_page           ? "factory bad, zero filled"
                    : marked              ? "factory bad"
                                          : "erased",
                    i, got[i], want[i]);
      return buf;
    }
  }
  // The loop above visits only blocks of the device, so a page written past its end would
  // otherwise go unnoticed.
  for (const auto& [where, bytes] : written)
    if (where.first >= g.blocks) return "a page was written beyond the device";
  return "";
}

std::array<std::set<u32>, 4> ExpectScannedLayout(const nandprog::JobConfig& cfg, nandprog::Job& job,
                                                 const FactoryScan& scan) {
  const nandprog::Geometry& g = cfg.geometry;
  std::array<std::set<u32>, 4> seen;
  // All four sockets are worked out, even those not in use, because the harness takes four lists.
  for (u32 s = 1; s <= 4; ++s)
    seen[s - 1] = MarksTheScanSees(*HarnessFor(cfg, {}), g, job.factory_bad(s), scan);
  const auto h = HarnessFor(cfg, seen);
  const bbmtest::Devices written = h->Program();
  for (u32 s : cfg.sockets) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const int dut = nandprog::Dut(s);
    std::set<u32> unseen;
    for (u32 b : job.factory_bad(s))
      if (!seen[s - 1].count(b)) unseen.insert(b);
    EXPECT_EQ(DeviceMismatch(g, job.factory_bad(s), h->ErasedBadBlocks()[dut], written[dut],
                             DevicePages(job.board().dut(dut)), unseen,
                             scan.fill00 ? scan.pages : std::vector<u32>{}),
              "");
  }
  return seen;
}

// A failed job is recorded but does not end the check, so the layout differences are reported as
// well.
nandprog::JobResult ExpectJobLayout(const nandprog::JobConfig& cfg,
                                    const std::function<void(bbmtest::SchemeHarness&)>& setup) {
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  EXPECT_EQ(r.exit_status(), 0) << r.stop_reason;
  std::array<std::set<u32>, 4> bad, seen, unseen;
  for (u32 s = 1; s <= 4; ++s) bad[s - 1] = job.factory_bad(s);
  auto h = HarnessFor(cfg, bad, setup);
  // A scheme's special mark list may pass over the factory marks: the module then took those
  // blocks for good ones, so the layout is the one for the blocks its scan saw.
  bool all_seen = true;
  for (u32 s = 0; s < 4; ++s) {
    seen[s] = MarksTheScanSees(*h, cfg.geometry, bad[s]);
    // Both ranges must be sorted, which std::set guarantees.
    std::set_difference(bad[s].begin(), bad[s].end(), seen[s].begin(), seen[s].end(),
                        std::inserter(unseen[s], unseen[s].end()));
    all_seen = all_seen && unseen[s].empty();
  }
  // The first harness was told of every factory-bad block. If the scan missed blocks 5 and 40,
  // say, the module put data there, so the replay must treat them as good too.
  if (!all_seen) h = HarnessFor(cfg, seen, setup);
  const bbmtest::Devices written = h->Program();
  for (u32 s : cfg.sockets) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const int dut = nandprog::Dut(s);
    // The comparison still gets the full factory list, since the marks were on the device whether
    // or not the scan saw them.
    EXPECT_EQ(DeviceMismatch(cfg.geometry, bad[s - 1], h->ErasedBadBlocks()[dut], written[dut],
                             DevicePages(job.board().dut(dut)), unseen[s - 1]),
              "");
  }
  return r;
}

}  // namespace e2e
