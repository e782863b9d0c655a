#include "app/standard_job.h"

#include <QtConcurrent/QtConcurrentRun>
#include <new>
#include <utility>

void TStandardJob::Bind(QObject* owner, std::function<void()> finished)
{
    watcher_ = new QFutureWatcher<TStandardOutcome>(owner);
    QObject::connect(watcher_, &QFutureWatcher<TStandardOutcome>::finished, owner, std::move(finished));
}

void TStandardJob::Start(orvoStandardBoxes boxes, const orvoStandardRun& run, std::vector<int32_t> frames,
    const QString& computing)
{
    auto own_boxes = std::make_shared<orvoStandardBoxes>(std::move(boxes));
    auto own_frames = std::make_shared<const std::vector<int32_t>>(std::move(frames));
    const uint64_t generation = ++generation_;
    analysis_.reset();
    running_ = true;
    why_ = computing;
    watcher_->setFuture(QtConcurrent::run(
        [boxes = std::move(own_boxes), frames = std::move(own_frames), run, generation]() mutable {
            return Compute(std::move(boxes), run, frames, generation);
        }));
}

void TStandardJob::Clear(const QString& why)
{
    ++generation_;
    analysis_.reset();
    running_ = false;
    why_ = why;
}

bool TStandardJob::Settle(const QString& failure)
{
    const TStandardOutcome outcome = watcher_->result();
    if (outcome.generation != generation_) return false;
    running_ = false;
    analysis_ = outcome.analysis;
    why_ = analysis_ ? QString() : failure + QString::fromStdString(outcome.why);
    return true;
}

TStandardOutcome TStandardJob::Compute(std::shared_ptr<orvoStandardBoxes> boxes, orvoStandardRun run,
    std::shared_ptr<const std::vector<int32_t>> frames, uint64_t generation)
{
    TStandardOutcome outcome;
    outcome.generation = generation;
    try {
        orvoMetricsResult result;
        orvoMetricsEvents events;
        std::string why;
        // The worker holds the only copy of the boxes: freed once prepared.
        if (orvo_session_run_standard(std::move(*boxes), run, &result, &why, nullptr, &events)) {
            boxes.reset();
            outcome.analysis = std::make_shared<const TStandardAnalysis>(
                run, std::move(result), std::move(events), std::vector<int32_t>(*frames));
        } else {
            outcome.why = why;
        }
    } catch (const std::bad_alloc&) {
        outcome.why = "there is not enough memory";
    } catch (const std::exception& error) {
        outcome.why = error.what();
    }
    return outcome;
}
