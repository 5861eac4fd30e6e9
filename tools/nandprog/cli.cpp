/*
 * Turns a command line into a JobConfig, runs one Job from it and reports the outcome as text and
 * an exit status. CLI11 fills Args with plain texts and flags, and BuildConfig then parses them,
 * the device first because later parsers take their limits from its geometry. Bad input ends in
 * kExitUsage before a Job exists. After the run, a failure to write the read-back file or the
 * dumps is added to the JobResult, so those files have to be finished before the tables are
 * printed and the status is taken.
 */
#include "tools/nandprog/cli.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/ose/ose.h"
#include "tools/nandprog/job.h"
#include "tools/nandprog/output.h"

#ifndef NANDPROG_DEFAULT_PARAMS
// Used when the build does not define the path. It is relative, so it is found from the directory
// the program is started in.
#define NANDPROG_DEFAULT_PARAMS "tools/nandprog/job.params"
#endif

namespace nandprog {

namespace {

// The option values as typed; every one is checked when the job is built from them.
struct Args {
  std::vector<std::string> params;
  std::string device;
  std::string load;
  // The defaults are texts like typed values, so they pass through the same parsers and can be
  // shown in the help as they stand.
  std::string params_file = DefaultParamsFile();
  std::string sockets = "1,2,3,4";
  std::vector<std::string> bad;
  std::string random_bad = "0";
  std::vector<std::string> faults;
  std::string fpga = "0xF116";
  std::string ops = "id,erase,blank,program,verify";
  std::string dump;
  std::string read_out;
  std::string otp;
  std::string image;
  bool stream = false;
  bool list_schemes = false;
  bool verbose = false;
  bool quiet = false;
};

// Adds to the help text and nothing else; the default that takes effect is the initial value in
// Args, so the two have to be changed together where the text is written by hand.
std::string Default(const std::string& text, const std::string& value) {
  return text + " (default: " + value + ")";
}

// CLI11 keeps references to the members of `a` and writes to them during the parse, so `a` has to
// outlive `app`'s parse.
void DefineOptions(CLI::App& app, Args& a) {
  app.set_help_flag("-h,--help", "print this help and exit");
  // One value per occurrence, so a following IMAGE is never taken for another value.
  auto each = [](CLI::Option* o) { return o->allow_extra_args(false)->take_all(); };
  each(app.add_option("-p,--param", a.params,
                      Default("host parameter (repeatable); a decimal or 0x-hex VALUE sets a "
                              "number, anything else a text; given after the file's, it wins",
                              "none")))
      ->type_name("NAME=VALUE");
  // a.params_file still holds its initial value here, which is how the help comes to show the
  // default path.
  app.add_option("-P,--params", a.params_file,
                 Default("parameters from FILE, one NAME=VALUE a line, # comments; it replaces "
                         "the default file as a whole, and an empty FILE reads none; the device's "
                         "own settings (mark position, large page) come first, FILE's and -p's "
                         "override them",
                         a.params_file))
      ->type_name("FILE");
  app.add_option("--device", a.device,
                 Default("the device in every socket and the device the module is created "
                         "for, NAME=VALUE lines: blocks, image blocks, pages per block, main "
                         "words, spare words (bus words), bus width, bad blocks allowed, address "
                         "style, manufacturer ID, device ID, mark position; see "
                         "tools/nandprog/devices/",
                         "the module's built-in device"))
      ->type_name("FILE");
  app.add_option("--load", a.load,
                 Default("each socket's device starts from DIR/socketN.bin, the dump of an "
                         "earlier job (--dump), factory marks and tables included",
                         "erased devices"))
      ->type_name("DIR");
  app.add_option("-s,--sockets", a.sockets, Default("host sockets in use, 1-4", a.sockets))
      ->type_name("LIST");
  each(app.add_option(
           "-b,--bad", a.bad,
           Default("factory bad blocks of socket S, e.g. 2:5,17,200-203 (repeatable)", "none")))
      ->type_name("S:BLOCKS");
  app.add_option("--random-bad", a.random_bad,
                 Default("N random factory bad blocks in each socket in use (never block 0); "
                         "the same SEED gives the same blocks",
                         "0, seed 1"))
      ->type_name("N[:SEED]");
  each(app.add_option(
           "-f,--fault", a.faults,
           Default("inject a fault (repeatable): program:S:BLOCK:PAGE, erase:S:BLOCK, "
                   "flip:S:BLOCK:PAGE:BITS (bit errors on every read from the program on), "
                   "busy:S, id:S:BYTE (the device ID socket S answers), empty:S, wp:S (write "
                   "protect: program and erase leave the device as it is); blocks are device "
                   "blocks",
                   "none")))
      ->type_name("FAULT");
  app.add_option("--fpga", a.fpga, Default("FPGA version of the simulated programmer", a.fpga))
      ->type_name("VERSION");
  app.add_option("-o,--ops", a.ops,
                 Default("operations in order: id, erase, blank, program, verify, read", a.ops))
      ->type_name("LIST");
  app.add_option("-d,--dump", a.dump,
                 Default("after the job, DIR/socketN.bin for each socket in use: every page of "
                         "the device in order, main bytes then spare bytes (and with --otp "
                         "DIR/socketN.otp.bin: every OTP page); the socketN files of other "
                         "sockets are removed",
                         "none"))
      ->type_name("DIR");
  app.add_option("--read-out", a.read_out,
                 Default("with read: the bytes read back from the first socket in use, the "
                         "whole image area (with the OTP pages)",
                         "none"))
      ->type_name("FILE");
  app.add_flag("--stream", a.stream,
               Default("hand the image over as a stream (image kind 4, each window's stream "
                       "position its image offset): the mass-storage path takes it on an FPGA "
                       "that has one (0xF112, 0xF117)",
                       "off"));
  app.add_option("--otp", a.otp,
                 Default("the device's OTP pages, NAME=VALUE lines: commands=0x29,0x17 (the "
                         "bytes that open the OTP area), post-address=0x30, post-data=0x10, and "
                         "page=BLOCK:PAGE[:COLUMN] for each OTP page; their data follows the "
                         "image area in the image, from the column to the end of the page",
                         "none"))
      ->type_name("FILE");
  app.add_flag("--list-schemes", a.list_schemes,
               Default("the registered schemes (name, unique ID, file name), then exit", "off"));
  auto* verbose = app.add_flag("-v,--verbose", a.verbose, Default("echo the debug console", "off"));
  auto* quiet = app.add_flag("-q,--quiet", a.quiet, Default("only the result table", "off"));
  // Giving both is a parse error, so RunCli ends with kExitUsage.
  verbose->excludes(quiet);
  // A name without dashes makes this a positional argument.
  app.add_option("IMAGE", a.image,
                 Default("the image: pages of main then spare bytes in device order; the host "
                         "pads it with 0xFF to the image area",
                         "none, all 0xFF"))
      ->type_name("");
}

// Builds the whole configuration or throws UsageError at the first value that is refused. The
// steps depend on each other's results in cfg, so their order matters.
JobConfig BuildConfig(const Args& a) {
  JobConfig cfg;
  if (!a.device.empty()) cfg.geometry = ReadDeviceFile(a.device);
  // A reference into cfg, taken after the device file is read: the checks below use that device,
  // or the built-in one when no file is given.
  const Geometry& g = cfg.geometry;
  // An empty name, as in -P "", skips the file, so the parameters are then those of -p alone.
  if (!a.params_file.empty()) cfg.params = ReadParamFile(a.params_file);
  // Appended after the file's entries, because the later entry of a name is the one that counts.
  for (const auto& p : a.params) cfg.params.push_back(ParseParam(p));
  cfg.sockets = ParseSockets(a.sockets);
  for (const auto& text : a.bad) {
    // Repeated options for one socket add up: "2:5,17" and "2:17,20" leave 5, 17 and 20 for socket
    // 2, as the set drops the second 17.
    auto [socket, blocks] = ParseBadBlocks(text, g);
    cfg.bad_blocks[socket].merge(blocks);
  }
  cfg.random_bad = ParseRandomBad(a.random_bad, g);
  for (const auto& text : a.faults) cfg.faults.push_back(ParseFault(text, g));
  cfg.fpga_version = ParseFpgaVersion(a.fpga);
  cfg.ops = ParseOps(a.ops);
  cfg.stream = a.stream;
  if (!a.otp.empty()) cfg.otp = ReadOtpFile(a.otp, g);
  cfg.load_dir = a.load;
  // Gets the whole cfg, so the geometry, the stream flag and the OTP pages are set before it is
  // called.
  if (!a.image.empty()) ReadImageFile(cfg, a.image);
  bool reads = false;
  for (Op op : cfg.ops) reads = reads || op == Op::Read;
  // Without a read operation there is nothing to write to the file. Checking it here, before
  // RunCli opens that file, also means this error leaves an existing file as it was.
  if (!a.read_out.empty() && !reads)
    throw UsageError("--read-out needs the read operation in --ops");
  // Comes last because it looks at the finished configuration, where values that are fine alone
  // can still be checked together.
  ValidateConfig(cfg);
  return cfg;
}

}  // namespace

const char* DefaultParamsFile() { return NANDPROG_DEFAULT_PARAMS; }

// Returns the exit status and writes only to the two streams: results and help to `out`; errors,
// warnings and progress to `err`.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool progress) {
  CLI::App app(
      "Runs a production job on four simulated sockets: loads the NAND algorithm "
      "module, initialises it, powers up, runs the operations, powers down and "
      "unloads it. Exit status: 0 every socket in use passed, 1 a socket failed, 2 "
      "the job stopped on an error, 64 a usage error.",
      "nandprog");
  Args a;
  DefineOptions(app, a);
  // argv[0] is the program name, which CLI11 skips. The other pointers lead into the strings of
  // `args`, which stay unchanged during the parse.
  std::vector<const char*> argv{"nandprog"};
  for (const auto& s : args) argv.push_back(s.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a kind of ParseError, so it has to be caught first; otherwise --help
    // would be reported as a usage error.
    out << app.help();
    return kExitPassed;
  } catch (const CLI::ParseError& e) {
    err << "nandprog: " << OneLine(e.what(), 400) << "\nRun with --help for the options.\n";
    return kExitUsage;
  }
  // Done before BuildConfig, so the list is printed even if another option holds a bad value.
  if (a.list_schemes) {
    ListSchemes(out);
    return kExitPassed;
  }

