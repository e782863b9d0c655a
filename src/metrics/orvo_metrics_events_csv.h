// The per-frame events and the track summaries as CSV, written as a stream.
//
// Box events, one row per box per frame (a match is one row for its two boxes):
//   frame,gt_id,tracker_id,event,iou,previous_tracker_id,reason,fragment
// event is MATCH, SWITCH, MISS, FP, IGNORED_GT or REMOVED; iou is given for
// MATCH, SWITCH and REMOVED (the IoU with the distractor, whose ID is gt_id);
// previous_tracker_id for SWITCH; reason for IGNORED_GT and REMOVED
// (orvo_removal_reason_text); fragment, 1 or 0, for MATCH and SWITCH. A field
// that does not apply is empty.
//
// Track summaries, the GT tracks by ID, then the tracker tracks by ID:
//   side,id,frames,first_frame,last_frame,matched,not_evaluated,class,
//   id_switches,fragmentations,matched_ids,identity_partner,identity_frames
// side is gt or tracker; class (MT, PT, ML), id_switches and fragmentations
// are given for GT tracks; matched_ids lists the other side's IDs that CLEAR
// matched, with their frames, most first: "1003:120;1004:80";
// identity_partner and identity_frames are empty without a partner.
//
// Reals are written with the shortest digits that read back exactly. The
// writers return false when the stream reports an error.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "metrics/orvo_metrics_events.h"

bool orvo_metrics_write_box_events(std::FILE* out, const orvoMetricsEvents& events);
bool orvo_metrics_write_box_events(std::ostream& out, const orvoMetricsEvents& events);
bool orvo_metrics_write_track_summaries(std::FILE* out, const orvoMetricsEvents& events);
bool orvo_metrics_write_track_summaries(std::ostream& out, const orvoMetricsEvents& events);

// "zero_marked", "distractor_class_7", "other_class_3", "matched_distractor_class_7".
std::string orvo_removal_reason_text(orvoRemovalReason reason, int32_t object_class);
