// An SQLite VFS that forwards to the platform's own and fails chosen operations on demand, so
// a test can make the disk "full", a sync fail or a side file refuse to open without needing
// root or a real broken device. Test-only.
#pragma once
#include <string>

namespace ks::test {

struct Faults {
  // Writes fail with SQLITE_FULL after this many more succeed; negative means never.
  int writes_before_full = -1;
  bool fail_sync = false;           // every xSync returns SQLITE_IOERR_FSYNC
  bool refuse_side_files = false;   // opening a -wal or -journal file fails (a read-only folder)
};

// Registers the VFS once and returns its name for PrefsOptions::vfs.
const std::string& FaultVfsName();
void SetFaults(const Faults& f);
void ClearFaults();

}  // namespace ks::test
