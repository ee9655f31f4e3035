// SPDX-License-Identifier: GPL-3.0-or-later
// uninstall.exe, the Windows edition's uninstaller as Windows and its users start it:
//   uninstall.exe [/S] [/AllUsers | /CurrentUser] [_?=FOLDER]
// The removal itself is the NSIS uninstaller that the installer wrote beside it (uninstall.dat:
// its pages, its questions, the rights it asks for). This program runs a copy of it from a
// folder of its own in the temporary folder, waits for it and ends with its exit status, so that
// status 0 means the installation is gone: without _?= as well, and with _?= written with or
// without quotes (Windows' shells, PowerShell and Python quote an argument holding a blank, and
// NSIS would not see a quoted _?=: it would start a copy of itself in the background and end at
// once with 0). FOLDER is the installation to remove; without it, this program's own folder.
//
// Windows lets no one delete a running program's file, but it may be moved: the NSIS uninstaller
// moves this program out of the removed folder into the temporary folder of the copy, so that
// the folder is gone when the status comes. That temporary folder is removed as soon as this
// program has ended, by the system's command processor, which waits for a pipe that only this
// program holds open and so wakes exactly at its end.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// The exit status of a run that could not start the removal (NSIS's own for its errors).
constexpr DWORD kFailed = 2;

// How many times the command processor tries to remove the folder once this program has ended:
// Windows may release the program's file a moment after its handles, and a virus scanner may
// hold a file a moment longer.
constexpr int kCleanupTries = 2000;

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A folder without the backslashes after it ("C:\" keeps its own).
std::wstring Trimmed(std::wstring folder) {
    while (!folder.empty() && (folder.back() == L' ' || folder.back() == L'\t')) {
        folder.pop_back();
    }
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    return folder;
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

struct CommandLine {
    std::vector<std::wstring> options;  // passed on to the NSIS uninstaller
    std::wstring folder;                // _?=, else empty
};

// The words after the program's name, and _?=: quoted, up to its closing quote; unquoted, as
// NSIS reads it, the rest of the line (a folder with blanks written without quotes).
CommandLine Parse(const wchar_t* line) {
    CommandLine parsed;
    const wchar_t* p = line;
    // The program's name, as CommandLineToArgvW takes it: up to the closing quote, or a blank.
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') {
            ++p;
        }
        if (*p == L'"') {
            ++p;
        }
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') {
            ++p;
        }
    }
    std::wstring before(p);
    std::wstring after;
    for (size_t i = 0; i < before.size(); ++i) {
        const bool wordStart = i == 0 || before[i - 1] == L' ' || before[i - 1] == L'\t';
        if (wordStart && before.compare(i, 4, L"\"_?=") == 0) {
            const size_t close = before.find(L'"', i + 4);
            const size_t end = close == std::wstring::npos ? before.size() : close;
            parsed.folder = before.substr(i + 4, end - i - 4);
            after = close == std::wstring::npos ? std::wstring() : before.substr(close + 1);
            before.resize(i);
            break;
        }
        if (wordStart && before.compare(i, 3, L"_?=") == 0) {
            parsed.folder = before.substr(i + 3);
            before.resize(i);
            break;
        }
    }
    for (const std::wstring& part : {before, after}) {
        if (part.find_first_not_of(L" \t") == std::wstring::npos) {
            continue;
        }
        int count = 0;
        const std::wstring withName = L"x " + part;
        if (LPWSTR* words = ::CommandLineToArgvW(withName.c_str(), &count)) {
            for (int i = 1; i < count; ++i) {
                parsed.options.emplace_back(words[i]);
            }
            ::LocalFree(words);
        }
    }
    parsed.folder = Trimmed(parsed.folder);
    return parsed;
}

