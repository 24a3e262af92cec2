// Record, walk and creation locks, and the work files that crashed processes leave.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/Records.h"
#include "door/Scan.h"
#include "platform/Directory.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Locks.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Platform_Peek.h"

using Test_Support::File_Exists;
using Test_Support::Read_File;
using Test_Support::Record_Dir;
using Test_Support::Scratch_Dir;
using Test_Support::Write_File;

namespace {

const std::string Lock_File = "FileUser/.Vantorix.Lck";

// Names in Directory that begin with a dot, the directory's lock file left out:
// it is made once and stays.
std::vector<std::string> Dot_Names(const std::string& Directory) {
  std::vector<std::string> Names;
  for (const auto& Item : std::filesystem::directory_iterator(Directory)) {
    const std::string Leaf = Item.path().filename().string();
    if (Leaf[0] == '.' && Leaf != ".Vantorix.Lck") Names.push_back(Leaf);
  }
  return Names;
}

// Whether another open file description could lock byte Position of Path now.
bool Lockable(const std::string& Path, off_t Position) {
  int Fd = open(Path.c_str(), O_RDWR);
  if (Fd < 0) return true;
  struct flock Range {};
  Range.l_type = F_WRLCK;
  Range.l_whence = SEEK_SET;
  Range.l_start = Position;
  Range.l_len = 1;
  const bool Free = fcntl(Fd, F_OFD_GETLK, &Range) == 0 && Range.l_type == F_UNLCK;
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

// A child that runs Hold, tells the parent, and then runs each of Steps when
// the parent says Next, until the parent lets it go (or kills it).
struct Holder_Type {
  pid_t Child = -1;
  int Told[2] = {-1, -1}, Go[2] = {-1, -1};
  explicit Holder_Type(const std::function<void()>& Hold, const std::vector<std::function<void()>>& Steps = {}) {
    if (pipe(Told) != 0 || pipe(Go) != 0) throw std::runtime_error("pipe failed");
    Child = fork();
    if (Child == 0) {
      close(Told[0]);
      close(Go[1]);  // a parent gone without a word ends the child too
      Hold();
      char Byte = 'H';
      for (std::size_t Step = 0;; ++Step) {
        if (write(Told[1], &Byte, 1) != 1) _exit(3);
        if (read(Go[0], &Byte, 1) != 1) _exit(4);
        if (Byte == 'G') _exit(0);
        if (Step >= Steps.size()) _exit(5);
        Steps[Step]();
      }
    }
    close(Told[1]);
    close(Go[0]);
    char Byte = 0;
    if (read(Told[0], &Byte, 1) != 1) throw std::runtime_error("the holder did not start");
  }
  ~Holder_Type() {
    close(Told[0]);
    close(Go[1]);
  }
  // Runs the next step; false when the child did not finish it.
  bool Next() {
    char Byte = 'N';
    return write(Go[1], &Byte, 1) == 1 && read(Told[0], &Byte, 1) == 1;
  }
  int Let_Go() {
    char Byte = 'G';
    if (write(Go[1], &Byte, 1) != 1) return -1;
    return Wait_Exit(Child);
  }
};

// Takes the exclusive lock of byte Position of Path on a description of its
// own, as another node would; the descriptor, which holds it until closed.
int Hold_Byte(const std::string& Path, off_t Position) {
  const int Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  struct flock Range {};
  Range.l_type = F_WRLCK;
  Range.l_whence = SEEK_SET;
  Range.l_start = Position;
  Range.l_len = 1;
  if (Fd < 0 || fcntl(Fd, F_OFD_SETLK, &Range) != 0) throw std::runtime_error("cannot lock " + Path);
  return Fd;
}

// Waits until Done holds; false after ten seconds.
bool Eventually(const std::function<bool()>& Done) {
  for (int Round = 0; Round < 10000; ++Round) {
    if (Done()) return true;
    usleep(1000);
  }
  return false;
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
        if (!Test_Support::Held(Lock)) _exit(2);
        const int Count = std::stoi(Read_File("FileUser/COUNT.DAT"));
        Files::Replace_Text(Name, std::to_string(Count + 1) + "\r\n", Files::Durability_Type::DEFERRED);
      }
      _exit(0);
    }
    Children.push_back(Child);
  }
  Start.Open();
  for (pid_t Child : Children) EXPECT_EQ(Wait_Exit(Child), 0);
  EXPECT_EQ(Read_File("FileUser/COUNT.DAT"), std::to_string(Processes * Rounds) + "\r\n");
  EXPECT_TRUE(Dot_Names("FileUser").empty()) << "a work file stayed";
  EXPECT_TRUE(Dot_Names(".").empty()) << "a work file stayed";
}

