#include "bbm/kit/image_read.h"

#include <cstdlib>
#include <cstring>

namespace bbm::kit {

bool ReadImage(const BadBlockMgr& m, u64 offset, u8* dst, u32 length) {
  u8* buf = dst;
  const u32 got = m.m_api_p->ImageBufGet(offset, &buf, length);
  if (got >= length) return true;
  const char* env = m.m_api_p->EnvStringGet(18);
  const u64 image = env ? std::strtoull(env, nullptr, 10) : 0;
  if (offset + got < image) return false;
  std::memset(dst + got, 0xFF, length - got);
  return true;
}

}  // namespace bbm::kit
