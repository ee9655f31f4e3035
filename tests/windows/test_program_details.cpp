// SPDX-License-Identifier: GPL-3.0-or-later
// What Windows reads from the two programs' files: the details of Explorer's Properties
// (product, version, copyright), the icon, and a manifest Windows' own parser takes, stating the
// supported Windows versions, the screen-density awareness and the rights asked for.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Program {
    const char* name;
    const wchar_t* path;
};

const Program kPrograms[] = {
    {"vetrel", L"" VETREL_EXE},
    {"vetrel_lab", L"" VETREL_LAB_EXE},
};

class ProgramDetails : public ::testing::TestWithParam<Program> {};

// One string of the version details' Russian, Unicode table ("041904B0").
std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) {
        return std::wstring();
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

std::string Utf8(const std::wstring& text) {
    std::string out(text.size() * 4 + 1, '\0');
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(),
                                        int(out.size()), nullptr, nullptr);
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

TEST_P(ProgramDetails, ExplorerShowsProductVersionAndCopyright) {
    const wchar_t* path = GetParam().path;
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::wstring version = VersionString(info, L"FileVersion");
    EXPECT_EQ(Utf8(version), VETREL_VERSION);
    EXPECT_EQ(Utf8(VersionString(info, L"ProductVersion")), VETREL_VERSION);
    const std::string numeric = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numeric, VETREL_VERSION);
    EXPECT_EQ(Utf8(VersionString(info, L"ProductName")), "Vetrel");
    EXPECT_NE(Utf8(VersionString(info, L"LegalCopyright")).find("GNU GPL"), std::string::npos);
    EXPECT_FALSE(VersionString(info, L"FileDescription").empty());
    const std::string file = Utf8(VersionString(info, L"OriginalFilename"));
    const std::string name = GetParam().name;
    EXPECT_EQ(file, (name == "vetrel" ? "vetrel.exe" : "vetrel-lab.exe"));
}

TEST_P(ProgramDetails, HasItsIconAndAManifestWindowsTakes) {
    const wchar_t* path = GetParam().path;
    HMODULE module = ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr)
        << "no icon (RT_GROUP_ICON 1)";
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest (RT_MANIFEST 1)";
    const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    const std::string manifest(bytes, ::SizeofResource(module, found));
    ::FreeLibrary(module);
    // Windows 10 and 11, per-monitor awareness (version 2), the invoker's rights.
    for (const char* expected : {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", ">PerMonitorV2<",
                                 ">true/pm<", "level=\"asInvoker\""}) {
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
    }
    // Windows' own parser builds an activation context from it (a malformed manifest fails,
    // and then the program does not start at all).
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path;
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE activation = ::CreateActCtxW(&context);
    EXPECT_NE(activation, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
    if (activation != INVALID_HANDLE_VALUE) {
        ::ReleaseActCtx(activation);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramDetails, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
