// An output file that appears whole or not at all: it is written under a temporary
// name in the destination's folder and renamed over the destination by Commit().
#pragma once

#include <string>

namespace qhost {

class tAtomicOutputFile {
 public:
  tAtomicOutputFile() = default;
  ~tAtomicOutputFile();  // removes the temporary unless committed
  tAtomicOutputFile(const tAtomicOutputFile&) = delete;
  tAtomicOutputFile& operator=(const tAtomicOutputFile&) = delete;

  // Creates ".NAME.XXXXXX" beside `destination`, with the permissions a new file gets.
  bool Create(const std::string& destination, std::string* error);
  int Fd() const { return fd_; }
  const std::string& TemporaryPath() const { return temp_; }
  // Syncs, closes and renames the temporary over the destination.
  bool Commit(std::string* error);
  // Closes and removes the temporary.
  void Discard();

 private:
  int fd_ = -1;
  std::string temp_;
  std::string destination_;
  int slot_ = -1;  // in the table of temporaries removed on a signal
};

// True when both paths exist and name the same file (same device and inode), so that
// links and different spellings of one path are caught too.
bool SameFile(const std::string& a, const std::string& b);

// For command-line tools: on SIGINT, SIGTERM or SIGHUP remove the temporaries of every
// tAtomicOutputFile still pending (up to 64 at once) before the signal ends the process.
void RemoveTemporaryOnInterrupt();

}  // namespace qhost
