/*
 * Checks the path, folder, process, log and zip helpers against the real file system, with
 * expected values written out by hand. Most cases build a small tree inside a temporary folder,
 * call one helper and compare the result code together with what is left on disk. The zip cases
 * share a source tree and a minizip writer, so archives that the packing helper would not produce
 * can still be fed to File_UnzipToDir. Where one output folder serves several runs it is cleared
 * in between, because leftovers would spoil the checks that nothing was extracted.
 */
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/dirremove.h"
#include "foundation/pathutil.h"
#include "foundation/zipdir.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// Returns the tree below root as sorted relative paths, folders marked by a trailing slash, so
// that one vector comparison shows both what exists and that nothing else does.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  // The iterator throws when root does not exist, so a caller that allows for a missing folder
  // tests fs::exists first.
  for (auto& e : fs::recursive_directory_iterator(root)) {
    out.push_back(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
  }
  // Directory iteration has no fixed order; without the sort the comparisons would depend on the
  // file system.
  std::sort(out.begin(), out.end());
  return out;
}

using Names = std::vector<std::string>;

TEST(PathTest, FixedPathsAndSplitting) {
  EXPECT_EQ(Path_JoinSystemUserDir("/i/"), "/i/system/user/");
  EXPECT_EQ(Path_JoinTempUserDir("/i/"), "/i/system/temp/user/");
  EXPECT_EQ(Path_GetErrorFilePath("crash.txt"), "system/error/crash.txt");
  EXPECT_EQ(Path_JoinFileSnapUserDir("/i/"), "/i/system/FileSnap/user/");
  EXPECT_EQ(Path_JoinUploadTimeLog("/i/", "u1"), "/i/user/u1/uploadtime.log");
  // The folder name is the component before the last separator, and both kinds of slash count. A
  // bare program name has no such component and gives an empty string.
  EXPECT_EQ(Path_FolderNameOf("/Apps/Trader/dedizirez"), "Trader");
  EXPECT_EQ(Path_FolderNameOf("D:\\Apps\\Trader\\dedizirez.exe"), "Trader");
  EXPECT_EQ(Path_FolderNameOf("dedizirez"), "");

  // One input with the three results expected from the splitting functions. A path without a
  // separator, such as "plain", yields an empty name as well as an empty folder, so callers cannot
  // pass a bare file name and get it back.
  struct Case {
    const char* path;
    const char* name;
    const char* dir;
    const char* ext;
  } cases[] = {
      {"/a/b/c.txt", "c.txt", "/a/b", "txt"},
      {"C:\\a.b\\c", "c", "C:\\a.b", "b\\c"},  // the last dot wins, even in a folder name
      {"/a/c", "c", "/a", ""},
      {"plain", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(File_GetFileNameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(File_GetDirFromPath(c.path), c.dir) << c.path;
    EXPECT_EQ(File_GetExtFromPath(c.path), c.ext) << c.path;
  }

  // The installation folder is now this temporary one, and its last path component is what the
  // folder name and the archive name must be derived from.
  suitetest::TempInstallDir dir;
  const std::string folder = fs::path(dir.path()).filename().string();
  EXPECT_EQ(Path_GetInstallFolderName(), folder);
  EXPECT_EQ(Path_GetCloudZipTempRelPath(), "system/temp/" + folder + ".zip");
  const std::string upload = Path_GetCloudZipUploadPath();
  EXPECT_EQ(File_GetFileNameFromPath(upload), "qrx_cfg.zip");
  struct stat st {};
  // This has to be an ASSERT: after a failed stat the zeroed mode would pass the next check
  // without proving anything.
  ASSERT_EQ(stat(File_GetDirFromPath(upload).c_str(), &st), 0);
  // The mask 077 keeps the group and other bits. Mode 0700 gives 0, while 0750 would give 050 and
  // fail.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the upload folder is closed to other users";
}

TEST(FolderTest, CreateCopyAndEmpty) {
  suitetest::TempDir tmp;
  const std::string root = tmp.path();
  File_CreateDirectories(root + "/a/b/c");
  EXPECT_TRUE(File_IsPathExist(root + "/a/b/c"));
  // The result tells whether a folder was made, so an existing one gives false, not an error to
  // act on.
  EXPECT_FALSE(File_CreateDirectoriesA(root + "/a/b/c")) << "exists already";
  EXPECT_TRUE(File_CreateDirectoriesA(root + "/a/b/d/"));

  const std::string src = root + "/src", dst = root + "/dst";
  fs::create_directories(src + "/sub");
  // Each temporary stream is closed at the end of its statement, so the content is on disk before
  // the copy starts.
  std::ofstream(src + "/f.txt") << "new";
  std::ofstream(src + "/sub/g.txt") << "g";
  fs::create_directories(dst);
  std::ofstream(dst + "/f.txt") << "old";
  std::ofstream(dst + "/keep.txt") << "k";
  // The copy merges into an existing target: f.txt is replaced, keep.txt has no counterpart in src
  // and stays, and sub/ is created.
  File_CopyDirTree(src, dst);
  EXPECT_EQ(Tree(dst), (Names{"f.txt", "keep.txt", "sub/", "sub/g.txt"}));
  std::ifstream in(dst + "/f.txt");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "new");

  // Emptying keeps the folder and never follows a link out of the tree.
  const std::string outside = root + "/outside";
  fs::create_directories(outside);
  std::ofstream(outside + "/precious") << "p";
  // The link sits inside the folder to be emptied and points to a sibling. The link itself has to
  // go, but the file behind it must survive.
  fs::create_directory_symlink(outside, dst + "/link");
  File_DeleteDirTree(dst);
  EXPECT_TRUE(fs::is_directory(dst));
  EXPECT_TRUE(Tree(dst).empty());
  EXPECT_TRUE(fs::exists(outside + "/precious"));
  EXPECT_FALSE(File_IsPathExist(""));
}

// Covers the program's own arguments, starting a helper with a quoted argument string, and finding
// processes by name.
TEST(ProcessTest, CommandLineAndRunAndWait) {
  const auto args = Sys_GetCommandLineArgs();
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("foundation_tests"), std::string::npos);

  // A private copy of the helper program writes its arguments beside itself;
  // the call returns after it ended.
  suitetest::TempDir tmp;
  // The helper writes argdump.txt next to its own file, so running a copy keeps that output inside
  // the temporary folder.
  const std::string helper = tmp.path() + "/argdump";
  fs::copy_file(ARGDUMP_PATH, helper);
  // The quoted pair stays one argument and ";rm" arrives as plain text, which shows that no shell
  // interprets the string.
  EXPECT_TRUE(Sys_RunProgramAndWait(helper, "one \"two words\" ;rm"));
  std::ifstream in(tmp.path() + "/argdump.txt");
  // Stream iterators read the file raw; operator>> would stop at the first blank and lose the line
  // breaks being checked.
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // The first line is the argument count without the program name, here 3, followed by one
  // argument per line.
  EXPECT_EQ(all, "3\none\ntwo words\n;rm\n");
  EXPECT_FALSE(Sys_RunProgramAndWait(tmp.path() + "/no-such-file", ""));

  const std::string self = File_GetFileNameFromPath(args[0]);
  // The running test serves as the known process: its own id must be among those found under its
  // file name.
  const auto ids = Sys_FindProcessIds(self);
  EXPECT_NE(std::find(ids.begin(), ids.end(), getpid()), ids.end());
  std::string upper = self;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const auto none = Sys_FindProcessIds(upper);
  // Looks for this process id only, because an unrelated process might really carry the upper-case
  // name.
  EXPECT_EQ(std::find(none.begin(), none.end(), getpid()), none.end()) << "names compare exactly";
}

