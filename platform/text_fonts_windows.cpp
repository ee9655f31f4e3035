// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the fonts Windows knows outside the fonts folder that Qt's offscreen platform reads,
// and the font the program carries.
#include <windows.h>

#include <iterator>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include "platform/console.h"
#include "platform/system.h"
#include "platform/text_fonts.h"

namespace vetrel::platform {

namespace {

// The registry's list of installed fonts: a value per font, its data the font's file, by full
// path, or by name alone for a file in the system's fonts folder.
constexpr wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The families the command-line programs write in: the figures' Arial and its twin, and the
// answer key's DejaVu Sans, which it prefers to them. Only their fonts are added from the
// registry: the others' are of no use to the programs, and each added font costs a moment.
const char* const kTextFamilies[] = {"Arial", "Liberation Sans", "DejaVu Sans"};

bool OfTextFamily(const QString& valueName) {
    for (const char* family : kTextFamilies) {
        const QString f = QString::fromLatin1(family);
        // "DejaVu Sans Bold (TrueType)": the family, then a blank or the end.
        if (valueName.startsWith(f, Qt::CaseInsensitive) &&
            (valueName.size() == f.size() || valueName.at(f.size()) == QLatin1Char(' '))) {
            return true;
        }
    }
    return false;
}

// The files of the fonts of the programs' families that `root` lists, as Windows names them (by
// full path, or by name alone in the fonts folder).
QStringList RegisteredFonts(HKEY root) {
    QStringList files;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, kFontsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return files;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD nameLength = DWORD(std::size(name));
        wchar_t data[2048];
        DWORD dataBytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            continue;  // a name or path too long for a font file, or not a path
        }
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        QString file = QString::fromWCharArray(data);
        if (type == REG_EXPAND_SZ) {
            wchar_t expanded[2048];
            const DWORD n = ::ExpandEnvironmentStringsW(data, expanded, DWORD(std::size(expanded)));
            if (n == 0 || n > std::size(expanded)) {
                continue;
            }
            file = QString::fromWCharArray(expanded);
        }
        if (OfTextFamily(QString::fromWCharArray(name, int(nameLength)))) {
            files << file;
        }
    }
    ::RegCloseKey(key);
    return files;
}

// A font file Qt's font database reads (not the bitmap fonts, .fon, that it leaves out of a
// folder too).
bool ReadableFontFile(const QString& file) {
    for (const char* suffix : {".ttf", ".ttc", ".otf"}) {
        if (file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool SameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(QDir::fromNativeSeparators(a))
               .compare(QDir::cleanPath(QDir::fromNativeSeparators(b)), Qt::CaseInsensitive) == 0;
}

// The Liberation Sans the program carries (regular and bold), where it carries it.
void AddCarriedFont() {
    for (const char* file :
         {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path)) {
            QFontDatabase::addApplicationFont(path);
        }
    }
}

// The names the text is drawn under that the system may lack, replaced as on Linux: the figures'
// Arial by its twin Liberation Sans, and Qt's default family (a generic "Sans Serif", the text
// of the answer key where no family of its own is given) as Debian's fontconfig has it: DejaVu
// Sans, else Liberation Sans or Arial. Qt's offscreen font list knows no generic family, and
// would take the first family that writes the text's script instead, a serif as often as not.
void SubstituteMissingFamilies() {
    const QString family = FigureFont().family();
    if (!QFontDatabase::hasFamily(family)) {
        QFont::insertSubstitution(family, QStringLiteral("Liberation Sans"));
    }
    // Hinted vertically only, as fontconfig hints on Debian, so that the key's text keeps the
    // places it has there.
    QFont text = QGuiApplication::font();
    text.setHintingPreference(QFont::PreferVerticalHinting);
    QGuiApplication::setFont(text);
    const QString generic = text.family();  // "Sans Serif"
    if (!generic.isEmpty() && !QFontDatabase::hasFamily(generic)) {
        QFont::insertSubstitutions(
            generic, {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    }
}

}  // namespace

void AddSystemTextFonts() {
    const QString read = qEnvironmentVariable("QT_QPA_FONTDIR");
    const QString system = SystemFontsFolder();
    const QString family = FigureFont().family();
    const QString twin = QStringLiteral("Liberation Sans");
    // A folder the user named stands alone: the fonts that draw the text are then the user's
    // choice, and a folder without them is said so.
    if (!read.isEmpty() && !SameFolder(read, system)) {
        SubstituteMissingFamilies();
        return;
    }
    // The fonts folder is read already; the registry adds the fonts that lie elsewhere: those
    // installed for one user (in %LOCALAPPDATA%\Microsoft\Windows\Fonts), and any a program
    // installed by full path.
    QStringList seen;
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const QString& file : RegisteredFonts(root)) {
            const QFileInfo info(file);
            if (!ReadableFontFile(file) || !info.isAbsolute() ||
                SameFolder(info.absolutePath(), read.isEmpty() ? system : read) ||
                seen.contains(file, Qt::CaseInsensitive) || !info.isFile()) {
                continue;
            }
            seen << file;
            QFontDatabase::addApplicationFont(file);
        }
    }
    if (!QFontDatabase::hasFamily(family) && !QFontDatabase::hasFamily(twin)) {
        AddCarriedFont();
    }
    SubstituteMissingFamilies();
}

QString WhereTextFontsAreLooked() {
    const QString read = qEnvironmentVariable("QT_QPA_FONTDIR");
    if (!read.isEmpty() && !SameFolder(read, SystemFontsFolder())) {
        return QStringLiteral("в папке шрифтов «") + QDir::toNativeSeparators(read) +
               QStringLiteral("», которую назвала переменная QT_QPA_FONTDIR");
    }
    return QStringLiteral(
        "в папке шрифтов Windows, среди шрифтов, установленных для всех и для "
        "этого пользователя, и среди шрифтов программы");
}

}  // namespace vetrel::platform
