// fuzz_harvest: seeds from the all-schemes job rows (tests/e2e/all_schemes). Each row gives a
// scheme the device, parameters, image size and bad blocks its rules need; the harvest moves
// that setup onto the nearest device the target can say, writes the input with the seed
// writer and keeps it when its run got past the scheme's Initialize and programmed (fuzz_job: a
// socket passed).
//
//   build-fuzz/fuzz/fuzz_harvest scheme DIR [IDS]   # fuzz_scheme seeds into DIR
//   build-fuzz/fuzz/fuzz_harvest job DIR [IDS]      # fuzz_job seeds
//
// IDS as NANDALG_FUZZ_IDS ("26,114-116"); every row otherwise. One line per row says what was
// written or why not.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "e2e/all_schemes/rows.h"
#include "fuzz/input_layout.h"
#include "fuzz/seed_writer.h"

namespace {

std::set<u32> ParseIds(const std::string& text) {
  std::set<u32> ids;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    const std::size_t dash = item.find('-');
    const u32 first = static_cast<u32>(std::stoul(item.substr(0, dash)));
    const u32 last =
        dash == std::string::npos ? first : static_cast<u32>(std::stoul(item.substr(dash + 1)));
    for (u32 id = first; id <= last; ++id) ids.insert(id);
    at = end + 1;
  }
  return ids;
}

template <std::size_t N>
u32 Nearest(const u32 (&choices)[N], u32 want) {
  for (u32 c : choices)
    if (c >= want) return c;
  return choices[N - 1];
}

// The row's setup on a device the target chooses among: the same page, the nearest pages per
// block, the blocks and image within the target's bounds, and per socket the bad blocks that
// lie on that device.
// `small_pages`: 512 + 16-byte pages instead of the row's, so that an image over a whole device
// of many blocks fits the target's image budget.
fuzz::SeedSetup FromRow(const allschemes::SchemeRow& row, bool job, bool small_pages) {
  e2e::BuiltInDevice();
  const nandprog::Geometry g = row.device();
  const allschemes::BadBlocks bad = row.bad ? row.bad(g) : allschemes::SpreadBad(g);
  fuzz::SeedSetup s;
  s.id = row.id;
  s.main_bytes = small_pages ? 512 : g.main_bytes();
  s.spare_bytes = small_pages ? 16 : g.spare_words * g.word_bytes();
  s.bus_width = small_pages ? 8 : g.bus_width;
  s.params = row.params;
  const u32 page_bytes = s.main_bytes + s.spare_bytes;
  if (job) {
    s.pages_per_block = Nearest(fuzz::kJobPagesPerBlock, g.pages_per_block);
    s.blocks = std::clamp<u32>(g.blocks, fuzz::kJobMinBlocks,
                               fuzz::kJobMinBlocks + fuzz::kJobBlockChoices - 1);
    const u64 block_bytes = u64{page_bytes} * s.pages_per_block;
    s.image_blocks = static_cast<u32>(std::clamp<u64>(
        std::min<u64>(row.image_blocks, fuzz::kJobImageBudget / block_bytes), 1, s.blocks));
    // The job's parameter file checks the image for marks; the row's image is the sample one.
    s.params.push_back({"Check BB Marker In DataFile", 0, ""});
  } else {
    s.pages_per_block = Nearest(fuzz::kSchemePagesPerBlock, g.pages_per_block);
    s.blocks = std::clamp<u32>(g.blocks, 8, std::min<u32>(8192, fuzz::SchemeBlocksCap(page_bytes)));
    s.image_blocks =
        std::clamp<u32>(row.image_blocks, 1,
                        fuzz::SchemeImageBlocksCap(page_bytes, s.pages_per_block, s.blocks, true));
  }
  s.max_bad = std::min(g.max_bad, s.blocks);
  for (u32 host = 1; host <= 4; ++host) {
    const auto it = bad.find(host);
    if (it == bad.end()) continue;
    // fuzz_scheme numbers sockets as the harness (Dut), fuzz_job by host socket.
    std::set<u32>& out = s.bad[job ? host - 1 : static_cast<u32>(nandprog::Dut(host))];
    for (u32 b : it->second)
      if (b < s.blocks && (!job || out.size() < 8)) out.insert(b);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::string(argv[1]) != "scheme" && std::string(argv[1]) != "job")) {
    std::fprintf(stderr, "usage: fuzz_harvest scheme|job DIR [IDS]\n");
    return 64;
  }
  const bool job = std::string(argv[1]) == "job";
  const std::filesystem::path dir = argv[2];
  const std::set<u32> ids = argc > 3 ? ParseIds(argv[3]) : std::set<u32>{};
  std::filesystem::create_directories(dir);
  int kept = 0;
  for (const allschemes::SchemeGroup* group : allschemes::AllGroups()) {
    for (const allschemes::SchemeRow& row : group->rows) {
      if (!ids.empty() && !ids.count(row.id)) continue;
      for (const bool small_pages : {false, true}) {
        std::string line = "ID " + std::to_string(row.id) + " " + row.name +
                           (small_pages ? " (512 + 16-byte pages): " : ": ");
        bool far = false;
        try {
          const fuzz::SeedSetup s = FromRow(row, job, small_pages);
          const fuzz::Seed seed = job ? fuzz::WriteJobSeed(s) : fuzz::WriteSchemeSeed(s);
          far = (job ? seed.reached == "passed" || seed.reached == "checked"
                     : seed.reached == "programmed" || seed.reached == "read-back") &&
                seed.outcome.rfind("finding", 0) != 0;
          line += seed.reached + ", " + seed.outcome;
          if (far) {
            const std::filesystem::path file =
                dir / ("id" + std::to_string(row.id) + "-all-schemes-row");
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.bytes.data()),
                       static_cast<std::streamsize>(seed.bytes.size()));
            line += " -> " + file.string();
            ++kept;
          }
        } catch (const fuzz::SeedError& e) {
          line += std::string("refused: ") + e.what();
        }
        std::printf("%s\n", line.c_str());
        if (far) break;
      }
    }
  }
  std::printf("%d seeds written\n", kept);
  return 0;
}
