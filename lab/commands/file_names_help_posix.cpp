// SPDX-License-Identifier: GPL-3.0-or-later
// The main help's paragraph on files, on Linux.
#include "lab/commands/file_names_help.h"

namespace vetrel::lab {

// Supplies the Linux wording of the paragraph that MainHelp puts between the general options and
// the exit codes; the Windows file defines the same name, so a build links just one of them.
const char* const kFileNamesHelp =
    R"(Файл "-" — стандартный вывод; /dev/stderr и /dev/fd/N — открытые дескрипторы программы:
в них пишется с того места, где они стоят. В устройство (/dev/null) и именованный канал
программа пишет напрямую. Обычный файл заменяется целиком, с прежними правами, владельцем и
группой, и только если удалось записать все файлы команды: при ошибке прежние файлы остаются
нетронутыми; символьная ссылка остаётся ссылкой, записывается файл, на который она указывает.
)";

}  // namespace vetrel::lab
