// One owner for each record of pixcore.h that someone has to free: unique_ptr
// aliases whose deleters are the library's own release functions. The records
// and the library's functions stay as they are; whoever holds an owner frees
// exactly what it owns, on every path.
#pragma once

#include <memory>

#include "imaging/pixcore.h"

// An image made by one of the NewImage constructors (or CreateImageFile).
struct ImageDeleter {
  void operator()(ImageStruct* image) const { DeleteImage(image); }
};
using ImageOwner = std::unique_ptr<ImageStruct, ImageDeleter>;

// An image of the purgeable cache (NewImage8Alloc / NewImageRGBAlloc with
// CacheAllocLock, CacheUnlockFree). The pointer may name a record the cache
// has discarded; locking it first frees such a record (see pixcache.h).
struct CachedImageDeleter {
  void operator()(ImageStruct* image) const {
    if (CacheLock(image)) DeleteImage(image);
  }
};
using CachedImageOwner = std::unique_ptr<ImageStruct, CachedImageDeleter>;

// The owned cache image, locked; null when there is none or the cache has
// discarded it, and then the owner has let go of the dead pointer.
inline ImageStruct* CacheLockOwned(CachedImageOwner& owner) {
  ImageStruct* image = CacheLock(owner.get());
  if (image == nullptr) static_cast<void>(owner.release());  // the lock freed the record
  return image;
}

// A vector record of the caller's with its room: the room is destroyed, then
// the record freed.
struct VectorDeleter {
  void operator()(VectorStruct* vector) const {
    DestroyVector(vector);
    delete vector;
  }
};
using VectorOwner = std::unique_ptr<VectorStruct, VectorDeleter>;

// A graphics list record of the caller's with its room, likewise.
struct ListDeleter {
  void operator()(GraphicsListStruct* list) const {
    DestroyList(list);
    delete list;
  }
};
using ListOwner = std::unique_ptr<GraphicsListStruct, ListDeleter>;
