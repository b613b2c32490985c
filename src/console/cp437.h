// Code page 437 for the console's users: the glyph tables live with the terminal
// device, which shows the glyphs and reads typed characters back.
#pragma once

#include "platform/cp437.h"
