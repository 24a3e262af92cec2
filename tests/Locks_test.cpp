// Record and walk locks, and the work files that crashed processes leave.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Locks.h"
#include "platform/Work_Files.h"
#include "tests/support/Console_Capture.h"

using Test_Support::File_Exists;
using Test_Support::Read_File;
using Test_Support::Scratch_Dir;
using Test_Support::Write_File;

namespace {

struct Record_Dir {
  Scratch_Dir Dir;
  Record_Dir() { std::filesystem::create_directory("FileUser"); }
};

// Names in Directory that begin with a dot.
std::vector<std::string> Dot_Names(const std::string& Directory) {
  std::vector<std::string> Names;
  for (const auto& Item : std::filesystem::directory_iterator(Directory)) {
    const std::string Leaf = Item.path().filename().string();
    if (Leaf[0] == '.') Names.push_back(Leaf);
  }
  return Names;
}

// Whether another open file description could lock Path now.
bool Lockable(const std::string& Path) {
  int Fd = open(Path.c_str(), O_RDWR);
  if (Fd < 0) return true;
  struct flock Whole {};
  Whole.l_type = F_WRLCK;
  Whole.l_whence = SEEK_SET;
  const bool Free = fcntl(Fd, F_OFD_SETLK, &Whole) == 0;
  close(Fd);
  return Free;
}

// Children blocked in Wait_At until the parent calls Open: they start together.
struct Barrier_Type {
  int Fds[2] = {-1, -1};
  Barrier_Type() {
    if (pipe(Fds) != 0) throw std::runtime_error("pipe failed");
  }
  void Wait_At() {
    close(Fds[1]);
    char Byte;
    while (read(Fds[0], &Byte, 1) > 0) {
    }
  }
  void Open() {
    close(Fds[0]);
    close(Fds[1]);
  }
};

int Wait_Exit(pid_t Child) {
  int Status = 0;
  waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

}  // namespace

// Eight processes each add 1 to a counter record 150 times through a
// read-modify-write under the record's lock, spelling its name in two cases.
// A lock that did not exclude, or that two spellings did not share, loses
// increments.
TEST(Record_Lock, ReadModifyWritesOfEightProcessesInEitherCaseLoseNothing) {
  Record_Dir Dir;
  Write_File("FileUser/COUNT.DAT", "0\r\n");
  constexpr int Processes = 8, Rounds = 150;
  Barrier_Type Start;
  std::vector<pid_t> Children;
  for (int P = 0; P < Processes; ++P) {
    pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      Start.Wait_At();
      const std::string Name = P % 2 ? "FileUser\\count.dat" : "FileUser\\COUNT.DAT";
      for (int Round = 0; Round < Rounds; ++Round) {
        Locks::Lock_Type Lock;
        Locks::Lock_Record(Lock, Name);
        if (!Locks::Held(Lock)) _exit(2);
        const int Count = std::stoi(Read_File("FileUser/COUNT.DAT"));
        Work_Files::Replace_Text(Name, std::to_string(Count + 1) + "\r\n", false);
      }
      _exit(0);
    }
    Children.push_back(Child);
  }
  Start.Open();
  for (pid_t Child : Children) EXPECT_EQ(Wait_Exit(Child), 0);
  EXPECT_EQ(Read_File("FileUser/COUNT.DAT"), std::to_string(Processes * Rounds) + "\r\n");
  EXPECT_TRUE(Dot_Names("FileUser").empty()) << "a lock file stayed";
  EXPECT_TRUE(Dot_Names(".").empty()) << "a work file stayed";
}

