#include "desktop/content/Tile.h"
#  include <desktop/app/Runtime.h>
