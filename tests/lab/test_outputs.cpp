// SPDX-License-Identifier: GPL-3.0-or-later
// What vetrel-lab leaves behind for every kind of output target, and a standard output that
// cannot be written.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

#include "lab/outputs/temporaries_posix.h"
#include "tests/lab/lab_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/table_rows.h"

namespace vetrel::lab::testing {
namespace {

// The compressor at 10 dB: one CSV record after the header (2.5 dB, 1.0335 V).
const QByteArray kCsvEnd = "10,2.5,1,1.0335\r\n";
// Equal --from and --to ask for one level, which is why kCsvEnd can give the whole last record.
// The list stops at --csv on purpose: a test appends the target's name as that option's value, as
// in kCsvAt10 + QStringList{"old.csv"}.
const QStringList kCsvAt10 = {"characteristic", "--device", "compressor", "--from", "10",
                              "--to",           "10",       "--csv"};

// A file that cannot be opened gives a marker text and not an empty array, so a missing file can
// never pass for an empty one when a test compares contents.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The mode is set by chmod after the data is written, for two reasons: the umask would cut bits
// from a mode given at creation, and Linux may clear the set-id bits when a file is written. So
// 06755 arrives on disk as 06755. A failed assertion here ends this helper, not the test that
// called it.
void Write(const QString& path, const QByteArray& data, mode_t mode = 0644) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Asks lstat, so a link is reported as itself and not as what it leads to; the checks that a link
// stayed a link depend on that. When lstat fails the struct stays zeroed, and S_ISLNK, S_ISCHR and
// S_ISFIFO are false for a zero mode.
struct stat Stat(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The names in the folder, hidden temporaries included.
QStringList Names(const QString& dir) {
    // Hidden brings in the temporaries, whose names start with a dot; System brings in FIFOs,
    // device nodes and links that lead nowhere. Without these flags a leftover or a dangling link
    // would escape the exact comparisons. Sorting by name puts a dotted temporary before "s.png",
    // the order the expected lists are written in.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives a test its own temporary folder and a fixed umask. The umask belongs to the process and is
// inherited by the programs it starts, so a new file's expected mode does not depend on who runs
// the tests: 0666 without 022 is 0644.
class OutputTargetsTest : public LabTest {
protected:
    // The base class is set up first and torn down last. The old mask is kept because umask can be
    // read only by setting a new one.
    void SetUp() override {
        LabTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        previousMask_ = ::umask(022);
    }
    // Puts the mask back before the base class cleans up, so that later tests in the same process
    // do not inherit 022 from this one.
    void TearDown() override {
        ::umask(previousMask_);
        LabTest::TearDown();
    }
    // The full path of a name in the test's folder, for the test's own calls; the program is
    // mostly given the bare name and run in that folder, because its messages repeat the name as
    // it was given.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    mode_t previousMask_ = 0;
};

// One row of the table: a state of the folder, a command line, and what must be seen afterwards in
// the exit status, in standard error and in the folder. Rows are aggregates filled by position, so
// a new field belongs at the end with a default, or the existing rows shift.
struct TargetCase {
    const char* name;
    // Runs in the row's fresh folder after the need has been checked and before the program
    // starts. It gets the folder as an argument because the folder does not exist yet when the
    // table is built.
    std::function<void(const QString& dir)> prepare;
    QStringList args;  // run in the folder
    int status;
    const char* message;  // part of standard error; nullptr when it must be empty
    // Checks the folder after the run. Rows that set an attribute, mount something or write
    // outside the folder undo it here too, since the temporary folder's own cleanup could not.
    std::function<void(const QString& dir)> leftBehind;
    // A shell command line that runs the program as "$0" "$@", for redirections and limits;
    // none: the program is started directly.
    const char* shell = nullptr;
    // What the row needs that this run may lack (root, a file system that can do what it
    // needs, strace); none: it runs everywhere.
    struct Need {
        // The text that completes "needs ..." in the skip message.
        const char* what = nullptr;
        // Tries the thing out and does not guess from the system's name or version. It gets the
        // row's own folder, because attributes and mounts depend on the file system that holds it.
        // A null pointer means there is nothing to check.
        bool (*can)(const QString& dir) = nullptr;
    } need = {};
};
using vetrel::testing::PrintTo;

// With sh -c, the first word after the script becomes $0 and the rest become $@, so a script runs
// the program as "$0" "$@" with no quoting of the arguments. Scripts use exec, so the status read
// here is the program's own. A run that does not end within 60 seconds gives status -1, which no
// row expects.
ProgramRun RunInShell(const char* script, const QStringList& args, const QString& dir) {
    QProcess shell;
    shell.setWorkingDirectory(dir);
    shell.start("/bin/sh", QStringList{"-c", script, LabProgram()} + args);
    if (!shell.waitForFinished(60000)) {
        return {-1, QString(), QStringLiteral("did not finish")};
    }
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
            QString::fromUtf8(shell.readAllStandardError())};
}

// The folder is not used; the parameter is there so that the function fits Need::can and can be
// called alike by the other checks.
bool Root(const QString&) {
    return ::geteuid() == 0;
}

// The user nobody runs a copy of the program in a folder of the test's own that nobody may
// enter, so that a clone in a private folder (root's home) does not keep the row from running.
const char kAsNobody[] =
    R"(exec setpriv --reuid=65534 --regid=65534 --clear-groups "$NOBODYS_LAB_EXE" "$@")";

// Root, and the user nobody may run that copy and write in the row's folder (a private TMPDIR
// keeps nobody out).
bool NobodyCanRunHere(const QString& dir) {
    // Static, so the program is copied once and the copy serves later rows; the folder goes when
    // the process ends.
    static QTemporaryDir copies;
    const QString copy = copies.filePath("vetrel-lab");
    // The steps run in this order and stop at the first failure. A QTemporaryDir is open to its
    // owner alone, so the row's folder is opened to 0777 for nobody to write in and the copy's
    // folder to 0755 for nobody to enter. The first of these stays in force for the row that
    // follows.
    if (!Root(dir) || !copies.isValid() || ::chmod(QFile::encodeName(dir).constData(), 0777) != 0 ||
        ::chmod(QFile::encodeName(copies.path()).constData(), 0755) != 0 ||
        (!QFileInfo::exists(copy) && !QFile::copy(LabProgram(), copy))) {
        return false;
    }
    // Handed over through the environment, which the shell started later by RunInShell inherits;
    // kAsNobody reads it there as $NOBODYS_LAB_EXE in place of "$0".
    qputenv("NOBODYS_LAB_EXE", QFile::encodeName(copy));
    QProcess probe;
    // The modes set above do not settle it, since a parent folder may still shut nobody out. So
    // the question is asked as that user: may the copy be executed and the row's folder be
    // written? A system without setpriv also ends with a non-zero status here, and the row is
    // skipped.
    probe.start("/bin/sh", {"-c",
                            R"(exec setpriv --reuid=65534 --regid=65534 --clear-groups )"
                            R"(sh -c 'test -x "$0" && test -w "$1"' "$0" "$1")",
                            copy, dir});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// Sets or clears the immutable attribute (chattr +i); false where the file system has none.
bool SetImmutable(const QString& path, bool on) {
    // Opened for reading only: an immutable file cannot be opened for writing, so clearing the
    // attribute would fail at this point otherwise.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The flags are read, changed by one bit and written back, because the second call sets the
    // whole word and would drop the file's other attributes.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Sets the attribute on a probe file in the row's folder, since having root is not enough where
// the file system has no such attribute.
bool CanMakeImmutable(const QString& dir) {
    Write(dir + "/probe", "");
    const bool can = Root(dir) && SetImmutable(dir + "/probe", true);
    // Cleared before the removal, because an immutable file cannot be unlinked, not even by root.
    SetImmutable(dir + "/probe", false);
    QFile::remove(dir + "/probe");
    return can;
}

// Root may still be refused a mount, in a container for example, so the probe file is bound onto
// itself to find out. It is unmounted before it is removed, as a mount point in use cannot be
// unlinked.
bool CanBindMount(const QString& dir) {
    if (!Root(dir)) {
        return false;
    }
    Write(dir + "/probe", "");
    const QByteArray probe = QFile::encodeName(dir + "/probe");
    const bool can = ::mount(probe.constData(), probe.constData(), nullptr, MS_BIND, nullptr) == 0;
    if (can) {
        ::umount(probe.constData());
    }
    QFile::remove(dir + "/probe");
    return can;
}

// A regular file under /dev, in the folder of shared memory, named after the test's folder.
QString ShmFile(const QString& dir) {
    // The temporary folder's name is unique, so two test runs on one machine do not meet in the
    // shared /dev/shm. The file lies outside the row's folder and has to be removed by the row
    // itself.
    return "/dev/shm/" + QFileInfo(dir).fileName() + ".csv";
}

bool HasShm(const QString&) {
    return QFileInfo("/dev/shm").isDir() && ::access("/dev/shm", W_OK) == 0;
}

// An address space too small for an 8000 x 8000 picture; the sanitizers' own reservations do
// not fit in any such limit.
bool CanLimitMemory(const QString&) {
#if defined(__SANITIZE_ADDRESS__)
    // GCC announces AddressSanitizer with this macro, Clang through __has_feature. The second test
    // is nested and not joined with && because a compiler without __has_feature could not parse
    // the call in the same condition.
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// Sets or clears the append-only attribute (chattr +a); false where the file system has none.
bool SetAppendOnly(const QString& path, bool on) {
    // Opened for reading only, as an append-only file refuses to be opened for plain writing and a
    // folder cannot be opened for writing at all. The same function therefore serves log.csv and
    // the folder box.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Tries the attribute on the row's folder itself and clears it at once, so that the row can fill
// the folder and the cleanup can empty it. No probe file is needed.
bool CanMakeAppendOnly(const QString& dir) {
    const bool can = Root(dir) && SetAppendOnly(dir, true);
    SetAppendOnly(dir, false);
    return can;
}

// strace runs here and may trace its child (it is missing, or ptrace is refused, in some
// containers): the rows that make system calls fail by strace's fault injection need it.
bool CanTrace(const QString&) {
    // A static set by a lambda: strace is tried once in the process and the answer serves the
    // later rows. A missing strace fails to start, a refused ptrace ends with an error, and both
    // come out as false.
    static const bool can = [] {
        QProcess probe;
        probe.start("strace", {"-f", "-o", "/dev/null", "true"});
        return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
               probe.exitCode() == 0;
    }();
    return can;
}

// The start of a row's command line that runs the program under strace ("$0" and its options
// follow). LeakSanitizer cannot work under ptrace, so a sanitizer build's program looks for no
// leaks there.
#define UNDER_STRACE \
    R"(export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; exec strace -f )"

bool CanTraceAsRoot(const QString& dir) {
    return Root(dir) && CanTrace(dir);
}

// For the row where a refused change of owner is tolerated; kNeedTraceAsRoot marks its
// counterpart, where the same refusal must fail the run. Together they cover both sides of one
// decision, whoever runs the tests.
bool CanTraceAsAnOrdinaryUser(const QString& dir) {
    return !Root(dir) && CanTrace(dir);
}

// The names in the folder that are vetrel-lab's temporaries of `name`, ending in `suffix`.
QStringList TemporariesOf(const QString& dir, const QString& name, const char* suffix = "tmp") {
    // For "a.png" the pattern matches ".a.png.vetrel-lab.AbC123.tmp" and nothing longer, as it is
    // anchored at both ends. The name is escaped so that its dot stands for a dot only. With the
    // suffix "old" it finds contents that a run set aside for good.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        "\\." + QRegularExpression::escape(name) + R"(\.vetrel-lab\.[A-Za-z0-9]{6}\.)" + suffix));
    return Names(dir).filter(pattern);
}

// A link planted by the user nobody (uid 65534) in `dir`/pub, a sticky world-writable folder
// owned by `folderOwner`, leading to `target` (relative to pub).
void PlantLink(const QString& dir, const QString& target, uid_t folderOwner) {
    // The mode is set by chmod after mkdir because the umask of 022 would take away the write bits
    // the scene needs. The link goes in before its owner is changed, and lchown changes the link
    // itself; chown would follow it and touch the target, or fail where there is none.
    ASSERT_TRUE(QDir(dir).mkdir("pub"));
    const QByteArray pub = QFile::encodeName(dir + "/pub");
    ASSERT_EQ(::chmod(pub.constData(), 01777), 0);
    ASSERT_EQ(::chown(pub.constData(), folderOwner, folderOwner), 0);
    ASSERT_TRUE(QFile::link(target, dir + "/pub/out.csv"));
    ASSERT_EQ(::lchown(QFile::encodeName(dir + "/pub/out.csv").constData(), 65534, 65534), 0);
}

// Looks at the start of the signature only: enough to tell a new picture from the text "old png"
// without decoding it.
bool IsPng(const QByteArray& data) {
    return data.startsWith("\x89PNG\r\n");
}

// The heading holds a comma, so CSV puts it in quotes, and the quotes belong to the expected
// bytes.
const QByteArray kCsvStart = "\"Уровень генератора, дБ\"";

const TargetCase::Need kNeedRoot = {"root", Root};
const TargetCase::Need kNeedImmutable = {"root and a file system with chattr +i", CanMakeImmutable};
const TargetCase::Need kNeedAppendOnly = {"root and a file system with chattr +a",
                                          CanMakeAppendOnly};
const TargetCase::Need kNeedBindMount = {"root and bind mounts", CanBindMount};
const TargetCase::Need kNeedShm = {"a writable /dev/shm", HasShm};
const TargetCase::Need kNeedMemoryLimit = {"a build without sanitizers", CanLimitMemory};
const TargetCase::Need kNeedNobody = {"root, and a temporary folder that the user nobody may enter",
                                      NobodyCanRunHere};
const TargetCase::Need kNeedTrace = {"strace, allowed to trace its child", CanTrace};
const TargetCase::Need kNeedTraceAsRoot = {"root and strace", CanTraceAsRoot};
const TargetCase::Need kNeedTraceAsAnOrdinaryUser = {"an ordinary user and strace",
                                                     CanTraceAsAnOrdinaryUser};

// Builds the rows in three steps: targets that need nothing special, then rows with links, faults,
// redirections or special rights, then device nodes. Each row checks the names left in the folder
// wherever a stray temporary could show.
std::vector<TargetCase> TargetCases() {
    std::vector<TargetCase> cases = {
        {"regular_file_replaced_keeping_its_mode",
         [](const QString& d) { Write(d + "/old.csv", "old", 0640); },
         kCsvAt10 + QStringList{"old.csv"}, 0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(Read(d + "/old.csv").endsWith(kCsvEnd));
             // The new contents come in a file of their own, so the old mode survives only if the
             // program copies it over: with the umask alone this would be 0644 and not 0640.
             EXPECT_EQ(Stat(d + "/old.csv").st_mode & 07777, 0640u);
             EXPECT_EQ(Names(d), QStringList{"old.csv"});
         }},
        {"new_file_with_the_umask", [](const QString&) {}, kCsvAt10 + QStringList{"new.csv"}, 0,
         nullptr,
         [](const QString& d) {
             EXPECT_TRUE(Read(d + "/new.csv").endsWith(kCsvEnd));
             EXPECT_EQ(Stat(d + "/new.csv").st_mode & 07777, 0644u);
             EXPECT_EQ(Names(d), QStringList{"new.csv"});
         }},
        {"link_replaces_its_target_and_stays_a_link",
         [](const QString& d) {
             Write(d + "/real.csv", "old");
             ASSERT_TRUE(QFile::link(d + "/real.csv", d + "/link.csv"));
         },
         kCsvAt10 + QStringList{"link.csv"}, 0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(S_ISLNK(Stat(d + "/link.csv").st_mode));
             EXPECT_TRUE(Read(d + "/real.csv").endsWith(kCsvEnd));
         }},
        {"read_only_file", [](const QString& d) { Write(d + "/ro.csv", "old", 0444); },
         kCsvAt10 + QStringList{"ro.csv"}, 1,
         "не удалось записать файл «ro.csv»: файл только для чтения",
         [](const QString& d) {
             // Renaming a file over another needs write permission on the folder, not on the file,
             // so mode 0444 would not by itself stop a replacement. The row holds for root as
             // well, whom the mode does not stop from writing.
             EXPECT_EQ(Read(d + "/ro.csv"), "old");
             EXPECT_EQ(Names(d), QStringList{"ro.csv"});
         }},
        {"directory", [](const QString& d) { ASSERT_TRUE(QDir(d).mkdir("sub")); },
         kCsvAt10 + QStringList{"sub"}, 1, "не удалось записать файл «sub»: это каталог",
         [](const QString& d) {
             EXPECT_TRUE(QFileInfo(d + "/sub").isDir());
             EXPECT_TRUE(Names(d + "/sub").isEmpty());
         }},
        {"missing_folder", [](const QString&) {}, kCsvAt10 + QStringList{"no/such/x.csv"}, 1,
         "не удалось записать файл «no/such/x.csv»: нет каталога «no/such»",
         [](const QString& d) { EXPECT_TRUE(Names(d).isEmpty()); }},
        {"same_file_twice_under_two_names",
         [](const QString& d) { Write(d + "/same.png", "old"); },
         {"scope", "--output", "same.png", "--csv", "./same.png"},
         2,
         "один и тот же файл «./same.png» указан для --output и --csv",
         [](const QString& d) {
             // Status 2 marks a mistake in the command line, as against 1 for a failed write. The
             // two names differ as text, so comparing the strings would not find that they are one
             // file.
             EXPECT_EQ(Read(d + "/same.png"), "old");
             EXPECT_EQ(Names(d), QStringList{"same.png"});
         }},
        {"second_output_without_a_folder_leaves_the_first_alone",
         [](const QString& d) { Write(d + "/old.png", "old"); },
         {"scope", "--output", "old.png", "--csv", "nodir/x.csv"},
         1,
         "нет каталога «nodir»",
         [](const QString& d) {
             EXPECT_EQ(Read(d + "/old.png"), "old");
             EXPECT_EQ(Names(d), QStringList{"old.png"});
         }},
        {"second_output_failing_while_written_leaves_the_first_alone",
         [](const QString& d) { Write(d + "/old.png", "old"); },
         {"scope", "--output", "old.png", "--csv", "/dev/full"},
         1,
         "не удалось записать файл «/dev/full»: Нет места на устройстве",
         [](const QString& d) {
             // /dev/full opens without complaint and fails only when written, so this error comes
             // later than a missing folder would. The picture must therefore not be put in place
             // before the CSV has been written too.
             EXPECT_EQ(Read(d + "/old.png"), "old");
             EXPECT_EQ(Names(d), QStringList{"old.png"});
         }},
    };
    // The temporary's name is longer than the target's, so with a target at the limit the program
    // has to shorten it. The lambdas below capture these names by copy, because they run long
    // after this function has returned.
    const QString longName =
        QString(251, 'n') + ".csv";  // 255 bytes, the most ext4 and tmpfs allow
    const QString longCyrillic = QString(123, QChar(0x44F)) + ".csv";  // 250 bytes in UTF-8
    const std::vector<TargetCase> faults = {
        {"second_output_immutable_leaves_the_first_alone",
         [](const QString& d) {
             Write(d + "/a.svg", "old");
             Write(d + "/b.csv", "old");
             // An immutable file can be neither written nor replaced, even by root, so the run
             // fails although its rights are sufficient.
             ASSERT_TRUE(SetImmutable(d + "/b.csv", true));
         },
         {"characteristic", "--device", "limiter", "--plot", "a.svg", "--csv", "b.csv"},
         1,
         "не удалось записать файл «b.csv»: Операция не позволена",
         [](const QString& d) {
             EXPECT_EQ(Read(d + "/a.svg"), "old");
             EXPECT_EQ(Read(d + "/b.csv"), "old");
             EXPECT_EQ(Names(d), (QStringList{"a.svg", "b.csv"}));
             // Cleared at the end, otherwise the temporary folder could not be deleted.
             SetImmutable(d + "/b.csv", false);
         },
         nullptr,
         kNeedImmutable},
        {"second_output_bind_mounted_puts_the_first_back",
         [](const QString& d) {
             Write(d + "/a.svg", "old");
             Write(d + "/b.csv", "old");
             Write(d + "/o.csv", "other");
             const QByteArray from = QFile::encodeName(d + "/o.csv");
             const QByteArray to = QFile::encodeName(d + "/b.csv");
             // A rename onto a mount point fails with EBUSY, while the file can be opened and
             // looks ordinary. So the failure comes at the swap itself, when a.svg may already
             // have its new contents, and the row shows that the old ones come back.
             ASSERT_EQ(::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr), 0);
         },
         {"characteristic", "--device", "limiter", "--plot", "a.svg", "--csv", "b.csv"},
         1,
         "не удалось записать файл «b.csv»: Устройство или ресурс занято",
         [](const QString& d) {
             // Read while the mount is in place, because afterwards the same name shows the file
             // underneath. The two readings are told apart by their contents: "other" for the
             // mounted file, "old" for the hidden one.
             const QByteArray mounted = Read(d + "/b.csv");
             ::umount(QFile::encodeName(d + "/b.csv").constData());
             EXPECT_EQ(Read(d + "/a.svg"), "old");
             EXPECT_EQ(mounted, "other");
             EXPECT_EQ(Read(d + "/b.csv"), "old");
             EXPECT_EQ(Names(d), (QStringList{"a.svg", "b.csv", "o.csv"}));
         },
         nullptr,
         kNeedBindMount},
        {"stderr_is_written_where_it_stands",
         [](const QString& d) { Write(d + "/log.txt", "earlier\n"); },
         kCsvAt10 + QStringList{"/dev/stderr"}, 0, nullptr,
         [](const QString& d) {
             // The shell opened log.txt for appending, so the earlier line must still come first
             // with the CSV after it. A program that replaced the file behind the descriptor would
             // lose that line.
             const QByteArray log = Read(d + "/log.txt");
             EXPECT_TRUE(log.startsWith("earlier\n" + kCsvStart)) << log.toStdString();
             EXPECT_TRUE(log.endsWith(kCsvEnd));
             EXPECT_EQ(Names(d), QStringList{"log.txt"});
         },
         R"(exec "$0" "$@" 2>>log.txt)"},
        {"descriptor_by_number_is_written_where_it_stands",
         [](const QString& d) { Write(d + "/out.txt", "earlier\n"); },
         kCsvAt10 + QStringList{"/dev/fd/3"}, 0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(Read(d + "/out.txt").startsWith("earlier\n" + kCsvStart));
             EXPECT_TRUE(Read(d + "/out.txt").endsWith(kCsvEnd));
         },
         R"(exec "$0" "$@" 3>>out.txt)"},
        {"stdin_open_for_reading_is_refused",
         [](const QString& d) { Write(d + "/in.txt", "input"); },
         kCsvAt10 + QStringList{"/dev/stdin"}, 1,
         "не удалось записать файл «/dev/stdin»: дескриптор 0 открыт только для чтения",
         [](const QString& d) {
             EXPECT_EQ(Read(d + "/in.txt"), "input");
             EXPECT_EQ(Names(d), QStringList{"in.txt"});
         },
         R"(exec "$0" "$@" < in.txt)"},
        {"regular_file_under_dev_is_replaced",
         [](const QString& d) {
             Write(ShmFile(d), "old");
             // A row's arguments are fixed when the table is built, before its folder has a name,
             // so the file in /dev/shm is reached through a link with a constant name.
             ASSERT_TRUE(QFile::link(ShmFile(d), d + "/shm.csv"));
         },
         kCsvAt10 + QStringList{"shm.csv"}, 0, nullptr,
         [](const QString& d) {
             // Read first and removed at once: this file is outside the temporary folder and
             // nothing else would delete it.
             const QByteArray written = Read(ShmFile(d));
             QFile::remove(ShmFile(d));
             EXPECT_TRUE(written.startsWith(kCsvStart)) << written.toStdString();
             EXPECT_TRUE(written.endsWith(kCsvEnd));
             EXPECT_TRUE(S_ISLNK(Stat(d + "/shm.csv").st_mode));
         },
         nullptr, kNeedShm},
        {"picture_without_memory_keeps_the_old_file",
         [](const QString& d) { Write(d + "/big.png", "old"); },
         {"characteristic", "--device", "limiter", "--plot", "big.png", "--size", "8000x8000"},
         1,
         "не удалось нарисовать рисунок 8000 x 8000 точек: недостаточно памяти",
         [](const QString& d) {
             // The limit is given in KiB. At four bytes a point, 8000 x 8000 points take
             // 256,000,000 bytes, or 250,000 KiB, which leaves 50,000 of the 300,000 for the
             // program and its libraries. The picture fails, yet the program still starts and can
             // report it.
             EXPECT_EQ(Read(d + "/big.png"), "old");
             EXPECT_EQ(Names(d), QStringList{"big.png"});
         },
         R"(ulimit -v 300000; exec "$0" "$@")",
         kNeedMemoryLimit},
        {"link_to_a_missing_file_writes_its_target",
         [](const QString& d) { ASSERT_TRUE(QFile::link("missing.csv", d + "/link.csv")); },
         kCsvAt10 + QStringList{"link.csv"}, 0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(S_ISLNK(Stat(d + "/link.csv").st_mode));
             EXPECT_TRUE(Read(d + "/missing.csv").endsWith(kCsvEnd));
             EXPECT_EQ(Names(d), (QStringList{"link.csv", "missing.csv"}));
         }},
        {"link_into_a_missing_folder_is_refused",
         [](const QString& d) { ASSERT_TRUE(QFile::link("nodir/x.csv", d + "/link.csv")); },
         kCsvAt10 + QStringList{"link.csv"}, 1,
         "не удалось записать файл «link.csv»: ссылка ведёт в каталог «./nodir», которого нет",
         [](const QString& d) {
             EXPECT_TRUE(S_ISLNK(Stat(d + "/link.csv").st_mode));
             EXPECT_EQ(Names(d), QStringList{"link.csv"});
         }},
        {"new_file_by_its_name_and_through_a_link_is_one_file",
         [](const QString& d) { ASSERT_TRUE(QFile::link("new.png", d + "/link.png")); },
         {"scope", "--output", "new.png", "--csv", "link.png"},
         2,
         "один и тот же файл «link.png» указан для --output и --csv",
         [](const QString& d) { EXPECT_EQ(Names(d), QStringList{"link.png"}); }},
        {"another_users_file_is_refused_as_a_shell_refuses_it",
         [](const QString& d) {
             Write(d + "/r.csv", "root's", 0644);
             // With the folder open to everyone, nobody could rename a new file over root's r.csv.
             // The refusal must therefore follow the file's own mode, 0644, as opening it for
             // writing would.
             ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0777), 0);
         },
         kCsvAt10 + QStringList{"r.csv"}, 1, "не удалось записать файл «r.csv»: Отказано в доступе",
         [](const QString& d) {
             EXPECT_EQ(Read(d + "/r.csv"), "root's");
             EXPECT_EQ(Stat(d + "/r.csv").st_uid, 0u);
             EXPECT_EQ(Names(d), QStringList{"r.csv"});
         },
         kAsNobody, kNeedNobody},
        {"name_as_long_as_the_file_system_allows", [](const QString&) {},
         kCsvAt10 + QStringList{longName}, 0, nullptr,
         [longName](const QString& d) { EXPECT_EQ(Names(d), QStringList{longName}); }},
        {"cyrillic_name_of_250_bytes", [](const QString&) {}, kCsvAt10 + QStringList{longCyrillic},
         0, nullptr,
         [longCyrillic](const QString& d) { EXPECT_EQ(Names(d), QStringList{longCyrillic}); }},
        {"closed_stdin_is_refused_as_closed", [](const QString&) {},
         kCsvAt10 + QStringList{"/dev/stdin"}, 1,
         "не удалось записать файл «/dev/stdin»: Неверный дескриптор файла",
         [](const QString& d) { EXPECT_TRUE(Names(d).isEmpty()); }, R"(exec "$0" "$@" <&-)"},
        // The message goes where standard error went, nowhere; the status says it.
        {"closed_stderr_is_refused_as_closed", [](const QString&) {},
         kCsvAt10 + QStringList{"/dev/stderr"}, 1, nullptr,
         [](const QString& d) { EXPECT_TRUE(Names(d).isEmpty()); }, R"(exec "$0" "$@" 2>&-)"},
        {"another_users_link_in_a_sticky_folder_is_not_followed",
         [](const QString& d) {
             Write(d + "/passwd", "root's");
             // The folder belongs to root and the link to nobody, so the link's owner is neither
             // the writer nor the folder's owner. Following it would let that user choose which of
             // root's files is overwritten.
             PlantLink(d, "../passwd", 0);
         },
         kCsvAt10 + QStringList{"pub/out.csv"}, 1,
         "не удалось записать файл «pub/out.csv»: это ссылка другого пользователя в общем "
         "каталоге «pub» (с битом sticky): по таким ссылкам программа не пишет",
         [](const QString& d) {
             EXPECT_EQ(Read(d + "/passwd"), "root's");
             EXPECT_EQ(Stat(d + "/passwd").st_uid, 0u);
             EXPECT_EQ(Names(d), (QStringList{"passwd", "pub"}));
             EXPECT_EQ(Names(d + "/pub"), QStringList{"out.csv"});
         },
         nullptr, kNeedRoot},
        {"another_users_dangling_link_in_a_sticky_folder_makes_nothing",
         [](const QString& d) { PlantLink(d, "../made.csv", 0); },
         kCsvAt10 + QStringList{"pub/out.csv"}, 1, "это ссылка другого пользователя",
         [](const QString& d) {
             // The link's target does not exist, so there is no file to protect; what must not
             // happen is that made.csv appears in the parent folder.
             EXPECT_EQ(Names(d), QStringList{"pub"});
             EXPECT_EQ(Names(d + "/pub"), QStringList{"out.csv"});
         },
         nullptr, kNeedRoot},
        {"the_sticky_folder_owners_link_is_followed",
         [](const QString& d) {
             Write(d + "/target.csv", "old");
             // Here nobody owns both the folder and the link, and root may follow it: a folder's
             // owner decides what lies in it anyway. Only the folder's owner differs from the
             // refused row above.
             PlantLink(d, "../target.csv", 65534);
         },
         kCsvAt10 + QStringList{"pub/out.csv"}, 0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(Read(d + "/target.csv").endsWith(kCsvEnd));
             EXPECT_TRUE(S_ISLNK(Stat(d + "/pub/out.csv").st_mode));
             EXPECT_EQ(Names(d + "/pub"), QStringList{"out.csv"});
         },
         nullptr, kNeedRoot},
        {"append_only_folder_is_refused_when_named",
         [](const QString& d) {
             ASSERT_TRUE(QDir(d).mkdir("box"));
             Write(d + "/box/old.csv", "old");
             // Set after old.csv is in place. In an append-only folder files can be added but not
             // renamed or removed, so a temporary could be made there and then neither swapped in
             // nor deleted; the run must refuse before it makes one.
             ASSERT_TRUE(SetAppendOnly(d + "/box", true));
         },
         kCsvAt10 + QStringList{"box/old.csv"}, 1,
         "не удалось записать файл «box/old.csv»: в каталог «box» можно только добавлять файлы "
         "(chattr +a), заменить в нём файл нельзя",
         [](const QString& d) {
             // Cleared before the checks, so that the folder can be deleted whatever they find.
             SetAppendOnly(d + "/box", false);
             EXPECT_EQ(Read(d + "/box/old.csv"), "old");
             EXPECT_EQ(Names(d + "/box"), QStringList{"old.csv"});
         },
         nullptr, kNeedAppendOnly},
        {"append_only_file_is_refused_when_named",
         [](const QString& d) {
             Write(d + "/log.csv", "old");
             ASSERT_TRUE(SetAppendOnly(d + "/log.csv", true));
         },
         kCsvAt10 + QStringList{"log.csv"}, 1,
         "не удалось записать файл «log.csv»: Операция не позволена",
         [](const QString& d) {
             SetAppendOnly(d + "/log.csv", false);
             EXPECT_EQ(Read(d + "/log.csv"), "old");
             EXPECT_EQ(Names(d), QStringList{"log.csv"});
         },
         nullptr, kNeedAppendOnly},
        // Faults made by strace: the plot is named first, so the first swap is a.png's.
        {"failed_undo_keeps_the_old_contents_and_names_them",
         [](const QString& d) {
             Write(d + "/a.csv", "old csv");
             Write(d + "/a.png", "old png");
         },
         {"characteristic", "--device", "limiter", "--csv", "a.csv", "--plot", "a.png"},
         1,
         "не удалось записать файл «a.csv»: Ошибка ввода/вывода; прежний файл «a.png» не удалось "
         "вернуть (Ошибка ввода/вывода), его содержимое — в «./.a.png.vetrel-lab.",
         [](const QString& d) {
             EXPECT_EQ(Read(d + "/a.csv"), "old csv");
             // The rule when=2+ fails the second renameat2 and those after it. The first swap
             // gives a.png its new picture, the swap of a.csv fails, and so does the attempt to
             // swap a.png back. The old picture is then left only in the temporary, which must be
             // kept and named in the message.
             EXPECT_TRUE(IsPng(Read(d + "/a.png")));
             const QStringList kept = TemporariesOf(d, "a.png");
             ASSERT_EQ(kept.size(), 1) << Names(d).join(' ').toStdString();
             EXPECT_EQ(Read(d + "/" + kept[0]), "old png");
             // The two targets and the one kept temporary: a.csv's own temporary must be gone.
             EXPECT_EQ(Names(d).size(), 3);
         },
         UNDER_STRACE R"(-o /dev/null -e inject=renameat2:error=EIO:when=2+ "$0" "$@")",
         kNeedTrace},
        {"old_contents_not_put_back_are_kept_under_a_name_no_run_removes",
         [](const QString& d) {
             Write(d + "/a.csv", "old csv");
             Write(d + "/a.png", "old png");
         },
         {"characteristic", "--device", "limiter", "--csv", "a.csv", "--plot", "a.png"},
         1,
         ".old»",
         [](const QString& d) {
             // With when=2..3 the swap of a.csv and the undo of a.png fail, but the fourth rename
             // works. It moves the old picture from its .tmp name to an .old one, which the
             // cleanup of later runs does not match.
             const QStringList kept = TemporariesOf(d, "a.png", "old");
             ASSERT_EQ(kept.size(), 1) << Names(d).join(' ').toStdString();
             EXPECT_EQ(Read(d + "/" + kept[0]), "old png");
             // A second run without faults, writing the same two files: this is the run that would
             // remove a .tmp leftover of a.png, and it must leave the .old one with its contents.
             const ProgramRun next = RunLabProgram(
                 {"characteristic", "--device", "limiter", "--csv", "a.csv", "--plot", "a.png"}, d);
             EXPECT_EQ(next.status, 0) << next.err.toStdString();
             EXPECT_EQ(Names(d), (QStringList{kept[0], "a.csv", "a.png"}));
             EXPECT_EQ(Read(d + "/" + kept[0]), "old png");
         },
         UNDER_STRACE R"(-o /dev/null -e inject=renameat2:error=EIO:when=2..3 "$0" "$@")",
         kNeedTrace},
        {"interrupted_calls_are_made_again",
         [](const QString& d) {
             Write(d + "/a.csv", "old");
             Write(d + "/a.png", "old");
         },
         {"characteristic", "--device", "limiter", "--csv", "a.csv", "--plot", "a.png"},
         0,
         nullptr,
         [](const QString& d) {
             // Without --from and --to the last record is the one for 20 dB. A whole last record
             // shows that the interrupted write was taken up again and lost nothing.
             EXPECT_TRUE(Read(d + "/a.csv").endsWith("20,5,3.5,1.3782\r\n"));
             EXPECT_TRUE(IsPng(Read(d + "/a.png")));
             EXPECT_EQ(Names(d), (QStringList{"a.csv", "a.png"}));
         },
         UNDER_STRACE
         R"(-o /dev/null -e inject=fsync,renameat2,fchmod,fchown,flock,unlinkat,write:error=EINTR:when=1 "$0" "$@" > /dev/null)",
         kNeedTrace},
        // Every other open in the folder interrupted (the temporary's among them): each is made
        // again.
        {"interrupted_opens_in_the_folder_are_made_again",
         [](const QString& d) { Write(d + "/a.csv", "old"); }, kCsvAt10 + QStringList{"a.csv"}, 0,
         nullptr,
         [](const QString& d) {
             // The rule when=1+2 fails calls 1, 3, 5 and so on. A repeated open is then an even
             // call and gets through, so one repetition is enough for each.
             EXPECT_TRUE(Read(d + "/a.csv").endsWith(kCsvEnd));
             EXPECT_EQ(Names(d), QStringList{"a.csv"});
         },
         UNDER_STRACE R"(-o /dev/null -P "$PWD" -e inject=openat:error=EINTR:when=1+2 "$0" "$@")",
         kNeedTrace},
        {"link_changed_between_two_looks_is_looked_at_again",
         [](const QString& d) {
             Write(d + "/real.csv", "old");
             ASSERT_TRUE(QFile::link("real.csv", d + "/link.csv"));
         },
         kCsvAt10 + QStringList{"link.csv"}, 0, nullptr,
         [](const QString& d) {
             // An EINVAL from readlink means that the name is no link. Taken at its word, it would
             // have the program replace link.csv itself, and real.csv would keep "old".
             EXPECT_TRUE(Read(d + "/real.csv").endsWith(kCsvEnd));
             EXPECT_TRUE(S_ISLNK(Stat(d + "/link.csv").st_mode));
         },
         // What readlink says of a name that is no link (any more), for the program's first
         // look at the link only; strace's note on the path goes to /dev/null, the program's
         // messages to the test.
         R"(exec 3>&2; )" UNDER_STRACE R"(-o /dev/null -P link.csv )"
         R"(-e inject=readlink,readlinkat:error=EINVAL:when=1 )"
         R"(sh -c 'exec "$0" "$@" 2>&3 3>&-' "$0" "$@" 2>/dev/null)",
         kNeedTrace},
        {"mode_that_cannot_be_set_fails_the_run",
         [](const QString& d) { Write(d + "/a.csv", "old", 0640); },
         kCsvAt10 + QStringList{"a.csv"}, 1,
         "не удалось записать файл «a.csv»: не удалось сохранить права: Ошибка ввода/вывода",
         [](const QString& d) {
             // The mode is set on the temporary, before the swap, so a failure there costs the old
             // file nothing and the temporary is removed.
             EXPECT_EQ(Read(d + "/a.csv"), "old");
             EXPECT_EQ(Names(d), QStringList{"a.csv"});
         },
         UNDER_STRACE R"(-o /dev/null -e inject=fchmod:error=EIO "$0" "$@")", kNeedTrace},
        {"owner_that_cannot_be_kept_fails_the_run",
         [](const QString& d) { Write(d + "/a.csv", "old"); }, kCsvAt10 + QStringList{"a.csv"}, 1,
         "не удалось записать файл «a.csv»: не удалось сохранить владельца и группу: Ошибка "
         "ввода/вывода",
         [](const QString& d) {
             EXPECT_EQ(Read(d + "/a.csv"), "old");
             EXPECT_EQ(Names(d), QStringList{"a.csv"});
         },
         UNDER_STRACE R"(-o /dev/null -e inject=fchown:error=EIO "$0" "$@")", kNeedTrace},
        {"owner_refused_to_root_fails_the_run",
         [](const QString& d) { Write(d + "/a.csv", "old"); }, kCsvAt10 + QStringList{"a.csv"}, 1,
         "не удалось записать файл «a.csv»: не удалось сохранить владельца и группу: Операция не "
         "позволена",
         [](const QString& d) { EXPECT_EQ(Read(d + "/a.csv"), "old"); },
         UNDER_STRACE R"(-o /dev/null -e inject=fchown:error=EPERM "$0" "$@")", kNeedTraceAsRoot},
        // As cp -p: a user who may not give the file away keeps it, without the set-id bits.
        {"owner_refused_to_an_ordinary_user_drops_the_set_id_bits",
         [](const QString& d) { Write(d + "/tool", "old", 06755); }, kCsvAt10 + QStringList{"tool"},
         0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(Read(d + "/tool").endsWith(kCsvEnd));
             // 06755 without the set-user-id and set-group-id bits is 0755. Kept, those bits would
             // make the new file run with the rights of whoever owns it now, not of the owner who
             // granted them.
             EXPECT_EQ(Stat(d + "/tool").st_mode & 07777, 0755u);
         },
         UNDER_STRACE R"(-o /dev/null -e inject=fchown:error=EPERM "$0" "$@")",
         kNeedTraceAsAnOrdinaryUser},
        {"old_contents_that_cannot_be_removed_are_named",
         [](const QString& d) { Write(d + "/a.csv", "old"); }, kCsvAt10 + QStringList{"a.csv"}, 1,
         "vetrel-lab: ошибка: файлы записаны, но прежнее содержимое «a.csv» не удалось удалить из "
         "«./.a.csv.vetrel-lab.",
         [](const QString& d) {
             // The swap exchanges the two files, so after it the temporary's name holds the old
             // contents. Removing it is the last step; when that fails the new file is already in
             // place, and the status is 1 only because something was left behind.
             EXPECT_TRUE(Read(d + "/a.csv").endsWith(kCsvEnd));
             const QStringList left = TemporariesOf(d, "a.csv");
             ASSERT_EQ(left.size(), 1) << Names(d).join(' ').toStdString();
             EXPECT_EQ(Read(d + "/" + left[0]), "old");
             // The next run that writes the file removes it.
             EXPECT_EQ(RunLabProgram(kCsvAt10 + QStringList{"a.csv"}, d).status, 0);
             EXPECT_EQ(Names(d), QStringList{"a.csv"});
         },
         UNDER_STRACE R"(-o /dev/null -e inject=unlinkat:error=EIO:when=1 "$0" "$@")", kNeedTrace},
        {"folder_synced_after_the_new_name", [](const QString&) {},
         kCsvAt10 + QStringList{"new.csv"}, 0, nullptr,
         [](const QString& d) {
             // strace -y shows each descriptor's file: the folder's fsync comes after the rename.
             const QStringList trace = QString::fromUtf8(Read(d + "/trace.txt")).split('\n');
             // strace -y prints the real path of a descriptor, so the folder's name is resolved
             // first; a temporary folder reached through a link would otherwise never match.
             const QString folder = QFileInfo(d).canonicalFilePath();
             qsizetype renamed = -1;
             qsizetype synced = -1;
             for (qsizetype i = 0; i < trace.size(); ++i) {
                 // The loop keeps the last match of each kind, so a later rename moves the mark
                 // on. A rename with no sync after it leaves synced below renamed, and the
                 // starting value of -1 does the same when no sync is found.
                 if (trace[i].contains("renameat2(") && trace[i].contains("new.csv")) {
                     renamed = i;
                 }
                 if (trace[i].contains("fsync(") && trace[i].contains("<" + folder + ">)") &&
                     trace[i].endsWith("= 0")) {
                     synced = i;
                 }
             }
             EXPECT_GE(renamed, 0) << trace.join('\n').toStdString();
             EXPECT_GT(synced, renamed) << trace.join('\n').toStdString();
         },
         UNDER_STRACE R"(-y -o trace.txt -e trace=renameat2,fsync "$0" "$@")", kNeedTrace},
        {"set_user_and_group_ids_kept", [](const QString& d) { Write(d + "/tool", "old", 06755); },
         kCsvAt10 + QStringList{"tool"}, 0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(Read(d + "/tool").endsWith(kCsvEnd));
             // The counterpart of the row where the owner is refused: when the owner can be kept,
             // the set-id bits stay. A change of owner may clear them, so the mode has to be
             // complete after it.
             EXPECT_EQ(Stat(d + "/tool").st_mode & 07777, 06755u);
         }},
    };
    cases.insert(cases.end(), faults.begin(), faults.end());
    {
        // Device nodes of the folder's own: a program that renamed a file over them would turn
        // them into regular files.
        cases.push_back({"null_device_written_directly",
                         [](const QString& d) {
                             // Major 1, minor 3 is Linux's null device. The node is made in the
                             // row's folder so that a mistake would destroy this copy and not the
                             // system's /dev/null, which root could replace.
                             ASSERT_EQ(::mknod(QFile::encodeName(d + "/null").constData(),
                                               S_IFCHR | 0666, makedev(1, 3)),
                                       0);
                         },
                         kCsvAt10 + QStringList{"null"}, 0, nullptr,
                         [](const QString& d) {
                             EXPECT_TRUE(S_ISCHR(Stat(d + "/null").st_mode));
                             EXPECT_EQ(Names(d), QStringList{"null"});
                         },
                         nullptr, kNeedRoot});
        cases.push_back({"full_device_reports_a_full_disk",
                         [](const QString& d) {
                             // Major 1, minor 7 is the device that answers each write with "no
                             // space left", so a full disk can be had without filling one.
                             ASSERT_EQ(::mknod(QFile::encodeName(d + "/full").constData(),
                                               S_IFCHR | 0666, makedev(1, 7)),
                                       0);
                         },
                         kCsvAt10 + QStringList{"full"}, 1,
                         "не удалось записать файл «full»: Нет места на устройстве",
                         [](const QString& d) {
                             EXPECT_TRUE(S_ISCHR(Stat(d + "/full").st_mode));
                             EXPECT_EQ(Names(d), QStringList{"full"});
                         },
                         nullptr, kNeedRoot});
    }
    return cases;
}

