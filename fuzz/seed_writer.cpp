/*
 * Turns a described setup into the input bytes that make fuzz_scheme or fuzz_job run exactly that
 * setup. Each public writer refuses values the target's reader would reduce or cut to something
 * else, then gives Settle one function that writes the input and one that runs it. Settle
 * alternates the two, because the parameter names a run asks decide which answers the next input
 * must hold. Nothing in the input names a field, so the order and widths of the writes must match
 * the target's reads; one byte too many or too few shifts every later field.
 */
#include "fuzz/seed_writer.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "fuzz/input_layout.h"
#include "fuzz/job_fuzz.h"
#include "fuzz/scheme_fuzz.h"

namespace fuzz {

namespace {

// The fields in the order and byte order the targets' ByteReader takes them.
class ByteWriter {
 public:
  // Keeps only the low eight bits. U16 relies on this, and so writes 0x1234 as 0x12 then 0x34;
  // other callers must have checked their range first.
  void U8(u32 v) { bytes.push_back(static_cast<u8>(v)); }
  void U16(u32 v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(u32 v) {
    U16(v >> 16);
    U16(v);
  }
  void Bytes(const std::vector<u8>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  std::vector<u8> bytes;
};

// Being noreturn lets IndexOf end in a refusal without a return value.
[[noreturn]] void Refuse(const std::string& why) { throw SeedError(why); }

// The first entry of a target's table that `match` accepts.
template <class T, std::size_t N, class Match>
u32 IndexOf(const T (&table)[N], Match match, const char* what, const std::string& shown) {
  for (std::size_t i = 0; i < N; ++i)
    if (match(table[i])) return static_cast<u32>(i);
  Refuse(std::string(what) + " " + shown + " is not one the target chooses among");
}

std::string PageShown(const SeedSetup& s) {
  return std::to_string(s.main_bytes) + "+" + std::to_string(s.spare_bytes) + " bytes, x" +
         std::to_string(s.bus_width);
}

// The checks both targets share. They must run before anything is written: the writers compute
// image_blocks - 1, which needs at least one block, and PutAnswer dereferences the parsed number
// without testing it.
void CheckCommon(const SeedSetup& s) {
  // The ID shares one 16-bit field with the kSchemeById flag.
  if (s.id > 0x7FFF) Refuse("scheme ID " + std::to_string(s.id) + " does not fit 15 bits");
  if (s.bus_width != 8 && s.bus_width != 16) Refuse("the bus width must be 8 or 16");
  if (s.image_blocks == 0 || s.image_blocks > s.blocks)
    Refuse("image blocks must be 1 to the device's blocks");
  if (s.max_bad > s.blocks) Refuse("the bad-block allowance exceeds the device's blocks");
  if ((s.sockets & 0xF) == 0 || s.sockets > 0xF) Refuse("sockets: bits 0-3, at least one");
  // PutImage writes the length as a 16-bit field.
  if (s.image.size() > 0xFFFF) Refuse("at most 65535 image bytes are given");
  for (const nandprog::Param& p : s.params) {
    // A text that makes ParseNumber throw leaves this empty, so it gets the same refusal, naming
    // the parameter, as a text that yields no number.
    std::optional<u32> v;
    try {
      v = p.number ? p.number : nandprog::ParseNumber(p.text);
    } catch (const std::exception&) {
    }
    if (!v)
      Refuse("parameter \"" + p.name + "\": the targets answer texts with numbers only, not \"" +
             p.text + "\"");
  }
  for (u32 k = 0; k < 4; ++k)
    for (u32 b : s.bad[k])
      if (b >= s.blocks)
        Refuse("bad block " + std::to_string(b) + " lies beyond the device's " +
               std::to_string(s.blocks) + " blocks");
}

// One answer entry: a tag byte and a 32-bit value (fuzz_support.cpp's ParamAnswers::Number and
// Text): tag 3 answers the value itself, as a number or as its decimal text; tag 0x83 gives
// the text in 0x-hex.
void PutAnswer(ByteWriter& w, const nandprog::Param* p) {
  // A missing answer still takes five bytes like any other, so the entries after it stay at their
  // places.
  if (!p) {
    w.U8(0);  // missing
    w.U32(0);
    return;
  }
  if (p->number) {
    w.U8(3);
    w.U32(*p->number);
    return;
  }
  const std::optional<u32> v = nandprog::ParseNumber(p->text);  // checked by CheckCommon
  // The tag keeps the notation of the text, since a scheme asking for text sees the characters.
  // Setting bit 0x20 makes an upper-case X match too.
  const bool hex = p->text.size() > 1 && p->text[0] == '0' && (p->text[1] | 0x20) == 'x';
  w.U8(hex ? 0x83 : 3);
  w.U32(*v);
}

// Answers are tied to names by position alone: entry i answers the i-th name asked. A name without
// a given parameter gets an explicit missing entry. The count is one byte, hence the limit of 255.
void PutAnswers(ByteWriter& w, const std::vector<std::string>& asked,
                const std::map<std::string, const nandprog::Param*>& given) {
  const std::size_t n = std::min<std::size_t>(asked.size(), 255);
  w.U8(static_cast<u32>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto it = given.find(asked[i]);
    PutAnswer(w, it == given.end() ? nullptr : it->second);
  }
}

// The image (fuzz_support.cpp's ReadImage): the given bytes then erased, or the harness's
// pattern; the host reports the whole area.
void PutImage(ByteWriter& w, const std::vector<u8>& image) {
  w.U8(image.empty() ? 3 : 0);
  // Written even for an empty image, as 0 with no bytes after it, so the fields that follow do not
  // depend on the form chosen.
  w.U16(static_cast<u32>(image.size()));
  w.Bytes(image);
  w.U8(0);
  w.U32(0);
}

// The pointers refer into s.params, so the setup must outlive the map and its parameters must not
// be added to meanwhile. If a name is given twice, the last one counts.
std::map<std::string, const nandprog::Param*> ByName(const SeedSetup& s) {
  std::map<std::string, const nandprog::Param*> out;
  for (const nandprog::Param& p : s.params) out[p.name] = &p;
  return out;
}

// Writes the input with the answers placed by the names `asked`, runs it, and repeats with the
// names the run asked until they stay the same (an answer can change what is asked next; a
// scheme that needs its features one after another adds one name a round, so a scheme asking
// n names may take n rounds).
template <class Write, class Run>
Seed Settle(const SeedSetup& setup, Write write, Run run) {
  // The first round answers nothing. Suppose B is asked only once A is answered: round 0 runs with
  // no answers and reports A, round 1 answers A and reports A and B, round 2 answers both and
  // reports the same list, which ends the loop.
  const auto given = ByName(setup);
  std::vector<std::string> asked;
  Seed seed;
  // The bound stops a scheme whose answers keep changing what it asks. Up to 96 parameters give
  // 256 rounds; 100 give 264.
  const std::size_t rounds = std::max<std::size_t>(256, 64 + 2 * setup.params.size());
  for (std::size_t round = 0; round < rounds; ++round) {
    seed.bytes = write(asked, given);
    // The run also fills in the seed's outcome and reached, so after the last round they describe
    // the bytes the seed holds.
    std::vector<std::string> now = run(seed);
    if (now == asked) break;
    asked = std::move(now);
  }
  // A parameter the last run did not ask for is reported, not refused.
  std::set<std::string> seen(asked.begin(), asked.end());
  for (const nandprog::Param& p : setup.params)
    if (!seen.count(p.name)) seed.unasked.push_back(p.name);
  return seed;
}

std::string Ended(const std::string& finding, const std::string& error) {
  if (!finding.empty()) return "finding: " + finding;
  if (!error.empty()) return "ended with " + error;
  return "passed";
}

}  // namespace

Seed WriteSchemeSeed(const SeedSetup& setup) {
  CheckCommon(setup);
  const SeedSetup& s = setup;
  const u32 format = IndexOf(
      kSchemeFormats,
      [&](const PageFormat& f) { return f.main == s.main_bytes && f.spare == s.spare_bytes; },
      "the page", PageShown(s));
  const u32 ppb = IndexOf(
      kSchemePagesPerBlock, [&](u32 n) { return n == s.pages_per_block; }, "pages per block",
      std::to_string(s.pages_per_block));
  const u32 page_bytes = s.main_bytes + s.spare_bytes;
  // The reader lowers a larger block count to the cap without an error, so the seed would describe
  // another device.
  if (s.blocks < 8 || s.blocks > std::min<u32>(8192, SchemeBlocksCap(page_bytes)))
    Refuse("fuzz_scheme devices of " + PageShown(s) + " pages have 8 to " +
           std::to_string(std::min<u32>(8192, SchemeBlocksCap(page_bytes))) + " blocks");
  // The whole-image flag is set only when the image exceeds the ordinary cap; the count is then
  // held to the larger cap the flag allows, as the reader takes the smaller of count and cap.
  const bool whole = s.image_blocks > SchemeImageBlocksCap(page_bytes, s.pages_per_block);
  const u32 img_cap = SchemeImageBlocksCap(page_bytes, s.pages_per_block, s.blocks, true);
  if (s.image_blocks > img_cap)
    Refuse("fuzz_scheme images of " + std::to_string(s.pages_per_block) + "-page blocks of " +
           PageShown(s) + " hold at most " + std::to_string(img_cap) + " blocks");
  // Each socket's blocks as runs of 2^k (k < 8) from a block, at most 64 entries.
  std::array<std::vector<u16>, 4> runs;
  for (u32 k = 0; k < 4; ++k) {
    // Splits ascending blocks greedily into the largest power-of-two runs. Blocks 5 to 15 become 8
    // from 5 (0x6005), 2 from 13 (0x200D) and 1 from 15 (0x000F). The start fits the low 13 bits
    // because a device has at most 8192 blocks.
    for (auto it = s.bad[k].begin(); it != s.bad[k].end();) {
      const u32 first = *it;
      u32 len = 1;
      while (len < 128 && s.bad[k].count(first + len)) ++len;
      u32 k2 = 0;
      while ((2u << k2) <= len && k2 < 7) ++k2;
      runs[k].push_back(static_cast<u16>(k2 << 13 | first));
      std::advance(it, 1u << k2);
    }
    // The reader takes the count modulo 65, so 65 runs would be read as none.
    if (runs[k].size() > 64)
      Refuse("socket " + std::to_string(k) + ": its bad blocks need " +
             std::to_string(runs[k].size()) + " runs, the input holds 64");
  }

  auto write = [&](const std::vector<std::string>& asked,
                   const std::map<std::string, const nandprog::Param*>& given) {
    ByteWriter w;
    w.U16(kSchemeById | s.id);
    w.U8(format);
    w.U8((s.bus_width == 16 ? 0x80 : 0) | ppb);
    // The two top bits select the reader's widest range. For 1000 blocks this writes 0xC3E0, whose
    // low bits are 992, and 8 + 992 gives 1000 again.
    w.U16(0xC000 | (s.blocks - 8));                                 // 8 + low % 8185
    w.U16((whole ? kSchemeWholeImage : 0) | (s.image_blocks - 1));  // 1 + v % blocks
    // At most 8192, so the top bit stays clear and the reader takes a plain count instead of a
    // fraction of the device.
    w.U16(s.max_bad);                                               // v % (blocks + 1)
    w.U8(s.die_fields ? 1 : 0);
    if (s.die_fields)
      for (u32 v : *s.die_fields) {
        w.U8(1);  // the value itself
        w.U32(v);
      }
    // From here the order is that of SchemeRun's data members, whose initialisers read the input
    // in declaration order.
    w.U8(s.sockets);
    w.U8(s.socket_fail);
    for (u32 k = 0; k < 4; ++k) {
      w.U8(static_cast<u32>(runs[k].size()));
      for (u16 r : runs[k]) w.U16(r);
    }
    PutAnswers(w, asked, given);
    w.U8(s.job_op);
    w.U8(0);  // the read-back socket: the first one in use
    PutImage(w, s.image);
    w.U8(s.round_trip ? 1 : 0);
    w.U8(0);  // no planted pages
    w.U8(0);  // no changed bytes
    return w.bytes;
  };
  // The reader takes this modulo 16, so 16 would run as 0. The check still precedes the first
  // write, which happens inside Settle.
  if (s.job_op > 15) Refuse("the job operation is 0 to 15");
  // Indexed by SchemeOutcome::reached, so the order must follow the Reached stages.
  static const char* const kReached[] = {"constructed", "initialized", "powered-up", "programmed",
                                         "read-back"};
  Seed seed = Settle(setup, write, [&](Seed& out) {
    const SchemeOutcome o = RunScheme(out.bytes.data(), out.bytes.size());
    // The outcome carries the ID the target really picked; a different one means the requested
    // scheme was not found.
    if (o.id != s.id) Refuse("scheme ID " + std::to_string(s.id) + " is not registered");
    out.outcome = Ended(o.finding, o.error);
    out.reached = kReached[std::min<u32>(o.reached, 4)];
    return o.asked;
  });
  return seed;
}

Seed WriteJobSeed(const SeedSetup& requested) {
  CheckCommon(requested);
  // The job's file checks the image for bad-block marks on good blocks; the harness's pattern
  // has them, so the check is off unless the description answers it.
  constexpr const char* kMarkCheck = "Check BB Marker In DataFile";
  SeedSetup setup = requested;
  // The parameter must be added before Settle runs, because ByName keeps pointers into this
  // vector.
  if (std::none_of(setup.params.begin(), setup.params.end(),
                   [&](const nandprog::Param& p) { return p.name == kMarkCheck; }))
    setup.params.push_back({kMarkCheck, 0, ""});
  const SeedSetup& s = setup;
  const u32 format = IndexOf(
      kJobDevices,
      [&](const DeviceFormat& f) {
        // The bus width is matched here because the job input has no field of its own for it,
        // unlike the scheme input.
        return f.main_bytes == s.main_bytes && f.spare_bytes == s.spare_bytes &&
               f.bus_width == s.bus_width;
      },
      "the device page", PageShown(s));
  const u32 ppb = IndexOf(
      kJobPagesPerBlock, [&](u32 n) { return n == s.pages_per_block; }, "pages per block",
      std::to_string(s.pages_per_block));
  if (s.blocks < kJobMinBlocks || s.blocks >= kJobMinBlocks + kJobBlockChoices)
    Refuse("fuzz_job devices have " + std::to_string(kJobMinBlocks) + " to " +
           std::to_string(kJobMinBlocks + kJobBlockChoices - 1) + " blocks");
  // Only serves the cap below. The bus width is set first because the word size depends on it.
  nandprog::Geometry g;
  g.bus_width = s.bus_width;
  g.main_words = s.main_bytes / g.word_bytes();
  g.spare_words = s.spare_bytes / g.word_bytes();
  g.pages_per_block = s.pages_per_block;
  const u32 img_cap = JobImageBlocksCap(g);
  if (s.image_blocks > img_cap)
    Refuse("fuzz_job images of " + std::to_string(s.pages_per_block) + "-page blocks of " +
           PageShown(s) + " hold at most " + std::to_string(img_cap) + " blocks");
  if (s.max_bad > s.blocks / 2)
    Refuse("fuzz_job allows at most half the blocks bad (" + std::to_string(s.blocks / 2) + ")");
  for (u32 k = 0; k < 4; ++k) {
    if (s.bad[k].size() > 8) Refuse("fuzz_job devices have at most 8 bad blocks a socket");
    // The input holds a bad-block list only for sockets in use, so a list for another socket would
    // be lost.
    if (!s.bad[k].empty() && !((s.sockets >> k) & 1u))
      Refuse("bad blocks given for host socket " + std::to_string(k + 1) + ", which is not used");
  }
  if (s.window_blocks < 1 || s.window_blocks > 16) Refuse("windows of 1 to 16 blocks");
  const u32 fpga = IndexOf(
      kJobFpgas, [&](u16 v) { return v == s.fpga; }, "the FPGA", std::to_string(s.fpga));

  auto write = [&](const std::vector<std::string>& asked,
                   const std::map<std::string, const nandprog::Param*>& given) {
    ByteWriter w;
    w.U16(kSchemeById | s.id);
    w.U8(format);
    w.U8(ppb);
    w.U8(s.blocks - kJobMinBlocks);
    w.U8(s.image_blocks - 1);
    w.U8(s.max_bad);
    w.U8(s.sockets);
    // Only the lowest bit goes in, where the scheme input takes eight answers.
    w.U8(s.socket_fail & 1u);
    for (u32 k = 0; k < 4; ++k) {
      if (!((s.sockets >> k) & 1u)) continue;
      w.U8(static_cast<u32>(s.bad[k].size()));
      for (u32 b : s.bad[k]) w.U8(b);
    }
    w.U8(0);  // no faults
    w.U8(1);  // kMarkCheck is answered, not taken from the job's file
    PutAnswers(w, asked, given);
    PutImage(w, s.image);
    // Stored less one, so 1 to 16 blocks become 0 to 15.
    w.U8(s.window_blocks - 1);
    w.U8(s.stream ? 1 : 0);
    w.U8(s.blank_check ? 1 : 0);
    w.U8(fpga);
    return w.bytes;
  };
  static const char* const kReached[] = {"refused", "ran", "completed", "passed", "checked"};
  return Settle(setup, write, [&](Seed& out) {
    const JobOutcome o = RunJob(out.bytes.data(), out.bytes.size());
    if (o.id != s.id) Refuse("scheme ID " + std::to_string(s.id) + " is not registered");
    out.outcome = !o.finding.empty() ? "finding: " + o.finding
                                     : "exit status " + std::to_string(o.exit_status) +
                                           (o.stop_reason.empty() ? "" : ": " + o.stop_reason);
    out.reached = kReached[std::min<u32>(o.reached, 4)];
    return o.asked;
  });
}

}  // namespace fuzz