// Eight processes append their lines to a record that does not exist yet,
// half of them spelling its name in lower case: the first creations meet, and
// must still make one record, in one spelling, with every line. With the
// creation lock taken for each line, as a scan's run takes it, a process finds
// the record from its own listing of the directory, read anew with each lock.
void Expect_Creations_In_Two_Spellings_Make_One_Record(bool With_Creation_Lock) {
  Record_Dir Dir;
  constexpr int Processes = 8, Rounds = 25;
  Barrier_Type Start;
  std::vector<pid_t> Children;
  for (int P = 0; P < Processes; ++P) {
    pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      Start.Wait_At();
      const std::string Name = P % 2 ? "FileUser\\new.dat" : "FileUser\\NEW.DAT";
      for (int Round = 0; Round < Rounds; ++Round) {
        Locks::Lock_Type Creations;
        if (With_Creation_Lock) {
          Locks::Lock_Creations(Creations, "FileUser\\");
          if (!Locks::Held(Creations)) _exit(3);
        }
        Locks::Lock_Type Lock;
        Locks::Lock_Record(Lock, Name);
        if (!Locks::Held(Lock)) _exit(2);
        const std::string Host = Files::Host_Path(Name);
        const std::string Old = File_Exists(Host) ? Read_File(Host) : "";
        Work_Files::Replace_Text(Name, Old + std::to_string(P) + " " + std::to_string(Round) + "\r\n", false);
      }
      _exit(0);
    }
    Children.push_back(Child);
  }
  Start.Open();
  for (pid_t Child : Children) EXPECT_EQ(Wait_Exit(Child), 0);
  std::vector<std::string> Records;
  for (const auto& Item : std::filesystem::directory_iterator("FileUser"))
    Records.push_back(Item.path().filename().string());
  ASSERT_EQ(Records.size(), 1u) << "a record in each spelling, or a lock file left";
  const std::string Content = Read_File("FileUser/" + Records[0]);
  EXPECT_EQ(std::count(Content.begin(), Content.end(), '\n'), Processes * Rounds);
}

TEST(Record_Lock, CreationsInTwoSpellingsMakeOneRecordWithEveryLine) {
  Expect_Creations_In_Two_Spellings_Make_One_Record(false);
}

TEST(Creation_Lock, CreationsInTwoSpellingsMakeOneRecordWithEveryLine) {
  Expect_Creations_In_Two_Spellings_Make_One_Record(true);
}

// The listing that names resolve from is kept current by this process's own
// changes, and so takes in, unseen, what another run changed just before. A
// record that run created in another spelling must still be found once the
// creation lock is ours.
TEST(Creation_Lock, ListingReadBeforeTheLockIsReadAgain) {
  Record_Dir Dir;
  Write_File("FileUser/OLD.ZIP", "old\r\n");
  ASSERT_EQ(Files::Host_Path("FileUser\\new.dat"), "FileUser/new.dat");  // listing read
  Write_File("FileUser/NEW.DAT", "theirs\r\n");                          // another run
  Work_Files::Replace_Text("FileUser\\OLD.ZIP", "ours\r\n", false);    // our own change
  Locks::Lock_Type Creations;
  Locks::Lock_Creations(Creations, "FileUser\\");
  ASSERT_TRUE(Locks::Held(Creations));
  EXPECT_FALSE(Lockable("FileUser/.Create.Lck"));
  {
    Locks::Lock_Type Lock;
    Locks::Lock_Record(Lock, "FileUser\\new.dat");
    ASSERT_TRUE(Locks::Held(Lock));
    EXPECT_EQ(Files::Host_Path("FileUser\\new.dat"), "FileUser/NEW.DAT");
    EXPECT_FALSE(File_Exists("FileUser/.Record-NEW.DAT.Lck")) << "locked as a record not yet made";
  }
  Locks::Release(Creations);
  EXPECT_TRUE(Dot_Names("FileUser").empty());
}

TEST(Record_Lock, IsOnTheRecordOrOnItsNameInUpperCaseAndGoneWithItsRelease) {
  Record_Dir Dir;
  Write_File("FileUser/OLD.ZIP", "a record\r\n");
  Locks::Lock_Type Walk, Existing, Missing;
  Locks::Lock_Walk(Walk, "FileUser\\");
  // A purge holds both: the walk lock must not shut out its own record lock.
  Locks::Lock_Record(Existing, "fileuser\\old.zip");
  Locks::Lock_Record(Missing, "fileuser\\new.zip");
  ASSERT_TRUE(Locks::Held(Walk));
  ASSERT_TRUE(Locks::Held(Existing));
  ASSERT_TRUE(Locks::Held(Missing));
  EXPECT_FALSE(Lockable("FileUser/OLD.ZIP"));
  EXPECT_FALSE(File_Exists("FileUser/.Record-OLD.ZIP.Lck")) << "an existing record is locked on itself";
  EXPECT_FALSE(Lockable("FileUser/.Record-NEW.ZIP.Lck"));
  EXPECT_FALSE(Lockable("FileUser/.Walk.Lck"));
  Locks::Release(Existing);
  Locks::Release(Missing);
  EXPECT_TRUE(Lockable("FileUser/OLD.ZIP"));
  EXPECT_FALSE(File_Exists("FileUser/.Record-NEW.ZIP.Lck"));
  EXPECT_FALSE(Lockable("FileUser/.Walk.Lck"));
  Locks::Release(Walk);
  EXPECT_TRUE(Dot_Names("FileUser").empty());
}

