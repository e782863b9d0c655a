/*
 * Runs a benchmark and shows its values in a sortable table. Start copies the plan into a shared
 * TRun, resets the widgets and runs orvo_benchmark_run on job_. The run's progress is posted back
 * to the GUI thread. RunEnded marks the run ended, counts outcomes, sets the state text and
 * refills the rows. FillRows builds a row for each tracker and sequence, plus a bold COMBINED row
 * per tracker, for the class chosen in class_cb; a proxy sorts them by kSortRole. Activating a row
 * maps its item index back to a tracker and sequence and emits itemChosen, and Values supplies the
 * export dialog.
 */
#include "app/benchmark_panel.h"

#include "app/benchmark_export.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <limits>
#include <map>
#include <string_view>
#include <vector>


#include "app/benchmark_export.h"
#include "datasets/orvo_dataset.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"

namespace {

// Where a row keeps what it shows: the key its column sorts by, and the item
// it names (-1: COMBINED).
constexpr int kSortRole = Qt::UserRole + 1;
// A row's item index is k = t * count + s, so count 5 and k 7 give tracker 1 and sequence 2.
constexpr int kItemRole = Qt::UserRole + 2;

// The summary's values as the batch command's tables print them.
using TSummaryTexts = std::map<QString, QString>;
// Keyed by name in a std::map, so a repeated name keeps its last text.
TSummaryTexts SummaryTexts(const orvoMetricsResult& result)
{
    TSummaryTexts texts;
    for (const auto& [name, text] : orvo_metrics_summary(result))
        texts[QString::fromStdString(name)] = QString::fromStdString(text);
    return texts;
}

TMetricValues ValuesOf(const orvoMetricsResult& result)
{
    TMetricValues values;
    for (const auto& [name, text] : SummaryTexts(result))
        values[name] = text.toDouble();
    return values;
}

// The item's error as a table's cell says it.
QString OneLine(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

// Gives one map per sequence for each tracker, left empty when that item was not evaluated. The
// combined values come only from the evaluated results and stay empty when there are none.
// class_index picks which class's result is read, and the title names the class only when there
// are several.
TBenchmarkValues BenchmarkValuesOf(const orvoBenchmarkPlan& plan, const orvoBenchmarkOutcome& outcome,
    const std::vector<std::string>& classes, size_t class_index)
{
    TBenchmarkValues values;
    values.title = QString::fromStdString(plan.layout.title());
    if (classes.size() > 1)
        values.title += QStringLiteral(", class ") + QString::fromStdString(classes[class_index]);
    for (const orvoBenchmarkSequence& s : plan.sequences)
        values.sequences.push_back(QString::fromStdString(s.name));
    const size_t count = plan.sequences.size();
    for (size_t t = 0; t < plan.trackers.size(); ++t) {
        values.trackers.push_back(QString::fromStdString(plan.trackers[t]));
        std::vector<TMetricValues> row(count);
        std::vector<orvoMetricsResult> evaluated;
        for (size_t s = 0; s < count; ++s) {
            const size_t k = t * count + s;
            // Also tolerates an outcome shorter than the plan.
            if (k >= outcome.evaluated.size() || !outcome.evaluated[k]) continue;
            const orvoMetricsResult& result = outcome.results[k][class_index];
            row[s] = ValuesOf(result);
            evaluated.push_back(result);
        }
        values.per_sequence.push_back(std::move(row));
        values.combined.push_back(
            evaluated.empty() ? TMetricValues() : ValuesOf(orvo_metrics_combine(evaluated)));
    }
    return values;
}

// Shared with the worker through shared_ptr; cancel and done are atomic because the worker thread
// reads and writes them, while ended is set on the GUI thread.
struct TBenchmarkPanel::TRun {
    orvoBenchmarkPlan plan;
    orvoBenchmarkRunOptions options;
    orvoBenchmarkOutcome outcome;
    std::atomic<bool> cancel{false};
    std::atomic<size_t> done{0};
    bool ended = false;
};

TBenchmarkPanel::TBenchmarkPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BenchmarkPanel"));
    setWindowTitle(QStringLiteral("Benchmark"));
    title_lbl = new QLabel(this);
    title_lbl->setObjectName(QStringLiteral("benchmark_title_lbl"));
    title_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    class_cb = new QComboBox(this);
    class_cb->setObjectName(QStringLiteral("benchmark_class_cb"));
    class_cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    class_cb->hide();
    compare_cb = new QComboBox(this);
    compare_cb->setObjectName(QStringLiteral("benchmark_compare_cb"));
    compare_cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    compare_cb->setToolTip(QStringLiteral("A second tracker loaded beside the row's for comparison"));
    compare_cb->addItem(QStringLiteral("No comparison"));

    QStringList headers = {QStringLiteral("Tracker"), QStringLiteral("Sequence")};
    for (const orvoSummaryField* field : orvo_metric_panel_fields())
        headers << QString::fromLatin1(field->name);
    headers << QStringLiteral("Note");
    model_ = new QStandardItemModel(0, static_cast<int>(headers.size()), this);
    model_->setHorizontalHeaderLabels(headers);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(kSortRole);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("benchmark_table"));
    table->setModel(proxy_);
    table->setSortingEnabled(true);
    // Column -1 means no sort column, so rows stay in insertion order.
    table->sortByColumn(-1, Qt::AscendingOrder); // the run's order until a header is clicked
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setToolTip(QStringLiteral("Double-click a row or press Enter to load its sequence and tracker"));
    connect(table, &QTableView::activated, this, &TBenchmarkPanel::RowActivated);

