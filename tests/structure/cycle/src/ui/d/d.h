#pragma once
#include "ui/a/a.h"
// #include "ui/d/d.h" is no include
