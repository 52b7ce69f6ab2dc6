/*
 * Drives the DOS layer end to end. Each test starts a harness, runs a program body in its machine,
 * makes INT 21h calls through DosCalls or raw registers, and then checks registers, guest memory,
 * host files and the recorded output. Faults, critical-error handlers and hosts are set on the
 * machine before or during the program, since DOS's service consults them on every call.
 * Parameterised tables cover error codes, the functions each DOS version serves and where each
 * version keeps its critical-error byte.
 */
#include "platform/dos/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/bios_data.h"
#include "platform/core/interrupts.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"
#include "platform/services/dos_calls.h"

namespace pc {
namespace {

// Runs `body` as a program in the harness's machine and returns its exit code.
int runProgram(Harness& h, std::function<int(Process&)> body, std::string_view tail = "") {
  h.start(Program{"TEST", 0x1000, std::move(body)}, tail);
  // A program still waiting, for instance on a key, would leave the machine running and make the
  // exit code meaningless.
  EXPECT_FALSE(h.running());
  EXPECT_EQ(h.failure(), "");
  // With no recorded exit code the result is -1, which no test expects.
  return h.exitCode().value_or(-1);
}

TEST(Dos, NamesMatchWithoutRegardToCaseAndNewFilesTakeTheDosSpelling) {
  Harness h;
  // The host spells the file in lower case, so the upper-case DOS path at the open must be matched
  // without regard to case.
  h.writeFile("art/fonts.oxf", "LIB");
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    DosResult f = dos.open("C:\\ART\\FONTS.OXF", dos_open::kRead);
    EXPECT_TRUE(f.ok);
    std::vector<uint8_t> buf(8);
    uint32_t got = 0;
    dos.read(f.value, buf, got);
    // Eight bytes are asked but the file holds only the three of LIB.
    EXPECT_EQ(got, 3u);
    dos.close(f.value);
    EXPECT_TRUE(dos.open("art/Fonts.Oxf", dos_open::kRead).ok);
    // The file is created in the existing host folder art with the DOS spelling NEW.TXT, which the
    // host-side check after the run looks for.
    DosResult n = dos.create("art\\new.txt");
    EXPECT_TRUE(n.ok);
    std::string full;
    // The name is resolved rather than looked up: .. undoes the first art and everything is
    // upper-cased, so X.Y need not exist.
    EXPECT_TRUE(dos.trueName("art\\..\\art\\x.y", full).ok);
    EXPECT_EQ(full, "C:\\ART\\X.Y");
    return 0;
  });
  EXPECT_TRUE(h.fileExists("art/NEW.TXT"));
}

TEST(Dos, FileReadLandsInTheCallersBufferAndWrapsAtTheTopOfMemory) {
  Harness h;
  h.writeFile("data.bin", "0123456789ABCDEF");
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    Memory& mem = p.machine().memory();
    const DosResult f = dos.open("DATA.BIN", dos_open::kRead);
    // FFFFh:0008h is FFFF0h + 8 = FFFF8h, so a 12-byte read puts 8 bytes up to FFFFFh and wraps
    // the other 4 to address 0.
    const FarPtr top{0xFFFF, 0x0008};  // linear FFFF8h: eight bytes below the top
    // The EEh fill shows where the wrapped bytes stop: the fifth byte from 0 must stay untouched.
    mem.fill({0, 0}, 16, 0xEE);
    EXPECT_EQ(dos.read(f.value, top, 12).value, 12);
    EXPECT_EQ(mem.bytes(top, 8), std::vector<uint8_t>({'0', '1', '2', '3', '4', '5', '6', '7'}));
    EXPECT_EQ(mem.bytes({0, 0}, 5), std::vector<uint8_t>({'8', '9', 'A', 'B', 0xEE}));
    // At the end of the file the read is short and the rest of the buffer stays as it was.
    EXPECT_EQ(dos.read(f.value, {0, 0}, 12).value, 4);
    // The file position is 12 after the first read, so only the 4 bytes CDEF remain.
    EXPECT_EQ(mem.bytes({0, 0}, 5), std::vector<uint8_t>({'C', 'D', 'E', 'F', 0xEE}));
    return 0;
  });
}

