// Points and rectangles.
#include "toolbox/quickdraw.h"

// Tests points against rectangles, whose bottom and right edges lie outside.
bool PtInRect(Point point, const Rect* rect) {
  return rect && point.v >= rect->top && point.v < rect->bottom && point.h >= rect->left &&
         point.h < rect->right;
}