TEST(LogFileStreamTest, Appends) {
  suitetest::TempDir tmp;
  const std::string path = tmp.path() + "/start.log";
  {
    // The block closes the first stream before the second one opens the same path, so the second
    // open has to append to a finished file instead of truncating it.
    LogFileStream log(path);
    ASSERT_TRUE(log.IsOpen());
    log << "one\n";
  }
  LogFileStream(path).Write("two\n");
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "one\ntwo\n");
  // Missing parent folders are not created; the stream just reports that it is not open.
  EXPECT_FALSE(LogFileStream(tmp.path() + "/no/such/dir/x.log").IsOpen());
}

// Supplies a source tree under tmp and a writer for hand-made archives. The tree mixes entries a
// backup should carry with hidden ones and a database file that can be excluded by name.
class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src = tmp.path() + "/cfg";
    // The empty folder is there to show that folders get entries of their own and do not depend on
    // containing a file.
    for (const char* d : {"user/A1", "user/A1/.git", "empty"}) fs::create_directories(src + "/" + d);
    std::ofstream(src + "/user/A1/x.json") << "{\"a\":1}";
    std::ofstream(src + "/user/A1/tradeData.db") << "db";
    std::ofstream(src + "/user/A1/.git/HEAD") << "ref";
    std::ofstream(src + "/.hidden") << "h";
    // A run of one letter compresses to very little, which gives a small archive with a large
    // unpacked size for the limit test.
    std::ofstream(src + "/top.txt") << std::string(100000, 'z');
  }
  // An archive with the given entry names (and a link entry when asked).
  std::string MakeArchive(const std::vector<std::string>& names, bool link = false) {
    // The path is fixed and the archive is created anew, so each call replaces the previous one.
    // Use an archive before making the next.
    const std::string path = tmp.path() + "/hand.zip";
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& name : names) {
      zip_fileinfo info{};
      // The upper 16 bits of the external attributes hold the Unix file mode. S_IFLNK | 0777 is
      // 0xA1FF, so the field becomes 0xA1FF0000 and the entry reads as a symbolic link.
      if (link) info.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
      // The longer minizip call is needed for its version-made-by argument: 3 in the high byte
      // marks the entry as written on Unix, which is what gives the mode bits in the attributes
      // their meaning.
      zipOpenNewFileInZip4_64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, 3u << 8, 0, 0);
      zipWriteInFileInZip(zf, "data", 4);
      zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return path;
  }
  suitetest::TempDir tmp;
  std::string src;
};