TEST(Dos, NameEndingInAPointIsTheNameWithoutExtension) {
  Harness h;
  h.writeFile("bare", "old");
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    // The host file bare has no extension; the trailing point in the DOS name must not become part
    // of the host name.
    DosResult f = dos.open("BARE.", dos_open::kRead);
    EXPECT_TRUE(f.ok) << "finds the file without extension";
    EXPECT_TRUE(dos.create("NEW.").ok);
    std::string full;
    // Both trailing points drop, and .. undoes art, leaving C:\LIB.
    EXPECT_TRUE(dos.trueName("art.\\..\\lib.", full).ok);
    EXPECT_EQ(full, "C:\\LIB");
    return 0;
  });
  EXPECT_TRUE(h.fileExists("NEW"));
  // The created file takes the name without the point on the host.
  EXPECT_FALSE(h.fileExists("NEW."));
}

// One row of the error table: a test-name suffix, the call to make, and the DOS error it must fail
// with.
struct ErrorCase {
  const char* name;
  std::function<DosResult(DosCalls&)> call;
  uint16_t error;
};

class DosErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(DosErrors, FailingCallReportsTheDosErrorCode) {
  Harness h;
  h.writeFile("EXISTS.TXT", "x");
  h.writeFile("RO.TXT", "x");
  ::chmod((h.root() / "RO.TXT").c_str(), 0444);
  const ErrorCase& c = GetParam();
  runProgram(h, [&](Process& p) {
    DosCalls dos(p);
    DosResult r = c.call(dos);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    // The extended-error call must give back the same code the failed call left in AX.
    Regs e;
    e.setAh(dos_fn::kExtendedError);
    p.machine().interrupt(irq::kDos, e);
    EXPECT_EQ(e.ax, c.error) << "the extended error keeps the code";
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, DosErrors,
    testing::Values(ErrorCase{"OpenMissingFile", [](DosCalls& d) { return d.open("NOPE.TXT", 0); },
                              dos_error::kFileNotFound},
                    ErrorCase{"OpenInMissingFolder",
                              [](DosCalls& d) { return d.open("NOWHERE\\A.TXT", 0); },
                              dos_error::kPathNotFound},
                    ErrorCase{"WriteOpenOfReadOnlyFile",
                              [](DosCalls& d) { return d.open("RO.TXT", dos_open::kReadWrite); },
                              dos_error::kAccessDenied},
                    ErrorCase{"DeleteReadOnlyFile", [](DosCalls& d) { return d.remove("RO.TXT"); },
                              dos_error::kAccessDenied},
                    ErrorCase{"CloseUnknownHandle", [](DosCalls& d) { return d.close(17); },
                              dos_error::kInvalidHandle},
                    ErrorCase{"CreateNewOverExistingFile",
                              [](DosCalls& d) { return d.createNew("EXISTS.TXT"); },
                              dos_error::kFileExists},
                    ErrorCase{"RenameOntoExistingFile",
                              [](DosCalls& d) { return d.rename("RO.TXT", "EXISTS.TXT"); },
                              dos_error::kAccessDenied},
                    ErrorCase{"TooManyOpenFiles",
                              [](DosCalls& d) {
                                // Opens the same file until an open fails, at most 20 times; the
                                // failing result is returned, so the limit has to be reached
                                // within those tries for the row to pass.
                                DosResult r;
                                for (int i = 0; i < 20 && (r = d.open("EXISTS.TXT", 0)).ok; ++i) {
                                }
                                return r;
                              },
                              dos_error::kTooManyOpenFiles}),
    [](const testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

TEST(Dos, InjectedFaultsFailTheChosenCallOnly) {
  Harness h;
  // The write fault matches only calls whose file name contains B.DAT, and caps the transfer at 3
  // bytes instead of failing.
  h.machine().dos().inject({.function = dos_fn::kWrite, .name_contains = "B.DAT", .transfer = 3});
  h.machine().dos().inject(
      {.function = dos_fn::kCreate, .name_contains = "C.DAT", .error = dos_error::kAccessDenied});
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    const std::vector<uint8_t> data(10, 'x');
    uint32_t n = 0;
    DosResult a = dos.create("A.DAT");
    // A.DAT does not contain B.DAT, so the write-limit fault passes over it.
    dos.write(a.value, data, n);
    EXPECT_EQ(n, 10u) << "another file writes whole";
    DosResult b = dos.create("B.DAT");
    dos.write(b.value, data, n);
    // A transfer fault clears carry and reports only the bytes that fit, as a full disk would.
    EXPECT_EQ(n, 3u) << "a full disk writes what fits without an error";
    EXPECT_EQ(dos.create("C.DAT").error, dos_error::kAccessDenied);
    // The create fault's one use was spent by the call before, so the same create now succeeds.
    EXPECT_TRUE(dos.create("C.DAT").ok) << "the fault was used up";
    return 0;
  });
  // Only the three bytes the fault let through reach the host file.
  EXPECT_EQ(h.readFile("B.DAT"), "xxx");
}

TEST(Dos, CriticalErrorCallsInt24AndHonoursFail) {
  Harness h;
  // A critical fault raises INT 24h before failing; the write-protect error becomes DI code 0
  // because DI is the error minus the write-protect code.
  h.machine().dos().inject(
      {.function = dos_fn::kCreate, .error = dos_error::kWriteProtected, .critical = true});
  int calls = 0;
  runProgram(h, [&](Process& p) {
    Machine& m = p.machine();
    DosCalls dos(p);
    const FarPtr crit = dos.swappableDataArea();
    m.setVector(irq::kCriticalError, p.placeHandler([&](Regs& r) {
      ++calls;
      EXPECT_EQ(m.memory().read8(crit), 1) << "critical-error byte set while the handler runs";
      EXPECT_EQ(r.di & 0xFF, 0) << "write protected";
      // AL 3 is none of the ignore (0), retry (1) or abort (2) answers DOS acts on, so the call
      // fails with the fail-on-INT-24h error.
      r.setAl(3);  // fail
    }));
    EXPECT_EQ(dos.create("X.DAT").error, dos_error::kFailOnInt24);
    // DOS clears the byte again once the handler has returned.
    EXPECT_EQ(m.memory().read8(crit), 0);
    return 0;
  });
  EXPECT_EQ(calls, 1);
  // The failed create never reached the host, so no file appears.
  EXPECT_FALSE(h.fileExists("X.DAT"));
}

struct CriticalFlagCase {
  const char* name;
  uint16_t version;  // as DOS 30h returns it
};

class CriticalErrorFlag : public testing::TestWithParam<CriticalFlagCase> {};

// Resident programs find the critical-error byte by the DOS version: behind InDOS under DOS 2,
// in front of it under DOS 3.00, at the start of the swappable data area later.
TEST_P(CriticalErrorFlag, ByteFoundByTheVersionsRuleIsSetWhileInt24Runs) {
  MachineConfig config;
  config.dos_version = GetParam().version;
  Harness h(config);
  h.machine().dos().inject(
      {.function = dos_fn::kCreate, .error = dos_error::kNotReady, .critical = true});
  std::vector<uint8_t> seen;
  runProgram(h, [&](Process& p) {
    Machine& m = p.machine();
    DosCalls dos(p);
    const FarPtr in_dos = dos.inDosFlag();
    const uint16_t version = dos.version();
    // DOS 30h gives the major version in AL and the minor in AH: 1E03h is 3.30.
    const uint8_t major = version & 0xFF, minor = version >> 8;
    // This is the rule a resident program would apply; for DOS 3.00 it names InDOS minus one,
    // which is the same byte as the start of the swappable data area.
    const FarPtr crit = major == 2                 ? in_dos + 1
                        : major == 3 && minor == 0 ? FarPtr{in_dos.seg, uint16_t(in_dos.off - 1)}
                                                   : dos.swappableDataArea();
    m.setVector(irq::kCriticalError, p.placeHandler([&, crit](Regs& r) {
      // The first reading, taken inside the handler, must find the byte set.
      seen.push_back(m.memory().read8(crit));
      r.setAl(3);  // fail
    }));
    dos.create("X.DAT");
    // The second reading, taken after the call, must find it clear again.
    seen.push_back(m.memory().read8(crit));
    return 0;
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], 0) << "set while the handler runs";
  EXPECT_EQ(seen[1], 0) << "clear again afterwards";
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CriticalErrorFlag,
    testing::Values(CriticalFlagCase{"Dos2", 0x0002}, CriticalFlagCase{"Dos300", 0x0003},
                    CriticalFlagCase{"Dos330", 0x1E03}, CriticalFlagCase{"Dos5", 0x0005}),
    [](const testing::TestParamInfo<CriticalFlagCase>& i) { return std::string(i.param.name); });

struct VersionCase {
  const char* name;
  // Stored with the minor version in the high byte, so 1403h is DOS 3.20, which the version check
  // counts as 3 * 100 + 20 = 320.
  uint16_t version;  // as DOS 30h returns it
  // AH selects the function and AL its subfunction, if it has one.
  uint16_t ax;       // the call
  bool served;
};

class FunctionsByVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(FunctionsByVersion, OlderDosAnswersANewerFunctionWithAlZeroOnly) {
  const VersionCase& c = GetParam();
  MachineConfig config;
  config.dos_version = c.version;
  Harness h(config);
  Regs r;
  runProgram(h, [&](Process& p) {
    // The name is written once and reachable through DS:DX and DS:SI; ES:DI points 80h bytes
    // further on, so whichever pointer a function reads finds usable memory.
    const FarPtr name = p.transferArea();
    p.machine().memory().writeAsciiz(name, "NEW.TXT");
    r.ax = c.ax;
    r.ds = r.es = name.seg;
    r.dx = r.si = name.off;
    r.di = name.off + 0x80;
    p.machine().interrupt(irq::kDos, r);
    return 0;
  });
  if (c.served) {
    // A served call leaves its own answer in AL rather than the bare 00h.
    EXPECT_NE(r.ax & 0xFF, 0) << "the call's own answer";
  } else {
    // An unserved call only zeroes AL, keeping AH as it was.
    EXPECT_EQ(r.ax, c.ax & 0xFF00) << "AL = 00h, nothing else";
    EXPECT_FALSE(r.carry());
    // The refused create must not have touched the host.
    EXPECT_FALSE(h.fileExists("NEW.TXT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FunctionsByVersion,
    testing::Values(VersionCase{"CreateNewUnderDos2", 0x0002, 0x5B01, false},
                    VersionCase{"CreateNewUnderDos3", 0x0003, 0x5B01, true},
                    VersionCase{"GetPspUnderDos2", 0x0002, 0x6201, false},
                    VersionCase{"SetExtendedErrorUnderDos300", 0x0003, 0x5D0A, false},
                    VersionCase{"SwappableAreaUnderDos310", 0x0A03, 0x5D06, true},
                    VersionCase{"CommitUnderDos320", 0x1403, 0x6801, false}),
    [](const testing::TestParamInfo<VersionCase>& i) { return std::string(i.param.name); });

TEST(Dos, CurrentDirectoryDeeperThanDosAllowsIsRefused) {
  Harness h;
  // 40 + 1 + 30 = 71 characters, more than the 63 a DOS current directory may hold, although the
  // host folder exists.
  const std::string deep = std::string(40, 'A') + "/" + std::string(30, 'B');
  std::filesystem::create_directories(h.root() / deep);
  runProgram(h, [](Process& p) {
    Regs r;
    r.setAh(dos_fn::kChangeDir);
    const FarPtr name = p.transferArea();
    p.machine().memory().writeAsciiz(name, std::string(40, 'A') + "\\" + std::string(30, 'B'));
    r.ds = name.seg;
    r.dx = name.off;
    p.machine().interrupt(irq::kDos, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, dos_error::kPathNotFound);
    std::string cwd = "unchanged";
    DosCalls(p).currentDirectory(0, cwd);
    // An empty answer means the root, where the program started.
    EXPECT_EQ(cwd, "") << "the directory stays where it was";
    return 0;
  });
}

TEST(Dos, RenameReplacingSwapsTheFileInOneStep) {
  Harness h;
  h.writeFile("LIB.OXF", "old");
  h.writeFile("LIB.$$$", "new");
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    // The plain rename fails because LIB.OXF already exists.
    EXPECT_FALSE(dos.rename("LIB.$$$", "LIB.OXF").ok) << "plain rename refuses an existing name";
    EXPECT_TRUE(dos.renameReplacing("LIB.$$$", "LIB.OXF").ok);
    return 0;
  });
  EXPECT_EQ(h.readFile("LIB.OXF"), "new");
  EXPECT_FALSE(h.fileExists("LIB.$$$"));
}

// A host that keeps drive C: elsewhere (the web page's browser storage) hears of every call
// that leaves the files whole, and of no other: not while a file is still open for writing,
// not after a call that failed.
TEST(Dos, TellsTheHostWhenTheFilesAreWholeAgain) {
  // Counts each time DOS tells the host that the files are whole.
  struct CountingHost : Host {
    int changes = 0;
    void filesChanged() override { ++changes; }
  };
  Harness h;
  runProgram(h, [](Process& p) {
    CountingHost counter;
    Host& before = p.machine().host();
    // The counting host lives only inside the program body, so the previous host is restored
    // before it goes out of scope.
    p.machine().setHost(&counter);
    DosCalls dos(p);
    uint16_t handle = 0;
    const struct {
      const char* step;
      std::function<bool()> call;
      // The running count expected after each step: only close, rename, delete and directory calls
      // that leave carry clear add one.
      int changes_after;
    } kSteps[] = {
        {"create",
         [&] {
           const DosResult r = dos.create("A.TXT");
           handle = r.value;
           return r.ok;
         },
         0},
        {"close", [&] { return dos.close(handle).ok; }, 1},
        {"rename", [&] { return dos.rename("A.TXT", "B.TXT").ok; }, 2},
        {"delete", [&] { return dos.remove("B.TXT").ok; }, 3},
        {"failed delete", [&] { return !dos.remove("B.TXT").ok; }, 3},
    };
    for (const auto& s : kSteps) {
      EXPECT_TRUE(s.call()) << s.step;
      EXPECT_EQ(counter.changes, s.changes_after) << s.step;
    }
    p.machine().setHost(&before);
    return 0;
  });
}

// Files the DOS calls create, replace or remove stay the ones named: a symbolic link planted at
// a name is never written through, whatever DOS version the machine reports.
TEST(Dos, CreatingNeverFollowsALinkAtTheName) {
  struct Case {
    const char* name;
    uint16_t version;
    uint8_t function;
    // Whether the link points at a missing file, which a create that followed it would bring into
    // being.
    bool dangling;
  } cases[] = {
      {"create, DOS 2, dangling", 0x0002, dos_fn::kCreate, true},
      {"create, DOS 3, to a file", 0x0003, dos_fn::kCreate, false},
      {"create new, DOS 3, dangling", 0x0003, dos_fn::kCreateNew, true},
      {"create new, DOS 5, to a file", 0x0005, dos_fn::kCreateNew, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineConfig config;
    config.dos_version = c.version;
    Harness h(config);
    std::filesystem::create_directories(h.root() / "ELSEWHERE");
    if (!c.dangling) h.writeFile("ELSEWHERE/VICTIM", "precious");
    // NEW.TXT is a link to ELSEWHERE/VICTIM; the DOS calls must not write through it.
    std::filesystem::create_symlink(h.root() / "ELSEWHERE/VICTIM", h.root() / "NEW.TXT");
    runProgram(h, [&](Process& p) {
      DosCalls dos(p);
      const DosResult made =
          c.function == dos_fn::kCreate ? dos.create("NEW.TXT") : dos.createNew("NEW.TXT");
      EXPECT_FALSE(made.ok);
      // Create answers access denied at a link, and create new answers that the file exists.
      EXPECT_EQ(made.error,
                c.function == dos_fn::kCreate ? dos_error::kAccessDenied : dos_error::kFileExists);
      return 0;
    });
    EXPECT_TRUE(std::filesystem::is_symlink(h.root() / "NEW.TXT"));
    if (c.dangling) {
      // A dangling link was not followed to make the target.
      EXPECT_FALSE(h.fileExists("ELSEWHERE/VICTIM"));
    } else {
      // A link to an existing file left the target's content untouched.
      EXPECT_EQ(h.readFile("ELSEWHERE/VICTIM"), "precious");
    }
  }
}

TEST(Dos, DeleteRemovesALinkItselfAndNothingButFilesAndLinks) {
  Harness h;
  std::filesystem::create_directories(h.root() / "FOLDER");
  h.writeFile("FOLDER/KEEP", "kept");
  // A.$$$ links to a file, B.$$$ to a folder, and C.$$$ is a named pipe.
  std::filesystem::create_symlink(h.root() / "FOLDER/KEEP", h.root() / "A.$$$");
  std::filesystem::create_directory_symlink(h.root() / "FOLDER", h.root() / "B.$$$");
  ASSERT_EQ(::mkfifo((h.root() / "C.$$$").c_str(), 0600), 0);
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    EXPECT_TRUE(dos.remove("A.$$$").ok);
    EXPECT_TRUE(dos.remove("B.$$$").ok);
    // A named pipe is neither a file nor a link, so deleting it is refused.
    EXPECT_EQ(dos.remove("C.$$$").error, dos_error::kAccessDenied);
    return 0;
  });
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(h.root() / "A.$$$")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(h.root() / "B.$$$")));
  EXPECT_TRUE(std::filesystem::is_fifo(h.root() / "C.$$$"));
  // Removing the links left the file they pointed at in place.
  EXPECT_EQ(h.readFile("FOLDER/KEEP"), "kept");
}

