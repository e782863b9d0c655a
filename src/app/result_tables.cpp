/*
 * Builds the window's four result grids, each under its label in a box widget. The errors grids
 * get their labelled rows from InitErrorsGrid, and the Fill and Clear methods then write or empty
 * their numbers and refit them. Those methods use the rows that the Init methods create. The
 * identification map and the F-measure table instead set their column widths from the widest texts
 * they may show. They then install a cell provider that reads the shared results whenever a cell's
 * text is asked for.
 */
#include "app/result_tables.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/numbers_ui.h"
#include "app/shown_results.h"
#include "platform/ui/orvo_string_grid.h"

namespace {

// Designed widths of the errors grids' "Errs", "sum" and "norm" columns, used when a grid is set
// up and each time it is fitted.
const std::vector<int> kErrorsColWidths = {25, 35, 60};
constexpr int kFmeasureColWidth = 40;
constexpr int kIdMapColWidth = 50;

// A label over its grid, as one piece of the layout, that asks for its
// designed size.
class TTableBox : public QWidget {
public:
    using QWidget::QWidget;
    QSize designed;
    // The default, invalid designed size leaves the size hint to QWidget.
    QSize sizeHint() const override { return designed.isValid() ? designed : QWidget::sizeHint(); }
};

QWidget* MakeBox(QWidget* parent, QLabel** label, const char* label_name, const QString& text,
    TStringGrid** grid, const char* grid_name, QSize designed = QSize())
{
    auto* box = new TTableBox(parent);
    box->designed = designed;
    box->setObjectName(QLatin1String(grid_name) + QStringLiteral("_box"));
    *label = new QLabel(text, box);
    (*label)->setObjectName(QLatin1String(label_name));
    *grid = new TStringGrid(box);
    (*grid)->setObjectName(QLatin1String(grid_name));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(*label);
    // A stretch factor of 1 gives the grid all the height the label does not take.
    layout->addWidget(*grid, 1);
    return box;
}

// Of texts of numbers, those that may be the widest: the longest ones.
template <typename Texts> int WidestText(const TStringGrid* grid, int col, int row, const Texts& texts)
{
    qsizetype longest = 0;
    for (const QString& text : texts)
        longest = std::max(longest, text.size());
    int width = 0;
    for (const QString& text : texts)
        if (text.size() == longest) width = std::max(width, grid->TextWidth(col, row, text));
    return width;
}

template <typename Values> double MaxValue(const Values& values)
{
    // Starting at 0 means an empty list, or one of only negative values, gives 0.
    double max = 0;
    for (const auto value : values)
        max = std::max(max, static_cast<double>(value));
    return max;
}

} // namespace

TResultTables::TResultTables(QWidget* parent) : QObject(parent)
{
    frame_errors_box_ = MakeBox(parent, &frame_errors_lbl, "frame_errors_lbl", QStringLiteral("Frame errors"),
        &frame_errors_sg, "frame_errors_sg");
    sequence_errors_box_ = MakeBox(
        parent, &lbl_results, "lbl_results", QStringLiteral("Sequence errors"), &errout_sg, "errout_sg");
    for (TStringGrid* g : {frame_errors_sg, errout_sg}) {
        g->SetDefaultColWidth(35);
        g->SetDefaultRowHeight(14);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setFocusPolicy(Qt::NoFocus);
    }
    // The designed places of the two maps: 196 and 273 wide, 251 high under
    // their labels.
    fmeasure_box_ = MakeBox(parent, &Fmeas_lbl, "Fmeas_lbl", QStringLiteral("F-measurement (intersections)"),
        &Fmeas_sg, "Fmeas_sg", QSize(196, 272));
    idmap_box_ = MakeBox(parent, &IDmap_lbl, "IDmap_lbl",
        QStringLiteral("Identification Map, OP and TP, F-measures"), &IDmap_sg, "IDmap_sg");
    for (TStringGrid* g : {Fmeas_sg, IDmap_sg}) {
        g->SetColCount(1);
        g->SetRowCount(1);
        // These defaults also serve as the least width when the fill methods recompute the widths.
        g->SetDefaultColWidth(g == Fmeas_sg ? kFmeasureColWidth : kIdMapColWidth);
        g->SetDefaultRowHeight(16);
        QFont small = g->font();
        small.setPixelSize(9);
        g->setFont(small);
        g->SetRowSelect(true);
        g->setFocusPolicy(Qt::NoFocus);
        g->setMinimumSize(80, 60);
    }
    // A long label must not keep the grid under it from narrowing.
    for (QLabel* label : {Fmeas_lbl, IDmap_lbl}) {
        label->setWordWrap(true);
        label->setMinimumWidth(80);
    }
}

