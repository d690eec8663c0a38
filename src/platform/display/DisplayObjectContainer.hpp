#pragma once
// DisplayObjectContainer is declared with the other tree classes.
#include "platform/display/DisplayObject.hpp"
