/*
 * Binds the shared parity routine to GF(2^13), 12 errors and 518-byte messages.
 */
#include "bbm/ecc/bch12.h"

#include "bbm/ecc/bch_parity.h"

void BCH12::Encode(const u8* data, u8* ecc) { BchParityMsbLeft(13, 12, data, kDataBytes, ecc); }
