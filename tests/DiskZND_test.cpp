// Directory walks, existence tests, delete and rename as DOS gives them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/DiskZND.h"
#include "platform/Failures.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Walk_Names.h"
#include "tools/Text_Fixtures.h"

namespace {

using Board_Fixtures::Pad;
using Test_Support::Walk_Names;
using Test_Support::Write_File;

// Runs a walk that must end normally. A walk signals its end through Error, so NO_MORE_FILES is
// the success value here; a missing directory gives PATH_NOT_FOUND and fails the expectation. The
// names found are returned either way, in walk order.
std::vector<std::string> Walk(const std::string& Template) {
  DOS_Error_Type Error = DOS_Error_Type::OK;
  std::vector<std::string> Names = Walk_Names(Template, Error);
  EXPECT_EQ(Error, DOS_Error_Type::NO_MORE_FILES) << Template;
  return Names;
}

// The directory's own order of the given names.
std::vector<std::string> Directory_Order(const std::string& Directory, const std::set<std::string>& Wanted) {
  std::vector<std::string> Names;
  DIR* Stream = opendir(Directory.c_str());
  // readdir gives entries unsorted, with "." and ".." among them; the Wanted filter drops these.
  // The name is copied into a string at once, since the entry's storage need not outlast the next
  // readdir or the closedir.
  while (dirent* Entry = readdir(Stream))
    if (Wanted.count(Entry->d_name)) Names.push_back(Entry->d_name);
  closedir(Stream);
  return Names;
}

// The expected list is built from the order readdir gives on this file system, so the test holds
// wherever it runs. A walk that sorted its names would fail as soon as the two orders differ.
TEST(DiskZND_Walk, DirectoryOrderUpperCaseBlankPadded) {
  Test_Support::Scratch_Dir Dir;
  mkdir("FileUser", 0777);
  Write_File("FileUser/B.TXT", "b");
  Write_File("FileUser/a.txt", "a");
  Write_File("FileUser/foo.zip", "f");
  std::vector<std::string> Expected;
  for (const std::string& Name : Directory_Order("FileUser", {"B.TXT", "a.txt", "foo.zip"})) {
    std::string Upper = Name;
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& Letter : Upper) Letter = static_cast<char>(toupper(static_cast<unsigned char>(Letter)));
    // Twelve characters are eight for the name, one for the dot and three for the extension: A.TXT
    // gets seven blanks.
    Expected.push_back(Pad(Upper, 12));
  }
  EXPECT_EQ(Walk("FileUser\\*.*"), Expected);
  // The directory on disk is FileUser, so on a case-sensitive file system this passes just when
  // the path part is matched without regard to case.
  EXPECT_EQ(Walk("fileuser\\*.*"), Expected);
}

// Two of the ten files may appear. The others break the 8.3 form or its character set:
// LONGFILENAME has twelve letters, x.long a four-letter extension, a.b.c two dots. SUB.DIR would
// be a valid name, so it must be dropped for being a directory.
TEST(DiskZND_Walk, OnlyOrdinaryFilesWithDosNames) {
  Test_Support::Scratch_Dir Dir;
  for (const char* Name : {".hidden", ".A", "LONGFILENAME.TXT", "a.b.c", "sp ace.txt", "x.long", "dot.",
                           "NOEXT", "x.zip", "plus+.txt"})
    Write_File(Name, "x");
  mkdir("SUBDIR", 0777);
  mkdir("SUB.DIR", 0777);
  std::vector<std::string> Names = Walk("*.*");
  EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()),
            (std::set<std::string>{Pad("NOEXT", 12), Pad("X.ZIP", 12)}));
}

