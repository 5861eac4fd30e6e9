// The scheme harness: drives a bad-block scheme the way the NAND algorithm does, on the host
// stand-in and the simulated board, and dumps what the scheme would write.
//
//   bbmtest::SchemeHarness h({.dev_blocks = 64, .max_bad = 4});
//   h.host().set_param("device blocks offset", 3);
//   h.Create(53);                         // construct by unique ID, then the initialisation calls
//   h.Scan({{{5, 9}, {}, {2}, {}}});      // per socket bad blocks, the power-up's report calls
//   auto map = h.Translation();           // per socket: physical block of each image block
//   auto dev = h.Program();               // per socket: (physical block, page) -> bytes
//   h.ExpectLayout({bad, map});           // one line of a layout table
//
// Every driver calls the scheme's operations in the order, with the arguments and with the
// buffer layouts the algorithm uses, so a scheme that passes here meets the same calls in a job.
//
// The harness is strict: Program() fails the test when a page is programmed twice, when a page
// goes into a block its socket reported bad, or into a block beyond the device. A translation
// of 0xFFFFFFFF is a scheme's "no block": the algorithm programs, verifies and reads nothing of
// that image block in that socket, and neither does the harness. A scheme whose layout does one
// of the others on purpose says so in its own test, with the reason:
//
//   h.AllowTwice("the boot block is written once per copy and the copies overlap");
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "bbm/scheme_registration.h"
#include "platform/host/sim_host.h"
#include "platform/sim/board.h"

namespace bbmtest {

struct Geometry {
  u32 dev_blocks = 64;
  u32 img_blocks = 64;
  u32 pages_per_block = 4;
  u32 max_bad = 8;
  u32 main_words = 512;
  u32 spare_words = 16;
  u8 bus_width = 8;
  u32 die_area_start = 0;
  u32 die_img_start = 0;
  u32 die_area_end = 0;
  u32 die_img_end = 0;
  u32 whole_max_size = 0;

  u32 word_bytes() const { return bus_width / 8u; }
  u32 page_words() const { return main_words + spare_words; }
  u32 page_bytes() const { return page_words() * word_bytes(); }
};

// Per socket (index 0-3): a list of block numbers.
using SocketLists = std::array<std::vector<u32>, 4>;
// The same list for all four sockets.
SocketLists Same(const std::vector<u32>& blocks);
// One socket's programmed pages: (physical block, page) -> the bytes programmed.
using DeviceImage = std::map<std::pair<u32, u32>, std::vector<u8>>;
// The four sockets' devices: what Program() says they hold, or pages a test puts there for the
// scan drivers to read. A page that is not listed is erased.
using Devices = std::array<DeviceImage, 4>;

// One line of a layout test: the bad blocks each socket reports, and per socket the physical
// block of every image block the scheme programs (NumBlocksProgGet of them).
struct Layout {
  enum Next {
    kUnchecked,   // the block after the last is not looked at
    kError40,     // translating it raises error 40 (with the scheme's file, no text)
    kTranslates,  // it translates without an error
  };
  SocketLists bad;
  SocketLists map;
  Next next = kUnchecked;
};

// One page the table-read protocol read: BB_TableQueryPage(index) named (block, page).
struct TableRead {
  int index;
  int block;
  int page;
  bool operator==(const TableRead&) const = default;
};

// One page of the mark-query protocol: query `query` of `block` read `page`, and
// BB_MarkAnalyzePageResult answered `answer`.
struct MarkRead {
  int block;
  int query;
  int page;
  u16 answer;
  bool operator==(const MarkRead&) const = default;
};

// A block of the pre-program step as Program() handled it.
struct PreProgBlock {
  u32 block;                // GetPreProgBlock's image block
  std::array<u32, 4> phys;  // its physical block per socket
  bool from_image;          // false: its sector ends beyond the image (0xFF past the image)
  bool taken_out;           // selected at the host: deselected for the main pass
  bool operator==(const PreProgBlock&) const = default;
};

// The host stand-in with the order of BlockSelect and BlockSelectDone calls kept as text.
class HarnessHost : public host::SimHost {
 public:
  void BlockSelect(u32 kind, u32 block, u32 selected) override;
  void BlockSelectDone() override;
  std::vector<std::string> select_log;  // "kind:block:selected" and "done"
};

class SchemeHarness {
 public:
  explicit SchemeHarness(const Geometry& g = {});
  ~SchemeHarness();
  SchemeHarness(const SchemeHarness&) = delete;
  SchemeHarness& operator=(const SchemeHarness&) = delete;

