/*
 * Runs each process as a thread that exchanges heap buffers through per-process mailboxes, guarded
 * by the one mutex in State. A thread knows its own process through t_current, which run_process
 * or attach_current sets and receive needs. A buffer from alloc carries a hidden header; send
 * moves it to the target's mailbox, receive hands it to the receiver, and free_buf, kill or
 * detach_current releases it. kill raises a flag that the process notices in receive_impl and
 * leaves by an exception. The clock and the console text do not use that mutex.
 */
#include "platform/ose/ose.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace ose {
namespace {

constexpr u32 kBufMagic = 0x5349474Eu;  // "SIGN"

struct alignas(16) BufHeader {
  u32 magic;
  OSBUFSIZE size;
  PROCESS owner;
  PROCESS sender;
};

BufHeader* header_of(SIGNAL* s) {
  return reinterpret_cast<BufHeader*>(reinterpret_cast<unsigned char*>(s) - sizeof(BufHeader));
}

struct Process {
  PROCESS pid = 0;
  std::string name;
  std::deque<SIGNAL*> mailbox;
  std::condition_variable cv;
  bool killed = false;
  bool attached = false;  // a driver thread, not spawned here
  std::thread thread;
};

struct State {
  std::mutex mu;
  std::map<PROCESS, std::shared_ptr<Process>> procs;
  std::unordered_set<void*> live;
  PROCESS next_pid = 0x10001;
};

State& st() {
  static State* s = new State;  // never destroyed: threads may outlive static destruction
  return *s;
}

thread_local PROCESS t_current = 0;

std::atomic<u64> g_usec{0};

std::mutex& console_mu() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::string& console_buf() {
  static std::string* s = new std::string;
  return *s;
}
std::atomic<bool> g_echo{false};

// A null list or a count of 0 matches everything; {2, 10, 20} matches 10 and 20 only.
bool selected(const SIGSELECT* sel, SIGSELECT n) {
  if (!sel || sel[0] == 0) return true;
  for (u32 i = 1; i <= sel[0]; ++i)
    if (sel[i] == n) return true;
  return false;
}

// The caller holds st().mu. The returned shared_ptr keeps the mailbox and condition variable alive
// across a wait, even if the table entry is erased meanwhile.
std::shared_ptr<Process> self_locked() {
  auto it = st().procs.find(t_current);
  if (it == st().procs.end()) {
    std::fprintf(stderr, "ose: call from a thread that is not a process\n");
    std::abort();
  }
  return it->second;
}

SIGNAL* take_selected(Process& p, const SIGSELECT* sel) {
  for (auto it = p.mailbox.begin(); it != p.mailbox.end(); ++it) {
    if (selected(sel, (*it)->sig_no)) {
      SIGNAL* s = *it;
      p.mailbox.erase(it);
      header_of(s)->owner = p.pid;
      return s;
    }
  }
  return nullptr;
}

SIGNAL* receive_impl(const SIGSELECT* sel, const std::chrono::milliseconds* tmo) {
  std::unique_lock<std::mutex> lk(st().mu);
  auto p = self_locked();
  // A fixed end time, so wake-ups for signals outside the selection do not lengthen the wait.
  const auto deadline =
      std::chrono::steady_clock::now() + (tmo ? *tmo : std::chrono::milliseconds(0));
  for (;;) {
    // Tested before the mailbox, so a killed process gets no more signals even when matching ones
    // are queued.
    if (p->killed) throw ProcessKilled{};
    if (SIGNAL* s = take_selected(*p, sel)) return s;
    if (!tmo) {
      p->cv.wait(lk);
    } else if (p->cv.wait_until(lk, deadline) == std::cv_status::timeout) {
      if (p->killed) throw ProcessKilled{};
      // A signal may have been queued just as the time ran out, so the mailbox is searched once
      // more; null means nothing matched.
      return take_selected(*p, sel);
    }
  }
}

void free_locked(SIGNAL* s) {
  BufHeader* h = header_of(s);
  // The set is searched first: for an unknown pointer or a second free, erase returns 0 and the
  // header is not read.
  if (!st().live.erase(h) || h->magic != kBufMagic) {
    std::fprintf(stderr, "ose: free_buf of a buffer that is not a live signal\n");
    std::abort();
  }
  h->magic = 0;
  ::operator delete(h);
}

void run_process(std::shared_ptr<Process> p, EntryFn entry) {
  t_current = p->pid;
  // An exception that left the thread function would terminate the whole program, so each kind
  // stops here; ProcessKilled is the normal end and prints nothing.
  try {
    entry();
  } catch (const ProcessKilled&) {
  } catch (const std::exception& e) {
    dbg_printf("ose: process %s ended by an exception: %s\n", p->name.c_str(), e.what());
  } catch (...) {
    dbg_printf("ose: process %s ended by an exception\n", p->name.c_str());
  }
}

}  // namespace

SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo) {
  // A request for 4 bytes still gets room for a full SIGNAL, while the header keeps 4 for sigsize.
  std::size_t payload = size < sizeof(SIGNAL) ? sizeof(SIGNAL) : size;
  void* mem = ::operator new(sizeof(BufHeader) + payload);
  std::memset(mem, 0, sizeof(BufHeader) + payload);
  auto* h = static_cast<BufHeader*>(mem);
  h->magic = kBufMagic;
  h->size = size;
  h->owner = t_current;
  h->sender = t_current;
  auto* s = reinterpret_cast<SIGNAL*>(static_cast<unsigned char*>(mem) + sizeof(BufHeader));
  s->sig_no = signo;
  std::lock_guard<std::mutex> lk(st().mu);
  st().live.insert(h);
  return s;
}

