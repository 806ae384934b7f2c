#pragma once
// core reaching up into a room of the UI closes the circle a -> b -> core -> a.
#include "ui/a/a_part.h"