void TResultTables::InitErrorsGrid(TStringGrid* grid, std::initializer_list<const char*> labels)
{
    const int rows = static_cast<int>(labels.size());
    grid->SetColCount(3);
    // One row for each label plus the header row: seven labels make eight rows.
    grid->SetRowCount(rows + 1);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    const char* headers[] = {"Errs", "sum", "norm"};
    for (int c = 0; c < 3; ++c) {
        grid->SetCells(c, 0, QLatin1String(headers[c]));
        grid->SetColWidths(c, kErrorsColWidths[static_cast<size_t>(c)]);
    }
    int r = 1;
    for (const char* label : labels) {
        grid->SetCells(0, r, QLatin1String(label));
        grid->SetCells(1, r, QString());
        grid->SetCells(2, r, QString());
        ++r;
    }
    FitErrorsGrid(grid);
}

void TResultTables::FitErrorsGrid(TStringGrid* grid)
{
    grid->FitColumns(kErrorsColWidths);
    // No scroll bars: the grid shows all of itself.
    const QSize size = grid->ContentSize();
    // The width is fixed so a layout never squeezes the columns, while the height is only a
    // minimum and may grow.
    grid->setFixedWidth(size.width());
    grid->setMinimumHeight(size.height());
}

void TResultTables::InitSequenceErrorsGrid()
{
    InitErrorsGrid(errout_sg, {"FN", "FP", "MO", "MT", "CD", "FIT", "FIO", "TP", "OP", "QM"});
}

void TResultTables::InitFrameErrorsGrid()
{
    InitErrorsGrid(frame_errors_sg, {"FP", "FN", "MT", "MO", "CD", "FIT", "FIO"});
}

void TResultTables::FillSequenceErrors(const orvoEventsEval& c, const QLocale& locale)
{
    // These follow the label order set by InitSequenceErrorsGrid: FN, FP, MO, MT, CD, FIT, FIO.
    const int32_t sums[] = {c.fn, c.fp, c.mo, c.mt, c.cd, c.fit, c.fio};
    const float norms[] = {
        c.fnbar, c.fpbar, c.mobar, c.mtbar, c.cdbar, c.fitbar, c.fiobar, c.tpbar, c.opbar, c.fmeasure};
    for (int r = 1; r <= 10; ++r) {
        // Rows 8 to 10 (TP, OP, QM) have only a normalised value, so their sum cell is emptied.
        errout_sg->SetCells(1, r, r <= 7 ? IntToStr(sums[r - 1]) : QString());
        errout_sg->SetCells(2, r, FormatFloat(locale, norms[r - 1], 6));
    }
    FitErrorsGrid(errout_sg);
}

void TResultTables::ClearSequenceErrors()
{
    for (int r = 1; r < errout_sg->RowCount(); ++r) {
        errout_sg->SetCells(1, r, QString());
        errout_sg->SetCells(2, r, QString());
    }
    FitErrorsGrid(errout_sg);
}

