// What the fuzz targets share: the scheme IDs they choose among, the host's answers to the
// parameters the module asks for, the image an input lays out, the trap that turns harness
// failures into findings, and the per-ID table a run prints.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "hostif/types.h"

namespace bbmtest {
class SchemeHarness;
}

namespace fuzz {

// With NANDALG_FUZZ_VERBOSE set, a run says what the input chose and how it ended (for a
// finding replayed by hand).
bool Verbose();

// The registered schemes by unique ID (the first registration of an ID, which Construct finds).
const std::map<u32, std::string>& Schemes();
// The unique IDs an input chooses among, ascending: every registered scheme, or those the
// environment variable NANDALG_FUZZ_IDS lists ("53,72,100-199"). Exits with a message when the
// list names no registered scheme.
const std::vector<u32>& FuzzedSchemeIds();
// A run's finding, said on stderr: true when the program should abort so that libFuzzer keeps
// the input. A scheme ID listed in NANDALG_FUZZ_KNOWN (same form as NANDALG_FUZZ_IDS) has a
// finding already kept and not yet mended: its findings are said once and the campaign goes on.
bool ReportFinding(const char* target, u32 id, const std::string& finding);
// The scheme an input's 16-bit choice picks, or `pinned` when set. A choice with the top bit
// set whose low 15 bits are a fuzzed scheme ID picks that ID (written seeds name their scheme
// so, and keep it however many schemes are registered later); any other choice is an index
// into FuzzedSchemeIds, modulo their number.
u32 PickScheme(u16 choice, std::optional<u32> pinned);
inline constexpr u16 kSchemeById = 0x8000;

// Lifts the harness's strict checks that scheme `id` breaks on purpose (its layout programs a
// bad block, a page twice or beyond the device), each with the layout's reason.
void ApplyAllowances(bbmtest::SchemeHarness& h, u32 id);

// The numbers an answer may be drawn relative to.
struct ParamEdges {
  u32 dev_blocks;
  u32 img_blocks;
  u32 pages_per_block;
  u32 main_bytes;
  u32 spare_bytes;
  u32 max_bad;
};

// The answers to the host parameters the module asks for: the n-th name asked (numeric or
// text) gets entry n of the input, and keeps it for the run, as a host's settings stay put
// during a job. An entry is a number (a small value, a block number from either end, an edge
// such as the device size or all ones, the previous answer and a little more, any 32-bit
// value), a text, or missing. Schemes with many partitions ask for well over a hundred.
class ParamAnswers {
 public:
  ParamAnswers(ByteReader& in, const ParamEdges& edges);

  std::optional<u32> Value(const std::string& name);
  std::optional<std::string> Text(const std::string& name);
  // A number answered for `name` is at most `most` (the job's bound on a setting that sizes
  // the work of one run).
  void Cap(const std::string& name, u32 most) { caps_[name] = most; }

  // Every answer given so far, by name: a number, a text or missing.
  struct Given {
    std::optional<u32> number;
    std::optional<std::string> text;
  };
  const std::map<std::string, Given>& given() const { return given_; }
  // The names asked, in the order first asked (the order the input's entries answer them).
  std::vector<std::string> asked() const;

 private:
  struct Entry {
    u8 tag;
    u32 value;
  };
  const Entry* Find(const std::string& name);
  u32 Number(const Entry& e) const;

  ParamEdges edges_;
  std::vector<Entry> entries_;
  std::map<std::string, std::size_t> order_;
  std::map<std::string, Given> given_;
  std::map<std::string, std::optional<u32>> numbers_;        // each name's first number answer
  std::map<std::string, std::optional<std::string>> texts_;  // and first text answer
  u32 last_ = 0;                                             // the last number answered
  std::map<std::string, u32> caps_;
};

// An image area laid out from the input: some bytes at its start, at every page's or every
// block's start, or over a pattern; and the image size the host reports.
struct ImageChoice {
  std::vector<u8> bytes;  // the whole area
  u64 reported = 0;       // may be below the area, or (with `beyond`) above it
};
ImageChoice ReadImage(ByteReader& in, u64 page_bytes, u64 block_bytes, u64 area, bool beyond);

// The harness's failure texts for what the algorithm answers with an error of its own (a
// guarded error, not a fault of the module) carry this phrase.
inline constexpr const char* kAlgorithmRaises = "(the algorithm raises error";

// While it lives, the scheme harness's failures throw (gtest's exception) instead of failing a
// test, and are kept here.
class FailureTrap {
 public:
  FailureTrap();
  ~FailureTrap();
  FailureTrap(const FailureTrap&) = delete;
  FailureTrap& operator=(const FailureTrap&) = delete;

  // The first failure's text, or empty.
  std::string First() const;

 private:
  testing::TestPartResultArray results_;
  testing::ScopedFakeTestPartResultReporter reporter_;
  bool saved_;
};

// Per scheme ID, how many inputs got how far; printed at exit as "TARGET: inputs per scheme ID",
// a line of column names and one line per ID (scripts/fuzz.sh sums the processes' tables).
class IdTable {
 public:
  explicit IdTable(std::vector<std::string> columns) : columns_(std::move(columns)) {}
  // Counts one more in column `column` for `id`.
  void Count(u32 id, std::size_t column);
  void Print(std::FILE* out, const char* target) const;

 private:
  std::vector<std::string> columns_;
  std::map<u32, std::vector<u64>> rows_;
};

}  // namespace fuzz
