// Mouse and keyboard values in the form the station picture's signals carry them (declared where hosts see them).
#pragma once

#include "NodeGlyphKeys.h"
