// Pixcore stores: named collections of typed, reference-counted values.
//
// A value (an image, a vector, a graphics list, a number or a text, with the
// placement it is drawn at) is shared by every reference to it and freed with
// the last one. An AbstractStruct* is one reference: its holder owns it and
// gives it back with DeleteAbstract. Two references to one value are two
// different pointers, so a holder can always tell its own reference apart.
//
// Functions follow the rest of Pixcore: 1 for success, -1 for failure, a
// record or null; null arguments fail, never crash. Names are compared exactly
// (case matters); a null name counts as the empty one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "imaging/pixowners.h"

enum AbstractKind : int32_t {
  AbstractImage = 1,
  AbstractVector = 2,
  AbstractList = 3,
  AbstractNumber = 4,
  AbstractText = 5,
};

// Where and how a value is drawn (StoreDraw in pixpaint.h), in the units of
// the view it is drawn into: its origin (x, y), the size of one of its own
// units (xscale, yscale), a colour for vectors and texts (Windows RGB value),
// and a tag that the application reads back in its drawing callback.
struct AbstractPlacement {
  float x = 0;
  float y = 0;
  float xscale = 1;
  float yscale = 1;
  uint32_t color = 0;
  // Value window of a vector graph; min == max takes the vector's extremes.
  float min = 0;
  float max = 0;
  std::string tag;
};

// One shared value. The payload's alternative gives its kind.
struct AbstractValue {
  std::variant<ImageOwner, VectorStruct, GraphicsListStruct, double, std::string> payload;
  AbstractPlacement placement;
};

// One reference.
struct AbstractStruct {
  std::shared_ptr<AbstractValue> value;
};

struct StoreStruct {
  std::string name;
  std::map<std::string, std::shared_ptr<AbstractValue>, std::less<>> entries;
};

// New values, each as the caller's first reference (null on failure).
// NewAbstractImage takes over `image` (freed with the value's last reference;
// also when the call fails); a view made by SetTempReference is refused and
// left alone. The other constructors copy their argument.
AbstractStruct* NewAbstractImage(ImageStruct* image);
AbstractStruct* NewAbstractVector(const VectorStruct* vector);
AbstractStruct* NewAbstractList(const GraphicsListStruct* list);
AbstractStruct* NewAbstractNumber(double number);
AbstractStruct* NewAbstractText(const char* text);

// Another reference to the same value, or null.
AbstractStruct* NewAbstractReference(const AbstractStruct* reference);
// Drops one reference; the value goes with the last one.
int DeleteAbstract(AbstractStruct* reference);

// The value's kind (0 for null); the payload of that kind, or null for
// another kind. The payload is shared by every reference and may be changed
// in place.
int32_t AbstractType(const AbstractStruct* reference);
ImageStruct* AbstractGetImage(const AbstractStruct* reference);
VectorStruct* AbstractGetVector(const AbstractStruct* reference);
GraphicsListStruct* AbstractGetList(const AbstractStruct* reference);
double* AbstractGetNumber(const AbstractStruct* reference);
std::string* AbstractGetText(const AbstractStruct* reference);
AbstractPlacement* AbstractGetPlacement(const AbstractStruct* reference);

// A new, empty store, or null.
StoreStruct* NewStore(const char* name);
// Frees the store and its references; values still referenced elsewhere live on.
int DeleteStore(StoreStruct* store);
int RenameStore(StoreStruct* store, const char* name);

// A new reference to the value stored under `name`, or null (no such entry).
AbstractStruct* RecallFromStore(const StoreStruct* store, const char* name);
// Stores the value under `name`, replacing what was there. The store takes
// over the reference in every case: on failure (no store, an empty name, no
// reference) it is deleted, so a caller never has to clean up after it.
int StoreToStore(StoreStruct* store, const char* name, AbstractStruct* reference);
// Drops the entry; -1 when there is none.
int RemoveFromStore(StoreStruct* store, const char* name);

// Owners of a store and of a reference, for callers that hold one.
struct StoreDeleter {
  void operator()(StoreStruct* store) const { DeleteStore(store); }
};
using StoreOwner = std::unique_ptr<StoreStruct, StoreDeleter>;
struct AbstractDeleter {
  void operator()(AbstractStruct* reference) const { DeleteAbstract(reference); }
};
using AbstractOwner = std::unique_ptr<AbstractStruct, AbstractDeleter>;
