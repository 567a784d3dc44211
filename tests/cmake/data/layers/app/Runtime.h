#pragma once
#include "desktop/controlcenter/Page.h"
#include "desktop/content/Tile.h"
