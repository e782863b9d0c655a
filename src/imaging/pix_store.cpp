// Stores and their shared values.
#include <new>
#include <string_view>
#include <utility>

#include "imaging/pix_store.h"

namespace {

// A null name becomes the empty string, so std::string construction and key lookups never see a
// null pointer.
const char* or_empty(const char* text) { return text ? text : ""; }

// Wraps a payload into a value with its first reference; null without memory.
template <class Payload>
AbstractStruct* new_value(Payload&& payload) {
  // make_shared, the payload assignment and the final new can each throw bad_alloc. If the final
  // new throws, the local shared_ptr frees the value, and the payload goes with it.
  try {
    auto value = std::make_shared<AbstractValue>();
    value->payload = std::forward<Payload>(payload);
    return new AbstractStruct{std::move(value)};
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Returns null for a null reference, an empty value or another kind. Otherwise it returns a
// pointer into the shared value, valid while any reference holds that value.
template <class Payload>
Payload* payload_of(const AbstractStruct* reference) {
  if (reference == nullptr || !reference->value) return nullptr;
  return std::get_if<Payload>(&reference->value->payload);
}

}  // namespace

AbstractStruct* NewAbstractImage(ImageStruct* image) {
  // A view is rejected before an owner is made, so it is left alone. Any other image is wrapped at
  // once, so it is freed even when new_value fails.
  if (image == nullptr || image->ownership == ImageOwnership::View) return nullptr;
  ImageOwner owned(image);
  return new_value(std::move(owned));
}

AbstractStruct* NewAbstractVector(const VectorStruct* vector) {
  if (vector == nullptr) return nullptr;
  try {
    // Copying the vector can throw before new_value is reached, which is why this try is needed.
    return new_value(VectorStruct(*vector));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

AbstractStruct* NewAbstractList(const GraphicsListStruct* list) {
  if (list == nullptr) return nullptr;
  try {
    return new_value(GraphicsListStruct(*list));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

AbstractStruct* NewAbstractNumber(double number) { return new_value(number); }

AbstractStruct* NewAbstractText(const char* text) {
  try {
    return new_value(std::string(or_empty(text)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

AbstractStruct* NewAbstractReference(const AbstractStruct* reference) {
  if (reference == nullptr || !reference->value) return nullptr;
  // Copying the shared_ptr adds one count to the value and gives a new, distinct pointer.
  return new (std::nothrow) AbstractStruct{reference->value};
}

int DeleteAbstract(AbstractStruct* reference) {
  if (reference == nullptr) return -1;
  delete reference;
  return 1;
}

int32_t AbstractType(const AbstractStruct* reference) {
  if (reference == nullptr || !reference->value) return 0;
  // The variant's index, 0 to 4, plus one matches AbstractKind. For example, ImageOwner at index 0
  // gives AbstractImage (1), and std::string at index 4 gives AbstractText (5).
  return static_cast<int32_t>(reference->value->payload.index()) + 1;
}

ImageStruct* AbstractGetImage(const AbstractStruct* reference) {
  auto* image = payload_of<ImageOwner>(reference);
  return image ? image->get() : nullptr;
}
VectorStruct* AbstractGetVector(const AbstractStruct* reference) {
  return payload_of<VectorStruct>(reference);
}
GraphicsListStruct* AbstractGetList(const AbstractStruct* reference) {
  return payload_of<GraphicsListStruct>(reference);
}
double* AbstractGetNumber(const AbstractStruct* reference) { return payload_of<double>(reference); }
std::string* AbstractGetText(const AbstractStruct* reference) { return payload_of<std::string>(reference); }

AbstractPlacement* AbstractGetPlacement(const AbstractStruct* reference) {
  if (reference == nullptr || !reference->value) return nullptr;
  // The placement lives in the shared value, so a change made through one reference is seen
  // through all of them.
  return &reference->value->placement;
}

StoreStruct* NewStore(const char* name) {
  try {
    auto* store = new StoreStruct;
    store->name = or_empty(name);
    return store;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int DeleteStore(StoreStruct* store) {
  if (store == nullptr) return -1;
  delete store;
  return 1;
}

int RenameStore(StoreStruct* store, const char* name) {
  if (store == nullptr) return -1;
  try {
    store->name = or_empty(name);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

AbstractStruct* RecallFromStore(const StoreStruct* store, const char* name) {
  if (store == nullptr) return nullptr;
  // The transparent std::less<> comparator lets a string_view look up the map without building a
  // std::string.
  auto found = store->entries.find(std::string_view(or_empty(name)));
  if (found == store->entries.end()) return nullptr;
  return new (std::nothrow) AbstractStruct{found->second};
}

int StoreToStore(StoreStruct* store, const char* name, AbstractStruct* reference) {
  // Taken over whatever happens below.
  AbstractOwner taken(reference);
  const char* key = or_empty(name);
  if (store == nullptr || *key == '\0' || !taken || !taken->value) return -1;
  try {
    // insert_or_assign replaces an existing entry under the same name, and the old value is freed
    // if nothing else refers to it. The emptied reference is then deleted by taken.
    store->entries.insert_or_assign(std::string(key), std::move(taken->value));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

int RemoveFromStore(StoreStruct* store, const char* name) {
  if (store == nullptr) return -1;
  auto found = store->entries.find(std::string_view(or_empty(name)));
  if (found == store->entries.end()) return -1;
  // Erasing drops only the store's share of the value. References held elsewhere keep the value
  // alive.
  store->entries.erase(found);
  return 1;
}