// Packs the fixture's tree, unpacks it into a folder that does not exist yet, and compares the
// two.
TEST_F(ZipTest, ZipWithExclusionsAndUnzip) {
  const std::string zip = tmp.path() + "/backup.zip";
  // A trailing slash on the source is accepted and does not alter the entry names. The third
  // argument leaves out files of that name.
  ASSERT_TRUE(File_ZipDir(src + "/", zip, "tradeData.db"));
  const std::string out = tmp.path() + "/out/nested";
  EXPECT_EQ(File_UnzipToDir(zip, out), UNZIP_OK);
  // .hidden and .git are missing although only tradeData.db was named, so names starting with a
  // dot are left out in any case.
  EXPECT_EQ(Tree(out), (Names{"empty/", "top.txt", "user/", "user/A1/", "user/A1/x.json"}));
  EXPECT_EQ(fs::file_size(out + "/top.txt"), 100000u);

  // Extracting again replaces files of the same name.
  std::ofstream(out + "/user/A1/x.json") << "changed";
  EXPECT_EQ(File_UnzipToDir(zip, out), UNZIP_OK);
  std::ifstream in(out + "/user/A1/x.json");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "{\"a\":1}");

  // A missing source, an empty source and an empty target are each reported as false.
  EXPECT_FALSE(File_ZipDir(tmp.path() + "/missing", zip));
  EXPECT_FALSE(File_ZipDir("", zip));
  EXPECT_FALSE(File_ZipDir(src, ""));
}