// Joins the fixture, for its umask, with the row as the test's parameter.
class OutputTargetRows : public OutputTargetsTest,
                         public ::testing::WithParamInterface<TargetCase> {};

// Takes a row through its life: check the need, prepare the folder, run the program, compare
// status and messages, then look at what was left behind.
TEST_P(OutputTargetRows, EachTargetIsWrittenOrLeftAsItWas) {
    const TargetCase& c = GetParam();
    // A folder for this row alone; the fixture's dir_ is not used here, so the exact lists of
    // names start from nothing.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Asked about the same folder the row will use, and before it is prepared, since a check may
    // add and remove a probe file or open the folder's mode.
    if (c.need.can != nullptr && !c.need.can(dir.path())) {
        GTEST_SKIP() << "needs " << c.need.what;
    }
    c.prepare(dir.path());
    const ProgramRun run = c.shell != nullptr ? RunInShell(c.shell, c.args, dir.path())
                                              : RunLabProgram(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    // No message means that standard error must be empty, not merely unchecked, so a stray warning
    // fails a row that should succeed.
    if (c.message == nullptr) {
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    } else {
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    c.leftBehind(dir.path());
}

INSTANTIATE_TEST_SUITE_P(OutputTargetsTest, OutputTargetRows, ::testing::ValuesIn(TargetCases()),
                         vetrel::testing::RowName());

TEST_F(OutputTargetsTest, AFifoGetsItsBytesAndStaysAFifo) {
    const QByteArray fifo = QFile::encodeName(Path("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Held open for reading and writing, the pipe has a reader when the program opens it and
    // keeps what it got until it is read here.
    const int fd = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const ProgramRun run = RunLabProgram(kCsvAt10 + QStringList{"pipe"}, dir_.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    char buffer[4096];
    // One read is enough, as a single record and its header are far below 4096 bytes. Because the
    // descriptor does not block, an empty pipe gives -1 at once and fails the next check; it does
    // not hang the test.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(QByteArray(buffer, int(n)).endsWith(kCsvEnd));
    EXPECT_TRUE(S_ISFIFO(Stat(Path("pipe")).st_mode));
}

TEST_F(OutputTargetsTest, AFileNameThatIsNoUtf8IsUsedAsGiven) {
    // Through the shell, which passes the bytes on untouched.
    QProcess shell;
    shell.setWorkingDirectory(dir_.path());
    // The shell's printf makes the bytes 377 and 376 (octal), which never occur in UTF-8. An
    // argument passed through QProcess starts as a QString and could not carry them faithfully.
    shell.start("/bin/sh", {"-c",
                            "exec \"$0\" characteristic --device limiter --csv \"$(printf "
                            "'\\377\\376.csv')\"",
                            LabProgram()});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // The folder's name is encoded first and the raw bytes appended after, so they never pass
    // through a QString.
    const QByteArray written = QFile::encodeName(dir_.path()).append("/\xff\xfe.csv");
    EXPECT_EQ(::access(written.constData(), F_OK), 0);
    // Removed by its bytes: the folder's cleanup cannot name it.
    ::unlink(written.constData());
}

// A full disk: a small tmpfs filled to the last block. Mounting needs root; without it the test
// is skipped (the device rows above cover the message with /dev/full).
TEST_F(OutputTargetsTest, AFullDiskLeavesTheOldFileWhole) {
    const QString mountPoint = Path("small");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("small"));
    const QByteArray point = QFile::encodeName(mountPoint);
    if (::geteuid() != 0 || ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    // Written before the filler, while there is still room for it.
    Write(mountPoint + "/old.csv", "old");
    {
        // Unbuffered, so that each write reaches the file system and its result tells whether the
        // block fitted. The loop ends at the first block that does not: with 4 KiB pages the 64k
        // hold 16 of them, and old.csv has taken one.
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    const ProgramRun run = RunLabProgram(
        {"characteristic", "--device", "limiter", "--csv", "small/old.csv"}, dir_.path());
    // What the checks need is collected before the unmount, since the files vanish with the tmpfs.
    // The checks come after it, so a failing one cannot leave the mount behind.
    const QByteArray old = Read(mountPoint + "/old.csv");
    const QStringList names = Names(mountPoint);
    ::umount(point.constData());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vetrel-lab: ошибка: не удалось записать файл «small/old.csv»: Нет места на "
              "устройстве\n");
    EXPECT_EQ(old, "old");
    EXPECT_EQ(names, (QStringList{"filler", "old.csv"}));
}

// There is no field for the output, which went to the file given to RunWithStdoutTo.
struct StdoutRun {
    int status;
    QString err;
};

// QProcess opens the file as the program's standard output, so with /dev/full the writes of the
// program itself fail, with no shell in between.
StdoutRun RunWithStdoutTo(const QStringList& args, const QString& file) {
    QProcess process;
    process.setStandardOutputFile(file);
    process.start(LabProgram(), args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST_F(OutputTargetsTest, AStandardOutputThatCannotTakeTheTextIsAFailure) {
    const QString full = QStringLiteral(
        "vetrel-lab: ошибка: не удалось записать стандартный вывод: Нет места на "
        "устройстве\n");
    // Different ways to standard output: tables, CSV asked for with "-", and the help. Each must
    // notice the failed write and give the same message and status.
    for (const QStringList& args :
         {QStringList{"snr"}, QStringList{"characteristic", "--device", "limiter"},
          kCsvAt10 + QStringList{"-"}, QStringList{"--help"}, QStringList{"timing"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const StdoutRun run = RunWithStdoutTo(args, "/dev/full");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, full);
    }
    QProcess closed;
    // A closed descriptor is another failure than a full one and has its own message; only a shell
    // redirection can start the program in that state.
    closed.start("/bin/sh", {"-c", "exec \"$0\" snr >&-", LabProgram()});
    ASSERT_TRUE(closed.waitForFinished(60000));
    EXPECT_EQ(closed.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(closed.readAllStandardError()),
              "vetrel-lab: ошибка: не удалось записать стандартный вывод: он закрыт\n");
}

// A long run of the program writing s.png in the test's folder, stopped when the test is done.
class LongRun {
public:
    // The large number of redraws keeps the run computing long after its temporary is made, which
    // gives a test time to act in between.
    explicit LongRun(const QString& dir) {
        process_.setWorkingDirectory(dir);
        process_.start(LabProgram(), {"scope", "--redraws", "100000", "--output", "s.png"});
    }
    // Waits after the kill, so the process is gone before its folder is deleted. In the tests the
    // folder is declared before the run and therefore outlives it.
    ~LongRun() {
        process_.kill();
        process_.waitForFinished(60000);
    }
    // Valid while the run lasts: QProcess gives 0 once the process has ended, and kill with 0
    // would signal the test's own process group. Take it before waitForFinished().
    qint64 pid() const { return process_.processId(); }
    bool waitForFinished() { return process_.waitForFinished(60000); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }

private:
    QProcess process_;
};

// Waits until the run has made its temporary of `name` (it does so before it computes); its
// name.
QString WaitForTemporary(const QString& dir, const QString& name = "s.png") {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (const QStringList found = TemporariesOf(dir, name); !found.isEmpty()) {
            return found.first();
        }
        QThread::msleep(2);
    }
    return QString();
}

TEST_F(OutputTargetsTest, ARunEndedByASignalRemovesItsTemporaries) {
    // Signals of several kinds, a real-time one included, that end a process by default. Each gets
    // a fresh folder, so a leftover of one cannot be blamed on the next.
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGRTMIN + 2}) {
        SCOPED_TRACE(::strsignal(signal));
        QTemporaryDir dir;
        Write(dir.filePath("s.png"), "old");
        LongRun run(dir.path());
        // A signal sent before the temporary exists would prove nothing: there would be nothing to
        // remove.
        ASSERT_FALSE(WaitForTemporary(dir.path()).isEmpty());
        ASSERT_EQ(::kill(pid_t(run.pid()), signal), 0);
        ASSERT_TRUE(run.waitForFinished());
        // CrashExit is how QProcess reports an end by a signal. So the program may not clean up
        // and then exit with a status of its own; its caller must still see the signal.
        EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(Names(dir.path()), QStringList{"s.png"});
        EXPECT_EQ(Read(dir.filePath("s.png")), "old");
    }
}

TEST_F(OutputTargetsTest, AClosedPipeOnTheStandardOutputLeavesNoTemporary) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // nobody will read
    // Started with posix_spawn and not with QProcess, because the test must decide how SIGPIPE
    // stands in the child. An ignored signal stays ignored across exec, and the write would then
    // fail with EPIPE where the test wants the signal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const QByteArray exe = QFile::encodeName(LabProgram());
    const QByteArray csv = QFile::encodeName(Path("out.csv"));
    char* const argv[] = {const_cast<char*>(exe.constData()),
                          const_cast<char*>("characteristic"),
                          const_cast<char*>("--device"),
                          const_cast<char*>("limiter"),
                          const_cast<char*>("--csv"),
                          const_cast<char*>(csv.constData()),
                          nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, exe.constData(), &actions, &attributes, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The run has to die of SIGPIPE itself, as any program in a shell pipeline does, and still
    // leave neither out.csv nor its temporary.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_TRUE(Names(dir_.path()).isEmpty()) << Names(dir_.path()).join(' ').toStdString();
}

TEST_F(OutputTargetsTest, AKilledRunsLeftoverIsRemovedByTheNextRunThatWritesTheFile) {
    Write(Path("s.png"), "old");
    QString leftover;
    {
        LongRun run(dir_.path());
        leftover = WaitForTemporary(dir_.path());
        ASSERT_FALSE(leftover.isEmpty());
        // SIGKILL cannot be caught, so this is the case where the run has no chance to tidy up and
        // the work falls to a later one.
        ASSERT_EQ(::kill(pid_t(run.pid()), SIGKILL), 0);
        ASSERT_TRUE(run.waitForFinished());
    }
    EXPECT_EQ(Names(dir_.path()), (QStringList{leftover, "s.png"}));
    EXPECT_EQ(Read(Path("s.png")), "old");
    // Another file's run leaves it alone; the next run of s.png removes it.
    ASSERT_EQ(RunLabProgram({"scope", "--output", "t.png"}, dir_.path()).status, 0);
    // Writing t.png must not touch the leftover: its name says that it belongs to s.png, and only
    // a run with that target clears it.
    EXPECT_EQ(Names(dir_.path()), (QStringList{leftover, "s.png", "t.png"}));
    const ProgramRun next = RunLabProgram({"scope", "--output", "s.png"}, dir_.path());
    EXPECT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(Names(dir_.path()), (QStringList{"s.png", "t.png"}));
}

TEST_F(OutputTargetsTest, ALiveRunsTemporaryIsNoLeftover) {
    LongRun slow(dir_.path());
    const QString temporary = WaitForTemporary(dir_.path());
    ASSERT_FALSE(temporary.isEmpty());
    const ProgramRun quick = RunLabProgram({"scope", "--output", "s.png"}, dir_.path());
    EXPECT_EQ(quick.status, 0) << quick.err.toStdString();
    // The quick run finds a temporary of its own target, just like a leftover by name, and must
    // see that its owner is still alive. The slow run would otherwise lose the file it is writing.
    EXPECT_EQ(Names(dir_.path()), (QStringList{temporary, "s.png"}));
    ASSERT_EQ(::kill(pid_t(slow.pid()), SIGTERM), 0);
    ASSERT_TRUE(slow.waitForFinished());
    EXPECT_EQ(Names(dir_.path()), QStringList{"s.png"});
}

TEST_F(OutputTargetsTest, AClosedStandardOutputIsReportedBeforeAnyOutputIsOpened) {
    // A FIFO without a reader would hold the run at its opening: the closed standard output is
    // met first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    const ProgramRun run = RunInShell(
        R"(exec "$0" "$@" >&-)",
        {"scope", "--redraws", "100000", "--output", "s.png", "--csv", "pipe"}, dir_.path());
    // Had the run opened the pipe or started its redraws first, it would not have ended in time,
    // and RunInShell would have given -1.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vetrel-lab: ошибка: не удалось записать стандартный вывод: он закрыт\n");
    EXPECT_EQ(Names(dir_.path()), QStringList{"pipe"});
}

TEST_F(OutputTargetsTest, ANonBlockingStandardOutputIsWaitedFor) {
    // A pipe of one page, non-blocking, read only after the program has filled it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    // The flag belongs to the open pipe and not to the descriptor number, so it holds for the
    // child's standard output after dup2.
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    // The child must not keep a reading end of its own pipe; if the test went away, its writes
    // would wait for a reader that is itself.
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const QByteArray exe = QFile::encodeName(LabProgram());
    // Six characteristics of 140 levels each: about 30 kB, several times the pipe.
    char* const argv[] = {const_cast<char*>(exe.constData()),
                          const_cast<char*>("characteristic"),
                          const_cast<char*>("--device"),
                          const_cast<char*>("limiter,compressor,expander,clipper,compander,off"),
                          const_cast<char*>("--from=-99"),
                          const_cast<char*>("--to=40"),
                          const_cast<char*>("--csv"),
                          const_cast<char*>("-"),
                          nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, exe.constData(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    QByteArray out;
    char buffer[1024];
    // Reads until the end of the file, which comes only when no writing end is open; that is why
    // the parent closed its own above. An interrupted read is repeated, any other error ends the
    // loop.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            out.append(buffer, n);
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The header and a record for each level of each device.
    EXPECT_EQ(out.count("\r\n"), 1 + 6 * 140);
    EXPECT_TRUE(out.startsWith("Устройство,")) << out.left(80).toStdString();
    EXPECT_TRUE(out.endsWith("без регулятора,40,40,34,77.5\r\n")) << out.right(80).toStdString();
}

TEST(TemporaryNameTest, FitsTheFileSystemAndCutsNoCharacter) {
    EXPECT_EQ(posix::TemporaryName("ou.csv", "AbC123", 255), ".ou.csv.vetrel-lab.AbC123.tmp");
    // 251 bytes: "a" and 123 two-byte letters and ".csv". The name part may keep 255 - 23 bytes,
    // which would end inside a letter, so one byte fewer is kept.
    const QByteArray name = "a" + QString(123, QChar(0x44F)).toUtf8() + ".csv";
    // The dot, ".vetrel-lab.", the six characters and ".tmp" take 1 + 12 + 6 + 4 = 23 bytes, which
    // leaves 232. After the "a", 231 bytes hold 115 letters and half of another, so 231 bytes are
    // kept and the whole name has 254.
    const QByteArray temporary = posix::TemporaryName(name, "AbC123", 255);
    EXPECT_EQ(temporary, "." + name.left(231) + ".vetrel-lab.AbC123.tmp");
    EXPECT_LE(temporary.size(), 255);
    // Half a letter would become a replacement character on the way to QString and come back as
    // other bytes, so an unchanged round trip shows that none was cut.
    EXPECT_EQ(QString::fromUtf8(temporary).toUtf8(), temporary);  // valid UTF-8
}

TEST_F(OutputTargetsTest, ANameOfADescriptorTheCallerDidNotHandIsRefused) {
    // The caller hands 0, 1 and 2 (the shell closes what the test's own caller may have
    // handed on); the numbers after them are the program's own files, the plot's temporary
    // among them. However the name is spelt, and through a planted link, it is
    // refused as a shell refuses a descriptor it was not given.
    ASSERT_TRUE(QFile::link("/dev/fd/4", Path("planted.csv")));
    for (int fd = 3; fd <= 8; ++fd) {
        const QString n = QString::number(fd);
        // Spellings that a comparison with the plain text "/dev/fd/" would miss: through /proc,
        // with a doubled slash, through "..", and by a link whose own name gives no hint.
        for (const QString& name : {"/dev/fd/" + n, "/proc/self/fd/" + n, "/dev//fd/" + n,
                                    "/dev/fd/../fd/" + n, QString("planted.csv")}) {
            SCOPED_TRACE(name.toStdString());
            Write(Path("a.png"), "old");
            // The redirections close 3 to 8 for the program at its start; whatever stands behind
            // these numbers later was opened by the program itself.
            const ProgramRun run = RunInShell(
                R"(exec "$0" "$@" 3>&- 4>&- 5>&- 6>&- 7>&- 8>&-)",
                {"characteristic", "--device", "limiter", "--plot", "a.png", "--csv", name},
                dir_.path());
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "vetrel-lab: ошибка: не удалось записать файл «" + name +
                                   "»: Неверный дескриптор файла\n");
            // The plot is untouched and without a temporary although only the CSV's name was
            // refused: the outputs succeed or fail together.
            EXPECT_EQ(Read(Path("a.png")), "old");
            EXPECT_EQ(Names(dir_.path()), (QStringList{"a.png", "planted.csv"}));
        }
    }
}

TEST_F(OutputTargetsTest, AFolderMovedOrReplacedWhileTheRunComputesKeepsItsFiles) {
    // Two cases: the old path leads nowhere, or it leads to a new and empty folder. In the second
    // a program that trusts the path would put its picture into the wrong folder without any
    // error.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "moved");
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
        Write(dir.filePath("sub/a.png"), "old");
        const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        // The plot's temporary is made, then the run waits at the pipe for its reader.
        QProcess run;
        run.setWorkingDirectory(dir.path());
        run.start(LabProgram(), {"characteristic", "--device", "limiter", "--plot", "sub/a.png",
                                 "--csv", "pipe"});
        ASSERT_FALSE(WaitForTemporary(dir.filePath("sub"), "a.png").isEmpty());
        ASSERT_TRUE(QDir(dir.path()).rename("sub", "moved"));
        if (replaced) {
            ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
        }
        // Opening a FIFO for reading waits for a writer and lets the waiting program go on, so the
        // folder has surely been moved by then. The reader is closed only after the run has ended,
        // as a pipe without a reader would end it by SIGPIPE.
        const int reader = ::open(fifo.constData(), O_RDONLY);
        ASSERT_GE(reader, 0);
        ASSERT_TRUE(run.waitForFinished(60000));
        ::close(reader);
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(run.readAllStandardError()),
                  "vetrel-lab: ошибка: не удалось записать файл «sub/a.png»: каталог «sub» "
                  "перемещён или заменён, пока программа работала\n");
        // The temporary has gone from the moved folder although the path the program was given no
        // longer leads there, so it cannot have been removed by that path.
        EXPECT_EQ(Names(dir.filePath("moved")), QStringList{"a.png"});
        EXPECT_EQ(Read(dir.filePath("moved/a.png")), "old");
        EXPECT_TRUE(Names(dir.filePath("sub")).isEmpty());
    }
}

TEST_F(OutputTargetsTest, DevStdoutIsTheStandardOutput) {
    // Named as a file, the program's own standard output takes the CSV in place of the table,
    // as "-" does, and is not replaced.
    const ProgramRun run = RunLabProgram(kCsvAt10 + QStringList{"/dev/stdout"});
    // An empty standard error together with the CSV alone on standard output: had the table been
    // printed as well, the output would not start with the CSV's heading.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("\"Уровень генератора, дБ\"")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QString::fromLatin1(kCsvEnd)));
}

}  // namespace
}  // namespace vetrel::lab::testing
