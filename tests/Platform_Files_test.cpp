// DOS names on a case-sensitive file system, text and record files, atomic replacement.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/DiskZND.h"
#include "platform/Failures.h"
#include "platform/Dos_Error.h"
#include "platform/Files.h"
#include "platform/Locks.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Platform_Peek.h"

namespace {

using Test_Support::File_Exists;
using Test_Support::Read_File;
using Test_Support::Write_File;

// The platform's walk, as the DOS services give its outcome.
DOS_Error_Type List(const std::string& Template, std::vector<Files::Entry_Type>& Entries) {
  DiskZND::Find_State_Type State;
  DiskZND::File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Find_First(Template, State, Info, Error);
  Entries = State.Entries;
  return Error;
}

DOS_Error_Type Delete(const std::string& Name) {
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Delete(Name, Error);
  return Error;
}

// The names in Directory, its lock file left out: it is made once and stays.
std::set<std::string> Names_In(const std::string& Directory) {
  std::set<std::string> Names;
  DIR* Stream = opendir(Directory.c_str());
  // A directory that cannot be opened gives a null Entry at once, and so an empty set.
  while (dirent* Entry = Stream ? readdir(Stream) : nullptr)
    if (std::string(Entry->d_name) != "." && std::string(Entry->d_name) != ".." &&
        std::string(Entry->d_name) != ".Vantorix.Lck")
      Names.insert(Entry->d_name);
  if (Stream) closedir(Stream);
  return Names;
}

std::vector<std::string> Lines_Of(const std::string& Dos_Name) {
  Files::Reader_Type File;
  Files::Open(File, Dos_Name);
  std::vector<std::string> Lines;
  while (!Files::End_Of_File(File)) Lines.push_back(Files::Get_Line(File));
  EXPECT_THROW(Files::Get_Line(File), End_Error_Type);
  Files::Close(File);
  return Lines;
}

std::vector<std::uint8_t> Bytes_Of(const std::string& Text) { return {Text.begin(), Text.end()}; }

// A file-size limit stands in for a full disk (CI runs as root, so permissions cannot).
struct Size_Limit {
  explicit Size_Limit(rlim_t Bytes) {
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG, which
    // Dos_Error maps to WRITE_ERROR just as it does ENOSPC. It stays ignored after the limit is
    // lifted.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Limit = Old;
    // Only the soft limit goes down; the hard one stays, so the destructor may raise the soft one
    // again without privileges.
    Limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~Size_Limit() { setrlimit(RLIMIT_FSIZE, &Old); }
  rlimit Old{};
};

TEST(Files_Names, ExactSpellingWinsOverOtherCase) {
  Test_Support::Scratch_Dir Dir;
  Write_File("foo.zip", "lower");
  Write_File("FOO.ZIP", "upper");
  EXPECT_EQ(Test_Support::Host_Path("foo.zip"), "foo.zip");
  EXPECT_EQ(Test_Support::Host_Path("FOO.ZIP"), "FOO.ZIP");
  const std::string Other = Test_Support::Host_Path("Foo.Zip");
  EXPECT_TRUE(Other == "foo.zip" || Other == "FOO.ZIP") << Other;
}

TEST(Files_Names, EveryComponentResolvedWithoutCase) {
  Test_Support::Scratch_Dir Dir;
  mkdir("fileuser", 0777);
  Write_File("fileuser/abc.txt", "x\r\n");
  EXPECT_EQ(Test_Support::Host_Path("FileUser\\ABC.TXT"), "fileuser/abc.txt");
  EXPECT_EQ(Test_Support::Host_Path("FileUser\\"), "fileuser/");
  EXPECT_EQ(Lines_Of("FILEUSER\\Abc.Txt"), std::vector<std::string>{"x"});
  // A missing name keeps the program's spelling, also below a resolved directory.
  EXPECT_EQ(Test_Support::Host_Path("FileUser\\NEW.ZIP"), "fileuser/NEW.ZIP");
  EXPECT_EQ(Test_Support::Host_Path("Missing\\NEW.ZIP"), "Missing/NEW.ZIP");
}

TEST(Files_Names, CreatedFileGetsTheProgramsSpelling) {
  Test_Support::Scratch_Dir Dir;
  Files::Writer_Type File;
  Files::Create(File, "AllFiles.Txt");
  Files::Close(File);
  EXPECT_EQ(Names_In("."), std::set<std::string>{"AllFiles.Txt"});
}

TEST(Files_Names, CreateReusesAnExistingFileOfAnotherCase) {
  Test_Support::Scratch_Dir Dir;
  Write_File("foo.zip", "old contents\r\n");
  Files::Writer_Type File;
  Files::Create(File, "FOO.ZIP");
  Files::Put_Line(File, "new");
  Files::Close(File);
  EXPECT_EQ(Names_In("."), std::set<std::string>{"foo.zip"});
  EXPECT_EQ(Read_File("foo.zip"), "new\r\n");
}

TEST(Files_Names, CacheSeesFilesChangedBehindItsBack) {
  Test_Support::Scratch_Dir Dir;
  EXPECT_EQ(Test_Support::Host_Path("FOO.ZIP"), "FOO.ZIP");  // listing read and cached now
  Write_File("foo.zip", "made by another process");
  EXPECT_EQ(Test_Support::Host_Path("FOO.ZIP"), "foo.zip");
  std::remove("foo.zip");
  Write_File("Foo.Zip", "renamed meanwhile");
  EXPECT_EQ(Test_Support::Host_Path("FOO.ZIP"), "Foo.Zip");
}

TEST(Files_Names, CacheSeesAChangeThatKeptTheDirectoryTime) {
  // A coarse file-system clock can give a change the time the directory had
  // when it was listed; here that time is put back by hand.
  Test_Support::Scratch_Dir Dir;
  timespec Now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  ASSERT_EQ(utimensat(AT_FDCWD, ".", Now, 0), 0);
  struct stat Listed {};
  ASSERT_EQ(stat(".", &Listed), 0);
  EXPECT_EQ(Test_Support::Host_Path("FOO.ZIP"), "FOO.ZIP");
  Write_File("foo.zip", "unseen");
  const timespec Kept[2] = {Listed.st_atim, Listed.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, ".", Kept, 0), 0);
  EXPECT_EQ(Test_Support::Host_Path("FOO.ZIP"), "foo.zip");
}

// Our own changes keep the index trusted, so that a run making many files
// in one directory reads it once; a change by another process before or
// after one of ours moves the directory's time from the index's, and the
// next miss reads the directory again.
TEST(Files_Names, OwnChangesKeepTheIndexAndAnotherProcesssChangeIsStillSeen) {
  for (const bool Theirs_First : {true, false}) {
    SCOPED_TRACE(Theirs_First ? "their change before ours" : "their change after ours");
    Test_Support::Scratch_Dir Dir;
    // Long before the read: the index read is settled.
    const timespec Past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ".", Past, 0), 0);
    EXPECT_EQ(Test_Support::Host_Path("THEIRS.TXT"), "THEIRS.TXT");
    if (Theirs_First) Write_File("theirs.txt", "another process's");
    Files::Replace_Text("OURS.TXT", "ours\r\n", Files::Durability_Type::DEFERRED);
    if (!Theirs_First) Write_File("theirs.txt", "another process's");
    EXPECT_EQ(Test_Support::Host_Path("THEIRS.TXT"), "theirs.txt");
  }
  // Nothing but our change moved the time: the index stays as it is (here a
  // file made behind its back with the time put back shows that it was not
  // read again).
  Test_Support::Scratch_Dir Dir;
  const timespec Past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, ".", Past, 0), 0);
  EXPECT_EQ(Test_Support::Host_Path("THEIRS.TXT"), "THEIRS.TXT");
  Files::Replace_Text("OURS.TXT", "ours\r\n", Files::Durability_Type::DEFERRED);
  struct stat After_Ours {};
  ASSERT_EQ(stat(".", &After_Ours), 0);
  Write_File("theirs.txt", "unseen");
  const timespec Kept[2] = {After_Ours.st_atim, After_Ours.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, ".", Kept, 0), 0);
  EXPECT_EQ(Test_Support::Host_Path("THEIRS.TXT"), "THEIRS.TXT");
  EXPECT_EQ(Test_Support::Host_Path("OURS.TXT"), "OURS.TXT");
}

