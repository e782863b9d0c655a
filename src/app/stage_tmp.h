/*
 * StageMark prints a label and the seconds elapsed since its first call to stderr, so the first
 * call prints 0.000.
 */
#pragma once
#include <chrono>
#include <cstdio>
inline void StageMark(const char* what) {
    static auto start = std::chrono::steady_clock::now();
    std::fprintf(stderr, "STAGE %7.3f %s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), what);
}