  HarnessHost& host() { return host_; }
  const Geometry& geometry() const { return geo_; }
  BadBlockMgr::BB_SCHEME_PARAMS Params();
  // The sockets the programmer reports active (bit s = socket s); all four by default.
  void SetActiveSockets(u32 mask);

  // One page the scheme pointed at: PageDataGet's data for a socket Program() writes, or
  // PageDataGetRead's target in ReadBack(). `window` is the window the call was given.
  struct PagePointer {
    u32 image_block;
    u32 page;
    u32 socket;  // the socket written (ReadBack: the socket read)
    const u8* data;
    u32 bytes;  // the bytes taken from (or written to) `data`
    const ImagePageInfo& window;
    bool read;  // ReadBack's target
  };
  // Told about every such page before it is used; a fuzzer checks where the pointers lie.
  std::function<void(const PagePointer&)> page_observer;
  // Per socket: pages whose every program, and blocks whose every erase, the device refuses
  // (an injected fault). The writes into bad blocks on the first program (marks, zero fills and
  // the fill's erase) check no status, so such a page or block keeps what it held; an image or
  // pre-program page is written all the same, since the algorithm's status check fails that
  // socket.
  std::array<std::set<std::pair<u32, u32>>, 4> refused_programs;
  std::array<std::set<u32>, 4> refused_erases;

  // ---- the strict checks' opt-outs (each with the reason the layout does it) ---------------
  void AllowTwice(const std::string& reason);
  void AllowBadTarget(const std::string& reason);
  void AllowBeyondDevice(const std::string& reason);

  // ---- construction --------------------------------------------------------------------------

  // Sets "Bad block handling type" to `id` and builds the scheme through the registry.
  BadBlockMgr& Construct(u32 id);
  // Construct, then what the algorithm's Initialize asks of the scheme, in its order:
  // GetBadBlockMarkOffset, Initialize, NewImageDataNotify, BB_QueryStyle (when the host's "bad
  // block detection" is set), BBMDisturbBlankCheck, GetNumBlocksPreProg, NumBlocksProgGet and
  // QueryExpOnChipECCState for the selected blocks until one answers nonzero.
  BadBlockMgr& Create(u32 id);
  // A scheme class of the test's own, not registered: built from the harness's values, then
  // the same calls as Create. Errors are checked with ExpectHostError (it has no row).
  template <class T>
  T& CreateLocal() {
    Destroy();
    id_ = kNoId;
    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    scheme_ = bbm::ConstructScheme<T>(&p);
    RunInitialize();
    return static_cast<T&>(*scheme_);
  }
  BadBlockMgr& scheme() { return *scheme_; }
  // What GetBadBlockMarkOffset answered before Initialize: the offset the algorithm's factory
  // scan takes (a scheme may change its own offset in Initialize, after the algorithm asked).
  u32 MarkOffsetBeforeInitialize() const { return offset_before_init_; }
  bool has_scheme() const { return scheme_ != nullptr; }
  template <class T>
  T& as() {
    return dynamic_cast<T&>(*scheme_);
  }
  // The end of the power cycle (CleanUpGetBlocksToMarkBad after a scan), then DeleteObj (also
  // done by the destructor).
  void Destroy();