// Eight processes append their lines to a record that does not exist yet,
// half of them spelling its name in lower case: the first creations meet, and
// must still make one record, in one spelling, with every line. With the
// creation lock taken for each line, as a scan's run takes it, a process finds
// the record from its own index of the directory, read anew with each lock.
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
          if (!Test_Support::Held(Creations)) _exit(3);
        }
        Locks::Lock_Type Lock;
        Locks::Lock_Record(Lock, Name);
        if (!Test_Support::Held(Lock)) _exit(2);
        std::string Old;
        try {
          Files::Reader_Type File;
          Files::Open(File, Name);
          while (!Files::End_Of_File(File)) Old += Files::Get_Line(File) + "\r\n";
        } catch (const Name_Error_Type&) {
        }
        Files::Replace_Text(Name, Old + std::to_string(P) + " " + std::to_string(Round) + "\r\n",
                            Files::Durability_Type::DEFERRED);
      }
      _exit(0);
    }
    Children.push_back(Child);
  }
  Start.Open();
  for (pid_t Child : Children) EXPECT_EQ(Wait_Exit(Child), 0);
  std::vector<std::string> Records;
  for (const auto& Item : std::filesystem::directory_iterator("FileUser"))
    if (Item.path().filename() != ".Vantorix.Lck") Records.push_back(Item.path().filename().string());
  ASSERT_EQ(Records.size(), 1u) << "a record in each spelling, or a work file left";
  const std::string Content = Read_File("FileUser/" + Records[0]);
  EXPECT_EQ(std::count(Content.begin(), Content.end(), '\n'), Processes * Rounds);
}

TEST(Record_Lock, CreationsInTwoSpellingsMakeOneRecordWithEveryLine) {
  Expect_Creations_In_Two_Spellings_Make_One_Record(false);
}

TEST(Creation_Lock, CreationsInTwoSpellingsMakeOneRecordWithEveryLine) {
  Expect_Creations_In_Two_Spellings_Make_One_Record(true);
}

// The index that names resolve from is kept current by this process's own
// changes, and so takes in, unseen, what another run changed just before. A
// record that run created in another spelling must still be found once the
// creation lock is ours.
TEST(Creation_Lock, IndexReadBeforeTheLockIsReadAgain) {
  Record_Dir Dir;
  Write_File("FileUser/OLD.ZIP", "old\r\n");
  ASSERT_EQ(Test_Support::Host_Path("FileUser\\new.dat"), "FileUser/new.dat");  // index read
  Write_File("FileUser/NEW.DAT", "theirs\r\n");                          // another run
  Files::Replace_Text("FileUser\\OLD.ZIP", "ours\r\n", Files::Durability_Type::DEFERRED);  // our own change
  Locks::Lock_Type Creations;
  Locks::Lock_Creations(Creations, "FileUser\\");
  ASSERT_TRUE(Test_Support::Held(Creations));
  EXPECT_FALSE(Lockable(Lock_File, 1));
  EXPECT_EQ(Test_Support::Host_Path("FileUser\\new.dat"), "FileUser/NEW.DAT");
  Locks::Release(Creations);
  EXPECT_TRUE(Lockable(Lock_File, 1));
}

