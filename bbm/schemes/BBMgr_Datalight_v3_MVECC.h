// BBMgrDatalight_v3MVECC ("FlashFX Pro 3.0 with MarvelECC"): the Datalight FlashFX Pro 3.0
// layout of BBMgrDatalight_v3, repeated rather than derived, with two differences in the map
// pages: the reserved blocks are handed out by one downward walk from the top of the device, and
// every 512 bytes of a map page's main area get the Monahans 6-byte code at spare bytes 40 + 6m
// (pairs exchanged on a 16-bit bus), so that a controller with that ECC reads the map cleanly.
#pragma once

#include "bbm/kit/flashfx.h"
#include "bbm/scheme_registration.h"

class BBMgrDatalight_v3MVECC : public bbm::kit::Datalight3Rules<BBMgrDatalight_v3MVECC> {
 public:
  using Datalight3Rules::Datalight3Rules;
  BBM_SCHEME_MEMBERS;

  // The Datalight 3.0 initialisation; a page whose spare area cannot hold the map page's codes
  // is refused (error 553 naming them).
  u32 Initialize() override;
  ~BBMgrDatalight_v3MVECC() override;

  // Per socket: the map copies from the top down, the replacements, the host checks (after the
  // map: a failed socket still gets its pages), then both pages with their ECC. 1 when the host
  // asked to stop.
  int BMPBufferGenerate() override;

  // The code of 512 bytes (bbm/ecc/monahans_ecc.h).
  void ECC_Monahans_6BYTE(const u8* data, u8* code, u8 wordSize);
};
