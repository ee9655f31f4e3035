// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first drawn frame and peak memory of the bench (vetrel_startup) against a bare
// Qt window of its size (bare_window), both beside this program. The two run in turn, A B A B,
// after warm-up pairs that are not counted; each run's start-up is the time from just before
// this program starts it to the first frame it reports (first_frame.h, the same clock), its
// peak memory the kernel's maximum resident set of the finished run (wait4), and on Linux the
// processor time the run took (user and system, to its first frame and its end: the figure
// least moved by the machine's other work, as it leaves out waiting). Ratios are taken
// pair by pair, so that a drift of the machine's speed moves both programs of a pair alike, and
// their median is the figure. Pin it to one processor for steadier figures (taskset -c N): the
// programs inherit the pinning; the X server runs where it runs.
//
//   bench_startup [--runs N] [--warmup N] [--run-ms MS] [--wine DIR] [-- ARGUMENTS OF bare_window]
//
// --run-ms MS keeps each program running MS milliseconds after its first frame (the bench
// ticking), for the peak memory of a program in use. --wine DIR runs the Windows edition's two
// programs from DIR (vetrel_startup.exe, bare_window.exe, built with -DVETREL_STARTUP_PROGRAMS=ON)
// under Wine instead, through tools/windows/wine-run, in a prefix of their own beside them, with
// Qt's Windows platform; each run's start-up then includes Wine's own. Run it from pictures/
// (the bench reads its button pictures from the working folder), with DISPLAY naming an X server.

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

long long ClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
    double startupMs = -1;  // negative: no first frame reported
    double peakMb = 0;
    double cpuMs = 0;  // user and system time of the whole run
    int status = 0;
};

// Starts `argv`, reads its report of the first frame and waits for its end.
Run RunOnce(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const long long started = ClockNs(CLOCK_MONOTONIC);
    const long long startedReal = ClockNs(CLOCK_REALTIME);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    Run run;
    rusage usage{};
    int status = 0;
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.status = status;
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    // A Windows program under Wine reports the system time, a Linux one the monotonic clock.
    const std::size_t real = text.find("first-frame-realtime ");
    const std::size_t at = text.find("first-frame ");
    if (real != std::string::npos) {
        const long long frame = std::atoll(text.c_str() + real + 21);
        run.startupMs = static_cast<double>(frame - startedReal) / 1e6;
    } else if (at != std::string::npos) {
        const long long frame = std::atoll(text.c_str() + at + 12);
        run.startupMs = static_cast<double>(frame - started) / 1e6;
    }
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintRow(const char* what, const std::vector<double>& v, const char* unit) {
    std::printf("  %-26s median %8.2f   min %8.2f   max %8.2f  %s\n", what, Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), unit);
}

std::string Beside(const char* self, const char* name) {
    std::string dir = self;
    const std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    return dir + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 30;
    int warmup = 3;
    std::string runMs = "0";
    std::vector<std::string> bareArgs;
    std::string wineDir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--warmup" && i + 1 < argc) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--run-ms" && i + 1 < argc) {
            runMs = std::to_string(std::max(0, std::atoi(argv[++i])));
        } else if (a == "--wine" && i + 1 < argc) {
            wineDir = argv[++i];
        } else if (a == "--") {
            bareArgs.assign(argv + i + 1, argv + argc);
            break;
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--warmup N] [--run-ms MS] [-- BARE_ARGS]\n",
                         argv[0]);
            return 2;
        }
    }
    if (access("sinus_light.bmp", R_OK) != 0) {
        std::fprintf(stderr, "run it from pictures/: the bench reads its pictures from there\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "DISPLAY names no X server\n");
        return 2;
    }
    std::vector<std::string> a = {Beside(argv[0], "vetrel_startup"), runMs};
    std::vector<std::string> b = {Beside(argv[0], "bare_window"), runMs};
    if (!wineDir.empty()) {
        // wine-run lies in the source tree's tools/windows/, two folders above pictures/.
        const std::string run = "../tools/windows/wine-run";
        const std::string prefix = wineDir + "/startup-wine-prefix";
        setenv("WINEQT_QPA_PLATFORM", "windows", 1);
        a = {run, "--prefix", prefix, wineDir + "/vetrel_startup.exe", runMs};
        b = {run, "--prefix", prefix, wineDir + "/bare_window.exe", runMs};
    }
    b.insert(b.end(), bareArgs.begin(), bareArgs.end());

    std::vector<double> startA, startB, peakA, peakB, startRatio, peakRatio, cpuA, cpuB, cpuRatio;
    for (int i = -warmup; i < runs; ++i) {
        const Run ra = RunOnce(a);
        const Run rb = RunOnce(b);
        if (ra.startupMs < 0 || rb.startupMs < 0) {
            std::fprintf(stderr, "%s reported no first frame (status %d)\n",
                         (ra.startupMs < 0 ? a : b)[wineDir.empty() ? 0 : 3].c_str(),
                         ra.startupMs < 0 ? ra.status : rb.status);
            return 1;
        }
        if (i < 0) {
            continue;
        }
        startA.push_back(ra.startupMs);
        startB.push_back(rb.startupMs);
        peakA.push_back(ra.peakMb);
        peakB.push_back(rb.peakMb);
        startRatio.push_back(ra.startupMs / rb.startupMs);
        peakRatio.push_back(ra.peakMb / rb.peakMb);
        cpuA.push_back(ra.cpuMs);
        cpuB.push_back(rb.cpuMs);
        cpuRatio.push_back(ra.cpuMs / rb.cpuMs);
    }

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int pinned = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : -1;
    std::printf("%d pairs in turn (A B A B ...) after %d warm-up pairs, on %d processor(s)%s\n",
                runs, warmup, pinned, runMs == "0" ? "" : ", each running on after its frame");
    std::printf("A:");
    for (const std::string& s : a) {
        std::printf(" %s", s.c_str());
    }
    std::printf("\nB:");
    for (const std::string& s : b) {
        std::printf(" %s", s.c_str());
    }
    std::printf("\nstart-up to the first drawn frame\n");
    PrintRow("A", startA, "ms");
    PrintRow("B", startB, "ms");
    PrintRow("A / B, pair by pair", startRatio, "");
    // Under Wine the work is shared with a server that the run does not wait for.
    if (wineDir.empty()) {
        std::printf("processor time of the whole run (user and system)\n");
        PrintRow("A", cpuA, "ms");
        PrintRow("B", cpuB, "ms");
        PrintRow("A / B, pair by pair", cpuRatio, "");
    }
    std::printf("peak resident memory%s\n", runMs == "0" ? " (to the first frame)" : "");
    PrintRow("A", peakA, "MB");
    PrintRow("B", peakB, "MB");
    PrintRow("A / B, pair by pair", peakRatio, "");
    return 0;
}