// A message to the standard error, else to the console this program was started from, else in
// a message box (a silent run shows none).
void Report(const std::wstring& text, bool silent) {
    const std::wstring line = L"Vetrel: " + text + L"\r\n";
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (err != nullptr && err != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (::WriteConsoleW(err, line.c_str(), DWORD(line.size()), &written, nullptr)) {
            return;
        }
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr,
                                                0, nullptr, nullptr);
        std::string utf8(size_t(bytes), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), bytes,
                              nullptr, nullptr);
        if (::WriteFile(err, utf8.data(), DWORD(utf8.size()), &written, nullptr)) {
            return;
        }
    }
    if (!silent) {
        ::MessageBoxW(nullptr, text.c_str(), L"Удаление Vetrel", MB_OK | MB_ICONSTOP);
    }
}

std::wstring SystemError() {
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring out = text != nullptr ? Trimmed(text) : std::wstring();
    ::LocalFree(text);
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L'.')) {
        out.pop_back();
    }
    return out + L" (" + std::to_wstring(code) + L")";
}

// A new folder of this run's own in the user's temporary folder.
std::wstring MakeWorkFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) {
        return std::wstring();
    }
    const std::wstring base = Trimmed(temp);
    ULONGLONG seed = ::GetTickCount64() ^ (ULONGLONG(::GetCurrentProcessId()) << 20);
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, 32, L"\\vetrel-uninstall-%08llx", seed & 0xffffffffULL);
        const std::wstring folder = base + name;
        if (::CreateDirectoryW(folder.c_str(), nullptr)) {
            return folder;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            return std::wstring();
        }
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    return std::wstring();
}

// An inheritable copy of a standard handle, or null where there is none.
HANDLE Inheritable(DWORD which) {
    HANDLE h = ::GetStdHandle(which);
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

// Runs `command` with this program's standard streams and waits for it; its exit status, or
// kFailed (with `started` false) when it did not start.
DWORD RunAndWait(const std::wstring& program, std::wstring command, const std::wstring& folder,
                 bool& started) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE streams[3] = {Inheritable(STD_INPUT_HANDLE), Inheritable(STD_OUTPUT_HANDLE),
                         Inheritable(STD_ERROR_HANDLE)};
    if (streams[0] != nullptr || streams[1] != nullptr || streams[2] != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = streams[0];
        startup.hStdOutput = streams[1];
        startup.hStdError = streams[2];
    }
    PROCESS_INFORMATION process{};
    started = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               folder.c_str(), &startup, &process) != 0;
    for (HANDLE h : streams) {
        if (h != nullptr) {
            ::CloseHandle(h);
        }
    }
    if (!started) {
        return kFailed;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = kFailed;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    return status;
}

