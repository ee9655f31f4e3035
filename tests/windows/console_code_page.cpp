// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the output code page of the console it runs in, for the console check
// (check_console.py): "output code page 866".
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("output code page %u\n", ::GetConsoleOutputCP());
    return 0;
}
