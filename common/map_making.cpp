// The loading screens of the default map's making and of a level's, the
// same in every game that makes them.
#include "common/map_making.h"

#include "platform/platform.h"
#include "raster/frame.h"
#include "raster/text.h"

// Draws a progress screen from nothing on each call and puts it on the display before returning,
// so a caller passes everything that should still be readable, not just what is new. Rows are
// fixed: an empty string leaves its row blank and the lines below do not move up. Outside text
// goes through "%s", so a percent sign in a path is not read as a format.
void show_map_making(const std::string& folder, const std::string& stages, const std::string& failure,
                     const std::string& tool_said)
{
    clear_frame();
    print_text(100, 465, 0, 0, 255, "%s", product_banner);
    print_text(100, 435, 0, 0, 255, "Making the default map (first start) ...");
    print_text(100, 420, 0, 0, 255, "in %s", folder.c_str());
    if (!stages.empty())
        print_text(100, 405, 0, 0, 255, "%s", stages.c_str());
    if (!failure.empty())
        print_text(100, 390, 0, 0, 255, "%s", failure.c_str());
    if (!tool_said.empty())
        print_text(100, 375, 0, 0, 255, "%s", tool_said.c_str());
    platform_show_now(frame_buffer);
}

void show_level_making(int level, const char* name, const std::string& stages, const std::string& failure)
{
    clear_frame();
    print_text(100, 465, 0, 0, 255, "%s", product_banner);
    print_text(100, 435, 0, 0, 255, "Making level %d, %s ...", level, name);
    if (!stages.empty())
        print_text(100, 420, 0, 0, 255, "%s", stages.c_str());
    if (!failure.empty())
        print_text(100, 405, 0, 0, 255, "%s", failure.c_str());
    platform_show_now(frame_buffer);
}
