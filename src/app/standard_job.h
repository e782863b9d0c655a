// A background run of the window's standard metrics and what the last one
// gave: the window keeps one for its tracker and one for a second tracker.
// A start or a clear makes a run still going stale, and what it gives is
// dropped when it ends.
#pragma once

#include <QFutureWatcher>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis_colours.h"
#include "session/orvo_session.h"

// What a background run gives back.
struct TStandardOutcome {
    std::shared_ptr<const TStandardAnalysis> analysis;
    std::string why; // when there is none
    uint64_t generation = 0; // the run's
};

class TStandardJob {
public:
    // Before the first start: finished runs on owner's thread whenever a run
    // ends, stale or not; the watcher is owner's child.
    void Bind(QObject* owner, std::function<void()> finished);

    // Starts a run on the snapshot; the worker owns it and frees the boxes
    // once the sequence is prepared. computing: the text while it runs.
    void Start(orvoStandardBoxes boxes, const orvoStandardRun& run, std::vector<int32_t> frames,
        const QString& computing);
    // Drops the analysis and any run still going; why says why there is none.
    void Clear(const QString& why);
    // For finished: false for a stale run; else the run's analysis is taken,
    // or, when there is none, failure followed by the reason is why.
    bool Settle(const QString& failure);

    const std::shared_ptr<const TStandardAnalysis>& Analysis() const { return analysis_; }
    const QString& Why() const { return why_; }
    bool Running() const { return running_; }

private:
    // One run on a worker thread; nothing thrown leaves it.
    static TStandardOutcome Compute(std::shared_ptr<orvoStandardBoxes> boxes, orvoStandardRun run,
        std::shared_ptr<const std::vector<int32_t>> frames, uint64_t generation);

    QFutureWatcher<TStandardOutcome>* watcher_ = nullptr;
    std::shared_ptr<const TStandardAnalysis> analysis_;
    QString why_;
    uint64_t generation_ = 0;
    bool running_ = false;
};
