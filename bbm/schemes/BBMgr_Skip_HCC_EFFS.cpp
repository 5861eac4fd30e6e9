#include "bbm/schemes/BBMgr_Skip_HCC_EFFS.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/hcc_effs.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/field_fit.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {
constexpr u8 kHeadSignature[] = {0x42, 0x23, 0x1A, 0xBB};
constexpr u8 kSpareSignature[] = {0x53, 0x74, 0x98, 0x78};
constexpr u32 kChecksumAt = 4;
constexpr u32 kCountAt = 8;
constexpr u32 kListAt = 10;
constexpr u32 kDataBytes = 2048;
constexpr u32 kPositionAt = 2052;
constexpr u32 kSpareSignatureAt = 2056;
}  // namespace

BBMgr_Skip_HCC_EFFS::BBMgr_Skip_HCC_EFFS(BBM_CTOR_PARAMS)
    : BBMgr_Skip(BBM_CTOR_ARGS), m_tablePageSize(m_page_sz_bytes) {}

BBM_SCHEME_DTOR(BBMgr_Skip_HCC_EFFS)

u32 BBMgr_Skip_HCC_EFFS::Initialize() {
  BadBlockMgr::Initialize();
  if (m_tablePageSize < kPageBytesNeeded)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The HCC EFFS table page needs pages of %u bytes, the device has %u",
                         kPageBytesNeeded, m_tablePageSize)
              .c_str());
  if (!bbm::kit::AllocPageBuffers(m_tablePage, m_api_p, m_tablePageSize, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "Allocation of table pages Failed.");
  return 0;
}

bool BBMgr_Skip_HCC_EFFS::BadBlocksReadNotify() {
  bool stop = BadBlockMgr::BadBlocksReadNotify();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (BuildTablePage(s)) stop = true;
  return stop;
}

bool BBMgr_Skip_HCC_EFFS::BuildTablePage(u32 s) {
  u8* page = m_tablePage[s].get();
  if (!page) return false;  // Initialize has not run
  std::memset(page, 0xFF, m_tablePageSize);
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  bool stop = false;
  if (list.size() > kMaxEntries) {
    m_api_p->LogWrite(hostif::Format("%u bad blocks on Skt%u exceed the %u of the HCC EFFS "
                                     "bad block table page",
                                     list.size(), bbm::kit::SktNumber(s), kMaxEntries)
                          .c_str());
    stop = bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
  }
  // The list holds 16-bit block numbers: a socket listing a larger block fails, and its page
  // stays erased rather than name another block.
  if (bbm::kit::FirstBlockAbove(list, bbm::kit::FieldMax(16))) {
    bool unfit = false;
    if (list.size() <= kMaxEntries &&
        bbm::kit::FailUnfitList(*this, s, bbm::kit::FieldMax(16), 16, unfit))
      stop = true;
    return stop;
  }
  std::memcpy(page, kHeadSignature, sizeof kHeadSignature);
  store_le16(page + kCountAt, static_cast<u16>(list.size()));
  const u32 entries = std::min(list.size(), kMaxEntries);
  for (u32 k = 0; k < entries; ++k)
    store_le16(page + kListAt + 2 * k, static_cast<u16>(list[k].blockNum));
  CalculateECC_Page63_CRC32(page + kChecksumAt, page + kCountAt, kDataBytes - kCountAt);
  CalculateECC_SpareArea(page + kPositionAt, page, kDataBytes);
  std::memcpy(page + kSpareSignatureAt, kSpareSignature, sizeof kSpareSignature);
  return stop;
}

int BBMgr_Skip_HCC_EFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  if (blk == 0 && page == m_pages_per_block - 1) {
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_tablePage[s].get();
    return 0;
  }
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

void BBMgr_Skip_HCC_EFFS::CalculateECC_SpareArea(u8* out, const u8* data, u32 len) {
  store_le32(out, hcc_effs::PositionCode(data, len));
}

u32 BBMgr_Skip_HCC_EFFS::CRC32Helper(u32 crc, u8 byte) { return hcc_effs::CrcStep(crc, byte); }

u32 BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 len) {
  const u32 crc = hcc_effs::Crc(data, len);
  store_le32(out, crc);
  return crc;
}

BBM_SCHEME(BBMgr_Skip_HCC_EFFS, "Skip HCC EFFS", 166, "BBMgr_Skip_HCC_EFFS");