TEST(Files_Names, CacheFollowsOwnDeleteAndRename) {
  Test_Support::Scratch_Dir Dir;
  Write_File("a.txt", "a");
  EXPECT_EQ(Test_Support::Host_Path("A.TXT"), "a.txt");
  EXPECT_EQ(DiskZND::Rename("A.TXT", "B.TXT"), DOS_Error_Type::OK);
  EXPECT_EQ(Names_In("."), std::set<std::string>{"B.TXT"});
  EXPECT_EQ(Test_Support::Host_Path("A.TXT"), "A.TXT");
  EXPECT_EQ(Test_Support::Host_Path("b.txt"), "B.TXT");
  EXPECT_EQ(Delete("b.txt"), DOS_Error_Type::OK);
  EXPECT_TRUE(Names_In(".").empty());
  EXPECT_EQ(Test_Support::Host_Path("b.txt"), "b.txt");
}

struct Reading_Case {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Lines;
};

TEST(Files_Text, LineEndsCtrlZAndLastLine) {
  // A run of Ctrl-Z is a mark only when nothing follows it to the end of the file; anywhere else
  // it is text. A CR before that mark, or before the end itself, ends the line. Some literals are
  // split after \x1a because the b or c that follows would be read as another hex digit.
  const Reading_Case Cases[] = {
      {"CRLF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"Mixed", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"LoneCRStaysInTheLine", "a\rb\r\n", {"a\rb"}},
      {"NoFinalLineEnd", "a\r\nlast", {"a", "last"}},
      {"CRBeforeEndOfFileIsALineEnd", "a\r", {"a"}},
      {"CtrlZInsideIsACharacter", "a\r\nb\x1a" "c\r\nd\r\n", {"a", "b\x1a" "c", "d"}},
      {"CtrlZAtALineStartIsACharacter", "a\r\n\x1a\x1a" "b\r\n", {"a", "\x1a\x1a" "b"}},
      {"CtrlZRunAtTheEndIsTheMark", "a\r\nb\x1a\x1a\x1a", {"a", "b"}},
      {"CRBeforeTheMarkIsALineEnd", "a\r\x1a", {"a"}},
      {"CtrlZAfterLineEnd", "a\r\n\x1a", {"a"}},
      {"OnlyCtrlZ", "\x1a", {}},
      {"Empty", "", {}},
      {"EmptyLines", "\r\n\n\r\n", {"", "", ""}},
  };
  Test_Support::Scratch_Dir Dir;
  for (const Reading_Case& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Write_File("T.TXT", Case.Bytes);
    EXPECT_EQ(Lines_Of("T.TXT"), Case.Lines);
  }
}

TEST(Files_Text, LongLinesReadWholeAcrossBlocks) {
  Test_Support::Scratch_Dir Dir;
  const std::string Long(100000, 'x');
  // A CR LF split over the first two 64 KiB blocks must still be one line end.
  const std::string Straddling(65535, 'y');
  Write_File("LONG.TXT", Long + "\r\n" + Straddling + "\r\nend");
  EXPECT_EQ(Lines_Of("LONG.TXT"), (std::vector<std::string>{Long, Straddling, "end"}));
  // 65535 letters leave one byte of the first 65536-byte block, so the CR is its last byte and the
  // LF is the first byte of the next. A reader that looked for the pair within one block would
  // leave the CR in the line.
  Write_File("SPLIT.TXT", std::string(65535, 'z') + "\r\nnext\r\n");
  EXPECT_EQ(Lines_Of("SPLIT.TXT"), (std::vector<std::string>{std::string(65535, 'z'), "next"}));
}

// A line longer than a reader holds: its head, its whole length without
// the trailing blanks, TABs and NULs, and the rest read in parts, exactly,
// however the line ends; the next line follows as usual.
TEST(Files_Text, LongLineGivesItsHeadAndTheRestInParts) {
  Test_Support::Scratch_Dir Dir;
  std::string Long;
  for (std::size_t I = 0; I < 3 * Files::Head_Limit + 7; ++I) Long += static_cast<char>('a' + I % 26);
  const std::string Tail = std::string("  \t") + std::string(1, '\0') + " ";
  for (const std::string End : {"\r\n", "\n", "\r\x1a", ""}) {
    SCOPED_TRACE(End.size());
    const bool More = End == "\r\n" || End == "\n";
    Write_File("LONG.TXT", Long + Tail + End + (More ? "next\r\n" : ""));
    Files::Reader_Type File;
    Files::Open(File, "LONG.TXT");
    Files::Line_Type Line;
    ASSERT_TRUE(Files::Next_Line(File, Line));
    EXPECT_FALSE(Line.Whole());
    EXPECT_EQ(Line.Head, Long.substr(0, Files::Head_Limit));
    EXPECT_EQ(Line.Length, Long.size() + Tail.size());
    EXPECT_EQ(Line.Trimmed, Long.size());
    std::string Rest;
    Files::Read_Part(File, Line, 10, Line.Length, [&Rest](std::string_view Part) { Rest += Part; });
    EXPECT_EQ(Rest, (Long + Tail).substr(10));
    EXPECT_EQ(Files::Next_Line(File, Line), More);
    if (More) {
      EXPECT_EQ(Line.Head, "next");
    }
  }
}

// A reader without the record's lock learns whether the record it read was
// replaced meanwhile (a scan elsewhere may rewrite the file it read as the
// next record); with the directory's creation lock no scan runs elsewhere.
TEST(Files_Text, StillCurrentTellsAReplacedFileFromTheOneOpened) {
  Test_Support::Scratch_Dir Dir;
  mkdir("FileUser", 0755);
  Write_File("FileUser/FOO.ZIP", "old\r\n");
  Files::Reader_Type File;
  Files::Open(File, "FileUser\\foo.zip");
  EXPECT_TRUE(Files::Still_Current(File));
  Files::Replace_Text("FileUser\\FOO.ZIP", "new\r\n", Files::Durability_Type::DEFERRED);
  EXPECT_FALSE(Files::Still_Current(File));
  Locks::Lock_Type Creations;
  Locks::Lock_Creations(Creations, "FileUser\\");
  ASSERT_TRUE(Test_Support::Held(Creations));
  EXPECT_TRUE(Files::Still_Current(File));
}

TEST(Files_Text, SkipLineSkipsAWholeLongLine) {
  Test_Support::Scratch_Dir Dir;
  Write_File("S.TXT", std::string(70000, 's') + "\nsecond\n");
  Files::Reader_Type File;
  Files::Open(File, "S.TXT");
  Files::Skip_Line(File);
  EXPECT_EQ(Files::Get_Line(File), "second");
  EXPECT_TRUE(Files::End_Of_File(File));
  Files::Close(File);
}

TEST(Files_Text, WritingEndsLinesCRLF) {
  Test_Support::Scratch_Dir Dir;
  Files::Writer_Type File;
  Files::Create(File, "OUT.TXT");
  Files::Put(File, "ab");
  Files::Put_Line(File, "cd");
  Files::Put_Line(File, "");
  Files::Put_Line(File, std::string(70000, 'w'));  // more than one buffer's worth
  Files::Close(File);
  Files::Close(File);  // a closed file stays closed
  EXPECT_EQ(Read_File("OUT.TXT"), "abcd\r\n\r\n" + std::string(70000, 'w') + "\r\n");
}

TEST(Files_Text, OpenAndCreateFailures) {
  Test_Support::Scratch_Dir Dir;
  Files::Reader_Type File;
  EXPECT_THROW(Files::Open(File, "NONE.TXT"), Name_Error_Type);
  EXPECT_THROW(Files::Open(File, "NODIR\\NONE.TXT"), Name_Error_Type);
  Files::Writer_Type New;
  EXPECT_THROW(Files::Create(New, "NODIR\\NEW.TXT"), Name_Error_Type);
  mkdir("SUB", 0777);
  EXPECT_THROW(Files::Open(File, "SUB"), Name_Error_Type);
}

TEST(Files_Text, CloseReportsAFullDisk) {
  Test_Support::Scratch_Dir Dir;
  Files::Writer_Type File;
  Files::Create(File, "FULL.TXT");
  Files::Put_Line(File, std::string(100, 'f'));
  Size_Limit Limit(10);
  try {
    Files::Close(File);
    ADD_FAILURE() << "no failure";
  } catch (const Name_Error_Type&) {
    ADD_FAILURE() << "a full disk is not a missing file";
  } catch (const Failure_Type& Failure) {
    EXPECT_NE(std::string(Failure.what()).find("WRITE_ERROR"), std::string::npos) << Failure.what();
  }
  EXPECT_FALSE(File.Out.Fd.Open());
}

// A link among the records is never followed: not opened, whatever the
// open is for, not walked, and a replacement of it takes the bits of a new
// file, not those of the file it leads to. A link in the working directory
// (a board's own file linked in) is followed in each of these.
TEST(Files_Links, LinkedRecordsAreNotFollowedLinkedBoardFilesAre) {
  Test_Support::Scratch_Dir Dir;
  mkdir("FileUser", 0777);
  Write_File("Outside.Txt", "JOHN SMITH                DY\r\n");
  chmod("Outside.Txt", 0640);
  ASSERT_EQ(symlink("../Outside.Txt", "FileUser/SL.ZIP"), 0);
  ASSERT_EQ(symlink("Outside.Txt", "SL.ZIP"), 0);
  std::vector<Files::Entry_Type> Entries;
  for (const std::string Dir_Name : {"FileUser\\", ""}) {
    const bool Record = !Dir_Name.empty();
    SCOPED_TRACE(Record ? "record" : "working directory");
    const std::string Name = Dir_Name + "SL.ZIP";
    Files::Reader_Type File;
    if (Record) {
      EXPECT_THROW(Files::Open(File, Name), Failure_Type);
      try {
        Files::Open_If_There(File, Name, true);
        ADD_FAILURE() << "a linked record was opened to replace";
      } catch (const Name_Error_Type&) {
        ADD_FAILURE() << "a linked record is no missing one";
      } catch (const Failure_Type&) {
      }
      EXPECT_EQ(List(Name, Entries), DOS_Error_Type::NO_MORE_FILES);
      EXPECT_EQ(List(Dir_Name + "*.*", Entries), DOS_Error_Type::NO_MORE_FILES);
    } else {
      EXPECT_EQ(Lines_Of(Name), std::vector<std::string>{"JOHN SMITH                DY"});
      EXPECT_EQ(List(Name, Entries), DOS_Error_Type::OK);
      EXPECT_EQ(List("*.ZIP", Entries), DOS_Error_Type::OK);
      ASSERT_EQ(Entries.size(), 1u);
      EXPECT_EQ(Entries[0].Size, 30);
    }
    Files::Replace_Text(Name, "new\r\n", Files::Durability_Type::AT_CLOSE);
    struct stat Info {};
    ASSERT_EQ(lstat((Record ? "FileUser/SL.ZIP" : "SL.ZIP"), &Info), 0);
    EXPECT_TRUE(S_ISREG(Info.st_mode));
    const mode_t Mask = umask(0);
    umask(Mask);
    EXPECT_EQ(Info.st_mode & 07777, Record ? 0666 & ~Mask : 0640);
  }
  EXPECT_EQ(Read_File("Outside.Txt"), "JOHN SMITH                DY\r\n");
}

TEST(Files_Prefix, ShortMissingAndWhole) {
  Test_Support::Scratch_Dir Dir;
  Write_File("userrec.bin", "0123456789");
  EXPECT_EQ(Files::Read_Prefix("UserRec.Bin", 4), Bytes_Of("0123"));
  EXPECT_EQ(Files::Read_Prefix("UserRec.Bin", 10), Bytes_Of("0123456789"));
  // Ten bytes cannot fill a prefix of 11, and the caller gets an exception, not a shorter vector.
  EXPECT_THROW(Files::Read_Prefix("UserRec.Bin", 11), End_Error_Type);
  EXPECT_THROW(Files::Read_Prefix("MakeWild.Dat", 1), Name_Error_Type);
}

TEST(Files_Replace, KeepsTheTailWhenAsked) {
  Test_Support::Scratch_Dir Dir;
  Write_File("userrec.bin", std::string(8, 'A') + "TAIL");
  // With true the new bytes cover only their own length: eight are replaced and TAIL stays. With
  // false, below, the file shrinks to the two bytes given.
  Files::Replace("UserRec.Bin", Bytes_Of("BBBBBBBB"), true);
  EXPECT_EQ(Read_File("userrec.bin"), "BBBBBBBBTAIL");
  Files::Replace("UserRec.Bin", Bytes_Of("CC"), false);
  EXPECT_EQ(Read_File("userrec.bin"), "CC");
  // The file keeps its spelling on disk, and no work file is left beside it.
  EXPECT_EQ(Names_In("."), std::set<std::string>{"userrec.bin"});
  Files::Replace("NEW.BIN", Bytes_Of("n"), true);  // a file that was not there
  EXPECT_EQ(Read_File("NEW.BIN"), "n");
}

TEST(Files_Replace, FailedWriteLeavesTheOldFileWhole) {
  Test_Support::Scratch_Dir Dir;
  const std::string Old(733, 'A');
  Write_File("UserRec.Bin", Old);
  {
    // The inner block lifts the limit again before the checks that follow. 733 bytes against a
    // limit of 100 make the write stop partway, when a file overwritten in place would already be
    // damaged.
    Size_Limit Limit(100);
    EXPECT_THROW(Files::Replace("UserRec.Bin", std::vector<std::uint8_t>(733, 'B'), true), Failure_Type);
  }
  EXPECT_EQ(Read_File("UserRec.Bin"), Old);
  EXPECT_EQ(Names_In("."), std::set<std::string>{"UserRec.Bin"});  // no work file left
  EXPECT_THROW(Files::Replace("NODIR\\UserRec.Bin", Bytes_Of("x"), false), Name_Error_Type);
}

// A replacement object used again, after a trade that left the old file as
// the next work file, or moved from, holds nothing of its last use: the
// second file is its own bytes, not followed by what the traded file held.
TEST(Files_Replace, AnObjectUsedAgainOrMovedFromHoldsNothingOfItsLastUse) {
  Test_Support::Scratch_Dir Dir;
  mkdir("FileUser", 0777);
  Write_File("FileUser/OLD.ZIP", std::string(56, 'o'));
  Files::Reader_Type In;
  ASSERT_TRUE(Files::Open_If_There(In, "FileUser\\OLD.ZIP", true));
  Files::Replacement_Type Out;
  Files::Create_Replacement(Out, "FileUser\\OLD.ZIP", Files::Durability_Type::DEFERRED);
  Files::Takes_Place_Of(Out, In, true);
  Files::Put(Out, std::string(51, 'n'));
  Files::Close(Out);  // traded: the old file of 56 bytes is the next work file
  EXPECT_EQ(Read_File("FileUser/OLD.ZIP"), std::string(51, 'n'));
  Files::Create_Replacement(Out, "FileUser\\NEW.ZIP", Files::Durability_Type::DEFERRED);
  Files::Put(Out, "fresh");
  Files::Close(Out);
  EXPECT_EQ(Read_File("FileUser/NEW.ZIP"), "fresh");

  Files::Replacement_Type First;
  Files::Create_Replacement(First, "FileUser\\MOVED.ZIP", Files::Durability_Type::AT_CLOSE);
  Files::Put(First, "moved");
  Files::Replacement_Type Second = std::move(First);
  EXPECT_THROW(Files::Put(First, "stale"), Failure_Type);
  Files::Close(First);  // closed: nothing to do
  Files::Close(Second);
  EXPECT_EQ(Read_File("FileUser/MOVED.ZIP"), "moved");
  Files::Drop_Traded();
  EXPECT_EQ(Names_In("FileUser"), (std::set<std::string>{"MOVED.ZIP", "NEW.ZIP", "OLD.ZIP"}));
}

TEST(Files_Records, TruncatedTrailingRecordIsNotARecord) {
  Test_Support::Scratch_Dir Dir;
  Write_File("fileArea.dat", "AAAABBBBCCCCdd");
  Files::Record_File_Type File;
  Files::Open_Records(File, "FileArea.Dat", 4);
  std::vector<std::string> Records;
  try {
    // Fourteen bytes are three records of 4 and two left over. End_Of_File stays false for those
    // two, so the loop ends by the exception from the fourth Read_Record, not by its condition.
    while (!Files::End_Of_File(File)) {
      std::vector<std::uint8_t> Record = Files::Read_Record(File);
      Records.emplace_back(Record.begin(), Record.end());
    }
    ADD_FAILURE() << "the 2 trailing bytes were read as a record";
  } catch (const End_Error_Type&) {
  }
  EXPECT_EQ(Records, (std::vector<std::string>{"AAAA", "BBBB", "CCCC"}));
  // The failed read has used up the leftover bytes, so a caller that catches the exception finds
  // the end and does not loop.
  EXPECT_TRUE(Files::End_Of_File(File));
  Files::Close(File);
  EXPECT_THROW(Files::Open_Records(File, "None.Dat", 4), Name_Error_Type);
}

TEST(Files_Records, ManyRecordsAcrossBlocks) {
  Test_Support::Scratch_Dir Dir;
  std::string Bytes;
  // The file has 119000 bytes, and 119 does not divide 65536: 550 records take 65450 bytes, so the
  // next one lies across the border of a 64 KiB block.
  for (int Record = 0; Record < 1000; ++Record) Bytes += std::string(119, static_cast<char>('a' + Record % 26));
  Write_File("AREAS.DAT", Bytes);
  Files::Record_File_Type File;
  Files::Open_Records(File, "AREAS.DAT", 119);
  int Count = 0;
  while (!Files::End_Of_File(File)) {
    std::vector<std::uint8_t> Record = Files::Read_Record(File);
    // The letter follows from Count, so a skipped or repeated record shows at once.
    ASSERT_EQ(Record, std::vector<std::uint8_t>(119, static_cast<std::uint8_t>('a' + Count % 26)));
    ++Count;
  }
  EXPECT_EQ(Count, 1000);
  Files::Close(File);
}

TEST(Files_Errors, ErrnoMapping) {
  // Several errno values share one result, and those without a DOS counterpart, such as EINVAL and
  // ELOOP, become UNKNOWN_ERROR. Zero has to be OK, not an error.
  const struct {
    int Errno_Value;
    DOS_Error_Type Literal;
  } Cases[] = {
      {0, DOS_Error_Type::OK},
      {ENOENT, DOS_Error_Type::FILE_NOT_FOUND},
      {ENOTDIR, DOS_Error_Type::PATH_NOT_FOUND},
      {EACCES, DOS_Error_Type::ACCESS_DENIED},
      {EPERM, DOS_Error_Type::ACCESS_DENIED},
      {EEXIST, DOS_Error_Type::FILE_ALREADY_EXISTS},
      {EXDEV, DOS_Error_Type::NOT_SAME_DEVICE},
      {EROFS, DOS_Error_Type::DISK_WRITE_PROTECTED},
      {EMFILE, DOS_Error_Type::NO_HANDLE_AVAILABLE},
      {ENFILE, DOS_Error_Type::NO_HANDLE_AVAILABLE},
      {EIO, DOS_Error_Type::GENERAL_FAILURE},
      {ENOSPC, DOS_Error_Type::WRITE_ERROR},
      {EFBIG, DOS_Error_Type::WRITE_ERROR},
      {EINVAL, DOS_Error_Type::UNKNOWN_ERROR},
      {ELOOP, DOS_Error_Type::UNKNOWN_ERROR},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Dos_Error::From_Errno(Case.Errno_Value), Case.Literal) << Case.Errno_Value;
}

TEST(Files_Errors, DeleteAndRenameByDosRules) {
  Test_Support::Scratch_Dir Dir;
  EXPECT_EQ(Delete("NONE.TXT"), DOS_Error_Type::FILE_NOT_FOUND);
  EXPECT_EQ(Delete("NODIR\\NONE.TXT"), DOS_Error_Type::PATH_NOT_FOUND);
  mkdir("SUB", 0777);
  EXPECT_EQ(Delete("SUB"), DOS_Error_Type::ACCESS_DENIED);
  Write_File("old.txt", "old");
  Write_File("new.txt", "new");
  EXPECT_EQ(DiskZND::Rename("OLD.TXT", "NEW.TXT"), DOS_Error_Type::ACCESS_DENIED);
  EXPECT_EQ(Read_File("new.txt"), "new");
  EXPECT_EQ(DiskZND::Rename("GONE.TXT", "OTHER.TXT"), DOS_Error_Type::FILE_NOT_FOUND);
  EXPECT_EQ(DiskZND::Rename("OLD.TXT", "SUB\\MOVED.TXT"), DOS_Error_Type::OK);
  EXPECT_EQ(Read_File("SUB/MOVED.TXT"), "old");
  EXPECT_FALSE(File_Exists("old.txt"));
}

}  // namespace
