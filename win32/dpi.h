// The display's DPI as the Windows game reads it: what newer Windows
// releases tell of each monitor, their functions loaded at run time, and the
// screen's own where they are missing.
#pragma once

#include <windows.h>

// A function of a system library that older Windows releases lack, or null.
template <typename F> F newer_function(const char* library, const char* name)
{
    HMODULE module = GetModuleHandleA(library);
    if (!module)
        module = LoadLibraryA(library);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The DPI of monitor (96 is 100 %): GetDpiForMonitor where Windows has it
// (8.1 on, loaded at run time), else the screen's own (Windows 7 has one DPI
// for every monitor).
int monitor_dpi(HMONITOR monitor);
