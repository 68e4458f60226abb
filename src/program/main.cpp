// sonvard: the desktop program. Options: see app/AppOptions.h, or --help.
#include "app/AppOptions.h"
#include "app/GuiMain.h"
#include "platform/FreeMemory.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // For the whole process and every thread it will start: made before the first one (the window
    // system's reader) exists, so that there is one heap.
    platform::ReuseFreedBlocksAcrossThreads();
    QApplication application(argc, argv);
    QApplication::setApplicationName("sonvard");
    app::AppOptions options;
    std::string error;
    if (!app::ParseAppOptions(QApplication::arguments(), options, error)) {
        std::fprintf(stderr, "%s\nusage: sonvard [--loopback-only] [--mode-dialog] [--language de|ru|zh|en]\n"
                             "               [--program-folder DIR] [--auto-close MS [--answer TEXT]...]\n",
                     error.c_str());
        return 2;
    }
    return app::GuiMain(application, options);
}
