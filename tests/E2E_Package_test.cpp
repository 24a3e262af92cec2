// The release build as a user makes it on a fresh machine: configured without
// the tests (no GoogleTest) in a scratch directory by the Makefile's package and
// install targets. The Debian package holds the two programs, stripped, the
// manual page and the documents, and declares the libraries it needs; once
// extracted, its programs run. make install puts the same files under PREFIX
// in DESTDIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"

using Test_Support::Run_Piped;
using Test_Support::Run_Result_Type;
using Test_Support::Scratch_Dir;

namespace {

const std::string Source_Root = std::filesystem::path(__FILE__).parent_path().parent_path().string();

// A command found on PATH, run in Directory (which should be small: every file
// under it is read back after the run).
Run_Result_Type Run_Command(const std::string& Directory, const std::vector<std::string>& Command, double Timeout = 60) {
  return Run_Piped(Directory, "", "/usr/bin/env", Command, Timeout);
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Result.push_back(Line);
  return Result;
}

// The value of a field of dpkg-deb -I's control part (" Field: value").
std::string Control_Field(const std::string& Info, const std::string& Field) {
  for (const std::string& Line : Lines(Info))
    if (Line.starts_with(" " + Field + ": ")) return Line.substr(Field.size() + 3);
  return "";
}

void Expect_Stripped(const std::string& Work, const std::string& Program) {
  Run_Result_Type Sections = Run_Command(Work, {"readelf", "-S", "--wide", Program});
  ASSERT_EQ(Sections.Exit_Status, 0) << Sections.Errors;
  EXPECT_EQ(Sections.Output.find(".symtab"), std::string::npos) << Program << " is not stripped";
  EXPECT_EQ(Sections.Output.find(".debug_"), std::string::npos) << Program << " has debug information";
}

TEST(Package, ReleaseBuildPackagesAndInstallsTheTwoPrograms) {
  // A make that runs this test passes its own options down; they are not the user's.
  for (const char* Name : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"}) unsetenv(Name);
  Scratch_Dir Dir;
  const std::string Work = Dir.Path + "/work";
  const std::string Build = Dir.Path + "/build-release";
  std::filesystem::create_directory(Work);

  Run_Result_Type Made = Run_Command(Work, {"make", "--no-print-directory", "-C", Source_Root, "package",
                                    "RELEASE_BUILD=" + Build}, 900);
  ASSERT_TRUE(Made.Exited && Made.Exit_Status == 0) << Made.Output << Made.Errors;

  // Nothing of the tests was looked for or built.
  const std::string Cache = Test_Support::Read_File(Build + "/CMakeCache.txt");
  EXPECT_EQ(Cache.find("GTest_DIR"), std::string::npos);
  EXPECT_EQ(Cache.find("GTEST_"), std::string::npos);
  std::vector<std::string> Packages;
  for (const auto& Entry : std::filesystem::directory_iterator(Build)) {
    const std::string Name = Entry.path().filename().string();
    EXPECT_FALSE(Name.ends_with("_test") || Name.find("vx_test_support") != std::string::npos ||
                 Name.find("vx_no_delay") != std::string::npos || Name.find("fuzz") != std::string::npos)
        << Name;
    if (Name.ends_with(".deb")) Packages.push_back(Entry.path().string());
  }
  ASSERT_EQ(Packages.size(), 1u);
  const std::string Package = Packages.front();
  EXPECT_TRUE(std::filesystem::path(Package).filename().string().starts_with("vantorix_1.10_")) << Package;

  {
    SCOPED_TRACE("dpkg-deb -I");
    Run_Result_Type Info = Run_Command(Work, {"dpkg-deb", "-I", Package});
    ASSERT_EQ(Info.Exit_Status, 0) << Info.Errors;
    EXPECT_EQ(Control_Field(Info.Output, "Package"), "vantorix");
    EXPECT_EQ(Control_Field(Info.Output, "Version"), "1.10");
    EXPECT_EQ(Control_Field(Info.Output, "Section"), "comm");
    EXPECT_NE(Control_Field(Info.Output, "Maintainer"), "");
    EXPECT_NE(Control_Field(Info.Output, "Description"), "");
    // Computed from the programs' libraries, with their versions.
    const std::string Depends = Control_Field(Info.Output, "Depends");
    for (const char* Library : {"libc6 (>= ", "libstdc++6 (>= "})
      EXPECT_NE(Depends.find(Library), std::string::npos) << Depends;
  }

  {
    SCOPED_TRACE("dpkg-deb -c");
    Run_Result_Type Contents = Run_Command(Work, {"dpkg-deb", "-c", Package});
    ASSERT_EQ(Contents.Exit_Status, 0) << Contents.Errors;
    std::set<std::string> Files;
    for (const std::string& Line : Lines(Contents.Output))
      if (Line.starts_with("-")) Files.insert(Line.substr(Line.rfind(' ') + 1));
    const std::set<std::string> Expected = {
        "./usr/bin/vantorix",
        "./usr/bin/vantorix-sample",
        "./usr/share/man/man8/vantorix.8.gz",
        "./usr/share/doc/vantorix/README.md",
        "./usr/share/doc/vantorix/LICENSE",
        "./usr/share/doc/vantorix/copyright",
    };
    EXPECT_EQ(Files, Expected) << Contents.Output;
  }

  {
    SCOPED_TRACE("dpkg -x, then the programs");
    const std::string Root = Dir.Path + "/root";
    Run_Result_Type Extracted = Run_Command(Work, {"dpkg", "-x", Package, Root});
    ASSERT_EQ(Extracted.Exit_Status, 0) << Extracted.Errors;
    const std::string Door = Root + "/usr/bin/vantorix";
    Expect_Stripped(Work, Door);
    Run_Result_Type Version = Run_Piped(Work, "", Door, {"--version"});
    EXPECT_TRUE(Version.Exited && Version.Exit_Status == 0);
    EXPECT_EQ(Version.Output, "Vantorix v1.10\n");
    EXPECT_TRUE(Version.Files.empty());
    // The packaged sample board and a maintenance run of the packaged door on it.
    Run_Result_Type Sample = Run_Piped(Work, "", Root + "/usr/bin/vantorix-sample", {Dir.Path + "/board"});
    ASSERT_EQ(Sample.Exit_Status, 0) << Sample.Errors;
    Run_Result_Type Night = Run_Piped(Dir.Path + "/board", "", Door);
    EXPECT_TRUE(Night.Exited && Night.Exit_Status == 0);
    EXPECT_NE(Night.Files["AllFiles.Txt"].find("CHESS.ZIP"), std::string::npos) << Night.Output;
    // Compressed as Debian keeps its manual pages, and man reads it.
    Run_Result_Type Page = Run_Command(Work, {"man", "-l", Root + "/usr/share/man/man8/vantorix.8.gz"});
    EXPECT_EQ(Page.Exit_Status, 0) << Page.Errors;
    EXPECT_NE(Page.Output.find("VANTORIX(8)"), std::string::npos);
  }

  {
    SCOPED_TRACE("make install");
    const std::string Staged = Dir.Path + "/staged";
    Run_Result_Type Installed = Run_Command(Work, {"make", "--no-print-directory", "-C", Source_Root, "install",
                                           "RELEASE_BUILD=" + Build, "PREFIX=/opt/vx", "DESTDIR=" + Staged}, 900);
    ASSERT_TRUE(Installed.Exited && Installed.Exit_Status == 0) << Installed.Output << Installed.Errors;
    for (const char* File : {"bin/vantorix", "bin/vantorix-sample", "share/man/man8/vantorix.8",
                             "share/doc/vantorix/README.md", "share/doc/vantorix/LICENSE"})
      EXPECT_TRUE(std::filesystem::is_regular_file(Staged + "/opt/vx/" + File)) << File;
    for (const char* Program : {"bin/vantorix", "bin/vantorix-sample"}) {
      const auto Mode = std::filesystem::status(Staged + "/opt/vx/" + Program).permissions();
      EXPECT_NE(Mode & std::filesystem::perms::others_exec, std::filesystem::perms::none) << Program;
      Expect_Stripped(Work, Staged + "/opt/vx/" + Program);
    }
    EXPECT_EQ(Test_Support::Read_File(Staged + "/opt/vx/share/man/man8/vantorix.8"),
              Test_Support::Read_File(Source_Root + "/docs/vantorix.8"));
  }
}

}  // namespace
