// The keyboard part of the platform seam, the same on every front-end: the
// game's key_down answered from the input seam (common/input.h).
#include "common/input.h"
#include "platform/platform.h"

int platform_key_down(int vk) { return answer_key_down(vk); }