    progress_pb = new QProgressBar(this);
    progress_pb->setObjectName(QStringLiteral("benchmark_progress_pb"));
    progress_pb->setFormat(QStringLiteral("%v of %m evaluated"));
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("benchmark_cancel_btn"));
    cancel_btn->setEnabled(false);
    connect(cancel_btn, &QPushButton::clicked, this, &TBenchmarkPanel::Cancel);
    export_btn = new QPushButton(QStringLiteral("Export pictures..."), this);
    export_btn->setObjectName(QStringLiteral("benchmark_export_btn"));
    export_btn->setEnabled(false);
    // Values is empty until the run ends, and the button is enabled only in RunEnded.
    connect(export_btn, &QPushButton::clicked, this, [this] { ShowBenchmarkExport(Values(), this); });
    state_lbl = new QLabel(this);
    state_lbl->setObjectName(QStringLiteral("benchmark_state_lbl"));
    state_lbl->setWordWrap(true);
    state_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    loaded_lbl = new QLabel(this);
    loaded_lbl->setObjectName(QStringLiteral("benchmark_loaded_lbl"));
    loaded_lbl->setWordWrap(true);
    loaded_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(title_lbl, 1);
    top->addWidget(class_cb);
    top->addWidget(new QLabel(QStringLiteral("Compare with:"), this));
    top->addWidget(compare_cb);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_pb, 1);
    bottom->addWidget(cancel_btn);
    bottom->addWidget(export_btn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addLayout(bottom);
    layout->addWidget(state_lbl);
    layout->addWidget(loaded_lbl);

    // A change of class rebuilds the rows from that class's results.
    connect(class_cb, &QComboBox::currentIndexChanged, this, [this] { FillRows(); });
}

// The progress callback captures this, so the run is cancelled and joined before the widgets go.
TBenchmarkPanel::~TBenchmarkPanel()
{
    // Its progress calls back into the panel.
    if (run_) run_->cancel = true;
    job_.Join();
}

void TBenchmarkPanel::SetLocale(const QLocale& locale)
{
    // Only the first character of the locale's decimal point is used; an empty one falls back to
    // '.'.
    decimal_point_ = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().front();
    FillRows();
}

