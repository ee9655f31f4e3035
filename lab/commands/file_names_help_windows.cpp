// SPDX-License-Identifier: GPL-3.0-or-later
// The main help's paragraph on files, on Windows.
#include "lab/commands/file_names_help.h"

namespace vetrel::lab {

const char* const kFileNamesHelp =
    R"(Файл "-" — стандартный вывод, NUL — пустое устройство: вывод в него отбрасывается.
Имена файлов — как в Windows: ou.csv, ..\отчёты\key.pdf, "C:\Users\Иванов\Documents\ou.svg"
(имя с пробелами — в кавычках). Обычный файл заменяется целиком и только если удалось записать
все файлы команды: при ошибке прежние файлы остаются нетронутыми.
)";

}  // namespace vetrel::lab