TEST_F(ZipTest, EntryNamesInTheArchivesOrder) {
  // The names are deliberately unsorted, so a listing that sorted them or grouped them by folder
  // would fail here.
  EXPECT_EQ(File_ZipEntryNames(MakeArchive({"b.txt", "a/c.txt", "a.txt"})),
            (std::vector<std::string>{"b.txt", "a/c.txt", "a.txt"}));
  // A missing file and a file that is no archive both give an empty list, so the caller cannot
  // tell them from an archive without entries.
  EXPECT_TRUE(File_ZipEntryNames(tmp.path() + "/missing.zip").empty());
  std::ofstream(tmp.path() + "/text.zip") << "not an archive";
  EXPECT_TRUE(File_ZipEntryNames(tmp.path() + "/text.zip").empty());
}

// Fixes which code belongs to which failure, since callers can tell the causes apart only by these
// values.
TEST_F(ZipTest, UnzipResultCodes) {
  const std::string out = tmp.path() + "/out";
  EXPECT_EQ(File_UnzipToDir(tmp.path() + "/missing.zip", out), UNZIP_NO_ARCHIVE);
  EXPECT_FALSE(fs::exists(out)) << "a missing archive touches nothing";
  EXPECT_EQ(File_UnzipToDir("", out), UNZIP_EMPTY_ARGUMENT);
  const std::string zip = MakeArchive({"a.txt"});
  EXPECT_EQ(File_UnzipToDir(zip, ""), UNZIP_EMPTY_ARGUMENT);
  std::ofstream(tmp.path() + "/file") << "x";
  // A target that exists as a plain file gives one code; a target below that file, whose folder
  // cannot be created, gives another.
  EXPECT_EQ(File_UnzipToDir(zip, tmp.path() + "/file"), UNZIP_BAD_TARGET);
  EXPECT_EQ(File_UnzipToDir(zip, tmp.path() + "/file/sub"), UNZIP_NO_TARGET);
  std::ofstream(tmp.path() + "/notzip.zip") << "this is not an archive";
  // The file exists but is no zip archive, hence a different code from the missing archive above.
  EXPECT_EQ(File_UnzipToDir(tmp.path() + "/notzip.zip", out), UNZIP_OPEN_FAILED);
}

TEST_F(ZipTest, UnsafeEntriesAreRefusedWhole) {
  const std::string out = tmp.path() + "/out";
  // Where a list has a harmless entry, it comes first. An extractor that wrote entries as it
  // checked them would leave ok.txt behind, so the names have to be checked before anything is
  // written.
  for (const auto& names : std::vector<Names>{{"ok.txt", "../evil.txt"},
                                              {"ok.txt", "a/../../evil.txt"},
                                              {"ok.txt", "..\\evil.txt"},
                                              {"/etc/evil.txt"},
                                              {"C:\\evil.txt"}}) {
    fs::remove_all(out);
    const std::string zip = MakeArchive(names);
    EXPECT_EQ(File_UnzipToDir(zip, out), UNZIP_UNSAFE_ENTRY) << names.back();
    // Creating the empty target folder is allowed; putting anything in it is not.
    EXPECT_TRUE(!fs::exists(out) || Tree(out).empty()) << "nothing is extracted";
    // From tmp/out, both "../evil.txt" and "a/../../evil.txt" lead to tmp/evil.txt, so this is
    // where an escaped file would appear.
    EXPECT_FALSE(fs::exists(tmp.path() + "/evil.txt"));
  }
  // The entry's name is harmless here; its link mode alone causes the refusal.
  EXPECT_EQ(File_UnzipToDir(MakeArchive({"link"}, true), out), UNZIP_UNSAFE_ENTRY);
  // Names of older versions with '\' land in folders; a ".." inside a name is fine.
  fs::remove_all(out);
  EXPECT_EQ(File_UnzipToDir(MakeArchive({"user\\A1\\x.json", "a..b"}), out), UNZIP_OK);
  EXPECT_EQ(Tree(out), (Names{"a..b", "user/", "user/A1/", "user/A1/x.json"}));
}

