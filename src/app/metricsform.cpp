/*
 * Builds the standard-metrics dialog: a settings row, one grid per metric family, the HOTA curves,
 * a note and the buttons, then computes in the background. The constructor ends with Compute(0.5).
 * Compute takes each tracker's boxes on the UI thread, clears what is shown and hands job_ a
 * worker that calls Evaluate once per tracker. job_'s callback runs Computed, which stores every
 * class's results and calls ShowClass; ShowClass copies the chosen class's result into result_,
 * and ShowValues writes it to the grids and curves. SetBusy and ShowValues share busy_ and
 * has_values_ to decide which controls are enabled.
 */
#include "app/metricsform.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <new>
#include <stdexcept>


#include "app/busy_cursor.h"
#include "app/hota_curves.h"
#include "app/numbers_ui.h"
#include "app/picture_files.h"
#include "metrics/orvo_metrics_families.h"
#include "metrics/orvo_metrics_table.h"
#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_string_grid.h"
#include "platform/ui/orvo_ui_services.h"
#include "plots/orvo_plot_files.h"
#include "session/orvo_class_totals.h"

namespace {

// Minimum sizes only: ShowValues' FitColumns may widen a value column past kValueWidth when a
// count has many digits.
constexpr int kRowHeight = 18;
constexpr int kNameWidth = 82;
constexpr int kValueWidth = 58;

// One family's headline values as the reference's summary gives them.
std::vector<std::pair<std::string, std::string>> FamilySummary(orvoMetricsResult result, unsigned bit)
{
    // result is taken by value, so narrowing families to the one bit limits the summary to that
    // family without touching the caller's result.
    result.families = bit;
    return orvo_metrics_summary(result);
}

// A grid of metric names (the fixed column) and values, one row per value of
// the family, high enough to show them all.
// With two trackers: a heading row and the columns E, E2 and E2 - E.
TStringGrid* MakeFamilyGrid(QGroupBox* box, const QString& name, unsigned bit, bool compare)
{
    // The grid is a child of box and is installed in box's own layout below.
    auto* grid = new TStringGrid(box);
    grid->setObjectName(name);
    // Only the names are used here, taken from an empty result, so the row count is fixed once;
    // ShowValues later writes the values into those rows in the same order.
    const auto names = FamilySummary({}, bit);
    // With two trackers, row 0 holds the column headings, so summary entry r goes to row r + 1;
    // ShowValues applies the same offset.
    const int top = compare ? 1 : 0;
    grid->SetColCount(compare ? 4 : 2);
    grid->SetRowCount(static_cast<int>(names.size()) + top);
    grid->SetFixedCols(1);
    if (compare) grid->SetFixedRows(1);
    grid->SetColWidths(0, kNameWidth);
    for (int c = 1; c < grid->ColCount(); ++c)
        grid->SetColWidths(c, kValueWidth);
    grid->SetDefaultRowHeight(kRowHeight);
    if (compare) {
        grid->SetCells(1, 0, QStringLiteral("E"));
        grid->SetCells(2, 0, QStringLiteral("E2"));
        grid->SetCells(3, 0, QStringLiteral("E2 \u2212 E"));
    }
    for (size_t r = 0; r < names.size(); ++r)
        grid->SetCells(0, static_cast<int>(r) + top, QString::fromStdString(names[r].first));
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With scroll bars off, the fixed size is what makes every row visible; ShowValues refits it
    // after columns widen.
    grid->setFixedSize(grid->ContentSize());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(grid);
    return grid;
}

// b - a of two of the summary's numbers, with as many decimals as a has and
// a sign; empty when either is no number.
QString Difference(const std::string& a, const std::string& b)
{
    // Both texts are parsed with '.' as the decimal point, so this runs on the summary's raw text,
    // before ShowValues swaps in the locale's separator.
    bool ok_a = false, ok_b = false;
    const double x = QString::fromStdString(a).toDouble(&ok_a);
    const double y = QString::fromStdString(b).toDouble(&ok_b);
    if (!ok_a || !ok_b) return {};
    const size_t point = a.find('.');
    // Decimals follow a's text: a "63.125" and b "64.5" give 3 decimals and d = 1.375, shown as
    // "+1.375"; counts "120" and "118" give 0 decimals and "-2".
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(a.size() - point - 1);
    const double d = y - x;
    const QString text = QString::number(d, 'f', decimals);
    // A positive difference that rounds to zero at these decimals gets no plus sign; a negative
    // one keeps the minus from QString::number.
    return d > 0 && text != QString::number(0.0, 'f', decimals) ? QStringLiteral("+") + text : text;
}

// The "_gb" object name set here sits beside the grid's "_sg" name, which FamilyGrid looks up.
QGroupBox* MakeGroup(QWidget* parent, const QString& name, const char* title)
{
    auto* box = new QGroupBox(QLatin1String(title), parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// The layout's fixed size constraint and the fixed-size window hint keep the dialog at the size
// its contents ask for.
TMetricsForm::TMetricsForm(TMetricsInput input, TUiServices& ui, const QLocale& locale, QWidget* parent)
    : QDialog(parent,
          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      input_(std::move(input)),
      ui_(ui),
      locale_(TableLocale(locale))
{
    setObjectName(QStringLiteral("frm_Metrics"));
    setWindowTitle(QStringLiteral("Standard metrics"));
    setWindowModality(Qt::ApplicationModal);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    auto* iou_lbl = new QLabel(QStringLiteral("IoU threshold:"), this);
    iou_ed = new QLineEdit(QStringLiteral("0") + locale_.decimalPoint() + QStringLiteral("5"), this);
    iou_ed->setObjectName(QStringLiteral("iou_ed"));
    iou_ed->setFixedWidth(56);
    iou_lbl->setBuddy(iou_ed);
    auto* preproc_lbl = new QLabel(QStringLiteral("Preprocessing:"), this);
    preproc_cb = new QComboBox(this);
    preproc_cb->setObjectName(QStringLiteral("preproc_cb"));
    preproc_cb->addItem(QStringLiteral("none"), static_cast<int>(orvoPreprocessing::none));
    preproc_cb->addItem(QStringLiteral("MOT17"), static_cast<int>(orvoPreprocessing::mot17));
    preproc_cb->addItem(QStringLiteral("MOT20"), static_cast<int>(orvoPreprocessing::mot20));
    // The GT's own preprocessing is chosen only for MOTChallenge GT; findData returns -1 when the
    // value is missing, and std::max falls back to the first item, "none".
    preproc_cb->setCurrentIndex(std::max(0,
        preproc_cb->findData(static_cast<int>(input_.mot_gt ? input_.mot_preprocessing : orvoPreprocessing::none))));
    preproc_lbl->setBuddy(preproc_cb);
    auto* class_lbl = new QLabel(QStringLiteral("C&lass:"), this);
    class_cb = new QComboBox(this);
    class_cb->setObjectName(QStringLiteral("class_cb"));
    class_cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    class_lbl->setBuddy(class_cb);
    // The class items are the dataset's classes, then its combined classes. This order must match
    // Evaluate's results, because ShowClass indexes results_ by the combo index and copy_btClick
    // tells combined classes apart by that index.
    if (input_.dataset != orvoDataset::mot) {
        // A dataset has its own preprocessing, per class.
        preproc_cb->clear();
        preproc_cb->addItem(QString::fromLatin1(orvo_dataset_title(input_.dataset)));
        const std::vector<std::string> classes(
            orvo_dataset_classes(input_.dataset).begin(), orvo_dataset_classes(input_.dataset).end());
        for (const std::string& name : classes)
            class_cb->addItem(QString::fromStdString(name));
        for (const orvoCombinedClass& combined : orvo_dataset_combined_classes(input_.dataset, classes))
            class_cb->addItem(QString::fromStdString(combined.name));
    } else {
        class_cb->addItem(QStringLiteral("pedestrian"));
    }
    // Choosing another class only shows stored results; it starts no new run.
    connect(class_cb, &QComboBox::currentIndexChanged, this, [this] { ShowClass(); });
    recompute_bt = new QPushButton(QStringLiteral("&Recompute"), this);
    recompute_bt->setObjectName(QStringLiteral("recompute_bt"));
    // Enter triggers Recompute; the other buttons turn auto-default off so they never take that
    // role.
    recompute_bt->setDefault(true);
    auto* settings = new QHBoxLayout;
    settings->addWidget(iou_lbl);
    settings->addWidget(iou_ed);
    settings->addSpacing(12);
    settings->addWidget(preproc_lbl);
    settings->addWidget(preproc_cb);
    settings->addSpacing(12);
    settings->addWidget(class_lbl);
    settings->addWidget(class_cb);
    settings->addStretch(1);
    settings->addWidget(recompute_bt);

    state_lbl = new QLabel(this);
    state_lbl->setObjectName(QStringLiteral("state_lbl"));
    state_lbl->setWordWrap(true);
    state_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The families side by side; short ones that follow each other share a
    // column.
    auto* tables = new QHBoxLayout;
    // The current column; it is reused only while a short family follows another short one.
    QVBoxLayout* column = nullptr;
    bool column_short = false;
    constexpr size_t kShortFamily = 8;
    for (const orvoMetricFamily& family : orvo_metric_families()) {
        const QString name = QString::fromLatin1(family.name);
        QGroupBox* box = MakeGroup(this, name + QStringLiteral("_gb"), family.title);
        family_sg.push_back(
            MakeFamilyGrid(box, name + QStringLiteral("_sg"), family.bit, input_.Comparing()));
        // With kShortFamily 8, families of 20, 5, 6 and 12 summary entries are laid out in three
        // columns: [20], [5, 6] and [12].
        const bool short_family = family.summary.size() <= kShortFamily;
        if (!column || !(column_short && short_family)) {
            column = new QVBoxLayout;
            tables->addLayout(column);
        }
        column->addWidget(box, 0, Qt::AlignTop);
        column_short = short_family;
    }
    // Each family column gets a trailing stretch so its boxes stay at the top; the curves column
    // is added later and gets its own stretch.
    for (int i = 0; i < tables->count(); ++i)
        if (auto* stacked = qobject_cast<QVBoxLayout*>(tables->itemAt(i)->layout())) stacked->addStretch(1);
    // The HOTA family's values over its thresholds, beside the tables.
    auto* curves_box = MakeGroup(this, QStringLiteral("curves_gb"), "HOTA over the IoU thresholds");
    curves_view = new THotaCurvesView(curves_box);
    // Two trackers' columns widen the tables: the curves give way, so that
    // the dialog still fits a 1280-pixel screen.
    curves_view->setFixedSize(input_.Comparing() ? QSize(320, 240) : QSize(400, 300));
    save_curves_bt = new QPushButton(QStringLiteral("Save c&urves..."), curves_box);
    save_curves_bt->setObjectName(QStringLiteral("save_curves_bt"));
    save_curves_bt->setAutoDefault(false);
    save_curves_bt->setToolTip(QStringLiteral("As a PNG image, an SVG drawing or a PDF document"));
    auto* curves_layout = new QVBoxLayout(curves_box);
    curves_layout->setContentsMargins(6, 4, 6, 6);
    curves_layout->addWidget(curves_view);
    curves_layout->addWidget(save_curves_bt, 0, Qt::AlignRight);
    auto* curves_column = new QVBoxLayout;
    curves_column->addWidget(curves_box);
    curves_column->addStretch(1);
    tables->addLayout(curves_column);

    const QString common =
        QStringLiteral("Fractions in %. HOTA is averaged over the IoU thresholds 0.05 to 0.95; CLEAR MOT, "
                       "Identity and VACE match at the IoU threshold. The evaluation's event types count. ");
    auto* note = new QLabel(common +
            (input_.dataset == orvoDataset::mot
                    ? QStringLiteral(
                          "Preprocessing reads the class and consider columns of MOTChallenge Ground "
                          "Truth files; boxes of other files count as pedestrians to consider, so it "
                          "changes nothing for them.")
                    : QStringLiteral("Each class is evaluated with %1's own preprocessing (its distractor "
                                     "classes, its boxes and regions to ignore).%2")
                          .arg(QString::fromLatin1(orvo_dataset_title(input_.dataset)),
                              input_.dataset == orvoDataset::bdd100k
                                  ? QStringLiteral(
                                        " A combined class sums the classes' counts; \"det_av\" and "
                                        "the super-categories recompute the scores from them, "
                                        "\"cls_av\" averages the classes' scores.")
                                  : QString())),
        this);
    note->setObjectName(QStringLiteral("note_lbl"));
    note->setWordWrap(true);

    busy_pb = new QProgressBar(this);
    busy_pb->setObjectName(QStringLiteral("busy_pb"));
    // A 0..0 range makes the bar an indeterminate busy indicator.
    busy_pb->setRange(0, 0); // no end known: it moves while the run goes
    busy_pb->setTextVisible(false);
    busy_pb->setMaximumWidth(160);
    cancel_bt = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_bt->setObjectName(QStringLiteral("cancel_bt"));
    cancel_bt->setAutoDefault(false);
    copy_bt = new QPushButton(QStringLiteral("&Copy as CSV"), this);
    copy_bt->setObjectName(QStringLiteral("copy_bt"));
    copy_bt->setAutoDefault(false);
    close_bt = new QPushButton(QStringLiteral("Close"), this);
    close_bt->setObjectName(QStringLiteral("close_bt"));
    close_bt->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(busy_pb);
    buttons->addWidget(cancel_bt);
    buttons->addStretch(1);
    buttons->addWidget(copy_bt);
    buttons->addWidget(close_bt);

    auto* layout = new QVBoxLayout(this);
    // The dialog follows its size hint, so it grows or shrinks when ShowValues resizes the grids.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(settings);
    layout->addWidget(state_lbl);
    layout->addLayout(tables);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // The note wraps within the width of the tables.
    note->setFixedWidth(tables->sizeHint().width());
    state_lbl->setFixedWidth(tables->sizeHint().width());

    // These handlers run through ConnectHandler with ui_, the same way job_'s callback runs
    // Computed through RunHandler; recompute_btClick and save_curves_btClick throw on bad input or
    // a failed save.
    ConnectHandler(recompute_bt, &QPushButton::clicked, this, ui_, [this] { recompute_btClick(); });
    ConnectHandler(copy_bt, &QPushButton::clicked, this, ui_, [this] { copy_btClick(); });
    ConnectHandler(cancel_bt, &QPushButton::clicked, this, ui_, [this] { cancel_btClick(); });
    ConnectHandler(save_curves_bt, &QPushButton::clicked, this, ui_, [this] { save_curves_btClick(); });
    connect(close_bt, &QPushButton::clicked, this, &QDialog::accept);

    // SetBusy(false) sets the controls' first enabled states before the first run, which
    // Compute(0.5) then starts.
    SetBusy(false);
    Compute(0.5);
}

// A run going goes on in the thread pool with its own copy of the boxes.
TMetricsForm::~TMetricsForm() = default;

// For example, "clear" finds the child named "clear_sg"; the result is null when no family has
// that name.
TStringGrid* TMetricsForm::FamilyGrid(const char* family) const
{
    return findChild<TStringGrid*>(QLatin1String(family) + QStringLiteral("_sg"));
}

int TMetricsForm::ShowModal()
{
    return exec();
}

void TMetricsForm::recompute_btClick()
{
    bool ok = false;
    const double iou = locale_.toDouble(iou_ed->text().trimmed(), &ok);
    // Written as a negated range test, so NaN is rejected too. "0" fails, while "1" and "0,7" in a
    // comma locale pass. The throw comes before Compute, so the values shown stay as they are.
    if (!ok || !(iou > 0.0 && iou <= 1.0))
        throw std::invalid_argument("The IoU threshold '" + iou_ed->text().toStdString() +
            "' is not a number above 0 and at most 1.");
    Compute(iou);
}

// Clears and blanks what is shown before the boxes are taken. If a class take fails, it returns
// with "No values" and never calls SetBusy(true), so the controls stay usable.
void TMetricsForm::Compute(double iou)
{
    orvoStandardRun run;
    run.dataset = input_.dataset;
    run.settings.preprocessing = input_.dataset == orvoDataset::mot
        ? static_cast<orvoPreprocessing>(preproc_cb->currentData().toInt())
        : orvoPreprocessing::none;
    run.settings.iou = iou;
    run.settings.threads = 0; // the one sequence on every core
    run.gt_name = "Ground Truth set";
    run.e_name = "Estimation set";
    computing_ = QStringLiteral("IoU threshold %1, preprocessing %2.")
                     .arg(locale_.toString(iou, 'g', 15), preproc_cb->currentText());
    if (input_.Comparing())
        computing_ += QStringLiteral(" %1; %2.").arg(input_.first_name, input_.second_name);
    has_values_ = false;
    classes_.clear();
    results_.clear();
    result_ = orvoMetricsResult{};
    compare_results_.clear();
    compare_result_ = orvoMetricsResult{};
    // has_values_ is false here, so ShowValues writes empty cells and clears the curves.
    ShowValues();
    // The first tracker's boxes, then the second's when there is one.
    std::shared_ptr<const orvoStandardBoxes> boxes[2];
    std::shared_ptr<const orvoClassBoxes> class_boxes[2];
    {
        // The takes run on the UI thread under a busy cursor; the worker only gets the resulting
        // shared_ptrs.
        BusyCursor busy;
        for (int k = 0; k < (input_.Comparing() ? 2 : 1); ++k) {
            if (input_.dataset == orvoDataset::mot) {
                const auto& take = k == 0 ? input_.boxes : input_.compare_boxes;
                // An empty function yields empty boxes rather than a failure.
                boxes[k] = std::make_shared<const orvoStandardBoxes>(take ? take() : orvoStandardBoxes{});
            } else {
                const auto& take = k == 0 ? input_.class_boxes : input_.compare_class_boxes;
                auto taken = std::make_shared<orvoClassBoxes>();
                std::string why;
                // When the function is empty or returns false, the reason shown is whatever the
                // function left in why, which may be empty.
                if (!take || !take(taken.get(), &why)) {
                    state_lbl->setText(QStringLiteral("No values: ") + QString::fromStdString(why));
                    return;
                }
                class_boxes[k] = std::move(taken);
            }
        }
    }
    state_lbl->setText(QStringLiteral("Computing ... ") + computing_);
    SetBusy(true);
    // Nothing thrown leaves the worker: a failure comes back as its reason.
    job_.Start([boxes, class_boxes, run, classes = ClassNames(),
                                             second = input_.second_name.toStdString()]() mutable {
        TMetricsOutcome outcome = Evaluate(boxes[0], class_boxes[0], run, classes);
        // The second tracker runs only after the first succeeds. If the second fails, the first's
        // results are dropped as well, and the reason is prefixed with the second tracker's name.
        if (outcome.ok && (boxes[1] || class_boxes[1])) {
            TMetricsOutcome other = Evaluate(boxes[1], class_boxes[1], run, classes);
            if (other.ok) {
                outcome.compare_results = std::move(other.results);
            } else {
                outcome = TMetricsOutcome{};
                outcome.why = second + ": " + other.why;
            }
        }
        // Releases the worker's references as soon as the run ends, not whenever the job drops the
        // lambda.
        for (int k = 0; k < 2; ++k) {
            boxes[k].reset();
            class_boxes[k].reset();
        }
        return outcome;
    });
}

// Static, so it reads no member of the dialog. The MOT path yields one result under the given
// names. The class path yields the dataset's classes, then its combined classes appended in order,
// matching class_cb.
TMetricsOutcome TMetricsForm::Evaluate(std::shared_ptr<const orvoStandardBoxes> boxes,
    std::shared_ptr<const orvoClassBoxes> class_boxes, const orvoStandardRun& run,
    const std::vector<std::string>& classes)
{
    TMetricsOutcome outcome;
    try {
        if (boxes) {
            outcome.results.assign(1, orvoMetricsResult{});
            outcome.classes = classes;
            outcome.ok = orvo_session_run_standard(*boxes, run, &outcome.results[0], &outcome.why);
        } else {
            const std::span<const char* const> names = orvo_dataset_classes(run.dataset);
            outcome.classes.assign(names.begin(), names.end());
            outcome.ok =
                orvo_session_run_classes(*class_boxes, run, outcome.classes, &outcome.results, &outcome.why);
            if (outcome.ok) {
                for (orvoNamedResult& combined :
                    orvo_class_totals_of_sequence(run.dataset, outcome.classes, outcome.results).combined) {
                    outcome.classes.push_back(std::move(combined.name));
                    outcome.results.push_back(std::move(combined.result));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        outcome.ok = false;
        outcome.why = "there is not enough memory";
    } catch (const std::exception& error) {
        outcome.ok = false;
        outcome.why = error.what();
    }
    // On failure nothing partial is returned, so Computed sees empty results and sets has_values_
    // to false.
    if (!outcome.ok) {
        outcome.classes.clear();
        outcome.results.clear();
    }
    return outcome;
}

// A snapshot of the combo's texts in order, taken on the UI thread for the worker; Evaluate uses
// it only on the MOT path.
std::vector<std::string> TMetricsForm::ClassNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < class_cb->count(); ++i)
        names.push_back(class_cb->itemText(i).toStdString());
    return names;
}

void TMetricsForm::Computed(TMetricsOutcome outcome, const std::string& failure)
{
    // A non-empty failure from the job replaces whatever outcome came with it.
    if (!failure.empty()) {
        outcome = TMetricsOutcome{};
        outcome.why = failure;
    }
    // busy_ must be cleared before ShowClass, because ShowValues enables Copy and Save only when
    // busy_ is false.
    SetBusy(false);
    has_values_ = outcome.ok && !outcome.results.empty();
    classes_ = std::move(outcome.classes);
    results_ = std::move(outcome.results);
    compare_results_ = std::move(outcome.compare_results);
    if (has_values_)
        state_lbl->setText(computing_);
    else
        state_lbl->setText(QStringLiteral("No values: ") + QString::fromStdString(outcome.why));
    ShowClass();
}

void TMetricsForm::ShowClass()
{
    const int chosen = class_cb->currentIndex();
    // Guards against index -1 from an empty combo and against an index past the stored results
    // after a failed run.
    const bool shown = has_values_ && chosen >= 0 && static_cast<size_t>(chosen) < results_.size();
    result_ = shown ? results_[static_cast<size_t>(chosen)] : orvoMetricsResult{};
    // The second tracker's result is used only when one exists at that index; otherwise an empty
    // result is shown beside the first.
    compare_result_ = shown && static_cast<size_t>(chosen) < compare_results_.size()
        ? compare_results_[static_cast<size_t>(chosen)]
        : orvoMetricsResult{};
    ShowValues();
}

// Enabling copy_bt and save_curves_bt is left to ShowValues, which knows whether there are values
// and curves. Preprocessing is editable only for MOT, and the class combo only when it holds more
// than one class.
void TMetricsForm::SetBusy(bool busy)
{
    busy_ = busy;
    busy_pb->setVisible(busy);
    cancel_bt->setVisible(busy);
    recompute_bt->setEnabled(!busy);
    iou_ed->setEnabled(!busy);
    preproc_cb->setEnabled(!busy && input_.dataset == orvoDataset::mot);
    class_cb->setEnabled(!busy && class_cb->count() > 1);
    if (busy) {
        copy_bt->setEnabled(false);
        save_curves_bt->setEnabled(false);
    }
}

void TMetricsForm::WaitForValues()
{
    // Lets the caller block until job_'s callback has delivered the run going.
    job_.Wait();
}

void TMetricsForm::cancel_btClick()
{
    // Cancel shares reject's path, so the run is dropped and the dialog closes.
    reject();
}

void TMetricsForm::reject()
{
    // Closing while the values are computed drops them; the window is at
    // once the user's again.
    job_.Drop();
    QDialog::reject();
}

void TMetricsForm::ShowValues()
{
    // family_sg was filled in this same registry order, so index i names the same family in both.
    const auto families = orvo_metric_families();
    for (size_t i = 0; i < families.size(); ++i) {
        const auto values = FamilySummary(result_, families[i].bit);
        const auto second = FamilySummary(compare_result_, families[i].bit);
        const bool compare = input_.Comparing();
        const int top = compare ? 1 : 0;
        // The summary's numbers with the locale's decimal separator, as the
        // window's other tables write them.
        const auto shown = [this](const std::string& text) {
            // With no values every cell is blanked. Otherwise '.' becomes the locale's separator,
            // so "63.1" shows as "63,1" where the decimal point is a comma.
            return has_values_
                ? QString::fromStdString(text).replace(QLatin1Char('.'), locale_.decimalPoint())
                : QString();
        };
        for (size_t r = 0; r < values.size(); ++r) {
            const int row = static_cast<int>(r) + top;
            family_sg[i]->SetCells(1, row, shown(values[r].second));
            if (!compare) continue;
            family_sg[i]->SetCells(2, row, shown(second[r].second));
            // Difference works on the raw texts, before shown() replaces their decimal points.
            family_sg[i]->SetCells(
                3, row, shown(Difference(values[r].second, second[r].second).toStdString()));
        }
        // Counts of a long sequence have many digits: the grid widens to show
        // them whole.
        TStringGrid* grid = family_sg[i];
        // Each column keeps at least its starting width, and the grid is then refixed to its new
        // content size.
        grid->FitColumns(compare ? std::vector<int>{kNameWidth, kValueWidth, kValueWidth, kValueWidth}
                                 : std::vector<int>{kNameWidth, kValueWidth});
        grid->setFixedSize(grid->ContentSize());
    }
    copy_bt->setEnabled(has_values_ && !busy_);
    // Curves are drawn only when result_ includes the HOTA family. The title is the sequence name
    // (or "HOTA"), followed by " - " and the class name when there are several classes.
    const bool curves = has_values_ && (result_.families & ORVO_METRICS_HOTA);
    if (curves)
        curves_view->SetResult(result_.hota,
            (input_.sequence.isEmpty() ? QStringLiteral("HOTA") : input_.sequence) +
                (class_cb->count() > 1 ? QStringLiteral(" - ") + class_cb->currentText() : QString()));
    else
        curves_view->Clear();
    save_curves_bt->setEnabled(curves && !busy_);
}

void TMetricsForm::save_curves_btClick()
{
    // Returns quietly when no curves are shown.
    if (!curves_view->HasResult()) return;
    const std::initializer_list<TPictureFormat> kFormats = {
        TPictureFormat::Png, TPictureFormat::Svg, TPictureFormat::Pdf};
    int filter_index = 1;
    QString file =
        input_.sequence.isEmpty() ? QStringLiteral("hota_curves") : input_.sequence + QStringLiteral("_hota");
    // Cancelling the file dialog returns without any change.
    if (!ui_.SaveFile(QStringLiteral("Save the HOTA curves"), PictureFilter(kFormats), &filter_index, &file))
        return;
    const TPictureFormat format = ChosenPictureFormat(&file, filter_index, kFormats);
    QString why;
    const orvoResultPlot plot = curves_view->Plot();
    // The picture is painted at kOrvoPlotSize, not at the view's on-screen size of 320x240 or
    // 400x300.
    const QRectF area(QPointF(0, 0), QSizeF(kOrvoPlotSize));
    if (!SavePicture(
            file, format, kOrvoPlotSize,
            [&](QPainter& painter) { orvo_paint_result_plot(painter, area, plot); }, &why))
        throw std::runtime_error("The curves could not be saved: " + why.toStdString());
    state_lbl->setText(computing_ + QStringLiteral(" The curves were saved to \"%1\".").arg(file));
}

void TMetricsForm::copy_btClick()
{
    // Does nothing without values, as when a run failed or is still going.
    if (!has_values_) return;
    const std::string name =
        input_.sequence.isEmpty() ? std::string("sequence") : input_.sequence.toStdString();
    const orvoMetricsRow row{name, result_};
    // A combined class is already its classes' total: combining it again as
    // one sequence would turn the class means into ratios of sums.
    const bool combined_class = input_.dataset != orvoDataset::mot &&
        class_cb->currentIndex() >= static_cast<int>(orvo_dataset_classes(input_.dataset).size());
    QString csv = QString::fromStdString(orvo_metrics_detailed_csv(
        {&row, 1}, combined_class ? result_ : orvo_metrics_combine({&result_, 1})));
    // The clipboard takes the platform's line ends from plain ones.
    csv.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QGuiApplication::clipboard()->setText(csv);
    // Repeated copies add the note only once; Compute and Computed replace the label text anyway.
    if (!state_lbl->text().endsWith(QStringLiteral("clipboard.")))
        state_lbl->setText(state_lbl->text() + QStringLiteral(" Copied to the clipboard."));
}
