// The evaluation context: initialising it and evaluating a sequence.
#include "eval/orvo_events_eval.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <new>
#include <thread>

#include "base/orvo_key_index.h"
#include "base/orvo_numbers.h"
#include "base/orvo_parallel.h"
#include "base/orvo_require.h"
#include "eval/orvo_eval_frames.h"
#include "eval/orvo_id_stats.h"
#include "events/orvo_frame_index.h"

namespace {

// The error totals and the normalised sums of the sequence: each frame's
// counts weighed by 1 / max(1, G), then averaged over the frames.
struct Sums {
  int64_t fp = 0, fn = 0, mt = 0, mo = 0, cd = 0, fit = 0, fio = 0;
  double fpbar = 0, fnbar = 0, mtbar = 0, mobar = 0, cdbar = 0, fitbar = 0, fiobar = 0;
  uint64_t frames = 0;

  static double weight(const orvoFrameEval& frame) { return 1.0 / std::max(1u, frame.gt.count()); }
  void add_configuration(const orvoFrameEval& frame) {
    const double w = weight(frame);
    fpbar += frame.fp * w;
    fnbar += frame.fn * w;
    mobar += frame.mo * w;
    mtbar += frame.mt * w;
    cdbar += std::fabs(static_cast<double>(frame.cd)) * w;
    fp += frame.fp;
    fn += frame.fn;
    mo += frame.mo;
    mt += frame.mt;
    cd += frame.cd;
    ++frames;
  }
  void add_identification(const orvoFrameEval& frame) {
    const double w = weight(frame);
    fitbar += frame.fit * w;
    fiobar += frame.fio * w;
    fit += frame.fit;
    fio += frame.fio;
  }
  void store(orvoEventsEval* EE) const {
    const double n = static_cast<double>(std::max<uint64_t>(1, frames));
    EE->fp = orvo_saturate_int(fp);
    EE->fn = orvo_saturate_int(fn);
    EE->mt = orvo_saturate_int(mt);
    EE->mo = orvo_saturate_int(mo);
    EE->cd = orvo_saturate_int(cd);
    EE->fit = orvo_saturate_int(fit);
    EE->fio = orvo_saturate_int(fio);
    EE->fpbar = static_cast<float>(fpbar / n);
    EE->fnbar = static_cast<float>(fnbar / n);
    EE->mtbar = static_cast<float>(mtbar / n);
    EE->mobar = static_cast<float>(mobar / n);
    EE->cdbar = static_cast<float>(cdbar / n);
    EE->fitbar = static_cast<float>(fitbar / n);
    EE->fiobar = static_cast<float>(fiobar / n);
  }
};

// Runs work(t, workspace) for every frame index t, on as many threads as
// there are cores (at most kMaxThreads), each with its own workspace; the
// first exception thrown is passed on.
constexpr unsigned kMaxThreads = 4;
constexpr size_t kFramesPerChunk = 64;

template <class Work>
void for_each_frame(uint32_t count, const Work& work) {
  const unsigned threads = std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxThreads);
  std::vector<orvoFrameWorkspace> workspaces(orvo_parallel_workers(count, kFramesPerChunk, threads));
  orvo_parallel_for(count, kFramesPerChunk, threads, [&](size_t begin, size_t end, unsigned worker) {
    for (size_t t = begin; t < end; ++t) work(static_cast<uint32_t>(t), workspaces[worker]);
  });
}

// The distinct IDs of a set in order of first appearance, and each event's
// position among them: millions of events, a few thousand IDs. IDs within a
// range no wider than the events are looked up in a table indexed by ID,
// others in an orvoKeyIndex.
void collect_ids(const orvoEventSet& set, orvoSmallVector<int32_t>& ids,
                 std::vector<uint32_t>& event_position) {
  ids.clear();
  event_position.resize(set.events.size());
  if (set.events.empty()) return;
  int32_t low = set.events[0].id, high = low;
  for (const _orvoEvent& event : set.events) {
    low = std::min(low, event.id);
    high = std::max(high, event.id);
  }
  const uint64_t range = static_cast<uint64_t>(int64_t{high} - low) + 1;
  if (range <= std::max<uint64_t>(4096, set.events.size())) {
    std::vector<uint32_t> position_of(range, UINT32_MAX);
    for (size_t i = 0; i < set.events.size(); ++i) {
      uint32_t& position = position_of[static_cast<size_t>(int64_t{set.events[i].id} - low)];
      if (position == UINT32_MAX) {
        position = static_cast<uint32_t>(ids.size());
        ids.push_back(set.events[i].id);
      }
      event_position[i] = position;
    }
    return;
  }
  orvoKeyIndex index;
  for (size_t i = 0; i < set.events.size(); ++i) {
    const int32_t id = set.events[i].id;
    const uint32_t position = index.find_or_add(static_cast<uint32_t>(id));
    if (position == ids.size()) ids.push_back(id);
    event_position[i] = position;
  }
}

