#include "bbm/schemes/BBMgr_Monahans.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/monahans_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"

namespace {

constexpr const char* kReservedParam = "MON: Number of Reserved blocks";
constexpr const char* kNextParam = "MON: Next Block of Reserved Area";
constexpr const char* kForceFFParam = "MON: Force filling FF to reserved bad block tables";
constexpr u32 kTableMark = 0x524E;  // "N", "R" on an 8-bit bus
constexpr u32 kPagesBeforeTable = 23;

// The code of every 512 bytes of the main area at spare bytes 40 + 6s (as 16-bit bus words,
// pairs exchanged, on a 16-bit bus).
constexpr bbm::kit::SpareItem kTableEcc[] = {bbm::kit::Code(
    "relocation table ECC",
    [](const u8* d, u32, u8* out, u32 ws) { ECC_Monahans_6BYTE(d, out, static_cast<u8>(ws)); }, 6,
    bbm::kit::Main(0), 512, bbm::kit::Spare(40), bbm::kit::kPerSector, 512, 6, true)};
constexpr bbm::kit::SpareLayout kTableEccLayout{kTableEcc};

}  // namespace

BBMgr_Monahans::BBMgr_Monahans(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_reserved_blocks(16),
      m_reserved_next(m_dev_blocks),
      m_update_ecc(0),
      m_force_ff(0) {}

BBMgr_Monahans::~BBMgr_Monahans() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_reloc_block_p[s].reset();
    m_table_page_p[s].reset();
  }
  LM_Phapi::fc_printf("BBMgr_Monahans: dtor\n");
}

u32 BBMgr_Monahans::Initialize() {
  LM_Phapi::fc_printf("BBMgr_Monahans::Initialize () m_dev_word_size = #%dByte\n",
                      static_cast<int>(m_dev_word_size));
  BadBlockMgr::Initialize();
  if (u64{m_spare_size} * static_cast<u32>(m_dev_word_size) != 64)
    Raise(553, __LINE__, kSchemeFile, "Only Large page devices supportted by this BBM now");

  m_reserved_blocks = 16;
  if (!m_api_p->ParamValueGet(kReservedParam, &m_reserved_blocks))
    Raise(553, __LINE__, kSchemeFile, "Missed Special Feature 'MON: Number of Reserved blocks'");
  if (m_reserved_blocks > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          "the value of 'MON: Number of Reserved blocks' is over range!");
  if (4 * u64{m_reserved_blocks} + 4 >= u64{m_page_size} * static_cast<u32>(m_dev_word_size))
    Raise(553, __LINE__, kSchemeFile, "No Enough space for the BB table\n");
  LM_Phapi::fc_printf("Number of Reserved blocks=#%d\n", static_cast<int>(m_reserved_blocks));

  m_update_ecc = 0;
  u32 value = 0;
  if (m_api_p->ParamValueGet(m_spec_func_spare_area_type, &value) && value != 0) {
    m_update_ecc = 1;
    LM_Phapi::fc_printf("Need to Update ECC field\n");
    kTableEccLayout.Check(*this, kSchemeFile);
  }
  if (m_api_p->ParamValueGet(kForceFFParam, &value) && value == 1) m_force_ff = 1;
  if (m_api_p->ParamValueGet(kNextParam, &value)) m_reserved_next = value;
  // The area [next - reserved, next) must lie on the device and above the image blocks
  // programmed in place: replacements there would overwrite image data.
  if (m_reserved_next > m_dev_blocks ||
      u64{m_reserved_next} < u64{m_reserved_blocks} + NumBlocksProgGet())
    Raise(553, __LINE__, kSchemeFile,
          "the value of 'MON: Next Block of Reserved Area' is over range!");

  bbm::kit::SelectAscending(m_api_p, 1, m_dev_blocks - m_reserved_blocks, m_dev_blocks, 0);
  m_api_p->BlockSelectDone();

  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // At least one entry, so a reserve of 0 is no allocation of nothing.
    if (!m_reloc_block_p[s].Alloc(m_api_p, std::max(m_reserved_blocks, 1u)) ||
        !m_table_page_p[s].Alloc(m_api_p, m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    m_table_page_p[s].FillBytes(0xFF);
  }
  m_tables = 0;
  return 0;
}

u32 BBMgr_Monahans::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_reserved_blocks);
}