// Names of any length are read whole (the kit leaves a name that fills its
// buffer unterminated); the file system's own limit is a failed write.
TEST_F(ZipTest, LongEntryNames) {
  std::string deep;
  // Each folder name has 200 bytes, below the usual 255-byte limit for one name, so only the total
  // length is unusual: 15 * 201 + 5 = 3020.
  for (int i = 0; i < 15; ++i) deep += std::string(200, static_cast<char>('a' + i)) + "/";
  deep += "x.txt";  // 3,020 bytes
  const std::string out = tmp.path() + "/o";
  EXPECT_EQ(File_UnzipToDir(MakeArchive({deep}), out), UNZIP_OK);
  EXPECT_TRUE(fs::is_regular_file(out + "/" + deep));
  // 256 is one more than common file systems allow in a name, 4095 to 4097 straddle a typical
  // buffer size, and 65535 is the longest name the zip format's 16-bit length field can state.
  for (const size_t length : {256u, 4095u, 4096u, 4097u, 65535u}) {
    fs::remove_all(out);
    // The folder is made beforehand because Tree needs it to exist.
    fs::create_directories(out);
    EXPECT_EQ(File_UnzipToDir(MakeArchive({"ok.txt", std::string(length, 'n')}), out), UNZIP_WRITE_FAILED) << length;
    EXPECT_TRUE(Tree(out).empty()) << "all or nothing";
  }
}

// An entry whose data fails its CRC, or that cannot be read, fails the whole
// archive: nothing of it is installed, not even the good entries.
TEST_F(ZipTest, DamagedEntryFailsTheWholeArchive) {
  const std::string zip = tmp.path() + "/stored.zip";
  {
    zipFile zf = zipOpen64(zip.c_str(), APPEND_STATUS_CREATE);
    for (const char* name : {"good.txt", "bad.txt"}) {
      zip_fileinfo info{};
      // Stored entries keep their bytes as they are, so the payload can be found and changed
      // directly in the archive file.
      zipOpenNewFileInZip64(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, 0 /* stored */, 0, 0);
      zipWriteInFileInZip(zf, "PAYLOAD-PAYLOAD", 15);
      zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
  }
  // Change one byte of the second entry's stored data.
  std::string bytes = *plat::ReadWholeFile(zip);
  // The inner search stops at the local header of bad.txt, which lies after the data of good.txt.
  // The payload found from there is therefore the second one.
  const size_t at = bytes.find("PAYLOAD-PAYLOAD", bytes.find("bad.txt"));
  ASSERT_NE(at, std::string::npos);
  // Index 3 turns "PAYLOAD" into "PAYXOAD". The length stays the same, so the sizes still agree
  // and only the checksum fails.
  bytes[at + 3] = 'X';
  ASSERT_TRUE(plat::WriteFileAtomic(zip, bytes));
  const std::string out = tmp.path() + "/out";
  fs::create_directories(out);
  // An earlier good.txt shows that the intact first entry is not installed over it when a later
  // entry fails.
  std::ofstream(out + "/good.txt") << "earlier";
  EXPECT_EQ(File_UnzipToDir(zip, out), UNZIP_BAD_ENTRY);
  EXPECT_EQ(Tree(out), (Names{"good.txt"}));
  EXPECT_EQ(*plat::ReadWholeFile(out + "/good.txt"), "earlier");
}

// A small archive that unpacks past the limit is refused before or while
// unpacking, whatever sizes it states; nothing is installed.
TEST_F(ZipTest, ArchivesPastTheSizeLimitAreRefused) {
  const std::string zip = tmp.path() + "/backup.zip";
  ASSERT_TRUE(File_ZipDir(src, zip));  // top.txt, x.json and tradeData.db: 100,009 bytes
  const std::string out = tmp.path() + "/out";
  // The limit is inclusive: 100,008 is one byte short of the total and refused, 100,009 is just
  // enough.
  EXPECT_EQ(File_UnzipToDir(zip, out, 100008), UNZIP_TOO_LARGE);
  EXPECT_TRUE(!fs::exists(out) || Tree(out).empty());
  EXPECT_EQ(File_UnzipToDir(zip, out, 100009), UNZIP_OK);
  // The same archive stating smaller sizes than it holds: damaged, refused.
  std::string bytes = *plat::ReadWholeFile(zip);
  // "PK\x01\x02" starts each central directory record, and the uncompressed size is the
  // little-endian 32-bit field 24 bytes in. Bytes 1, 0, 0, 0 state a size of 1.
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4))
    for (int k = 0; k < 4; ++k) bytes[at + 24 + k] = k == 0 ? 1 : 0;  // uncompressed size 1
  const std::string lying = tmp.path() + "/lying.zip";
  ASSERT_TRUE(plat::WriteFileAtomic(lying, bytes));
  fs::remove_all(out);
  // The stated sizes now add up to far less than 50,000, so they pass the limit although top.txt
  // alone holds 100,000 bytes. The mismatch must surface while unpacking, as a bad entry.
  EXPECT_EQ(File_UnzipToDir(lying, out, 50000), UNZIP_BAD_ENTRY);
  EXPECT_TRUE(!fs::exists(out) || Tree(out).empty());
}

