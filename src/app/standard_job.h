// A background run of the window's standard metrics and what the last one
// gave: the window keeps one for its tracker and one for a second tracker.
// A start or a clear makes a run still going stale, and what it gives is
// dropped when it ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis_colours.h"
#include "app/background_job.h"
#include "session/orvo_session.h"

// What a background run gives back.
struct TStandardOutcome {
    std::shared_ptr<const TStandardAnalysis> analysis;
    std::string why; // when there is none
};

class TStandardJob {
public:
    // settled runs on owner's thread when the current run has ended; when it
    // gave no analysis, failure followed by the reason is Why().
    TStandardJob(QObject* owner, QString failure, std::function<void()> settled);

    // Starts a run on the snapshot; the worker owns it and frees the boxes
    // once the sequence is prepared. computing: the text while it runs.
    void Start(orvoStandardBoxes boxes, const orvoStandardRun& run, std::vector<int32_t> frames,
        const QString& computing);
    // Drops the analysis and any run still going; why says why there is none.
    void Clear(const QString& why);

    const std::shared_ptr<const TStandardAnalysis>& Analysis() const { return analysis_; }
    const QString& Why() const { return why_; }
    bool Running() const { return job_.Running(); }
    // Runs the event loop until the run going has settled or was dropped.
    void Wait() { job_.Wait(); }

private:
    static TStandardOutcome Compute(
        std::shared_ptr<orvoStandardBoxes> boxes, const orvoStandardRun& run, const std::vector<int32_t>& frames);

    QString failure_;
    std::function<void()> settled_;
    std::shared_ptr<const TStandardAnalysis> analysis_;
    QString why_;
    TBackgroundJob<TStandardOutcome> job_;
};
