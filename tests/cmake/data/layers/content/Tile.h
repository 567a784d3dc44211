#pragma once
#include "desktop/content/Other.h"
#include "desktop/app/Runtime.h"
