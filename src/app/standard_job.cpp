/*
 * Runs the standard metrics on a worker through TBackgroundJob and keeps the last analysis or the
 * reason there is none. The callback given to job_ stores the outcome and then calls settled_.
 */
#include "app/standard_job.h"

#include <utility>

TStandardJob::TStandardJob(QObject* owner, QString failure, std::function<void()> settled)
    : failure_(std::move(failure)), settled_(std::move(settled)),
      job_(owner, [this](TStandardOutcome outcome, const std::string& thrown) {
          analysis_ = std::move(outcome.analysis);
          // With no analysis, Why becomes failure_ followed by the thrown message or, when nothing
          // was thrown, outcome.why.
          why_ = analysis_ ? QString() : failure_ + QString::fromStdString(thrown.empty() ? outcome.why : thrown);
          settled_();
      })
{
}

void TStandardJob::Start(orvoStandardBoxes boxes, const orvoStandardRun& run, std::vector<int32_t> frames,
    const QString& computing)
{
    // The boxes go into a shared_ptr that the mutable lambda owns, so Compute can release them
    // after preparation.
    auto own_boxes = std::make_shared<orvoStandardBoxes>(std::move(boxes));
    analysis_.reset();
    // While a run is going, Analysis is empty and Why shows the computing text.
    why_ = computing;
    job_.Start([boxes = std::move(own_boxes), frames = std::move(frames), run]() mutable {
        return Compute(std::move(boxes), run, frames);
    });
}

void TStandardJob::Clear(const QString& why)
{
    // The run is dropped first, so a result arriving from it cannot refill the analysis cleared
    // here.
    job_.Drop();
    analysis_.reset();
    why_ = why;
}

TStandardOutcome TStandardJob::Compute(
    std::shared_ptr<orvoStandardBoxes> boxes, const orvoStandardRun& run, const std::vector<int32_t>& frames)
{
    TStandardOutcome outcome;
    orvoMetricsResult result;
    orvoMetricsEvents events;
    // The worker holds the only copy of the boxes: freed once prepared.
    if (orvo_session_run_standard(std::move(*boxes), run, &result, &outcome.why, nullptr, &events)) {
        boxes.reset();
        outcome.analysis =
            std::make_shared<const TStandardAnalysis>(run, std::move(result), std::move(events), frames);
    }
    return outcome;
}