  // ---- the power-up scan ---------------------------------------------------------------------

  // The power-up up to the bad-block reports, with `bad` as what the scan found:
  // ResetVariantBeforeBBScan, BB_InitialHandleBBMark, the special mark list (HasSpecialBBmark,
  // GetSpecialBBmark), GetBlocksToMarkBad (its blocks join the reported ones), NewDevicesNotify
  // and one ReportBadBlock per block in ascending order with the mask of the sockets where it is
  // bad.
  void Report(const SocketLists& bad);
  // Report, then ReportBackBadBlock, PostBadBlockInfo and BadBlocksReadNotify; returns the
  // notification's result (true: the power-up fails).
  bool Scan(const SocketLists& bad);
  // The whole power-up scan with the devices holding `pages`: with the host's "bad block
  // detection" set and a table or mark-query style, that protocol reads the pages and
  // BB_GetBadBlockInfo gives the bad blocks (with detection 1 a refusal fails the power-up;
  // with 2 the factory marks are used; past BB_TableReach the factory marks add theirs);
  // otherwise `factory_bad` are the blocks the factory marks show. Then as Scan. Returns true when the power-up fails.
  bool PowerUp(const Devices& pages, const SocketLists& factory_bad = {});
  // The table-read protocol alone: BB_TableGetNumPages, then per index BB_TableQueryPage (an
  // answer of 0 ends the table) and BB_TableAnalyzeResult with the four sockets' pages as
  // big-endian bus words, until it answers false. On an 8-bit bus each byte is read as the bus
  // word 0xFF00 | byte, as the floating upper lines give it.
  std::vector<TableRead> TableScan(const Devices& pages);
  // The mark-query protocol alone: per device block BB_MarkGetNumPages, then per query
  // BB_MarkQueryPage (an answer of 0 ends that block's pages) with the expected words preset to
  // 0xFFFF and the masks to 0, and BB_MarkAnalyzePageResult with each word's mask of the active
  // sockets that differ; an answer naming an active socket in its high byte ends the scan.
  std::vector<MarkRead> MarkScan(const Devices& pages);
  // The page words the power-up's mark scan reads at most (every block's mark pages, each a
  // whole page); 0 when the power-up reads no marks page by page.
  u64 MarkScanWords();
  // BB_GetBadBlockInfo on a zeroed block array: the bad blocks per socket, or nothing when it
  // answered false.
  std::optional<SocketLists> BadBlockInfo();
  // The scheme's special mark list as the scan reads it: nothing when HasSpecialBBmark is
  // false; the codes up to the end code (15, included) or one per spare word. A true
  // HasSpecialBBmark with a null list fails the test.
  std::optional<std::vector<u16>> SpecialMarks();
  // Whether the scan finds a block bad whose mark page is `page` (main then spare bytes), by
  // the code list `codes`: the spare words are compared with 0xFFFF under each code's mask.
  // With `zero_is_bad` (option word 4 bit 7) they are compared with 0 and the block is bad
  // where the list's compare does not hold: with odd codes, any compared word of 0 makes it
  // bad. The page is judged alone: with `zero_is_bad` an erased page in another socket keeps
  // the scan from ending the list early, which this does not follow.
  bool SpecialMarkFindsBad(const std::vector<u16>& codes, const std::vector<u8>& page,
                           bool zero_is_bad = false) const;

  // ---- the layout ----------------------------------------------------------------------------

  // The host image: img_blocks x pages_per_block pages of m_page_sz_bytes bytes, by default a
  // pattern in which every page differs (PatternByte). Built on first use.
  std::vector<u8>& image();
  static u8 PatternByte(u64 offset) {
    return static_cast<u8>(offset ^ (offset >> 8) ^ (offset >> 16) ^ 0x5A);
  }
  // Replaces the host image with `bytes`, padded with 0xFF to the image area as the host hands
  // it over; the host reports the size of `bytes` (EnvStringGet(18)).
  void SetImage(std::vector<u8> bytes);
  // The bytes of image page (blk, page).
  std::vector<u8> ImagePage(u32 blk, u32 page);
  // The whole host image as one window.
  ImagePageInfo Window();

