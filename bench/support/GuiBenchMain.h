// The shared start of the window benchmarks: the offscreen platform unless one is asked for, a
// QApplication, then the benchmarks.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace verbalis::bench
{

// Before the QApplication is made: windows are benchmarked offscreen unless QT_QPA_PLATFORM
// names a platform.
inline void useOffscreenUnlessAsked()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks the command line selects; the exit status.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace verbalis::bench
