/*
 * Writes a benchmark's pictures to a folder and offers a dialog for choosing them.
 * WriteBenchmarkPictures checks the choices and keeps only the chosen trackers, in the benchmark's
 * order. It then builds the pictures, each holding a paint callback, makes the folder, and saves
 * every picture in every chosen format, stopping at the first failure. The dialog fills its metric
 * list from BenchmarkMetricNames and reads its widgets into a TBenchmarkExportChoices. After a
 * successful write it keeps the folder in a process-wide static for the next dialog.
 * ShowBenchmarkExport turns away a benchmark without trackers and otherwise runs the dialog
 * modally.
 */
#include "app/benchmark_export.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "metrics/orvo_metrics_families.h"
#include "plots/orvo_benchmark_plots.h"

namespace {

// A picture to write: its file name without extension, its title, its size
// and how to paint it.
struct TPicture {
    QString name;
    QString title;
    QSize size;
    orvoPlotPainter paint;
};

// Linear search, used both to check that chosen names exist and to skip a tracker already taken.
bool Contains(const std::vector<QString>& names, const QString& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Shared by WriteBenchmarkPictures, which appends the format's extension to it.
QString BenchmarkBarChartName(const QString& metric)
{
    return metric + QStringLiteral("_per_sequence");
}

// Walks every family's summary fields in their order. A name shared by two families is listed
// once, and a name is listed only if at least one combined or per-sequence map of any tracker
// holds it.
QStringList BenchmarkMetricNames(const TBenchmarkValues& values)
{
    QStringList names;
    // Looks at the combined maps first, then at every sequence of every tracker, and returns at
    // the first map that has the name.
    const auto present = [&](const QString& name) {
        for (const TMetricValues& combined : values.combined)
            if (combined.count(name)) return true;
        for (const auto& sequences : values.per_sequence)
            for (const TMetricValues& sequence : sequences)
                if (sequence.count(name)) return true;
        return false;
    };
    for (const orvoMetricFamily& family : orvo_metric_families()) {
        for (const orvoSummaryField& field : family.summary) {
            const QString name = QString::fromUtf8(field.name);
            if (!names.contains(name) && present(name)) names << name;
        }
    }
    return names;
}

TBenchmarkExportResult WriteBenchmarkPictures(
    const TBenchmarkValues& values, const TBenchmarkExportChoices& choices)
{
    TBenchmarkExportResult result;
    // Stores the reason in the shared result and returns that result, so any paths already in
    // written travel with the failure.
    const auto fail = [&](const QString& why) {
        result.failure = why;
        return result;
    };
    // Every check runs before anything is written. A tracker name the benchmark lacks fails rather
    // than being dropped, and the metric is needed only when the bar chart is chosen.
    if (choices.trackers.empty()) return fail(QStringLiteral("Choose at least one tracker."));
    for (const QString& name : choices.trackers) {
        if (!Contains(values.trackers, name))
            return fail(QStringLiteral("The benchmark has no tracker \"%1\".").arg(name));
    }
    if (!choices.bar_chart && !choices.comparison)
        return fail(QStringLiteral("Choose the pictures to write."));
    if (choices.formats.empty()) return fail(QStringLiteral("Choose at least one format."));
    if (choices.folder.isEmpty()) return fail(QStringLiteral("Choose the folder to write into."));
    if (choices.bar_chart && choices.metric.isEmpty()) return fail(QStringLiteral("Choose the metric."));

    // The chosen trackers in the benchmark's order, with their values.
    std::vector<QString> trackers;
    std::vector<std::vector<orvoPlotValues>> per_sequence;
    std::vector<orvoTrackerValues> combined;
    // Walks the benchmark's list, not the choices, so benchmark {A,B,C} with choices {C,A,A}
    // yields {A,C}. The index t keeps the three vectors parallel, and a tracker whose values
    // vectors are shorter gets empty values.
    for (size_t t = 0; t < values.trackers.size(); ++t) {
        if (!Contains(choices.trackers, values.trackers[t]) || Contains(trackers, values.trackers[t]))
            continue;
        trackers.push_back(values.trackers[t]);
        per_sequence.push_back(
            t < values.per_sequence.size() ? values.per_sequence[t] : std::vector<orvoPlotValues>());
        combined.push_back(
            {values.trackers[t], t < values.combined.size() ? values.combined[t] : orvoPlotValues()});
    }

    std::vector<TPicture> pictures;
    // Declared outside the if because the paint callback captures it by reference; it must stay
    // alive until the save loop below has run.
    orvoBarChart chart;
    if (choices.bar_chart) {
        // For metric "HOTA" and title "MOT17 train" this gives "HOTA per sequence - MOT17 train";
        // an empty benchmark title adds nothing.
        const QString title = choices.metric + QStringLiteral(" per sequence") +
            (values.title.isEmpty() ? QString() : QStringLiteral(" - ") + values.title);
        chart = orvo_bar_chart(title, choices.metric, values.sequences, trackers, per_sequence);
        pictures.push_back({BenchmarkBarChartName(choices.metric), title, orvo_bar_chart_size(chart),
            [&chart](QPainter& painter, const QRectF& area) { orvo_paint_bar_chart(painter, area, chart); }});
    }
    // Filled completely before any callback takes the address of an element, so the references in
    // the pictures stay valid.
    std::vector<orvoComparisonPlot> plots;
    if (choices.comparison) {
        // One plot per comparison kind, all drawn from the combined values.
        for (const orvoComparisonKind& kind : orvo_comparison_kinds())
            plots.push_back(orvo_comparison_plot(kind, combined));
        for (const orvoComparisonPlot& plot : plots) {
            // Comparison plots use the fixed kOrvoPlotSize, while the bar chart takes the size
            // computed from its chart.
            pictures.push_back({orvo_comparison_file_name(plot.kind), orvo_comparison_title(plot.kind),
                kOrvoPlotSize, [&plot](QPainter& painter, const QRectF& area) {
                    orvo_paint_comparison_plot(painter, area, plot);
                }});
        }
    }

    // The error_code overload reports a failure instead of throwing; a folder that already exists
    // is not an error.
    std::error_code error;
    // encodeName gives the file name in the local 8-bit encoding that the filesystem path expects.
    const std::filesystem::path folder(QFile::encodeName(choices.folder).toStdString());
    std::filesystem::create_directories(folder, error);
    if (error) {
        return fail(QStringLiteral("\"%1\": the folder could not be made: %2")
                        .arg(choices.folder, QString::fromLocal8Bit(error.message().c_str())));
    }
    const QDir dir(choices.folder);
    // Files are written picture by picture, each in every chosen format, so written lists, for
    // example, the bar chart's png and svg before each comparison plot's.
    for (const TPicture& picture : pictures) {
        for (orvoPlotFormat format : choices.formats) {
            const QString path = dir.filePath(picture.name + QLatin1Char('.') + orvo_plot_extension(format));
            QString why;
            // Stops at the first failure. Files saved before it stay on disk and in
            // result.written.
            if (!orvo_save_plot(path, picture.paint, picture.title, format, &why, picture.size))
                return fail(why);
            result.written << path;
        }
    }
    return result;
}

namespace {

// Modal dialog that turns its widgets into TBenchmarkExportChoices and writes the pictures on
// Write.
class TBenchmarkExportDialog : public QDialog {
public:
    // values_ is a reference, so the values must outlive the dialog; ShowBenchmarkExport runs it
    // within its own call.
    TBenchmarkExportDialog(const TBenchmarkValues& values, QWidget* parent) : QDialog(parent), values_(values)
    {
        setWindowTitle(QStringLiteral("Export benchmark pictures"));
        setObjectName(QStringLiteral("BenchmarkExportDialog"));
        auto* form = new QFormLayout;

        metric_ = new QComboBox;
        // Only metrics for which some tracker has a value are offered.
        metric_->addItems(BenchmarkMetricNames(values));
        form->addRow(QStringLiteral("&Metric:"), metric_);

        trackers_ = new QListWidget;
        // Every tracker starts checked, in the benchmark's order.
        for (const QString& name : values.trackers) {
            auto* item = new QListWidgetItem(name, trackers_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        form->addRow(QStringLiteral("&Trackers:"), trackers_);

        // Prefilled with the folder of the last successful write in this process, empty at first.
        folder_ = new QLineEdit(LastFolder());
        auto* browse = new QPushButton(QStringLiteral("&Browse..."));
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString chosen = QFileDialog::getExistingDirectory(
                this, QStringLiteral("Folder of the pictures"), folder_->text());
            // A cancelled folder dialog returns an empty string and leaves the edit as it was.
            if (!chosen.isEmpty()) folder_->setText(QDir::toNativeSeparators(chosen));
        });
        auto* folder_row = new QHBoxLayout;
        folder_row->addWidget(folder_, 1);
        folder_row->addWidget(browse);
        // A layout has no buddy of its own: the label names the edit.
        auto* folder_lbl = new QLabel(QStringLiteral("&Folder:"));
        folder_lbl->setBuddy(folder_);
        form->addRow(folder_lbl, folder_row);

        png_ = new QCheckBox(QStringLiteral("&PNG"));
        svg_ = new QCheckBox(QStringLiteral("&SVG"));
        pdf_ = new QCheckBox(QStringLiteral("P&DF"));
        // PNG alone is checked at first, as in the choices' default.
        png_->setChecked(true);
        auto* formats = new QHBoxLayout;
        for (QCheckBox* box : {png_, svg_, pdf_})
            formats->addWidget(box);
        formats->addStretch(1);
        form->addRow(QStringLiteral("Formats:"), formats);

        bar_chart_ = new QCheckBox(QStringLiteral("&Bar chart of the metric per sequence"));
        comparison_ = new QCheckBox(QStringLiteral("&Comparison plots of the trackers (combined values)"));
        bar_chart_->setChecked(true);
        comparison_->setChecked(true);
        auto* what = new QVBoxLayout;
        what->addWidget(bar_chart_);
        what->addWidget(comparison_);
        form->addRow(QStringLiteral("Write:"), what);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
        buttons->addButton(QStringLiteral("&Write"), QDialogButtonBox::AcceptRole);
        // Accept goes to Write rather than accept, so the dialog closes only when Write calls
        // accept.
        connect(buttons, &QDialogButtonBox::accepted, this, &TBenchmarkExportDialog::Write);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
    }

private:
    // A function-local static shared by every dialog for the life of the process.
    static QString& LastFolder()
    {
        static QString folder;
        return folder;
    }

    // Trackers come in list order, which is the benchmark's order.
    TBenchmarkExportChoices Choices() const
    {
        TBenchmarkExportChoices choices;
        choices.metric = metric_->currentText();
        for (int row = 0; row < trackers_->count(); ++row) {
            const QListWidgetItem* item = trackers_->item(row);
            if (item->checkState() == Qt::Checked) choices.trackers.push_back(item->text());
        }
        // The folder is trimmed and converted to '/' separators; an empty one is turned away by
        // WriteBenchmarkPictures.
        choices.folder = QDir::fromNativeSeparators(folder_->text().trimmed());
        // The default member initializer already holds png. Without this clear, png would be
        // written even when unchecked, or twice when checked.
        choices.formats.clear();
        if (png_->isChecked()) choices.formats.push_back(orvoPlotFormat::png);
        if (svg_->isChecked()) choices.formats.push_back(orvoPlotFormat::svg);
        if (pdf_->isChecked()) choices.formats.push_back(orvoPlotFormat::pdf);
        choices.bar_chart = bar_chart_->isChecked();
        choices.comparison = comparison_->isChecked();
        return choices;
    }

    // Stays open after a failure, so that another folder can be tried.
    void Write()
    {
        const TBenchmarkExportChoices choices = Choices();
        // The write is synchronous, so a wait cursor covers it; it is restored before any message
        // box opens.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const TBenchmarkExportResult result = WriteBenchmarkPictures(values_, choices);
        QApplication::restoreOverrideCursor();
        const QString title = windowTitle();
        if (!result.failure.isEmpty()) {
            QString text = result.failure;
            // Lists what was already written, since those files stay on disk.
            if (!result.written.isEmpty())
                text += QStringLiteral("\n\nWritten before it:\n") + result.written.join(QLatin1Char('\n'));
            QMessageBox::warning(this, title, text);
            return;
        }
        // Only a successful write updates the remembered folder, and it keeps the text as typed,
        // with native separators.
        LastFolder() = folder_->text().trimmed();
        QStringList names;
        for (const QString& path : result.written)
            names << QFileInfo(path).fileName();
        // For example: "Wrote 3 files to C:\out:" followed by the three file names, one per line.
        QMessageBox::information(this, title,
            QStringLiteral("Wrote %1 files to %2:\n%3")
                .arg(result.written.size())
                .arg(QDir::toNativeSeparators(choices.folder), names.join(QLatin1Char('\n'))));
        accept();
    }

    const TBenchmarkValues& values_;
    QComboBox* metric_ = nullptr;
    QListWidget* trackers_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QCheckBox *png_ = nullptr, *svg_ = nullptr, *pdf_ = nullptr;
    QCheckBox *bar_chart_ = nullptr, *comparison_ = nullptr;
};

} // namespace

// The dialog lives on the stack and exec blocks, so the values stay valid while it is open.
void ShowBenchmarkExport(const TBenchmarkValues& values, QWidget* parent)
{
    if (values.trackers.empty()) {
        QMessageBox::information(parent, QStringLiteral("Export benchmark pictures"),
            QStringLiteral("The benchmark has no trackers to draw."));
        return;
    }
    TBenchmarkExportDialog dialog(values, parent);
    dialog.exec();
}
