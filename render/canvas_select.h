// Selecting drawing objects into the Canvas and restoring what was there before.
#pragma once
#include "platform/base/types.h"
#include "platform/draw/draw.h"

// Selects `object` into `dc`. *earlier keeps the object that was selected before the
// first select that succeeded, so that a failed creation (an empty handle) never loses
// the object to restore.
inline void SelectRemembering(plat::Hdc dc, plat::Hgdiobj object, plat::Hgdiobj* earlier) {
  const plat::Hgdiobj previous = plat::SelectObject(dc, object);
  if (*earlier == plat::kNoHandle) *earlier = previous;
}

// Selects `earlier` back, when there is one to restore.
inline void RestoreEarlier(plat::Hdc dc, plat::Hgdiobj earlier) {
  if (earlier != plat::kNoHandle) plat::SelectObject(dc, earlier);
}
