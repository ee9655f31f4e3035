// SPDX-License-Identifier: GPL-3.0-or-later
// ReadPictureFile (bitmap_loader.h) on Windows: the file opened with writing by others denied.
#include "platform/bitmap_loader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include <windows.h>

#include "platform/picture_file.h"

namespace vetrel::platform {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { ::CloseHandle(handle_); }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

QByteArray ReadPictureFile(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(u'\0'))) {
        CannotOpen(name);
    }
    // Others may read the file while it is read here, but not write it: a file open for writing
    // elsewhere fails with a sharing violation, and nobody can open it for writing until the
    // read is done. A bare name is taken from the current directory.
    const std::wstring path = name.toStdWString();
    const HANDLE opened = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        CannotOpen(name);  // missing, a folder, no permission, locked for writing
    }
    const Handle file(opened);
    // Devices (NUL, CON, COM1, ...) and pipes open under any name; only a disk file is a picture.
    LARGE_INTEGER size{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) {
        CannotOpen(name);
    }

    QByteArray bytes;
    bytes.reserve(size.QuadPart < kMaxPictureFileBytes ? qsizetype(size.QuadPart)
                                                       : kMaxPictureFileBytes);
    char chunk[64 * 1024];
    while (bytes.size() < kMaxPictureFileBytes) {
        const DWORD want =
            DWORD(std::min<qsizetype>(sizeof chunk, kMaxPictureFileBytes - bytes.size()));
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk, want, &got, nullptr)) {
            CannotOpen(name);
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk, qsizetype(got));
    }
    return bytes;
}

}  // namespace vetrel::platform
