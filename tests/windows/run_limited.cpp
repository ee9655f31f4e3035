// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program as a user without administrator rights would, and ends with its exit status:
//   run_limited.exe PROGRAM.exe [ARGS...]
// The program gets the limited token linked to this process's elevated one (what a member of
// the administrators gets from Windows before UAC elevates it; Wine's user is elevated), and
// this process's standard handles.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t**) {
    if (argc < 2) {
        std::fputs("usage: run_limited PROGRAM.exe [ARGS...]\n", stderr);
        return 2;
    }
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        std::fprintf(stderr, "run_limited: no token (%lu)\n", ::GetLastError());
        return 2;
    }
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    const bool ok =
        ::GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size) != 0;
    ::CloseHandle(token);
    if (!ok) {
        std::fprintf(stderr, "run_limited: no limited token (%lu)\n", ::GetLastError());
        return 2;
    }
    // The command line after this program's own name, as given.
    const wchar_t* line = ::GetCommandLineW();
    bool quoted = false;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line) {
        quoted ^= *line == L'"';
    }
    while (*line == L' ' || *line == L'\t') {
        ++line;
    }
    std::wstring command(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessAsUserW(linked.LinkedToken, nullptr, command.data(), nullptr, nullptr, TRUE,
                                0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "run_limited: cannot start the program (%lu)\n", ::GetLastError());
        return 2;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(linked.LinkedToken);
    return int(status);
}
