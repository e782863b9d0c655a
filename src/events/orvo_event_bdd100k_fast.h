// The two BDD100K readers' shared parts: the fast reader, which takes the
// plain files, and the id rule both apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "events/orvo_event_dataset.h"

// Decimal digits with an optional sign, as the reference converts ids.
bool orvo_bdd100k_decimal_id(std::string_view text, int32_t* out);

// The boxes of a text that is plainly a BDD100K file; false, leaving the
// careful reader to say why, for anything else (as well as for a text that
// is no JSON at all), and then *file may hold part of the boxes. *unboxed:
// the labels without box2d, the first of them in frame *first_unboxed of the
// list.
bool orvo_bdd100k_fast_read(const std::string& text, orvoDatasetFile* file, size_t* unboxed,
                            size_t* first_unboxed);