void TResultTables::FillIdentificationMap(std::shared_ptr<const TShownResults> results, const QLocale& locale)
{
    const auto& ids = results->id_map();
    const int g = static_cast<int>(ids.gt_count());
    const int n = static_cast<int>(ids.e_count());
    // There are g GT columns plus the ID column and the "TP" column, and n E rows plus the header,
    // "OP" and "F-meas." rows. With 3 GT and 2 E IDs the grid is 5 by 5.
    IDmap_sg->SetColCount(g + 2);
    IDmap_sg->SetFixedCols(1);
    IDmap_sg->SetRowCount(n + 3);
    IDmap_sg->SetFixedRows(1);

    // One width for every column of numbers: the widest count, purity or
    // F-measure and the widest GT ID; the IDs of the side column beside
    // "OP" and "F-meas.".
    QStringList body = {FormatFloat(locale, 0, 5), QStringLiteral("TP")};
    double max_count = 0;
    for (const orvoMatrixCell& cell : ids.entries)
        max_count = std::max(max_count, static_cast<double>(cell.value));
    // Counts are written without decimals, so the largest count has the most digits of all of
    // them.
    body << FormatFloat(locale, max_count, 0);
    for (double top :
        {MaxValue(results->e_purity()), MaxValue(results->gt_purity()), MaxValue(results->gt_fmeasure())})
        body << FormatFloat(locale, top, 5);
    QStringList gt_ids, side = {QStringLiteral("OP"), QStringLiteral("F-meas.")};
    for (int32_t id : ids.gt_ids)
        gt_ids << IntToStr(id);
    for (int32_t id : ids.e_ids)
        side << IntToStr(id);
    const int width = std::max({kIdMapColWidth, WidestText(IDmap_sg, 1, 1, body),
        WidestText(IDmap_sg, 1, 0, gt_ids), IDmap_sg->TextWidth(1, 0, QStringLiteral("TP"))});
    IDmap_sg->SetDefaultColWidth(width);
    // Column 0 holds the E IDs and the row names "OP" and "F-meas.", and is never narrower than
    // kIdMapColWidth.
    IDmap_sg->SetColWidths(0, std::max(kIdMapColWidth, WidestText(IDmap_sg, 0, 1, side)));

    // The lambda holds its own copy of the shared pointer, so the results live as long as the
    // lambda. The locale is kept as it was when the grid was filled.
    IDmap_sg->SetCellProvider([results, g, n, locale](int col, int row) -> QString {
        const auto real = [&](const auto& values, int i) {
            // An index outside the vector gives an empty cell, so a shorter purity or F-measure
            // list leaves blanks.
            return i >= 0 && static_cast<size_t>(i) < values.size()
                ? FormatFloat(locale, values[static_cast<size_t>(i)], 5)
                : QString();
        };
        const auto& map = results->id_map();
        // If the map no longer has the counts the grid was sized for, every cell is empty rather
        // than indexing past its vectors.
        if (map.gt_count() != static_cast<uint32_t>(g) || map.e_count() != static_cast<uint32_t>(n))
            return {};
        if (row == 0) {
            if (col >= 1 && col <= g) return IntToStr(map.gt_ids[static_cast<size_t>(col - 1)]);
            if (col == g + 1) return QStringLiteral("TP");
            return {};
        }
        if (col == 0) {
            if (row <= n) return IntToStr(map.e_ids[static_cast<size_t>(row - 1)]);
            if (row == n + 1) return QStringLiteral("OP");
            if (row == n + 2) return QStringLiteral("F-meas.");
            return {};
        }
        // Body rows hold the counts in the first g columns and the E ID's purity in column g+1.
        if (row <= n) {
            if (col <= g)
                return FormatFloat(
                    locale, map.at(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(col - 1)), 0);
            return real(results->e_purity(), row - 1);
        }
        if (col > g) return {};
        // Below the E rows the TP column stays empty. With g=3 and n=2, the cell at column 2, row
        // 3 shows gt_purity()[1].
        if (row == n + 1) return real(results->gt_purity(), col - 1);
        return real(results->gt_fmeasure(), col - 1);
    });
}

