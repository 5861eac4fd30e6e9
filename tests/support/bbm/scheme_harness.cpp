/*
 * Drives one bad-block scheme through the calls a programming algorithm makes and checks what it
 * does with simulated devices. Create builds and initializes the scheme, a power-up (Scan or
 * PowerUp) feeds it bad blocks, Program stores the pages it hands out in a page map per socket,
 * and ReadBack turns such a map into an image again. The scan leaves its results in info_,
 * initial_bad_, mark_bad_ and reported_, which Program then uses, so a scan has to come before the
 * programming it should affect. Host and board are registered globally, and a list of live
 * harnesses decides whose are current.
 */
#include "support/bbm/scheme_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "hw/lm_phapi.h"

namespace bbmtest {

namespace {

// Ends a list of special mark codes. SpecialMarks copies it as the last entry, and
// SpecialMarkFindsBad stops there.
constexpr u16 kCodeEnd = 15;
// Failures past this number are only counted in failures_, and Program adds one summary line for
// them, so a wrong layout does not flood the log.
constexpr int kReportedPerKind = 5;  // strict-check failures spelled out per kind and Program()

// Mark codes 1 to 6 compare a spare word: 1 and 2 the whole word, 3 and 4 its low byte, 5 and 6
// its high byte (the mask holds the bits left out). Odd codes must all differ, even codes each
// make the block bad.
struct MarkCode {
  // False for code 0 and for codes without a table entry; such a word is passed over.
  bool compares;
  bool all;
  u16 mask;
};
// Codes from 7 up, the end code 15 included, come back as "compares nothing", so callers must test
// for kCodeEnd themselves. Code 3 gives the mask 0xFF00: the high byte is ignored and the low byte
// decides.
MarkCode Code(u16 code) {
  static constexpr MarkCode kCodes[7] = {
      {false, false, 0},     {true, true, 0},      {true, false, 0},     {true, true, 0xFF00},
      {true, false, 0xFF00}, {true, true, 0x00FF}, {true, false, 0x00FF}};
  return code < 7 ? kCodes[code] : MarkCode{false, false, 0};
}

// Bit s stands for socket s. The scans and Program ask again instead of keeping one value for the
// whole job, because a socket can be taken out along the way.
u32 ActiveMask() { return ActiveDUTMaskGet() & 0x0Fu; }

// Gives the trace text of a failing layout, for example "bad blocks {3,7} {} {} {}" when only
// socket 0 has bad blocks.
std::string Describe(const SocketLists& lists) {
  std::string out = "bad blocks";
  for (u32 s = 0; s < 4; ++s) {
    out += " {";
    for (std::size_t i = 0; i < lists[s].size(); ++i)
      out += (i ? "," : "") + std::to_string(lists[s][i]);
    out += "}";
  }
  return out;
}

}  // namespace

SocketLists Same(const std::vector<u32>& blocks) { return {blocks, blocks, blocks, blocks}; }

// Logs the call as "kind:block:selected" before passing it on, so "1:5:0" is block 5 of kind 1
// being deselected. Tests can check the order of selections this way.
void HarnessHost::BlockSelect(u32 kind, u32 block, u32 selected) {
  select_log.push_back(std::to_string(kind) + ":" + std::to_string(block) + ":" +
                       std::to_string(selected));
  SimHost::BlockSelect(kind, block, selected);
}

// The "done" entry closes a group of selections in the log.
void HarnessHost::BlockSelectDone() {
  select_log.emplace_back("done");
  SimHost::BlockSelectDone();
}

// Holds the harnesses in order of construction, the newest last. The constructor appends and the
// destructor removes, so the list needs no owner of its own.
std::vector<SchemeHarness*>& SchemeHarness::Live() {
  static std::vector<SchemeHarness*> live;
  return live;
}

// Puts this harness's board and host in place for the whole module. Their addresses and this
// pointer are kept outside the object, so it must stay at one address until its destructor has
// run.
SchemeHarness::SchemeHarness(const Geometry& g) : geo_(g) {
  Live().push_back(this);
  board_.install();
  // A socket failure the host answers with "go on" takes the socket out, as in a job.
  host_.attach_hardware(&board_);
  LM_Phapi::LMRegisterAPI(&host_);
  // All four sockets start active; a test narrows this with SetActiveSockets.
  SetActiveSockets(0xF);
  // The image size the host reports (EnvStringGet(18)) is the full image's from the start.
  host_.set_image_size(u64{g.img_blocks} * g.pages_per_block * g.page_bytes());
}

// A destructor that lets an exception out ends the program, so a host error from the scheme's
// clean-up is turned into a test failure here.
SchemeHarness::~SchemeHarness() {
  try {
    // This comes before the host changes hands below, since the scheme was built with a pointer to
    // this harness's host.
    Destroy();
  } catch (const host::HostError& e) {
    ADD_FAILURE() << "the scheme raised an error while it was destroyed: " << e.what();
  }
  auto& live = Live();
  // Removal is by value, so harnesses may be destroyed in any order. Module state is reset only
  // when the last one goes.
  std::erase(live, this);
  if (live.empty()) {
    LM_Phapi::ResetModuleState();
  } else {
    // Another harness still holds a scheme in the pool: hand the module back to the newest.
    live.back()->board_.install();
    LM_Phapi::LMRegisterAPI(&live.back()->host_);
  }
}

// Builds the default image on first use and leaves it alone afterwards, so tests that never touch
// the image skip the cost. PatternByte makes each byte depend on its offset. The reference leads
// into the host's own buffer, and a test may edit the image through it.
std::vector<u8>& SchemeHarness::image() {
  if (!image_built_) {
    image_built_ = true;
    std::vector<u8> img(
        static_cast<std::size_t>(u64{geo_.img_blocks} * geo_.pages_per_block * geo_.page_bytes()));
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = PatternByte(i);
    host_.set_image(std::move(img));
  }
  return host_.image();
}

// Installs a test's own image. A short one is padded with 0xFF, the erased value, up to the full
// image area so that page reads stay inside the buffer; a longer one is kept whole.
void SchemeHarness::SetImage(std::vector<u8> bytes) {
  // The length is taken before the padding, so an image of 1000 bytes is reported as 1000 even
  // though the buffer grows to the full area.
  host_.set_image_size(bytes.size());
  const u64 area = u64{geo_.img_blocks} * geo_.pages_per_block * geo_.page_bytes();
  if (bytes.size() < area) bytes.resize(static_cast<std::size_t>(area), 0xFF);
  host_.set_image(std::move(bytes));
  image_built_ = true;
}

// The values are passed by position, so their order must follow the declaration of
// BB_SCHEME_PARAMS.
BadBlockMgr::BB_SCHEME_PARAMS SchemeHarness::Params() {
  return BadBlockMgr::BB_SCHEME_PARAMS{geo_.dev_blocks,
                                       geo_.img_blocks,
                                       geo_.pages_per_block,
                                       geo_.max_bad,
                                       geo_.main_words,
                                       geo_.spare_words,
                                       &host_,
                                       geo_.bus_width,
                                       geo_.die_area_start,
                                       geo_.die_img_start,
                                       geo_.die_area_end,
                                       geo_.die_img_end,
                                       geo_.whole_max_size};
}

// Bits above the fourth are dropped; a mask of 0x5 selects sockets 0 and 2.
void SchemeHarness::SetActiveSockets(u32 mask) {
  theLM_Phapi.SetGangSktMode(static_cast<u16>(mask & 0xF));
}

// ---- opt-outs --------------------------------------------------------------------------------

namespace {
// An empty reason fails the test but still grants the allowance, so the log shows the one missing
// reason and not a failure for each page as well.
void Allow(bool& allowed, std::string& stored, const std::string& reason, const char* what) {
  if (reason.empty()) ADD_FAILURE() << what << " needs the reason the layout does it";
  allowed = true;
  stored = reason;
}
}  // namespace

// Switches off the check in Write for image pages that land on a page already holding data. The
// bytes are still ANDed together.
void SchemeHarness::AllowTwice(const std::string& reason) {
  Allow(twice_.allowed, twice_.reason, reason, "AllowTwice");
}
// Lets image pages go to blocks reported bad. It also lets the first image page land on a bad
// block's page that holds zero fill or marks, without a need for AllowTwice.
void SchemeHarness::AllowBadTarget(const std::string& reason) {
  Allow(bad_target_.allowed, bad_target_.reason, reason, "AllowBadTarget");
}
// Lets image pages go to block numbers from dev_blocks upward. Write stores them in the page map
// either way.
void SchemeHarness::AllowBeyondDevice(const std::string& reason) {
  Allow(beyond_.allowed, beyond_.reason, reason, "AllowBeyondDevice");
}

// ---- construction ----------------------------------------------------------------------------

BadBlockMgr& SchemeHarness::Construct(u32 id) {
  // A harness holds at most one scheme, so the old one is taken down first.
  Destroy();
  // Stored before the scheme is built, so that ErrorFile finds the right row even when the
  // construction itself raises the error.
  id_ = id;
  // The parameter block carries no scheme ID; the ID is passed through this host parameter and
  // must be set before the Construct call.
  host_.set_param(BadBlockMgr::m_spec_func_BB_type, id);
  BadBlockMgr::BB_SCHEME_PARAMS p = Params();
  scheme_ = BadBlockMgr::Construct(&p);
  return *scheme_;
}

BadBlockMgr& SchemeHarness::Create(u32 id) {
  Construct(id);
  RunInitialize();
  return *scheme_;
}

// Makes the start-up calls in a fixed order and keeps the answers later steps depend on:
// detection_ and style_ decide in ReportFrom whether pages are scanned at all.
void SchemeHarness::RunInitialize() {
  // Read first, because Initialize may change the offset and the earlier value would then be lost.
  offset_before_init_ = scheme_->GetBadBlockMarkOffset();
  scheme_->Initialize();
  scheme_->NewImageDataNotify();
  u32 v = 0;
  // A host without this parameter counts as detection off; the scheme is then not asked for its
  // style.
  detection_ = host_.ParamValueGet("bad block detection", &v) ? v : 0;
  style_ = detection_ ? scheme_->BB_QueryStyle() : BadBlockMgr::BBMARK_DEFAULT;
  scheme_->BBMDisturbBlankCheck();
  scheme_->GetNumBlocksPreProg();
  // Blocks the host has not selected are passed over without asking the scheme, and the first true
  // answer ends the loop.
  const u32 n = scheme_->NumBlocksProgGet();
  for (u32 i = 0; i < n; ++i)
    if (host_.BlockSelected(1, i) && scheme_->QueryExpOnChipECCState(static_cast<int>(i))) break;
}

// Gives the scheme its mark-bad lists back at the end of a power cycle. It has to run before
// mark_bad_ is overwritten by the next scan and before the scheme is deleted.
void SchemeHarness::EndPowerCycle() {
  if (!scanned_ || !scheme_) return;
  // Cleared before the call, so the clean-up is not repeated for the same scan even if it raises
  // an error.
  scanned_ = false;
  scheme_->CleanUpGetBlocksToMarkBad(mark_bad_.count, mark_bad_.list);
}

// May be called repeatedly, since the pointer is cleared at the end. The lists go back first,
// while the scheme still exists to take them.
void SchemeHarness::Destroy() {
  if (!scheme_) return;
  EndPowerCycle();
  scheme_->DeleteObj();
  scheme_ = nullptr;
}

// ---- the power-up scan -----------------------------------------------------------------------

const std::vector<u8>* SchemeHarness::PageBytes(const Devices& pages, u32 socket, u32 block,
                                                u32 page) const {
  // A null result means that nothing was written to this page, and callers treat it as erased.
  const auto it = pages[socket].find({block, page});
  return it == pages[socket].end() ? nullptr : &it->second;
}

// Forms the word a socket puts on the bus. With 16 bits the first byte is the high one, so bytes
// 0x12 0x34 read as 0x1234; on any other width byte 0x12 reads as 0xFF12. Bytes past the stored
// data read as 0xFF.
u16 SchemeHarness::BusWord(const std::vector<u8>* bytes, bool active, u32 word) const {
  if (!active) return 0xFFFF;  // nothing latched: floating
  const std::size_t size = bytes ? bytes->size() : 0;
  const u8* d = bytes ? bytes->data() : nullptr;
  if (geo_.bus_width == 16) {
    const std::size_t i = 2 * std::size_t{word};
    return static_cast<u16>((i < size ? d[i] : 0xFF) << 8 | (i + 1 < size ? d[i + 1] : 0xFF));
  }
  return static_cast<u16>(0xFF00 | (word < size ? d[word] : 0xFF));
}

// Runs the table dialogue: the scheme names a page, gets the words of all four sockets, and says
// whether to go on. It returns the pages read, in order, so tests can check the search path.
std::vector<TableRead> SchemeHarness::TableScan(const Devices& pages) {
  std::vector<TableRead> reads;
  const u32 words = geo_.page_words();
  std::array<std::vector<u8>, 4> bufs;
  u16* ptrs[4];
  for (u32 s = 0; s < 4; ++s) {
    // The buffers are reused for each page. The loop below overwrites every word, so nothing
    // remains from the page before.
    bufs[s].assign(2 * std::size_t{words}, 0);
    ptrs[s] = reinterpret_cast<u16*>(bufs[s].data());
  }
  // Caps the dialogue at the number of pages on the device, computed in 64 bits. A negative page
  // count from the scheme runs no pass at all.
  const u64 device_pages = u64{geo_.pages_per_block} * geo_.dev_blocks;
  const int count = scheme_->BB_TableGetNumPages();
  for (int p = 0; p < count && static_cast<u64>(p) < device_pages; ++p) {
    int block = 0;
    int page = 0;
    if (scheme_->BB_TableQueryPage(p, block, page) == 0) break;
    // The position comes from the scheme, so one outside the device ends the scan before it is
    // recorded or read.
    if (block < 0 || static_cast<u32>(block) >= geo_.dev_blocks || page < 0 ||
        static_cast<u32>(page) >= geo_.pages_per_block)
      break;
    // Recorded before the analysis, so the page on which the scheme stops is part of the result.
    reads.push_back({p, block, page});
    // Asked anew for each page because the analysis of the page before may have cost a socket. A
    // socket that is off delivers 0xFFFF in every word.
    const u32 active = ActiveMask();
    for (u32 s = 0; s < 4; ++s) {
      const std::vector<u8>* bytes =
          PageBytes(pages, s, static_cast<u32>(block), static_cast<u32>(page));
      for (u32 w = 0; w < words; ++w)
        store_be16(bufs[s].data() + 2 * std::size_t{w}, BusWord(bytes, (active >> s) & 1u, w));
    }
    if (!scheme_->BB_TableAnalyzeResult(p, ptrs)) break;
  }
  return reads;
}

// Runs the mark dialogue block by block. The scheme supplies expected words and a mask, and gets
// back one result word per page word, in which bit s says that socket s differed. Each answer is
// kept with its block and page.
std::vector<MarkRead> SchemeHarness::MarkScan(const Devices& pages) {
  std::vector<MarkRead> reads;
  const u32 words = geo_.page_words();
  std::vector<u16> expected(words), mask(words), result(words);
  // A mark usually compares a few bytes of a page: a chunk whose mask compares nothing is
  // passed over whole (its results stay 0), so a scan of many pages a block stays fast.
  constexpr u32 kChunk = 128;
  static const std::array<u16, kChunk> kMaskedChunk = [] {
    std::array<u16, kChunk> a{};
    a.fill(0xFFFF);
    return a;
  }();
  std::vector<u32> live;  // the chunks of this query's mask that compare something
  const u32 active = ActiveMask();
  for (u32 b = 0; b < geo_.dev_blocks; ++b) {
    const int n = scheme_->BB_MarkGetNumPages(static_cast<int>(b));
    for (int j = 0; j < n && static_cast<u32>(j) < geo_.pages_per_block; ++j) {
      int page = 0;
      // Both arrays are reset for each query: words the scheme does not touch are expected erased,
      // and a mask of 0 compares all their bits.
      std::memset(expected.data(), 0xFF, sizeof(u16) * std::size_t{words});
      std::memset(mask.data(), 0, sizeof(u16) * std::size_t{words});
      if (scheme_->BB_MarkQueryPage(j, static_cast<int>(b), page, expected.data(), mask.data()) ==
          0)
        break;
      if (page < 0 || static_cast<u32>(page) >= geo_.pages_per_block) break;
      live.clear();
      // The last chunk may be short: a page of 2112 words has 17 chunks, and the last covers 64
      // words.
      for (u32 k0 = 0; k0 < words; k0 += kChunk)
        if (std::memcmp(mask.data() + k0, kMaskedChunk.data(),
                        sizeof(u16) * (std::min(words, k0 + kChunk) - k0)) != 0)
          live.push_back(k0);
      // Cleared for each page, as bits are only ORed in and words in skipped chunks are not
      // written at all.
      std::memset(result.data(), 0, sizeof(u16) * std::size_t{words});
      // Sockets whose page was never written read erased: they share one compare.
      u16 erased = 0;
      for (u32 s = 0; s < 4; ++s) {
        if (!((active >> s) & 1u)) continue;
        const std::vector<u8>* bytes = PageBytes(pages, s, b, static_cast<u32>(page));
        const u16 bit = static_cast<u16>(1u << s);
        if (!bytes) {
          erased = static_cast<u16>(erased | bit);
          continue;
        }
        // Mask bits that are set are left out. With 0xFFFF expected and mask 0xFF00, a word of
        // 0xFFF0 differs in 0x000F, which survives the mask and sets the socket's bit.
        for (const u32 k0 : live)
          for (u32 k = k0, end = std::min(words, k0 + kChunk); k < end; ++k)
            if ((BusWord(bytes, true, k) ^ expected[k]) & ~mask[k])
              result[k] = static_cast<u16>(result[k] | bit);
      }
      // The same compare with 0xFFFF as the word read, made once for all erased sockets together.
      if (erased)
        for (const u32 k0 : live)
          for (u32 k = k0, end = std::min(words, k0 + kChunk); k < end; ++k)
            if ((0xFFFFu ^ expected[k]) & ~mask[k] & 0xFFFFu)
              result[k] = static_cast<u16>(result[k] | erased);
      const u16 answer = scheme_->BB_MarkAnalyzePageResult(j, static_cast<int>(b), result.data());
      reads.push_back({static_cast<int>(b), j, page, answer});
      // The high byte of the answer holds sockets too. One active socket in it ends the whole
      // scan, with this page already recorded.
      if ((answer >> 8) & active) return reads;
    }
  }
  return reads;
}

// Gives the number of words a complete mark scan would read, so a test can judge its cost
// beforehand. With 1024 blocks, 2 mark pages each and 528 words a page it is 1,081,344. Negative
// page counts count as 0, and each block is capped at its real number of pages.
u64 SchemeHarness::MarkScanWords() {
  if (!detection_ || style_ != BadBlockMgr::BBMARK_PAGECHECK) return 0;
  u64 pages = 0;
  for (u32 b = 0; b < geo_.dev_blocks; ++b)
    pages += std::clamp<int>(scheme_->BB_MarkGetNumPages(static_cast<int>(b)), 0,
                             static_cast<int>(geo_.pages_per_block));
  return pages * geo_.page_words();
}

// Turns the scheme's byte per block into ascending block lists per socket: a byte of 0x05 for
// block 7 puts 7 into the lists of sockets 0 and 2. No value means that the scheme offers no such
// information, which differs from four empty lists.
std::optional<SocketLists> SchemeHarness::BadBlockInfo() {
  std::vector<u8> info(geo_.dev_blocks, 0);
  if (!scheme_->BB_GetBadBlockInfo(info.data())) return std::nullopt;
  SocketLists out;
  for (u32 b = 0; b < info.size(); ++b)
    for (u32 s = 0; s < 4; ++s)
      if ((info[b] >> s) & 1u) out[s].push_back(b);
  return out;
}

// Copies the scheme's mark codes, one per spare word, up to and including the end code or up to
// the size of the spare area. No value means that the scheme has no special mark.
std::optional<std::vector<u16>> SchemeHarness::SpecialMarks() {
  if (!scheme_->HasSpecialBBmark()) return std::nullopt;
  const u16* codes = scheme_->GetSpecialBBmark();
  if (!codes) {
    ADD_FAILURE() << "HasSpecialBBmark answers true but GetSpecialBBmark gives no list (the "
                     "algorithm raises error 553)";
    return std::vector<u16>{};
  }
  std::vector<u16> out;
  for (u32 i = 0; i < geo_.spare_words; ++i) {
    out.push_back(codes[i]);
    if (codes[i] == kCodeEnd) break;
  }
  return out;
}

// Evaluates a mark list against one page as the compare would. The codes are combined from left to
// right, so their order matters.
bool SchemeHarness::SpecialMarkFindsBad(const std::vector<u16>& codes, const std::vector<u8>& page,
                                        bool zero_is_bad) const {
  // Byte offset of the spare area, which follows the main words in the page.
  const std::size_t spare = std::size_t{geo_.main_words} * geo_.word_bytes();
  // The words are compared with 0 when zero marks a bad block, and with the erased value
  // otherwise.
  const u16 expected = zero_is_bad ? 0x0000 : 0xFFFF;
  auto byte = [&](std::size_t i) -> u8 { return i < page.size() ? page[i] : 0xFF; };
  auto word = [&](std::size_t i) -> u16 {
    if (geo_.bus_width == 16)
      return static_cast<u16>(byte(spare + 2 * i) << 8 | byte(spare + 2 * i + 1));
    return static_cast<u16>(0xFF00 | byte(spare + i));
  };
  auto differs = [&](std::size_t i) { return ((word(i) ^ expected) & ~Code(codes[i]).mask) != 0; };
  // Whether the socket is in the list's compare result (the sockets whose words mismatch).
  auto mismatches = [&] {
    // Guards against a list without an end code and against one longer than the spare area.
    const std::size_t limit = std::min<std::size_t>(geo_.spare_words, codes.size());
    std::size_t i = 0;
    while (i < limit && codes[i] != kCodeEnd && !Code(codes[i]).compares) ++i;
    if (i >= limit || codes[i] == kCodeEnd) return false;
    bool hit = differs(i);
    // A first word that must differ but does not settles the result, whatever follows.
    if (Code(codes[i]).all && !hit) return false;
    for (++i; i < limit && codes[i] != kCodeEnd; ++i) {
      const MarkCode c = Code(codes[i]);
      if (!c.compares) continue;
      // Odd codes are ANDed to the result so far, even ones ORed. For the codes {2, 1} with only
      // word 0 differing, code 2 gives true, code 1 turns it to false, and the loop ends there.
      hit = c.all ? hit && differs(i) : hit || differs(i);
      if (c.all && !hit) break;
    }
    return hit;
  };
  // Compared with 0, the bad sockets are the active ones the compare leaves out.
  return zero_is_bad ? !mismatches() : mismatches();
}

// Plays the first half of a power-up: finds the bad blocks from tables, marks or the given factory
// list, adds the blocks the scheme wants marked, and reports them all. With null pages no scan is
// made and the factory list is used in full. False means that detection failed and nothing was
// reported.
bool SchemeHarness::ReportFrom(const Devices* pages, const SocketLists& bad) {
  // The previous cycle's lists must go back before mark_bad_ is reset below.
  EndPowerCycle();
  scanned_ = true;
  mark_bad_ = MarkBad{};
  for (auto& r : reported_) r.clear();
  info_.assign(geo_.dev_blocks, 0);

  scheme_->ResetVariantBeforeBBScan();
  scheme_->BB_InitialHandleBBMark();
  std::map<u32, u16> masks;  // ascending: the order of the reports
  bool factory = true;
  u32 marks_from = 0;  // the factory marks count from this block on
  if (pages && detection_ &&
      (style_ == BadBlockMgr::BBMARK_TABLE || style_ == BadBlockMgr::BBMARK_PAGECHECK)) {
    if (style_ == BadBlockMgr::BBMARK_TABLE)
      TableScan(*pages);
    else
      MarkScan(*pages);
    if (scheme_->BB_GetBadBlockInfo(info_.data())) {
      for (u32 b = 0; b < info_.size(); ++b)
        if (info_[b]) masks[b] = info_[b];
      // Tables covering the blocks only up to `reach` leave the rest to the factory marks.
      const u32 reach = scheme_->BB_TableReach();
      // The sum is made in 64 bits so that a reach of 0xFFFFFFFF does not wrap to 0. A reach of 99
      // on 1024 blocks takes factory marks from block 100 on.
      factory = u64{reach} + 1 < geo_.dev_blocks;
      marks_from = reach + 1;
    } else if (detection_ < 2) {
      return false;  // the mark style failed on every socket
    }
  }
  if (factory) {
    scheme_->HasSpecialBBmark();
    SpecialMarks();
    for (u32 s = 0; s < 4; ++s)
      for (u32 b : bad[s])
        if (b >= marks_from) masks[b] = static_cast<u16>(masks[b] | (1u << s));
  }

  // The scheme gets an erased page to put its mark into; BadBlockWrites programs that buffer
  // later.
  mark_bad_.page.assign(geo_.page_bytes(), 0xFF);
  mark_bad_.result = scheme_->GetBlocksToMarkBad(mark_bad_.count, mark_bad_.list,
                                                 mark_bad_.page.data(), &mark_bad_.pages);
  for (const auto& [b, m] : masks)
    if (b < info_.size()) info_[b] = static_cast<u8>(m);
  // Snapshot taken before the scheme's own choices are added. BadBlockWrites uses it to mark only
  // blocks that were not bad already.
  initial_bad_ = info_;
  // With result 2 the lists are left out; otherwise they join both info_ and the reports below.
  if (mark_bad_.result != 2) {
    const u32 active = ActiveMask();
    for (u32 s = 0; s < 4; ++s) {
      if (!((active >> s) & 1u) || !mark_bad_.list[s]) continue;
      for (int k = 0; k < mark_bad_.count[s]; ++k) {
        const u32 b = mark_bad_.list[s][k];
        // Block numbers come from the scheme and may lie beyond the device, where info_ has no
        // entry.
        if (b >= info_.size()) continue;
        info_[b] = static_cast<u8>(info_[b] | (1u << s));
        masks[b] = static_cast<u16>(masks[b] | (1u << s));
      }
    }
  }

  scheme_->NewDevicesNotify();
  // Each block is reported once with all its sockets: block 9 bad in sockets 0 and 3 goes out as
  // mask 0x9. The same blocks enter reported_, against which Write checks the image pages.
  for (const auto& [block, mask] : masks) {
    EXPECT_EQ(scheme_->ReportBadBlock(mask, block), 0)
        << "ReportBadBlock of block " << block << " (the algorithm raises error 553)";
    for (u32 s = 0; s < 4; ++s)
      if ((mask >> s) & 1u) reported_[s].insert(block);
  }
  return true;
}

// Plays the second half of the power-up and must follow ReportFrom, which fills info_. True means
// that the power-up failed.
bool SchemeHarness::FinishScan() {
  scheme_->ReportBackBadBlock(info_.data());
  scheme_->PostBadBlockInfo();
  return scheme_->BadBlocksReadNotify();
}

// Stops after the reports, so a test can make the closing calls itself. The devices are empty but
// not null, so the scans still run and read erased pages.
void SchemeHarness::Report(const SocketLists& bad) {
  const Devices erased;
  ReportFrom(&erased, bad);
}

bool SchemeHarness::Scan(const SocketLists& bad) {
  const Devices erased;
  return PowerUp(erased, bad);
}

// True means failure, both when no bad-block information could be had and when the scheme rejects
// the devices at the end.
bool SchemeHarness::PowerUp(const Devices& pages, const SocketLists& factory_bad) {
  if (!ReportFrom(&pages, factory_bad)) return true;
  return FinishScan();
}

// ---- the layout ------------------------------------------------------------------------------

std::vector<u8> SchemeHarness::ImagePage(u32 blk, u32 page) {
  // Copies one page out of the image, which must hold it. With 32 pages a block, block 2 page 3 is
  // page 67 of the image.
  const u64 bytes = geo_.page_bytes();
  const u64 off = (u64{blk} * geo_.pages_per_block + page) * bytes;
  return std::vector<u8>(image().begin() + static_cast<std::ptrdiff_t>(off),
                         image().begin() + static_cast<std::ptrdiff_t>(off + bytes));
}

ImagePageInfo SchemeHarness::Window() {
  ImagePageInfo info;
  info.data = image().data();
  // Points at the last byte, not one past it, and is null for an empty image.
  info.dataEnd = image().empty() ? nullptr : image().data() + image().size() - 1;
  info.SetImageOffset(0);
  info.firstBlock = 0;
  info.blockCount = geo_.img_blocks;
  return info;
}

// Asks where each logical block goes in each socket, by default for all programmed blocks. The
// entries are preset to the block's own number, so a socket the scheme leaves alone maps to
// itself.
SocketLists SchemeHarness::Translation(std::optional<u32> blocks) {
  const u32 n = blocks ? *blocks : scheme_->NumBlocksProgGet();
  SocketLists out;
  for (u32 b = 0; b < n; ++b) {
    u32 phys[4] = {b, b, b, b};
    scheme_->BlockNumTranslate(b, phys);
    for (u32 s = 0; s < 4; ++s) out[s].push_back(phys[s]);
  }
  return out;
}

// The one place where a page enters a device. Image pages (scheme_page) pass the three strict
// checks first; marks and zero fill skip them. A failed check is reported, but the page is stored
// all the same.
void SchemeHarness::Write(Devices& dev, u32 socket, u32 block, u32 page, const u8* data, u32 bytes,
                          bool scheme_page, u32 image_block) {
  const auto key = std::make_pair(block, page);
  auto it = dev[socket].find(key);
  if (scheme_page) {
    auto fail = [&](int kind, const Opt& opt, const char* what, const char* allow) {
      // An allowed kind is not even counted. The index chosen here also selects the wording in
      // Program's summary, so both must keep the same order.
      if (opt.allowed || ++failures_[kind] > kReportedPerKind) return;
      ADD_FAILURE() << "socket " << socket << ": image block " << image_block << " page " << page
                    << " goes to block " << block << ", " << what << " (" << allow
                    << "(reason) when the layout does so on purpose)";
    };
    if (block >= geo_.dev_blocks) fail(0, beyond_, "beyond the device", "AllowBeyondDevice");
    const bool bad = reported_[socket].count(block) != 0;
    if (bad) fail(1, bad_target_, "which the socket reported bad", "AllowBadTarget");
    // A bad block that the layout programs on purpose may hold its zero fill or marks already;
    // a second image page there is still one too many.
    const bool again = !scheme_pages_[socket].insert(key).second;
    if (it != dev[socket].end() && (again || !(bad && bad_target_.allowed)))
      fail(2, twice_, "a page programmed already", "AllowTwice");
  }
  if (it == dev[socket].end()) {
    dev[socket].emplace(key, std::vector<u8>(data, data + bytes));
    return;
  }
  // Programming ANDs into what the page holds.
  std::vector<u8>& held = it->second;
  // A shorter page from an earlier write is extended with erased bytes first, so the AND below
  // stays inside the buffer and leaves the new bytes unchanged. Programming 0x3C over 0xF0 leaves
  // 0x30.
  if (held.size() < bytes) held.resize(bytes, 0xFF);
  for (u32 i = 0; i < bytes; ++i) held[i] = static_cast<u8>(held[i] & data[i]);
}

// Fetches each page of one image block from the scheme and writes it to the translated block of
// each socket. The page number stays the same on the device; only the block number is translated.
void SchemeHarness::ProgramBlock(Devices& dev, u32 block, const u32* phys, ImagePageInfo& info) {
  const u32 active = ActiveMask();
  for (u32 p = 0; p < geo_.pages_per_block; ++p) {
    // The scheme may ask for fewer words than a page has, but never gets more than a page.
    const u32 words = std::min(scheme_->NumWordsProgPerPageGet(block, p), geo_.page_words());
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
    u8* data[4] = {};
    scheme_->PageDataGet(block, p, mode, data, info);
    if (mode == BadBlockMgr::common)
      for (u32 s = 1; s < 4; ++s) data[s] = data[0];
    // The sockets the page goes to: a per-socket page without data for an active socket leaves
    // that socket switched off for the page, and a socket whose translation is 0xFFFFFFFF (no
    // block) sits the block out, as the algorithm does it.
    u32 sockets = 0;
    for (u32 s = 0; s < 4; ++s)
      if (data[s] && phys[s] != kNoBlock) sockets |= 1u << s;
    for (u32 s = 0; s < 4; ++s) {
      if (!((active & sockets) >> s & 1u)) continue;
      if (page_observer)
        page_observer({block, p, s, data[s], words * geo_.word_bytes(), info, false});
      Write(dev, s, phys[s], p, data[s], words * geo_.word_bytes(), true, block);
    }
  }
}

// Plays the writes bad blocks receive, in three steps: the scheme's mark page, zero fill, and the
// handling type 88 pattern. Later steps add to the pages of earlier ones unless the block is
// erased in between.
void SchemeHarness::BadBlockWrites(Devices& dev) {
  const u32 active = ActiveMask();
  const u32 page_bytes = geo_.page_bytes();
  // A page the device refuses keeps what it held: nothing checks the status of these writes.
  auto put = [&](u32 s, u32 b, u32 p, const u8* data) {
    if (!refused_programs[s].count({b, p})) Write(dev, s, b, p, data, page_bytes, false, 0);
  };
  if (mark_bad_.result == 0) {
    const u32 pages =
        std::min<u32>(static_cast<u32>(std::max(mark_bad_.pages, 0)), geo_.pages_per_block);
    for (u32 s = 0; s < 4; ++s) {
      if (!((active >> s) & 1u) || !mark_bad_.list[s]) continue;
      for (int k = 0; k < mark_bad_.count[s]; ++k) {
        const u32 b = mark_bad_.list[s][k];
        // Blocks that were bad before the scheme chose its own get no mark page.
        if (b >= geo_.dev_blocks || ((initial_bad_[b] >> s) & 1u)) continue;
        for (u32 p = 0; p < pages; ++p) put(s, b, p, mark_bad_.page.data());
      }
    }
  }
  u32 fill = 0;
  if (!host_.ParamValueGet("Fill bad block with zero", &fill)) fill = 0;
  // The scheme can switch the fill on when the host did not, but it cannot switch it off.
  if (scheme_->FillBadBlocksWithZeros()) fill = 1;
  if (fill == 1) {
    const std::vector<u8> zeros(page_bytes, 0);
    for (u32 b = 0; b < info_.size(); ++b) {
      const u32 bad = info_[b] & 0x0Fu;
      if (!bad) continue;
      if (scheme_->EraseBadBlockBeforeFillWithZeros()) {
        // The erase goes to the block in every active socket.
        for (u32 s = 0; s < 4; ++s) {
          if (!((active >> s) & 1u) || refused_erases[s].count(b)) continue;
          // Remembers the erase for tests. Dropping the pages also removes mark pages written in
          // the step above.
          erased_[s].insert(b);
          for (u32 p = 0; p < geo_.pages_per_block; ++p) dev[s].erase({b, p});
        }
      }
      for (u32 s = 0; s < 4; ++s)
        if ((bad & active) >> s & 1u)
          for (u32 p = 0; p < 2 && p < geo_.pages_per_block; ++p) put(s, b, p, zeros.data());
    }
  }
  u32 handling = 0;
  if (host_.ParamValueGet("Bad block handling type", &handling) && handling == 88) {
    EXPECT_EQ(geo_.main_words, 2048u)
        << "handling type 88 marks bad blocks on 2048-word pages only (the algorithm raises "
           "error 552)";
    std::vector<u8> marked(page_bytes, 0xFF);
    for (u32 offset : {2053u, 2069u, 2085u, 2101u})
      if (offset < marked.size()) marked[offset] = 0x00;
    for (u32 b = 0; b < info_.size(); ++b)
      for (u32 s = 0; s < 4; ++s)
        if ((info_[b] & active) >> s & 1u)
          for (u32 p = 0; p < geo_.pages_per_block; ++p) put(s, b, p, marked.data());
  }
}

// Programs the blocks the scheme wants written ahead of the main pass, each from a one-block
// buffer. Blocks taken from the selection are noted in pre_programmed_, so that Program can select
// them again.
void SchemeHarness::PreProgram(Devices& dev) {
  const u32 n = scheme_->GetNumBlocksPreProg();
  // The count is judged as signed, so 0xFFFFFFFF counts as -1 and nothing is done.
  if (static_cast<s32>(n) <= 0) return;
  const char* env = host_.EnvStringGet(18);
  const u64 image_size = env ? std::strtoull(env, nullptr, 10) : 0;
  const u64 block_bytes = u64{geo_.page_bytes()} * geo_.pages_per_block;
  std::vector<u8> buf(static_cast<std::size_t>(block_bytes));
  bool deselected = false;
  for (u32 i = 0; i < n; ++i) {
    u32 phys[4] = {};
    const u32 block = scheme_->GetPreProgBlock(i, phys);
    // The host's sector table has one sector per device block (at most 2048).
    if (block >= std::min<u32>(geo_.dev_blocks, 2048)) {
      ADD_FAILURE() << "pre-program block " << i << " names image block " << block
                    << ", which has no host sector (the algorithm raises error 40)";
      continue;
    }
    const u64 start = u64{block} * block_bytes;
    // As the algorithm: a selected block gets the image bytes of its sector (those the image
    // holds when the sector ends beyond it) and leaves the main pass; a block beyond the image
    // that the host does not select is programmed from 0xFF all the same.
    const bool from_image = start + block_bytes <= image_size;
    const bool selected = host_.BlockSelected(1, block);
    if (from_image && !selected) continue;
    std::fill(buf.begin(), buf.end(), u8{0xFF});
    if (selected) {
      const std::vector<u8>& img = image();
      const u64 end = std::min<u64>({start + block_bytes, image_size, img.size()});
      if (start < end)
        std::copy_n(img.begin() + static_cast<std::ptrdiff_t>(start), end - start, buf.begin());
      // Deselecting keeps the main pass from programming the block a second time when it honours
      // the selection.
      host_.BlockSelect(1, block, 0);
      deselected = true;
    }
    pre_programmed_.push_back({block, {phys[0], phys[1], phys[2], phys[3]}, from_image, selected});
    ImagePageInfo one;
    one.SetWindow(buf.data(), buf.size());
    one.blockCount = 1;
    // The buffer holds a single block, so the window also states which image block and offset it
    // stands for.
    one.firstBlock = block;
    one.SetImageOffset(start);
    ProgramBlock(dev, block, phys, one);
    // The verify of the block asks for its allowances and fetches every page again.
    scheme_->ErrorBitsAllowedPerPage(static_cast<int>(block));
    scheme_->TotallyErrorBitsAllowedInBlock(static_cast<int>(block));
    scheme_->QueryExpOnChipECCState(static_cast<int>(block));
    for (u32 p = 0; p < geo_.pages_per_block; ++p) {
      scheme_->NumWordsProgPerPageGet(block, p);
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
      u8* data[4] = {};
      scheme_->PageDataGet(block, p, mode, data, one);
    }
  }
  if (deselected) host_.BlockSelectDone();
}

// Plays one programming job from the latest scan and returns the pages each socket then holds.
// Bad-block writes come first, then the pre-program blocks, then the main pass; the check for
// doubly programmed pages relies on that order.
Devices SchemeHarness::Program(bool honour_selection) {
  Devices dev;
  for (auto& e : erased_) e.clear();
  pre_programmed_.clear();
  std::fill(std::begin(failures_), std::end(failures_), 0);
  for (auto& pages : scheme_pages_) pages.clear();
  // Without a scan before it, the job runs as if no block were bad.
  if (info_.size() != geo_.dev_blocks) info_.assign(geo_.dev_blocks, 0);
  if (initial_bad_.size() != geo_.dev_blocks) initial_bad_ = info_;

  BadBlockWrites(dev);
  PreProgram(dev);
  ImagePageInfo info = Window();
  const u32 n = scheme_->NumBlocksProgGet();
  for (u32 b = 0; b < n; ++b) {
    if (honour_selection && !host_.BlockSelected(1, b)) continue;
    u32 phys[4] = {b, b, b, b};
    if (b < scheme_->NumBlocksProgGet() || b < scheme_->NumBlocksReadGet())
      scheme_->BlockNumTranslate(b, phys);
    ProgramBlock(dev, b, phys, info);
  }

  // The next power-up selects the pre-program blocks again.
  const u32 pre =
      std::min<u32>(scheme_->GetNumBlocksPreProg(), static_cast<u32>(pre_programmed_.size()));
  bool selected = false;
  for (u32 i = 0; i < pre; ++i) {
    u32 phys[4] = {};
    const u32 block = scheme_->GetPreProgBlock(i, phys);
    const bool done =
        std::any_of(pre_programmed_.begin(), pre_programmed_.end(),
                    [&](const PreProgBlock& p) { return p.block == block && p.taken_out; });
    // Only blocks that PreProgram took out are selected again; others keep the host's choice.
    if (block >= geo_.img_blocks || !done) continue;
    host_.BlockSelect(1, block, 1);
    selected = true;
  }
  if (selected) host_.BlockSelectDone();

  const char* kinds[3] = {"beyond the device", "into reported bad blocks", "twice"};
  // With 12 failures of a kind, five are spelled out and this line reports the other 7.
  for (int k = 0; k < 3; ++k)
    if (failures_[k] > kReportedPerKind)
      ADD_FAILURE() << failures_[k] - kReportedPerKind << " more pages programmed " << kinds[k];
  return dev;
}

// Checks one bad-block case from end to end: the power-up succeeds, the translation equals the
// expected map in all sockets, and the block after the last one behaves as c.next says.
void SchemeHarness::ExpectLayout(const Layout& c) {
  SCOPED_TRACE(Describe(c.bad));
  EXPECT_FALSE(Scan(c.bad)) << "the power-up failed";
  const u32 n = scheme_->NumBlocksProgGet();
  for (u32 s = 0; s < 4; ++s)
    EXPECT_EQ(c.map[s].size(), n) << "socket " << s << ": the map's length and NumBlocksProgGet";
  SocketLists got;
  try {
    got = Translation(n);
  } catch (const host::HostError& e) {
    ADD_FAILURE() << "translating the programmed blocks raised " << e.what();
    return;
  }
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(got[s], c.map[s]) << "socket " << s;
  u32 phys[4] = {n, n, n, n};
  switch (c.next) {
    case Layout::kUnchecked:
      break;
    case Layout::kError40: {
      // The first block past the programmed range has to raise error 40 without text, from a file
      // that belongs to the scheme's class or one of its bases.
      const host::HostError e = CatchHostError([&] { scheme_->BlockNumTranslate(n, phys); });
      EXPECT_EQ(e.number, 40u) << e.what();
      EXPECT_EQ(e.text, "") << e.what();
      if (const ExpectedScheme* row = FindExpectedScheme(id_)) {
        EXPECT_TRUE(ErrorFilesOf(*row).count(e.file)) << e.what();
      }
      break;
    }
    case Layout::kTranslates:
      try {
        scheme_->BlockNumTranslate(n, phys);
      } catch (const host::HostError& e) {
        ADD_FAILURE() << "translating block " << n << " raised " << e.what();
      }
      break;
  }
  // Run for the checks inside Write; the resulting devices are not needed.
  Program();
}

// Reverses Program for one socket. The scheme says where in the window each page belongs, and the
// stored bytes are copied there. Whatever it leaves out stays 0xFF.
std::vector<u8> SchemeHarness::ReadBack(u32 socket, const Devices& devices) {
  const u32 page_bytes = geo_.page_bytes();
  std::vector<u8> window(
      static_cast<std::size_t>(u64{geo_.img_blocks} * geo_.pages_per_block * page_bytes), 0xFF);
  ImagePageInfo info;
  info.SetWindow(window.data(), window.size());
  info.SetImageOffset(0);
  info.firstBlock = 0;
  info.blockCount = geo_.img_blocks;
  const auto lo = reinterpret_cast<std::uintptr_t>(info.data);
  const auto hi = reinterpret_cast<std::uintptr_t>(info.dataEnd);

  const u32 end = std::min(geo_.img_blocks, scheme_->NumBlocksReadGet());
  for (u32 b = 0; b < end; ++b) {
    u32 phys[4] = {b, b, b, b};
    if (b < scheme_->NumBlocksProgGet() || b < scheme_->NumBlocksReadGet())
      scheme_->BlockNumTranslate(b, phys);
    for (u32 k = 0; k < geo_.pages_per_block; ++k) {
      u8* target = nullptr;
      const u32 bytes = scheme_->NumWordsReadPerPageGet(b, k) * geo_.word_bytes();
      scheme_->PageDataGetRead(b, k, target, info);
      // A null target means that this page has no place in the image.
      if (!target) continue;
      const auto at = reinterpret_cast<std::uintptr_t>(target);
      // Only targets inside the window are checked for room. The end address is the last byte, so
      // a target right on it has room for one byte.
      if (!window.empty() && at >= lo && at <= hi && u64{bytes} > hi - at + 1) {
        ADD_FAILURE() << "image block " << b << " page " << k
                      << ": PageDataGetRead leaves no room for the page in the window (the "
                         "algorithm raises error 40)";
        continue;
      }
      // The algorithm reads nothing of a block with no place in the device.
      if (phys[socket] >= geo_.dev_blocks) continue;
      if (page_observer) page_observer({b, k, socket, target, bytes, info, true});
      // The page's programmed bytes, erased (0xFF) past them and past the device page.
      const auto it = devices[socket].find({phys[socket], k});
      const std::size_t held =
          it == devices[socket].end() ? 0 : std::min<std::size_t>(it->second.size(), page_bytes);
      const std::size_t copied = std::min<std::size_t>(held, bytes);
      if (copied) std::memcpy(target, it->second.data(), copied);
      // Covers pages that were never written as well: copied is 0 then, and the whole target
      // becomes 0xFF.
      std::memset(target + copied, 0xFF, bytes - copied);
    }
  }
  scheme_->NewImageDataNotify();
  return window;
}

// ---- errors ----------------------------------------------------------------------------------

std::string SchemeHarness::ErrorFile() const {
  if (const ExpectedScheme* row = FindExpectedScheme(id_)) return row->ErrorFile();
  ADD_FAILURE() << "no expected-scheme row for unique ID " << id_;
  return "";
}

// Runs the function once, then throws the caught error again so that ExpectHostError can make the
// comparisons.
void SchemeHarness::ExpectError(const std::function<void()>& fn, u32 number,
                                const std::string& text) {
  // The file is looked up afterwards: `fn` may be what constructs the scheme.
  const host::HostError e = CatchHostError(fn);
  ExpectHostError([&] { throw e; }, number, text, ErrorFile());
}

// Other exception types pass through. If nothing is raised, the test fails and the caller gets an
// error numbered 0, so its own checks can still run.
host::HostError CatchHostError(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const host::HostError& e) {
    return e;
  }
  ADD_FAILURE() << "no host error was raised";
  return host::HostError(0, 0, "", "");
}