// A record's lock is a byte of the directory's one lock file, the same for
// every spelling of its name, whether the record exists or not; the walk lock
// is another, so that a purge holds both. Nothing is made per record.
TEST(Record_Lock, IsOneByteOfTheLockFileForEverySpellingAndGoesWithItsRelease) {
  Record_Dir Dir;
  Write_File("FileUser/OLD.ZIP", "a record\r\n");
  const off_t Old = Locks::Record_Position("OLD.ZIP");
  const off_t New = Locks::Record_Position("NEW.ZIP");
  EXPECT_EQ(Locks::Record_Position("old.zip"), Old);
  EXPECT_NE(Old, New);
  Locks::Lock_Type Walk, Existing, Missing;
  Locks::Lock_Walk(Walk, "FileUser\\");
  Locks::Lock_Record(Existing, "fileuser\\old.zip");
  Locks::Lock_Record(Missing, "fileuser\\new.zip");
  ASSERT_TRUE(Test_Support::Held(Walk));
  ASSERT_TRUE(Test_Support::Held(Existing));
  ASSERT_TRUE(Test_Support::Held(Missing));
  EXPECT_FALSE(Lockable(Lock_File, Old));
  EXPECT_FALSE(Lockable(Lock_File, New));
  EXPECT_FALSE(Lockable(Lock_File, 0));
  EXPECT_TRUE(Lockable("FileUser/OLD.ZIP", 0)) << "the record itself is not locked";
  Locks::Release(Existing);
  Locks::Release(Missing);
  EXPECT_TRUE(Lockable(Lock_File, Old));
  EXPECT_TRUE(Lockable(Lock_File, New));
  EXPECT_FALSE(Lockable(Lock_File, 0));
  Locks::Release(Walk);
  EXPECT_TRUE(Lockable(Lock_File, 0));
  EXPECT_TRUE(Dot_Names("FileUser").empty());
}

// A holder killed in the middle of a rewrite takes its lock with it.
TEST(Record_Lock, HolderKilledByTheKernelLetsGo) {
  Record_Dir Dir;
  Holder_Type Holder([] {
    static Locks::Lock_Type Lock;
    Locks::Lock_Record(Lock, "FileUser\\FOO.ZIP");
  });
  EXPECT_FALSE(Lockable(Lock_File, Locks::Record_Position("FOO.ZIP")));
  kill(Holder.Child, SIGKILL);
  EXPECT_EQ(Wait_Exit(Holder.Child), 128 + SIGKILL);
  Locks::Lock_Type Lock;
  Locks::Lock_Record(Lock, "FileUser\\FOO.ZIP");
  EXPECT_TRUE(Test_Support::Held(Lock));
}