  // Per socket: the physical block of logical blocks 0 .. blocks - 1 (default NumBlocksProgGet).
  SocketLists Translation(std::optional<u32> blocks = std::nullopt);
  // Per socket: every page a program operation writes into the devices. First what the
  // algorithm writes into bad blocks on the first program of a power cycle (GetBlocksToMarkBad's
  // page, the zeros of "Fill bad block with zero" or FillBadBlocksWithZeros, the marks of
  // handling type 88), then the pre-program blocks (GetNumBlocksPreProg, GetPreProgBlock, each
  // programmed and fetched again for its verify, and deselected at the host), then the blocks
  // below NumBlocksProgGet (passing over blocks the host deselected when `honour_selection`),
  // each page NumWordsProgPerPageGet bus words of PageDataGet's data; a null pointer programs
  // nothing. Only active sockets are written. A page written twice holds the AND of the two, as
  // the device keeps it. The pre-program blocks are selected again at the end, as the next
  // power-up does. The strict checks apply to the scheme's pages.
  Devices Program(bool honour_selection = true);
  // The pre-program blocks of the last Program().
  const std::vector<PreProgBlock>& PreProgrammed() const { return pre_programmed_; }
  // Per socket: the bad blocks the last Program() erased before it filled them with zeros
  // (EraseBadBlockBeforeFillWithZeros); their factory marks are gone.
  const std::array<std::set<u32>, 4>& ErasedBadBlocks() const { return erased_; }
  // One line of a layout table: Scan(c.bad) passes; NumBlocksProgGet is the length of each
  // socket's map; Translation() equals c.map; the next block does what c.next says (error 40
  // from the scheme's file or a base scheme's, whose walk it may use); Program() passes the
  // strict checks.
  void ExpectLayout(const Layout& c);
  // What the host receives when socket `socket` is read back: a window over the image area, all
  // 0xFF, filled as the algorithm's read does (NumBlocksReadGet, BlockNumTranslate,
  // NumWordsReadPerPageGet and PageDataGetRead per page, the device page copied to where
  // PageDataGetRead points; a null pointer reads nothing), then NewImageDataNotify.
  std::vector<u8> ReadBack(u32 socket, const Devices& devices);

  // ---- errors --------------------------------------------------------------------------------

  // Expects `fn` to raise host error `number` with `text` (empty: none) and the file the
  // scheme's errors carry, as its expected-scheme row gives it.
  void ExpectError(const std::function<void()>& fn, u32 number, const std::string& text);
  // The BlockSelect calls made so far, as "kind:block:selected" texts, with "done" for each
  // BlockSelectDone.
  const std::vector<std::string>& BlockSelectLog() const { return host_.select_log; }

 private:
  struct Opt {
    bool allowed = false;
    std::string reason;
  };
  struct MarkBad {
    int result = 2;
    int count[4] = {};
    u32* list[4] = {};
    std::vector<u8> page;
    int pages = 0;
  };
  // The front of the power-up: style scan (when `pages`), then the reports. False: the style
  // scan failed the power-up before any report.
  static constexpr u32 kNoId = 0xFFFFFFFFu;
  static constexpr u32 kNoBlock = 0xFFFFFFFFu;  // a translation that names no block
  void RunInitialize();
  bool ReportFrom(const Devices* pages, const SocketLists& bad);
  bool FinishScan();
  void EndPowerCycle();
  // One socket's written page, or null where the page is erased.
  const std::vector<u8>* PageBytes(const Devices& pages, u32 socket, u32 block, u32 page) const;
  // The bus word `word` of a page as the controller reads it (erased bytes read 0xFF; an
  // inactive socket floats high).
  u16 BusWord(const std::vector<u8>* bytes, bool active, u32 word) const;
  void ProgramBlock(Devices& dev, u32 block, const u32* phys, ImagePageInfo& info);
  void PreProgram(Devices& dev);
  void BadBlockWrites(Devices& dev);
  void Write(Devices& dev, u32 socket, u32 block, u32 page, const u8* data, u32 bytes,
             bool scheme_page, u32 image_block);
  std::string ErrorFile() const;

