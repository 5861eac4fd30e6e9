// Enumerations shared by the algorithm, the host interface and the schemes.
#pragma once

#include "hostif/types.h"

struct AlgorithmTypes {
  // Algorithm type held in TravokAlgorithm::m_algo_type (bit 31 marks an object that lives in
  // the LM_Phapi aligned buffer).
  enum ALGO_TYPE_E : u32 {
    ALGO_TYPE_NONE = 0,
    ALGO_TYPE_TRAVOK = 1,  // two-argument TravokAlgorithm constructor
    ALGO_TYPE_FLASH = 2,   // FlashAlg
    ALGO_TYPE_FAMILY3 = 3,
    ALGO_TYPE_FAMILY4 = 4,
    ALGO_TYPE_RIREDUR = 5,  // RirEdur built from 32-bit records
    ALGO_TYPE_FAMILY6 = 6,
    ALGO_TYPE_FAMILY8 = 8,
    ALGO_TYPE_FAMILY9 = 9,
    ALGO_TYPE_FAMILY10 = 10,
  };
  static constexpr u32 ALGO_TYPE_IN_ALIGNED_BUF = 0x80000000u;

  // The device operation a socket failure belongs to.
  enum DEV_OP_E : u32 {
    DEV_OP_ID_CHECK = 0,
    DEV_OP_BLANK_CHECK = 1,
    DEV_OP_ERASE = 2,
    DEV_OP_PROGRAM = 3,
    DEV_OP_PROTECT = 4,
    DEV_OP_VERIFY = 5,
    DEV_OP_MISC = 6,         // waits, resets, reads and bad-block checks
    DEV_OP_TABLE_STYLE = 7,  // a scheme's failed table style
    DEV_OP_NONE = 25,
  };

  // Oscillator frequency code (bits 16-23 of the frequency register).
  enum OSC_FREQ_E : u32 {
    OSC_FREQ_DEFAULT = 0,
  };

  enum ALG_SUPPORT_QUERY_E : u32 {
    ALG_SUPPORT_BASIC = 0,
    ALG_SUPPORT_1 = 1,
    ALG_SUPPORT_ZV = 2,  // the mass-storage streaming path
  };
};

enum PROG_API_TYPE_E : u32 {
  PROG_API_TYPE_DEFAULT = 1,
  PROG_API_TYPE_FLASH = 2,  // the host object is a FlashProgAPI
};

// Host pin numbers and pin levels.
using PIN_NAME_E = u32;
using PIN_LEVEL_E = u32;