// A link in the target's folders is never written through.
TEST_F(ZipTest, LinksInTheTargetAreNotFollowed) {
  const std::string out = tmp.path() + "/out", elsewhere = tmp.path() + "/elsewhere";
  fs::create_directories(out);
  fs::create_directories(elsewhere);
  // The entry "user/x.json" is harmless by name, but out/user leads elsewhere. The check therefore
  // has to look at the folders on disk as well as at the names.
  fs::create_directory_symlink(elsewhere, out + "/user");
  EXPECT_EQ(File_UnzipToDir(MakeArchive({"user/x.json"}), out), UNZIP_UNSAFE_ENTRY);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The private temporary folder (build scripts and folders live there) cannot
// be taken by another user who makes its fixed name first.
TEST(UserTempDir, ANameMadeFirstByOthersIsPassedOver) {
  suitetest::TempDir tmp, elsewhere;
  // Without a runtime folder the temporary folder is taken from TMPDIR, which keeps the test away
  // from the real one.
  const suitetest::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", nullptr), tmpEnv("TMPDIR", tmp.path().c_str());
  const std::string fixed = tmp.path() + "/suite-" + std::to_string(::getuid());
  // Uses lstat so that a link is judged as a link, even if it leads to a private folder. Type,
  // owner and the exact mode 0700 must all match.
  auto privateFolder = [](const std::string& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
  };
  EXPECT_EQ(Path_GetUserTempDir(), fixed);
  EXPECT_TRUE(privateFolder(fixed));

  // A link planted under the name: a fresh folder, nothing through the link.
  fs::remove_all(fixed);
  fs::create_directory_symlink(elsewhere.path(), fixed);
  const std::string fresh = Path_GetUserTempDir();
  // rfind with position 0 is a test for a prefix: the fresh name is the fixed one plus "-" and a
  // suffix.
  EXPECT_EQ(fresh.rfind(fixed + "-", 0), 0u) << fresh;
  EXPECT_TRUE(privateFolder(fresh));
  // The planted link is still there, so a second search could have made another folder; the first
  // choice has to be remembered.
  EXPECT_EQ(Path_GetUserTempDir(), fresh) << "one folder for the process";
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  // A folder of another owner under the name (only the super-user can make one here).
  if (::getuid() == 0) {
    // Removes the link itself, not the folder it points to.
    fs::remove(fixed);
    ASSERT_EQ(::mkdir(fixed.c_str(), 0777), 0);
    ASSERT_EQ(::chown(fixed.c_str(), 54321, 54321), 0);
    EXPECT_EQ(Path_GetUserTempDir(), fresh);
  }
  // The session's runtime folder comes first.
  suitetest::TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // The runtime folder wins even though a fallback was chosen earlier, so the environment is read
  // on each call.
  EXPECT_EQ(Path_GetUserTempDir(), runtime.path() + "/suite");
  EXPECT_TRUE(privateFolder(runtime.path() + "/suite"));
}

class RemovalTest : public ::testing::Test {
 protected:
  // Creates the entries below root: a trailing slash makes a folder, anything else a one-byte file
  // whose parent folders are made as needed. Entries must not be empty, since back() needs a
  // character.
  void Make(const std::vector<std::string>& entries) {
    for (const auto& e : entries) {
      if (e.back() == '/') {
        fs::create_directories(root + "/" + e);
      } else {
        fs::create_directories(fs::path(root + "/" + e).parent_path());
        std::ofstream(root + "/" + e) << "x";
      }
    }
  }
  suitetest::TempDir tmp;
  // Initialised from tmp, so it must stay declared after it. The folder itself does not exist
  // until Make runs.
  std::string root = tmp.path() + "/r";
};

TEST_F(RemovalTest, RemoveDirTreeTakesEverything) {
  Make({"f1", "empty/", "sub/f2", "sub/deeper/f3"});
  const std::string outside = tmp.path() + "/outside";
  fs::create_directories(outside);
  std::ofstream(outside + "/precious") << "p";
  fs::create_directory_symlink(outside, root + "/sub/link");
  File_RemoveDirTree(root);
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(outside + "/precious")) << "links are not followed";
  File_RemoveDirTree(root);  // missing: nothing happens
}