void TBenchmarkPanel::Start(const orvoBenchmarkPlan& plan, const orvoWarnings& warnings)
{
    // An earlier run is cancelled and waited for by Join before the new TRun replaces run_.
    if (Running()) {
        Cancel();
        job_.Drop();
        job_.Join();
    }
    auto run = std::make_shared<TRun>();
    run->plan = plan;
    std::vector<std::string> names;
    for (const char* c : orvo_dataset_classes(plan.layout.dataset))
        names.emplace_back(c);
    std::string why;
    // Asks for every class the dataset names; the parsed list drives class_cb and which result
    // each row reads.
    orvo_dataset_parse_classes(plan.layout.dataset, names, &run->options.classes, &why);
    run->options.settings = orvo_benchmark_default_settings(plan.layout);
    run->options.keep_going = true; // every item gets its values or its error
    run->options.cancel = &run->cancel;
    TRun* raw = run.get();
    // Runs on the worker thread: it stores done atomically and posts the widget update with a
    // queued call, so the bar is touched only on the GUI thread.
    run->options.progress = [this, raw](size_t done, size_t) {
        raw->done = done;
        QMetaObject::invokeMethod(
            this, [this, raw] { progress_pb->setValue(static_cast<int>(raw->done.load())); },
            Qt::QueuedConnection);
    };
    run_ = run;
    warnings_.clear();
    for (const std::string& w : warnings)
        warnings_ << QString::fromStdString(w);

    title_lbl->setText(QStringLiteral("<b>%1</b>: %2 sequences, %3 trackers")
                           .arg(QString::fromStdString(plan.layout.title()).toHtmlEscaped())
                           .arg(plan.sequences.size())
                           .arg(plan.trackers.size()));
    title_lbl->setToolTip(QDir::toNativeSeparators(QString::fromStdString(plan.layout.gt_folder)));
    setWindowTitle(QStringLiteral("Benchmark %1").arg(QString::fromStdString(plan.layout.title())));
    {
        // Keeps currentIndexChanged from refilling rows while the lists are rebuilt; FillRows runs
        // once below.
        const QSignalBlocker quiet(class_cb);
        class_cb->clear();
        for (const std::string& c : run->options.classes)
            class_cb->addItem(QString::fromStdString(c));
        class_cb->setVisible(run->options.classes.size() > 1);
        compare_cb->clear();
        compare_cb->addItem(QStringLiteral("No comparison"));
        for (const std::string& t : plan.trackers)
            compare_cb->addItem(QString::fromStdString(t));
    }
    // The range is the plan's item count, one item per tracker and sequence.
    progress_pb->setRange(0, static_cast<int>(plan.items()));
    progress_pb->setValue(0);
    cancel_btn->setEnabled(true);
    export_btn->setEnabled(false);
    state_lbl->setText(QStringLiteral("Evaluating every tracker on every sequence..."));
    state_lbl->setToolTip(QString());
    loaded_lbl->clear();
    FillRows();

    // The lambda holds its own shared_ptr, so the TRun lives while the job runs even if run_ is
    // replaced.
    job_.Start([run] {
        orvo_benchmark_run(run->plan, run->options, &run->outcome);
        return true;
    });
}

bool TBenchmarkPanel::Running() const
{
    // True from Start until RunEnded marks the run.
    return run_ && !run_->ended;
}

void TBenchmarkPanel::Cancel()
{
    if (!Running()) return;
    run_->cancel = true;
    cancel_btn->setEnabled(false);
    state_lbl->setText(QStringLiteral("Cancelling: the evaluations going end first..."));
}

void TBenchmarkPanel::WaitForRun()
{
    job_.Wait();
}

