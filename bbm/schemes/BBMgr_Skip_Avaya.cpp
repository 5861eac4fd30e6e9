#include "bbm/schemes/BBMgr_Skip_Avaya.h"

#include <cstring>

#include "bbm/ecc/bch_general.h"
#include "hostif/format.h"

BBMgr_Skip_Avaya::~BBMgr_Skip_Avaya() {
  m_page_buf = {};
  m_head_buf.reset();
  LM_Phapi::fc_printf("BBMgr_Skip: dtor\n");
}

namespace {

constexpr const char* kNames[BBMgr_Skip_Avaya::kHeaderEntries] = {
    "boot1", "boot2", "ctrl", "nvdata", "k0", "k1", "root0", "root1", "AvayaFS"};

}  // namespace

u32 BBMgr_Skip_Avaya::Initialize() {
  BadBlockMgr::Initialize();
  // The header page: 428 header bytes, a 512-byte sector per quarter of the main area and 13
  // code bytes from spare byte 3 of each quarter of the spare area.
  if (m_mainarea_sz_bytes < 2048 || m_spare_sz_bytes < 64)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  m_parts.Read(*this, kPartitions, 1, kSchemeFile);
  m_dwPad = m_parts.DeselectGaps(m_api_p, m_dev_blocks);
  m_blocksize = m_pages_per_block * m_mainarea_sz_bytes;
  LM_Phapi::fc_printf("m_blocksize = 0x%X\n", m_blocksize);
  m_api_p->BlockSelect(1, 0, 1);
  m_api_p->BlockSelectDone();
  for (u32 i = 0; i < kPartitions - 1 && m_parts[i].used(); ++i) {
    const bbm::kit::Window& next = m_parts[i + 1];
    if (!next.used() || next.start - 1 == m_parts[i].end) continue;
    m_api_p->LogWrite("BBMgr_Skip_Avaya::Initialize===> Partition table check failed!");
    m_api_p->LogWrite(
        hostif::Format("Partition %d start %d not contiguous with Parition %d end %d\n", i + 1,
                       next.start, i, m_parts[i].end)
            .c_str());
    Raise(40, __LINE__, kSchemeFile);
  }
  for (u32 i = 0; i < kHeaderEntries; ++i)
    if (!m_parts[i].used() || m_parts[i].end == 0xFFFFFFFFu)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("QMP Partition %u Start and End must be set: the partition header "
                           "describes %u partitions",
                           i + 1, kHeaderEntries)
                .c_str());
  if (m_head_buf.empty()) {
    if (!m_head_buf.Alloc(m_api_p, 1812))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the partition headers failed.");
    std::memset(m_head_buf.get(), 0, 4 * kHeaderBytes);
  }
  if (!bbm::kit::AllocPageBuffers(m_page_buf, m_api_p, m_page_sz_bytes + 100, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the header pages failed.");
  return 0;
}

bool BBMgr_Skip_Avaya::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  GenerateHead();
  return false;
}

int BBMgr_Skip_Avaya::GenerateHead() {
  u8* buf = m_head_buf.get();
  if (!buf) return 0;
  std::memset(buf, 0, 4 * kHeaderBytes);
  const u32 b = m_blocksize;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* h = buf + kHeaderBytes * s;
    store_le32(h, 0xB005F1ADu);
    store_le32(h + 4, kHeaderEntries);
    u32 phys[kMaxSockets];
    u32 offset = 0, size = 0, first = 0;
    for (u32 j = 0; j < kHeaderEntries; ++j) {
      // Each partition follows the previous one's physical end, whatever its Start says.
      if (j == 0) {
        BlockNumTranslate(m_parts[0].start, phys);
        first = phys[s];
        offset = first * b;
      } else {
        offset += size;
        first = b ? offset / b : 0;
      }
      BlockNumTranslate(m_parts[j].end, phys);
      size = b * (phys[s] - first + 1);
      u8* e = h + 8 + 28 * j;
      store_le32(e, offset);
      store_le32(e + 4, b * m_parts[j].length);
      store_le32(e + 8, size);
      std::memcpy(e + 12, kNames[j], std::strlen(kNames[j]) + 1);
    }
  }
  return 0;
}

int BBMgr_Skip_Avaya::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                  ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (blk != 0 || page != 0) return 0;
  mode = per_socket;
  const u32 m = m_mainarea_sz_bytes;
  const u32 q = m_spare_sz_bytes / 4;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* p = m_page_buf[s].get();
    std::memset(p, 0xFF, m_page_sz_bytes);
    std::memcpy(p, m_head_buf.get() + kHeaderBytes * s, kHeaderBytes);
    p[m + 1] = 0x85;
    p[m + 2] = 0x19;
    for (u32 k = 0; k < 4; ++k)
      BRCM_bch(p + k * (m / 4), p + m + 3 + k * q, 13, 4200, 4096, 8, 512, 13);
    data[s] = p;
  }
  return 0;
}

BBM_SCHEME(BBMgr_Skip_Avaya, "Skip Avaya", 267, "BBMgr_Skip_Avaya");