void zero_results(orvoEventsEval* EE) {
  EE->fmeasure = 0.0f;
  EE->fp = EE->fn = EE->mt = EE->mo = EE->cd = EE->fit = EE->fio = 0;
  EE->fpbar = EE->fnbar = EE->mtbar = EE->mobar = EE->cdbar = 0.0f;
  EE->fitbar = EE->fiobar = EE->tpbar = EE->opbar = 0.0f;
}

}  // namespace

orvoEventsEval* orvo_events_eval_new() { return new (std::nothrow) orvoEventsEval(); }

int orvo_events_eval_free(orvoEventsEval* EE) {
  ORVO_REQUIRE(EE);
  delete EE;
  return 1;
}

const int32_t* orvo_events_eval_types(const orvoEventsEval* EE, uint32_t* count) {
  ORVO_REQUIRE(EE);
  // An empty GT type list is still a list: it takes nothing, so that E boxes
  // are only ever evaluated for types that the GT set has.
  static const int32_t kNone = 0;
  const std::vector<int32_t>& list = EE->has_type_filter() ? EE->types : EE->gt.types;
  *count = static_cast<uint32_t>(list.size());
  return list.empty() ? &kNone : list.data();
}

namespace {

// Initialises the results held by EE for an evaluation of the sets gt and
// e (EE's own, or those of the context a pass reads); each event's id_map
// column (GT) or row (E) goes to the two lookups.
void init(orvoEventsEval* EE, const orvoEventSet& gt, const orvoEventSet& e, float coverage_threshold,
          float occlusion_threshold, const int32_t* types, uint32_t type_count,
          std::vector<uint32_t>& gt_event_column, std::vector<uint32_t>& e_event_row) {
  zero_results(EE);
  EE->coverage_threshold = coverage_threshold;
  EE->occlusion_threshold = occlusion_threshold;

  if (type_count == 0 || types == nullptr) {
    EE->types.clear();
  } else {
    // The context's own list may be passed, whole or in part: copy before
    // replacing, and never read past its end.
    const std::less<const int32_t*> before;
    const int32_t* own = EE->types.data();
    if (!EE->types.empty() && !before(types, own) && before(types, own + EE->types.size())) {
      type_count = std::min<uint32_t>(type_count, static_cast<uint32_t>(own + EE->types.size() - types));
    }
    std::vector<int32_t> copy(types, types + type_count);
    EE->types = std::move(copy);
  }

  // Old frame records go first, so that their matrices are released before
  // new ones are made.
  EE->frames.clear();
  EE->frames.resize(gt.frame_count());

  orvoSmallVector<int32_t> gt_ids, e_ids;
  collect_ids(gt, gt_ids, gt_event_column);
  collect_ids(e, e_ids, e_event_row);
  const uint32_t gt_count = static_cast<uint32_t>(gt_ids.size());
  const uint32_t e_count = static_cast<uint32_t>(e_ids.size());
  orvo_events_eval_matrix_resize(&EE->id_map, gt_count, e_count);
  EE->id_map.gt_ids = std::move(gt_ids);
  EE->id_map.e_ids = std::move(e_ids);
  EE->fsum_map = EE->id_map;

  EE->gt_frames.assign(gt_count, 0);
  EE->gt_fmeasure.assign(gt_count, 0.0f);
  EE->gt_purity.assign(gt_count, 0.0f);
  EE->gt_tracker.assign(gt_count, -1);
  EE->e_frames.assign(e_count, 0);
  EE->e_purity.assign(e_count, 0.0f);
  EE->e_object.assign(e_count, -1);
}

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// Evaluates the sets gt and e with the thresholds and filter EE holds, into
// EE's results; `types` are the types taken (the filter, else gt's types).
// 0 when `cancel` turned true: it is looked at frame by frame.
int process(const orvoEventSet& gt, const orvoEventSet& e, std::span<const int32_t> types, orvoEventsEval* EE,
            const std::atomic<bool>* cancel) {
  // Lookups for this pass only, so that the results alone stay in memory.
  std::vector<uint32_t> gt_event_column, e_event_row;
  init(EE, gt, e, EE->coverage_threshold, EE->occlusion_threshold, EE->types.data(), EE->type_count(),
       gt_event_column, e_event_row);
  // The GT set may have lost its frames since the last init.
  if (EE->frame_count() == 0) return -1;
  const orvoFrameIndex gt_index(gt), e_index(e);

  // Frames are matched independently of each other, so that part runs on
  // several threads; everything summed in frame order follows on this one.
  const float coverage = EE->coverage_threshold;
  const float occlusion = EE->occlusion_threshold;
  for_each_frame(EE->frame_count(), [&](uint32_t t, orvoFrameWorkspace& ws) {
    if (cancelled(cancel)) return;
    orvoFrameEval& frame = EE->frames[t];
    orvo_eval_prepare_indexed(&frame, EE, gt, e, types, gt.frames[t], gt_index, e_index);
    orvo_eval_compute(&frame, coverage, occlusion, ws);
  });
  if (cancelled(cancel)) return 0;

  // First pass: the identification statistics and the configuration sums.
  orvoIdStats stats(EE->id_map.gt_count(), EE->id_map.e_count());
  Sums sums;
  orvoFrameWorkspace ws;
  for (const orvoFrameEval& frame : EE->frames) {
    orvo_eval_positions(frame.gt, gt, gt_event_column, ws.gt_column);
    orvo_eval_positions(frame.e, e, e_event_row, ws.e_row);
    stats.add_presence(ws.gt_column, ws.e_row);
    orvo_eval_for_each_covering(frame, coverage, ws, [&](uint32_t j, uint32_t k, float fmeasure) {
      stats.add_covering(ws.e_row[k], ws.gt_column[j], fmeasure);
    });
    sums.add_configuration(frame);
  }
  if (cancelled(cancel)) return 0;
  // Maps, partners, purities and F-measures.
  stats.store(EE);

  // Second pass: identification errors of the coverings of unoccluded
  // objects, frame by frame on several threads, summed in frame order.
  for_each_frame(EE->frame_count(), [&](uint32_t t, orvoFrameWorkspace& fws) {
    if (cancelled(cancel)) return;
    orvoFrameEval& frame = EE->frames[t];
    orvo_eval_positions(frame.gt, gt, gt_event_column, fws.gt_column);
    orvo_eval_positions(frame.e, e, e_event_row, fws.e_row);
    int32_t fit = 0, fio = 0;
    orvo_eval_for_each_covering(frame, coverage, fws, [&](uint32_t j, uint32_t k, float) {
      if (frame.occluded[j]) return;
      const uint32_t row = fws.e_row[k], column = fws.gt_column[j];
      fio += EE->gt_tracker[column] != static_cast<int32_t>(row);
      fit += EE->e_object[row] != static_cast<int32_t>(column);
    });
    frame.fit = fit;
    frame.fio = fio;
  });
  if (cancelled(cancel)) return 0;
  for (const orvoFrameEval& frame : EE->frames) sums.add_identification(frame);
  sums.store(EE);
  return 1;
}

}  // namespace

