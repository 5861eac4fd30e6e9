/*
 * Adds to the generic partition layout a mark record filled in the constructor according to bus
 * width, so it is ready before Initialize.
 */
#include "bbm/schemes/BBMgr_NFC_ECC_Multiple_Parition.h"

BBMgr_NFC_ECC_Multiple_Parition::BBMgr_NFC_ECC_Multiple_Parition(BBM_CTOR_PARAMS)
    : BBMgr_GenericMPF(BBM_CTOR_ARGS), m_nfc_mark_p(new u16[kMarkCodes]()) {
  // The array starts zeroed, so positions not set below, including those after the end code, stay
  // 0.
  u16* codes = m_nfc_mark_p.get();
  if (m_dev_word_size == 1) {
    codes[0] = bbm::kit::MarkList::kLowGood;
    codes[53] = bbm::kit::MarkList::kLowGood;
    codes[54] = bbm::kit::MarkList::kEnd;
  } else if (m_dev_word_size == 2) {
    codes[0] = bbm::kit::MarkList::kWordGood;
    codes[5] = bbm::kit::MarkList::kWordGood;
    codes[6] = bbm::kit::MarkList::kEnd;
  } else {
    Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  }
}

BBM_SCHEME(BBMgr_NFC_ECC_Multiple_Parition, "NFC MPF", 129, "BBMgr_NFC_ECC_Multiple_Partition");