void ExpectHostError(const std::function<void()>& fn, u32 number, const std::string& text,
                     const std::string& file) {
  const host::HostError e = CatchHostError(fn);
  EXPECT_EQ(e.number, number) << e.what();
  EXPECT_EQ(e.text, text) << e.what();
  EXPECT_EQ(e.file, file) << e.what();
}

// ---- the expected-scheme table ---------------------------------------------------------------

const ExpectedScheme* FindExpectedScheme(u32 id) {
  // Rows with a negative ID are skipped before the cast, because -1 would otherwise match
  // 0xFFFFFFFF. The pointer leads into the static table and stays valid.
  for (const ExpectedScheme& row : ExpectedSchemes())
    if (row.id >= 0 && static_cast<u32>(row.id) == id) return &row;
  return nullptr;
}

// Collects the files an error of this scheme may name: its own, and those of rows whose chain is
// the tail of its chain. A chain of BBMgr_Qualcomm and BBMgr_Skip thus takes in the rows that
// expect only the BBMgr_Skip line.
std::set<std::string> ErrorFilesOf(const ExpectedScheme& row) {
  std::set<std::string> files = {row.ErrorFile()};
  const std::string chain = row.dtor;
  for (const ExpectedScheme& base : ExpectedSchemes()) {
    // A class with no destructor line of its own shows exactly its base's chain.
    const std::string tail = base.dtor;
    if (tail.size() <= chain.size() &&
        chain.compare(chain.size() - tail.size(), tail.size(), tail) == 0)
      files.insert(base.ErrorFile());
  }
  return files;
}

// Compares the printed text with the row's chain plus the common base line. A "%x" in the chain
// stands for one or more hexadecimal digits, so "%x" accepts "1aF"; everything else must match
// exactly.
bool DestructorChainMatches(const ExpectedScheme& row, const std::string& got) {
  const std::string want = std::string(row.dtor) + "BadBlockMgr: dtor\n";
  std::size_t w = 0;
  std::size_t g = 0;
  while (w < want.size()) {
    if (want.compare(w, 2, "%x") == 0) {
      const std::size_t from = g;
      while (g < got.size() && std::isxdigit(static_cast<unsigned char>(got[g]))) ++g;
      // At least one digit is required, so an empty number does not pass.
      if (g == from) return false;
      w += 2;
      continue;
    }
    if (g >= got.size() || got[g] != want[w]) return false;
    ++w;
    ++g;
  }
  // Extra text after the expected chain, such as a destructor line too many, is a mismatch.
  return g == got.size();
}

}  // namespace bbmtest