TEST(Record_Lock, LockFileLeftByACrashIsTakenAndRemoved) {
  Record_Dir Dir;
  Write_File("FileUser/.Record-FOO.ZIP.Lck", "");
  Write_File("FileUser/.Walk.Lck", "");
  {
    Locks::Lock_Type Record, Walk;
    Locks::Lock_Record(Record, "FileUser\\FOO.ZIP");
    Locks::Lock_Walk(Walk, "FileUser\\");
    EXPECT_TRUE(Locks::Held(Record));
    EXPECT_TRUE(Locks::Held(Walk));
  }
  EXPECT_TRUE(Dot_Names("FileUser").empty());
}

TEST(Record_Lock, NoRecordDirectoryMeansNoLockAndNoFailure) {
  Scratch_Dir Dir;
  Locks::Lock_Type Record, Walk;
  Locks::Lock_Record(Record, "FileUser\\FOO.ZIP");
  Locks::Lock_Walk(Walk, "FileUser\\");
  EXPECT_FALSE(Locks::Held(Record));
  EXPECT_FALSE(Locks::Held(Walk));
  Locks::Lock_Type Creations;
  Locks::Lock_Creations(Creations, "FileUser\\");
  EXPECT_FALSE(Locks::Held(Creations));
  EXPECT_FALSE(File_Exists("FileUser"));
}

// A work file is removed only when no live writer holds it: the leftover of a
// killed process goes, one that a live process is writing stays, and a
// leftover under this process's own pid (the pid was reused) is taken over.
TEST(Work_File, LeftoversOfDeadWritersGoTheLiveOnesStay) {
  Record_Dir Dir;
  const std::string Own = ".Vantorix-" + std::to_string(getpid()) + ".Wrk";
  Write_File(".Vantorix-999999999.Wrk", "left by a killed run");
  Write_File(Own, "left by a killed run whose pid this one reused");
  Write_File(".Vantorix-notapid.Wrk", "not a work file name");

  // A live writer: a child that holds its work file until told to go.
  int Hold[2], Go[2];
  ASSERT_EQ(pipe(Hold), 0);
  ASSERT_EQ(pipe(Go), 0);
  pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    Work_Files::Work_File_Type Work;
    if (Work_Files::Open_Work(Work, ".", 0644) != 0) _exit(2);
    char Byte = 'H';
    if (write(Hold[1], &Byte, 1) != 1) _exit(3);
    if (read(Go[0], &Byte, 1) != 1) _exit(4);
    Work_Files::Close_Work(Work, true);
    _exit(0);
  }
  char Byte = 0;
  ASSERT_EQ(read(Hold[0], &Byte, 1), 1);
  const std::string Live = ".Vantorix-" + std::to_string(Child) + ".Wrk";
  ASSERT_TRUE(File_Exists(Live));

  Work_Files::Replace_Text("FileUser\\FOO.ZIP", "new\r\n", true);
  EXPECT_EQ(Read_File("FileUser/FOO.ZIP"), "new\r\n");
  EXPECT_FALSE(File_Exists(".Vantorix-999999999.Wrk"));
  EXPECT_FALSE(File_Exists(Own));
  EXPECT_TRUE(File_Exists(Live)) << "a live writer's work file was removed";
  EXPECT_TRUE(File_Exists(".Vantorix-notapid.Wrk"));

  ASSERT_EQ(write(Go[1], &Byte, 1), 1);
  EXPECT_EQ(Wait_Exit(Child), 0);
  EXPECT_FALSE(File_Exists(Live));
}

// The account's replacement used to create its work file exclusively under
// the pid: a leftover of a killed run with the same pid made every later save
// of that pid fail.
TEST(Work_File, AccountSaveTakesOverALeftoverOfItsOwnPid) {
  Scratch_Dir Dir;
  Write_File("UserRec.Bin", std::string(733, 'o') + "tail");
  Write_File(".Vantorix-" + std::to_string(getpid()) + ".Wrk", "left by a killed save");
  const std::vector<std::uint8_t> Record(733, 'n');
  Files::Replace("UserRec.Bin", Record, true);
  EXPECT_EQ(Read_File("UserRec.Bin"), std::string(733, 'n') + "tail");
  EXPECT_TRUE(Dot_Names(".").empty());
}
