// The message layer that stands in for the real-time operating system.
//
// Processes are threads, each with a mailbox. Signals are buffers whose first word is the signal
// number; `send` moves a buffer to another process's mailbox, `receive` takes the first queued
// signal whose number is in the selection (other signals stay queued, in order). Time is virtual:
// `delay` advances the clock instead of sleeping, so nothing waits for real time.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "hostif/types.h"

namespace ose {

using PROCESS = u32;
using SIGSELECT = u32;
using OSBUFSIZE = u32;
using OSTIME = u32;
using OSTICK = u32;

// A signal carrying one pointer. On the controller the pointer sat in the 32-bit word at offset 4;
// a native pointer does not fit there, so it has a field of its own after the number.
struct PtrSignal {
  SIGSELECT sig_no;
  u32 reserved;
  void* ptr;
};

union SIGNAL {
  SIGSELECT sig_no;
  PtrSignal ptr_sig;
};

// Signals. The buffer is at least `size` bytes (and never smaller than a SIGNAL).
SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo);
void send(SIGNAL** sig, PROCESS to);
// sel[0] is the number of selected signal numbers that follow; {0} selects any signal.
SIGNAL* receive(const SIGSELECT* sel);
// As receive, but gives up after `ms` milliseconds of real time and returns null.
SIGNAL* receive_w_tmo(OSTIME ms, const SIGSELECT* sel);
PROCESS sender(SIGNAL** sig);
OSBUFSIZE sigsize(SIGNAL** sig);
void free_buf(SIGNAL** sig);
// Signal buffers allocated and not yet freed (for leak checks).
std::size_t live_buffers();

// Processes.
using EntryFn = void (*)();
PROCESS spawn(const char* name, EntryFn entry);
// Stops a process for good: a `receive` it is blocked in (or its next one) ends the process.
// Waits until the process has ended; pending signals of its mailbox are freed.
void kill(PROCESS pid);
bool is_alive(PROCESS pid);
// Gives the calling thread (a driver or a test) a process identity and a mailbox.
PROCESS attach_current(const char* name);
void detach_current();
PROCESS current_process();
PROCESS hunt(const char* name);  // 0 when no process has that name

// Thrown inside a killed process when it waits for a signal; the process wrapper catches it.
struct ProcessKilled {};

// Virtual time.
void delay(OSTIME ms);
OSTICK get_ticks();           // milliseconds
u32 usec_clock();             // 32-bit microsecond clock; it advances by 1 on every read
void set_usec_clock(u32 us);  // tests use this to force the 32-bit wrap
void advance_usec(u64 us);

// Debug console: a line sink. Text is kept for inspection and optionally echoed to stderr.
void dbg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void dbg_vprintf(const char* fmt, va_list ap);
void dbg_puts(const char* text);  // writes the text as given (no line feed added)
std::string console_text();
std::vector<std::string> console_lines();  // complete lines, without their line feeds
void console_clear();
void set_console_echo(bool on);

// Returns the layer to its initial state (no processes, clock 0, empty console). Drivers that
// run several jobs in one process call it between jobs, after killing their processes.
void reset();

}  // namespace ose
