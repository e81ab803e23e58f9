// The DPI of a monitor, from the newer API where Windows has it.
#include "win32/dpi.h"

int monitor_dpi(HMONITOR monitor)
{
    using get_dpi_for_monitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto for_monitor = newer_function<get_dpi_for_monitor>("shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (for_monitor && monitor && for_monitor(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && y > 0)
        return static_cast<int>(y);
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}
