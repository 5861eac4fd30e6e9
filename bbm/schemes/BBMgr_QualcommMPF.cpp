#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_SCHEME_DTOR(BBMgr_QualcommMPF)

u32 BBMgr_QualcommMPF::Initialize() {
  BadBlockMgr::Initialize();
  SetUpPartitions();
  const u32 main_bytes = static_cast<u32>(m_dev_word_size) * m_page_size;
  if (main_bytes != 512 && main_bytes != 2048 && main_bytes != 4096 && main_bytes != 8192)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  BuildPartitionMarks(0);  // one code per spare byte
  return 0;
}

BBM_SCHEME(BBMgr_QualcommMPF, "Qualcomm Multiple Partition style", 26, "BBMgr_QualcommMPF");