  JobConfig cfg;
  // Declared outside the try block because the sink below keeps a reference to it and is called
  // while the job runs.
  std::ofstream read_out;
  try {
    cfg = BuildConfig(a);
    if (!a.read_out.empty()) {
      // Opening empties the file, so it waits until the configuration has been accepted.
      read_out.open(a.read_out, std::ios::binary | std::ios::trunc);
      if (!read_out)
        throw UsageError("cannot write read-back file " + Quote(a.read_out) + ": " +
                         std::strerror(errno));
      // The sink cannot report a failure. A failed write leaves its mark in the stream's state,
      // which is checked when the file is closed after the run.
      cfg.read_sink = [&read_out](const u8* data, std::size_t n) {
        read_out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
      };
    }
  } catch (const UsageError& e) {
    err << "nandprog: " << e.what() << "\n";
    return kExitUsage;
  }
  cfg.echo_console = a.verbose;
  if (progress && !a.quiet) {
    // Progress on the terminal: the operation, and the blocks of the scheme's range handed over.
    cfg.progress = [&err](const Progress& p) {
      // The carriage return and the escape sequence go back to the start of the line and clear it,
      // so each report replaces the one before.
      err << "\r\033[K" << OpName(p.op);
      // Without a block total just the operation's name is shown; this also avoids a meaningless
      // "0/0".
      if (p.total_blocks) err << " " << p.done_blocks << "/" << p.total_blocks << " blocks";
      err << std::flush;
    };
  }

