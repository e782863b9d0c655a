// Stores: shared values, references, entries and their lifecycle.
#include <memory>

#include <gtest/gtest.h>

#include "imaging/pix_store.h"

namespace {

using Store = StoreOwner;

// Turns the reference's owning pointer into a weak one, so a test can see when the last owning
// reference, including the store's own, has let go of the value without keeping it alive itself.
std::weak_ptr<AbstractValue> Watch(const AbstractStruct* reference) { return reference->value; }

TEST(Store, ValuesLiveUntilTheirLastReference) {
  Store store(NewStore("frames"));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->name, "frames");

  AbstractStruct* image = NewAbstractImage(NewImage8(4, 3));
  ASSERT_NE(image, nullptr);
  // The watch is taken before StoreToStore, because after that call the test no longer owns the
  // `image` pointer and must not touch it.
  auto watched = Watch(image);
  AbstractStruct* kept = NewAbstractReference(image);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, image);  // two references are two pointers
  // Two distinct references share one value, so both give back the same image pointer.
  EXPECT_EQ(AbstractGetImage(kept), AbstractGetImage(image));
  ASSERT_EQ(StoreToStore(store.get(), "picture", image), 1);  // the store takes `image` over

  // Each recall hands the caller a new reference of its own, which is why both recalled ones are
  // passed to DeleteAbstract below while the entry stays in the store.
  AbstractStruct* recalled = RecallFromStore(store.get(), "picture");
  ASSERT_NE(recalled, nullptr);
  AbstractStruct* again = RecallFromStore(store.get(), "picture");
  EXPECT_NE(again, recalled);
  EXPECT_EQ(AbstractGetImage(again)->xsize, 4);
  EXPECT_EQ(DeleteAbstract(again), 1);
  EXPECT_EQ(DeleteAbstract(recalled), 1);

  store.reset();  // the store's reference goes; `kept` still holds the value
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(AbstractGetImage(kept)->ysize, 3);
  DeleteAbstract(kept);
  // Deleting `kept`, the last reference after the store's went, frees the value.
  EXPECT_TRUE(watched.expired());
}

TEST(Store, EntriesReplaceRenameAndRemove) {
  // A null name gives an empty store name, which RenameStore can later replace.
  Store store(NewStore(nullptr));
  EXPECT_EQ(store->name, "");
  EXPECT_EQ(RenameStore(store.get(), "results"), 1);
  EXPECT_EQ(store->name, "results");

  AbstractStruct* first = NewAbstractNumber(1.5);
  auto first_value = Watch(first);
  ASSERT_EQ(StoreToStore(store.get(), "fp", first), 1);
  // Storing under a name already in use replaces the entry instead of adding a second one, and
  // drops the store's reference to the old value.
  ASSERT_EQ(StoreToStore(store.get(), "fp", NewAbstractText("replaced")), 1);
  EXPECT_TRUE(first_value.expired());  // its only reference was the store's

  AbstractStruct* recalled = RecallFromStore(store.get(), "fp");
  EXPECT_EQ(AbstractType(recalled), AbstractText);
  EXPECT_EQ(*AbstractGetText(recalled), "replaced");
  // Each typed getter gives null when the value is of another kind, so a text entry has no number.
  EXPECT_EQ(AbstractGetNumber(recalled), nullptr);
  DeleteAbstract(recalled);

  EXPECT_EQ(RecallFromStore(store.get(), "FP"), nullptr);  // names are exact
  EXPECT_EQ(RecallFromStore(store.get(), nullptr), nullptr);
  EXPECT_EQ(RemoveFromStore(store.get(), "fp"), 1);
  // Removing a name that is no longer there gives -1, not 1.
  EXPECT_EQ(RemoveFromStore(store.get(), "fp"), -1);
  EXPECT_EQ(RecallFromStore(store.get(), "fp"), nullptr);
}

