// Shared text generators for the benchmarks.