  // cfg is moved from here on; the code below has to ask job.config() instead.
  Job job(std::move(cfg));
  JobResult r = job.Run();
  // Clears the last progress line so that the results start on an empty one.
  if (progress && !a.quiet) err << "\r\033[K" << std::flush;
  // What the job leaves behind is part of it: a file that cannot be written stops it, and the
  // summary says so.
  if (read_out.is_open()) {
    // Closing flushes what is still buffered, so a full disk may show up only now; hence the check
    // after it.
    read_out.close();
    if (!read_out) r.Stop("cannot write read-back file " + Quote(a.read_out));
  }
  if (!a.dump.empty()) {
    // Reads the devices on the job's board, so it has to run after Run() and while `job` still
    // exists.
    const std::string problem = WriteDumps(job, a.dump);
    if (!problem.empty()) r.Stop(problem);
  }
  if (!a.quiet) PrintEventLog(r, out);
  PrintTable(r, out);
  if (!a.quiet) {
    PrintFigures(job.config(), r, out);
    PrintSummary(r, out);
  }
  // Warnings and the reason for a stop are printed under --quiet too.
  for (const std::string& w : r.warnings) err << "nandprog: warning: " << w << "\n";
  if (r.stopped) err << "nandprog: the job stopped: " << r.stop_reason << "\n";
  // Taken last, so that a Stop() from the file steps above counts.
  return r.exit_status();
}

}  // namespace nandprog
