// The release build as a user makes it on a fresh machine: configured without
// the tests (no GoogleTest) in a scratch directory by the Makefile's package and
// install targets. The Debian package holds the two programs, hardened and
// stripped, their manual pages, the documents, the changelog and the licence as
// the copyright file, declares the libraries it needs, and lintian finds nothing
// to warn of; once extracted, its programs run. make install puts the same
// files under PREFIX in DESTDIR, and make demo runs on the same build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"
#include "tests/support/Text_Search.h"

using Test_Support::Lines_Of;
using Test_Support::Run_Piped;
using Test_Support::Run_Result_Type;
using Test_Support::Scratch_Dir;
using Test_Support::Source_Root;

namespace {

// A command found on PATH, run in Directory (which should be small: every file
// under it is read back after the run).
Run_Result_Type Run_Command(const std::string& Directory, const std::vector<std::string>& Command, double Timeout = 60) {
  return Run_Piped(Directory, "", "/usr/bin/env", Command, Timeout);
}

// The value of a field of dpkg-deb -I's control part (" Field: value").
std::string Control_Field(const std::string& Info, const std::string& Field) {
  for (const std::string& Line : Lines_Of(Info))
    if (Line.starts_with(" " + Field + ": ")) return Line.substr(Field.size() + 3);
  return "";
}

// Stripped also of the compilers' notes, as Debian's packages are.
void Expect_Stripped(const std::string& Work, const std::string& Program) {
  Run_Result_Type Sections = Run_Command(Work, {"readelf", "-S", "--wide", Program});
  ASSERT_EQ(Sections.Exit_Status, 0) << Sections.Errors;
  EXPECT_EQ(Sections.Output.find(".symtab"), std::string::npos) << Program << " is not stripped";
  EXPECT_EQ(Sections.Output.find(".debug_"), std::string::npos) << Program << " has debug information";
  EXPECT_EQ(Sections.Output.find(" .comment "), std::string::npos) << Program << " has a .comment section";
  EXPECT_EQ(Sections.Output.find(" .note "), std::string::npos) << Program << " has a .note section";
}

// The tags lintian once gave this package, at whatever severity they are shown.
const char* const Former_Tags[] = {"no-changelog", "no-manual-page", "hardening-", "binary-has-unneeded-section",
                                   "extra-license-file", "duplicate-files"};

TEST(Package, ReleaseBuildPackagesAndInstallsTheTwoPrograms) {
  // A make that runs this test passes its own options down; they are not the user's.
  for (const char* Name : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"}) unsetenv(Name);
  Scratch_Dir Dir;
  const std::string Work = Dir.Path + "/work";
  const std::string Build = Dir.Path + "/build-release";
  std::filesystem::create_directory(Work);

  Run_Result_Type Made = Run_Command(Work, {"make", "--no-print-directory", "-C", Source_Root.string(), "package",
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
                 Name.find("fuzz") != std::string::npos)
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
    for (const std::string& Line : Lines_Of(Contents.Output))
      if (Line.starts_with("-")) Files.insert(Line.substr(Line.rfind(' ') + 1));
    const std::set<std::string> Expected = {
        "./usr/bin/vantorix",
        "./usr/bin/vantorix-sample",
        "./usr/share/man/man8/vantorix.8.gz",
        "./usr/share/man/man1/vantorix-sample.1.gz",
        "./usr/share/doc/vantorix/README.md",
        "./usr/share/doc/vantorix/changelog.gz",
        "./usr/share/doc/vantorix/copyright",
    };
    EXPECT_EQ(Files, Expected) << Contents.Output;
  }

  {
    SCOPED_TRACE("lintian");
    Run_Result_Type Lint =
        Run_Command(Work, {"lintian", "--display-info", "--display-experimental", "--pedantic", Package}, 300);
    ASSERT_TRUE(Lint.Exited && Lint.Exit_Status != 127) << Lint.Errors;
    EXPECT_EQ(Lint.Exit_Status, 0) << Lint.Output << Lint.Errors;
    for (const std::string& Line : Lines_Of(Lint.Output)) {
      EXPECT_FALSE(Line.starts_with("E: ") || Line.starts_with("W: ")) << Line;
      for (const char* Tag : Former_Tags) EXPECT_EQ(Line.find(Tag), std::string::npos) << Line;
    }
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
    // Compressed as Debian keeps its manual pages, and man reads them.
    for (const auto& [File, Title] : {std::pair{"man8/vantorix.8.gz", "VANTORIX(8)"},
                                      std::pair{"man1/vantorix-sample.1.gz", "VANTORIX-SAMPLE(1)"}}) {
      Run_Result_Type Page = Run_Command(Work, {"man", "-l", Root + "/usr/share/man/" + File});
      EXPECT_EQ(Page.Exit_Status, 0) << Page.Errors;
      EXPECT_NE(Page.Output.find(Title), std::string::npos) << File;
    }
    // One copy of the licence, as the copyright file; the changelog's latest
    // entry is this version's.
    const std::string Doc = Root + "/usr/share/doc/vantorix/";
    EXPECT_EQ(Test_Support::Read_File(Doc + "copyright"), Test_Support::Read_File(Source_Root / "LICENSE"));
    Run_Result_Type Changes = Run_Command(Work, {"gzip", "-dc", Doc + "changelog.gz"});
    EXPECT_TRUE(Changes.Output.starts_with("vantorix (1.10) ")) << Changes.Output;
  }

  {
    SCOPED_TRACE("make install");
    const std::string Staged = Dir.Path + "/staged";
    Run_Result_Type Installed =
        Run_Command(Work, {"make", "--no-print-directory", "-C", Source_Root.string(), "install",
                           "RELEASE_BUILD=" + Build, "PREFIX=/opt/vx", "DESTDIR=" + Staged}, 900);
    ASSERT_TRUE(Installed.Exited && Installed.Exit_Status == 0) << Installed.Output << Installed.Errors;
    std::set<std::string> Files;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Staged + "/opt/vx"))
      if (Entry.is_regular_file()) Files.insert(Entry.path().lexically_relative(Staged + "/opt/vx").string());
    const std::set<std::string> Expected = {"bin/vantorix",
                                            "bin/vantorix-sample",
                                            "share/man/man8/vantorix.8",
                                            "share/man/man1/vantorix-sample.1",
                                            "share/doc/vantorix/README.md",
                                            "share/doc/vantorix/LICENSE",
                                            "share/doc/vantorix/changelog"};
    EXPECT_EQ(Files, Expected);
    for (const char* Program : {"bin/vantorix", "bin/vantorix-sample"}) {
      const auto Mode = std::filesystem::status(Staged + "/opt/vx/" + Program).permissions();
      EXPECT_NE(Mode & std::filesystem::perms::others_exec, std::filesystem::perms::none) << Program;
      Expect_Stripped(Work, Staged + "/opt/vx/" + Program);
    }
    for (const char* Page : {"man8/vantorix.8", "man1/vantorix-sample.1"})
      EXPECT_EQ(Test_Support::Read_File(Staged + "/opt/vx/share/man/" + Page),
                Test_Support::Read_File(Source_Root / "docs" / std::filesystem::path(Page).filename()));
  }

  {
    // The demo builds nothing of the tests: it runs on the release build,
    // even where a build with the tests could not be configured.
    SCOPED_TRACE("make demo");
    const std::string Tests_Build = Dir.Path + "/build-tests";
    Run_Result_Type Demo = Run_Command(Work, {"make", "--no-print-directory", "-C", Source_Root.string(), "demo",
                                      "RELEASE_BUILD=" + Build, "BUILD=" + Tests_Build,
                                      "CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"}, 900);
    ASSERT_TRUE(Demo.Exited && Demo.Exit_Status == 0) << Demo.Output << Demo.Errors;
    EXPECT_NE(Demo.Output.find("== The SysOp's visit"), std::string::npos) << Demo.Output;
    EXPECT_NE(Demo.Output.find("== Done; the board in "), std::string::npos) << Demo.Output;
    EXPECT_FALSE(std::filesystem::exists(Tests_Build));
  }
}

}  // namespace
