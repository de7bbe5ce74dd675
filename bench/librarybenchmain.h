#pragma once
#include "library/libraryrank.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// main() of a library benchmark: PDFs drawn without a display, SQLite set up as the program does.
#define VELLUMAR_LIBRARY_BENCHMARK_MAIN()                                                                                        \
    int main(int argc, char **argv)                                                                                              \
    {                                                                                                                            \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                                      \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                             \
        LibraryRank::ConfigureSqlite();                                                                                          \
        QGuiApplication app(argc, argv);                                                                                         \
        benchmark::Initialize(&argc, argv);                                                                                      \
        benchmark::RunSpecifiedBenchmarks();                                                                                     \
        benchmark::Shutdown();                                                                                                   \
        return 0;                                                                                                                \
    }
