#include "bbm/schemes/BBMgr_Skip_MX51.h"

#include <cstring>
#include <string>

#include "bbm/ecc/bch_mx51.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/map_lookup.h"
#include "bbm/kit/mark_position.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/top_blocks.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

BBM_SCHEME_DTOR(BBMgr_Skip_MX51)

namespace {

constexpr u8 kBadt[4] = {0x42, 0x41, 0x44, 0x54};  // "BADT"
constexpr u32 kChunk = 538;
constexpr u32 kCoded = 524;  // bytes a chunk code covers
// Table entries that fit below the code of chunk 0: block numbers at 8 + 4 j.
constexpr u32 kListEntries = (kCoded - 8) / 4;

void Store32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
u32 Load32(const u8* p) { return p[0] | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

}  // namespace

BBMgr_Skip_MX51::BBMgr_Skip_MX51(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("page pattern: %d + %d\n", static_cast<int>(m_mainarea_sz_bytes),
                      static_cast<int>(m_spare_sz_bytes));
  u32 v = 0;
  if (m_api_p->ParamValueGet("Bad Block Marker Offset", &v) && (v == 0 || v == 2 || v == 3)) {
    if (m_page_size != 4096)
      Raise(553, __LINE__, kSchemeFile, "Invalid setting for \"BB Marker Offset\"");
    m_bb_mark_offset = v == 0 ? 0 : v == 2 ? 96 : 183;
  }
}

void BBMgr_Skip_MX51::CompareWordOutOfWorkspace(u32 value, u32 offset) {
  if (Load32(m_workspace + offset) == value) return;
  m_api_p->LogWrite("Wrong DPS Signature in data file");
  LM_Phapi::fc_printf("Wrong DPS Signature.\n");
  Raise(40, __LINE__, kSchemeFile);
}

u32 BBMgr_Skip_MX51::Initialize() {
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != 4096 || m_spare_sz_bytes != 224) {
    LM_Phapi::fc_printf("BBM Skip_MX51 only support device with 4096 + 224 bytes page size.\n");
    Raise(40, __LINE__, kSchemeFile);
  }
  const u32 d = m_dev_blocks;
  // The DPS block's data block D - max - 4 must lie on the device below the four top blocks.
  if (d < m_blk_bad_max + 8)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Skip_MX51 needs at least %u blocks for a bad block allowance of %u",
                         m_blk_bad_max + 8, m_blk_bad_max)
              .c_str());
  if (!bbm::kit::AllocEmptyMaps(m_blockMap, m_api_p, d))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the block maps failed.");
  for (u32 b = 0; b < d; ++b) {
    if (b > d - m_blk_bad_max - 4 && b < d - 4)
      m_api_p->BlockSelect(1, b, 0);
    else if (b > d - 4)
      m_api_p->BlockSelect(1, b, 1);
  }
  m_api_p->BlockSelectDone();
  if (m_api_p->WorkSpaceGet(&m_workspace) < kWorkSpace || !m_workspace)
    Raise(545, __LINE__, kSchemeFile, "Work Space not large enough, check Database !!!");
  const u64 at = u64{m_page_sz_bytes} * m_pages_per_block * (d - 4);
  if (!bbm::kit::ReadImage(*this, at, m_workspace, kDpsBytes))
    Raise(553, __LINE__, kSchemeFile, "The DPS structure could not be read from the image.");
  CompareWordOutOfWorkspace(0x400DB1B1u, 0);
  m_bbtBlock = 0xFFFFFFFFu;
  u32 bbt_entry = 0;
  for (u32 i = 0; i < kDpsEntries; ++i) {
    m_dpsEntry[i].tag = Load32(m_workspace + EntryOffset(i) + 4);
    m_dpsEntry[i].block = Load32(m_workspace + EntryOffset(i) + 8);
    if (i >= 1 && m_dpsEntry[i].block == 0 && m_dpsEntry[i - 1].block != 0) {
      m_bbtBlock = m_dpsEntry[i - 1].block;
      bbt_entry = i - 1;
    }
    // An entry's block indexes the maps.
    if (m_dpsEntry[i].tag != 255 && m_dpsEntry[i].block >= d)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("DPS entry %u names block %u, beyond the device of %u blocks", i,
                           m_dpsEntry[i].block, d)
                .c_str());
  }
  if (m_bbtBlock == 0xFFFFFFFFu)
    Raise(553, __LINE__, kSchemeFile, "The DPS structure names no bad block table block.");
  // The table page goes out with the upward blocks only: a block in the deselected gap, among
  // the DPS blocks or past the device would never carry it while every socket passed.
  if (m_bbtBlock > LastUpwardBlock())
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("DPS entry %u names bad block table block %u, outside the programmed "
                         "blocks 0 .. %u",
                         bbt_entry, m_bbtBlock, LastUpwardBlock())
              .c_str());
  if (m_specialBBMark.empty()) {
    if (!m_specialBBMark.Alloc(m_api_p, kMarkCodes))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the special bad block mark failed.");
    m_specialBBMark.End(kMarkCodes - 1);
    u32 valid = 0, k = 0;
    if (!m_api_p->ParamValueGet("Special BB Mark Valid", &valid)) valid = 0;
    if (!m_api_p->ParamValueGet("Bad Block Marker Offset", &k)) k = 0;
    u16 code = bbm::kit::MarkList::kLowGood;
    if (m_dev_word_size == 2)
      code = bbm::kit::MarkList::kWordGood;
    else if (m_dev_word_size != 1)
      Raise(553, __LINE__, kSchemeFile, "device data width specified neither 16 nor 8!?");
    m_specialBBMark.Set(0, code);
    if (valid != 0)
      bbm::kit::SetMarkCode(*this, m_specialBBMark, k, code, "Bad Block Marker Offset",
                            kSchemeFile);
  }
  if (!bbm::kit::AllocPageBuffers(m_pageBuf, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
  return 0;
}

void BBMgr_Skip_MX51::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_workspace) return;
  for (u32 s = 0; s < kMaxSockets; ++s) std::memcpy(Copy(s), m_workspace, kDpsBytes);
}

