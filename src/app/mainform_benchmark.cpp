// A whole benchmark in the window: File > Open benchmark..., the benchmark
// panel, and loading the sequence and tracker of the row chosen there.
#include "app/mainform.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

#include "app/benchmark_folder.h"
#include "app/benchmark_panel.h"
#include "platform/ui/orvo_ui_services.h"

void TFormMain::mm_File_OpenBenchmarkClick()
{
    QString folder = LastFolder("benchmark");
    if (!ui_.ChooseFolder(
            QStringLiteral("Open a benchmark: the folder that holds gt/ and trackers/"), &folder))
        return;
    OpenBenchmark(folder);
}

bool TFormMain::OpenBenchmark(const QString& folder)
{
    const auto refuse = [this](const QString& why) {
        SetStatusText(QStringLiteral("No benchmark was opened."));
        ui_.ShowException(why);
        return false;
    };
    std::vector<orvoBenchmarkLayout> layouts;
    QString why;
    if (!FindBenchmarks(folder, &layouts, &why)) return refuse(why);
    size_t chosen = 0;
    if (layouts.size() > 1) {
        QStringList names;
        for (const orvoBenchmarkLayout& layout : layouts)
            names << QString::fromStdString(layout.title());
        const int answer = ui_.Choose(QStringLiteral("Open benchmark"),
            QStringLiteral("The folder holds several benchmarks. Which one?"), names);
        if (answer < 0) return false;
        chosen = static_cast<size_t>(answer);
    }
    orvoBenchmarkPlan plan;
    orvoWarnings warnings;
    std::string plan_why;
    if (!orvo_benchmark_plan(layouts[chosen], nullptr, &plan, &warnings, &plan_why))
        return refuse(QString::fromStdString(plan_why));

    if (!benchmark_) {
        // A window of its own: the designed panels keep their room.
        benchmark_ = new TBenchmarkPanel(this);
        benchmark_->setWindowFlag(Qt::Window);
        benchmark_->resize(benchmark_->sizeHint().expandedTo(QSize(640, 420)));
        connect(benchmark_, &TBenchmarkPanel::runEnded, this, [this] {
            SetStatusText(benchmark_->windowTitle() + QStringLiteral(": ") + benchmark_->StateText());
        });
        connect(benchmark_, &TBenchmarkPanel::itemChosen, this, [this](const TBenchmarkItem& item) {
            RunHandler(ui_, [this, &item] {
                if (Context()) OpenBenchmarkItem(item);
            });
        });
    }
    benchmark_->SetLocale(locale_);
    RememberFolder("benchmark", folder);
    benchmark_->Start(plan, warnings);
    benchmark_->show();
    benchmark_->raise();
    benchmark_->activateWindow();
    SetStatusText(QStringLiteral("Benchmark %1 opened: evaluating it in the background.")
                      .arg(QString::fromStdString(plan.layout.title())));
    return true;
}

void TFormMain::OpenBenchmarkItem(const TBenchmarkItem& item)
{
    // The sets as --gt and --e load them; a file that cannot be read has
    // its error box and leaves the rest undone.
    if (!LoadSetFile(true, item.gt_file) || !LoadSetFile(false, item.tracker_file)) return;
    // The window's standard metrics as the panel's: MOT20's or none for those benchmarks.
    mot_preprocessing_ = item.preprocessing;
    // The comparison before the evaluation, which then computes both trackers.
    if (!item.compare_file.isEmpty()) {
        if (!LoadComparisonFile(item.compare_file)) return;
    } else if (HasComparison()) {
        CloseComparison();
    }
    QString note;
    if (!item.images.isEmpty() && QFileInfo(item.images).isDir()) {
        if (!LoadVideo(item.images)) ui_.ShowException(StatusText());
    } else {
        // A video of another sequence must not stay under these boxes.
        if (video_open) mm_VideoCloseClick();
        note = item.images.isEmpty()
            ? QStringLiteral(" No images are known for this layout: no video.")
            : QStringLiteral(" No video: the sequence has no image folder \"%1\".").arg(item.images);
    }
    const QString loaded = item.compare_tracker.isEmpty()
        ? QStringLiteral("%1 on %2:").arg(item.tracker, item.sequence)
        : QStringLiteral("%1 against %2 on %3:").arg(item.tracker, item.compare_tracker, item.sequence);
    if (mm_eval_sequence->isEnabled())
        StartEvaluation(loaded + QLatin1Char(' '), note);
    else
        SetStatusText(loaded + QLatin1Char(' ') + StatusText() + note);
    if (benchmark_)
        benchmark_->ShowLoaded(QStringLiteral("Loaded ") + loaded +
            (note.isEmpty() ? QStringLiteral(" GT, tracker and images.")
                            : QStringLiteral(" GT and tracker.") + note));
}