void TResultTables::FillFmeasureTable(std::shared_ptr<const TShownResults> results, size_t index,
    const orvoFrameEval& record, const QLocale& locale)
{
    const int gt_boxes = static_cast<int>(record.gt.count());
    const int e_boxes = static_cast<int>(record.e.count());
    Fmeas_sg->SetColCount(gt_boxes + 1);
    // A fixed column or row is set only when there are cells beside it. With no GT boxes, the
    // single ID column stays ordinary.
    if (gt_boxes > 0) Fmeas_sg->SetFixedCols(1);
    Fmeas_sg->SetRowCount(e_boxes + 1);
    if (e_boxes > 0) Fmeas_sg->SetFixedRows(1);

    // F-measures lie in [0, 1]: four decimals of either take the width of
    // any; the IDs as their headers give them.
    QStringList gt_ids, e_ids;
    for (const _orvoEvent* e : record.gt.events)
        gt_ids << IntToStr(e->id);
    for (const _orvoEvent* e : record.e.events)
        e_ids << IntToStr(e->id);
    // Row 0 and column 0 hold the IDs, as headers or, without boxes across,
    // as cells.
    const int width = std::max({kFmeasureColWidth,
        WidestText(Fmeas_sg, 1, 1, QStringList{FormatFloat(locale, 0, 4), FormatFloat(locale, 1, 4)}),
        WidestText(Fmeas_sg, 1, 0, gt_ids)});
    Fmeas_sg->SetDefaultColWidth(width);
    const int side = std::max(kFmeasureColWidth, WidestText(Fmeas_sg, 0, 1, e_ids));
    // Without GT boxes, column 0 is the only column, so it takes the wider of the two widths.
    Fmeas_sg->SetColWidths(0, gt_boxes > 0 ? side : std::max(width, side));

    Fmeas_sg->SetCellProvider([results, index, locale](int col, int row) -> QString {
        // The matrix is looked up on every call. When it is null, every cell is empty.
        const auto* matrix = results->frame_fmeasure(index);
        if (!matrix || (row == 0 && col == 0)) return {};
        // Row 0 and column 0 hold the IDs of the frame's GT and E boxes.
        const auto gt_box = static_cast<uint32_t>(col - 1), e_box = static_cast<uint32_t>(row - 1);
        if (row == 0) return gt_box < matrix->gt_count() ? IntToStr(matrix->gt_ids[gt_box]) : QString();
        if (col == 0) return e_box < matrix->e_count() ? IntToStr(matrix->e_ids[e_box]) : QString();
        if (e_box >= matrix->e_count() || gt_box >= matrix->gt_count()) return {};
        // The matrix is indexed by E row, then GT column.
        return FormatFloat(locale, matrix->at(e_box, gt_box), 4);
    });
}

void TResultTables::FillFrameErrors(const orvoFrameEval& record, const QLocale& locale)
{
    const uint32_t gt_boxes = record.gt.count();
    // Each count is divided by the frame's GT box count, so 2 FP among 4 GT boxes gives 0.500000.
    // With no GT boxes the raw count is shown.
    const float w = gt_boxes > 0 ? 1.0f / static_cast<float>(gt_boxes) : 1.0f;
    const int32_t counts[] = {record.fp, record.fn, record.mt, record.mo, record.cd, record.fit, record.fio};
    for (int r = 1; r <= 7; ++r) {
        frame_errors_sg->SetCells(1, r, IntToStr(counts[r - 1]));
        frame_errors_sg->SetCells(2, r, FormatFloat(locale, static_cast<float>(counts[r - 1]) * w, 6));
    }
    FitErrorsGrid(frame_errors_sg);
}

void TResultTables::ClearFrameErrors()
{
    for (int r = 1; r < frame_errors_sg->RowCount(); ++r) {
        frame_errors_sg->SetCells(1, r, QString());
        frame_errors_sg->SetCells(2, r, QString());
    }
    FitErrorsGrid(frame_errors_sg);
}

void TResultTables::ClearMaps()
{
    for (TStringGrid* g : {IDmap_sg, Fmeas_sg}) {
        g->SetColCount(1);
        g->SetRowCount(1);
        g->ClearCells();
    }
}
