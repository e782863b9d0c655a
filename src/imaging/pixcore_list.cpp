// Graphics lists: points, lines, rectangles and arcs.
#include <algorithm>
#include <exception>

#include "imaging/pixcore.h"

namespace {

// Returns the new item's index, or -1 if the list is null, full or out of memory. The size check
// keeps every returned index at or below PixMaxListIndex.
int append(GraphicsListStruct* list, const GraphicsItemStruct& item) {
  if (list == nullptr) return -1;
  if (list->items.size() > static_cast<std::size_t>(PixMaxListIndex)) return -1;
  try {
    list->items.push_back(item);
  } catch (const std::exception&) {
    return -1;
  }
  return list->count() - 1;
}

// Coordinates go in as p1 = x0, p2 = y0, p3 = x1 and p4 = y1.
GraphicsItemStruct line_item(const GraphicsLineStruct& line) {
  GraphicsItemStruct item;
  item.type = GraphicsLine;
  item.color = line.color;
  item.p1 = line.x0;
  item.p2 = line.y0;
  item.p3 = line.x1;
  item.p4 = line.y1;
  return item;
}

}  // namespace

// Any existing items are discarded. The reserve is capped at 4096 however large n is, and the list
// still grows past it on demand.
int InitListSize(GraphicsListStruct* list, int32_t n) {
  if (list == nullptr || n < 0) return -1;
  try {
    std::vector<GraphicsItemStruct> room;
    room.reserve(static_cast<std::size_t>(std::min(n, int32_t(4096))));
    list->items.swap(room);
  } catch (const std::exception&) {
    return -1;
  }
  return 1;
}

int DestroyList(GraphicsListStruct* list) {
  if (list == nullptr) return -1;
  // Swapping with an empty vector also frees the capacity, which ClearList keeps.
  std::vector<GraphicsItemStruct>().swap(list->items);
  return 1;
}

int ClearList(GraphicsListStruct* list) {
  if (list == nullptr) return -1;
  list->items.clear();
  return 1;
}

int AddRectangleToList(GraphicsListStruct* list, const GraphicsRectangleStruct* rectangle) {
  if (rectangle == nullptr) return -1;
  GraphicsItemStruct item;
  item.type = GraphicsRectangle;
  item.color = rectangle->color;
  item.p1 = rectangle->left;
  item.p2 = rectangle->top;
  item.p3 = rectangle->right;
  item.p4 = rectangle->bottom;
  return append(list, item);
}

int AddLineToList(GraphicsListStruct* list, const GraphicsLineStruct* line) {
  if (line == nullptr) return -1;
  return append(list, line_item(*line));
}

int AddPointToList(GraphicsListStruct* list, uint32_t color, float x, float y) {
  GraphicsItemStruct item;
  item.type = GraphicsPoint;
  item.color = color;
  // A point uses p2 and p3 for x and y. p1, p4 and p5 keep their default values.
  item.p2 = x;
  item.p3 = y;
  return append(list, item);
}

int AddArcToList(GraphicsListStruct* list, uint32_t color, float cx, float cy, float radius, float start,
                 float end) {
  GraphicsItemStruct item;
  item.type = GraphicsArc;
  item.color = color;
  item.p1 = cx;
  item.p2 = cy;
  item.p3 = radius;
  item.p4 = start;
  // The start and end angles fill p4 and p5.
  item.p5 = end;
  return append(list, item);
}

int AddItemToList(GraphicsListStruct* list, const GraphicsItemStruct* item) {
  if (item == nullptr) return -1;
  return append(list, *item);
}

int SetLineToList(GraphicsListStruct* list, const GraphicsLineStruct* line, int32_t index) {
  // This index limit matches the one append enforces.
  if (list == nullptr || line == nullptr || index < 0 || index > PixMaxListIndex) return -1;
  try {
    if (static_cast<std::size_t>(index) >= list->items.size())
      list->items.resize(static_cast<std::size_t>(index) + 1);  // gaps: GraphicsEmpty
  } catch (const std::exception&) {
    return -1;
  }
  // An item already at that index is overwritten, whatever its type.
  list->items[static_cast<std::size_t>(index)] = line_item(*line);
  return 1;
}

GraphicsItemStruct* GetFromList(GraphicsListStruct* list, int32_t index) {
  // The pointer stays valid only until the list is next resized or has items removed.
  if (list == nullptr || index < 0 || index >= list->count()) return nullptr;
  return &list->items[static_cast<std::size_t>(index)];
}

const GraphicsItemStruct* GetFromList(const GraphicsListStruct* list, int32_t index) {
  if (list == nullptr || index < 0 || index >= list->count()) return nullptr;
  return &list->items[static_cast<std::size_t>(index)];
}

GraphicsItemStruct* GetLineFromList(GraphicsListStruct* list, int32_t index) {
  GraphicsItemStruct* item = GetFromList(list, index);
  // Items of any other type give null, just as an index out of range does.
  return item && item->type == GraphicsLine ? item : nullptr;
}

int RemoveFromList(GraphicsListStruct* list, int32_t index) {
  if (list == nullptr || index < 0 || index >= list->count()) return -1;
  // Later items shift down by one index, so indices held from earlier calls may then name other
  // items.
  list->items.erase(list->items.begin() + index);
  return 1;
}
