// Device dumps: what a simulated device holds, as a file, and a device started from one.
//
// A dump is every page of the device in order, main bytes then spare bytes (x16 words high byte
// first, as NandDevice::page shows them); the OTP area, when the device has one, goes to a file
// of its own beside it, every OTP page in order.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <set>
#include <string>

#include "platform/sim/nand_device.h"

namespace nandprog {

class Job;

// DIR/socketN.bin (and DIR/socketN.otp.bin) of host socket N.
std::filesystem::path DumpFile(const std::filesystem::path& dir, u32 socket, bool otp = false);

void WriteDeviceImage(const sim::NandDevice& dev, std::ostream& out);
// DIR/socketN.bin for each socket in use that holds a device, and DIR/socketN.otp.bin when the
// device has an OTP area. The directory then holds this job's dumps only: the socketN files of
// sockets that were not dumped are removed, nothing else is touched. Returns an error message
// or "".
std::string WriteDumps(Job& job, const std::filesystem::path& dir);

// Programs each page of a dump that holds data (not all 0xFF) into an erased device, over the
// device's own bus as a programmer does, so the device holds what the dump shows. The blocks
// whose mark pages all hold the factory mark become factory bad blocks of the device again.
// Returns those blocks; throws std::runtime_error when the dump is short or a program fails.
std::set<u32> LoadDeviceImage(sim::NandDevice& dev, std::istream& in);

}  // namespace nandprog
