// One background run at a time on Qt's thread pool, for the window's
// standard metrics, the Standard metrics dialog and the benchmark panel. A
// new start or a drop makes the run going stale: it goes on with what it
// owns, and what it gives is dropped when it ends. Nothing thrown leaves the
// worker: it comes back as the failure.
#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <utility>

template <typename Outcome>
class TBackgroundJob {
public:
    // settled runs on owner's thread when the current run has ended: with its
    // outcome, or a default one and what it threw. owner outlives the job.
    using Settled = std::function<void(Outcome outcome, const std::string& failure)>;

    TBackgroundJob(QObject* owner, Settled settled) : owner_(owner), settled_(std::move(settled)) {}
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;
    ~TBackgroundJob() { Drop(); }

    // Runs work() (returning an Outcome) on a worker thread; the work must
    // own what it reads.
    template <typename Work>
    void Start(Work work)
    {
        Drop();
        auto* watcher = new QFutureWatcher<End>(owner_);
        watcher_ = watcher;
        QObject::connect(watcher, &QFutureWatcherBase::finished, owner_, [this, watcher] { Finished(watcher); });
        future_ = QtConcurrent::run([work = std::move(work)]() mutable {
            End end;
            try {
                end.outcome = work();
            } catch (const std::bad_alloc&) {
                end.failure = "there is not enough memory";
            } catch (const std::exception& error) {
                end.failure = error.what();
            } catch (...) {
                end.failure = "the computation failed";
            }
            return end;
        });
        watcher->setFuture(future_);
    }

    // The run going, if any, becomes stale.
    void Drop()
    {
        if (watcher_) {
            watcher_->disconnect();
            watcher_->deleteLater();
        }
        watcher_ = nullptr;
        if (waiting_) waiting_->quit();
    }

    // A run is going whose outcome will be settled.
    bool Running() const { return !watcher_.isNull(); }

    // Runs the event loop until no run is going: settled or dropped.
    void Wait()
    {
        while (Running()) {
            QEventLoop loop;
            QEventLoop* outer = std::exchange(waiting_, &loop);
            loop.exec();
            waiting_ = outer;
        }
    }

    // Blocks until the last run's worker has ended, stale or not: for an
    // owner whose work calls back into it.
    void Join() { future_.waitForFinished(); }

private:
    struct End {
        Outcome outcome{};
        std::string failure;
    };

    void Finished(QFutureWatcher<End>* watcher)
    {
        if (watcher != watcher_) return;
        End end = future_.result();
        watcher_ = nullptr;
        watcher->deleteLater();
        if (waiting_) waiting_->quit();
        settled_(std::move(end.outcome), end.failure);
    }

    QObject* owner_;
    Settled settled_;
    QPointer<QFutureWatcher<End>> watcher_; // the current run's
    QFuture<End> future_; // the last run's
    QEventLoop* waiting_ = nullptr;
};