TEST(Dos, RenameReplacingKeepsTheModeGroupAndLinkOfTheReplacedFile) {
  Harness h;
  std::filesystem::create_directories(h.root() / "SHARED");
  h.writeFile("SHARED/REAL.OXF", "old");
  ASSERT_EQ(::chmod((h.root() / "SHARED/REAL.OXF").c_str(), 0640), 0);
  // Another group where the process may set one (as root); otherwise its own.
  const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
  ASSERT_EQ(::chown((h.root() / "SHARED/REAL.OXF").c_str(), static_cast<uid_t>(-1), group), 0);
  // The link target is relative, so it resolves from the folder holding the link.
  std::filesystem::create_symlink("SHARED/REAL.OXF", h.root() / "LIB.OXF");
  h.writeFile("LIB.$$$", "new");
  runProgram(h, [](Process& p) {
    EXPECT_TRUE(DosCalls(p).renameReplacing("LIB.$$$", "LIB.OXF").ok);
    return 0;
  });
  EXPECT_TRUE(std::filesystem::is_symlink(h.root() / "LIB.OXF")) << "the link stays a link";
  // The content lands in the file behind the link, not in place of the link.
  EXPECT_EQ(h.readFile("SHARED/REAL.OXF"), "new");
  EXPECT_FALSE(h.fileExists("LIB.$$$"));
  struct stat st {};
  ASSERT_EQ(::stat((h.root() / "SHARED/REAL.OXF").c_str(), &st), 0);
  // The replaced file keeps its 0640 mode and its group rather than taking those of LIB.$$$.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, group);
}

