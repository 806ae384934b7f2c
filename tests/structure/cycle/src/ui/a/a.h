#pragma once
#include "ui/b/b.h"
#include "core/c.h"
#include "a_part.h"