void BBMgr_Skip_MX51::ChunkCode(u8* chunk) {
  u8 code[16];
  ECC_Skip_MX51_14BYTE(chunk, code);
  std::memcpy(chunk + kCoded, code, 14);
}

void BBMgr_Skip_MX51::BlockNumTranslate(u32 block, u32* phys) {
  bbm::kit::LookUpMaps(m_blockMap, block, phys);
}

bool BBMgr_Skip_MX51::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const u32 d = m_dev_blocks;
  const auto lowest = bbm::kit::MapUpThenTop(
      *this, m_blockMap, 4, [&](u32 n, u32* phys) { BBMgr_Skip::BlockNumTranslate(n, phys, 0); });
  bool stop = false;
  const u32 last_up = d - m_blk_bad_max - 4;  // the block whose place bytes 52 .. 55 give
  for (u32 s = 0; s < kMaxSockets; ++s) {
    // The top blocks and the upward data must not meet: one block for two image blocks.
    if (lowest[s] < 0 || static_cast<s64>(m_blockMap[s][LastUpwardBlock()]) >= lowest[s]) {
      m_api_p->LogWrite(hostif::Format("The DPS blocks of SKT%d meet its data blocks",
                                       static_cast<int>(bbm::kit::SktNumber(s)))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
    u8* copy = Copy(s);
    const u8 kMagic[4] = {0x02, 0x00, 0x00, 0xCB};
    std::memcpy(copy + 40, kMagic, 4);
    Store32(copy + 52, m_blockMap[s][last_up]);
    Store32(copy + 56, 1);
    Store32(copy + 60, 1);
    Store32(copy + 68, m_bb_count[s]);
    for (u32 i = 0; i < kDpsEntries; ++i)
      if (m_dpsEntry[i].tag != 255)
        Store32(copy + EntryOffset(i) + 8, m_blockMap[s][m_dpsEntry[i].block]);
    ChunkCode(copy);
    ChunkCode(copy + kChunk);
  }
  return stop;
}

std::string BBMgr_Skip_MX51::BuildTablePage(u32 s, const u8* image, bool& stopped) {
  u8* buf = m_pageBuf[s].get();
  if (image)
    std::memcpy(buf, image, m_page_sz_bytes);
  else
    m_pageBuf[s].FillBytes(0xFF);
  std::string failure;
  const u32 count = m_bb_count[s];
  if (count == 0) return failure;
  for (u32 k = 0; k < 4 && !stopped; ++k) {
    if (buf[k] == kBadt[k]) continue;
    failure = hostif::Format("BBT Signature is not correct in SKT%d",
                             static_cast<int>(SocketNumChange(s + 1)));
    m_api_p->LogWrite(failure.c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stopped = true;
  }
  Store32(buf + 4, count);
  for (u32 j = 0; j < count && j < kListEntries; ++j)
    Store32(buf + 8 + 4 * j, m_bb_table_p[s][j].blockNum);
  ChunkCode(buf);
  return failure;
}

int BBMgr_Skip_MX51::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                 ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  const u32 d = m_dev_blocks;
  if (blk >= d - 4 && blk < d && page < 4) {
    mode = per_socket;
    for (u32 s = 0; s < kMaxSockets; ++s) data[s] = Copy(s) + page * m_page_sz_bytes;
    return 0;
  }
  if (blk >= d - 4 || blk != m_bbtBlock || page != 0) return 0;
  mode = per_socket;
  // A "stop" answer to a socket's failed signature still leaves every socket its page; the
  // host's answer is reported once all are built.
  bool stopped = false;
  std::string stop_text;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bool before = stopped;
    const std::string failure = BuildTablePage(s, data[s], stopped);
    if (stopped && !before) stop_text = failure;
    data[s] = m_pageBuf[s].get();
  }
  if (stopped) Raise(552, __LINE__, kSchemeFile, stop_text.c_str());
  return 0;
}

BBM_SCHEME(BBMgr_Skip_MX51, "Skip_MX51", 177, "BBMgr_Skip_MX51");
