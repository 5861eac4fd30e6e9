// BadBlockMgr: the base class of every bad-block scheme, and the scheme registry.
//
// The NAND algorithm owns exactly one scheme object. It asks the scheme which physical block each
// image block goes to in each socket (BlockNumTranslate), which bytes to program into each page
// (PageDataGet) and how many blocks to handle, and tells it which blocks its scan found bad
// (NewDevicesNotify, ReportBadBlock, PostBadBlockInfo, BadBlocksReadNotify). The base holds the
// device geometry, the per-socket bad-block lists and the checks every scheme shares, and gives
// each virtual operation a default. The declaration order of the virtual operations is the slot
// order callers rely on; never reorder them.
//
// Schemes are created through the registry (Construct) from BB_SCHEME_PARAMS; each scheme unit
// registers itself with BBM_REGISTER_SCHEME (bbm/scheme_registration.h). Objects live in the
// LM_Phapi aligned buffer pool and are released with DeleteObj().
//
// Sockets are numbered 0 to 3; bit s of a socket mask is socket s. Messages show socket s as
// "Skt" followed by SocketNumChange(s + 1), i.e. 4 - s.
//
// All 32-bit quantities are u32. Errors go to the host's ErrorRaise, which does not return.
//
// What the algorithm (RirEdur) asks, in order. Initialize: GetBadBlockMarkOffset, Initialize,
// NewImageDataNotify, BB_QueryStyle (only with "bad block detection" set),
// BBMDisturbBlankCheck, GetNumBlocksPreProg, NumBlocksProgGet and QueryExpOnChipECCState of the
// selected blocks. Power-up: ResetVariantBeforeBBScan, the scan (below), GetBlocksToMarkBad,
// NewDevicesNotify, ReportBadBlock for each bad block in ascending order, ReportBackBadBlock,
// PostBadBlockInfo, BadBlocksReadNotify, GetNumBlocksPreProg. The scan: BB_InitialHandleBBMark;
// with a style of the scheme its protocol and BB_GetBadBlockInfo; then, unless that answered
// true, the factory marks (HasSpecialBBmark, GetSpecialBBmark). Power-down: the scan again
// (unless "Check BB Marker In DataFile" is 0), then CleanUpGetBlocksToMarkBad. SetBadBlockMarks:
// NewDevicesNotify, the scan, the reports, PostBadBlockInfo, BadBlocksReadNotify. Erase,
// program, verify, blank check and read come after power-up and ask for counts, translations
// and page data. Each comment below says when its hook is asked, what it may assume and what its
// answer changes; "helper" marks the operations the algorithm never calls, there for schemes.
#pragma once

#include <cstddef>

#include "hostif/algorithm_types.h"
#include "hostif/image_page_info.h"
#include "hostif/prog_api.h"
#include "hostif/types.h"

// The fourteen constructor values every scheme takes, in order, and the same names as arguments.
// A scheme constructor is written `X(BBM_CTOR_PARAMS) : Base(BBM_CTOR_ARGS) { ... }`.
#define BBM_CTOR_PARAMS                                                                      \
  u32 numDevBlocks, u32 numImgBlocks, u32 pagesPerBlock, u32 maxBadBlocks, u32 mainWords,    \
      u32 spareWords, FlashProgAPI *progApi, u8 busWidth, u32 dieAreaStart, u32 dieImgStart, \
      u32 dieAreaEnd, u32 dieImgEnd, u32 wholeMaxSize, u32 bbMarkOffset
#define BBM_CTOR_ARGS                                                                      \
  numDevBlocks, numImgBlocks, pagesPerBlock, maxBadBlocks, mainWords, spareWords, progApi, \
      busWidth, dieAreaStart, dieImgStart, dieAreaEnd, dieImgEnd, wholeMaxSize, bbMarkOffset

// Source file name carried by the base class's errors.
inline constexpr const char* kBadBlockMgrFile = "..\\BadBlockMgr";

class BadBlockMgr {
 public:
  static constexpr int MAX_SOCKET_NUM = kMaxSockets;
  static constexpr int kMaxSchemes = 256;  // registry capacity

