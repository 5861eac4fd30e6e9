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
// Format descriptions of some schemes call members and host operations by other names; in this
// code they are: m_pages_per_blk -> m_pages_per_block, m_mainarea_sz / m_main_sz_words ->
// m_page_size, m_prog_main_sz_words -> m_page_size_copy, m_spare_sz / m_spare_sz_words ->
// m_spare_size, m_page_sz / m_page_sz_words -> m_total_page_size, the image page size
// (m_img_page_sz_bytes) -> m_page_sz_bytes and the device page size -> m_page_bytes (the two are
// equal), m_dev_width / m_DataWidth -> m_bus_width, m_max_bad_blocks -> m_blk_bad_max,
// m_needed_good_blk_* / m_req_good_* -> m_needed_good_start / m_needed_good_size,
// m_flashapi_p -> m_api_p, m_prog_spare_area -> m_prog_spare, the per-socket lists
// (m_bad_blk_list, m_bb_list_p[4]) -> m_bb_table_p (m_bb_list_p here is GetBadBlockTable's
// scratch copy), m_num_bad_blks -> m_bb_count, m_bad_blk_found -> m_bb_found,
// m_BadBlkmarkOffset -> m_bb_mark_offset, the five die-split words (m_param7 ..) -> m_die_*
// and m_whole_max_size; host SFValueGet -> ParamValueGet, EventLogWrite -> LogWrite,
// SocketFailSet / DeviceStatusSet -> SocketFail, MemBufGet / MemBufFree -> MemAlloc / MemFree,
// BlockFlagSet / BlockFlagGet -> BlockSelect / BlockSelected, BlockFlagsApply ->
// BlockSelectDone, SocketStatusGet -> SocketStateGet.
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

  // 1. Reads the required good block area and "Spare area", allocates the bad-block lists and
  // registers the scheme with LM_Phapi. Scheme overrides call it first (after changing
  // m_blk_bad_max if they need to). Returns 0; a scheme may return its own result.
  virtual u32 Initialize();
  // 2. phys[0..3]: the physical block of image block `blk` in each socket.
  virtual void BlockNumTranslate(u32 blk, u32* phys) = 0;
  // 3. Image blocks to program, erase and blank-check.
  virtual u32 NumBlocksProgGet() = 0;
  // 4. Image blocks to read and verify.
  virtual u32 NumBlocksReadGet() = 0;
  // 5. Bus words per page: main + spare once Initialize has run, else main.
  virtual u32 NumWordsProgPerPageGet(u32 blk, u32 page) {
    (void)blk;
    (void)page;
    return m_prog_spare ? m_page_size + m_spare_size : m_page_size;
  }
  // 6. NumWordsProgPerPageGet with the same arguments.
  virtual u32 NumWordsReadPerPageGet(u32 blk, u32 page) {
    return NumWordsProgPerPageGet(blk, page);
  }
  // 7. The page data of image block `blk`, page `page` (image page by default). Returns 0.
  virtual int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
  // 8. Where a page read back is stored: the base PageDataGet's data[0]. Returns 0.
  virtual int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info);
  // 9. Appends `blk` to the list of each socket in the mask. Returns 0.
  virtual int ReportBadBlock(u16 socketMask, u32 blk);
  // 10.
  virtual int ReportBackBadBlock(u8* info) {
    (void)info;
    return 0;
  }
  // 11. Clears the lists and counts of every socket.
  virtual void NewDevicesNotify();
  // 12. Checks the lists; true when the host asked to stop after a socket failure.
  virtual bool BadBlocksReadNotify();
  // 13.
  virtual void NewImageDataNotify() {}
  // 14.
  virtual u32 GetBadBlockMarkOffset() { return m_bb_mark_offset; }
  // 15. Writes each socket's bad blocks to the event log.
  virtual void PostBadBlockInfo();
  // 16. Per socket counts and lists of blocks to mark bad, the page written into them and the
  // number of pages; 2 means none.
  virtual int GetBlocksToMarkBad(int* count, u32** list, u8* pageBuf, int* pageCount) {
    (void)count;
    (void)list;
    (void)pageBuf;
    (void)pageCount;
    return 2;
  }
  // 17.
  virtual void CleanUpGetBlocksToMarkBad(int* count, u32** list) {
    (void)count;
    (void)list;
  }
  // 18.
  virtual bool FillBadBlocksWithZeros() { return false; }
  // 19.
  virtual bool EraseBadBlockBeforeFillWithZeros() { return false; }
  // 20. True when the scan should use GetSpecialBBmark's code list.
  virtual bool HasSpecialBBmark() { return false; }
  // 21. The special bad-block mark code list (16-bit codes, 15 ends it), or null.
  virtual u16* GetSpecialBBmark() { return nullptr; }
  // 22.
  virtual void ResetVariantBeforeBBScan() {}
  // 23. Blocks programmed in a step of their own before the others.
  virtual u32 GetNumBlocksPreProg() { return 0; }
  // 24. The image block of pre-program index `index`, with its physical blocks in phys[0..3].
  virtual u32 GetPreProgBlock(u32 index, u32* phys) {
    (void)index;
    (void)phys;
    return 0xFFFFFFFFu;
  }
  // 25. Skip walk from `from`: image block `blk` goes to the (blk - from + 1)-th good block at
  // or after `from` in each socket; error 40 when an active socket runs past the device.
  virtual void BlockNumTranslate_Skip(u32 blk, u32* phys, u32 from);
  // 26. Byte-order swap of `len` bytes in groups of `width` bits (0: the bus width; len 0: one
  // page); a null dst swaps in place.
  virtual void BBMgr_SwapEndian(u8* src, u32 len, u8* dst, u8 width);
  // 27.
  virtual bool BBMDisturbBlankCheck() { return false; }
  // 28. Condenses `n` bus words read as 16-bit units (0: a whole page): width 16 copies, width 8
  // keeps the low-order (second) byte of each unit.
  virtual void BBTable_Flexmemcpy(u8* dst, u8* src, u32 n, u8 width);
  // 29.
  virtual int BB_QueryStyle() { return BBMARK_DEFAULT; }
  // 30.
  virtual bool BB_InitialHandleBBMark() { return true; }
  // 31. Mark-query protocol: names the page to read for query `query` of `block` and fills the
  // expected words and compare masks.
  virtual int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) {
    (void)query;
    (void)block;
    (void)page;
    (void)expected;
    (void)mask;
    return 0;
  }
  // 32. Low byte: hit; high byte: sockets whose scan ends.
  virtual u16 BB_MarkAnalyzePageResult(int query, int block, u16* results) {
    (void)query;
    (void)block;
    (void)results;
    return 0xFF00;
  }
  // 33.
  virtual int BB_MarkGetNumPages(int block) {
    (void)block;
    return 0;
  }
  // 34. Table-reading protocol: the physical block and page of table page `index`.
  virtual int BB_TableQueryPage(int index, int& block, int& page) {
    (void)index;
    (void)block;
    (void)page;
    return 0;
  }
  // 35. Examines the four sockets' pages; false stops the search.
  virtual bool BB_TableAnalyzeResult(int index, u16** pages) {
    (void)index;
    (void)pages;
    return false;
  }
  // 36.
  virtual int BB_TableGetNumPages() { return 0; }
  // 37. True when info[block] (bit s = socket s) holds the bad blocks.
  virtual bool BB_GetBadBlockInfo(u8* info) {
    (void)info;
    return false;
  }
  // 38.
  virtual u32 GetPIValue(u32* values, u32 n) {
    (void)values;
    (void)n;
    return 0;
  }
  // 39. Socket mask of the sockets that expect the on-chip ECC enabled for `block`.
  virtual u32 QueryExpOnChipECCState(int block) {
    (void)block;
    return 0;
  }
  // 40.
  virtual bool NeedBBMStyleErase() { return false; }
  // 41. 0xFFFFFFFF: no limit.
  virtual u32 ErrorBitsAllowedPerPage(int page) {
    (void)page;
    return 0xFFFFFFFFu;
  }
  // 42.
  virtual u32 ErrorBitsAllowedPerSector(int n) { return ErrorBitsAllowedPerPage(n); }
  // 43.
  virtual u32 TotallyErrorBitsAllowedInBlock(int block) {
    (void)block;
    return 0xFFFFFFFFu;
  }
  // 44. Frees the lists.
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

 private:
  static void* operator new(std::size_t) = delete;  // schemes live in the aligned pool
  void FreeLists();
  u32 m_bb_table_entries = 0;  // entries allocated per list
};