  Geometry geo_;
  sim::Board board_;
  HarnessHost host_;
  BadBlockMgr* scheme_ = nullptr;
  u32 id_ = 0;
  bool image_built_ = false;
  // Harnesses alive in this process, oldest first: the newest one owns the board and the host
  // the module reaches, and module-wide state is reset only when the last one ends.
  static std::vector<SchemeHarness*>& Live();
  int style_ = BadBlockMgr::BBMARK_DEFAULT;
  u32 detection_ = 0;
  u32 offset_before_init_ = 0;
  Opt twice_, bad_target_, beyond_;
  int failures_[3] = {};  // strict-check failures reported so far, per kind
  bool scanned_ = false;
  std::vector<u8> info_;                   // per block: bit s = reported bad in socket s
  std::vector<u8> initial_bad_;            // before GetBlocksToMarkBad's blocks joined
  std::array<std::set<u32>, 4> reported_;  // blocks given to ReportBadBlock, per socket
  std::array<std::set<std::pair<u32, u32>>, 4> scheme_pages_;  // image pages programmed, per socket
  MarkBad mark_bad_;
  std::vector<PreProgBlock> pre_programmed_;
  std::array<std::set<u32>, 4> erased_;
};

// Runs `fn` and returns the host error it raised; a test failure when it raised none.
host::HostError CatchHostError(const std::function<void()>& fn);
// Expects `fn` to raise host error `number` with `text` (empty: none) from `file`.
void ExpectHostError(const std::function<void()>& fn, u32 number, const std::string& text,
                     const std::string& file);

// The registered schemes the module must hold; each family of schemes keeps its rows in a file
// of its own under support/bbm/expected/. One line per scheme:
//
//   {"Techsonic Mode4 style", 53, "..\\BBMgr_MODE4", "BBMgr_MODE4: dtor\nBBMgr_Skip: dtor\n"},
struct ExpectedScheme {
  const char* name;
  int id;
  const char* file;  // as the registry gives it, with the leading "..\"
  // The debug-console lines DeleteObj prints, the scheme's own first; the base's closing
  // "BadBlockMgr: dtor\n" is not repeated here. "%x" stands for any hexadecimal number.
  const char* dtor;
  // The file the scheme's own errors carry; null: the same as `file`.
  const char* error_file = nullptr;
  // A geometry the scheme can be constructed on, for a scheme whose constructor refuses the
  // harness's default one (a page geometry looked up in a table); null: the default.
  const Geometry* geometry = nullptr;
  // The bad-block mark offset the constructor leaves (GetBadBlockMarkOffset before Initialize).
  u32 mark_offset = 0;

  std::string ErrorFile() const { return error_file ? error_file : file; }
  Geometry ConstructibleGeometry() const { return geometry ? *geometry : Geometry{}; }
};
const std::vector<ExpectedScheme>& ExpectedSchemes();
// The row of unique ID `id`, or null.
const ExpectedScheme* FindExpectedScheme(u32 id);
// The files the scheme's errors may carry: its own, and those of the schemes it derives from
// (the rows whose destructor chain ends its chain or equals it, for a class without a line of
// its own), whose code raises with their own file.
std::set<std::string> ErrorFilesOf(const ExpectedScheme& row);
// Whether console text `got` is the row's destructor chain followed by the base's line.
bool DestructorChainMatches(const ExpectedScheme& row, const std::string& got);

}  // namespace bbmtest
