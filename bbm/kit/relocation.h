// The Monahans relocation layout, shared by the relocation-table schemes ("Monahans BBM" and the
// schemes that repeat its rule with other codes: Atmel ECC, on-chip ECC, mixed ECC, BCH ECC and
// the Boot ROM layout).
//
// No image block moves unless it is bad: a bad block is replaced by a good block of a reserved
// area. Top-down (the default), the r-th lowest listed bad block takes the r-th good block
// counted down from the block above the area (m_reserved_next - 1); bottom-up, the r-th good
// block counted up from the area's first block. The top m_reserved_blocks blocks of the device
// are never programmed from the image.
//
// Each socket's relocation table goes into the last page of block 0, in 16-bit words (low byte
// first on an 8-bit bus, one bus word each, high byte first, on a 16-bit bus):
//   word 0        0x524E (the bytes "N", "R" on an 8-bit bus)
//   word 1        n, the socket's listed bad blocks
//   words 2 + 2k  bad block k, in list order
//   words 3 + 2k  its replacement, 0xFFFF for a block inside the reserved area
// A socket listing a block, or needing a replacement, past 65535 fails and gets no table (the
// words would name other blocks); an area wholly past 65535 is refused.
// then 0xFF up to byte 4 + 4 x m_reserved_blocks; from there on (spare area included) the page
// is the image's own, apart from the code bytes each scheme stores in its spare area. With the
// "force FF" option the 23 pages before the table page (all earlier pages of a shorter block)
// stay erased.
//
// RelocationRules<Self, Base> gives the shared operations (translation, block counts, page data,
// the tables) and the steps of Initialize; Self writes its Initialize from them, adds its codes
// through the hooks below and prints its destructor line. No destructor line of its own, so the
// class chain stays Self -> BadBlockMgr.
#pragma once

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/field_fit.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

// The replacement of entry k of `list` counted down from `next` - 1, passing over listed
// blocks; 0xFFFFFFFF when the count runs below block 0.
u32 RelocateDown(const BadList& list, u32 k, u32 next);
// The replacement of entry k counted up from `start`, passing over listed blocks; 0xFFFFFFFF
// when it passes 32 bits.
u32 RelocateUp(const BadList& list, u32 k, u32 start);

// Writes the table header and entries into `page` (filled with 0xFF before): word size 1 or 2;
// entries whose block lies at or above `areaStart` show the replacement 0xFFFF.
void WriteRelocationTable(u8* page, u32 wordSize, const BadList& list, const u32* repl,
                          s64 areaStart);

// The Monahans 6-byte code of every 512 main bytes at spare bytes 40 + 6k (as 16-bit bus words,
// pairs exchanged, on a 16-bit bus).
extern const SpareLayout kMonahansTableEcc;
// The on-chip ECC bytes of every 512 main bytes left erased: 0xFF at spare bytes 16k + 8 ..
// 16k + 15.
extern const SpareLayout kOnChipEccGroups;

// The 30 boot-ROM BCH parity bytes P of a table page stored in its spare area: spare byte
// 32 + i = P[29 - i] on an 8-bit bus; on a 16-bit bus the pairs in reverse order, each pair in
// its own order (spare 32 + 2j = P[28 - 2j], 33 + 2j = P[29 - 2j]); nothing for another word
// size.
void StoreBootRomParity(u8* page, const PageGeometry& g, const u8* parity);
// The parity covers the 2048 main bytes and the first 32 spare bytes: error 553 "Spare area
// layout: relocation table BCH parity does not fit a page of %u main and %u spare bytes" for
// another main area.
void CheckBootRomParity(const BadBlockMgr& m, const char* file);

template <class Self, class Base = BadBlockMgr>
class RelocationRules : public Base {
 public:
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

  RelocationRules(BBM_CTOR_PARAMS) : Base(BBM_CTOR_ARGS), m_reserved_next(this->m_dev_blocks) {}

