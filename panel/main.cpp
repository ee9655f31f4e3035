#include <QApplication>

#include "panel/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return vetrel::panel::RunProgram();
}
