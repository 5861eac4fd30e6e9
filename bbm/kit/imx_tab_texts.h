// The i.MX DBBT schemes whose texts carry tab characters where the reference scheme has spaces
// (the BCH-16 scheme, its BCH-8 twin and the 12-byte-metadata schemes): their texts, kept in one
// place so that each spells them exactly alike.
#pragma once

#include "bbm/kit/imx_dbbt.h"

namespace bbm::kit {

// Fields not named here keep the defaults of ImxSchemeTexts: the signature, page-size, sector and
// table-row texts stay without tabs, and bbFound stays null, which means no line for it. The
// conversions are filled by position, so an edited text must keep their number, order and types.
// When noGood or notEnough serves as a map rule's text, ImxBlockMaps::Build passes the partition
// counted from 0 and then the socket number, so partition 2 on socket 0 reads "partition 2 on
// DUT4".
inline constexpr ImxSchemeTexts kImxTabSchemeTexts{
    .loading = "::Initialize: loading %d bytes from\toffset %08X\n",
    .imageBufGet = "ImageBufGet failed",
    .imageSignature = "Image:\tDBBT signature incorrect",
    .malloc = "Malloc\tis not successful.",
    .chipIdEnabled = "iMX28\t- Enabled CHIP_ID Block: %d",
    .width = "device\tdata width specified nither\t16 nor 8!?",
    .wrongBlock = "Wrong Block # Passed\tIn",
    .badIgnored = "PageDataGet-Device bad block igored DUT %x block:\t%x",
    .chipIdBlk = "CHIP-ID - blk:\t%d %d %x %x\t%x",
    .noGood = "Not\tenough good\tblocks in partition\t%d on DUT%d\t\n",
    .notEnough = "Not\tenough blocks in partition %d on DUT%d \n",
    .bbIgnored = "BB\tfound &\tignored\tfor\tSkt: %d\tP: %d i:%d LogB:%5d\tMap2:%5d EndP:%5d",
    .took = "::CreateDBBTPage() took\t%04d ms\n",
    .tableHead = "Skt P\tStartB EndB\tSize BB",
    .mapped = "SKT:%d, Blocks\tmapped %d --> %d",
    .notUsed = "SKT:%d, Blocks mapped %d\t-->\tNot\tused",
    .flexmemcpy = "Flexmemcpy\tError\n"};

// Some lines have room for a fixed number of bytes: dbbtLine takes the page, 4 CRC bytes and 13
// ECC bytes, 18 values in all, and chipLine takes block, page, 12 data bytes and 13 after "crc:",
// 27 in all. The two search lines differ only in how they print MaxBlk#: 4096 appears as 4096 in
// searchFirst but as 1000 in searchSecond, which is hexadecimal.
inline constexpr ImxTexts kImxTabPageTexts{
    .checksum = "CheckSum32 :\t%4x\t%2x\t%2x\t%2x\t%2x\t",
    .parity =
        "Partity :\t%4x\t%2x\t%2x\t%2x\t%2x\t %2x %2x %2x %2x  %2x %2x %2x %2x  %2x %2x %2x "
        "%2x",
    .fcbMatched = "FCB\tBlk:%d P:%d\tS:%x ChkSum32: %X%X%X%X\trecalculated & matched image.",
    .fcbMismatch = "FCB\t Blk:%d\tP:%d S:%x ECC: %X <-> %X does not match\timage!",
    .fcbVerified = "FCB\tBlk:%d P:%d\tS:%x ECC-SED: recalculated & Verified with image.",
    .dbbtSignature = "DBBT->ECC\tSignature error!",
    .dbbtGeneration = "DBBT->ECC\tGeneration error!",
    .dbbtLine =
        "DBBT\tPage:%d\tAdded CRC: %2X %2X %2X %2X,\t ECC: %2X%2X%2X%2X\t%2X%2X%2X%2X  "
        "%2X%2X%2X%2X %2X ",
    .chipRelocated = "CHIP-ID\t- Blk:%d P:%d -\tRelocated to offset\t%d\t%2X\t%2X\t%2X\t%2X",
    .chipLine =
        "CID B:%d P:%d\td: %2X%2X%2X%2X\t%2X%2X%2X%2X  %2X%2X%2X%2X\tcrc: %2X%2X%2X%2X "
        "%2X%2X%2X%2X\t%2X%2X%2X%2X %2X ",
    .tableQuery = "TableQuery\t pI, bchkI,\tpchkI  %d %d %d",
    .searchFirst = "Searching\tDBBT pageindex:#%d MaxBlk#:%d Psize:%X",
    .searchSecond = "Searching\tDBBT pageindex:#%d MaxBlk#:%x Psize:%X",
    .pageRead = "Dut:%d Indx:%d, p_size:%x\tActive_dut:%x dut:%x, Adr:%x data: %x %x %x\t%x",
    .fingerprint = "DBBT-Signature found-\t   Dut:%d  indx:%d\tAdr: %x\tBB Countt: %x",
    .tableSearch =
        "Searching\tDBBT table-\t\t Dut %d\t indx: %d  count: %x adr:0x0 BB\tCount: %x "
        "%x %x\t%x ",
    .tableFound = "DBBT-Table found in\tDut: %d\t indx: %d  BB Count: %x",
    .tableEntry = "\tTables here: DUT:  %x %x BB-cnt\t%d\t BB-Blk#: %d %d",
    .mixed = "Fresh and Reprogram\tdevices\tare\tmixed  skt:%x badDUT:%x\t%x"};

// All sixteen partitions are read before they are checked: an End beyond the device stops the
// reading without a line.
inline constexpr ImxPartitionTexts kImxTabPartitionTexts{
    .endLine = nullptr,
    .startLine =
        "Partition Table Error:\tPartition Start\taddress\texceeds\tend\taddress\t%x\t%d %d %d",
    .startError = "Partition Start\taddress\texceeds\tend\taddress.",
    .lengthLine = "Partition\tTable Error: Partition length exceeds partition\tsize %x\t %d\t%d %d",
    .overlapError = "Partition\toverlap."};

// The mark parameters of these schemes carry a tab; the BCH-16 scheme's trace and firmware
// names too.
inline constexpr ImxParamNames kImxTabMarkParams{.markOffset = "Bad Block\tMarker Offset",
                                                 .markMasks = "Bad Block\tMark Masks"};
// The tab is part of the parameter's name, so replacing it with a space would name a different
// parameter. The two mark names are spelled out again rather than taken from kImxTabMarkParams, so
// a change to them belongs in both places.
inline constexpr ImxParamNames kImxTabParams{.trace = "Debug Messages\tin Eventlog",
                                             .fwStart = "iMX FW\tStarting Block #",
                                             .markOffset = "Bad Block\tMarker Offset",
                                             .markMasks = "Bad Block\tMark Masks"};

// Takes the nine values listed at ImxDbbtFormat::banner, in that order. Both copy counts and the
// create flag print in hexadecimal, the rest of the numbers in decimal: the member defaults of
// ImxDbbt end the line with "FW Blk:8 FCB:4", "DBBT:4" and "0 0 4096 dbg:1", and 16 FCB copies
// would show as 10.
inline constexpr const char* kImxTabBanner =
    "BBMgr_IMX28_BBT built\ton %s %s - FW Blk:%d FCB:%x\tDBBT:%x\t%x %d %d dbg:%d";

}  // namespace bbm::kit
