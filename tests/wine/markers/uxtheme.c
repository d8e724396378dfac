/* uxtheme.dll: the installer takes nothing from it; Windows' own window
   code loads it when a program makes its first window. */
#include "marker.h"

MARKER_STUB(int, IsThemeActive, (void))
{
    return 0;
}