// Nodes under different accounts share a group-writable FileUser\: the lock
// file every one of them must open for writing gets the directory's write
// permissions, whatever the umask of the node that made it.
TEST(Record_Lock, LockFileIsWritableByWhoeverMayWriteTheDirectory) {
  Record_Dir Dir;
  ASSERT_EQ(chmod("FileUser", 02775), 0);
  const mode_t Old_Mask = umask(077);
  Locks::Lock_Type Lock;
  Locks::Lock_Record(Lock, "FileUser\\FOO.ZIP");
  umask(Old_Mask);
  struct stat Info {};
  ASSERT_EQ(stat(Lock_File.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0664u);
}

// The directory opened to a group after the lock file was made (the first
// maintenance run, then chmod 2775): the file's owner puts its permission
// bits right at its next open, as a new process; a file of another owner
// keeps its bits (the door changes no file that is not its own).
TEST(Record_Lock, LockFileMadeBeforeTheDirectoryWasOpenedToAGroupFollowsIt) {
  for (const bool Owned : {true, false}) {
    SCOPED_TRACE(Owned ? "the lock file is ours" : "the lock file is another account's");
    Record_Dir Dir;
    ASSERT_EQ(chmod("FileUser", 0755), 0);
    {
      Locks::Lock_Type Lock;
      Locks::Lock_Record(Lock, "FileUser\\FOO.ZIP");
    }
    struct stat Info {};
    ASSERT_EQ(stat(Lock_File.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0644u);
    if (!Owned) {
      ASSERT_EQ(chown(Lock_File.c_str(), 64101, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(chmod("FileUser", 02775), 0);
    Directory::Forget_All();  // the next run
    Locks::Lock_Type Lock;
    Locks::Lock_Record(Lock, "FileUser\\FOO.ZIP");
    ASSERT_EQ(stat(Lock_File.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, Owned ? 0664u : 0644u);
  }
}

// A SysOp clears the lock file away while a node, holding a record's lock,
// rewrites the record (a long one) for a vote, and another node votes on the
// same record meanwhile under the lock file made anew. The first must take its
// lock again on that file and read the record anew: both votes are in it.
TEST(Record_Lock, LockFileRemovedDuringAVoteLosesNoOtherVote) {
  Record_Dir Dir;
  const std::string Carried(300000, 'c');
  const std::string John = "JOHN SMITH" + std::string(15, ' ') + " D", Jane = "JANE DOE" + std::string(17, ' ') + " D";
  Write_File("FileUser/FOO.ZIP", John + " " + Carried + "\r\n" + Jane + "\r\n");
  Write_File(Lock_File, "");
  Barrier_Type Start;
  const pid_t First = fork();
  ASSERT_GE(First, 0);
  if (First == 0) {
    Start.Wait_At();
    try {
      Vantorix::Set_Vote("FileUser\\FOO.ZIP", "JOHN SMITH", 'Y');
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  // Its first work file there waits, its record's lock held, for its liveness
  // lock, which the test holds meanwhile.
  const int Liveness = Hold_Byte(Lock_File, Locks::Process_Position(First));
  Start.Open();
  ASSERT_TRUE(Eventually([] { return !Lockable(Lock_File, Locks::Record_Position("FOO.ZIP")); }));
  ASSERT_EQ(unlink(Lock_File.c_str()), 0);  // the SysOp
  const pid_t Second = fork();
  ASSERT_GE(Second, 0);
  if (Second == 0) {
    close(Liveness);
    try {
      Vantorix::Set_Vote("FileUser\\FOO.ZIP", "JANE DOE", 'N');
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  EXPECT_EQ(Wait_Exit(Second), 0);
  close(Liveness);
  EXPECT_EQ(Wait_Exit(First), 0);
  const std::string Record = Read_File("FileUser/FOO.ZIP");
  EXPECT_TRUE(Record == John + "Y" + Carried + "\r\n" + Jane + "N\r\n")
      << Record.size() << " bytes, ending " << Record.substr(Record.size() - std::min<std::size_t>(Record.size(), 40));
  EXPECT_TRUE(Dot_Names("FileUser").empty()) << "a work file stayed";
}

// The same with the scan: it holds the lock of a long record to merge an
// event into it when the lock file is cleared away, and a caller votes on the
// record under the new one. The scan reads the record again under the new
// lock file: the event and the vote are both in it.
TEST(Record_Lock, LockFileRemovedDuringAScanLosesNeitherEventNorVote) {
  Record_Dir Dir;
  const std::string Carried(300000, 'c');
  const std::string John = "JOHN SMITH" + std::string(15, ' ') + " D", Jane = "JANE DOE" + std::string(17, ' ') + " D";
  Write_File("FileUser/FOO.ZIP", John + " " + Carried + "\r\n" + Jane + "\r\n");
  Write_File("Activity.Log", "10:00 PETE BROWN [1] 05/06/94\r\n      * File [FOO.ZIP] downloaded\r\n");
  Write_File(Lock_File, "");
  Barrier_Type Start;
  const pid_t Scan = fork();
  ASSERT_GE(Scan, 0);
  if (Scan == 0) {
    Start.Wait_At();
    Test_Support::Console_Capture Quiet;
    try {
      _exit(Vantorix::Update_Activity() ? 0 : 3);
    } catch (...) {
      _exit(2);
    }
  }
  const int Liveness = Hold_Byte(Lock_File, Locks::Process_Position(Scan));
  Start.Open();
  ASSERT_TRUE(Eventually([] { return !Lockable(Lock_File, Locks::Record_Position("FOO.ZIP")); }));
  ASSERT_EQ(unlink(Lock_File.c_str()), 0);  // the SysOp
  const pid_t Vote = fork();
  ASSERT_GE(Vote, 0);
  if (Vote == 0) {
    close(Liveness);
    try {
      Vantorix::Set_Vote("FileUser\\FOO.ZIP", "JANE DOE", 'N');
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  EXPECT_EQ(Wait_Exit(Vote), 0);
  close(Liveness);
  EXPECT_EQ(Wait_Exit(Scan), 0);
  const std::string Record = Read_File("FileUser/FOO.ZIP");
  const std::string Pete = "PETE BROWN" + std::string(15, ' ') + " D \r\n";
  EXPECT_TRUE(Record == John + " " + Carried + "\r\n" + Jane + "N\r\n" + Pete)
      << Record.size() << " bytes, ending " << Record.substr(Record.size() - std::min<std::size_t>(Record.size(), 80));
  EXPECT_TRUE(Dot_Names("FileUser").empty()) << "a work file stayed";
}

// A record whose lock cannot be taken is never rewritten unlocked: its
// update fails as a write failure would, and the record stays as it was.
TEST(Record_Lock, RecordThatCannotBeLockedIsNotRewritten) {
  Record_Dir Dir;
  const std::string Record = std::string("JOHN SMITH") + std::string(16, ' ') + "D \r\n";
  Write_File("FileUser/FOO.ZIP", Record);
  std::filesystem::create_directory(Lock_File);  // no lock file can be opened there
  Test_Support::Console_Capture Capture;
  EXPECT_THROW(Vantorix::Set_Vote("FileUser\\FOO.ZIP", "JOHN SMITH", 'Y'), Failure_Type);
  EXPECT_THROW(Vantorix::Update_FileUser("FOO.ZIP", std::string(25, 'A') + " D "), Failure_Type);
  EXPECT_EQ(Read_File("FileUser/FOO.ZIP"), Record);
  EXPECT_TRUE(Dot_Names("FileUser").empty()) << "a work file stayed";
}

// Without FileUser\ a record cannot be locked: the name error that its update
// would meet anyway. The walk and the creation go on unlocked, and nothing
// is made.
TEST(Record_Lock, NoRecordDirectoryIsANameErrorAndMakesNothing) {
  Scratch_Dir Dir;
  Locks::Lock_Type Record, Walk, Creations;
  EXPECT_THROW(Locks::Lock_Record(Record, "FileUser\\FOO.ZIP"), Name_Error_Type);
  Locks::Lock_Walk(Walk, "FileUser\\");
  Locks::Lock_Creations(Creations, "FileUser\\");
  EXPECT_FALSE(Test_Support::Held(Record));
  EXPECT_FALSE(Test_Support::Held(Walk));
  EXPECT_FALSE(Test_Support::Held(Creations));
  EXPECT_FALSE(File_Exists("FileUser"));
}

// A work file is removed only when no live process of its pid writes in that
// directory: the leftover of a killed process goes, one that a live process is
// writing stays, and a leftover under this process's own pid (the pid was
// reused) is taken over.
TEST(Work_File, LeftoversOfDeadWritersGoTheLiveOnesStay) {
  Record_Dir Dir;
  const std::string Own = "FileUser/.Vantorix-" + std::to_string(getpid()) + "-1.Wrk";
  Write_File("FileUser/.Vantorix-999999-3.Wrk", "left by a killed run");
  Write_File("FileUser/.Vantorix-999998.Wrk", "left by a killed run of an older door");
  Write_File(Own, "left by a killed run whose pid this one reused");
  Write_File("FileUser/.Vantorix-notapid.Wrk", "not a work file name");

  // A live writer: a child that holds a replacement open until told to go.
  Holder_Type Holder([] {
    static Files::Replacement_Type Open;
    Files::Create_Replacement(Open, "FileUser\\BAR.ZIP", Files::Durability_Type::DEFERRED);
  });
  std::string Live;
  for (const std::string& Name : Dot_Names("FileUser"))
    if (Name.rfind(".Vantorix-" + std::to_string(Holder.Child) + "-", 0) == 0) Live = "FileUser/" + Name;
  ASSERT_FALSE(Live.empty());

  Files::Replace_Text("FileUser\\FOO.ZIP", "new\r\n", Files::Durability_Type::AT_CLOSE);
  EXPECT_EQ(Read_File("FileUser/FOO.ZIP"), "new\r\n");
  EXPECT_FALSE(File_Exists("FileUser/.Vantorix-999999-3.Wrk"));
  EXPECT_FALSE(File_Exists("FileUser/.Vantorix-999998.Wrk"));
  EXPECT_FALSE(File_Exists(Own));
  EXPECT_TRUE(File_Exists(Live)) << "a live writer's work file was removed";
  EXPECT_TRUE(File_Exists("FileUser/.Vantorix-notapid.Wrk"));

  EXPECT_EQ(Holder.Let_Go(), 0);
  EXPECT_FALSE(File_Exists("FileUser/BAR.ZIP")) << "an abandoned replacement made its target";
  // The next process to write there finds the writer gone.
  Directory::Forget_All();
  Files::Replace_Text("FileUser\\FOO.ZIP", "newer\r\n", Files::Durability_Type::AT_CLOSE);
  EXPECT_FALSE(File_Exists(Live));
}

// The lock file replaced while a writer has a work file open: the writer,
// at its next lock there, holds its liveness lock again on the new file, so
// that a sweeper new to the directory finds it alive; and a sweeper that had
// opened the old file, on which the writer's liveness is free now, tries the
// one in place before it takes the writer for dead.
TEST(Work_File, SweepAfterTheLockFileWasReplacedKeepsALiveWritersWorkFile) {
  const auto Sweep = [] {
    Files::Replace_Text("FileUser\\FOO.ZIP", "new\r\n", Files::Durability_Type::AT_CLOSE);
  };
  for (const bool Sweeper_Had_Old_File : {false, true}) {
    SCOPED_TRACE(Sweeper_Had_Old_File ? "the sweeper had the old lock file open" : "a new sweeper");
    Record_Dir Dir;
    Holder_Type Writer(
        [] {
          static Files::Replacement_Type Open;
          Files::Create_Replacement(Open, "FileUser\\BAR.ZIP", Files::Durability_Type::DEFERRED);
        },
        {[] {
          static Locks::Lock_Type Lock;
          Locks::Lock_Record(Lock, "FileUser\\BAZ.ZIP");
        }});
    std::unique_ptr<Holder_Type> Sweeper;
    if (Sweeper_Had_Old_File)
      Sweeper = std::make_unique<Holder_Type>(
          [] {
            Locks::Lock_Type Lock;
            Locks::Lock_Record(Lock, "FileUser\\FOO.ZIP");
          },
          std::vector<std::function<void()>>{Sweep});
    const std::vector<std::string> Work = Dot_Names("FileUser");
    ASSERT_EQ(Work.size(), 1u);
    ASSERT_EQ(unlink(Lock_File.c_str()), 0);  // the SysOp
    ASSERT_TRUE(Writer.Next());
    if (Sweeper)
      ASSERT_TRUE(Sweeper->Next());
    else
      Sweeper = std::make_unique<Holder_Type>(Sweep);
    EXPECT_EQ(Read_File("FileUser/FOO.ZIP"), "new\r\n");
    EXPECT_TRUE(File_Exists("FileUser/" + Work[0])) << "a live writer's work file was removed";
    EXPECT_EQ(Sweeper->Let_Go(), 0);
    EXPECT_EQ(Writer.Let_Go(), 0);
  }
}

// A leftover of a killed run with the same pid must not make a later save
// of that pid fail.
TEST(Work_File, AccountSaveTakesOverALeftoverOfItsOwnPid) {
  Scratch_Dir Dir;
  Write_File("UserRec.Bin", std::string(733, 'o') + "tail");
  Write_File(".Vantorix-" + std::to_string(getpid()) + "-1.Wrk", "left by a killed save");
  const std::vector<std::uint8_t> Record(733, 'n');
  Files::Replace("UserRec.Bin", Record, true);
  EXPECT_EQ(Read_File("UserRec.Bin"), std::string(733, 'n') + "tail");
  EXPECT_TRUE(Dot_Names(".").empty());
}