TEST(DiskZND_Walk, WildcardsMatchAsOnDos) {
  Test_Support::Scratch_Dir Dir;
  for (const char* Name : {"A.TXT", "ab.txt", "ABC.DOC", "README", "X.Z"}) Write_File(Name, "x");
  // A template is matched part by part against the padded name and extension. "*" has no extension
  // and so asks for a blank one, which only README has; "*.?" takes README as well as X.Z, because
  // one blank satisfies the question mark, but not the three-letter extensions.
  const struct {
    const char* Template;
    std::set<std::string> Names;
  } Cases[] = {
      {"*.TXT", {"A.TXT", "AB.TXT"}},
      {"A?.TXT", {"A.TXT", "AB.TXT"}},  // ? also matches the blank padding
      {"a*.*", {"A.TXT", "AB.TXT", "ABC.DOC"}},
      {"*", {"README"}},
      {"*.", {"README"}},
      {"?.*", {"A.TXT", "X.Z"}},
      {"*.?", {"README", "X.Z"}},
      {"AB*Z.TXT", {"AB.TXT"}},  // after * the rest of the part is ignored
      {"readme", {"README"}},
      {"Ab.Txt", {"AB.TXT"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Template);
    std::set<std::string> Expected;
    for (const std::string& Name : Case.Names) Expected.insert(Pad(Name, 12));
    std::vector<std::string> Names = Walk(Case.Template);
    EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()), Expected);
  }
  // A template without a match ends like a walk that has run out, with NO_MORE_FILES and not
  // FILE_NOT_FOUND.
  DOS_Error_Type Error = DOS_Error_Type::OK;
  EXPECT_TRUE(Walk_Names("NONE.*", Error).empty());
  EXPECT_EQ(Error, DOS_Error_Type::NO_MORE_FILES);
}

// An empty directory and a missing one both give no names; Error alone tells them apart. The
// missing directory is reported the same way for a plain name as for a wildcard.
TEST(DiskZND_Walk, EmptyAndMissingDirectories) {
  Test_Support::Scratch_Dir Dir;
  mkdir("FileUser", 0777);
  DOS_Error_Type Error = DOS_Error_Type::OK;
  EXPECT_TRUE(Walk_Names("FileUser\\*.*", Error).empty());
  EXPECT_EQ(Error, DOS_Error_Type::NO_MORE_FILES);
  EXPECT_TRUE(Walk_Names("Missing\\*.*", Error).empty());
  EXPECT_EQ(Error, DOS_Error_Type::PATH_NOT_FOUND);
  EXPECT_TRUE(Walk_Names("Missing\\FOO.ZIP", Error).empty());
  EXPECT_EQ(Error, DOS_Error_Type::PATH_NOT_FOUND);
}

TEST(DiskZND_Find_Nth, CountsFromOneAndRunsOut) {
  Test_Support::Scratch_Dir Dir;
  Write_File("ONE.TXT", "1");
  Write_File("TWO.TXT", "22");
  const std::vector<std::string> Order = Walk("*.TXT");
  // This must be an ASSERT: the loop below indexes Order[0] and Order[1].
  ASSERT_EQ(Order.size(), 2u);
  DiskZND::File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  for (int N = 1; N <= 2; ++N) {
    DiskZND::Find_Nth("*.TXT", N, Info, Error);
    EXPECT_EQ(Error, DOS_Error_Type::OK);
    EXPECT_EQ(Info.Name, Order[N - 1]);
  }
  DiskZND::Find_Nth("*.TXT", 3, Info, Error);
  EXPECT_EQ(Error, DOS_Error_Type::NO_MORE_FILES);
  // Running past the end is an Error value, but a position below 1 is a caller's mistake and
  // throws.
  EXPECT_THROW(DiskZND::Find_Nth("*.TXT", 0, Info, Error), Range_Error_Type);
}

// A missing file is a plain false, while a missing directory throws, so callers must be ready for
// both. SUB.DIR fits the 8.3 form and is refused for its kind, not its name.
TEST(DiskZND_File_Exists, TrueFalseAndNameError) {
  Test_Support::Scratch_Dir Dir;
  mkdir("FileUser", 0777);
  mkdir("FileUser/SUB.DIR", 0777);
  Write_File("FileUser/foo.zip", "f");
  EXPECT_TRUE(DiskZND::File_Exists("FileUser\\FOO.ZIP"));
  EXPECT_TRUE(DiskZND::File_Exists("FileUser\\*.ZIP"));
  EXPECT_FALSE(DiskZND::File_Exists("FileUser\\BAR.ZIP"));
  EXPECT_FALSE(DiskZND::File_Exists("FileUser\\SUB.DIR"));  // a directory is not a file
  EXPECT_THROW(DiskZND::File_Exists("Missing\\FOO.ZIP"), Name_Error_Type);
}

