// ECC_SpareGen: the 3-byte code the HiFFS map pages keep over spare bytes 2 to 7.
//
// Code byte 2 is the number of 0 bits in the six bytes (modulo 256). The format defines bytes 0
// and 1 only through the one input the pages ever carry, six erased bytes (FF FF); they are
// written as 0xFF. Six 0xFF bytes give FF FF 00.
//
// The sector code of the same pages (MakeECC) is the XSR position-parity code: XsrEcc512 in
// position_parity.h.
#pragma once

#include "hostif/types.h"

void ECC_SpareGen(const u8* bytes, u8* code);