  // The three-argument form with 0.
  void BlockNumTranslate(u32 logical, u32* phys) override { BlockNumTranslate(logical, phys, 0); }
  // min(m_img_blocks, m_dev_blocks - m_reserved_blocks).
  u32 NumBlocksProgGet() override {
    return std::min(this->m_img_blocks, this->m_dev_blocks - m_reserved_blocks);
  }
  u32 NumBlocksReadGet() override { return this->NumBlocksProgGet(); }
  // The image page; the last page of block 0 per socket carries the table (with Self's codes,
  // TableEcc), and with m_force_ff the 23 pages before it stay erased. Error 40 for a block or
  // page out of range.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    if (blk >= this->NumBlocksProgGet() || page >= this->m_pages_per_block)
      this->Raise(40, __LINE__, Self::kSchemeFile);
    mode = BadBlockMgr::common;
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    // The last 24 pages of block 0 (all of them on a block of fewer pages).
    if (blk != 0 || u64{page} + kPagesBeforeTable + 1 < this->m_pages_per_block) return 0;
    if (page == this->m_pages_per_block - 1) {
      mode = BadBlockMgr::per_socket;
      const u32 table_bytes = 4 + 4 * m_reserved_blocks;
      for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
        u8* table = m_table_page_p[s].get();
        std::memcpy(table + table_bytes, data[s] + table_bytes,
                    this->m_page_sz_bytes - table_bytes);
        static_cast<Self&>(*this).TableEcc(table);
        data[s] = table;
      }
    } else if (m_force_ff) {
      mode = BadBlockMgr::common;
      for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) data[s] = nullptr;
    }
    return 0;
  }
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override {
    return BadBlockMgr::PageDataGetRead(blk, page, data, info);
  }
  // The base checks, then per socket the replacements (Self's RelocationOf) and the table page;
  // a socket with more bad blocks than reserved blocks fails alone (operation 6) and gets no
  // table. True when the host asked to stop.
  bool BadBlocksReadNotify() override {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    Self& self = static_cast<Self&>(*this);
    bool stop = self.AfterFrameworkCheck();
    m_tables = 0;
    for (u32 d = 0; d < BadBlockMgr::MAX_SOCKET_NUM; ++d) {
      self.BeforeSocketTable(d);
      const u32 n = this->m_bb_count[d];
      if (n > m_reserved_blocks) {
        this->m_api_p->LogWrite(
            hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                           static_cast<int>(n),
                           static_cast<int>(BadBlockMgr::SocketNumChange(d + 1)),
                           static_cast<int>(m_reserved_blocks))
                .c_str());
        if (SocketFailStops(this->m_api_p, AlgorithmTypes::DEV_OP_MISC, d, 0, 1)) stop = true;
        continue;
      }
      const BadList list = BadList::Of(*this, d);
      for (u32 k = 0; k < n; ++k) m_reloc_block_p[d][k] = self.RelocationOf(list, k);
      // The table's words hold block numbers and replacements up to 65535 (a replacement of
      // 65535 reads as the 0xFFFF of a block inside the area, as the format has it): a socket
      // needing more fails alone and gets no table.
      bool unfit = false;
      if (FailUnfitList(*this, d, kMaxTableBlock, 16, unfit)) stop = true;
      const s64 area = s64{m_reserved_next} - m_reserved_blocks;
      for (u32 k = 0; k < n && !unfit && SocketInJob(d); ++k) {
        if (s64{list[k].blockNum} >= area || m_reloc_block_p[d][k] <= kMaxTableBlock) continue;
        unfit = true;
        if (FailUnfitBlock(this->m_api_p, d, m_reloc_block_p[d][k], 16)) stop = true;
      }
      if (unfit) continue;
      m_tables |= 1u << d;
      u8* page = m_table_page_p[d].get();
      std::memset(page, 0xFF, this->m_page_sz_bytes);
      const u32 ws = static_cast<u32>(this->m_dev_word_size);
      if (ws != 1 && ws != 2) {
        self.TableWordSizeUnsupported();
        continue;
      }
      WriteRelocationTable(page, ws, list, m_reloc_block_p[d].get(), area);
    }
    return stop;
  }

  // A listed block goes to its replacement in each socket that has a table this power-up;
  // error 40 for a block beyond the device. `first` is not used.
  virtual void BlockNumTranslate(u32 logical, u32* phys, u32 first) {
    (void)first;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) phys[s] = logical;
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      // A socket without a table (failed for too many bad blocks) has no replacements.
      if (m_tables & (1u << s)) {
        const BadList list = BadList::Of(*this, s);
        if (const auto* e = list.Find(logical))
          phys[s] = m_reloc_block_p[s][static_cast<u32>(e - list.begin())];
      }
      if (phys[s] >= this->m_dev_blocks) this->Raise(40, __LINE__, Self::kSchemeFile);
    }
  }

  // Hooks; a scheme hides one with a public member of the same name.
  // The replacement of entry k of the socket's list: counted down from m_reserved_next - 1.
  u32 RelocationOf(const BadList& list, u32 k) { return RelocateDown(list, k, m_reserved_next); }
  // The scheme's codes on the table page, after the image's bytes were copied in.
  void TableEcc(u8* page) { (void)page; }
  // Before socket s's table is built.
  void BeforeSocketTable(u32 s) { (void)s; }
  // After the framework's checks passed, before any table is built: a scheme's own socket
  // checks; true when the host asked to stop (the tables are still built).
  bool AfterFrameworkCheck() { return false; }
  // A word size other than 1 or 2: the table keeps its 0xFF.
  void TableWordSizeUnsupported() { LM_Phapi::fc_printf("Not Supportted A\n"); }

  u32 m_reserved_blocks = 16;  // reserved blocks; the top ones of the device are not programmed
  u32 m_reserved_next;         // the block above the reserved area (m_dev_blocks by default)
  u8 m_update_ecc = 0;         // "Spare area" is set: the table page gets fresh codes
  u8 m_force_ff = 0;           // the 23 pages before the table page stay erased
  PerSocket<HostArray<u32>> m_reloc_block_p;  // replacement of list entry k
  PerSocket<HostArray<u8>> m_table_page_p;    // the table page

 protected:
  static constexpr u32 kPagesBeforeTable = 23;
  static constexpr u32 kMaxTableBlock = 0xFFFF;  // a table word's largest block number

  // The debug line "<name>::Initialize () m_dev_word_size = #%dByte\n", the base's Initialize
  // and the large-page check (64 spare bytes).
  void BeginInitialize(const char* name) {
    LM_Phapi::fc_printf("%s::Initialize () m_dev_word_size = #%dByte\n", name,
                        static_cast<int>(this->m_dev_word_size));
    BadBlockMgr::Initialize();
    if (u64{this->m_spare_size} * static_cast<u32>(this->m_dev_word_size) != 64)
      this->Raise(553, __LINE__, Self::kSchemeFile,
                  "Only Large page devices supportted by this BBM now");
  }
  // The reserve from the required parameter `name`, its range and the table's room in the main
  // area, then the debug line.
  void ReadReserveCount(const char* name) {
    u32 value = 0;
    if (!this->m_api_p->ParamValueGet(name, &value))
      this->Raise(553, __LINE__, Self::kSchemeFile,
                  hostif::Format("Missed Special Feature '%s'", name).c_str());
    m_reserved_blocks = value;
    if (m_reserved_blocks > this->m_dev_blocks)
      this->Raise(553, __LINE__, Self::kSchemeFile,
                  hostif::Format("the value of '%s' is over range!", name).c_str());
    if (4 * u64{m_reserved_blocks} + 4 >=
        u64{this->m_page_size} * static_cast<u32>(this->m_dev_word_size))
      this->Raise(553, __LINE__, Self::kSchemeFile, "No Enough space for the BB table\n");
    LM_Phapi::fc_printf("Number of Reserved blocks=#%d\n", static_cast<int>(m_reserved_blocks));
  }
  // "Spare area" defined and not 0 sets m_update_ecc (debug line); returns it.
  bool ReadSpareAreaOption() {
    m_update_ecc = 0;
    u32 value = 0;
    if (this->m_api_p->ParamValueGet(BadBlockMgr::m_spec_func_spare_area_type, &value) &&
        value != 0) {
      m_update_ecc = 1;
      LM_Phapi::fc_printf("Need to Update ECC field\n");
    }
    return m_update_ecc != 0;
  }
  // "MON: Force filling FF to reserved bad block tables" (1 sets m_force_ff) and "MON: Next
  // Block of Reserved Area", whose area must lie on the device above the programmed blocks.
  void ReadReserveOptions() {
    u32 value = 0;
    if (this->m_api_p->ParamValueGet("MON: Force filling FF to reserved bad block tables",
                                     &value) &&
        value == 1)
      m_force_ff = 1;
    constexpr const char* kNext = "MON: Next Block of Reserved Area";
    if (this->m_api_p->ParamValueGet(kNext, &value)) m_reserved_next = value;
    CheckReservedArea(s64{m_reserved_next} - m_reserved_blocks, m_reserved_next, kNext);
  }
  // The replacements come from [lo, hiExcl): an area past the device, or over the image blocks
  // programmed in place (whose data the replacements would overwrite), is error 553 "the value
  // of '<name>' is over range!"; an area wholly above block 65535, whose blocks no table word
  // can name as a replacement, is error 553 "'<name>' puts the replacement blocks past block
  // 65535, which the table's 16-bit words cannot name".
  void CheckReservedArea(s64 lo, u64 hiExcl, const char* name) {
    if (hiExcl > this->m_dev_blocks || lo < s64{this->NumBlocksProgGet()})
      this->Raise(553, __LINE__, Self::kSchemeFile,
                  hostif::Format("the value of '%s' is over range!", name).c_str());
    if (m_reserved_blocks > 0 && lo > s64{kMaxTableBlock})
      this->Raise(553, __LINE__, Self::kSchemeFile,
                  hostif::Format("'%s' puts the replacement blocks past block %u, which the "
                                 "table's 16-bit words cannot name",
                                 name, kMaxTableBlock)
                      .c_str());
  }
  // The top m_reserved_blocks blocks deselected (list 1), then each socket's replacement table
  // (at least one entry) and table page (0xFF); error 553 "No Enough memory allocated\n".
  void ReserveAndAllocate() {
    const u32 dev = this->m_dev_blocks;
    SelectAscending(this->m_api_p, 1, dev - m_reserved_blocks, dev, 0);
    this->m_api_p->BlockSelectDone();
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      if (!m_reloc_block_p[s].Alloc(this->m_api_p, std::max(m_reserved_blocks, 1u)) ||
          !m_table_page_p[s].Alloc(this->m_api_p, this->m_page_sz_bytes))
        this->Raise(553, __LINE__, Self::kSchemeFile, "No Enough memory allocated\n");
      m_table_page_p[s].FillBytes(0xFF);
    }
    m_tables = 0;
  }
  // Every socket's replacement table and table page back to the host.
  void ReleaseTables() {
    for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
      m_reloc_block_p[s].reset();
      m_table_page_p[s].reset();
    }
  }

 private:
  u32 m_tables = 0;  // the sockets whose table the last notification built (bit s)
};

}  // namespace bbm::kit
