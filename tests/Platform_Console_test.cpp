// The DOS console on a pipe (Console_Capture) and on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"

namespace {

// One whole input, the results of successive Read_Line calls on it, and the echo of all those
// calls together.
struct Editing_Case {
  const char* Name;
  std::string Typed;
  // One more than the characters a line keeps: 13 keeps twelve, 1 keeps none.
  int Capacity;
  std::vector<std::string> Lines;
  std::string Echo;
};

// Bytes beyond the capacity are dropped without echo, so a backspace erases the last one kept: at
// capacity 4, "12345" keeps 123, the backspace removes the 3 and X makes 12X. An erase is echoed
// as backspace, blank, backspace. An LF or NUL right after a CR belongs to that line end. The
// input with a NUL is built with its length, as a plain literal would end there.
const Editing_Case Editing_Cases[] = {
    {"PlainLine", "abc\r", 13, {"abc"}, "abc\r"},
    {"ThirteenAcceptsTwelve", "123456789012345\r", 13, {"123456789012"}, "123456789012\r"},
    {"OneAcceptsNone", "xyz\r", 1, {""}, "\r"},
    {"BackspaceRemovesLast", "abc\b\bX\r", 13, {"aX"}, "abc\b \b\b \bX\r"},
    {"DeleteOnEmptyLineEchoesNothing", "\x7f\x7f" "a\r", 13, {"a"}, "a\r"},
    {"BackspaceAfterDroppedBytes", "12345\bX\r", 4, {"12X"}, "123\b \bX\r"},
    {"EscapeSequencesSwallowed", "a\x1b[Ab\x1bOCc\x1b[1;5Dd\r", 13, {"abcd"}, "abcd\r"},
    {"LoneEscapeKeepsNextByte", "\x1bx\r", 13, {"x"}, "x\r"},
    {"ControlBytesIgnored", "a\x01\tb\r", 13, {"ab"}, "ab\r"},
    {"HighBytesStored", "\xe9\xff\r", 13, {"\xe9\xff"}, "\xe9\xff\r"},
    {"LineFeedEndsAndEchoesCR", "ab\n", 13, {"ab"}, "ab\r"},
    {"CRLFEndsOneLine", "ab\r\ncd\r", 13, {"ab", "cd"}, "ab\rcd\r"},
    {"CRNULEndsOneLine", std::string("ab\r\0cd\r", 7), 13, {"ab", "cd"}, "ab\rcd\r"},
    {"LFAfterLFIsAnEmptyLine", "ab\n\ncd\r", 13, {"ab", "", "cd"}, "ab\r\rcd\r"},
    {"CRAfterCRIsAnEmptyLine", "ab\r\rcd\r", 13, {"ab", "", "cd"}, "ab\r\rcd\r"},
};

TEST(Console_Pipe, LineEditingRules) {
  for (const Editing_Case& Case : Editing_Cases) {
    SCOPED_TRACE(Case.Name);
    Test_Support::Console_Capture Cap(Case.Typed);
    for (const std::string& Line : Case.Lines) EXPECT_EQ(Console::Read_Line(Case.Capacity), Line);
    // Each input closes with a line end, so the last read returns before it meets the end of the
    // input.
    EXPECT_FALSE(Console::Caller_Gone());
    EXPECT_EQ(Cap.Output(), Case.Echo);
  }
}

// Text typed before the input ended is still returned, though no line end followed it. The output
// stays "ab" because the later prompts echo nothing, not even a CR.
TEST(Console_Pipe, EndOfInputMeansCallerGoneAndNeverBlocks) {
  Test_Support::Console_Capture Cap("ab");
  EXPECT_EQ(Console::Read_Line(13), "ab");
  EXPECT_TRUE(Console::Caller_Gone());
  // Once gone, every further prompt returns at once with nothing.
  for (int Prompt = 0; Prompt < 3; ++Prompt) EXPECT_EQ(Console::Read_Line(13), "");
  EXPECT_EQ(Cap.Output(), "ab");
}

TEST(Console_Pipe, KeyWaitingNeverTrueOnRedirectedInput) {
  Test_Support::Console_Capture Cap("x\r");
  ASSERT_FALSE(isatty(0));
  // A byte is there to read, yet the answer is false because fd 0 is no terminal; the next read
  // shows that the byte was not taken.
  EXPECT_FALSE(Console::Key_Waiting());
  EXPECT_EQ(Console::Read_Line(13), "x");
}

// A path that held its text back in a buffer of its own would break this order. Std_Put_Line ends
// its line with CR LF, while Write sends the bytes as given.
TEST(Console_Pipe, BothOutputPathsKeepCallOrder) {
  Test_Support::Console_Capture Cap;
  Console::Write("a");
  Console::Std_Put_Line("b");
  Console::Write("c\n\r");
  Console::Std_Put("d");
  EXPECT_EQ(Cap.Output(), "ab\r\nc\n\rd");
}

// fd 0 and fd 1 on the slave of a fresh pseudo-terminal; the test types on the master.
class Console_Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
    // Taken before Start makes the terminal raw, so that the restored mode has something to be
    // compared with.
    ASSERT_EQ(tcgetattr(Slave, &Cooked), 0);
    // Copies of the test program's own input and output, put back in TearDown.
    Saved_In = dup(0);
    Saved_Out = dup(1);
    dup2(Slave, 0);
    dup2(Slave, 1);
    Console::Reset();
    Console::Start();
  }
  void TearDown() override {
    // Restore runs while fd 0 is still the slave; after the dup2 calls it would meet the test
    // program's own input.
    Console::Restore();
    dup2(Saved_In, 0);
    dup2(Saved_Out, 1);
    close(Saved_In);
    close(Saved_Out);
    if (Master >= 0) close(Master);
    close(Slave);
    Console::Reset();
  }
  // A failed assertion returns from this helper only; the test that called it goes on.
  void Type(const std::string& Bytes) {
    ASSERT_EQ(write(Master, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
  }
  // Waits until fd 0 has a byte, without taking it (the pty delivers asynchronously).
  void Wait_For_Input() {
    pollfd Input{0, POLLIN, 0};
    ASSERT_EQ(poll(&Input, 1, 5000), 1);
  }
  // The next Size bytes the program wrote to the terminal.
  std::string Echoed(std::size_t Size) {
    std::string Bytes;
    char Block[256];
    pollfd Output{Master, POLLIN, 0};
    // A wait of five seconds without output ends the loop, so missing echo gives a short string
    // and a failed comparison, not a hang.
    while (Bytes.size() < Size && poll(&Output, 1, 5000) == 1) {
      ssize_t Count = read(Master, Block, std::min(sizeof Block, Size - Bytes.size()));
      if (Count <= 0) break;
      Bytes.append(Block, static_cast<std::size_t>(Count));
    }
    return Bytes;
  }

  // -1 once a test has closed it, which keeps TearDown from closing the descriptor twice.
  int Master = -1;
  int Slave = -1;
  int Saved_In = -1;
  int Saved_Out = -1;
  termios Cooked{};
};

TEST_F(Console_Terminal, RawModeWhileRunningAndRestored) {
  ASSERT_TRUE(isatty(0));
  termios Raw{};
  ASSERT_EQ(tcgetattr(Slave, &Raw), 0);
  // Without ICANON bytes arrive singly, without ISIG Ctrl-C is an ordinary byte, and without OPOST
  // and ICRNL line ends pass unchanged both ways. VMIN 1 with VTIME 0 makes a read wait for one
  // byte with no time limit.
  EXPECT_EQ(Raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(Raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(Raw.c_iflag & (ICRNL | IXON | INPCK | ISTRIP | BRKINT), 0u);
  EXPECT_EQ(Raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(Raw.c_cc[VMIN], 1);
  EXPECT_EQ(Raw.c_cc[VTIME], 0);
  Console::Restore();
  Console::Restore();  // a second restore must not undo anything made since
  termios After{};
  ASSERT_EQ(tcgetattr(Slave, &After), 0);
  EXPECT_TRUE(Test_Support::Same_Mode(Cooked, After));
}

TEST_F(Console_Terminal, TypedBytesEchoedExactly) {
  // In raw mode the terminal neither echoes nor maps CR, so this is our echo alone.
  Type("ab\x7f" "c\r");
  EXPECT_EQ(Console::Read_Line(13), "ac");
  const std::string Expected = "ab\b \bc\r";
  EXPECT_EQ(Echoed(Expected.size()), Expected);
}

TEST_F(Console_Terminal, KeyWaitingLeavesTheKeyForTheNextLine) {
  EXPECT_FALSE(Console::Key_Waiting());
  Type("y");
  Wait_For_Input();
  EXPECT_TRUE(Console::Key_Waiting());
  // Asked twice, since the first question must not use up the key; the y then begins the line
  // "yes".
  EXPECT_TRUE(Console::Key_Waiting());
  Type("es\r");
  EXPECT_EQ(Console::Read_Line(13), "yes");
}

// Read_Line returns at the CR without waiting for what may follow, so the LF arrives later and
// must not pass for a key. The same holds for a NUL after CR.
TEST_F(Console_Terminal, KeyWaitingIgnoresTheLineFeedOfCRLF) {
  Type("ab\r\n");
  EXPECT_EQ(Console::Read_Line(13), "ab");
  Wait_For_Input();  // the LF is there now
  EXPECT_FALSE(Console::Key_Waiting());
  Type(std::string("cd\r\0", 4));
  EXPECT_EQ(Console::Read_Line(13), "cd");
  Wait_For_Input();
  EXPECT_FALSE(Console::Key_Waiting());
  Type("e\r");
  EXPECT_EQ(Console::Read_Line(13), "e");
}

TEST_F(Console_Terminal, HangUpOfTheLineMeansCallerGone) {
  Type("ab");
  Wait_For_Input();
  close(Master);
  // The text returned after the hang-up is not compared; what counts is that the call ends and the
  // next one gives nothing.
  Master = -1;
  Console::Read_Line(13);
  EXPECT_TRUE(Console::Caller_Gone());
  EXPECT_EQ(Console::Read_Line(13), "");
}

TEST_F(Console_Terminal, SignalWhileBlockedInReadLineEndsIt) {
  for (int Signal_Number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(Signal_Number);
    // The first signal leaves the caller marked as gone, and a read would then return at once
    // instead of waiting for the second signal.
    Console::Reset();
    // Both identities are taken here, in the reading thread: the kernel's id to look up the system
    // call it is blocked in, the pthread handle to aim the signal at this thread.
    const pid_t Reader = static_cast<pid_t>(syscall(SYS_gettid));
    const pthread_t Reader_Thread = pthread_self();
    std::thread Sender([&] {
      // Wait until the reader sits in its wait for input, then interrupt it.
      for (int Tries = 0; Tries < 2'000'000 && Test_Support::Blocked_In(Reader) != SYS_ppoll; ++Tries) std::this_thread::yield();
      // Sent even when the tries run out, so Read_Line is not left waiting for ever.
      pthread_kill(Reader_Thread, Signal_Number);
    });
    EXPECT_EQ(Console::Read_Line(13), "");
    Sender.join();
    EXPECT_TRUE(Console::Caller_Gone());
  }
}

}  // namespace
