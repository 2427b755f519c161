/*
 * Replaces a file in one step, so that a reader finds either the old content or the complete new
 * one. Create() opens a temporary and enters its path in a process-wide table, Commit() makes it
 * durable and moves it into place, and Discard() undoes a Create() that was not committed. The
 * signal handler walks the same table, which is why it consists of fixed arrays and flags rather
 * than strings.
 */
#include "tools/hostlib/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <atomic>
#include <mutex>
#include <vector>

namespace qhost {

namespace {

// The pending temporaries, readable from a signal handler: a fixed table of slots,
// each claimed by one tAtomicOutputFile (files being written side by side by several
// threads). A slot's path is written before its flag is raised and its flag is lowered
// before the slot is given back.
constexpr int kSlots = 64;
char gPendingPath[kSlots][PATH_MAX + 1];
volatile std::sig_atomic_t gPending[kSlots] = {};
std::mutex gSlotLock;
// Guarded by gSlotLock and not read by the handler, which must not take a mutex.
bool gSlotTaken[kSlots] = {};

int SetPending(const std::string& path) {
  if (path.size() > PATH_MAX) return -1;
  std::lock_guard<std::mutex> lock(gSlotLock);
  for (int i = 0; i < kSlots; ++i) {
    if (gSlotTaken[i]) continue;
    gSlotTaken[i] = true;
    std::memcpy(gPendingPath[i], path.c_str(), path.size() + 1);
    // Keeps the compiler from moving the path copy past the flag, so a handler on this thread
    // cannot see a raised flag with a half-written path.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gPending[i] = 1;
    return i;
  }
  return -1;  // more files at once than slots: this one is not removed on a signal
}

void ClearPending(int slot) {
  if (slot < 0) return;
  gPending[slot] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::lock_guard<std::mutex> lock(gSlotLock);
  gSlotTaken[slot] = false;
}

void OnInterrupt(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (gPending[i]) unlink(gPendingPath[i]);
  // Back to the default action and raised again, so the process ends by the signal itself and its
  // parent sees that.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

tAtomicOutputFile::~tAtomicOutputFile() { Discard(); }

bool tAtomicOutputFile::Create(const std::string& destination, std::string* error) {
  Discard();
  // "out/a.wav" splits into "out/" and "a.wav" and gives "out/.a.wav.XXXXXX"; for a bare "a.wav"
  // the "." serves the error message only.
  const size_t slash = destination.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : destination.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  if (base.empty()) {
    *error = "output is a folder: " + destination;
    return false;
  }
  std::string pattern = (slash == std::string::npos ? "" : dir) + "." + base + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) {
    *error = "cannot create output in " + dir + ": " + std::strerror(errno);
    return false;
  }
  // umask can only be read by setting it. mkstemp creates the file as 0600; with a mask of 022 it
  // becomes 0644.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  temp_ = buf.data();
  destination_ = destination;
  slot_ = SetPending(temp_);
  return true;
}

bool tAtomicOutputFile::Commit(std::string* error) {
  if (fd_ < 0) {
    *error = "no output file open";
    return false;
  }
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    fd_ = -1;
    *error = "cannot write " + destination_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  fd_ = -1;
  if (rename(temp_.c_str(), destination_.c_str()) != 0) {
    *error = "cannot write " + destination_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  ClearPending(slot_);
  slot_ = -1;
  // An empty name marks the object as having nothing to remove, so the destructor's Discard()
  // leaves the committed file alone.
  temp_.clear();
  return true;
}

void tAtomicOutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ClearPending(slot_);
    slot_ = -1;
    unlink(temp_.c_str());
    temp_.clear();
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void RemoveTemporaryOnInterrupt() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnInterrupt);
}

}  // namespace qhost