void TBenchmarkPanel::RunEnded(const std::string& failure)
{
    // Ignores a second call and a call with no run.
    if (!run_ || run_->ended) return;
    run_->ended = true;
    const orvoBenchmarkOutcome& outcome = run_->outcome;
    const size_t total = run_->plan.items();
    size_t evaluated = 0, failed = 0;
    // Each item counts as evaluated, as failed when it has an error, or as neither when it was
    // cancelled or never reached.
    for (size_t k = 0; k < outcome.evaluated.size(); ++k) {
        if (outcome.evaluated[k])
            ++evaluated;
        else if (!outcome.errors[k].empty())
            ++failed;
    }
    // When cancelled, evaluated plus failed stays below the total.
    progress_pb->setValue(static_cast<int>(evaluated + failed));
    cancel_btn->setEnabled(false);
    export_btn->setEnabled(true);
    QString text;
    if (!failure.empty()) {
        text = QStringLiteral("The evaluation stopped: %1.").arg(QString::fromStdString(failure));
    } else if (outcome.cancelled) {
        text = QStringLiteral("Cancelled: %1 of %2 evaluated.").arg(evaluated).arg(total);
    } else {
        text = QStringLiteral("%1 of %2 evaluated").arg(evaluated).arg(total);
        text +=
            failed ? QStringLiteral(", %1 failed (see the Note column).").arg(failed) : QStringLiteral(".");
    }
    // Appended to the plan's warnings given to Start.
    for (const std::string& w : outcome.warnings)
        warnings_ << QString::fromStdString(w);
    if (!warnings_.isEmpty()) {
        text += QStringLiteral(" %1 warning(s): hover here.").arg(warnings_.size());
        state_lbl->setToolTip(warnings_.join(QLatin1Char('\n')));
    }
    state_lbl->setText(text);
    FillRows();
    emit runEnded();
}

