/*
 * Reads image bytes through the host and fills what lies behind the end of the image file with
 * 0xFF, so the block check built on that read does not take padding for data.
 */
#include "bbm/kit/image_read.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

bool ReadImage(const BadBlockMgr& m, u64 offset, u8* dst, u32 length) {
  u8* buf = dst;
  const u32 got = m.m_api_p->ImageBufGet(offset, &buf, length);
  if (got >= length) return true;
  const char* env = m.m_api_p->EnvStringGet(18);
  const u64 image = env ? std::strtoull(env, nullptr, 10) : 0;
  // With an image file of 1000 bytes, a read of 200 at offset 900 that yields 100 gets 100 bytes
  // of 0xFF appended; one that yields 50 ends at 950 and fails. Without a size, image is 0 and a
  // short read is padded.
  if (offset + got < image) return false;
  std::memset(dst + got, 0xFF, length - got);
  return true;
}

bool ImageBlockHoldsData(const BadBlockMgr& m, u32 block, const char* file) {
  const char* env = m.m_api_p->EnvStringGet(18);
  const u64 file_bytes = env ? std::strtoull(env, nullptr, 10) : 0;
  std::vector<u8> page(m.m_page_sz_bytes);
  for (u32 p = 0; p < m.m_pages_per_block; ++p) {
    // The product is formed in 64 bits, so offsets past 4 GiB do not wrap.
    const u64 offset = (u64{block} * m.m_pages_per_block + p) * m.m_page_sz_bytes;
    // Past the image file the host hands out its padding.
    if (file_bytes && offset >= file_bytes) return false;
    if (!ReadImage(m, offset, page.data(), m.m_page_sz_bytes))
      RaiseFor(m, 553, __LINE__, file,
               hostif::Format("Image block %u could not be read from the image", block).c_str());
    if (std::any_of(page.begin(), page.end(), [](u8 v) { return v != 0xFF; })) return true;
  }
  return false;
}

}  // namespace bbm::kit