TEST(DiskZND_Change, DeleteAndRenameErrorsAreValues) {
  Test_Support::Scratch_Dir Dir;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Delete("ABSENT.TXT", Error);
  EXPECT_EQ(Error, DOS_Error_Type::FILE_NOT_FOUND);
  Write_File("OLD.TXT", "old");
  Write_File("NEW.TXT", "new");
  // new.txt names the existing NEW.TXT despite its case, so the rename is refused, and the target
  // must keep its contents. Only after the Delete below frees the name does the same rename
  // succeed.
  EXPECT_EQ(DiskZND::Rename("OLD.TXT", "new.txt"), DOS_Error_Type::ACCESS_DENIED);
  EXPECT_EQ(Test_Support::Read_File("NEW.TXT"), "new");
  DiskZND::Delete("new.txt", Error);
  EXPECT_EQ(Error, DOS_Error_Type::OK);
  EXPECT_EQ(DiskZND::Rename("old.txt", "NEW.TXT"), DOS_Error_Type::OK);
  EXPECT_EQ(Test_Support::Read_File("NEW.TXT"), "old");
}

TEST(DiskZND_Info, TimeSizeAndAttributesOfAnEntry) {
  Test_Support::Scratch_Dir Dir;
  Write_File("DATED.TXT", "twelve bytes");
  tm Local{};
  Local.tm_year = 1994 - 1900;
  // tm_mon counts from 0, so 6 is July and comes back as Month 7.
  Local.tm_mon = 6;
  Local.tm_mday = 4;
  Local.tm_hour = 13;
  Local.tm_min = 45;
  // DOS keeps seconds in steps of two, so 31 is read back as 30.
  Local.tm_sec = 31;
  // With -1 mktime works out daylight saving itself; a fixed 0 could move the hour away from 13 in
  // zones that observe it in July.
  Local.tm_isdst = -1;
  const timespec Times[2] = {{mktime(&Local), 0}, {mktime(&Local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "DATED.TXT", Times, 0), 0);
  // Without a write bit the file must show as Read_Only.
  chmod("DATED.TXT", 0444);
  DiskZND::File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Find_Nth("DATED.TXT", 1, Info, Error);
  ASSERT_EQ(Error, DOS_Error_Type::OK);
  EXPECT_EQ(Info.Hour, 13);
  EXPECT_EQ(Info.Minute, 45);
  EXPECT_EQ(Info.Second, 30);
  EXPECT_EQ(Info.Hundredths, 0);
  EXPECT_EQ(Info.Year, 1994);
  EXPECT_EQ(Info.Month, 7);
  EXPECT_EQ(Info.Day, 4);
  EXPECT_EQ(Info.Size, 12);
  EXPECT_TRUE(Info.Attributes.Read_Only);
  EXPECT_FALSE(Info.Attributes.Directory);
}

TEST(DiskZND_Info, TimesBeforeDosBeginAtItsFirstDay) {
  Test_Support::Scratch_Dir Dir;
  Write_File("OLD.TXT", "x");
  // 400 days after the start of 1970 is 5 February 1971, well before 1980, where DOS dates begin.
  // The entry is still found without an error, its date raised to 1 January 1980.
  const timespec Times[2] = {{86400 * 400, 0}, {86400 * 400, 0}};  // 1971
  ASSERT_EQ(utimensat(AT_FDCWD, "OLD.TXT", Times, 0), 0);
  DiskZND::File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Find_Nth("OLD.TXT", 1, Info, Error);
  ASSERT_EQ(Error, DOS_Error_Type::OK);
  EXPECT_EQ(Info.Year, 1980);
  EXPECT_EQ(Info.Month, 1);
  EXPECT_EQ(Info.Day, 1);
}

TEST(DiskZND_Image, ErrorNumbersAndNames) {
  // The numbers sit at the edges of the known ranges: 35 has a name and 36 has none, 83 has one
  // and 84 has none. 50 lies in the gap between, and -1 shows that negative numbers are taken too.
  const struct {
    int Number;
    const char* Image;
  } Cases[] = {
      {0, "OK"},           {2, "FILE_NOT_FOUND"},      {18, "NO_MORE_FILES"},       {35, "NO_FCB_AVAILABLE"},
      {36, "UNKNOWN_ERROR"}, {50, "UNKNOWN_ERROR"},    {80, "FILE_ALREADY_EXISTS"}, {83, "INTERRUPT_FAILURE"},
      {84, "UNKNOWN_ERROR"}, {-1, "UNKNOWN_ERROR"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(DiskZND::Image(Dos_Error::From_Number(Case.Number)), Case.Image);
}

}  // namespace