TEST(Dos, ProgramThatStaysResidentIsFoundByALaterOne) {
  Harness h;
  // The resident program answers a private INT 1Ah request with the address of its mark.
  Program tsr{"TSR", 0x100, [](Process& p) {
                Machine& m = p.machine();
                DosCalls dos(p);
                // The mark is written into the program's own image, which stays in memory once it
                // is resident.
                const FarPtr mark = p.image();
                m.memory().writeAsciiz(mark, "MARK");
                const FarPtr old = dos.getVector(irq::kTimeOfDay);
                // The new handler answers only AX = E11Dh and passes every other request on to the
                // vector it replaced.
                dos.setVector(irq::kTimeOfDay, p.placeHandler([&m, old, mark](Regs& r) {
                  if (r.ax == 0xE11D) {
                    r.es = mark.seg;
                    r.di = mark.off;
                    return;
                  }
                  m.callFar(old, r);
                }));
                // Keeps 1000h paragraphs and ends the program; the exit code checked afterwards is
                // the 0 given here, not the 1 below.
                dos.keepResident(0, 0x1000);
                return 1;
              }};
  h.start(tsr);
  EXPECT_TRUE(h.stayedResident());
  EXPECT_EQ(h.exitCode(), 0);
  std::string found;
  uint16_t own_psp = 0;
  runProgram(h, [&](Process& p) {
    own_psp = p.psp();
    Regs r;
    r.ax = 0xE11D;
    p.machine().interrupt(irq::kTimeOfDay, r);
    // The mark is read through the address the resident handler returned, which only works if its
    // memory stayed allocated.
    found = p.machine().memory().readAsciiz({r.es, r.di});
    return 0;
  });
  EXPECT_EQ(found, "MARK");
  // The arena gives first fit from the bottom, and the resident block stays taken, so the later
  // program's PSP lies above it.
  EXPECT_GT(own_psp, h.machine().vector(irq::kTimeOfDay).seg)
      << "the later program sits above the resident one";
  Regs r;
  r.ax = 0x0000;
  h.machine().interrupt(irq::kTimeOfDay, r);
  // Other requests reach the previous handler through the chain.
  EXPECT_EQ(r.dx, 0) << "other requests still reach the BIOS";
}

