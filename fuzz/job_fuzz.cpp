#include "fuzz/job_fuzz.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <set>

#include "alg/rir_edur.h"
#include "e2e/e2e_support.h"
#include "e2e/layout_check.h"
#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/input_layout.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"
#include "platform/sim/nand_device.h"
#include "support/bbm/scheme_harness.h"
#include "tools/nandprog/cli.h"
#include "tools/nandprog/job.h"

namespace fuzz {

using nandprog::Geometry;

u32 JobImageBlocksCap(const Geometry& g) {
  return static_cast<u32>(std::max<u64>(1, kJobImageBudget / g.block_bytes()));
}

Geometry ReadJobDevice(ByteReader& in) {
  const DeviceFormat f = kJobDevices[in.U8() % std::size(kJobDevices)];
  Geometry g;
  g.name = "FUZZ";
  g.bus_width = f.bus_width;
  g.main_words = f.main_bytes / g.word_bytes();
  g.spare_words = f.spare_bytes / g.word_bytes();
  g.address_style = f.address_style;
  g.mark_offset = f.mark_offset;
  g.manufacturer_id = 0x98;
  g.device_id = g.bus_width == 16 ? 0xC1 : 0x76;
  g.pages_per_block = kJobPagesPerBlock[in.U8() % 4];
  g.blocks = kJobMinBlocks + in.U8() % kJobBlockChoices;
  g.image_blocks = std::min(1 + in.U8() % g.blocks, JobImageBlocksCap(g));
  g.max_bad = in.U8() % (g.blocks / 2 + 1);
  return g;
}

namespace {

constexpr u32 kHostMemoryLimit = 64u << 20;

enum Reached { kInputs, kRan, kCompleted, kPassedSockets, kChecked };
IdTable& Stats() {
  static auto* stats =
      new IdTable({"inputs", "ran", "completed", "passed", "checked"});  // see the .h
  return *stats;
}

void Reach(JobOutcome& out, Reached stage) {
  Stats().Count(out.id, stage);
  out.reached = stage;
}

const std::vector<nandprog::Param>& JobParams() {
  static const auto* params =
      new std::vector<nandprog::Param>(nandprog::ReadParamFile(nandprog::DefaultParamsFile()));
  return *params;
}

// program:S:BLOCK:PAGE and the other forms of --fault, through nandprog's own parser.
void ReadFaults(ByteReader& in, nandprog::JobConfig& cfg) {
  const u32 n = in.U8() % 4;
  for (u32 i = 0; i < n; ++i) {
    const u8 kind = in.U8();
    const u32 socket = cfg.sockets[in.U8() % cfg.sockets.size()];
    const u32 block = in.U8() % cfg.geometry.blocks;
    const u32 page = in.U8() % cfg.geometry.pages_per_block;
    const u32 value = in.U8();
    const std::string s = std::to_string(socket);
    const std::string text =
        kind % 6 == 0   ? "program:" + s + ":" + std::to_string(block) + ":" + std::to_string(page)
        : kind % 6 == 1 ? "erase:" + s + ":" + std::to_string(block)
        : kind % 6 == 2 ? "flip:" + s + ":" + std::to_string(block) + ":" + std::to_string(page) +
                              ":" + std::to_string(1 + value % 8)
        : kind % 6 == 3 ? "busy:" + s
        : kind % 6 == 4 ? "id:" + s + ":" + std::to_string(value)
                        : "empty:" + s;
    try {
      cfg.faults.push_back(nandprog::ParseFault(text, cfg.geometry));
    } catch (const nandprog::UsageError&) {
    }
  }
}

// What the job's program step must have left in each device, by the scheme harness: the same
// device, parameters (the job's and every answer the module was given), image, sockets and
// factory bad blocks. Empty, or the first difference of a socket that passed.
std::string CheckDevices(const nandprog::JobConfig& cfg, nandprog::Job& job,
                         const nandprog::JobResult& r, const ParamAnswers& answers, u32 id,
                         bool& checked) {
  const Geometry& g = cfg.geometry;
  // A number the module reads: the job's parameters come first (a later name wins), then the
  // input's answers.
  auto setting = [&](const std::string& name) -> std::optional<u32> {
    for (auto p = cfg.params.rbegin(); p != cfg.params.rend(); ++p)
      if (p->name == name) return p->number;
    const auto it = answers.given().find(name);
    return it != answers.given().end() ? it->second.number : std::nullopt;
  };
  u32 max_bad = g.max_bad;  // as the module's Initialize settles it
  if (const auto max = setting("BB: max allowed"); max && *max < g.blocks) max_bad = *max;
  bbmtest::SchemeHarness h(e2e::HarnessGeometry(g, max_bad));
  ApplyAllowances(h, id);
  host::SimHost& host = h.host();
  std::vector<nandprog::Param> params = nandprog::DeviceParams(g);
  params.insert(params.end(), cfg.params.begin(), cfg.params.end());
  for (const nandprog::Param& p : params) {
    if (p.number)
      host.set_param(p.name, *p.number);
    else
      host.set_param_text(p.name, p.text);
  }
  for (const auto& [name, given] : answers.given()) {
    if (given.number) host.set_param(name, *given.number);
    if (given.text) host.set_param_text(name, *given.text);
  }
  host.job_op = 10;  // as the job answers JobOpGet when it programs and verifies
  host.socket_fail_answer = cfg.socket_fail_answer;
  host.fail_alloc_at_least(kHostMemoryLimit);
  // A socket that failed its power-up before the scan (stuck busy at the reset, a wrong or no
  // ID) leaves the module's active sockets there: the scan never reads it, so its factory-bad
  // blocks are on no list and withhold nothing from the sockets that go on.
  std::vector<u32> scanned;
  for (u32 s : cfg.sockets) {
    const std::optional<nandprog::SocketFailure>& f = r.sockets[s - 1].first_failure;
    const bool before_scan =
        f && f->step == "power-up" &&
        (f->op == AlgorithmTypes::DEV_OP_ID_CHECK ||
         (f->op == AlgorithmTypes::DEV_OP_MISC && !(f->address == 0 && f->data == 1)));
    if (!before_scan) scanned.push_back(s);
  }
  u32 in_use = 0;
  for (u32 s : scanned) in_use |= 1u << nandprog::Dut(s);
  h.SetActiveSockets(in_use);
  h.SetImage(cfg.image);
  bbmtest::SocketLists bad;
  std::array<std::set<u32>, 4> unseen;  // factory-bad blocks the scan takes for good, per DUT
  bbmtest::Devices written;
  bbmtest::SocketLists map;  // each socket's device block for each image block
  e2e::FactoryScan scan;     // how the module's scan reads the factory marks
  scan.pages = sim::nand_mark_pages(setting("SFSPCFY: reserved4").value_or(0), g.pages_per_block);
  scan.fill00 = setting("Fill00 to Initial BB").value_or(0) != 0;
  scan.zero_is_bad = (setting("SFSPCFY: reserved4").value_or(0) & rir_opt::kW4ZeroMarkIsBad) != 0;
  try {
    h.Create(id);
    // A scheme's special mark list decides what the scan finds; with a flag value for it
    // ("Bad Block Flag Type") the scan compares with that value, which the model does not
    // follow: no compare then.
    const auto flag = answers.given().find("Bad Block Flag Type");
    const std::optional<std::vector<u16>> codes = h.SpecialMarks();
    if (codes && flag != answers.given().end() && flag->second.number.value_or(0)) return {};
    // A list that, compared with 0, finds an erased page bad (one that compares no word) makes
    // every block bad, good ones too: not followed.
    if (codes && scan.zero_is_bad &&
        h.SpecialMarkFindsBad(*codes, std::vector<u8>(g.page_bytes(), 0xFF), true))
      return {};
    // With "bad block detection" and a scheme's own scan style the factory scan, and so its
    // zero fill, runs only when the scheme's scan finds no table: not followed either.
    const int style = h.scheme().BB_QueryStyle();
    if (scan.fill00 && setting("bad block detection").value_or(0) &&
        (style == BadBlockMgr::BBMARK_TABLE || style == BadBlockMgr::BBMARK_PAGECHECK))
      return {};
    // The scan reads the mark where the scheme put it before its Initialize, as the algorithm
    // asks then.
    if (const u32 offset = h.MarkOffsetBeforeInitialize() & 0xFF) scan.column = offset;
    for (u32 s : scanned) {
      const std::set<u32>& f = job.factory_bad(s);
      const std::set<u32> seen = e2e::MarksTheScanSees(h, g, f, scan);
      const int dut = nandprog::Dut(s);
      bad[dut].assign(seen.begin(), seen.end());
      std::set_difference(f.begin(), f.end(), seen.begin(), seen.end(),
                          std::inserter(unseen[dut], unseen[dut].end()));
    }
    // The devices as the scan meets them: the factory marks on the mark pages. A scheme's own
    // scan style (with "bad block detection") reads them itself; when it gives the bad blocks,
    // those are what the job found, and the other factory-bad blocks were taken for good.
    bbmtest::Devices held;
    for (u32 s : cfg.sockets)
      for (u32 b : job.factory_bad(s))
        for (u32 p : g.mark_pages) held[nandprog::Dut(s)][{b, p}] = e2e::FactoryMarkPage(g);
    if (h.PowerUp(held, bad)) return {};  // the model's power-up stops: nothing to compare
    if (setting("bad block detection").value_or(0) &&
        (style == BadBlockMgr::BBMARK_TABLE || style == BadBlockMgr::BBMARK_PAGECHECK))
      if (const std::optional<bbmtest::SocketLists> found = h.BadBlockInfo())
        for (u32 s : cfg.sockets) {
          const int dut = nandprog::Dut(s);
          unseen[dut].clear();
          for (u32 b : job.factory_bad(s))
            if (std::find((*found)[dut].begin(), (*found)[dut].end(), b) == (*found)[dut].end())
              unseen[dut].insert(b);
        }
    // A page or block whose every program or erase the device refuses (an injected fault): the
    // writes into bad blocks check no status and leave it as it was.
    for (const nandprog::Fault& f : cfg.faults) {
      const int dut = nandprog::Dut(f.socket);
      if (f.kind == nandprog::Fault::Kind::Program)
        h.refused_programs[dut].insert({f.block, f.page});
      if (f.kind == nandprog::Fault::Kind::Erase) h.refused_erases[dut].insert(f.block);
    }
    written = h.Program();
    // The host hands over its image blocks only: what the scheme lays out past them (a table
    // block after the image, say) is never asked for, so it is not looked for either.
    // A block past the image that the scheme translates onto an image block's place (a map
    // that gives 0 for a block it skips, say) leaves that image block's pages as they are.
    map = h.Translation();
    for (u32 s = 0; s < 4; ++s) {
      const auto image_end = map[s].begin() + std::min<std::size_t>(g.image_blocks, map[s].size());
      const std::set<u32> image(map[s].begin(), image_end);
      for (u32 b = g.image_blocks; b < map[s].size(); ++b)
        if (!image.count(map[s][b]))
          std::erase_if(written[s],
                        [&](const auto& page) { return page.first.first == map[s][b]; });
    }
    h.Destroy();
  } catch (const host::HostError&) {
    return {};  // the scheme raises where the job did not: no model to compare with
  }
  checked = true;
  // The erase through the scheme erases every block the scheme maps, bad or not (a scheme that
  // programs a bad block on purpose, block 0 say, has it erased first). The erase over the whole
  // device passes over the bad blocks the scan found, unless the handling type is 0: then it
  // erases every one. The factory marks of the erased blocks are gone before the program.
  const bool erases_bad = setting("Bad block handling type").value_or(1) == 0;
  for (u32 s : cfg.sockets) {
    const nandprog::SocketResult& sr = r.sockets[s - 1];
    if (!sr.used || sr.failed) continue;
    const int dut = nandprog::Dut(s);
    std::set<u32> erased = h.ErasedBadBlocks()[dut];
    for (u32 b : job.factory_bad(s))
      if (job.erase_by_scheme() ? std::find(map[dut].begin(), map[dut].end(), b) != map[dut].end()
                                : erases_bad)
        erased.insert(b);
    const std::string diff = e2e::DeviceMismatch(
        g, job.factory_bad(s), erased, written[dut], e2e::DevicePages(job.board().dut(dut)),
        unseen[dut], scan.fill00 ? scan.pages : std::vector<u32>{});
    if (!diff.empty())
      return "socket " + std::to_string(s) + " passed, but its " + diff + " (scheme ID " +
             std::to_string(id) + ")";
  }
  return {};
}

}  // namespace

JobOutcome RunJob(const u8* data, std::size_t size, std::optional<u32> pinned_id) {
  JobOutcome out;
  ByteReader in(data, size);
  out.id = PickScheme(in.U16(), pinned_id);
  Stats().Count(out.id, kInputs);

  nandprog::JobConfig cfg;
  cfg.geometry = ReadJobDevice(in);
  // The factory marks lie where the scheme's product looks for them: a scheme that moves the
  // mark (its mark offset) runs on devices marked there.
  if (const bbmtest::ExpectedScheme* row = bbmtest::FindExpectedScheme(out.id))
    if (row->mark_offset && row->mark_offset < cfg.geometry.spare_words)
      cfg.geometry.mark_offset = row->mark_offset;
  const Geometry& g = cfg.geometry;
  cfg.sockets.clear();
  const u8 sockets = in.U8() & 0xF;
  for (u32 s = 1; s <= 4; ++s)
    if (!sockets || ((sockets >> (s - 1)) & 1u)) cfg.sockets.push_back(s);
  cfg.socket_fail_answer = in.Bit();
  for (u32 s : cfg.sockets) {
    const u32 n = in.U8() % 9;
    for (u32 i = 0; i < n; ++i) cfg.bad_blocks[s].insert(in.U8() % g.blocks);
  }
  ReadFaults(in, cfg);
  cfg.params = JobParams();
  if (in.Bit())  // left to the input's answers
    std::erase_if(cfg.params,
                  [](const nandprog::Param& p) { return p.name == "Check BB Marker In DataFile"; });
  cfg.params.push_back({"Bad block handling type", out.id, ""});
  ParamAnswers answers(in, ParamEdges{g.blocks, g.image_blocks, g.pages_per_block, g.main_bytes(),
                                      g.spare_words * g.word_bytes(), g.max_bad});
  // The power-up compares every word of each mark page through the controller's registers; a
  // scheme whose mark pages a block are a setting is held to the scan the job's budget allows.
  const u64 per_mark_page = u64{g.blocks} * (g.main_words + g.spare_words);
  answers.Cap(kJobMarkPagesParam,
              static_cast<u32>(std::max<u64>(kJobMarkPagesLeast, kJobScanBudget / per_mark_page)));
  ImageChoice image = ReadImage(in, g.page_bytes(), g.block_bytes(), g.image_area_bytes(), false);
  image.bytes.resize(static_cast<std::size_t>(image.reported));
  cfg.image = std::move(image.bytes);
  cfg.window_blocks = 1 + in.U8() % 16;
  cfg.stream = in.Bit();
  cfg.ops = {nandprog::Op::Id, nandprog::Op::Erase};
  if (in.Bit()) cfg.ops.push_back(nandprog::Op::Blank);
  cfg.ops.insert(cfg.ops.end(), {nandprog::Op::Program, nandprog::Op::Verify, nandprog::Op::Read});
  cfg.fpga_version = kJobFpgas[in.U8() % std::size(kJobFpgas)];
  cfg.before_load = [&answers](sim::Board&, host::SimHost& host) {
    host.value_source = [&answers](const std::string& name) { return answers.Value(name); };
    host.text_source = [&answers](const std::string& name) { return answers.Text(name); };
    host.fail_alloc_at_least(kHostMemoryLimit);
  };

  if (Verbose()) {
    std::fprintf(stderr,
                 "fuzz_job: scheme ID %u on %u blocks (%u for the image, %u bad allowed) of %u "
                 "pages of %u + %u words, x%u; image %zu bytes, windows of %u blocks%s%s\n",
                 out.id, g.blocks, g.image_blocks, g.max_bad, g.pages_per_block, g.main_words,
                 g.spare_words, g.bus_width, cfg.image.size(), cfg.window_blocks,
                 cfg.stream ? ", streamed" : "", cfg.ops.size() > 5 ? ", blank check" : "");
    for (u32 s : cfg.sockets) {
      std::string bad;
      for (u32 b : cfg.bad_blocks[s]) bad += " " + std::to_string(b);
      std::fprintf(stderr, "  socket %u bad:%s\n", s, bad.c_str());
    }
    for (const nandprog::Fault& f : cfg.faults)
      std::fprintf(stderr, "  fault %s\n", f.text.c_str());
    std::fprintf(stderr, "  SocketFail answer: %s\n", cfg.socket_fail_answer ? "go on" : "stop");
  }
  try {
    nandprog::ValidateConfig(cfg);
  } catch (const nandprog::UsageError&) {
    out.exit_status = nandprog::kExitUsage;
    out.asked = answers.asked();
    return out;
  }
  Reach(out, kRan);
  {
    FailureTrap trap;
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    out.exit_status = r.exit_status();
    out.stop_reason = r.stop_reason;
    for (const nandprog::OpResult& step : r.steps)
      if (step.exception && out.finding.empty())
        out.finding = step.name + ": exception other than the host's error: " + *step.exception;
    if (out.finding.empty() && job.host().outstanding_allocations() != 0)
      out.finding = "host memory still held after the unload: " +
                    std::to_string(job.host().outstanding_allocations()) + " blocks";
    if (out.finding.empty() && LM_Phapi::AlignedBufInUse() != 0)
      out.finding = "aligned pool elements still held after the unload";
    if (out.finding.empty() && out.exit_status != nandprog::kExitStopped) {
      Reach(out, kCompleted);
      bool passed = false;
      for (u32 s : cfg.sockets) passed = passed || !r.sockets[s - 1].failed;
      if (passed) {
        Reach(out, kPassedSockets);
        bool checked = false;
        try {
          out.finding = CheckDevices(cfg, job, r, answers, out.id, checked);
        } catch (const std::exception& e) {
          out.finding = trap.First();
          if (out.finding.empty()) out.finding = e.what();
          if (out.finding.find(kAlgorithmRaises) != std::string::npos) out.finding.clear();
        }
        if (checked) Reach(out, kChecked);
      }
    }
    if (Verbose())
      for (u32 s : cfg.sockets)
        if (const auto& f = r.sockets[s - 1].first_failure)
          std::fprintf(stderr, "  socket %u failed in %s: %s\n", s, f->step.c_str(),
                       nandprog::DescribeFailure(*f).c_str());
    if (Verbose())
      std::fprintf(stderr, "fuzz_job: scheme ID %u, exit status %d%s%s%s\n", out.id,
                   out.exit_status, r.stop_reason.empty() ? "" : ": ", r.stop_reason.c_str(),
                   out.reached == kChecked ? " (devices checked)" : "");
  }
  out.asked = answers.asked();
  LM_Phapi::ResetModuleState();
  // The debug console keeps every line of a process: cleared, so that one run holds no more
  // memory after it than before (else libFuzzer reruns every input to look for a leak).
  ose::console_clear();
  return out;
}

void PrintJobTable(std::FILE* out) { Stats().Print(out, "fuzz_job"); }

}  // namespace fuzz