// Ownership leaves the caller in both cases: its pointer is nulled before the target is looked up,
// and the buffer is then queued or freed.
void send(SIGNAL** sig, PROCESS to) {
  SIGNAL* s = *sig;
  *sig = nullptr;
  std::lock_guard<std::mutex> lk(st().mu);
  BufHeader* h = header_of(s);
  h->sender = t_current;
  auto it = st().procs.find(to);
  if (it == st().procs.end() || it->second->killed) {
    free_locked(s);  // a signal to a process that is gone is lost
    return;
  }
  h->owner = to;
  it->second->mailbox.push_back(s);
  it->second->cv.notify_all();
}

SIGNAL* receive(const SIGSELECT* sel) { return receive_impl(sel, nullptr); }

SIGNAL* receive_w_tmo(OSTIME ms, const SIGSELECT* sel) {
  std::chrono::milliseconds t(ms);
  return receive_impl(sel, &t);
}

PROCESS sender(SIGNAL** sig) { return header_of(*sig)->sender; }
OSBUFSIZE sigsize(SIGNAL** sig) { return header_of(*sig)->size; }

void free_buf(SIGNAL** sig) {
  if (!sig || !*sig) return;
  std::lock_guard<std::mutex> lk(st().mu);
  free_locked(*sig);
  *sig = nullptr;
}

std::size_t live_buffers() {
  std::lock_guard<std::mutex> lk(st().mu);
  return st().live.size();
}

PROCESS spawn(const char* name, EntryFn entry) {
  auto p = std::make_shared<Process>();
  {
    std::lock_guard<std::mutex> lk(st().mu);
    p->pid = st().next_pid++;
    p->name = name;
    st().procs[p->pid] = p;
  }
  p->thread = std::thread(run_process, p, entry);
  return p->pid;
}

void kill(PROCESS pid) {
  std::shared_ptr<Process> p;
  {
    std::lock_guard<std::mutex> lk(st().mu);
    auto it = st().procs.find(pid);
    if (it == st().procs.end()) return;
    p = it->second;
    p->killed = true;
    p->cv.notify_all();
  }
  // Joined with the mutex released, because the thread needs it to wake and see the flag. The flag
  // ends a process only in receive_impl, so an entry function that neither receives nor returns
  // keeps this waiting.
  if (p->thread.joinable() && p->thread.get_id() != std::this_thread::get_id()) p->thread.join();
  std::lock_guard<std::mutex> lk(st().mu);
  for (SIGNAL* s : p->mailbox) free_locked(s);
  p->mailbox.clear();
  st().procs.erase(pid);
}

bool is_alive(PROCESS pid) {
  std::lock_guard<std::mutex> lk(st().mu);
  auto it = st().procs.find(pid);
  return it != st().procs.end() && !it->second->killed;
}

PROCESS attach_current(const char* name) {
  if (t_current) return t_current;
  auto p = std::make_shared<Process>();
  std::lock_guard<std::mutex> lk(st().mu);
  p->pid = st().next_pid++;
  p->name = name;
  p->attached = true;
  st().procs[p->pid] = p;
  t_current = p->pid;
  return p->pid;
}

void detach_current() {
  if (!t_current) return;
  std::lock_guard<std::mutex> lk(st().mu);
  auto it = st().procs.find(t_current);
  if (it != st().procs.end()) {
    for (SIGNAL* s : it->second->mailbox) free_locked(s);
    st().procs.erase(it);
  }
  t_current = 0;
}

PROCESS current_process() { return t_current; }

PROCESS hunt(const char* name) {
  std::lock_guard<std::mutex> lk(st().mu);
  // The map is ordered by pid, so of several live processes with one name the lowest pid is found.
  for (auto& [pid, p] : st().procs)
    if (p->name == name && !p->killed) return pid;
  return 0;
}

// Widened before the multiplication: 5,000,000 ms is 5,000,000,000 us, which does not fit 32 bits.
void delay(OSTIME ms) { g_usec += u64{ms} * 1000; }
OSTICK get_ticks() { return static_cast<OSTICK>(g_usec.load() / 1000); }
// Returns the value before the step, cut to 32 bits: after 0xFFFFFFFF comes 0, while g_usec itself
// runs on past the wrap.
u32 usec_clock() { return static_cast<u32>(g_usec.fetch_add(1)); }
void set_usec_clock(u32 us) { g_usec = us; }
void advance_usec(u64 us) { g_usec += us; }

void dbg_puts(const char* text) {
  std::lock_guard<std::mutex> lk(console_mu());
  console_buf() += text;
  if (g_echo) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
}

void dbg_vprintf(const char* fmt, va_list ap) {
  char buf[2048];
  // Longer text is cut to 2047 characters plus the terminator.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  dbg_puts(buf);
}

void dbg_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  dbg_vprintf(fmt, ap);
  va_end(ap);
}

std::string console_text() {
  std::lock_guard<std::mutex> lk(console_mu());
  return console_buf();
}

std::vector<std::string> console_lines() {
  std::string all = console_text();
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\n') {
      out.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  // Text after the last line feed is not in the result, since a line is added only when its line
  // feed is found.
  return out;
}

void console_clear() {
  std::lock_guard<std::mutex> lk(console_mu());
  console_buf().clear();
}

void set_console_echo(bool on) { g_echo = on; }

void reset() {
  std::vector<PROCESS> spawned;
  {
    std::lock_guard<std::mutex> lk(st().mu);
    for (auto& [pid, p] : st().procs)
      if (!p->attached) spawned.push_back(pid);
  }
  // kill locks the same mutex, so the pids are gathered first and the lock is released before this
  // loop. Attached processes stay in the table.
  for (PROCESS pid : spawned) kill(pid);
  g_usec = 0;
  console_clear();
}

}  // namespace ose
