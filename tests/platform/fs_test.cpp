// The file systems: the same contract for the in-memory and the POSIX one, the power-cut
// model of the in-memory one, the errno mapping of the POSIX one, and the faults of the
// fault-injecting one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"

namespace cv {
namespace {

// Gives the whole file as one string, or "<missing>" when the open fails for whatever reason, so
// tests can compare with a single value. The checks are EXPECT because ASSERT needs a function
// that returns void.
std::string Read(FileSystem& fs, const std::string& path) {
  std::unique_ptr<FileHandle> h;
  if (fs.Open(path, OpenMode::ReadOnly, h) != IoStatus::Ok) return "<missing>";
  uint64_t size = 0;
  EXPECT_EQ(h->Size(size), IoStatus::Ok);
  std::string out(size, '\0');
  size_t got = 0;
  EXPECT_EQ(h->ReadAt(0, out.data(), out.size(), got), IoStatus::Ok);
  // A read may deliver less than was asked for; cutting to got keeps the zeros the string was
  // filled with from passing as content.
  out.resize(got);
  return out;
}

// Empties or creates the file and writes from offset 0. Sync covers the bytes only, not the
// directory entry, which the power-cut tests make durable with SyncDir. A failed ASSERT leaves
// this helper but not the calling test.
void Write(FileSystem& fs, const std::string& path, const std::string& bytes,
           bool sync = true) {
  std::unique_ptr<FileHandle> h;
  ASSERT_EQ(fs.Open(path, OpenMode::Create, h), IoStatus::Ok) << path;
  ASSERT_EQ(h->WriteAt(0, bytes.data(), bytes.size()), IoStatus::Ok);
  if (sync) {
    ASSERT_EQ(h->Sync(), IoStatus::Ok);
  }
}

// Sorted, so the tests do not depend on the order in which List answers. The trailing slash on
// directories lets one comparison check names and kinds together.
std::vector<std::string> Names(FileSystem& fs, const std::string& dir) {
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.List(dir, entries), IoStatus::Ok);
  std::vector<std::string> names;
  for (const auto& e : entries)
    names.push_back(e.name + (e.kind == EntryKind::Directory ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// A file system to test, with a directory of its own made current.
struct FsUnderTest {
  // Virtual because the fixture owns these objects through a pointer to this base, and the POSIX
  // one removes its directory when destroyed.
  virtual ~FsUnderTest() = default;
  virtual FileSystem& fs() = 0;
  // The fixture holds the file system as a plain FileSystem, so directories are made through this
  // forwarder to the concrete type.
  virtual IoStatus MakeDir(const std::string& path) = 0;
  std::string dir;  // absolute path of the test directory
};

struct MemoryUnderTest : FsUnderTest {
  MemoryUnderTest() {
    mem.MakeDir("/t");
    mem.ChangeDir("/t");
    dir = "/t";
  }
  FileSystem& fs() override { return mem; }
  IoStatus MakeDir(const std::string& path) override { return mem.MakeDir(path); }
  MemoryFileSystem mem;
};

struct PosixUnderTest : FsUnderTest {
  PosixUnderTest() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer and not a
    // literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "cvfsXXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) dir = tmpl;
    posix = std::make_unique<PosixFileSystem>(dir);
    // Tests compare CurrentDir() with dir as text. If the temporary directory were reached through
    // a link, the unresolved name would differ from the one the file system reports.
    dir = posix->CurrentDir();  // with links resolved
  }
  ~PosixUnderTest() override {
    // The error_code overload reports a failed cleanup through ec instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  FileSystem& fs() override { return *posix; }
  IoStatus MakeDir(const std::string& path) override { return posix->MakeDir(path); }
  std::unique_ptr<PosixFileSystem> posix;
};

// A factory instead of an object, because every test has to start with a new, empty file system.
struct FsParam {
  const char* name;
  std::function<std::unique_ptr<FsUnderTest>()> make;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const FsParam& p, std::ostream* os) { *os << p.name; }

class FileSystemContract : public ::testing::TestWithParam<FsParam> {
 protected:
  // fs_ refers into the object owned by t_, and members are initialized in the order of
  // declaration, so t_ has to stay declared before fs_.
  FileSystemContract() : t_(GetParam().make()), fs_(t_->fs()) {}
  std::unique_ptr<FsUnderTest> t_;
  FileSystem& fs_;
};

// NotFound means that only the last part of the path is missing. PathNotFound means that something
// before it is missing or, as with "file/none", is no directory. Opening a directory is Invalid in
// every mode.
TEST_P(FileSystemContract, OpenReportsWhatIsMissing) {
  std::unique_ptr<FileHandle> h;
  EXPECT_EQ(fs_.Open("none", OpenMode::ReadWrite, h), IoStatus::NotFound);
  EXPECT_EQ(fs_.Open("none", OpenMode::ReadOnly, h), IoStatus::NotFound);
  EXPECT_EQ(fs_.Open("nodir/none", OpenMode::ReadWrite, h), IoStatus::PathNotFound);
  EXPECT_EQ(fs_.Open("nodir/none", OpenMode::Create, h), IoStatus::PathNotFound);
  Write(fs_, "file", "x");
  EXPECT_EQ(fs_.Open("file/none", OpenMode::Create, h), IoStatus::PathNotFound);
  ASSERT_EQ(t_->MakeDir("sub"), IoStatus::Ok);
  EXPECT_EQ(fs_.Open("sub", OpenMode::ReadWrite, h), IoStatus::Invalid);
  EXPECT_EQ(fs_.Open("sub", OpenMode::ReadOnly, h), IoStatus::Invalid);
  EXPECT_EQ(fs_.Open("sub", OpenMode::Create, h), IoStatus::Invalid);
  // None of the refused opens has touched the handle; it is still the null it started as.
  EXPECT_EQ(h, nullptr);
}

TEST_P(FileSystemContract, HandlesReadWriteAndResize) {
  std::unique_ptr<FileHandle> h;
  ASSERT_EQ(fs_.Open("f", OpenMode::Create, h), IoStatus::Ok);
  ASSERT_EQ(h->WriteAt(4, "abc", 3), IoStatus::Ok);  // the gap reads as zeros
  uint64_t size = 0;
  ASSERT_EQ(h->Size(size), IoStatus::Ok);
  // Three bytes written at offset 4 make a file of 4 + 3 = 7 bytes.
  EXPECT_EQ(size, 7u);
  char buf[16] = {};
  size_t got = 0;
  // Asking for 16 bytes from offset 2 yields the 5 that exist: two zeros of the gap, then "abc". A
  // short read at the end of the file is Ok.
  ASSERT_EQ(h->ReadAt(2, buf, sizeof buf, got), IoStatus::Ok);
  // The length is passed because the literal starts with a NUL, where a plain C string would end.
  EXPECT_EQ(std::string(buf, got), std::string("\0\0abc", 5));
  // A read that starts past the end is no error either; it succeeds with zero bytes.
  ASSERT_EQ(h->ReadAt(100, buf, sizeof buf, got), IoStatus::Ok);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(h->Truncate(5), IoStatus::Ok);
  ASSERT_EQ(h->Sync(), IoStatus::Ok);
  EXPECT_EQ(Read(fs_, "f"), std::string("\0\0\0\0a", 5));
  // Create empties; a read-only handle refuses changes.
  Write(fs_, "f", "new");
  // The file held five bytes before. Had Create kept them, the result would be "new" followed by a
  // zero and an 'a'.
  EXPECT_EQ(Read(fs_, "f"), "new");
  ASSERT_EQ(fs_.Open("f", OpenMode::ReadOnly, h), IoStatus::Ok);
  EXPECT_EQ(h->WriteAt(0, "z", 1), IoStatus::ReadOnly);
  EXPECT_EQ(h->Truncate(0), IoStatus::ReadOnly);
  EXPECT_EQ(Read(fs_, "f"), "new");
}

// The steps build on each other: the names left by one rename or removal are the starting point of
// the next check.
TEST_P(FileSystemContract, ListKindRemoveRename) {
  ASSERT_EQ(t_->MakeDir("d"), IoStatus::Ok);
  Write(fs_, "a", "1");
  Write(fs_, "d/b", "2");
  EXPECT_EQ(Names(fs_, "."), (std::vector<std::string>{"a", "d/"}));
  // The same directory is reached here by its absolute path and above by a relative one; both have
  // to work.
  EXPECT_EQ(Names(fs_, t_->dir + "/d"), std::vector<std::string>{"b"});
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs_.List("nodir", entries), IoStatus::PathNotFound);
  EXPECT_EQ(fs_.List("a", entries), IoStatus::Invalid);
  EXPECT_EQ(fs_.Kind("a"), EntryKind::File);
  EXPECT_EQ(fs_.Kind("d"), EntryKind::Directory);
  EXPECT_EQ(fs_.Kind("zz"), EntryKind::None);

  EXPECT_EQ(fs_.Rename("a", "d/b"), IoStatus::Ok);  // replaces the target
  EXPECT_EQ(Read(fs_, "d/b"), "1");
  EXPECT_EQ(fs_.Kind("a"), EntryKind::None);
  // The source is gone since the first rename, so this is NotFound; in the next line the source
  // exists but the target's directory does not, which is PathNotFound.
  EXPECT_EQ(fs_.Rename("a", "c"), IoStatus::NotFound);
  EXPECT_EQ(fs_.Rename("d/b", "nodir/c"), IoStatus::PathNotFound);
  // Renaming a directory takes its contents along, so b is found under the new name.
  EXPECT_EQ(fs_.Rename("d", "e"), IoStatus::Ok);
  EXPECT_EQ(Read(fs_, "e/b"), "1");

  EXPECT_EQ(fs_.Remove("e"), IoStatus::Invalid);  // not empty
  EXPECT_EQ(fs_.Remove("e/b"), IoStatus::Ok);
  EXPECT_EQ(fs_.Remove("e/b"), IoStatus::NotFound);
  EXPECT_EQ(fs_.Remove("x/y"), IoStatus::PathNotFound);
  // The call that was refused above succeeds now that the directory is empty.
  EXPECT_EQ(fs_.Remove("e"), IoStatus::Ok);
  EXPECT_TRUE(Names(fs_, ".").empty());
  EXPECT_EQ(fs_.SyncDir("."), IoStatus::Ok);
}

TEST_P(FileSystemContract, CurrentDirectory) {
  EXPECT_EQ(fs_.CurrentDir(), t_->dir);
  ASSERT_EQ(t_->MakeDir("sub"), IoStatus::Ok);
  Write(fs_, "sub/f", "in sub");
  ASSERT_EQ(fs_.ChangeDir("sub"), IoStatus::Ok);
  EXPECT_EQ(fs_.CurrentDir(), t_->dir + "/sub");
  // The bare name "f" is looked up in the directory just made current.
  EXPECT_EQ(Read(fs_, "f"), "in sub");
  ASSERT_EQ(fs_.ChangeDir(".."), IoStatus::Ok);
  EXPECT_EQ(fs_.CurrentDir(), t_->dir);
  EXPECT_EQ(fs_.ChangeDir("nodir"), IoStatus::PathNotFound);
  EXPECT_EQ(fs_.ChangeDir("sub/f"), IoStatus::Invalid);
  // Both failed changes, to a missing directory and to a file, leave the current directory as it
  // was.
  EXPECT_EQ(fs_.CurrentDir(), t_->dir);
}

// The id belongs to the file and not to its name or handle: two handles and a lookup by name agree
// on it, while a rename gives the name "a" the id that "b" had.
TEST_P(FileSystemContract, FileIdsTellFilesApart) {
  Write(fs_, "a", "one");
  Write(fs_, "b", "two");
  std::unique_ptr<FileHandle> h1, h2;
  ASSERT_EQ(fs_.Open("a", OpenMode::ReadWrite, h1), IoStatus::Ok);
  ASSERT_EQ(fs_.Open("a", OpenMode::ReadOnly, h2), IoStatus::Ok);
  FileId first, second, at, b;
  ASSERT_EQ(h1->Id(first), IoStatus::Ok);
  ASSERT_EQ(h2->Id(second), IoStatus::Ok);
  ASSERT_EQ(fs_.IdAt("a", at), IoStatus::Ok);
  ASSERT_EQ(fs_.IdAt(t_->dir + "/b", b), IoStatus::Ok);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, at);
  EXPECT_FALSE(first == b);
  ASSERT_EQ(fs_.Rename("b", "a"), IoStatus::Ok);
  ASSERT_EQ(fs_.IdAt("a", at), IoStatus::Ok);
  EXPECT_EQ(at, b) << "the name leads to the file renamed over it";
  ASSERT_EQ(fs_.Remove("a"), IoStatus::Ok);
  EXPECT_EQ(fs_.IdAt("a", at), IoStatus::NotFound);
  EXPECT_EQ(fs_.RealPath("a"), "a") << "a name that leads nowhere stays as given";
}

// Runs each contract test once per entry. The last argument supplies the suffix, so tests are
// listed as .../Memory and .../Posix instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(
    FileSystems, FileSystemContract,
    ::testing::Values(
        FsParam{"Memory", [] { return std::unique_ptr<FsUnderTest>(new MemoryUnderTest); }},
        FsParam{"Posix", [] { return std::unique_ptr<FsUnderTest>(new PosixUnderTest); }}),
    [](const ::testing::TestParamInfo<FsParam>& info) { return std::string(info.param.name); });

// ---- The in-memory file system

TEST(MemoryFileSystem, PathsAreNormalized) {
  MemoryFileSystem mem;
  ASSERT_EQ(mem.MakeDir("/a"), IoStatus::Ok);
  ASSERT_EQ(mem.ChangeDir("/a"), IoStatus::Ok);
  // With /a current, "../b" climbs out of it and gives /b. Climbing above the root stays at the
  // root, and doubled or trailing slashes disappear.
  const std::pair<const char*, const char*> cases[] = {
      {"", "/a"},     {".", "/a"},     {"x", "/a/x"},           {"./x//y/", "/a/x/y"},
      {"../b", "/b"}, {"/../..", "/"}, {"/p/./q/../r", "/p/r"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(mem.Absolute(in), out) << in;
}

// Durability has two halves. Sync on a handle saves a file's bytes, and SyncDir saves the names in
// one directory. After a power cut a file has its new contents only if both were done, and each
// directory above it must be durable in its own parent.
TEST(MemoryFileSystem, APowerCutKeepsOnlyWhatWasSynced) {
  MemoryFileSystem mem;
  mem.PutFile("/old", "old");  // durable from the start
  std::unique_ptr<FileHandle> old, fresh;
  ASSERT_EQ(mem.Open("/old", OpenMode::ReadWrite, old), IoStatus::Ok);
  ASSERT_EQ(old->WriteAt(0, "OLD+", 4), IoStatus::Ok);  // not synced
  Write(mem, "/synced-data-only", "data");              // data synced, entry not
  Write(mem, "/kept", "kept");
  ASSERT_EQ(mem.SyncDir("/"), IoStatus::Ok);  // entries of / durable now
  Write(mem, "/after-sync", "late");
  ASSERT_EQ(mem.Remove("/kept"), IoStatus::Ok);  // removal not synced
  ASSERT_EQ(mem.MakeDir("/d"), IoStatus::Ok);
  Write(mem, "/d/orphan", "o");
  // This saves the entry "orphan" inside /d, but / was last synced before /d was made, so the cut
  // takes the whole directory away.
  ASSERT_EQ(mem.SyncDir("/d"), IoStatus::Ok);  // /d itself is not durable in /

  mem.PowerCut();
  // The write through the open handle had reached neither Sync nor SyncDir's saving of names, so
  // the old bytes come back.
  EXPECT_EQ(Read(mem, "/old"), "old");
  EXPECT_EQ(Read(mem, "/synced-data-only"), "data");
  EXPECT_EQ(Read(mem, "/kept"), "kept");
  // Its bytes were synced, but its name was added after the last SyncDir of /, so nothing leads to
  // them.
  EXPECT_EQ(mem.Kind("/after-sync"), EntryKind::None);
  EXPECT_EQ(mem.Kind("/d"), EntryKind::None);
  EXPECT_EQ(mem.Kind("/d/orphan"), EntryKind::None);
  // Handles from before the cut are dead.
  char c;
  size_t got;
  EXPECT_EQ(old->ReadAt(0, &c, 1, got), IoStatus::IoError);
  EXPECT_EQ(old->WriteAt(0, "x", 1), IoStatus::IoError);
  EXPECT_EQ(old->Sync(), IoStatus::IoError);
}

// A rename changes names only, so it takes SyncDir and not Sync to keep it. Without that, the cut
// brings back the old name and also the file that had been replaced.
TEST(MemoryFileSystem, AnUnsyncedRenameIsUndoneByAPowerCut) {
  MemoryFileSystem mem;
  mem.PutFile("/a", "A");
  mem.PutFile("/b", "B");
  ASSERT_EQ(mem.Rename("/a", "/b"), IoStatus::Ok);
  EXPECT_EQ(Read(mem, "/b"), "A");
  mem.PowerCut();
  EXPECT_EQ(Read(mem, "/a"), "A");
  EXPECT_EQ(Read(mem, "/b"), "B");
  // The same rename again, this time followed by SyncDir, and now the cut leaves it in place.
  ASSERT_EQ(mem.Rename("/a", "/b"), IoStatus::Ok);
  mem.SyncDir("/");
  mem.PowerCut();
  EXPECT_EQ(mem.Kind("/a"), EntryKind::None);
  EXPECT_EQ(Read(mem, "/b"), "A");
}

TEST(MemoryFileSystem, SyncAllMakesEverythingDurable) {
  MemoryFileSystem mem;
  ASSERT_EQ(mem.MakeDir("/d"), IoStatus::Ok);
  // Written without Sync, and neither / nor /d is synced, so SyncAll alone has to save the bytes
  // and the names at both levels.
  Write(mem, "/d/f", "f", false);
  mem.SyncAll();
  mem.PowerCut();
  EXPECT_EQ(Read(mem, "/d/f"), "f");
}

TEST(MemoryFileSystem, ReadOnlyFiles) {
  MemoryFileSystem mem;
  mem.PutFile("/r", "r");
  ASSERT_EQ(mem.SetReadOnly("/r", true), IoStatus::Ok);
  std::unique_ptr<FileHandle> h;
  EXPECT_EQ(mem.Open("/r", OpenMode::ReadWrite, h), IoStatus::ReadOnly);
  // Create would empty the existing file, so it is refused just like ReadWrite.
  EXPECT_EQ(mem.Open("/r", OpenMode::Create, h), IoStatus::ReadOnly);
  EXPECT_EQ(mem.Remove("/r"), IoStatus::ReadOnly);
  EXPECT_EQ(mem.Open("/r", OpenMode::ReadOnly, h), IoStatus::Ok);
  EXPECT_EQ(Read(mem, "/r"), "r");
}

TEST(MemoryFileSystem, ADirectoryCannotMoveIntoItself) {
  MemoryFileSystem mem;
  ASSERT_EQ(mem.MakeDir("/d"), IoStatus::Ok);
  // Moving /d below itself would cut it off from the root. The root itself cannot be removed, and
  // making a directory that exists is an error, not a silent success.
  EXPECT_EQ(mem.Rename("/d", "/d/e"), IoStatus::Invalid);
  EXPECT_EQ(mem.Remove("/"), IoStatus::Invalid);
  EXPECT_EQ(mem.MakeDir("/d"), IoStatus::Invalid);
}

// The in-memory file would have to fill the gap with zeros up to the offset, here a tebibyte. With
// the second offset, offset plus length wraps: 2^64 - 1 + 1 is 0, so an end computed that way
// would look small.
TEST(MemoryFileSystem, AWildOffsetIsADiskFullNotAnAllocation) {
  MemoryFileSystem mem;
  std::unique_ptr<FileHandle> h;
  ASSERT_EQ(mem.Open("/f", OpenMode::Create, h), IoStatus::Ok);
  EXPECT_EQ(h->WriteAt(uint64_t{1} << 40, "x", 1), IoStatus::NoSpace);
  EXPECT_EQ(h->WriteAt(~uint64_t{0}, "x", 1), IoStatus::NoSpace);
}

// ---- The POSIX file system

TEST(PosixFileSystem, ErrnoMapping) {
  // The system reports ENOENT for a missing parent directory as well as for a missing file. This
  // mapping gives NotFound for both, so the PathNotFound that the contract tests expect for
  // "nodir/none" cannot come from it alone.
  const std::pair<int, IoStatus> cases[] = {
      {ENOENT, IoStatus::NotFound}, {ENOTDIR, IoStatus::PathNotFound},
      {ENOSPC, IoStatus::NoSpace},  {EDQUOT, IoStatus::NoSpace},
      {EFBIG, IoStatus::NoSpace},   {EROFS, IoStatus::ReadOnly},
      {EACCES, IoStatus::ReadOnly}, {EPERM, IoStatus::ReadOnly},
      {EIO, IoStatus::IoError},     {EMFILE, IoStatus::IoError},
      {EISDIR, IoStatus::Invalid},  {ENAMETOOLONG, IoStatus::Invalid},
  };
  for (const auto& [err, st] : cases) EXPECT_EQ(IoStatusFromErrno(err), st) << err;
}

TEST(PosixFileSystem, AFullDeviceIsNoSpace) {
  PosixFileSystem fs;
  std::unique_ptr<FileHandle> h;
  // On Linux every write to this device fails with ENOSPC. Where it cannot be opened, there is
  // nothing to test.
  if (fs.Open("/dev/full", OpenMode::ReadWrite, h) != IoStatus::Ok) GTEST_SKIP();
  EXPECT_EQ(h->WriteAt(0, "x", 1), IoStatus::NoSpace);
}

// A write past the process's file-size limit (ulimit -f) is a full disk, not the end of
// the program by SIGXFSZ.
TEST(PosixFileSystem, AFileSizeLimitIsNoSpace) {
  PosixUnderTest t;
  // The limit is set in a child because a lowered hard limit cannot be raised again by an ordinary
  // process, and because a SIGXFSZ would end the test program. The exit code tells which step
  // failed: 2 the open, 3 the small write, 4 the write past the limit.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    // 4096 bytes, so the first write, ending at 1024, fits, while the one at 8192 starts beyond
    // the limit.
    const struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Created after the signal is back at its default action, which ends the process, so it is up
    // to the file system to keep the signal from doing that.
    PosixFileSystem fs(t.dir);
    std::unique_ptr<FileHandle> h;
    // _exit runs no destructors, so the child does not delete the directory that the parent's t
    // still uses.
    if (fs.Open("big", OpenMode::Create, h) != IoStatus::Ok) ::_exit(2);
    const std::string block(1024, 'x');
    if (h->WriteAt(0, block.data(), block.size()) != IoStatus::Ok) ::_exit(3);
    ::_exit(h->WriteAt(8192, block.data(), block.size()) == IoStatus::NoSpace ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child killed by the signal has not exited normally, so this is where an unhandled SIGXFSZ
  // shows up.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A plain open of a FIFO for reading waits until somebody opens it for writing, and nobody does
// here, so a regression would hang the test instead of failing it.
TEST(PosixFileSystem, AFifoIsNotOpenedAndDoesNotBlock) {
  PosixUnderTest t;
  std::string fifo = t.dir + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::unique_ptr<FileHandle> h;
  EXPECT_EQ(t.fs().Open("pipe", OpenMode::ReadOnly, h), IoStatus::Invalid);
  EXPECT_EQ(t.fs().Open("pipe", OpenMode::ReadWrite, h), IoStatus::Invalid);
  EXPECT_EQ(t.fs().Kind("pipe"), EntryKind::Other);
}

// Neither another object nor the process's own working directory may move when one object changes
// directory; the relative paths of other code depend on the latter.
TEST(PosixFileSystem, EachObjectHasItsOwnCurrentDirectory) {
  std::string before = std::filesystem::current_path().string();
  PosixUnderTest t;
  ASSERT_EQ(t.MakeDir("x"), IoStatus::Ok);
  PosixFileSystem other(t.dir);
  ASSERT_EQ(t.fs().ChangeDir("x"), IoStatus::Ok);
  EXPECT_EQ(t.fs().CurrentDir(), t.dir + "/x");
  EXPECT_EQ(other.CurrentDir(), t.dir);
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}

TEST(PosixFileSystem, DescriptorsAreClosedOnExec) {
  PosixUnderTest t;
  Write(t.fs(), "f", "x");
  // The lowest free descriptor is the one the next open gets.
  int probe = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(probe, 0);
  ::close(probe);
  std::unique_ptr<FileHandle> h;
  ASSERT_EQ(t.fs().Open("f", OpenMode::ReadWrite, h), IoStatus::Ok);
  // probe now names the descriptor behind h. F_GETFD reads the flags of the descriptor, among them
  // close-on-exec; O_NONBLOCK is a file status flag and needs F_GETFL.
  int flags = ::fcntl(probe, F_GETFD);
  EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC));
  int status = ::fcntl(probe, F_GETFL);
  EXPECT_FALSE(status & O_NONBLOCK);
}

TEST(PosixFileSystem, PermissionDeniedIsReadOnly) {
  // The kernel lets root write to a file of mode 0444, so the refusal expected below would not
  // come.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
  PosixUnderTest t;
  Write(t.fs(), "f", "x");
  ::chmod((t.dir + "/f").c_str(), 0444);
  std::unique_ptr<FileHandle> h;
  EXPECT_EQ(t.fs().Open("f", OpenMode::ReadWrite, h), IoStatus::ReadOnly);
  EXPECT_EQ(t.fs().Open("f", OpenMode::ReadOnly, h), IoStatus::Ok);
}

// ---- The fault-injecting file system

class FaultFs : public ::testing::Test {
 protected:
  // faults_ works on top of mem_, which is therefore declared first. h_ is opened through faults_,
  // so its calls are counted and can fail, while a test may look at mem_ directly to see what
  // really arrived. The new name /f is not yet durable.
  FaultFs() : faults_(mem_) {
    EXPECT_EQ(faults_.Open("/f", OpenMode::Create, h_), IoStatus::Ok);
  }
  IoStatus WriteByte(uint64_t at) { return h_->WriteAt(at, "x", 1); }

  MemoryFileSystem mem_;
  FaultFileSystem faults_;
  std::unique_ptr<FileHandle> h_;
};

TEST_F(FaultFs, TheNthWriteFails) {
  ASSERT_EQ(WriteByte(0), IoStatus::Ok);
  // Without further arguments one write fails, with IoError: the first passes, the second fails,
  // the third passes again.
  faults_.FailWrite(2);  // counted from now
  EXPECT_EQ(WriteByte(0), IoStatus::Ok);
  EXPECT_EQ(WriteByte(1), IoStatus::IoError);
  EXPECT_EQ(WriteByte(1), IoStatus::Ok);
  // Fails from the next write on, until Heal is called, and with the status given here.
  faults_.FailWrite(1, FaultFileSystem::kForever, IoStatus::NoSpace);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(WriteByte(0), IoStatus::NoSpace);
  // Failed attempts count too: 1 before arming, 3 around the single failure and 5 refused ones.
  EXPECT_EQ(faults_.writes(), 9u);
  faults_.Heal();
  EXPECT_EQ(WriteByte(0), IoStatus::Ok);
  std::string bytes;
  ASSERT_TRUE(mem_.GetFile("/f", bytes));
  EXPECT_EQ(bytes, "xx");  // failed writes wrote nothing
}

// A block is 512 bytes, so the budget is 1024. Only growth uses it up: byte 1024 would need a
// third block, while overwriting the first block needs none.
TEST_F(FaultFs, TheDiskFillsAfterABudgetOfBlocks) {
  faults_.LimitSpace(2);
  std::string block(512, 'b');
  EXPECT_EQ(h_->WriteAt(0, block.data(), 512), IoStatus::Ok);
  EXPECT_EQ(h_->WriteAt(512, block.data(), 512), IoStatus::Ok);
  EXPECT_EQ(h_->WriteAt(1024, "x", 1), IoStatus::NoSpace);
  EXPECT_EQ(h_->WriteAt(0, block.data(), 512), IoStatus::Ok);  // in place
  EXPECT_EQ(h_->Truncate(512), IoStatus::Ok);                  // frees a block
  EXPECT_EQ(h_->WriteAt(512, block.data(), 512), IoStatus::Ok);
  // 2000 bytes take four blocks, and the budget has two; growing by Truncate is charged like
  // writing.
  EXPECT_EQ(h_->Truncate(2000), IoStatus::NoSpace);
  // Emptying a file by creating it again frees its blocks.
  std::unique_ptr<FileHandle> again;
  ASSERT_EQ(faults_.Open("/f", OpenMode::Create, again), IoStatus::Ok);
  EXPECT_EQ(again->WriteAt(0, std::string(1024, 'c').data(), 1024), IoStatus::Ok);
}

TEST_F(FaultFs, ReadsCoveringABadOffsetFail) {
  // The temporary string lives until the end of the statement, so data() stays valid during the
  // call.
  ASSERT_EQ(h_->WriteAt(0, std::string(1024, 'r').data(), 1024), IoStatus::Ok);
  // Arms two failures for reads of /f whose range includes byte 600. A read that misses the byte,
  // like the first one below, passes and uses up neither.
  faults_.FailReadAt(600, 2, "/f");
  char buf[512];
  size_t got;
  EXPECT_EQ(h_->ReadAt(0, buf, 512, got), IoStatus::Ok);         // [0, 512)
  EXPECT_EQ(h_->ReadAt(512, buf, 512, got), IoStatus::IoError);  // [512, 1024)
  EXPECT_EQ(h_->ReadAt(600, buf, 1, got), IoStatus::IoError);
  EXPECT_EQ(h_->ReadAt(600, buf, 1, got), IoStatus::Ok);  // failed twice, as armed
  // The path is part of the fault, so one armed for another file leaves reads of /f alone.
  faults_.FailReadAt(600, FaultFileSystem::kForever, "/other");
  EXPECT_EQ(h_->ReadAt(512, buf, 512, got), IoStatus::Ok);
  EXPECT_EQ(faults_.reads(), 5u);
}

TEST_F(FaultFs, ReadOnlyModeRefusesChangesOnly) {
  faults_.SetReadOnly(true);
  std::unique_ptr<FileHandle> h;
  EXPECT_EQ(faults_.Open("/f", OpenMode::ReadWrite, h), IoStatus::ReadOnly);
  EXPECT_EQ(faults_.Open("/g", OpenMode::Create, h), IoStatus::ReadOnly);
  // ReadWrite does not create, so a missing file is still reported as missing; Create for the same
  // name would have added it and is refused.
  EXPECT_EQ(faults_.Open("/g", OpenMode::ReadWrite, h), IoStatus::NotFound);
  EXPECT_EQ(faults_.Open("/f", OpenMode::ReadOnly, h), IoStatus::Ok);
  // h_ was opened before the mode was switched on, so the mode must be checked at each write and
  // not just at Open.
  EXPECT_EQ(WriteByte(0), IoStatus::ReadOnly);
  EXPECT_EQ(faults_.Remove("/f"), IoStatus::ReadOnly);
  EXPECT_EQ(faults_.Rename("/f", "/g"), IoStatus::ReadOnly);
}

TEST_F(FaultFs, APowerCutLosesTheWriteAndEverythingUnsynced) {
  ASSERT_EQ(WriteByte(0), IoStatus::Ok);
  ASSERT_EQ(h_->Sync(), IoStatus::Ok);
  // The fixture created /f without syncing its directory; without this call the name would be lost
  // along with the later bytes.
  ASSERT_EQ(faults_.SyncDir("/"), IoStatus::Ok);
  ASSERT_EQ(WriteByte(1), IoStatus::Ok);
  // The second write from here cuts the power and is itself lost. Only byte 0 was synced, so the
  // file comes back as "x", without the bytes written at 1 and 2.
  faults_.CutPowerAt(2);
  EXPECT_EQ(WriteByte(2), IoStatus::Ok);
  EXPECT_EQ(WriteByte(3), IoStatus::IoError);
  EXPECT_TRUE(faults_.powerOff());
  std::unique_ptr<FileHandle> h;
  // While the power is off even a read-only open fails.
  EXPECT_EQ(faults_.Open("/f", OpenMode::ReadOnly, h), IoStatus::IoError);
  faults_.PowerOn();
  EXPECT_EQ(Read(faults_, "/f"), "x");
  EXPECT_EQ(WriteByte(0), IoStatus::IoError);  // the old handle died with the power
}

TEST_F(FaultFs, SyncsAndOpensCanFail) {
  faults_.FailSync(1);
  EXPECT_EQ(h_->Sync(), IoStatus::IoError);
  EXPECT_EQ(h_->Sync(), IoStatus::Ok);
  // The failed sync is counted as well.
  EXPECT_EQ(faults_.syncs(), 2u);
  faults_.FailOpen(1, IoStatus::ReadOnly);
  std::unique_ptr<FileHandle> h;
  EXPECT_EQ(faults_.Open("/f", OpenMode::ReadOnly, h), IoStatus::ReadOnly);
  EXPECT_EQ(faults_.Open("/f", OpenMode::ReadOnly, h), IoStatus::Ok);
}

// A workload run once to count its writes, then again failing each write in turn: every
// run must report the failure, never pretend success.
TEST_F(FaultFs, EveryWriteOfAWorkloadCanBeFailed) {
  // Create empties /w at the start, so each run does the same four writes whatever the run before
  // left behind.
  auto workload = [](FileSystem& fs) {
    std::unique_ptr<FileHandle> h;
    if (fs.Open("/w", OpenMode::Create, h) != IoStatus::Ok) return false;
    for (int i = 0; i < 4; ++i)
      if (h->WriteAt(uint64_t(i) * 512, std::string(512, char('0' + i)).data(), 512) !=
          IoStatus::Ok)
        return false;
    return h->Sync() == IoStatus::Ok;
  };
  // The counter runs over the life of the file system, so the difference gives the writes of this
  // run alone.
  uint64_t start = faults_.writes();
  ASSERT_TRUE(workload(faults_));
  uint64_t n = faults_.writes() - start;
  ASSERT_EQ(n, 4u);
  for (uint64_t i = 1; i <= n; ++i) {
    // FailWrite counts from the moment it is called, so i is the position within the coming run,
    // starting at 1.
    faults_.FailWrite(i);
    EXPECT_FALSE(workload(faults_)) << i;
    faults_.Heal();
  }
}

}  // namespace
}  // namespace cv