// Has the command processor remove `folder` (and, where `left` is not empty, the file `left` and
// its folder, if that is empty then) once this program has ended. Its standard input is a pipe
// whose writing end only this program holds: its reading ends when this program does. The paths
// reach it in its environment, never in its command line, so that no character of a folder's
// name is read as a command.
void RemoveAfterExit(const std::wstring& folder, const std::wstring& left) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return;
    }
    ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd = std::wstring(system, n) + L"\\cmd.exe";
    // Each step a loop of its own in brackets (Wine's command processor takes no bracketed body
    // after "do"); /q keeps the commands from being echoed.
    const std::wstring tries = L"(for /l %i in (1,1," + std::to_wstring(kCleanupTries) + L") do ";
    std::wstring body = tries + L"if exist \"%VETREL_REMOVE%\" rd /s /q \"%VETREL_REMOVE%\" 2>nul)";
    if (!left.empty()) {
        body += L" & " + tries +
                L"if exist \"%VETREL_LEFT%\" del /f /q \"%VETREL_LEFT%\" 2>nul) & "
                L"rd \"%VETREL_LEFT_IN%\" 2>nul";
    }
    std::wstring command =
        L"\"" + cmd + L"\" /d /q /v:off /c \"set /p VETREL_WAIT= & " + body + L"\"";

    // The environment: this program's own, with the paths added.
    std::wstring environment;
    if (LPWCH own = ::GetEnvironmentStringsW()) {
        for (const wchar_t* v = own; *v != L'\0'; v += std::wcslen(v) + 1) {
            if (_wcsnicmp(v, L"VETREL_", 7) != 0) {
                environment.append(v).push_back(L'\0');
            }
        }
        ::FreeEnvironmentStringsW(own);
    }
    environment.append(L"VETREL_REMOVE=" + folder).push_back(L'\0');
    if (!left.empty()) {
        environment.append(L"VETREL_LEFT=" + left).push_back(L'\0');
        environment.append(L"VETREL_LEFT_IN=" + FolderOf(left)).push_back(L'\0');
    }
    environment.push_back(L'\0');

    // Only the pipe and NUL are handed on: a standard stream of this program inherited by the
    // command processor would keep a caller reading it waiting.
    HANDLE handed[2] = {readEnd, nul};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = readEnd;
    startup.StartupInfo.hStdOutput = nul;
    startup.StartupInfo.hStdError = nul;
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
    if (::InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
        ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed,
                                    nul != INVALID_HANDLE_VALUE ? sizeof handed : sizeof(HANDLE),
                                    nullptr, nullptr)) {
        startup.lpAttributeList = attributes;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(cmd.c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                         environment.data(), system, &startup.StartupInfo, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    if (startup.lpAttributeList != nullptr) {
        ::DeleteProcThreadAttributeList(attributes);
    }
    ::CloseHandle(readEnd);
    if (nul != INVALID_HANDLE_VALUE) {
        ::CloseHandle(nul);
    }
    // writeEnd stays open until this program ends.
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Messages of the NSIS uninstaller go to the console this program was started from.
    ::AttachConsole(ATTACH_PARENT_PROCESS);

    const CommandLine line = Parse(::GetCommandLineW());
    bool silent = false;
    for (const std::wstring& o : line.options) {
        silent = silent || o == L"/S";
    }
    const std::wstring self = ModulePath();
    const std::wstring ownFolder = FolderOf(self);
    const std::wstring folder = line.folder.empty() ? ownFolder : line.folder;
    const std::wstring engine = ownFolder + L"\\uninstall.dat";
    if (!Exists(engine)) {
        Report(L"нет файла " + engine +
                   L": удалить программу нельзя; установите её заново и "
                   L"удалите.",
               silent);
        return int(kFailed);
    }
    if (folder.size() < 3 || folder.find(L'"') != std::wstring::npos ||
        !((folder[1] == L':' && folder[2] == L'\\') || folder.compare(0, 2, L"\\\\") == 0)) {
        Report(L"_?= должен назвать папку установки полным путём, а не «" + folder + L"».", silent);
        return int(kFailed);
    }

    const std::wstring work = MakeWorkFolder();
    if (work.empty()) {
        Report(L"не удалось создать папку во временной папке: " + SystemError(), silent);
        return int(kFailed);
    }
    const std::wstring copy = work + L"\\uninstall.exe";
    if (!::CopyFileW(engine.c_str(), copy.c_str(), TRUE)) {
        Report(L"не удалось скопировать " + engine + L": " + SystemError(), silent);
        ::RemoveDirectoryW(work.c_str());
        return int(kFailed);
    }
    // The copy runs where it lies (_?=, unquoted and last, as NSIS reads it).
    std::wstring command = Quoted(copy);
    for (const std::wstring& o : line.options) {
        command += L" " + Quoted(o);
    }
    command += L" _?=" + folder;
    bool started = false;
    const DWORD status = RunAndWait(copy, command, work, started);
    if (!started) {
        Report(L"не удалось запустить " + copy + L": " + SystemError(), silent);
    }
    ::DeleteFileW(copy.c_str());

    // Removed where this program lies, it may still be here: moved out by the NSIS uninstaller
    // into `work`, or, where it could not be moved (the temporary folder on another drive),
    // where it was.
    const bool removedHere = status == 0 && SameFolder(folder, ownFolder);
    const std::wstring left = removedHere && Exists(self) ? self : std::wstring();
    if (!::RemoveDirectoryW(work.c_str()) || !left.empty()) {
        RemoveAfterExit(work, left);
    }
    return int(status);
}