TEST(Dos, TerminateRunsExitHandlersClosesFilesAndReturnsTheCode) {
  Harness h;
  bool ran = false;
  const int code = runProgram(h, [&](Process& p) -> int {
    p.atExit([&] { ran = true; });
    DosCalls dos(p);
    dos.create("OPEN.TXT");
    // Ends the program without closing the file it created, so terminate must close it.
    p.exit(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(ran);
  // The three entries left are the CON, AUX and PRN entries DOS sets up at start.
  EXPECT_EQ(h.machine().dos().openFileCount(), 3) << "only the standard devices stay open";
}

TEST(Dos, ConsoleInputIssuesIdleInterruptWhileWaiting) {
  Harness h;
  int idles = 0;
  uint8_t indos_seen = 0;
  const FarPtr hook{0x9000, 0x0000};
  // A handler at 9000h:0000h counts idle calls and samples InDOS while DOS waits.
  h.machine().placeCode(hook, [&](Regs&) {
    ++idles;
    indos_seen = h.machine().memory().read8(h.machine().dos().inDosFlag());
  });
  h.machine().setVector(irq::kDosIdle, hook);
  h.start(Program{"READ", 0x100, [](Process& p) {
                    Regs r;
                    r.setAh(dos_fn::kReadChar);
                    p.machine().interrupt(irq::kDos, r);
                    return r.al();
                  }});
  // No key has come yet, so the program is still waiting inside the read.
  EXPECT_TRUE(h.running());
  EXPECT_GE(idles, 1);
  // The character read counts in InDOS, so the idle hook sees 1 while the wait lasts.
  EXPECT_EQ(indos_seen, 1);
  h.type("x");
  // Typing x ends the wait, and the program exits with the character as its code.
  EXPECT_EQ(h.exitCode(), 'x');
}

// Reads the console through DOS: three character reads, then a line of at most 3 characters.
Program consoleReader(std::vector<uint8_t>& chars, std::string& line) {
  return Program{"READER", 0x1000, [&](Process& p) {
                   Machine& m = p.machine();
                   for (uint8_t fn : {dos_fn::kReadChar, dos_fn::kReadCharRaw, dos_fn::kReadChar}) {
                     Regs r;
                     r.setAh(fn);
                     m.interrupt(irq::kDos, r);
                     chars.push_back(r.al());
                   }
                   const FarPtr buffer = p.transferArea();
                   // A maximum of 4 leaves room for 3 characters and the closing CR.
                   m.memory().write8(buffer, 4);
                   Regs r;
                   r.setAh(dos_fn::kBufferedInput);
                   r.ds = buffer.seg;
                   r.dx = buffer.off;
                   m.interrupt(irq::kDos, r);
                   // Byte 1 holds the count DOS stored and the characters start at byte 2.
                   line = m.memory().readAsciiz(buffer + 2, m.memory().read8(buffer + 1));
                   return 0;
                 }};
}

TEST(Dos, CharacterReadsGiveAnExtendedKeyAsZeroThenItsScanCode) {
  Harness h;
  std::vector<uint8_t> chars;
  std::string line;
  h.start(consoleReader(chars, line));
  h.press(scan::kF1);
  h.type("x");
  // F1 is read as 00h, its scan code comes at the next read, and x at the third.
  EXPECT_EQ(chars, (std::vector<uint8_t>{0x00, scan::kF1, 'x'}));
  h.type("a");
  h.pressGrey(scan::kLeft);
  h.type("bcd\r");
  EXPECT_EQ(h.exitCode(), 0) << h.failure();
  // The grey Left arrow is an extended key and is dropped; after abc the line holds 3, and 3 + 1
  // reaches the maximum of 4, so d is refused.
  EXPECT_EQ(line, "abc") << "line input drops extended keys and takes no more than fits";
  // Only d rang the bell; the CR then ends the line.
  ASSERT_EQ(h.tones().size(), 1u) << "the key that did not fit rang the bell";
}

TEST(Dos, StandardOutputIsRecordedAndShownOnTheScreen) {
  Harness h;
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    dos.writeStandardOutput("Hi\r\nthere");
    return 0;
  });
  EXPECT_EQ(h.standardOutput(), "Hi\r\nthere");
  // The screen shows the CR LF as a line break, while standard output keeps the bytes as written.
  EXPECT_EQ(h.screen().substr(0, 9), "Hi\nthere\n");
}

// Help texts line their columns up with TABs, as DOS's console shows them.
TEST(Dos, TabsInProgramOutputLineUpAtMultiplesOfEight) {
  Harness h;
  runProgram(h, [](Process& p) {
    DosCalls dos(p);
    dos.writeStandardOutput(
        "    /UNLOAD\t\tUnload\r\n    /KEY [choices]\tCapture\r\n\t\t\t  LSHIFT\r\n");
    return 0;
  });
  // /UNLOAD ends at column 11, so the first TAB adds 5 blanks to 16 and the second 8 to 24, giving
  // 13; /KEY [choices] ends at 18, so 6 blanks reach 24; three TABs from column 0 reach 24, and
  // two spaces give 26.
  const std::string shown = "    /UNLOAD" + std::string(13, ' ') + "Unload\n" +         //
                            "    /KEY [choices]" + std::string(6, ' ') + "Capture\n" +  //
                            std::string(26, ' ') + "LSHIFT\n";
  EXPECT_EQ(h.screen().substr(0, shown.size()), shown);
  // The first TAB sits right after the 11 characters of the first column.
  EXPECT_EQ(h.standardOutput().find('\t'), 11u) << "standard output keeps the TABs as written";
}

TEST(Dos, AbsoluteDiskReadAndWriteFindNoSectorsOnHostFolders) {
  Harness h;
  for (uint8_t n : {irq::kAbsoluteRead, irq::kAbsoluteWrite}) {
    Regs r;
    h.machine().interrupt(n, r);
    EXPECT_TRUE(r.carry());
    // Both calls fail with the sector-not-found code 0802h, since host folders have no sectors.
    EXPECT_EQ(r.ax, 0x0802);
  }
}

}  // namespace
}  // namespace pc