  // ---- types ---------------------------------------------------------------------------------

  // The thirteen construction values of every scheme, in constructor order.
  struct BB_SCHEME_PARAMS {
    u32 numDevBlocks;       // blocks of the device (or die)
    u32 numImgBlocks;       // blocks the image may occupy
    u32 pagesPerBlock;      // pages per block
    u32 maxBadBlocks;       // bad blocks a device may have
    u32 mainWords;          // main-area size of a page in bus words
    u32 spareWords;         // spare-area size of a page in bus words
    FlashProgAPI* progApi;  // host interface
    u8 busWidth;            // data bus width in bits: 8 or 16
    u32 dieAreaStart;       // die split: first byte of the die's available area
    u32 dieImgStart;        // die split: first byte of the image slice for this die
    u32 dieAreaEnd;         // die split: end of the die's available area
    u32 dieImgEnd;          // die split: end of the image slice for this die
    u32 wholeMaxSize;       // die split: most user data of the whole device; 0 = no split
  };

  // How PageDataGet hands out a page.
  enum DATA_MODE_E : u32 {
    common = 0,      // data[0] serves every socket; a null data[0] skips the page
    per_socket = 1,  // data[s] for socket s; a null entry skips the page on that socket only
  };

  // One entry of a socket's bad-block list (ascending blockNum). replBlock is 0 in the base;
  // schemes that replace bad blocks keep the replacement there.
  struct BadBlkTable {
    u32 blockNum;
    u32 replBlock;
  };

  // Registry queries a scheme unit answers.
  enum BB_SUPPORT_QUERY_E : u32 {
    BB_QUERY_NAME = 0,       // const char*: the scheme name
    BB_QUERY_UNIQUE_ID = 1,  // the unique ID, an integer carried in the void*
    BB_QUERY_FILE_NAME = 2,  // const char*: "..\" followed by the unit's file name
    BB_QUERY_CONSTRUCT = 3,  // ConstructFn: the unit's Construct
  };

  // Bad-block scan styles answered by BB_QueryStyle.
  enum BB_MARK_STYLE_E : int {
    BBMARK_DEFAULT = 0,    // factory marks in the spare area (or the special mark list)
    BBMARK_PAGECHECK = 1,  // mark-query protocol (BB_MarkQueryPage ...)
    BBMARK_TABLE = 2,      // a table left on the device (BB_TableQueryPage ...)
  };

  // Tag of the aligned-pool operator new.
  enum ALIGNED_BUF_E { ALIGNED_BUF };

  using QueryFn = bool (*)(BB_SUPPORT_QUERY_E, void**);
  using ConstructFn = BadBlockMgr* (*)(BB_SCHEME_PARAMS*);

  // ---- construction --------------------------------------------------------------------------

  // Stores the values; clears flags, lists and counts. Reads nothing from the host.
  BadBlockMgr(BBM_CTOR_PARAMS);
  BadBlockMgr(const BadBlockMgr&) = delete;
  BadBlockMgr& operator=(const BadBlockMgr&) = delete;

  // Scheme objects come from the LM_Phapi aligned buffer pool. When a constructor raises, the
  // matching placement delete gives the buffer back.
  static void* operator new(std::size_t size, ALIGNED_BUF_E);
  static void operator delete(void* p, ALIGNED_BUF_E);
  // `delete scheme` is the same as scheme->DeleteObj().
  static void operator delete(void* p);

  // Runs the destructor, then gives the aligned buffer back.
  void DeleteObj();

  // ---- virtual operations, in slot order -----------------------------------------------------

