// SPDX-License-Identifier: GPL-3.0-or-later
// What vetrel-lab leaves behind for every kind of output target, and a standard output that
// cannot be written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

#include "tests/lab/lab_fixture.h"
#include "tests/support/qt_printers.h"

namespace vetrel::lab::testing {
namespace {

// The compressor at 10 dB: one CSV record after the header (2.5 dB, 1.0335 V).
const QByteArray kCsvEnd = "10,2.5,1,1.0335\r\n";
const QStringList kCsvAt10 = {"characteristic", "--device", "compressor", "--from", "10",
                              "--to",           "10",       "--csv"};

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Write(const QString& path, const QByteArray& data, mode_t mode = 0644) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

struct stat Stat(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The names in the folder, hidden temporaries included.
QStringList Names(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class OutputTargetsTest : public LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        previousMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(previousMask_);
        LabTest::TearDown();
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    mode_t previousMask_ = 0;
};

struct TargetCase {
    const char* name;
    std::function<void(const QString& dir)> prepare;
    QStringList args;  // run in the folder
    int status;
    const char* message;  // part of standard error; nullptr when it must be empty
    std::function<void(const QString& dir)> leftBehind;
};

TEST_F(OutputTargetsTest, EachTargetIsWrittenOrLeftAsItWas) {
    const bool root = ::geteuid() == 0;
    std::vector<TargetCase> cases = {
        {"regular_file_replaced_keeping_its_mode",
         [](const QString& d) { Write(d + "/old.csv", "old", 0640); },
         kCsvAt10 + QStringList{"old.csv"}, 0, nullptr,
         [](const QString& d) {
             EXPECT_TRUE(Read(d + "/old.csv").endsWith(kCsvEnd));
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
             EXPECT_EQ(Read(d + "/old.png"), "old");
             EXPECT_EQ(Names(d), QStringList{"old.png"});
         }},
    };
    if (root) {
        // Device nodes of the folder's own: a program that renamed a file over them would turn
        // them into regular files.
        cases.push_back({"null_device_written_directly",
                         [](const QString& d) {
                             ASSERT_EQ(::mknod(QFile::encodeName(d + "/null").constData(),
                                               S_IFCHR | 0666, makedev(1, 3)),
                                       0);
                         },
                         kCsvAt10 + QStringList{"null"}, 0, nullptr,
                         [](const QString& d) {
                             EXPECT_TRUE(S_ISCHR(Stat(d + "/null").st_mode));
                             EXPECT_EQ(Names(d), QStringList{"null"});
                         }});
        cases.push_back({"full_device_reports_a_full_disk",
                         [](const QString& d) {
                             ASSERT_EQ(::mknod(QFile::encodeName(d + "/full").constData(),
                                               S_IFCHR | 0666, makedev(1, 7)),
                                       0);
                         },
                         kCsvAt10 + QStringList{"full"}, 1,
                         "не удалось записать файл «full»: Нет места на устройстве",
                         [](const QString& d) {
                             EXPECT_TRUE(S_ISCHR(Stat(d + "/full").st_mode));
                             EXPECT_EQ(Names(d), QStringList{"full"});
                         }});
    }
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        c.prepare(dir.path());
        const ProgramRun run = RunLabProgram(c.args, dir.path());
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        if (c.message == nullptr) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        }
        c.leftBehind(dir.path());
    }
}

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
    shell.start("/bin/sh", {"-c",
                            "exec \"$0\" characteristic --device limiter --csv \"$(printf "
                            "'\\377\\376.csv')\"",
                            QStringLiteral(VETREL_LAB_EXE)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(::access(QFile::encodeName(dir_.path()).append("/\xff\xfe.csv").constData(), F_OK),
              0);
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
    Write(mountPoint + "/old.csv", "old");
    {
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    const ProgramRun run = RunLabProgram(
        {"characteristic", "--device", "limiter", "--csv", "small/old.csv"}, dir_.path());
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

struct StdoutRun {
    int status;
    QString err;
};

StdoutRun RunWithStdoutTo(const QStringList& args, const QString& file) {
    QProcess process;
    process.setStandardOutputFile(file);
    process.start(QStringLiteral(VETREL_LAB_EXE), args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST_F(OutputTargetsTest, AStandardOutputThatCannotTakeTheTextIsAFailure) {
    const QString full = QStringLiteral(
        "vetrel-lab: ошибка: не удалось записать стандартный вывод: Нет места на "
        "устройстве\n");
    for (const QStringList& args :
         {QStringList{"snr"}, QStringList{"characteristic", "--device", "limiter"},
          kCsvAt10 + QStringList{"-"}, QStringList{"--help"}, QStringList{"timing"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const StdoutRun run = RunWithStdoutTo(args, "/dev/full");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, full);
    }
    QProcess closed;
    closed.start("/bin/sh", {"-c", "exec \"$0\" snr >&-", QStringLiteral(VETREL_LAB_EXE)});
    ASSERT_TRUE(closed.waitForFinished(60000));
    EXPECT_EQ(closed.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(closed.readAllStandardError()),
              "vetrel-lab: ошибка: не удалось записать стандартный вывод: он закрыт\n");
}

TEST_F(OutputTargetsTest, DevStdoutIsTheStandardOutput) {
    // Named as a file, the program's own standard output takes the CSV in place of the table,
    // as "-" does, and is not replaced.
    const ProgramRun run = RunLabProgram(kCsvAt10 + QStringList{"/dev/stdout"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("\"Уровень генератора, дБ\"")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QString::fromLatin1(kCsvEnd)));
}

}  // namespace
}  // namespace vetrel::lab::testing
