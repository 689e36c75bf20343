// The QApplication that the window tests share (offscreen platform).
#pragma once

#include "platform/program_locale.h"

#include <QApplication>

// Made as the program makes its own, with the program's locale.
inline QApplication& TestQtApp()
{
    static int argc = 1;
    static char name[] = "ordune-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        UseProgramLocale();
        return made;
    }();
    return *app;
}