  // 1. Asked once, at the algorithm's Initialize, right after construction and
  // GetBadBlockMarkOffset: the host's parameters and image size can be read, no device has been
  // scanned. The base reads the required good block area and "Spare area", allocates the
  // bad-block lists (m_blk_bad_max + 1 entries each) and registers the scheme with LM_Phapi;
  // overrides call it first, after changing m_blk_bad_max if they need to, and raise their
  // parameter errors here. The algorithm ignores the result (0 in the base).
  virtual u32 Initialize();
  // 2. Asked for every image block that erase (scheme style), program, verify, blank check and
  // read handle, and only for blk below NumBlocksProgGet() or NumBlocksReadGet(), after the
  // power-up reports. phys[0..3] come in holding blk; the answer is the physical block of image
  // block `blk` in each socket. The algorithm addresses exactly those blocks (through the die
  // table) and checks no bad blocks. An answer of 0xFFFFFFFF (or any block beyond the device)
  // says the image block has no place in that socket: the socket sits the block out on every
  // path, with no failure reported, so a walk that runs out of the device must raise its error
  // (40, as the skip walk does) rather than answer a block beyond it.
  virtual void BlockNumTranslate(u32 blk, u32* phys) = 0;
  // 3. Asked at Initialize and again at every erase, blank check, program and verify and every
  // translation, so it may depend on the bad blocks reported. It ends the program, blank-check
  // and scheme-style erase ranges and the verify and streaming ranges (unless the host's job is
  // a read-back verify, job 13); a full-device erase honours the host's block selection only
  // below it. A host range beyond it is cut, never an error.
  virtual u32 NumBlocksProgGet() = 0;
  // 4. Asked at every read, at a verify of the host's job 13 and at every translation: it ends
  // those ranges as NumBlocksProgGet ends the others.
  virtual u32 NumBlocksReadGet() = 0;
  // 5. Asked for each page of program and verify, just before PageDataGet: the bus words to
  // program or compare from the page's start. More than a device page is cut to it; fewer leave
  // the rest of the page erased (program) or unchecked (verify). The streaming path takes whole
  // pages only (error 553 otherwise). Base: main + spare once Initialize has run, else main.
  virtual u32 NumWordsProgPerPageGet(u32 blk, u32 page) {
    (void)blk;
    (void)page;
    return m_prog_spare ? m_page_size + m_spare_size : m_page_size;
  }
  // 6. Asked for each page of a read, just before PageDataGetRead: the bus words read into the
  // page's target, which must hold them. Base: NumWordsProgPerPageGet with the same arguments.
  virtual u32 NumWordsReadPerPageGet(u32 blk, u32 page) {
    return NumWordsProgPerPageGet(blk, page);
  }
  // 7. Asked for each page of program and verify (each block below NumBlocksProgGet, pages in
  // ascending order), of the pre-program blocks (through a one-block window of their bytes), by
  // the free-page analysis of "Skip Free Pages" and, with BBMDisturbBlankCheck, for page 0 of
  // each blank-checked block through a one-block window of 0xFF. `info` is the host's window; its
  // first and last valid byte bound what may be handed out (the base raises 40 for a page outside
  // it). Answer: mode common, data[0] serving every socket (the algorithm copies it into
  // data[1..3]; null skips the page), or mode per_socket, data[s] for socket s (null switches
  // socket s off for that page; such pages go out past the speed-up engine, one word at a time). On
  // a mark page the image's own mark is checked before programming (error 553 when it marks the
  // block bad) unless "Check BB Marker In DataFile" is 0. On the streaming path a common page must
  // be the window's bytes at the page's image offset (error 553) or null, and a per_socket page is
  // asked again with a pseudo window (imageKind 1) that the scheme must fill (error 552 otherwise).
  // The result is ignored (0 in the base).
  virtual int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
  // 8. Asked for each page of a read (blocks below NumBlocksReadGet): where the page read back
  // goes. A null target skips the page; a target inside the host's window must leave room for
  // the whole page there (error 40); a scheme's own buffer is written as it is. Base: the base
  // PageDataGet's data[0]. The result is ignored (0 in the base).
  virtual int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info);
  // 9. Asked after NewDevicesNotify at power-up and in SetBadBlockMarks (never at power-down),
  // once for each block bad in some socket, in ascending block order, so lists built from it
  // are sorted. socketMask is that block's information byte: bit s is socket s (bits 0-3), from
  // the scan and, at power-up, from GetBlocksToMarkBad. A nonzero answer stops with error 553
  // "Unknown error calling ReportBadBlock". Base: appends `blk` to the list of each socket in the
  // mask (at most m_blk_bad_max + 1 entries, m_bb_found counts on) and returns 0.
  virtual int ReportBadBlock(u16 socketMask, u32 blk);
  // 10. Asked once at power-up after the last ReportBadBlock, with the whole information array
  // (m_dev_blocks bytes, bit s of byte b: block b bad in socket s). The answer is ignored.
  virtual int ReportBackBadBlock(u8* info) {
    (void)info;
    return 0;
  }
  // 11. Asked at power-up after the scan and GetBlocksToMarkBad, and first in SetBadBlockMarks:
  // a new set of devices is about to be reported. Base: clears the lists and counts of every
  // socket (error 32 before Initialize).
  virtual void NewDevicesNotify();
  // 12. Asked after PostBadBlockInfo at power-up and in SetBadBlockMarks: the place to fail
  // sockets whose bad blocks break the scheme's rules (through the host's SocketFail). True
  // means the host asked to stop: power-up fails (logged "unexpected number or position of bad
  // blocks see eventlog"), SetBadBlockMarks raises 553. Base: too many bad blocks, block 0 bad,
  // a bad block in the required good block area.
  virtual bool BadBlocksReadNotify();
  // 13. Asked at Initialize after Initialize, and after every read that succeeded: the image
  // data may have changed. Base: nothing.
  virtual void NewImageDataNotify() {}
  // 14. Asked once at Initialize, before Initialize: a nonzero answer (its low 8 bits) replaces
  // the device's bad-block mark offset for the scan and the image mark check; 0 keeps it. Base:
  // m_bb_mark_offset.
  virtual u32 GetBadBlockMarkOffset() { return m_bb_mark_offset; }
  // 15. Asked at power-up after ReportBackBadBlock and in SetBadBlockMarks after the reports.
  // Base: writes each socket's bad blocks to the event log.
  virtual void PostBadBlockInfo();
  // 16. Asked at power-up right after the scan, before NewDevicesNotify. count[4] and list[4]
  // take per socket the blocks to mark bad (the lists stay the scheme's and must live until
  // CleanUpGetBlocksToMarkBad), pageBuf (one device page, all 0xFF) the page written into them
  // and pageCount how many of their first pages get it. 2 means none and nothing else is done.
  // Any other answer: the listed blocks count as bad from power-up on (reported, left out,
  // entries beyond the device ignored); with 0 the first program writes pageBuf into each listed
  // block in its own socket, unless it was bad there at the scan; with 1, or after a read, the
  // power-down scan counts them as bad as well, so they are no inconsistency. A second power-up
  // without power-down is then error 553 "Memory Leak Detected".
  virtual int GetBlocksToMarkBad(int* count, u32** list, u8* pageBuf, int* pageCount) {
    (void)count;
    (void)list;
    (void)pageBuf;
    (void)pageCount;
    return 2;
  }
  // 17. Asked at power-down after its scan, whatever GetBlocksToMarkBad answered: give back what
  // it handed out. Base: nothing.
  virtual void CleanUpGetBlocksToMarkBad(int* count, u32** list) {
    (void)count;
    (void)list;
  }
  // 18. Asked at the first program of each power cycle: true programs pages 0 and 1 of every
  // bad block with zeros, in the sockets where it is bad, as the host setting "Fill bad block
  // with zero" 1 does.
  virtual bool FillBadBlocksWithZeros() { return false; }
  // 19. Asked for each bad block during that fill: true erases the block first, in every socket.
  virtual bool EraseBadBlockBeforeFillWithZeros() { return false; }
  // 20. Asked at every factory-mark scan and for each image mark check (program, mark pages):
  // true makes GetSpecialBBmark's code list decide both the devices' and the image's marks, in
  // place of the mark word at the mark offset.
  virtual bool HasSpecialBBmark() { return false; }
  // 21. Asked whenever HasSpecialBBmark is true: the code list (16-bit codes, one per spare word
  // from spare word 0 on; 15, or the end of the spare area, ends it). The list must stay valid
  // while the scheme lives; null is error 553.
  virtual u16* GetSpecialBBmark() { return nullptr; }
  // 22. Asked at power-up before the scan (after the identification loop), not at power-down.
  // Base: nothing.
  virtual void ResetVariantBeforeBBScan() {}
  // 23. Asked at Initialize, at the end of power-up and at the first program of each power cycle:
  // the number of blocks programmed and verified from the image in a step of their own before
  // the others. Each such block is deselected at the host so the main pass leaves it alone, and
  // selected again at the next power-up.
  virtual u32 GetNumBlocksPreProg() { return 0; }
  // 24. Asked for each index below GetNumBlocksPreProg: the image block (a host sector that the
  // device's sector table must hold, error 40 otherwise), with the physical block of each socket
  // in phys[0..3]; those are programmed as given, without BlockNumTranslate.
  virtual u32 GetPreProgBlock(u32 index, u32* phys) {
    (void)index;
    (void)phys;
    return 0xFFFFFFFFu;
  }
  // 25. Helper. Skip walk from `from`: image block `blk` goes to the (blk - from + 1)-th good
  // block at or after `from` in each socket; error 40 when an active socket runs past the device.
  virtual void BlockNumTranslate_Skip(u32 blk, u32* phys, u32 from);
  // 26. Helper. Byte-order swap of `len` bytes in groups of `width` bits (0: the bus width;
  // len 0: one page); a null dst swaps in place.
  virtual void BBMgr_SwapEndian(u8* src, u32 len, u8* dst, u8 width);
  // 27. Asked at Initialize and at every blank check: true asks PageDataGet for page 0 of each
  // block (through a one-block window of 0xFF) and blank-checks the block only in the sockets
  // that get data: a common null page skips the block, a per_socket null entry the socket.
  virtual bool BBMDisturbBlankCheck() { return false; }
  // 28. Helper. Condenses `n` bus words of a table page (0: a whole page): width 16 copies the
  // big-endian units, width 8 keeps the low-order (second) byte of each.
  virtual void BBTable_Flexmemcpy(u8* dst, u8* src, u32 n, u8 width);
  // 29. Asked once at Initialize, and only with the host setting "bad block detection" nonzero
  // (without it the scan reads the factory marks and the style hooks are never asked): the
  // scan style, BBMARK_DEFAULT, BBMARK_PAGECHECK or BBMARK_TABLE; another answer is error 553.
  virtual int BB_QueryStyle() { return BBMARK_DEFAULT; }
  // 30. Asked at the start of every scan, after the reset. The answer is ignored.
  virtual bool BB_InitialHandleBBMark() { return true; }
  // 31. Page-check style: asked for each block of each die in ascending order, for query 0, 1, ..
  // below BB_MarkGetNumPages(block) and the pages per block. Names the page to read (below the
  // pages per block, or the block's pages end) and fills, for each of the page's bus words
  // (main + spare), the expected value (0xFFFF when it comes) and the compare mask (0 when it
  // comes; a set bit is not compared). 0 means no such page: the block's pages end.
  virtual int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) {
    (void)query;
    (void)block;
    (void)page;
    (void)expected;
    (void)mask;
    return 0;
  }
  // 32. Asked after each page named by BB_MarkQueryPage with results[k] = the sockets whose word
  // k differs (bit s: socket s). Low byte nonzero: a hit (with option word 4 bit 1 the next
  // block's safety identification is left out); high byte: sockets whose scan ends; an active
  // socket among them ends the whole page-check scan. Base: 0xFF00.
  virtual u16 BB_MarkAnalyzePageResult(int query, int block, u16* results) {
    (void)query;
    (void)block;
    (void)results;
    return 0xFF00;
  }
  // 33. Asked once per block in the page-check scan: the number of queries for the block.
  virtual int BB_MarkGetNumPages(int block) {
    (void)block;
    return 0;
  }
  // 34. Table style: asked for index 0, 1, .. below BB_TableGetNumPages and the device's pages:
  // the physical block and page of table page `index`, read in every socket at once. 0 means no
  // such page and ends the table; a block or page outside the device ends it too.
  virtual int BB_TableQueryPage(int index, int& block, int& page) {
    (void)index;
    (void)block;
    (void)page;
    return 0;
  }
  // 35. Asked after each table page is read: pages[s] holds socket s's page, main + spare bus
  // words as 16-bit units most significant byte first whatever the host's byte order (on x8 the
  // low-order byte is the device's). Read them through bbm/kit/bus_words.h (or condense them
  // with BBTable_Flexmemcpy), never as native u16. The pages live only during the call; false
  // ends the table.
  virtual bool BB_TableAnalyzeResult(int index, u16** pages) {
    (void)index;
    (void)pages;
    return false;
  }
  // 36. Asked once per table scan: the number of table pages to try.
  virtual int BB_TableGetNumPages() { return 0; }
  // 37. Asked after the page-check or table protocol, while some socket is still active. info is
  // the scan's information array (m_dev_blocks bytes: zero at power-up and power-down, still
  // power-up's picture in SetBadBlockMarks). True: info[b] (bit s
  // = socket s) holds the bad blocks and the factory-mark scan is skipped. False: with "bad block
  // detection" 1 the scan fails (every active socket failed, power-up fails), with 2 or more the
  // factory marks are read instead.
  virtual bool BB_GetBadBlockInfo(u8* info) {
    (void)info;
    return false;
  }
  // Asked right after BB_GetBadBlockInfo answered true: the last block its answer covers. The
  // factory marks of the blocks past it are scanned as on a fresh device and added. Base: every
  // block (0xFFFFFFFF).
  virtual u32 BB_TableReach() { return 0xFFFFFFFFu; }
  // 38. Helper.
  virtual u32 GetPIValue(u32* values, u32 n) {
    (void)values;
    (void)n;
    return 0;
  }
  // 39. Asked at Initialize for every program block the host selects, and per block at every
  // verify: the sockets that expect the device's on-chip ECC enabled for `block`. Nonzero at
  // Initialize switches the streaming path off; at verify any socket in it leaves the spare area
  // out of the compare in every socket, as the host's "Hardware ECC" does.
  virtual u32 QueryExpOnChipECCState(int block) {
    (void)block;
    return 0;
  }
  // 40. Asked at every erase: true (as option word 4 bit 0) erases each image block below
  // NumBlocksProgGet that the host selects, at its translated block in each socket; false
  // erases the device by physical block, leaving bad blocks alone in their sockets unless the
  // "Bad block handling type" is 0.
  virtual bool NeedBBMStyleErase() { return false; }
  // 41. Asked once per block at every verify, with the image block number in `page`: the bit
  // errors allowed in one page of it. The allowance in force is the smaller of this and the
  // host's "Error bits allowed in one page". 0xFFFFFFFF: no limit of the scheme's own.
  virtual u32 ErrorBitsAllowedPerPage(int page) {
    (void)page;
    return 0xFFFFFFFFu;
  }
  // 42. Helper: the sector allowance the verify uses is the host's "Error bits allowed per
  // sector". Base: ErrorBitsAllowedPerPage(n).
  virtual u32 ErrorBitsAllowedPerSector(int n) { return ErrorBitsAllowedPerPage(n); }
  // 43. Asked once per block at every verify: the bit errors allowed in the whole block, per
  // socket. Below 0x0FFFFFFF it needs the speed-up engine: the standard path raises 552.
  // 0xFFFFFFFF: no limit.
  virtual u32 TotallyErrorBitsAllowedInBlock(int block) {
    (void)block;
    return 0xFFFFFFFFu;
  }
  // 44. Run when the algorithm is destroyed (DeleteObj). Base: frees the lists.
  virtual ~BadBlockMgr();

  // ---- non-virtual helpers -------------------------------------------------------------------

  // The image size (EnvStringGet(18), decimal) checked against `limit`, the largest image the
  // scheme accepts, and against the die-split limits; error 41 when too large. Returns the image
  // size.
  u32 UserDataSizeCheck(u64 limit);
  // A mandatory parameter: error 553 "Missing parameter: %s" at the caller's line and file.
  bool SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file);
  // Copies socket `socket`'s listed block numbers into m_bb_list_p; returns the count.
  u32 GetBadBlockTable(u32 socket, u32** list);
  // 5 - n: socket s is shown as SocketNumChange(s + 1).
  static u32 SocketNumChange(u32 n) { return 5 - n; }

  // ---- registry ------------------------------------------------------------------------------

  // Appends a scheme's query function; returns the new count, or -1 when the registry is full.
  static int AddBBScheme(QueryFn fn);
  // Prints the registered schemes on the debug console; returns their number.
  static int GetAllBBSchemes();
  // Builds the scheme whose unique ID the parameter `paramName` (default "Bad block handling
  // type") holds.
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, const char* paramName = nullptr);
  // The first registered query function that answers `id`; false (and null) when none.
  static bool GetBBSchemeCallBack(int id, QueryFn* out);
  static bool BBSchemeGetName(QueryFn fn, const char** out);
  static bool BBSchemeContruct(QueryFn fn, BB_SCHEME_PARAMS* params, BadBlockMgr** out);

  // ---- host parameter names ------------------------------------------------------------------
  static const char* m_spec_func_RBA_start;              // "RBA area: Start block"
  static const char* m_spec_func_RBA_size;               // "RBA area: Number of blocks"
  static const char* m_spec_func_UBA_start;              // "UBA area: Start block"
  static const char* m_spec_func_BB_type;                // "Bad block handling type"
  static const char* m_spec_func_spare_area_type;        // "Spare area"
  static const char* m_spec_func_needed_good_blk_start;  // "Required good block area: Start block"
  static const char*
      m_spec_func_needed_good_blk_size;  // "Required good block area: Number of blocks"

  // ---- data members, in declaration order ----------------------------------------------------
  u32 m_dev_blocks;      // blocks of the device (or die)
  u32 m_img_blocks;      // blocks the image may occupy
  u32 m_die_area_start;  // die split values (used by UserDataSizeCheck)
  u32 m_die_img_start;
  u32 m_whole_max_size;
  u32 m_die_area_end;
  u32 m_die_img_end;
  u32 m_pages_per_block;
  u32 m_page_size;          // main-area words per page
  u32 m_page_size_copy;     // main-area words per page as programmed (equal after construction)
  u32 m_spare_size;         // spare-area words per page
  u32 m_total_page_size;    // main + spare words
  u32 m_mainarea_sz_bytes;  // main-area bytes
  u32 m_spare_sz_bytes;     // spare-area bytes
  u32 m_page_bytes;         // bytes of a device page, spare included
  u32 m_page_sz_bytes;      // bytes of an image page (the image page stride); = m_page_bytes
  s32 m_dev_word_size;      // bytes per bus word: 1 or 2
  u32 m_bus_width;          // bits per bus word: 8 or 16
  u32 m_prog_spare;         // 1 after Initialize: pages are programmed and read with the spare
  u32 m_blk_bad_max;        // capacity of each list is m_blk_bad_max + 1
  u32 m_needed_good_start;  // required good block area [start, start + size)
  u32 m_needed_good_size;
  bool m_initialized;
  FlashProgAPI* m_api_p;
  BadBlkTable* m_bb_table_p[MAX_SOCKET_NUM];  // per socket: the listed bad blocks
  u32* m_bb_list_p;                           // filled by GetBadBlockTable
  u32 m_bb_count[MAX_SOCKET_NUM];             // entries listed per socket
  u32 m_bb_found[MAX_SOCKET_NUM];             // bad blocks reported per socket (not capped)
  u32 m_bb_mark_offset;
  u32 m_post_count;  // PostBadBlockInfo calls since Initialize

 protected:
  // Raises a host error (does not return): through m_api_p, or LM_Phapi when there is none.
  [[noreturn]] void Raise(u32 error, u32 line, const char* file, const char* text = nullptr) const;
  // The active DUT mask of LM_Phapi (bit s = socket s).
  static u32 ActiveSockets();
  // Entries of each bad-block list as Initialize sized them: min(m_blk_bad_max, m_dev_blocks) +
  // 1, so that no allowance wraps or asks for more than the device can list.
  u32 BadListEntries() const { return m_bb_table_entries; }

 private:
  static void* operator new(std::size_t) = delete;  // schemes live in the aligned pool
  void FreeLists();
  u32 m_bb_table_entries = 0;  // entries allocated per list
};
