#include "bbm/schemes/BBMgr_SkipMPF_OMAP.h"

#include "bbm/kit/block_select.h"
#include "bbm/kit/partition_checks.h"
#include "hostif/format.h"

BBMgr_SkipMPF_OMAP::BBMgr_SkipMPF_OMAP(BBM_CTOR_PARAMS)
    : PartitionMapLayout(BBM_CTOR_ARGS),
      m_mainBytes(m_page_size * static_cast<u32>(m_dev_word_size)),
      m_spareBytes(m_spare_size * static_cast<u32>(m_dev_word_size)),
      m_pageBytes(m_mainBytes + m_spareBytes) {}

BBM_SCHEME_DTOR(BBMgr_SkipMPF_OMAP)

u32 BBMgr_SkipMPF_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  const u32 n = m_parts.ReadCount(*this, "SMP Partition Number", kSchemeFile);
  m_parts.Read(*this, n, m_pages_per_block, kSchemeFile);
  // An End below its Start, a Length above its window or windows sharing blocks would put image
  // blocks of one partition on another's blocks.
  for (u32 i = 0; i < n; ++i) {
    bbm::kit::RefuseInverted(*this, m_parts, i, kSchemeFile);
    if (i > 0) bbm::kit::RefuseOverLength(*this, m_parts, i, 0, kSchemeFile);
    bbm::kit::RefuseOverlap(*this, m_parts, i, kSchemeFile);
    // Every image block up to partition 1's End gets the boot pages, so a partition holding
    // data below partition 1 would receive them in place of its own.
    const bbm::kit::Window& w = m_parts[i];
    if (i > 0 && m_parts[0].used() && w.used() && w.length > 0 && w.start < m_parts[0].start)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("%s lies below %s", m_parts.StartName(i), m_parts.StartName(0)).c_str());
  }
  if (n > 0) {
    bbm::kit::Window& boot = m_parts[0];
    bbm::kit::SelectAscending(m_api_p, 1, boot.start, boot.end, 1);
    m_api_p->BlockSelect(1, boot.end, 0);
    boot.length = boot.size() - 1;
  }
  for (u32 i = n; i-- > 1;) m_parts.DeselectTail(m_api_p, i, m_dev_blocks);
  m_api_p->BlockSelectDone();
  AllocMaps();

  m_api_p->ImageBaseGet(&m_imageBase);
  const u32 bytes = m_pageBytes * m_pages_per_block;
  u8* copy = nullptr;
  if (bytes == 0 || !m_boot_copy.Alloc(m_api_p, bytes) || !(copy = m_boot_copy.get()) ||
      m_api_p->ImageBufGet(0, &copy, bytes) < bytes || copy != m_boot_copy.get())
    Raise(553, __LINE__, kSchemeFile,
          "The image's first block could not be read for the boot partition.");
  return 0;
}

int BBMgr_SkipMPF_OMAP::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  if (m_parts.count() == 0 || blk > m_parts[0].end)
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = per_socket;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_boot_copy.get() + page * m_pageBytes;
  return 0;
}

bool BBMgr_SkipMPF_OMAP::MapBlocks() {
  return BuildMaps(m_parts, {}, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_SkipMPF_OMAP, "Skip with Partition style", 120, "BBMgr_Skip_Partition_OMAP_boot");