u32 BBMgr_Monahans::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_Monahans::BlockNumTranslate(u32 logical, u32* phys) {
  BlockNumTranslate(logical, phys, 0);
}

void BBMgr_Monahans::BlockNumTranslate(u32 logical, u32* phys, u32 first) {
  (void)first;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // A socket without a table (failed for too many bad blocks) has no replacements.
    if (m_tables & (1u << s)) {
      const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
      if (const auto* e = list.Find(logical))
        phys[s] = m_reloc_block_p[s][static_cast<u32>(e - list.begin())];
    }
    if (phys[s] >= m_dev_blocks) Raise(40, __LINE__, kSchemeFile);
  }
}

int BBMgr_Monahans::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = common;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // The last 24 pages of block 0 (all of them on a block of fewer pages).
  if (blk != 0 || u64{page} + kPagesBeforeTable + 1 < m_pages_per_block) return 0;
  if (page == m_pages_per_block - 1) {
    mode = per_socket;
    const u32 table_bytes = 4 + 4 * m_reserved_blocks;
    const bbm::kit::PageGeometry g = bbm::kit::PageGeometryOf(*this);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* table = m_table_page_p[s].get();
      std::memcpy(table + table_bytes, data[s] + table_bytes, m_page_sz_bytes - table_bytes);
      if (m_update_ecc) kTableEccLayout.Apply(table, g);
      data[s] = table;
    }
  } else if (m_force_ff) {
    mode = common;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
  }
  return 0;
}

int BBMgr_Monahans::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}

bool BBMgr_Monahans::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  m_tables = 0;
  for (u32 d = 0; d < MAX_SOCKET_NUM; ++d) {
    const u32 n = m_bb_count[d];
    if (n > m_reserved_blocks) {
      m_api_p->LogWrite(
          hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                         static_cast<int>(n), static_cast<int>(SocketNumChange(d + 1)),
                         static_cast<int>(m_reserved_blocks))
              .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, d, 0, 1)) stop = true;
      continue;
    }
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, d);
    // The r-th lowest bad block takes the r-th good block counted down from the area's top.
    const s64 next = m_reserved_next;
    for (u32 k = 0; k < n; ++k) {
      const s64 r = list.CountInRange(0, list[k].blockNum);
      s64 repl = next - r;
      for (;;) {
        const s64 q = next > 0 ? list.CountInRange(static_cast<u32>(std::max<s64>(repl, 0)),
                                                   static_cast<u32>(next - 1))
                               : 0;
        const s64 again = next - r - q;
        if (again == repl) break;
        repl = again;
      }
      m_reloc_block_p[d][k] = repl >= 0 ? static_cast<u32>(repl) : 0xFFFFFFFFu;
    }
    m_tables |= 1u << d;

    u8* page = m_table_page_p[d].get();
    std::memset(page, 0xFF, m_page_sz_bytes);
    auto word = [&](u32 i, u32 v) {
      if (m_dev_word_size == 1)
        store_le16(page + 2 * i, static_cast<u16>(v));
      else
        store_be16(page + 2 * i, static_cast<u16>(v));
    };
    if (m_dev_word_size != 1 && m_dev_word_size != 2) {
      LM_Phapi::fc_printf("Not Supportted A\n");
      continue;
    }
    word(0, kTableMark);
    word(1, n);
    const u64 area_start = u64{m_reserved_next} - m_reserved_blocks;
    for (u32 k = 0; k < n; ++k) {
      word(2 + 2 * k, list[k].blockNum);
      word(3 + 2 * k, list[k].blockNum >= area_start ? 0xFFFF : m_reloc_block_p[d][k]);
    }
  }
  return stop;
}

BBM_SCHEME(BBMgr_Monahans, "Monahans BBM", 108, "BBMgr_Monahans");
