// Pixpaint: drawing the entries of a Pixcore store with a QPainter.
#pragma once

#include "imaging/pix_store.h"

// Called for every entry StoreDraw finds, before drawing it: `context` is the
// painter (as the dc), (x, y) the device position of the entry's origin, the
// scales its units' device sizes, `tag` its placement's tag. Non-zero: the
// caller has drawn the entry and the library leaves it.
using StoreDrawCallback = int (*)(void* context, AbstractStruct* entry, float x, float y, float xscale,
                                  float yscale, const char* tag, void* user);

// Draws the entries named in `names` (a null-terminated array; missing names
// are skipped, repeated ones drawn again) in that order, each at device
// position offset + scale x its placement's origin and with scale x its
// placement's scales:
//   image   8-bit and RGB images as DrawImage shows them, nothing around
//           them; other pixel types are left to the callback
//   vector  a graph (DrawVectorHorizontal) in the placement's colour, one
//           unit per value along x and one per value unit along y, the
//           window's max at the origin's row (a zero window: one unit high)
//   list    DrawList
//   number, text  in the painter's font and the placement's colour, the
//           text's top-left at the origin, not scaled
// `callback` may be null. -1 for no dc or store; a null `names` draws nothing.
int StoreDraw(void* dc, const StoreStruct* store, const char* const* names, float xoffset, float yoffset,
              float xscale, float yscale, StoreDrawCallback callback, void* user);