TEST(Store, RefusedStoringReleasesTheReferenceAndBadArgumentsFail) {
  Store store(NewStore("s"));
  AbstractStruct* orphan = NewAbstractNumber(2);
  auto orphan_value = Watch(orphan);
  // A refused store still consumes the reference passed in: the value is freed, and the caller
  // must not delete `orphan` afterwards.
  EXPECT_EQ(StoreToStore(store.get(), "", orphan), -1);
  EXPECT_TRUE(orphan_value.expired());
  AbstractStruct* second = NewAbstractNumber(3);
  auto second_value = Watch(second);
  EXPECT_EQ(StoreToStore(nullptr, "x", second), -1);
  EXPECT_TRUE(second_value.expired());
  // A null reference is refused, and no entry is added.
  EXPECT_EQ(StoreToStore(store.get(), "x", nullptr), -1);
  EXPECT_TRUE(store->entries.empty());

  // Null arguments fail without crashing: status functions give -1, pointer functions give null,
  // and AbstractType gives 0.
  EXPECT_EQ(DeleteStore(nullptr), -1);
  EXPECT_EQ(RenameStore(nullptr, "n"), -1);
  EXPECT_EQ(RecallFromStore(nullptr, "x"), nullptr);
  EXPECT_EQ(NewAbstractReference(nullptr), nullptr);
  EXPECT_EQ(DeleteAbstract(nullptr), -1);
  EXPECT_EQ(AbstractType(nullptr), 0);
  EXPECT_EQ(AbstractGetPlacement(nullptr), nullptr);
}

TEST(Store, KindsAndTheirPayloads) {
  VectorStruct vector;
  vector.values = {1, 2, 3};
  GraphicsListStruct list;
  AddPointToList(&list, 0xFF, 1, 2);
  // NewAbstractText accepts null text and holds an empty string, as checked below.
  AbstractStruct* refs[] = {NewAbstractImage(NewImageRGB(2, 2)), NewAbstractVector(&vector),
                            NewAbstractList(&list), NewAbstractNumber(-4.25), NewAbstractText(nullptr)};
  const int32_t kinds[] = {AbstractImage, AbstractVector, AbstractList, AbstractNumber, AbstractText};
  // For each kind, exactly one of the three payload getters checked here answers non-null.
  for (int k = 0; k < 5; ++k) {
    ASSERT_NE(refs[k], nullptr);
    EXPECT_EQ(AbstractType(refs[k]), kinds[k]);
    EXPECT_EQ(AbstractGetImage(refs[k]) != nullptr, k == 0);
    EXPECT_EQ(AbstractGetVector(refs[k]) != nullptr, k == 1);
    EXPECT_EQ(AbstractGetList(refs[k]) != nullptr, k == 2);
  }
  vector.values[0] = 99;  // the value holds a copy
  EXPECT_EQ(AbstractGetVector(refs[1])->values[0], 1);
  EXPECT_EQ(AbstractGetList(refs[2])->count(), 1);
  EXPECT_EQ(*AbstractGetNumber(refs[3]), -4.25);
  EXPECT_EQ(*AbstractGetText(refs[4]), "");

  // The placement is the value's, seen through every reference.
  AbstractStruct* other = NewAbstractReference(refs[0]);
  AbstractGetPlacement(refs[0])->tag = "overlay";
  EXPECT_EQ(AbstractGetPlacement(other)->tag, "overlay");
  // Deleting `other` drops only one reference; the value lives on through refs[0] until the loop
  // below.
  DeleteAbstract(other);
  for (AbstractStruct* r : refs) DeleteAbstract(r);

  // A view is its caller's storage and cannot become a value.
  ImageStruct* image = NewImage8(4, 4);
  ImageStruct view;
  // SetTempReference fills `view` from `image`; NewAbstractImage refuses such a view and gives
  // null, just as it does for a null image.
  ASSERT_EQ(SetTempReference(&view, image, 1, 1, 2, 2), 1);
  EXPECT_EQ(NewAbstractImage(&view), nullptr);
  EXPECT_EQ(NewAbstractImage(nullptr), nullptr);
  // No value took `image`, so it is still the test's to delete directly.
  DeleteImage(image);
}

}  // namespace
