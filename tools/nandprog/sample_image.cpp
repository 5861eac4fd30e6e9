// nandprog_sample: writes a sample image (pseudo-random pages whose bad-block mark bytes are
// 0xFF) for the built-in device or a described one; the README's job programs one.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "tools/nandprog/cli.h"
#include "tools/nandprog/geometry.h"
#include "tools/nandprog/values.h"

// Builds a sample image in memory and writes it to the output file in one go. The device geometry
// comes first because it sets the largest block count accepted and shapes the image. Option values
// arrive as text and go through the job runner's own number parser, so 0x-hex works here too. Each
// UsageError ends in one message on stderr and kExitUsage.
int main(int argc, char** argv) {
  CLI::App app(
      "Writes a sample image for the built-in device or the --device one: BLOCKS blocks of "
      "pseudo-random pages whose bad-block mark bytes are 0xFF.",
      "nandprog_sample");
  std::string out_path;
  std::string blocks_text = "64";
  std::string seed_text = "1";
  std::string device;
  app.add_option("OUT", out_path, "the image file to write")->required();
  app.add_option("-n,--blocks", blocks_text, "image blocks (default: 64)");
  app.add_option("--seed", seed_text, "the same seed gives the same image (default: 1)");
  app.add_option("--device", device,
                 "the device, as nandprog --device takes it (default: built-in)");
  // This macro returns from main by itself on --help or a bad command line, so the values below
  // are read only after a successful parse.
  CLI11_PARSE(app, argc, argv);
  try {
    const nandprog::Geometry g =
        device.empty() ? nandprog::DeviceGeometry() : nandprog::ReadDeviceFile(device);
    const u32 blocks = nandprog::RequireNumber(blocks_text, "block count");
    if (blocks > g.image_blocks)
      throw nandprog::UsageError("block count " + nandprog::Quote(blocks_text) +
                                 " is more than the image area's " +
                                 std::to_string(g.image_blocks));
    const u32 seed = nandprog::RequireNumber(seed_text, "seed");
    const auto image = nandprog::SampleImage(g, blocks, seed);
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    // Closing flushes the buffer. The stream test must come after it, or a disk that fills up on
    // the last bytes would go unnoticed.
    out.close();
    if (!out) throw nandprog::UsageError("cannot write " + nandprog::Quote(out_path));
  } catch (const nandprog::UsageError& e) {
    std::cerr << "nandprog_sample: " << e.what() << "\n";
    return nandprog::kExitUsage;
  }
  return 0;
}