TEST_F(RemovalTest, ListFilesOrder) {
  // One folder and one file per level keep the expected order independent of the order in which
  // the directory is read.
  Make({"f", "d/g"});
  struct Case {
    int kind;
    Names want;
  } cases[] = {{LIST_BOTH, {"d", "g", "f"}}, {LIST_FILES, {"g", "f"}}, {LIST_FOLDERS, {"d"}}};
  for (const auto& c : cases) {
    Names names;
    File_ListFiles(root, names, c.kind);
    EXPECT_EQ(names, c.want) << c.kind;
  }
  Names none;
  File_ListFiles(tmp.path() + "/missing", none, LIST_BOTH);
  EXPECT_TRUE(none.empty());
}

TEST_F(RemovalTest, DeleteDirectoryKeepsNonEmptySubfolders) {
  Make({"a.txt", "x/", "full/y"});
  EXPECT_FALSE(File_DeleteDirectory(true, root + "/")) << "full/ is not empty";
  // The call failed yet did part of its work: a.txt and the empty x/ are gone, and only the
  // non-empty subfolder is left.
  EXPECT_EQ(Tree(root), (Names{"full/", "full/y"}));
  // A folder that does not exist counts as deleted.
  EXPECT_TRUE(File_DeleteDirectory(true, tmp.path() + "/missing/"));
  EXPECT_TRUE(File_DeleteDirectory(false, root + "/full/"));
  EXPECT_TRUE(File_DeleteDirectory(true, root + "/full/"));
  // The same call that failed above succeeds now that full/ has been dealt with.
  EXPECT_TRUE(File_DeleteDirectory(true, root + "/"));
  EXPECT_FALSE(fs::exists(root));
}

TEST_F(RemovalTest, ClearDirectoryOfTemp) {
  // system/temp holding a.txt, x with files, and p whose subfolder q holds a file
  Make({"a.txt", "x/f1", "x/f2", "x/e/", "p/pf", "p/q/qf"});
  File_ClearDirectoryOf(root + "/");
  // Files directly in the folder stay. x loses f1, f2 and the empty e and is removed; p loses pf
  // but stays because q still holds qf, which is not touched.
  EXPECT_EQ(Tree(root), (Names{"a.txt", "p/", "p/q/", "p/q/qf"}));
}

}  // namespace
