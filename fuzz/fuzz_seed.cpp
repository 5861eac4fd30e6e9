// fuzz_seed: writes a fuzz_scheme or fuzz_job input from a scheme ID, a device, bad blocks and
// parameter answers (seed_writer.h), runs it once and says how far it got.
//
//   fuzz_seed scheme --id 66 --page 2048+64 --pages-per-block 64 --blocks 1024
//       --image-blocks 1 --max-bad 20 --bad 0:5,17 -P params.txt
//       -o fuzz/corpus/fuzz_scheme/id66-two-partitions
//
// Exit status: 0 written, 1 written but the run found a fault, 64 a usage error.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"
#include "tools/nandprog/values.h"

namespace {

// "S:BLOCKS" with BLOCKS as nandprog's --bad takes them ("5,17,200-203").
std::pair<u32, std::set<u32>> ParseSocketBad(const std::string& text, u32 blocks) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0)
    throw nandprog::UsageError("--bad " + text + ": S:BLOCKS expected");
  const u32 socket = nandprog::RequireNumber(text.substr(0, colon), "--bad socket");
  if (socket > 3) throw nandprog::UsageError("--bad " + text + ": sockets are 0 to 3");
  nandprog::Geometry g;
  g.blocks = blocks;
  // nandprog's parser wants a host socket in front of the colon, while sockets here start at 0. A
  // fixed "1" stands in for it and only the block set of the result is used: "2:5,17" is parsed as
  // "1:5,17" and returns socket 2 with blocks 5 and 17.
  return {socket, nandprog::ParseBadBlocks("1" + text.substr(colon), g).second};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Writes a fuzz_scheme or fuzz_job input for one scheme from a device, bad blocks and "
      "parameter answers, runs it once and says how far it got. Exit status: 0 written, 1 "
      "written but its run found a fault, 64 a usage error."};
  std::string target, page = "2048+64", out, params_file, image_file, die, fpga = "0xF116";
  std::vector<std::string> params, bad;
  // Options bound straight to a field of s keep the default SeedSetup gives them; those that need
  // splitting or conversion are held as text and moved into s after the parse.
  fuzz::SeedSetup s;
  bool x16 = false, one_power_up = false;
  std::string sockets = "0xF", socket_fail = "0xFF";
  app.add_option("target", target, "scheme (fuzz_scheme) or job (fuzz_job)")
      ->required()
      ->check(CLI::IsMember({"scheme", "job"}));
  app.add_option("--id", s.id, "the scheme's unique ID")->required();
  app.add_option("--page", page, "main+spare bytes of a page, one of the target's formats")
      ->capture_default_str();
  app.add_flag("--x16", x16, "a 16-bit bus (default: 8-bit)");
  app.add_option("--pages-per-block", s.pages_per_block)->capture_default_str();
  app.add_option("--blocks", s.blocks, "device blocks")->capture_default_str();
  app.add_option("--image-blocks", s.image_blocks)->capture_default_str();
  app.add_option("--max-bad", s.max_bad, "the bad-block allowance")->capture_default_str();
  app.add_option("--die", die,
                 "scheme: the five die fields W,AS,AE,IS,IE (whole size, die area "
                 "start and end, die image start and end)");
  app.add_option("--sockets", sockets,
                 "sockets in use, a mask: bit s is harness socket s (scheme) or host socket "
                 "s+1 (job)")
      ->capture_default_str();
  app.add_option("--socket-fail", socket_fail,
                 "answers to SocketFail, bit n for call n, 1 go on (job: bit 0 for all)")
      ->capture_default_str();
  app.add_option("-b,--bad", bad, "S:BLOCKS, socket numbered as --sockets (repeatable)");
  app.add_option("-p,--param", params, "NAME=VALUE, an answer (repeatable; after -P's)");
  app.add_option("-P,--params", params_file, "answers from FILE, one NAME=VALUE a line");
  app.add_option("--image", image_file,
                 "the image's first bytes (at most 65535; default: the "
                 "harness's pattern)");
  app.add_option("--job-op", s.job_op, "scheme: what JobOpGet answers")->capture_default_str();
  app.add_flag("--one-power-up", one_power_up,
               "scheme: no second power-up on the devices as programmed");
  app.add_option("--window", s.window_blocks, "job: blocks a window")->capture_default_str();
  app.add_flag("--stream", s.stream, "job: the image as a stream");
  app.add_flag("--blank", s.blank_check, "job: a blank check before the program");
  app.add_option("--fpga", fpga, "job: 0xF116, 0xF019, 0xF112 or 0xF117")->capture_default_str();
  app.add_option("-o,--output", out, "the input file to write")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help, where exit() prints the help and returns 0; its various error
    // codes are folded into the one usage status.
    const int status = app.exit(e);
    return status == 0 ? 0 : 64;
  }

  try {
    // "2048+64" gives 2048 main bytes and 64 spare bytes.
    const std::size_t plus = page.find('+');
    if (plus == std::string::npos) throw nandprog::UsageError("--page: MAIN+SPARE expected");
    s.main_bytes = nandprog::RequireNumber(page.substr(0, plus), "--page main bytes");
    s.spare_bytes = nandprog::RequireNumber(page.substr(plus + 1), "--page spare bytes");
    s.bus_width = x16 ? 16 : 8;
    s.sockets = nandprog::RequireNumber(sockets, "--sockets");
    s.socket_fail = static_cast<u8>(nandprog::RequireNumber(socket_fail, "--socket-fail"));
    s.round_trip = !one_power_up;
    s.fpga = static_cast<u16>(nandprog::RequireNumber(fpga, "--fpga"));
    // Without --die, die_fields keeps what SeedSetup starts with.
    if (!die.empty()) {
      std::array<u32, 5> f{};
      std::size_t at = 0;
      for (u32 i = 0; i < 5; ++i) {
        // The first four fields end at a comma and the fifth takes the rest of the text.
        // "100,0,10,0,8" has its commas at 3, 5, 8 and 10 and gives 100, 0, 10, 0 and 8; with
        // fewer than four commas the search fails and the option is refused.
        const std::size_t comma = i < 4 ? die.find(',', at) : die.size();
        if (comma == std::string::npos) throw nandprog::UsageError("--die: five values expected");
        f[i] = nandprog::RequireNumber(die.substr(at, comma - at), "--die");
        at = comma + 1;
      }
      s.die_fields = f;
    }
    for (const std::string& b : bad) {
      // This has to follow the command-line parse, since s.blocks must hold the final --blocks
      // value wherever that option stood. Repeated options for one socket add up: 0:5 and 0:17
      // leave blocks 5 and 17 bad on socket 0.
      auto [socket, blocks] = ParseSocketBad(b, s.blocks);
      s.bad[socket].insert(blocks.begin(), blocks.end());
    }
    // The file's answers replace the whole list, so they must be read before the -p answers are
    // appended.
    if (!params_file.empty()) s.params = nandprog::ReadParamFile(params_file);
    for (const std::string& p : params) s.params.push_back(nandprog::ParseParam(p));
    // The limit matches the 16-bit length that ReadImage reads in front of the image bytes.
    if (!image_file.empty()) s.image = nandprog::ReadFileBytes(image_file, "--image", 0xFFFF);

    // The writer also runs the input, and it does so before the output file is opened: a setup
    // refused with SeedError leaves an existing file at that path untouched. IsMember has already
    // limited target to two words, so anything but "scheme" means job here.
    const fuzz::Seed seed = target == "scheme" ? fuzz::WriteSchemeSeed(s) : fuzz::WriteJobSeed(s);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(seed.bytes.data()),
               static_cast<std::streamsize>(seed.bytes.size()));
    // A stream that could not be opened stays in its failed state, so this test reports a failed
    // open as well.
    if (!file) throw nandprog::UsageError("cannot write " + out);
    std::cout << out << ": " << seed.bytes.size() << " bytes, scheme ID " << s.id << ": "
              << seed.reached << ", " << seed.outcome << "\n";
    for (const std::string& name : seed.unasked)
      std::cout << "  answer never asked: \"" << name << "\"\n";
    // The file is already written at this point, so an input whose run found a fault is kept and
    // can be run again.
    return seed.outcome.rfind("finding", 0) == 0 ? 1 : 0;
  } catch (const nandprog::UsageError& e) {
    std::cerr << "fuzz_seed: " << e.what() << "\n";
  } catch (const fuzz::SeedError& e) {
    std::cerr << "fuzz_seed: " << e.what() << "\n";
  }
  // Reached only from the two handlers above.
  return 64;
}
