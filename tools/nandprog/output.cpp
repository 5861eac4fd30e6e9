/*
 * Turns a job's result into the text a user reads: the module's log, a table with one row per
 * socket, detailed figures, and a closing summary line. These printers only read the JobResult and
 * write to the stream they are given, so they share no state and can be called in any order.
 * Sockets the job did not use are left out throughout. The scheme listing needs no job; it queries
 * the entries of the global scheme registry.
 */
#include "tools/nandprog/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "bbm/scheme_registration.h"
#include "bbm/scheme_registry.h"

namespace nandprog {

namespace {

// The attribute makes the compiler check the arguments against the format string, which is why u64
// values are cast to unsigned long long for %llu below.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  // vsnprintf cuts the text at 511 characters plus the terminator, so each formatted piece has to
  // stay below that; PrintFigures limits the device name to 80 for its line.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string SocketList(const std::vector<u32>& sockets) {
  std::string s;
  for (u32 n : sockets) s += (s.empty() ? "" : ", ") + std::to_string(n);
  return s;
}

}  // namespace

// A recorded failure outranks a stop. A socket without one gets "-" in a stopped job, because the
// job did not run to its end and cannot vouch for it.
const char* SocketVerdict(const JobResult& r, const SocketResult& s) {
  if (s.failed) return "FAILED";
  return r.stopped ? "-" : "passed";
}

void PrintEventLog(const JobResult& r, std::ostream& out) {
  out << "--- event log ---\n";
  for (const auto& line : r.log) {
    // Trailing line ends are trimmed on a view, leaving the log itself unchanged, so a line ending
    // in "\r\n" still prints with exactly one newline.
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    out << text << '\n';
  }
  out << "---\n";
}

void PrintTable(const JobResult& r, std::ostream& out) {
  out << "Socket  Result  Bad blocks  Programmed    Verified  Bit errors  Where it failed\n";
  for (const SocketResult& s : r.sockets) {
    if (!s.used) continue;
    out << Format("%6u  %-6s  %10u  %10llu  %10llu  %10llu  %s\n", s.socket, SocketVerdict(r, s),
                  s.bad_blocks, static_cast<unsigned long long>(s.pages_programmed),
                  static_cast<unsigned long long>(s.pages_verified),
                  static_cast<unsigned long long>(s.bit_errors),
                  s.first_failure ? DescribeFailure(*s.first_failure).c_str() : "-");
  }
}

void PrintFigures(const JobConfig& cfg, const JobResult& r, std::ostream& out) {
  const Geometry& g = cfg.geometry;
  out << Format("Device %s: %u blocks of %u pages of %u + %u bytes, x%u\n",
                OneLine(g.name, 80).c_str(), g.blocks, g.pages_per_block,
                g.main_words * g.word_bytes(), g.spare_words * g.word_bytes(), g.bus_width);
  // Rounds up to whole blocks: with 16384-byte blocks, 16385 image bytes count as 2 blocks, and an
  // empty image as 0.
  const u64 blocks = (r.image_bytes + g.block_bytes() - 1) / g.block_bytes();
  const std::string otp =
      cfg.otp ? Format(" and %zu OTP pages", cfg.otp->pages.size()) : std::string();
  const std::string scheme =
      r.scheme_blocks ? Format(", the scheme lays out %u", r.scheme_blocks) : "";
  out << Format(
      "Image: %llu bytes (%llu blocks) in an image area of %u blocks%s%s, %u blocks a "
      "call%s\n",
      static_cast<unsigned long long>(r.image_bytes), static_cast<unsigned long long>(blocks),
      g.image_blocks, scheme.c_str(), otp.c_str(), cfg.window_blocks,
      cfg.stream ? ", streamed" : "");
  for (const SocketResult& s : r.sockets) {
    if (!s.used) continue;
    out << Format(
        "Socket %u: %u factory bad blocks, %u bad at the end; %llu pages programmed (%llu with "
        "data), %llu verified; %llu bit errors in %u pages; %u failure reports\n",
        s.socket, s.factory_bad, s.bad_blocks, static_cast<unsigned long long>(s.pages_programmed),
        static_cast<unsigned long long>(s.data_pages),
        static_cast<unsigned long long>(s.pages_verified),
        static_cast<unsigned long long>(s.bit_errors), s.pages_with_bit_errors, s.failure_reports);
  }
  std::string times;
  for (const OpResult& step : r.steps) {
    times += (times.empty() ? "" : ", ") + step.name + Format(" %.2f s", step.seconds);
    if (step.calls > 1) times += Format(" (%u calls)", step.calls);
  }
  out << "Time: " << times << Format("; job %.2f s\n", r.seconds);
}

void PrintSummary(const JobResult& r, std::ostream& out) {
  std::vector<u32> passed, failed;
  for (const SocketResult& s : r.sockets)
    if (s.used) (s.failed ? failed : passed).push_back(s.socket);
  std::string text;
  if (r.stopped)
    text = "STOPPED: " + r.stop_reason;
  else
    text = failed.empty() ? "PASSED" : "FAILED";
  // With socket 2 failed and 1 and 3 good, the line reads "FAILED; socket(s) 2 failed; socket(s)
  // 1, 3 passed". A stopped job still names its failed sockets but claims no passes.
  if (!failed.empty()) text += "; socket(s) " + SocketList(failed) + " failed";
  if (!r.stopped)
    text += passed.empty() ? "; no socket passed" : "; socket(s) " + SocketList(passed) + " passed";
  if (r.skipped_for_no_socket) text += "; the rest of the job was left out with no socket left";
  out << "nandprog: " << text << Format(" (%.1f s, exit %d)\n", r.seconds, r.exit_status());
}

// Returns the number of registered entries, including those that did not answer and got only a
// placeholder line.
int ListSchemes(std::ostream& out) {
  const bbm::SchemeRegistry& reg = bbm::g_scheme_registry;
  out << Format("%-40s %10s  %s\n", "Scheme", "Unique ID", "File name");
  for (int i = 0; i < reg.Count(); ++i) {
    BadBlockMgr::QueryFn fn = reg.Entry(i);
    void* name = nullptr;
    void* id = nullptr;
    void* file = nullptr;
    if (!fn || !fn(BadBlockMgr::BB_QUERY_NAME, &name) ||
        !fn(BadBlockMgr::BB_QUERY_UNIQUE_ID, &id) || !fn(BadBlockMgr::BB_QUERY_FILE_NAME, &file)) {
      out << "(a scheme that does not answer its queries)\n";
      continue;
    }
    // The ID comes back through the same void* slot as the two strings, so it has to be converted
    // to a number before printing.
    const int uid = bbm::QueryItemToId(id);
    out << Format("%-40s %4d (0x%X)  %s\n", name ? static_cast<const char*>(name) : "(null)", uid,
                  static_cast<unsigned>(uid), file ? static_cast<const char*>(file) : "(null)");
  }
  return reg.Count();
}

}  // namespace nandprog