int orvo_events_eval_init(orvoEventsEval* EE, float coverage_threshold, float occlusion_threshold,
                          const int32_t* types, uint32_t type_count) {
  ORVO_REQUIRE(EE);
  std::vector<uint32_t> gt_event_column, e_event_row;
  init(EE, EE->gt, EE->e, coverage_threshold, occlusion_threshold, types, type_count, gt_event_column,
       e_event_row);
  return 1;
}

int orvo_events_eval_process(orvoEventsEval* EE) {
  if (EE == nullptr || EE->frame_count() == 0) return -1;
  uint32_t count = 0;
  const int32_t* types = orvo_events_eval_types(EE, &count);
  // The filter is copied: init replaces the list it may point into.
  const std::vector<int32_t> taken(types, types + count);
  return process(EE->gt, EE->e, taken, EE, nullptr);
}

orvoEvalPass::orvoEvalPass(const orvoEventsEval& context, float coverage_threshold, float occlusion_threshold,
                           std::vector<int32_t> types)
    : context_(&context) {
  results_.coverage_threshold = coverage_threshold;
  results_.occlusion_threshold = occlusion_threshold;
  // Without a filter the Ground Truth's own types are taken.
  taken_ = types.empty() ? context.gt.types : types;
  results_.types = std::move(types);
}

int orvoEvalPass::run(const std::atomic<bool>* cancel) {
  finished_ = false;
  if (context_->gt.frame_count() == 0) return -1;
  const int result = process(context_->gt, context_->e, taken_, &results_, cancel);
  finished_ = result == 1;
  return result;
}

int orvoEvalPass::install(orvoEventsEval* context) {
  if (context == nullptr || context != context_ || !finished_) return -1;
  orvoEventSet gt = std::move(context->gt), e = std::move(context->e);
  *context = std::move(results_);
  context->gt = std::move(gt);
  context->e = std::move(e);
  for (orvoFrameEval& frame : context->frames) frame.eval = context;
  results_ = orvoEventsEval();
  finished_ = false;
  return 1;
}

float orvo_events_eval_mean_fmeasure(const orvoEventsEval* EE, uint32_t row, uint32_t col) {
  ORVO_REQUIRE(EE);
  return orvo_eval_mean_fmeasure(EE->fsum_map.at(row, col), EE->id_map.at(row, col));
}
