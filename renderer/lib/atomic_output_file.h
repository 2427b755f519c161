// An output file that appears whole or not at all: it is written under a temporary
// name in the destination's folder and renamed over the destination when complete.
//
// Temporaries are named ".NAME.quellar-PID.XXXXXX" (PID: the writing process), so a
// later run can tell one left by a killed process (kill -9, a crash, a power cut)
// from everything else in the folder and remove it (RemoveStaleTemporaries).
#pragma once

#include <string>
#include <vector>

namespace qhost {

class tAtomicOutputFile {
 public:
  tAtomicOutputFile() = default;
  ~tAtomicOutputFile();  // removes the temporary unless committed
  tAtomicOutputFile(const tAtomicOutputFile&) = delete;
  tAtomicOutputFile& operator=(const tAtomicOutputFile&) = delete;

  // Creates the temporary beside `destination`, with the permissions a new file gets.
  bool Create(const std::string& destination, std::string* error);
  int Fd() const { return fd_; }
  const std::string& TemporaryPath() const { return temp_; }
  const std::string& Destination() const { return destination_; }
  // Syncs and closes the temporary (closed even when the sync fails); on failure the
  // temporary is removed.
  bool Finish(std::string* error);
  // Renames the finished temporary over the destination.
  bool Publish(std::string* error);
  // Finish, then Publish.
  bool Commit(std::string* error);
  // Closes and removes the temporary.
  void Discard();

 private:
  int fd_ = -1;
  std::string temp_;
  std::string destination_;
  int slot_ = -1;  // in the table of temporaries removed on a signal
};

// Finishes every file, then publishes them all: either every destination is replaced
// or none is (a destination replaced before a later rename failed gets its old file
// back). On failure every temporary is removed; false with a one-line reason.
bool CommitTogether(const std::vector<tAtomicOutputFile*>& files, std::string* error);

// True when something (a file, a folder, a link, even a dangling one) has that name.
bool PathExists(const std::string& path);

// True when both paths exist and name the same file (same device and inode), so that
// links and different spellings of one path are caught too.
bool SameFile(const std::string& a, const std::string& b);

// For command-line tools, before any worker thread starts: reads the file-creation mask
// once (reading it means setting it, which would race with files and folders made by
// other threads), and on SIGINT, SIGTERM or SIGHUP removes the temporaries of every
// tAtomicOutputFile still pending (up to 64 at once) before the signal ends the process.
void PrepareOutputFiles();

// Removes from `folder` the temporaries of processes that no longer run, and nothing
// else; returns how many it removed.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace qhost
