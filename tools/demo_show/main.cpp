// mivo_make_demo_show <output-folder>: writes the demo show into the folder.

#include "DemoShowWriter.h"

#include <QGuiApplication>

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Usage: mivo_make_demo_show <output-folder>\n";
        return 2;
    }
    // Drawing needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    try {
        mivo::demo::DemoShowWriter::Write(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "mivo_make_demo_show: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
