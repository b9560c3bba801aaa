// Writes that cannot reach the disk: injected faults, a real full disk, read-only folders and
// files. Each write fails with false and one log line per kind of failure, while the values
// in memory and on disk stay the last committed ones.
#include "engine/prefs/prefs.h"
#include "fault_vfs.h"
#include "prefs_test_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ks {
namespace {
namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;

bool Mentions(const Log::Line& line, const std::string& text) { return line.text.find(text) != std::string::npos; }

struct FaultCase {
  const char* name;
  test::Faults faults;
  const char* reason;  // what the log line must say
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class InjectedFault : public ::testing::TestWithParam<FaultCase> {
protected:
  // Faults are set through free functions and outlast the test body. A failed ASSERT returns
  // before the ClearFaults call there, so clearing them here keeps them away from the next case.
  void TearDown() override { test::ClearFaults(); }
};

TEST_P(InjectedFault, WritesFailOnceLoggedAndTheStoreKeepsItsLastCommittedState) {
  const FaultCase& c = GetParam();
  TempDir dir;
  fs::path file = dir / "prefs.db";
  {
    Prefs p(file, {test::FaultVfsName()});
    ASSERT_TRUE(p.SetInt("TotalCash", 100));
    ASSERT_TRUE(p.SetString("Name", "bus"));
    LogCapture log;
    test::SetFaults(c.faults);
    // With pages of 4096 bytes this value takes about five of them, more than the two writes that
    // DiskFullInsideACommit lets through, so the commit breaks off halfway.
    EXPECT_FALSE(p.SetString("Big", std::string(20000, 'b')));  // several pages in one commit
    EXPECT_FALSE(p.SetInt("TotalCash", 999));
    EXPECT_FALSE(p.DeleteKey("Name"));
    EXPECT_FALSE(p.DeleteAll());
    auto lines = log.Take();
    // Four calls fail but one line is expected. It names 'Big', so it comes from the first failure
    // and the other three add nothing.
    ASSERT_EQ(lines.size(), 1u) << LogCapture::Joined(lines);
    EXPECT_TRUE(Mentions(lines[0], c.reason)) << lines[0].text;
    EXPECT_TRUE(Mentions(lines[0], "'Big'")) << lines[0].text;
    EXPECT_EQ(p.GetInt("TotalCash"), 100);
    EXPECT_EQ(p.GetString("Name"), "bus");
    EXPECT_FALSE(p.HasKey("Big"));
    test::ClearFaults();
    EXPECT_TRUE(p.SetInt("TotalXP", 5));  // the same connection recovers
  }
  // No VFS name is passed and the first store is already closed, so these reads show what really
  // reached the file, including the write made after the faults were cleared.
  Prefs reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCash"), 100);
  EXPECT_EQ(reopened.GetString("Name"), "bus");
  EXPECT_FALSE(reopened.HasKey("Big"));
  EXPECT_EQ(reopened.GetInt("TotalXP"), 5);
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, InjectedFault,
                         ::testing::Values(FaultCase{"DiskFullAtOnce", {.writes_before_full = 0}, "disk is full"},
                                           FaultCase{"DiskFullInsideACommit", {.writes_before_full = 2}, "disk is full"},
                                           FaultCase{"SyncFails", {.fail_sync = true}, "I/O error"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FailureLog, OneLinePerKindUntilAWriteSucceedsAgain) {
  TempDir dir;
  Prefs p(dir / "prefs.db", {test::FaultVfsName()});
  LogCapture log;
  test::SetFaults({.writes_before_full = 0});
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(p.SetInt("TotalCash", i));
  EXPECT_EQ(log.Take().size(), 1u);
  test::SetFaults({.fail_sync = true});
  EXPECT_FALSE(p.SetInt("TotalCash", 10));
  EXPECT_FALSE(p.SetInt("TotalCash", 11));
  EXPECT_EQ(log.Take().size(), 1u) << "a new kind of failure gets its own line";
  test::ClearFaults();
  // This success re-arms the log: the disk-full failure that was silent from i = 1 onward gets a
  // line again for the value 13.
  EXPECT_TRUE(p.SetInt("TotalCash", 12));
  test::SetFaults({.writes_before_full = 0});
  EXPECT_FALSE(p.SetInt("TotalCash", 13));
  EXPECT_EQ(log.Take().size(), 1u) << "after a success the same failure is news again";
  test::ClearFaults();
}

TEST(FailureLog, AStoreThatCannotBeCreatedRetriesOnLaterWrites) {
  TempDir dir;
  fs::path file = dir / "prefs.db";
  LogCapture log;
  // Has to come before the constructor, which already tries to create the store and logs one line
  // when that fails.
  test::SetFaults({.refuse_side_files = true});
  {
    Prefs p(file, {test::FaultVfsName()});
    EXPECT_FALSE(p.writable());
    EXPECT_EQ(log.Take().size(), 1u);
    EXPECT_FALSE(p.SetInt("TotalCash", 1));
    EXPECT_FALSE(p.SetInt("TotalCash", 2));
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 1u) << LogCapture::Joined(lines);
    EXPECT_TRUE(Mentions(lines[0], "cannot be written")) << lines[0].text;
    EXPECT_FALSE(p.HasKey("TotalCash"));
    test::ClearFaults();
    // The caller does not reopen anything: the write itself has to try creating the store again,
    // after which writable() turns true.
    EXPECT_TRUE(p.SetInt("TotalCash", 3));
    EXPECT_TRUE(p.writable());
  }
  Prefs reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCash"), 3);
}

// A tmpfs of 256 KiB mounted in a scratch folder (root only).
class TinyDisk {
public:
  explicit TinyDisk(fs::path at) : at_(std::move(at)) {
    fs::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k") == 0;
    // The text is taken at once, before another call can change errno, and ends up in the skip
    // message.
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~TinyDisk() {
    // A plain unmount fails while a file there is still open. The lazy detach then takes the mount
    // out of the folder tree, so that the scratch folder can be removed.
    if (mounted_ && ::umount2(at_.c_str(), 0) != 0) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  // Writes a file until the disk refuses more.
  void Fill(const fs::path& filler) {
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'f');
    // A short write still returns a positive count, so the loop goes on until write gives 0 or -1.
    // At 4096 bytes a block, 256 KiB holds at most 64 full blocks.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }

private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

TEST(FullDisk, WritesFailAndEarlierValuesSurviveAReopen) {
  TempDir dir;
  // Declared after dir and so destroyed before it: the disk is unmounted by the time TempDir
  // deletes the folder.
  TinyDisk disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  fs::path file = dir / "disk" / "prefs.db";
  fs::path filler = dir / "disk" / "filler";
  const std::string big(64 * 1024, 'b');
  {
    Prefs p(file);
    ASSERT_TRUE(p.SetInt("TotalCash", 100));
    ASSERT_TRUE(p.SetString("Name", "bus"));
    disk.Fill(filler);
    LogCapture log;
    EXPECT_FALSE(p.SetString("Big", big));
    EXPECT_FALSE(p.SetString("Big2", big));
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 1u) << LogCapture::Joined(lines);
    EXPECT_TRUE(Mentions(lines[0], "disk is full")) << lines[0].text;
    EXPECT_EQ(p.GetInt("TotalCash"), 100);
    EXPECT_FALSE(p.HasKey("Big"));
  }
  {
    // Closing on a full disk could not fold the WAL into the file; reopening replays it.
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(p.GetInt("TotalCash"), 100);
    EXPECT_EQ(p.GetString("Name"), "bus");
    EXPECT_FALSE(p.HasKey("Big"));
    // Room is made while the store is open. The 64 KiB value, a quarter of the disk, must then go
    // through on this same connection.
    fs::remove(filler);
    EXPECT_TRUE(p.SetString("Big", big));
  }
  Prefs p(file);
  EXPECT_EQ(p.GetString("Big"), big);
}

// Makes a file or folder unwritable, also for root (whom mode bits do not stop): the immutable
// attribute when running as root, mode bits otherwise.
class Unwritable {
public:
  explicit Unwritable(fs::path p) : path_(std::move(p)) {
    if (::geteuid() == 0) {
      immutable_ = SetImmutable(true);
    } else {
      std::error_code ec;
      // The old mode is read before the write bits are removed, because the destructor puts this
      // value back.
      mode_ = fs::status(path_, ec).permissions();
      fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, ec);
      chmodded_ = !ec;
    }
  }
  // Leaving the scope is what makes writing possible again in the test. An attribute left set
  // would also stop TempDir from deleting the folder.
  ~Unwritable() {
    std::error_code ec;
    if (immutable_) SetImmutable(false);
    if (chmodded_) fs::permissions(path_, mode_, ec);
  }
  // Proven by trying: the attribute is missing on some file systems.
  bool works() const {
    if (fs::is_directory(path_)) {
      // Whether a folder is writable shows in creating an entry, so a probe file is tried and
      // removed again if it could be made.
      fs::path probe = path_ / "probe";
      int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
      }
      return true;
    }
    int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }

private:
  bool SetImmutable(bool on) {
    // Opened for reading, because an immutable file cannot be opened for writing and the attribute
    // could then not be cleared. This also works for folders.
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // Skipped when the flags could not be read; otherwise a value built from 0 would wipe the
    // file's other attributes.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  fs::path path_;
  bool immutable_ = false, chmodded_ = false;
  fs::perms mode_{};
};

struct ReadOnlyCase {
  const char* name;
  bool store_exists;
  bool lock_the_file;  // else the folder
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyData : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyData, ValuesStayReadableAndWritesFailUntilWritingIsPossibleAgain) {
  const ReadOnlyCase& c = GetParam();
  TempDir dir;
  // In a URI '?' starts the query, '#' starts the fragment and '%3F' decodes to '?'. Without
  // escaping, the path would be cut short or name another folder.
  fs::path folder = dir / "data dir %3F #?";  // must survive the trip through an SQLite URI
  fs::create_directories(folder);
  fs::path file = folder / "prefs.db";
  if (c.store_exists) {
    Prefs p(file);
    ASSERT_TRUE(p.SetInt("TotalCash", 100));
    ASSERT_TRUE(p.SetFloat("Fuel", 0.5f));
  }
  // A file that does not exist reads as an empty string, so the comparison further down also
  // covers the case without a store.
  const std::string bytes = test::ReadBytes(file);
  {
    LogCapture log;
    // Lives outside the lock's scope, so the store opened under the lock is still the same object
    // once the lock is gone.
    std::optional<Prefs> p;
    {
      Unwritable lock(c.lock_the_file ? file : folder);
      if (!lock.works()) GTEST_SKIP() << "cannot make " << (c.lock_the_file ? file : folder) << " unwritable here";
      p.emplace(file);
      EXPECT_FALSE(p->writable());
      auto lines = log.Take();
      ASSERT_EQ(lines.size(), 1u) << LogCapture::Joined(lines);
      EXPECT_EQ(p->GetInt("TotalCash"), c.store_exists ? 100 : 0);
      EXPECT_EQ(p->GetFloat("Fuel"), c.store_exists ? 0.5f : 0);
      EXPECT_FALSE(p->SetInt("TotalCash", 5));
      EXPECT_FALSE(p->SetInt("TotalXP", 5));
      EXPECT_FALSE(p->DeleteAll());
      lines = log.Take();
      // Three refused writes share one line, apart from the line already taken for the opening.
      ASSERT_EQ(lines.size(), 1u) << LogCapture::Joined(lines);
      EXPECT_TRUE(Mentions(lines[0], "cannot be written")) << lines[0].text;
      EXPECT_EQ(p->GetInt("TotalCash"), c.store_exists ? 100 : 0);
      EXPECT_FALSE(p->HasKey("TotalXP"));
    }
    // Refused writes must leave the file the same byte for byte, and an unwritable store must not
    // be treated as damaged and moved aside.
    EXPECT_EQ(test::ReadBytes(file), bytes);
    EXPECT_TRUE(test::MovedAside(file).empty());
    // Writable again: the next write reopens the file and succeeds.
    EXPECT_TRUE(p->SetInt("TotalXP", 7));
    EXPECT_EQ(p->GetInt("TotalCash"), c.store_exists ? 100 : 0);
  }
  Prefs reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCash"), c.store_exists ? 100 : 0);
  EXPECT_EQ(reopened.GetInt("TotalXP"), 7);
}

// Locking the file needs a file to lock, so that choice appears just with an existing store.
INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyData,
                         ::testing::Values(ReadOnlyCase{"FolderWithStore", true, false},
                                           ReadOnlyCase{"FolderWithoutStore", false, false},
                                           ReadOnlyCase{"StoreFile", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ks