void TBenchmarkPanel::FillRows()
{
    if (!run_) return;
    const orvoBenchmarkPlan& plan = run_->plan;
    // An empty class list gives index -1, read as class 0.
    const size_t class_index = static_cast<size_t>(std::max(0, class_cb->currentIndex()));
    const bool ended = run_->ended;
    const orvoBenchmarkOutcome& outcome = run_->outcome;
    const size_t count = plan.sequences.size();

    // The sort the user chose stays; rows come in the run's order beneath it.
    model_->removeRows(0, model_->rowCount());
    auto add_row = [&](size_t t, const QString& sequence, int item, const TSummaryTexts* texts,
                       const QString& note) {
        QList<QStandardItem*> cells;
        auto cell = [&](const QString& text, const QVariant& key) {
            auto* c = new QStandardItem(text);
            c->setData(key, kSortRole);
            c->setData(item, kItemRole);
            cells << c;
            return c;
        };
        cell(QString::fromStdString(plan.trackers[t]), QString::fromStdString(plan.trackers[t]));
        cell(sequence, sequence);
        for (const orvoSummaryField* field : orvo_metric_panel_fields()) {
            const auto found = texts ? texts->find(QLatin1String(field->name)) : TSummaryTexts::const_iterator();
            const bool has = texts && found != texts->end();
            // A row without the value sorts below every row with one.
            const double key = has ? found->second.toDouble() : -std::numeric_limits<double>::infinity();
            const QString text =
                has ? QString(found->second).replace(QLatin1Char('.'), decimal_point_) : QString();
            cell(text, key)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        cell(note, note)->setToolTip(note);
        if (item < 0) {
            for (QStandardItem* c : cells) {
                QFont font = c->font();
                font.setBold(true);
                c->setFont(font);
            }
        }
        model_->appendRow(cells);
    };
    for (size_t t = 0; t < plan.trackers.size(); ++t) {
        std::vector<orvoMetricsResult> evaluated;
        for (size_t s = 0; s < count; ++s) {
            const size_t k = t * count + s;
            QString note;
            TSummaryTexts texts;
            // Until the run ends the worker may still be writing outcome, so it is not read and
            // each row says evaluating.
            if (!ended) {
                note = QStringLiteral("evaluating...");
            } else if (outcome.evaluated[k]) {
                evaluated.push_back(outcome.results[k][class_index]);
                texts = SummaryTexts(evaluated.back());
            } else if (!outcome.errors[k].empty()) {
                note = OneLine(outcome.errors[k]);
            } else {
                note = QStringLiteral("not evaluated (cancelled)");
            }
            add_row(t, QString::fromStdString(plan.sequences[s].name), static_cast<int>(k),
                texts.empty() ? nullptr : &texts, note);
        }
        QString note;
        TSummaryTexts texts;
        // With 3 of 5 sequences evaluated the note reads "over 3 of 5 sequences"; with none the
        // COMBINED row has no values.
        if (ended && evaluated.empty())
            note = QStringLiteral("no sequence was evaluated");
        else if (ended && evaluated.size() < count)
            note = QStringLiteral("over %1 of %2 sequences").arg(evaluated.size()).arg(count);
        if (!evaluated.empty()) texts = SummaryTexts(orvo_metrics_combine(evaluated));
        add_row(t, QStringLiteral("COMBINED"), -1, texts.empty() ? nullptr : &texts, note);
    }
    table->resizeColumnsToContents();
    // The note takes the room left; a long one is in its tool tip.
    table->horizontalHeader()->setSectionResizeMode(NoteColumn(), QHeaderView::Stretch);
}

// The value columns follow the panel fields' order starting at ColFirstValue; an unknown name
// gives -1.
int TBenchmarkPanel::ValueColumn(const char* name)
{
    const std::vector<const orvoSummaryField*> fields = orvo_metric_panel_fields();
    for (size_t k = 0; k < fields.size(); ++k) {
        if (std::string_view(fields[k]->name) == name) return ColFirstValue + static_cast<int>(k);
    }
    return -1;
}

// The column right after the last value column.
int TBenchmarkPanel::NoteColumn()
{
    return ColFirstValue + static_cast<int>(orvo_metric_panel_fields().size());
}

TBenchmarkValues TBenchmarkPanel::Values() const
{
    // Empty until the run has ended, since outcome is not read earlier.
    if (!run_ || !run_->ended) return {};
    return BenchmarkValuesOf(run_->plan, run_->outcome, run_->options.classes,
        static_cast<size_t>(std::max(0, class_cb->currentIndex())));
}

bool TBenchmarkPanel::ItemAt(int row, TBenchmarkItem* item) const
{
    // row is a proxy row, so it follows the shown sort; the item index is read from column 0.
    if (!run_ || row < 0 || row >= proxy_->rowCount()) return false;
    const int k = proxy_->index(row, 0).data(kItemRole).toInt();
    // COMBINED rows hold -1 and load nothing.
    if (k < 0) return false;
    const orvoBenchmarkPlan& plan = run_->plan;
    const size_t count = plan.sequences.size();
    const std::string& tracker = plan.trackers[static_cast<size_t>(k) / count];
    const std::string& sequence = plan.sequences[static_cast<size_t>(k) % count].name;
    item->sequence = QString::fromStdString(sequence);
    item->tracker = QString::fromStdString(tracker);
    item->gt_file = QString::fromStdString(plan.layout.gt_file(sequence));
    item->tracker_file = QString::fromStdString(plan.layout.tracker_file(tracker, sequence));
    item->preprocessing = run_->options.settings.preprocessing;
    item->compare_tracker.clear();
    item->compare_file.clear();
    // Index 0 is "No comparison", and the row's own tracker is not compared with itself.
    if (compare_cb->currentIndex() > 0 && compare_cb->currentText() != item->tracker) {
        item->compare_tracker = compare_cb->currentText();
        item->compare_file =
            QString::fromStdString(plan.layout.tracker_file(item->compare_tracker.toStdString(), sequence));
    }
    item->images.clear();
    // Only MOTChallenge gets an images folder: SEQUENCE/img1 under the gt root.
    if (plan.layout.dataset == orvoDataset::mot)
        item->images = QDir(QString::fromStdString(plan.layout.gt_root()))
                           .filePath(item->sequence + QStringLiteral("/img1"));
    return true;
}

void TBenchmarkPanel::RowActivated(const QModelIndex& index)
{
    TBenchmarkItem item;
    if (ItemAt(index.row(), &item)) {
        emit itemChosen(item);
    } else {
        state_lbl->setText(
            QStringLiteral("A COMBINED row is every sequence at once: choose a sequence's row to load it."));
    }
}

QString TBenchmarkPanel::StateText() const
{
    return state_lbl->text();
}

void TBenchmarkPanel::ShowLoaded(const QString& text)
{
    loaded_lbl->setText(text);
}
