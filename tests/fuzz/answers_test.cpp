// The fuzz targets' parameter answers: a capped setting is answered at most its cap, the
// answer the module and the job model see alike, and nothing else changes.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<u8> Entries(const std::vector<std::pair<u8, u32>>& entries) {
  std::vector<u8> out{static_cast<u8>(entries.size())};
  for (const auto& [tag, value] : entries)
    out.insert(out.end(), {tag, static_cast<u8>(value >> 24), static_cast<u8>(value >> 16),
                           static_cast<u8>(value >> 8), static_cast<u8>(value)});
  return out;
}

TEST(FuzzAnswers, ACappedSettingIsAnsweredAtMostItsCap) {
  // Any 32-bit value (tag 3), missing (tag 0), a small value (tag 1), the previous answer and
  // a little more (tag 7).
  const std::vector<u8> bytes = Entries({{3, 64}, {3, 64}, {0, 0}, {1, 2}, {7, 1}});
  fuzz::ByteReader in(bytes.data(), bytes.size());
  fuzz::ParamAnswers answers(in, fuzz::ParamEdges{128, 1, 64, 8192, 448, 10});
  answers.Cap("BBM location Pages", 3);
  answers.Cap("Missing", 3);
  answers.Cap("Small", 3);
  EXPECT_EQ(answers.Value("BBM location Pages"), 3u);
  EXPECT_EQ(answers.Value("Other"), 64u);
  EXPECT_EQ(answers.Value("Missing"), std::nullopt);
  EXPECT_EQ(answers.Value("Small"), 2u);
  EXPECT_EQ(answers.Value("Next"), 3u);  // follows the answer given, 2, plus 1
  EXPECT_EQ(answers.Value("BBM location Pages"), 3u);  // asked again: the same answer
  EXPECT_EQ(answers.given().at("BBM location Pages").number, 3u);
}

}  // namespace
